// Splits a text into words and runs of separators (a version text into its
// numbers), and a text at a list of separator strings.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Collections.h"
#include "framework/CString.h"

struct CKSPStringParserGlob {
  enum Kind : uint32_t { kNone = 0, kWord = 1, kSeparators = 2 };
  CString text;
  uint32_t kind = kNone;
};

class CKSPStringParser {
public:
  CKSPStringParser();
  ~CKSPStringParser();
  CKSPStringParser(const CKSPStringParser&) = delete;
  CKSPStringParser& operator=(const CKSPStringParser&) = delete;

  void ResetWordPattern();
  void ResetSeparatorPattern();
  // Replaces the globs by the tokens of text, in text order.
  void Parse(const char* text);
  void RemoveSeparators();
  void RemoveAll();
  int GetCount() const;
  CString GetGlobText(int index) const;
  uint32_t GetGlobKind(int index) const;
  void InsertGlobAtFront(const char* text, uint32_t kind);

private:
  std::vector<std::unique_ptr<CKSPStringParserGlob>> m_globs;
  CString m_wordPattern;
  CString m_separatorPattern;
};

class CKSPStringSplitter {
public:
  CKSPStringSplitter() = default;

  void AddSeparator(const char* separator);
  // Appends the parts of text; the parts of earlier splits stay.
  void Split(const char* text);
  int GetPartCount() const;
  CString GetPart(int index) const;
  void TrimParts();
  bool IsSeparator(const char* text) const;
  // Where the first listed separator that occurs in text first occurs, -1
  // when none does; the separator goes to found.
  int FindFirstSeparator(const char* text, CString* found) const;
  void AddPart(const char* text);

private:
  CStringArray m_separators;
  CStringArray m_parts;
};
