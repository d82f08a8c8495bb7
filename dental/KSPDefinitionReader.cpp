/*
 * Turns a text file into words, one byte at a time, and the words into header values and polygons.
 * All parsing goes through ReadWord, which consumes what it reads and cannot step back, so callers
 * must ask for items in file order. ReadWord itself sets no error text; the methods that call it
 * choose the message, or, as ReadNumber does, leave that to their own caller.
 */
#include "dental/KSPDefinitionReader.h"

#include <windows.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "support/Translator.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsAtSign(const CString& word) { return word.GetLength() == 1 && word[0] == '@'; }

bool ParseUnsigned(const CString& word, std::uint32_t* value) {
  const char* text = word.GetString();
  // strtoull would skip leading space and accept a sign, turning "-1" into a huge value, so the
  // first character is checked beforehand.
  if (*text == '-' || *text == '+' || IsSpace(*text) || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long parsed = std::strtoull(text, &end, 10);
  // The whole word must be digits and fit 32 bits: "12a" stops at the a, and 4294967296 is one too
  // large. The output is written only on success.
  if (*end != '\0' || errno == ERANGE || parsed > 0xFFFFFFFFull) return false;
  *value = static_cast<std::uint32_t>(parsed);
  return true;
}

}  // namespace

bool CKSPDefinitionReader::Open(const char* path) {
  if (!path || !*path || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    SetLastErrorText(kDefinitionFileErrorCode, "NULL filename specified");
    return false;
  }
  if (!m_file.OpenReadText(path, kShareDenyNone)) {
    SetLastErrorText(kDefinitionFileErrorCode, "Unable to open file %s", path);
    return false;
  }
  return true;
}

bool CKSPDefinitionReader::ReadWord(CString* word, int maxLength) {
  word->Empty();
  char c = 0;
  // Leaves the first character of the word in c, which the second loop stores before it reads on.
  do {
    if (!m_file.ReadByte(&c)) return false;
  } while (IsSpace(c));
  std::string text;
  bool tooLong = false;
  // An overlong word is read to its end but not stored further, so the next call starts at the
  // next word. The end of the file ends a word just as white space does.
  do {
    if (static_cast<int>(text.size()) < maxLength)
      text += c;
    else
      tooLong = true;
  } while (m_file.ReadByte(&c) && !IsSpace(c));
  if (tooLong) return false;
  *word = CString(text);
  return true;
}

bool CKSPDefinitionReader::ReadRequiredWord(CString* word, int maxLength, const char* missingText) {
  if (ReadWord(word, maxLength)) return true;
  SetLastErrorText(kDefinitionWordErrorCode, "%s", Translate(missingText).GetString());
  return false;
}

bool CKSPDefinitionReader::ReadCount(std::uint32_t* count, const char* missingText) {
  CString word;
  if (ReadWord(&word, kDefinitionRecordWordLength) && ParseUnsigned(word, count)) return true;
  SetLastErrorText(kDefinitionWordErrorCode, "%s", Translate(missingText).GetString());
  return false;
}

// Takes two words, a label that is not checked and a number. Only the whole part of the number
// counts: 2.5 is accepted and stored as 2, while 1.9 is refused.
bool CKSPDefinitionReader::ReadVersion(std::uint32_t* version) {
  CString word, number;
  char* end = nullptr;
  double value = 0.0;
  bool read = ReadWord(&word, kDefinitionHeaderWordLength) && ReadWord(&number, kDefinitionHeaderWordLength);
  if (read) {
    value = std::strtod(number.GetString(), &end);
    read = end != number.GetString() && *end == '\0';
  }
  if (!read) {
    SetLastErrorText(kDefinitionWordErrorCode, "Missing version specification");
    return false;
  }
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // as well.
  if (!(std::fabs(value) < 4294967296.0) || std::trunc(value) != 2.0) {
    word.MakeUpper();
    SetLastErrorText(m_unknownWordCode, "Unrecognized version (%s)", word.GetString());
    return false;
  }
  *version = 2;
  return true;
}

bool CKSPDefinitionReader::ReadCoordinateType(std::uint32_t* real) {
  CString word;
  if (!ReadRequiredWord(&word, kDefinitionHeaderWordLength, "Missing real/integer specification")) return false;
  if (StartsWithKeyword(word, "REAL", 4)) {
    *real = 1;
  } else if (StartsWithKeyword(word, "INTEGER", 7)) {
    *real = 0;
  } else {
    SetLastErrorText(m_unknownWordCode, "Unrecognized real/integer type (%s)", word.GetString());
    return false;
  }
  return true;
}

// FLIPXY sets both outputs, since its first five characters also match FLIPX. A word that matches
// none of the keywords leaves both at 0 and is no error.
bool CKSPDefinitionReader::ReadFlip(std::uint32_t* flipX, std::uint32_t* flipY) {
  CString word;
  if (!ReadRequiredWord(&word, kDefinitionHeaderWordLength, "Missing flip specification")) return false;
  *flipX = StartsWithKeyword(word, "FLIPX", 5) ? 1 : 0;
  *flipY = StartsWithKeyword(word, "FLIPY", 5) || StartsWithKeyword(word, "FLIPXY", 6) ? 1 : 0;
  return true;
}

bool CKSPDefinitionReader::ReadObjects(CKSPVectorObject* outline, std::uint32_t count, bool real) {
  // Polygons are added one by one as their words come, so a count larger
  // than the file ends at its first missing word.
  try {
    for (std::uint32_t i = 0; i < count; ++i)
      if (!ReadPolygon(outline->AddEntry(), real)) return false;
  } catch (const std::bad_alloc&) {
    SetLastErrorText(0, "Out of memory");
    return false;
  }
  return true;
}

// Reads either form of polygon: "3 0 0 9 0 9 9" gives three points, and "@ 0 0 9 0 @ @" gives two.
bool CKSPDefinitionReader::ReadPolygon(CKSPVectorObjectEntry* polygon, bool real) {
  CString word;
  std::uint32_t points = 0;
  // The "@" test comes first, so ParseUnsigned sees only words that should be counts. A count of 0
  // is valid and adds no points.
  if (!ReadWord(&word, kDefinitionRecordWordLength) || (!IsAtSign(word) && !ParseUnsigned(word, &points))) {
    SetLastErrorText(kDefinitionWordErrorCode, "Unable to read number of points");
    return false;
  }
  if (IsAtSign(word)) {
    for (;;) {
      CString first, second;
      // Both words are read before the end test, so the closing "@" needs a second word after it,
      // which is dropped.
      if (!ReadWord(&first, kDefinitionRecordWordLength) || !ReadWord(&second, kDefinitionRecordWordLength)) {
        SetLastErrorText(kDefinitionWordErrorCode, "Invalid point definition");
        return false;
      }
      if (IsAtSign(first)) return true;
      if (real)
        polygon->AddPoint(CKSPRealPoint(std::atof(first), std::atof(second)));
      else
        polygon->AddPoint(CKSPRealPoint(static_cast<double>(std::atol(first)), static_cast<double>(std::atol(second))));
    }
  }
  for (std::uint32_t i = 0; i < points; ++i) {
    double x = 0.0, y = 0.0;
    if (!ReadNumber(&x, real) || !ReadNumber(&y, real)) {
      SetLastErrorText(kDefinitionWordErrorCode, "Invalid point definition");
      return false;
    }
    polygon->AddPoint(CKSPRealPoint(x, y));
  }
  return true;
}

bool CKSPDefinitionReader::ReadNumber(double* value, bool real) {
  CString word;
  if (!ReadWord(&word, kDefinitionRecordWordLength)) return false;
  const char* text = word.GetString();
  char* end = nullptr;
  // The conversion functions set errno on a range error but do not reset it, so an old value would
  // be mistaken for a new failure.
  errno = 0;
  if (real) {
    *value = std::strtod(text, &end);
    // The number must use up the whole word; infinity, NaN and values that overflow to infinity
    // are refused.
    return end != text && *end == '\0' && std::isfinite(*value);
  }
  // Stops at a decimal point, so "1.5" fails in an integer file.
  long parsed = std::strtol(text, &end, 10);
  *value = static_cast<double>(parsed);
  return end != text && *end == '\0' && errno != ERANGE;
}

bool CKSPDefinitionReader::StartsWithKeyword(const CString& word, const char* keyword, int length) {
  // A prefix test: longer words pass, and a word shorter than length fails unless the keyword ends
  // there too.
  return _strnicmp(word.GetString(), keyword, length) == 0;
}
