/*
 * Wraps the imaging library's C functions and COM-style interfaces in C++ handles for strings,
 * dates, bitmaps, effects, errors and DICOM objects. Methods typically take the interface pointer
 * from Checked(), call through it and turn a failure into a neutral value: an empty handle, 0 or
 * false. New objects arrive through ReleaseAndGetAddressOf(), which makes the receiving handle
 * their owner. A const method may still change the object behind its handle. Dates are kept in
 * elements as text that the library formats and parses.
 */
#include "dicom/KxHandles.h"

#include <cstring>

#include "framework/COleDateTime.h"

namespace Kx {

void ReportEmptyHandle() { Kx_SetError(E_POINTER, nullptr); }

// ---- String

String::String(const char* text) {
  // A null text is passed on with length 0, the same length as an empty one.
  uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
  Kx_CreateString(text, length, &m_record);
}

String& String::operator=(String&& other) noexcept {
  // Without this test a self-move would free the record and then keep using it.
  if (this != &other) {
    Kx_FreeString(m_record);
    m_record = std::exchange(other.m_record, nullptr);
  }
  return *this;
}

String::~String() { Kx_FreeString(m_record); }

// Takes over the record without copying it; the returned String frees it, so the caller must not.
String String::Adopt(StringRecord* record) {
  String s;
  s.m_record = record;
  return s;
}

// For use as an output argument: the old record is freed and the pointer nulled first, so a call
// that writes nothing leaves no dangling record. The address is good only while this String lives.
StringRecord** String::ReleaseAndGetAddressOf() {
  Kx_FreeString(m_record);
  m_record = nullptr;
  return &m_record;
}

CString String::ToCString() const {
  if (IsEmpty() || !m_record->text) return CString();
  // The stored length decides how much is copied, not a terminating zero.
  return CString(m_record->text, static_cast<int>(m_record->length));
}

// ---- DateTime

DateTimeParts DateTime::Parts() const {
  // Zeroed first because the call's result is not checked; a field the call leaves alone reads as
  // 0.
  DateTimeParts parts{};
  Kx_GetDateTimeInfo(m_value, &parts);
  return parts;
}

int DateTime::GetYear() const { return Parts().year; }
int DateTime::GetMonth() const { return Parts().month; }
int DateTime::GetDay() const { return Parts().day; }

// The remainder by kDay drops the whole days, and the division then counts full hours. A null
// value gives 0, which cannot be told from midnight, so callers that care must ask IsNull() first.
int DateTime::GetHour() const { return IsNull() ? 0 : static_cast<int>((Plain() % kDay) / kHour); }

int DateTime::GetMinute() const {
  return IsNull() ? 0 : static_cast<int>(((Plain() % kDay) % kHour) / kMinute);
}

int DateTime::GetSecond() const {
  if (IsNull()) return 0;
  uint64_t t = Plain() % kDay;
  // Takes the whole minutes off the time of day and counts seconds in the rest: 10:15:30 holds 615
  // whole minutes, which leaves 30 seconds.
  return static_cast<int>((t - (t / kMinute) * kMinute) / kSecond);
}

DateTime DateTime::GetDate() const {
  if (IsNull()) return *this;
  // Integer division followed by multiplication rounds down to the start of the day.
  return DateTime((Plain() / kDay) * kDay);
}

// Goes through SYSTEMTIME fields. An invalid date, a failed conversion or fields the library
// refuses all give a default DateTime, so the caller gets no error code.
DateTime DateTime::FromOleDateTime(const COleDateTime& date, bool flag) {
  SYSTEMTIME st{};
  if (date.GetStatus() != COleDateTime::valid || !date.GetAsSystemTime(st)) return DateTime();
  DateTimeParts parts{};
  parts.year = st.wYear;
  parts.month = static_cast<uint8_t>(st.wMonth);
  parts.day = static_cast<uint8_t>(st.wDay);
  parts.hour = static_cast<uint8_t>(st.wHour);
  parts.minute = static_cast<uint8_t>(st.wMinute);
  parts.second = static_cast<uint8_t>(st.wSecond);
  parts.milliseconds = st.wMilliseconds;
  parts.flag = flag ? 1 : 0;
  DateTime result;
  if (FAILED(Kx_MakeDateTime(&parts, result.GetAddress()))) return DateTime();
  return result;
}

// ---- Bitmap

Bitmap::Bitmap(uint32_t width, uint32_t height, uint32_t format, double xResolution, double yResolution) {
  // The result code is dropped, so a caller has to test the handle with IsEmpty() before relying
  // on the bitmap.
  Kx_CreateBitmapFromMemory(width, height, format, xResolution, yResolution, nullptr, 0,
                            ReleaseAndGetAddressOf());
}

uint32_t Bitmap::GetFormat() const { auto* p = Checked(); return p ? p->GetFormat() : 0; }
uint32_t Bitmap::GetWidth() const { auto* p = Checked(); return p ? p->GetWidth() : 0; }
uint32_t Bitmap::GetHeight() const { auto* p = Checked(); return p ? p->GetHeight() : 0; }
double Bitmap::GetResolutionX() const { auto* p = Checked(); return p ? p->GetResolutionX() : 0.0; }
double Bitmap::GetResolutionY() const { auto* p = Checked(); return p ? p->GetResolutionY() : 0.0; }
void* Bitmap::GetPixels() const { auto* p = Checked(); return p ? p->GetPixels() : nullptr; }

// Size of the pixels without any row padding. The low 8 bits of the format are the bits per sample
// and bits 12 to 15 the samples per pixel: 0x11010 gives 16 and 1, so 640 x 480 pixels take 16 *
// 307200 / 8 = 614400 bytes. The product is formed in 64 bits because the bit count outgrows 32
// bits well before the byte count does.
uint32_t Bitmap::GetByteSize() const {
  auto* p = Checked();
  if (!p) return 0;
  uint32_t format = p->GetFormat();
  uint64_t bitsPerSample = format & 0xFF, samples = (format >> 12) & 0xF;
  return static_cast<uint32_t>(bitsPerSample * (uint64_t{p->GetHeight()} * p->GetWidth() * samples) / 8);
}

Bitmap Bitmap::Convert(uint32_t format) const {
  Bitmap result;
  if (auto* p = Checked()) Kx_ConvertBitmap(p, format, result.ReleaseAndGetAddressOf());
  return result;
}

// ---- EffectFactory

EffectFactory EffectFactory::FromLibrary() {
  EffectFactory factory;
  Kx_GetEffectFactory(factory.ReleaseAndGetAddressOf());
  return factory;
}

// Asks the factory object for its effect interface; the returned handle owns the reference that
// QueryInterface adds.
Handle<IEffectAPI> EffectFactory::GetEffectAPI() const {
  Handle<IEffectAPI> api;
  if (auto* p = Checked())
    p->QueryInterface(IID_IEffectAPI, reinterpret_cast<void**>(api.ReleaseAndGetAddressOf()));
  return api;
}

namespace {
// Shared frame of the effects that produce a new bitmap: it gets the interface, checks the source
// and lets call fill the result. The source must be checked here because the lambdas pass
// bitmap.Get() straight on.
template <class Call>
Bitmap ApplyEffect(const EffectFactory& factory, const Bitmap& bitmap, Call call) {
  Bitmap result;
  Handle<IEffectAPI> api = factory.GetEffectAPI();
  if (api.IsEmpty()) return result;
  if (bitmap.IsEmpty()) {
    ReportEmptyHandle();
    return result;
  }
  // Returns a fresh handle on failure, so nothing the call may have put into result gets out.
  if (FAILED(call(api.Get(), result.ReleaseAndGetAddressOf()))) return Bitmap();
  return result;
}
}  // namespace

Bitmap EffectFactory::FlipHorizontal(const Bitmap& bitmap) const {
  return ApplyEffect(*this, bitmap, [&](IEffectAPI* api, IBitmap** out) { return api->FlipHorizontal(bitmap.Get(), out); });
}

Bitmap EffectFactory::FlipVertical(const Bitmap& bitmap) const {
  return ApplyEffect(*this, bitmap, [&](IEffectAPI* api, IBitmap** out) { return api->FlipVertical(bitmap.Get(), out); });
}

Bitmap EffectFactory::Rotate(const Bitmap& bitmap, int32_t degrees) const {
  return ApplyEffect(*this, bitmap,
                     [&](IEffectAPI* api, IBitmap** out) { return api->Rotate(bitmap.Get(), degrees, out); });
}

// Unlike the flips and the rotation, this has no output bitmap: the call works on the given one,
// and other handles to the same object see the change.
bool EffectFactory::Invert(const Bitmap& bitmap, float amount) const {
  Handle<IEffectAPI> api = GetEffectAPI();
  if (api.IsEmpty()) return false;
  if (bitmap.IsEmpty()) {
    ReportEmptyHandle();
    return false;
  }
  return SUCCEEDED(api.Get()->Invert(bitmap.Get(), amount));
}

// ---- Error and IniToken

Error::Error() { Kx_GetError(ReleaseAndGetAddressOf()); }

HRESULT Error::GetCode() const { auto* p = Checked(); return p ? p->GetCode() : S_OK; }

String Error::GetMessage() const {
  String message;
  if (IError* p = Get()) p->GetMessage(message.ReleaseAndGetAddressOf());
  return message;
}

IniToken::IniToken(uint32_t flags) { Kx_Initialize(flags, ReleaseAndGetAddressOf()); }

// ---- Dicom::Element

namespace Dicom {

// The 0 for an empty handle matches none of the VR codes tested below, so the date and time
// readers then fail by themselves.
uint16_t Element::GetVR() const { auto* p = Checked(); return p ? p->GetVR() : 0; }
uint32_t Element::GetCount() const { auto* p = Checked(); return p ? p->GetCount() : 0; }
uint32_t Element::GetValueKind() const { auto* p = Checked(); return p ? p->GetValueKind() : 0; }
uint32_t Element::GetTag() const { auto* p = Checked(); return p ? p->GetTag() : 0; }

String Element::GetString(uint32_t index) const {
  String text;
  if (auto* p = Checked()) {
    if (FAILED(p->GetString(index, text.ReleaseAndGetAddressOf()))) return String();
  }
  return text;
}

String Element::GetFirstString() const { return GetString(0); }

// When this gives false, value may not have been set; the callers here initialize it beforehand.
bool Element::GetInt64(uint32_t index, int64_t* value) const {
  auto* p = Checked();
  return p && SUCCEEDED(p->GetInt64(index, value));
}

bool Element::GetDouble(uint32_t index, double* value) const {
  auto* p = Checked();
  return p && SUCCEEDED(p->GetDouble(index, value));
}

// The optional keeps a missing or unreadable value apart from a stored 0.
std::optional<int64_t> Element::GetFirstInt64() const {
  int64_t value = 0;
  if (!GetInt64(0, &value)) return std::nullopt;
  return value;
}

Dataset Element::GetDataset(uint32_t index) const {
  // Built from nullptr because the default constructor would create a new dataset, and a failed
  // read would then look like an empty item.
  Dataset item(nullptr);
  if (auto* p = Checked()) {
    if (FAILED(p->GetDataset(index, item.ReleaseAndGetAddressOf()))) return Dataset(nullptr);
  }
  return item;
}

Dataset Element::GetFirstDataset() const { return GetDataset(0); }

namespace {
// The same values as in the DicomVR namespace of the element helpers; both sets have to agree.
constexpr uint16_t kVrDA = 0x4144, kVrDT = 0x5444, kVrTM = 0x4D54;
}

// Reads the value as text and has the library parse it as the given kind. A text that could not be
// read reaches the parser as an empty String, so only the returned flag tells whether value
// counts.
bool Element::ParseAt(uint32_t index, uint32_t kind, DateTime* value) const {
  *value = DateTime();
  String text = GetString(index);
  return SUCCEEDED(Kx_ParseDateTime(text.Get(), kind, value->GetAddress()));
}

bool Element::GetDate(uint32_t index, DateTime* value) const {
  uint16_t vr = GetVR();
  // A VR that does not fit returns before ParseAt, which leaves *value as the caller had it. DT is
  // accepted too, read with the date kind.
  if (vr != kVrDA && vr != kVrDT) return false;
  return ParseAt(index, DateTimeKindDate, value);
}

bool Element::GetTime(uint32_t index, DateTime* value) const {
  if (GetVR() != kVrTM) return false;
  return ParseAt(index, DateTimeKindTime, value);
}

bool Element::GetDateTime(uint32_t index, DateTime* value) const {
  uint16_t vr = GetVR();
  // DA passes as well, so a plain date can be read as a date with time.
  if (vr != kVrDA && vr != kVrDT) return false;
  return ParseAt(index, DateTimeKindDateTime, value);
}

DateTime Element::GetFirstDate() const { DateTime v; return GetDate(0, &v) ? v : DateTime(); }
DateTime Element::GetFirstTime() const { DateTime v; return GetTime(0, &v) ? v : DateTime(); }
DateTime Element::GetFirstDateTime() const { DateTime v; return GetDateTime(0, &v) ? v : DateTime(); }

bool Element::SetCount(uint32_t count) const { auto* p = Checked(); return p && SUCCEEDED(p->SetCount(count)); }

bool Element::SetStringAt(uint32_t index, const String& text) const {
  auto* p = Checked();
  return p && SUCCEEDED(p->SetString(index, text.Get()));
}

bool Element::SetInt64(uint32_t index, int64_t value) const {
  auto* p = Checked();
  return p && SUCCEEDED(p->SetInt64(index, value));
}

bool Element::SetDouble(uint32_t index, double value) const {
  auto* p = Checked();
  return p && SUCCEEDED(p->SetDouble(index, value));
}

bool Element::SetInt32(int32_t value) const { return SetInt64(0, int64_t{value}); }
// Widening to 64 bits first keeps large unsigned values positive: 4294967295 stays 4294967295.
bool Element::SetUInt32(uint32_t value) const { return SetInt64(0, int64_t{value}); }

bool Element::SetDataset(uint32_t index, const Dataset& item) const {
  auto* p = Checked();
  return p && SUCCEEDED(p->SetDataset(index, item.Get()));
}

// Counterpart of ParseAt: formats the date as text of the given kind and stores it as a string
// value. The handle is checked first, so nothing is formatted for an empty element.
bool Element::FormatAt(uint32_t index, uint32_t kind, const DateTime& value) const {
  if (!Checked()) return false;
  String text;
  if (FAILED(Kx_FormatDateTime(value.GetValue(), kind, text.ReleaseAndGetAddressOf()))) return false;
  return SetStringAt(index, text);
}

bool Element::SetDate(uint32_t index, const DateTime& value) const {
  // The time of day is cut off before formatting.
  return FormatAt(index, DateTimeKindDate, value.GetDate());
}

bool Element::SetTime(uint32_t index, const DateTime& value) const {
  return FormatAt(index, DateTimeKindTime, value);
}

void Element::Clear() const { if (auto* p = Checked()) p->Clear(); }

// For text only the first value decides, so a blank first string gives false whatever follows.
// Other kinds need just one value: a number 0 counts here, while IsElementValueEmpty treats it as
// empty.
bool Element::HasValue() const {
  IElement* p = Get();
  if (!p) {
    ReportEmptyHandle();
    return false;
  }
  uint32_t kind = p->GetValueKind();
  if (kind == ValueKindNone || p->GetCount() == 0) return false;
  if (kind == ValueKindText) return !GetFirstString().IsEmpty();
  return true;
}

Element Element::Clone() const {
  Element copy;
  if (auto* p = Checked()) {
    if (FAILED(p->Clone(copy.ReleaseAndGetAddressOf()))) return Element();
  }
  return copy;
}

// ---- Dicom::Image

uint32_t Image::GetFormat() const { auto* p = Checked(); return p ? p->GetFormat() : 0; }
uint32_t Image::GetFrameCount() const { auto* p = Checked(); return p ? p->GetFrameCount() : 0; }

PresentationState Image::GetPresentationState() const {
  PresentationState state;
  if (auto* p = Checked()) {
    if (FAILED(p->GetPresentationState(state.ReleaseAndGetAddressOf()))) return PresentationState();
  }
  return state;
}

Bitmap Image::GetFrame(uint32_t index, const PresentationState& state, uint32_t flags) const {
  Bitmap bitmap;
  if (auto* p = Checked()) {
    if (FAILED(p->GetFrame(index, state.Get(), flags, bitmap.ReleaseAndGetAddressOf()))) return Bitmap();
  }
  return bitmap;
}

// Passes a default PresentationState and no flags.
Bitmap Image::GetFrame(uint32_t index) const { return GetFrame(index, PresentationState(), 0); }

bool Image::SetFrame(uint32_t index, const Bitmap& bitmap) const {
  auto* p = Checked();
  return p && SUCCEEDED(p->SetFrame(index, bitmap.Get()));
}

// ---- Dicom::Dataset

Dataset::Dataset() { Kx_CreateDicomDataset(ReleaseAndGetAddressOf()); }

Dataset::Dataset(const String& sopClassUid, uint32_t flags) : Dataset() {
  // The result is not passed on: when the class lookup fails, the dataset exists but has not been
  // initialized for the class.
  InitializeDatasetForClass(*this, sopClassUid, flags);
}

uint32_t Dataset::GetCount() const { auto* p = Checked(); return p ? p->GetCount() : 0; }

Element Dataset::GetAt(uint32_t index) const {
  Element e;
  if (auto* p = Checked()) {
    if (FAILED(p->GetAt(index, e.ReleaseAndGetAddressOf()))) return Element();
  }
  return e;
}

Element Dataset::GetElement(uint32_t tag) const {
  Element e;
  if (auto* p = Checked()) {
    if (FAILED(p->GetElement(tag, e.ReleaseAndGetAddressOf()))) return Element();
  }
  return e;
}

Element Dataset::AddElement(uint32_t tag) const {
  Element e;
  if (auto* p = Checked()) {
    if (FAILED(p->AddElement(tag, 0, e.ReleaseAndGetAddressOf()))) return Element();
  }
  return e;
}

Element Dataset::RemoveElement(uint32_t tag) const {
  Element e;
  if (auto* p = Checked()) {
    if (FAILED(p->RemoveElement(tag, e.ReleaseAndGetAddressOf()))) return Element();
  }
  return e;
}

bool Dataset::PutElement(const Element& element) const {
  auto* p = Checked();
  return p && SUCCEEDED(p->PutElement(element.Get()));
}

bool Dataset::Reset() const { auto* p = Checked(); return p && SUCCEEDED(p->Reset()); }

Image Dataset::GetImage() const {
  Image image;
  if (auto* p = Checked()) {
    if (FAILED(p->GetImage(image.ReleaseAndGetAddressOf()))) return Image();
  }
  return image;
}

Image Dataset::CreateImage(uint32_t width, uint32_t height, uint32_t format, double xResolution,
                           double yResolution) const {
  Image image;
  if (auto* p = Checked()) {
    if (FAILED(p->CreateImage(width, height, format, xResolution, yResolution, image.ReleaseAndGetAddressOf())))
      return Image();
  }
  return image;
}

// Calls the interface directly instead of Element::GetString, which would turn a failure into an
// empty text; here the caller can tell the two apart. An absent element leaves *text unchanged.
bool Dataset::GetStringAt(uint32_t tag, uint32_t index, String* text) const {
  Element e = GetElement(tag);
  if (e.IsEmpty()) return false;
  return SUCCEEDED(e.Get()->GetString(index, text->ReleaseAndGetAddressOf()));
}

bool Dataset::SetFirstString(uint32_t tag, const String& text) const {
  // Calls AddElement without looking for the tag first, whereas SetElementString looks first and
  // clears what it finds.
  Element e = AddElement(tag);
  if (e.IsEmpty()) return false;
  return e.SetStringAt(0, text);
}

bool InitializeDatasetForClass(const Dataset& dataset, const String& sopClassUid, uint32_t flags) {
  Class dicomClass;
  // The lookup counts as failed also when it reports success but hands back no class.
  if (FAILED(Kx_LookupDicomClass(sopClassUid.Get(), dicomClass.ReleaseAndGetAddressOf())) || dicomClass.IsEmpty())
    return false;
  return SUCCEEDED(dicomClass.Get()->InitializeDataset(dataset.Get(), flags));
}

}  // namespace Dicom
}  // namespace Kx

// Prefers the library's message and falls back to the code as a signed decimal, so E_POINTER
// (0x80004003) without a message reads -2147467261. With no error object the text is empty.
CString GetKxErrorText() {
  Kx::Error error;
  if (error.IsEmpty()) return CString();
  Kx::String message = error.GetMessage();
  if (message.IsEmpty()) return FormatString("%d", static_cast<int>(error.GetCode()));
  return message.ToCString();
}

bool IsGrayPixelFormat(uint32_t format) {
  // An exact list, not a test of bit fields: all four have one sample, with 8, 16, 32 and 64 bits.
  // A further gray format has to be added here by hand.
  return format == 0x11008 || format == 0x11010 || format == 0x11120 || format == 0x11140;
}

// Uses the same bit fields as Bitmap::GetByteSize, so the two must change together: 0x11008 gives
// 8 * 1 = 8.
uint32_t PixelFormatBitsPerPixel(uint32_t format) { return (format & 0xFF) * ((format >> 12) & 0xF); }
