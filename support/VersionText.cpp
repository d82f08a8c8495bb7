/*
 * Reads the ProductVersion string of a file's version resource, splits it into four numbers and
 * writes them into a format text. FormatFileVersion runs the whole chain: GetFileProductVersion
 * loads the resource block, QueryProductVersion finds the string in it, ParseVersionNumbers splits
 * it and FormatVersionText fills in the placeholders. A missing file, resource or string travels
 * up as an empty text and ends as a fixed "unknown" text.
 */
#include "support/VersionText.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/KSPStringParser.h"
#include "support/StringUtilities.h"

namespace {

// Replaces every token of the list when any of them occurs.
void ReplaceTokens(CString* text, std::initializer_list<const char*> tokens, const CString& with) {
  for (const char* token : tokens) ReplaceAllInPlace(text, token, with);
}

}  // namespace

CString GetModuleVersionText(const char* file) { return FormatFileVersion(file, "%s"); }

CString FormatFileVersion(const char* file, const char* format) {
  UINT numbers[4];
  if (!GetFileVersionNumbers(file, numbers)) return "<Unknown Version>";
  return FormatVersionText(format, numbers[0], numbers[1], numbers[2], numbers[3]);
}

// The numbers are zeroed before anything can fail, so the caller has defined values even on false.
// True means only that a version string was found, not that it held digits.
bool GetFileVersionNumbers(const char* file, UINT numbers[4]) {
  for (int i = 0; i < 4; ++i) numbers[i] = 0;
  CString text = GetFileProductVersion(file);
  if (text.IsEmpty()) return false;
  ParseVersionNumbers(text, numbers);
  return true;
}

CString GetFileProductVersion(const char* file) {
  if (!file) return CString();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(file, &handle);
  if (size == 0) return CString();
  std::vector<BYTE> block(size);
  CString version;
  if (!GetFileVersionInfoA(file, 0, size, block.data()) || !QueryProductVersion(block.data(), &version))
    return CString();
  return version;
}

bool QueryProductVersion(const void* block, CString* version) {
  version->Empty();
  if (!block) return false;
  void* value = nullptr;
  UINT length = 0;
  // US English with the Unicode code page is tried first; otherwise the first language the
  // resource lists is used.
  if (!VerQueryValueA(block, "\\StringFileInfo\\040904B0\\ProductVersion", &value, &length)) {
    void* translation = nullptr;
    UINT translationLength = 0;
    // One translation entry is two WORDs, language and code page, hence at least 4 bytes. The pair
    // 0x0407, 0x04B0 gives the block name "040704b0".
    if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", &translation, &translationLength) ||
        translationLength < 4)
      return false;
    const WORD* ids = static_cast<const WORD*>(translation);
    CString path = FormatString("\\StringFileInfo\\%04x%04x\\ProductVersion", ids[0], ids[1]);
    if (!VerQueryValueA(block, path, &value, &length)) return false;
  }
  // The value is the resource's own text; take it only up to its length.
  const char* text = static_cast<const char*>(value);
  *version = CString(text, static_cast<int>(strnlen(text, length)));
  return true;
}

bool ParseVersionNumbers(const char* text, UINT numbers[4]) {
  for (int i = 0; i < 4; ++i) numbers[i] = 0;
  CKSPStringParser parser;
  parser.Parse(text ? text : "");
  parser.RemoveSeparators();
  int count = parser.GetCount();
  // Missing tokens count as 0, and atol gives 0 for a token that doesn't start with a number.
  auto token = [&](int index) -> UINT {
    return index < count ? static_cast<UINT>(std::atol(parser.GetGlobText(index))) : 0;
  };
  switch (count) {
    case 1: numbers[0] = token(0); break;
    case 2: numbers[0] = token(0); numbers[1] = token(1); break;
    // "5.2.12" becomes 5, 2, 0, 12: the third token is taken as the last number and the third
    // number stays 0.
    case 3: numbers[0] = token(0); numbers[1] = token(1); numbers[3] = token(2); break;
    default:
      // No tokens give four zeros; tokens after the fourth are dropped.
      for (int i = 0; i < 4; ++i) numbers[i] = token(i);
      break;
  }
  return true;
}

CString FormatVersionText(const char* format, UINT a, UINT b, UINT c, UINT d) {
  CString text(format);
  auto ul = [](UINT v) { return static_cast<unsigned long>(v); };
  CString full = FormatString("Version %lu (%lu.%lu.%lu.%lu)", ul(a), ul(a), ul(b), ul(c), ul(d));
  // Order matters: "%v1" to "%v4" must be replaced before "%v", or "%v1" would turn into the full
  // text followed by "1". The inserted texts hold no percent sign, so later steps can't match
  // inside them.
  ReplaceTokens(&text, {"%s", "%S"}, full);
  ReplaceTokens(&text, {"%d", "%D"}, FormatString("%lu.%lu.%lu.%lu", ul(a), ul(b), ul(c), ul(d)));
  ReplaceTokens(&text, {"%v1", "%V1", "%1"}, FormatString("%lu", ul(a)));
  ReplaceTokens(&text, {"%v2", "%V2", "%2"}, FormatString("%lu", ul(b)));
  ReplaceTokens(&text, {"%v3", "%V3", "%3"}, FormatString("%lu", ul(c)));
  ReplaceTokens(&text, {"%v4", "%V4", "%4"}, FormatString("%lu", ul(d)));
  ReplaceTokens(&text, {"%v", "%V"}, full);
  return text;
}
