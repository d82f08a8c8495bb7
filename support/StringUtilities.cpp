/*
 * Tests, searches, filters and rewrites narrow strings, taking plain C strings or changing a
 * CString in place. Filters and replace-all collect their result in a second string and assign it
 * at the end, so they read unchanged text while they work. The letter mapping keeps the length and
 * therefore writes straight into the buffer.
 */
#include "support/StringUtilities.h"

#include <cctype>
#include <cstring>

namespace {

bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Without the cast a byte above 127 could arrive as a negative int, for which std::toupper is
// undefined.
int Upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }

}  // namespace

bool IsNullOrEmpty(const char* text) { return text == nullptr || *text == '\0'; }

bool IsNotEmpty(const char* text) { return !IsNullOrEmpty(text); }

bool IsCharInString(char ch, const char* set) {
  if (IsNullOrEmpty(set)) return false;
  // The length leaves out the terminator, so a zero character is not found in any set, which
  // strchr would report as a match.
  return std::memchr(set, static_cast<unsigned char>(ch), std::strlen(set)) != nullptr;
}

bool HasOnlyDigits(const char* text, const char* extra) {
  if (IsNullOrEmpty(text)) return true;
  for (const char* p = text; *p != '\0'; ++p) {
    // A null or empty extra matches nothing, which leaves digits only.
    if (!IsAsciiDigit(static_cast<unsigned char>(*p)) && !IsCharInString(*p, extra)) return false;
  }
  return true;
}

int FindSubstring(const char* text, const char* find, bool caseSensitive) {
  if (text == nullptr || find == nullptr) return -1;
  if (caseSensitive) {
    const char* at = std::strstr(text, find);
    return at ? static_cast<int>(at - text) : -1;
  }
  const char* at = FindSubstringNoCase(text, find);
  return at ? static_cast<int>(at - text) : -1;
}

const char* FindSubstringNoCase(const char* text, const char* find) {
  if (text == nullptr || find == nullptr) return nullptr;
  const size_t n = std::strlen(find);
  // The terminator's position is tried too, so an empty find matches at once, even in an empty
  // text. The inner loop stops at the terminator and does not read past it.
  for (const char* p = text;; ++p) {
    size_t k = 0;
    while (k < n && p[k] != '\0' && Upper(p[k]) == Upper(find[k])) ++k;
    if (k == n) return p;
    if (*p == '\0') return nullptr;
  }
}

void RemoveCharacters(CString& text, const char* set) {
  if (IsNullOrEmpty(set)) return;
  CString kept;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (!IsCharInString(text[i], set)) kept += text[i];
  }
  text = kept;
}

void KeepDigitsOnly(CString& text) {
  CString kept;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (IsAsciiDigit(static_cast<unsigned char>(text[i]))) kept += text[i];
  }
  text = kept;
}

void LettersToDigitsInBuffer(char* buffer, int length, bool mod9, bool replaceOthers, char replacement) {
  if (buffer == nullptr || length <= 0) return;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (IsAsciiDigit(c)) continue;
    // Setting this bit folds A..Z onto a..z, and no other byte lands in that range.
    const unsigned char lower = c | 0x20;
    if (lower >= 'a' && lower <= 'z') {
      const int k = lower - 'a';
      // K has index 10, which gives 2 with mod9 and 0 without; mod9 does not produce a 0.
      buffer[i] = static_cast<char>('0' + (mod9 ? 1 + k % 9 : k % 10));
    } else if (replaceOthers) {
      buffer[i] = replacement;
    }
  }
}

void LettersToDigits(CString& text, bool mod9, bool replaceOthers, char replacement) {
  // Characters are mapped one for one, so the length taken here still holds when the buffer is
  // released.
  const int length = text.GetLength();
  LettersToDigitsInBuffer(text.GetBuffer(length), length, mod9, replaceOthers, replacement);
  text.ReleaseBuffer(length);
}

CString ReplaceAll(const char* text, const char* find, const char* replace) {
  CString result(text);
  ReplaceAllInPlace(&result, find, replace);
  return result;
}

void ReplaceAllInPlace(CString* text, const char* find, const char* replace) {
  // An empty find has length 0, so the loop below could not move past a match.
  if (text == nullptr || IsNullOrEmpty(find)) return;
  const char* with = replace ? replace : "";
  const int findLength = static_cast<int>(std::strlen(find));
  CString result;
  int from = 0;
  // Each search resumes behind the match in the original text. Replacing "a" by "aa" in "aba" ends
  // with "aabaa", and "aa" by "b" in "aaa" gives "ba", since matches do not overlap.
  for (int at = text->Find(find); at >= 0; at = text->Find(find, from)) {
    result += text->Mid(from, at - from);
    result += with;
    from = at + findLength;
  }
  result += text->Mid(from);
  *text = result;
}

void AppendFormatted(CString& text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  text.AppendFormatV(format, args);
  va_end(args);
}

void AppendFormattedIfNotEmpty(CString& text, const char* format, ...) {
  if (text.IsEmpty()) return;
  va_list args;
  va_start(args, format);
  text.AppendFormatV(format, args);
  va_end(args);
}

void AppendFormattedWithSeparator(CString& text, const char* separator, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Formatted before text changes, so an argument may point into text itself.
  CString addition = FormatStringV(format, args);
  va_end(args);
  if (!text.IsEmpty() && separator != nullptr) {
    // Formatting without arguments only turns %% into %; other conversions
    // have nothing to read, so they stay as written.
    for (const char* p = separator; *p != '\0'; ++p) {
      text += *p;
      // Skips the second % of a pair.
      if (p[0] == '%' && p[1] == '%') ++p;
    }
  }
  text += addition;
}
