/*
 * Finds the text values in a dataset that hold bytes above 0x7F and rewrites them in ISO 8859-1.
 * One recursive walk does the searching, going into sequence items, and hands each value it finds
 * to a callback that replaces it in place. The walk's result then decides whether the outermost
 * dataset gets its character set element, so the declaration comes after the recoding.
 */
#include "dicom/DatasetCharacterSet.h"

#include <windows.h>

#include <string>

#include "dicom/KxElementHelpers.h"

namespace {

using Kx::Dicom::Dataset;
using Kx::Dicom::Element;

constexpr uint32_t kSpecificCharacterSet = 0x00080005;
constexpr int kMaxSequenceDepth = 16;

// The first letter goes into the low byte: Vr('S', 'H') is 0x4853.
constexpr uint16_t Vr(char a, char b) { return uint16_t(uint8_t(a) | uint8_t(b) << 8); }

// The value representations whose values the declared set applies to.
bool IsTextVr(uint16_t vr) {
  for (uint16_t text : {Vr('S', 'H'), Vr('L', 'O'), Vr('S', 'T'), Vr('L', 'T'), Vr('P', 'N'), Vr('U', 'T'),
                        Vr('U', 'C')})
    if (vr == text) return true;
  return false;
}

bool HasHighByte(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (static_cast<unsigned char>(text[i]) > 0x7F) return true;
  return false;
}

std::string ToLatin1(const CString& text) {
  const int count = MultiByteToWideChar(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0);
  std::wstring wide(size_t(count > 0 ? count : 0), L'\0');
  if (count > 0) MultiByteToWideChar(CP_ACP, 0, text.GetString(), text.GetLength(), wide.data(), count);
  std::string out;
  out.reserve(wide.size());
  // The first 256 UTF-16 values are those of ISO 8859-1: U+00E9 becomes byte 0xE9, while the euro
  // sign, U+20AC, becomes "?".
  for (wchar_t c : wide) out += c <= 0xFF ? char(c) : '?';
  return out;
}

// Visits every text value; true when any holds a byte above 0x7F.
template <class Visit>
bool ForEachHighText(const Dataset& dataset, int depth, Visit&& visit) {
  if (dataset.IsEmpty() || depth > kMaxSequenceDepth) return false;
  bool found = false;
  const uint32_t count = dataset.GetCount();
  for (uint32_t i = 0; i < count; ++i) {
    Element e = dataset.GetAt(i);
    if (e.IsEmpty()) continue;
    const uint16_t vr = e.GetVR();
    const uint32_t values = e.GetCount();
    if (vr == DicomVR::SQ) {
      // The recursive call stands left of ||, so later items are still visited and recoded once a
      // first one was found.
      for (uint32_t j = 0; j < values; ++j) found = ForEachHighText(e.GetDataset(j), depth + 1, visit) || found;
      continue;
    }
    if (!IsTextVr(vr)) continue;
    for (uint32_t j = 0; j < values; ++j) {
      CString text = e.GetString(j).ToCString();
      if (!HasHighByte(text)) continue;
      found = true;
      visit(e, j, text);
    }
  }
  return found;
}

}  // namespace

void DeclareCharacterSet(const Dataset& dataset) {
  if (dataset.IsEmpty()) return;
  const bool needed = ForEachHighText(dataset, 0, [](const Element& e, uint32_t index, const CString& text) {
    e.SetStringAt(index, Kx::String(ToLatin1(text).c_str()));
  });
  if (!needed) return;
  Element set = dataset.GetElement(kSpecificCharacterSet);
  if (set.IsEmpty()) set = dataset.AddElement(kSpecificCharacterSet);
  set.Clear();
  set.SetStringAt(0, Kx::String("ISO_IR 100"));
}
