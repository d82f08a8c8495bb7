/*
 * Reads, tests and writes attribute values of DICOM datasets on top of the handle classes. Text
 * lookups go through FindElementDeep, which also searches nested sequence items, and turn the
 * found element's values into strings; date lookups look only at the dataset's own elements.
 * Writes share ElementForWrite, which finds or adds the element and clears it before new values go
 * in. Dates travel as OLE automation doubles, with 0.0 standing for no usable date when reading
 * and when writing. Nothing is kept between calls.
 */
#include "dicom/KxElementHelpers.h"

#include <cstdarg>
#include <cstdio>

#include "support/StringUtilities.h"

using Kx::Dicom::Dataset;
using Kx::Dicom::Element;

Kx::String FormatKxString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  // The first vsnprintf uses up the list it is given, so measuring runs on a copy and args stays
  // fresh for the real formatting.
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  Kx::String result;
  // A negative length, which means a formatting error, takes the same way out as an empty text.
  if (length >= 1 && SUCCEEDED(Kx_AllocString(static_cast<uint32_t>(length), result.ReleaseAndGetAddressOf())) &&
      result.Get() && result.Get()->text) {
    // The size counts the terminating zero, so the record needs room for length + 1 characters:
    // "abc" gives length 3 and size 4.
    std::vsnprintf(result.Get()->text, static_cast<size_t>(length) + 1, format, args);
    result.Get()->length = static_cast<uint32_t>(length);
  } else {
    result = Kx::String();
  }
  va_end(args);
  return result;
}

CString GetElementValueText(const Element& element, bool allValues, const char* separator) {
  CString result;
  if (element.IsEmpty()) return result;
  uint32_t count = element.GetCount();
  if (count == 0) return result;
  // A single value takes the first-string path below, so the separator matters only from two
  // values on.
  if (allValues && count >= 2) {
    for (uint32_t i = 0; i < count; ++i)
      AppendFormattedWithSeparator(result, separator ? separator : "", "%s",
                                   static_cast<const char*>(element.GetString(i).ToCString()));
    return result;
  }
  return element.GetFirstString().ToCString();
}

bool GetElementStrings(const Element& element, CStringArray& strings) {
  if (!element.IsEmpty()) {
    uint32_t count = element.GetCount();
    for (uint32_t i = 0; i < count; ++i) strings.Add(element.GetString(i).ToCString());
  }
  return strings.GetSize() > 0;
}

namespace {
// Guards the recursion against a dataset that holds itself through an item.
constexpr int kMaxSequenceDepth = 64;

Element FindElementDeepAt(const Dataset& dataset, uint32_t tag, int depth) {
  // The top dataset has depth 0, so depths 0 to 64 are searched and anything deeper counts as not
  // found.
  if (dataset.IsEmpty() || depth > kMaxSequenceDepth) return Element();
  Element direct = dataset.GetElement(tag);
  // A level's own element wins over one in its items. It ends the search even when it is present
  // without values.
  if (!direct.IsEmpty()) return direct;
  uint32_t count = dataset.GetCount();
  for (uint32_t i = 0; i < count; ++i) {
    Element e = dataset.GetAt(i);
    if (e.IsEmpty() || e.GetVR() != DicomVR::SQ) continue;
    uint32_t items = e.GetCount();
    for (uint32_t j = 0; j < items; ++j) {
      Element found = FindElementDeepAt(e.GetDataset(j), tag, depth + 1);
      if (!found.IsEmpty()) return found;
    }
  }
  return Element();
}

bool IsDatasetEmptyAt(const Dataset& dataset, bool flag, int depth);

// Empty means that no value carries content: blank texts, zeros and items that are themselves
// empty all count as empty. A signed element holding 0 and 0 gives true, one holding 0 and 5 gives
// false at the second value. A number that cannot be read is passed over like a zero.
bool IsElementValueEmptyAt(const Element& element, bool flag, int depth) {
  if (element.IsEmpty()) return true;
  uint32_t count = element.GetCount();
  uint32_t kind = element.GetValueKind();
  if (count == 0 || kind == Kx::ValueKindNone) return true;
  for (uint32_t i = 0; i < count; ++i) {
    switch (kind) {
      case Kx::ValueKindText:
        if (!element.GetString(i).IsEmpty()) return false;
        break;
      case Kx::ValueKindSigned:
      case Kx::ValueKindUnsigned: {
        int64_t v = 0;
        if (element.GetInt64(i, &v) && v != 0) return false;
        break;
      }
      case Kx::ValueKindReal: {
        double v = 0.0;
        if (element.GetDouble(i, &v) && v != 0.0) return false;
        break;
      }
      case Kx::ValueKindSequence:
        // Past the depth limit the answer is "not empty", so content too deep to inspect is not
        // reported as absent.
        if (depth > kMaxSequenceDepth || !IsDatasetEmptyAt(element.GetDataset(i), flag, depth + 1)) return false;
        break;
      default:
        // A kind without a test of its own counts as content as soon as it has a value.
        return false;
    }
  }
  return true;
}

bool IsDatasetEmptyAt(const Dataset& dataset, bool flag, int depth) {
  if (dataset.IsEmpty()) return true;
  uint32_t count = dataset.GetCount();
  for (uint32_t i = 0; i < count; ++i)
    if (!IsElementValueEmptyAt(dataset.GetAt(i), flag, depth)) return false;
  return true;
}

// The element to write: the present one, or a new one with create.
Element ElementForWrite(const Dataset& dataset, uint32_t tag, bool create) {
  if (dataset.IsEmpty()) {
    Kx::ReportEmptyHandle();
    return Element();
  }
  Element e = dataset.GetElement(tag);
  if (e.IsEmpty() && create) e = dataset.AddElement(tag);
  // The old values go before the caller stores anything, so a write that fails after this point
  // does not bring them back.
  if (!e.IsEmpty()) e.Clear();
  return e;
}

// 0.0 is midnight of 30 December 1899 as an OLE date; here it doubles as the mark for no date.
bool IsUsableDate(const COleDateTime& date) {
  return date.GetStatus() == COleDateTime::valid && static_cast<double>(date) != 0.0;
}

double SystemTimeToOleDate(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  // COleDateTime judges the fields, and a combination it does not accept becomes 0.0.
  COleDateTime date(st);
  return date.GetStatus() == COleDateTime::valid ? static_cast<double>(date) : 0.0;
}
}  // namespace

Element FindElementDeep(const Dataset& dataset, uint32_t tag) { return FindElementDeepAt(dataset, tag, 0); }

bool IsElementValueEmpty(const Element& element, bool flag) { return IsElementValueEmptyAt(element, flag, 0); }

bool IsDatasetEmpty(const Dataset& dataset, bool flag) { return IsDatasetEmptyAt(dataset, flag, 0); }

CString GetElementText(const Dataset& dataset, uint32_t tag, bool allValues, const char* separator) {
  return GetElementValueText(FindElementDeep(dataset, tag), allValues, separator);
}

bool GetElementTextList(const Dataset& dataset, uint32_t tag, CStringArray& strings) {
  return GetElementStrings(FindElementDeep(dataset, tag), strings);
}

double GetElementOleDate(const Dataset& dataset, uint32_t tag) {
  if (dataset.IsEmpty()) return 0.0;
  return DateTimeElementToOleDate(dataset.GetElement(tag));
}

double GetOleDateFromElements(const Dataset& dataset, uint32_t dateTag, uint32_t timeTag) {
  if (dataset.IsEmpty()) return 0.0;
  return DateAndTimeElementsToOleDate(dataset.GetElement(dateTag), dataset.GetElement(timeTag));
}

double DateTimeElementToOleDate(const Element& element) {
  // Only DT passes here, although GetDateTime itself would accept DA as well.
  if (element.IsEmpty() || element.GetVR() != DicomVR::DT) return 0.0;
  Kx::DateTime value;
  if (!element.GetDateTime(0, &value) || value.IsNull()) return 0.0;
  return SystemTimeToOleDate(value.GetYear(), value.GetMonth(), value.GetDay(), value.GetHour(), value.GetMinute(),
                             value.GetSecond());
}

// Takes the day from the first element and the clock from the second. A DT date gives only its
// day: 31 January 2024 10:15 without a time element becomes 31 January 2024 00:00.
double DateAndTimeElementsToOleDate(const Element& date, const Element& time) {
  if (date.IsEmpty()) return 0.0;
  Kx::DateTime day;
  uint16_t vr = date.GetVR();
  if (vr == DicomVR::DT) {
    if (!date.GetDateTime(0, &day)) day = Kx::DateTime();
  } else if (vr == DicomVR::DA) {
    day = date.GetFirstDate();
  } else {
    return 0.0;
  }
  Kx::DateTime clock;
  if (!time.IsEmpty()) {
    uint16_t timeVr = time.GetVR();
    if (timeVr == DicomVR::DT) clock = time.GetFirstDateTime();
    else if (timeVr == DicomVR::TM) clock = time.GetFirstTime();
  }
  // Without a day there is no result, even when a time was read.
  if (day.IsNull()) return 0.0;
  if (clock.IsNull()) return SystemTimeToOleDate(day.GetYear(), day.GetMonth(), day.GetDay(), 0, 0, 0);
  COleDateTime combined(day.GetYear(), day.GetMonth(), day.GetDay(), clock.GetHour(), clock.GetMinute(),
                        clock.GetSecond());
  return combined.GetStatus() == COleDateTime::valid ? static_cast<double>(combined) : 0.0;
}

bool SetElementString(const Dataset& dataset, uint32_t tag, const char* text, bool create) {
  Element e = ElementForWrite(dataset, tag, create);
  if (e.IsEmpty()) return false;
  return e.SetStringAt(0, Kx::String(text));
}

bool SetElementStrings(const Dataset& dataset, uint32_t tag, const CStringArray& strings, bool create) {
  Element e = ElementForWrite(dataset, tag, create);
  if (e.IsEmpty()) return false;
  bool ok = true;
  // The write stands left of && so that the remaining strings are still stored after one has
  // failed. An empty array leaves the element cleared and gives true.
  for (int i = 0; i < strings.GetSize(); ++i)
    ok = e.SetStringAt(static_cast<uint32_t>(i), Kx::String(strings[i])) && ok;
  return ok;
}

bool SetElementInt64(const Dataset& dataset, uint32_t tag, int64_t value, bool create) {
  Element e = ElementForWrite(dataset, tag, create);
  return !e.IsEmpty() && e.SetInt64(0, value);
}

bool SetElementInt32(const Dataset& dataset, uint32_t tag, int32_t value, bool create) {
  return SetElementInt64(dataset, tag, int64_t{value}, create);
}

bool SetElementDouble(const Dataset& dataset, uint32_t tag, double value, bool create) {
  Element e = ElementForWrite(dataset, tag, create);
  return !e.IsEmpty() && e.SetDouble(0, value);
}

bool SetElementDate(const Dataset& dataset, uint32_t tag, const COleDateTime& date, bool create) {
  Element e = ElementForWrite(dataset, tag, create);
  if (e.IsEmpty()) return false;
  // Tested after ElementForWrite, so an unusable date still creates the element if asked to and
  // removes its old values.
  if (!IsUsableDate(date)) return true;
  return e.SetDate(0, Kx::DateTime::FromOleDateTime(date, false));
}

bool SetElementTime(const Dataset& dataset, uint32_t tag, const COleDateTime& time, bool create) {
  Element e = ElementForWrite(dataset, tag, create);
  if (e.IsEmpty()) return false;
  if (!IsUsableDate(time)) return true;
  return e.SetTime(0, Kx::DateTime::FromOleDateTime(time, false));
}

// Only the output that matches is touched, so a caller can pass the values one by one and collect
// the results. A later DERIVED replaces an earlier ORIGINAL in value1, while others keeps growing.
void SortImageTypeValue(const char* value, CString& value1, CString& value2, CStringArray& others) {
  CString v(value);
  if (v.CompareNoCase("ORIGINAL") == 0) value1 = "ORIGINAL";
  else if (v.CompareNoCase("DERIVED") == 0) value1 = "DERIVED";
  else if (v.CompareNoCase("PRIMARY") == 0) value2 = "PRIMARY";
  else if (v.CompareNoCase("SECONDARY") == 0) value2 = "SECONDARY";
  else others.Add(v.MakeUpper());
}
