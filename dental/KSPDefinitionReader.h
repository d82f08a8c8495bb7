// Word-by-word reading of the definition text files (tooth outlines and
// body charts): header words, version, coordinate and flip words, and the
// polygons of an outline. Every failure writes the last-error text.
#pragma once

#include <cstdint>

#include "dental/KSPVectorObject.h"
#include "framework/CString.h"
#include "support/KSPBufferedFile.h"

// Longest words, without the terminator.
constexpr int kDefinitionHeaderWordLength = 1023;
constexpr int kDefinitionRecordWordLength = 2023;

constexpr unsigned kDefinitionFileErrorCode = 0x10000005;
constexpr unsigned kDefinitionWordErrorCode = 16;

class CKSPDefinitionReader {
public:
  // unknownWordCode is the error code of a word that is not understood.
  explicit CKSPDefinitionReader(unsigned unknownWordCode) : m_unknownWordCode(unknownWordCode) {}

  // "NULL filename specified" for an empty path or a missing file.
  bool Open(const char* path);
  void Close() { m_file.Close(); }

  // The next white-space separated word; false at the end of the file and
  // for a word longer than maxLength (which is consumed).
  bool ReadWord(CString* word, int maxLength);
  // A word that must be there; missingText is the error otherwise.
  bool ReadRequiredWord(CString* word, int maxLength, const char* missingText);
  // An unsigned decimal number as one word.
  bool ReadCount(std::uint32_t* count, const char* missingText);

  bool ReadVersion(std::uint32_t* version);
  bool ReadCoordinateType(std::uint32_t* real);
  bool ReadFlip(std::uint32_t* flipX, std::uint32_t* flipY);
  // count polygons, each a point count and that many points, or "@" and
  // word pairs up to a pair that starts with "@".
  bool ReadObjects(CKSPVectorObject* outline, std::uint32_t count, bool real);

  // The word matches the keyword on its first length characters, case ignored.
  static bool StartsWithKeyword(const CString& word, const char* keyword, int length);

  unsigned UnknownWordCode() const { return m_unknownWordCode; }

private:
  bool ReadPolygon(CKSPVectorObjectEntry* polygon, bool real);
  bool ReadNumber(double* value, bool real);

  CKSPBufferedFile m_file{kDefaultFileBufferSize};
  unsigned m_unknownWordCode;
};
