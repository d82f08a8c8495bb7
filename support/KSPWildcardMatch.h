// Pattern matcher with character classes, optional text and captured parts.
//
// Pattern language, compiled left to right into elements:
//   text        literal (case as the matcher's flag); ~x escapes x of ~*?+[]()$
//   %%          a percent sign
//   ?  *  +     exactly one / any number / one or more arbitrary characters
//   [set]       one character of set ("~]" is a closing bracket, "x..y" a range);
//               [set]* and [set]+ zero or more / one or more of them
//   (text)      optional text, matched exactly
//   ~b ~a ~c ~d ~h   blank, word, identifier-start, digit and hex classes
//               (each also with * or +)
//   %r %i %x %w %q   real, integer, hex run, word run, quoted text
//   $           line end: optional CR, then LF
//   %s %Ns      exactly 1 / N arbitrary characters, never merged with neighbours
#pragma once

#include <cstdint>
#include <vector>

#include "framework/CString.h"

class CKSPWildcardMatchBase {
public:
  virtual void SetPattern(const char* pattern);
  virtual void SetCaseSensitive(bool caseSensitive) = 0;
  virtual bool IsPatternEmpty() const;
  virtual CString GetPattern() const;
  virtual int Match(const char* text) = 0;
  virtual ~CKSPWildcardMatchBase() = default;

protected:
  CString m_pattern;
  // Applies to literal text written in the pattern only.
  uint32_t m_caseSensitive = 0;
};

struct CKSPWildcardMatchEntry {
  enum Kind : uint32_t {
    kLiteral = 1,
    kExactAny = 2,
    kAtLeastAny = 3,
    kClassChar = 4,
    kClassRun = 5,
    kOptional = 6,
  };

  uint32_t kind = 0;
  // Literal text, or the expanded set of a class.
  CString text;
  uint32_t count = 0;
  uint32_t unbounded = 0;
  uint32_t mergeable = 1;
  uint32_t sourcePosition = 0;
  const char* matchStart = nullptr;
  uint32_t matchLength = 0;
  uint32_t caseSensitive = 0;
  CString captured;
};

class CKSPWildcardMatch : public CKSPWildcardMatchBase {
public:
  explicit CKSPWildcardMatch(const char* pattern = nullptr, bool caseSensitive = false);

  void SetPattern(const char* pattern) override;
  void SetCaseSensitive(bool caseSensitive) override;
  // 1 when the whole text matches, else 0. Shortest matches are tried first.
  int Match(const char* text) override;
  virtual int GetElementCount() const;
  // The text the index-th element matched; literals are skipped in the
  // counting unless includeLiterals is set. Empty when there is none.
  virtual CString GetMatchedPart(int index, bool includeLiterals) const;
  virtual void SetCaptureMatches(bool capture);

  const CKSPWildcardMatchEntry& GetElement(int index) const { return m_elements.at(index); }

private:
  void Compile();
  void Merge();
  bool MatchFrom(size_t element, size_t position);
  bool Accepts(const CKSPWildcardMatchEntry& entry, size_t position, size_t length) const;

  std::vector<CKSPWildcardMatchEntry> m_elements;
  uint32_t m_captureMatches = 0;
  // The subject of the running Match.
  const char* m_text = nullptr;
  size_t m_length = 0;
};

// Expands the ranges of a class set: "a..d" gives "abcd", descending ends are
// swapped, an open end runs to 'z' and an open start from 'a'.
CString ExpandClassSet(const char* set);
