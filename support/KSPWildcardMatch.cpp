/*
 * Compiles a pattern into a list of elements and matches a whole text against that list by
 * backtracking. SetPattern and SetCaseSensitive both rebuild the list through Compile, which ends
 * in Merge; Match then walks it with the recursive MatchFrom, which asks Accepts about each length
 * it tries. The elements hold the compiled pattern and the results of the last Match alike, so
 * recompiling discards the results and one matcher can run only one match at a time.
 */
#include "support/KSPWildcardMatch.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

void CKSPWildcardMatchBase::SetPattern(const char* pattern) { m_pattern = pattern ? pattern : ""; }

bool CKSPWildcardMatchBase::IsPatternEmpty() const { return m_pattern.IsEmpty(); }

CString CKSPWildcardMatchBase::GetPattern() const { return m_pattern; }

CString ExpandClassSet(const char* set) {
  CString out;
  if (set == nullptr) return out;
  auto addRange = [&out](unsigned char from, unsigned char to) {
    if (from > to) std::swap(from, to);
    // The counter is wider than a char, so a range that ends at 255 still terminates.
    for (unsigned c = from; c <= to; ++c) out += static_cast<char>(c);
  };
  const size_t n = std::strlen(set);
  size_t i = 0;
  // Each round takes one range or one character. "a..fx" reads four characters as the range a to
  // f, then adds x, giving "abcdefx"; "..c" gives "abc".
  while (i < n) {
    const char c = set[i];
    const bool twoDotsFollow = i + 2 < n && set[i + 1] == '.' && set[i + 2] == '.';
    if (c != '.' && twoDotsFollow) {
      // "x..y", or "x.." / "x..." open towards 'z'.
      if (i + 3 < n && set[i + 3] != '.') {
        addRange(c, set[i + 3]);
        i += 4;
      } else {
        addRange(c, 'z');
        // The third dot of "x..." is consumed along with the range; left behind, it would be read
        // again as a member of the set.
        i += i + 3 < n ? 4 : 3;
      }
    } else if (c == '.' && i + 1 < n && set[i + 1] == '.') {
      // Two dots after no start: from 'a'.
      if (i + 2 < n && set[i + 2] != '.') {
        addRange('a', set[i + 2]);
        i += 3;
      } else {
        addRange('a', 'z');
        i += i + 2 < n ? 3 : 2;
      }
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

namespace {

using Entry = CKSPWildcardMatchEntry;

// The meaning of count depends on the kind: the text length for literal and optional text, the
// exact number for kExactAny, the minimum for the two unbounded kinds.
Entry MakeEntry(uint32_t kind, const CString& text, uint32_t count, uint32_t position) {
  Entry e;
  e.kind = kind;
  e.text = text;
  e.count = count;
  e.unbounded = kind == Entry::kAtLeastAny || kind == Entry::kClassRun;
  e.sourcePosition = position;
  return e;
}

Entry Literal(const CString& text, uint32_t position, uint32_t caseSensitive) {
  Entry e = MakeEntry(Entry::kLiteral, text, text.GetLength(), position);
  e.caseSensitive = caseSensitive;
  return e;
}

Entry Optional(const CString& text, uint32_t position) {
  return MakeEntry(Entry::kOptional, text, text.GetLength(), position);
}

Entry ClassRun(const char* set, uint32_t minimum, uint32_t position) {
  return MakeEntry(Entry::kClassRun, ExpandClassSet(set), minimum, position);
}

const char* NamedClass(char letter) {
  switch (letter) {
    case 'b': return " \t\r\n";
    case 'a': return "a..zA..Z0..9_";
    case 'c': return "a..zA..Z_";
    case 'd': return "0..9";
    case 'h': return "a..fA..F0..9";
    default: return nullptr;
  }
}

// strchr also finds the terminator, so without the first test a '~' at the end of the pattern
// would count as an escape.
bool IsEscapable(char c) { return c != '\0' && std::strchr("~*?+[]()$", c) != nullptr; }

bool InSet(const CString& set, char c) {
  return std::memchr(set.GetString(), static_cast<unsigned char>(c), set.GetLength()) != nullptr;
}

// The cast keeps characters above 127 within the range toupper accepts.
int Upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }

}  // namespace

CKSPWildcardMatch::CKSPWildcardMatch(const char* pattern, bool caseSensitive) {
  // Set before SetPattern, because the Compile it runs reads the flag.
  m_caseSensitive = caseSensitive;
  SetPattern(pattern);
}

void CKSPWildcardMatch::SetPattern(const char* pattern) {
  CKSPWildcardMatchBase::SetPattern(pattern);
  Compile();
}

void CKSPWildcardMatch::SetCaseSensitive(bool caseSensitive) {
  m_caseSensitive = caseSensitive;
  Compile();
}

void CKSPWildcardMatch::SetCaptureMatches(bool capture) { m_captureMatches = capture; }

int CKSPWildcardMatch::GetElementCount() const { return static_cast<int>(m_elements.size()); }

CString CKSPWildcardMatch::GetMatchedPart(int index, bool includeLiterals) const {
  if (index < 0) return CString();
  int seen = 0;
  for (const Entry& e : m_elements) {
    if (!includeLiterals && e.kind == Entry::kLiteral) continue;
    if (seen++ == index) return e.captured;
  }
  return CString();
}

void CKSPWildcardMatch::Compile() {
  m_elements.clear();
  // The text ends in a NUL, so p[i + 1] on the last character reads the terminator, which none of
  // the tests below takes for a code.
  const char* p = m_pattern.GetString();
  const size_t n = m_pattern.GetLength();
  CString literal;
  uint32_t literalStart = 0;
  // Literal characters are gathered and written out before any other element is added, which keeps
  // the elements in pattern order.
  auto flushLiteral = [&]() {
    if (!literal.IsEmpty()) m_elements.push_back(Literal(literal, literalStart, m_caseSensitive));
    literal.Empty();
  };
  auto addLiteralChar = [&](char c, size_t at) {
    if (literal.IsEmpty()) literalStart = static_cast<uint32_t>(at);
    literal += c;
  };
  // A class just read becomes a run when * or + follows it.
  auto addClass = [&](const CString& set, size_t& i, uint32_t position) {
    // The position is taken by reference so that the suffix is consumed here and not read again as
    // a wildcard of its own.
    if (i < n && (p[i] == '*' || p[i] == '+')) {
      m_elements.push_back(MakeEntry(Entry::kClassRun, set, p[i] == '+' ? 1 : 0, position));
      ++i;
    } else {
      m_elements.push_back(MakeEntry(Entry::kClassChar, set, 1, position));
    }
  };

  size_t i = 0;
  while (i < n) {
    const char c = p[i];
    const uint32_t at = static_cast<uint32_t>(i);
    if (c == '~' && IsEscapable(p[i + 1])) {
      addLiteralChar(p[i + 1], i);
      i += 2;
      continue;
    }
    // Must come before the other % codes: "%%s" would otherwise pass for a width of one character
    // followed by s.
    if (c == '%' && p[i + 1] == '%') {
      addLiteralChar('%', i);
      i += 2;
      continue;
    }
    if (c == '~' && NamedClass(p[i + 1]) != nullptr) {
      flushLiteral();
      CString set = ExpandClassSet(NamedClass(p[i + 1]));
      i += 2;
      addClass(set, i, at);
      continue;
    }
    if (c == '?' || c == '*' || c == '+') {
      flushLiteral();
      m_elements.push_back(c == '?'   ? MakeEntry(Entry::kExactAny, CString(), 1, at)
                           : c == '*' ? MakeEntry(Entry::kAtLeastAny, CString(), 0, at)
                                      : MakeEntry(Entry::kAtLeastAny, CString(), 1, at));
      ++i;
      continue;
    }
    if (c == '[') {
      flushLiteral();
      CString raw;
      ++i;
      // A set without a closing bracket runs to the end of the pattern. An empty set has no
      // members, so "[]" fails on every character and "[]*" matches only the empty text.
      while (i < n && p[i] != ']') {
        if (p[i] == '~' && p[i + 1] == ']') {
          raw += ']';
          i += 2;
        } else {
          raw += p[i++];
        }
      }
      if (i < n) ++i;  // the closing bracket
      addClass(ExpandClassSet(raw), i, at);
      continue;
    }
    if (c == '(') {
      flushLiteral();
      // Parentheses do not nest, as the first ')' ends the text: "(a(b)c)" becomes the optional
      // "a(b" and the literal "c)". Without a ')' the rest of the pattern is optional.
      const char* close = std::strchr(p + i + 1, ')');
      size_t end = close ? static_cast<size_t>(close - p) : n;
      m_elements.push_back(Optional(CString(p + i + 1, static_cast<int>(end - i - 1)), at));
      i = close ? end + 1 : n;
      continue;
    }
    if (c == '$') {
      flushLiteral();
      m_elements.push_back(Optional("\r", at));
      m_elements.push_back(Literal("\n", at, 0));
      ++i;
      continue;
    }
    if (c == '%') {
      const char m = p[i + 1];
      if (m == 'r' || m == 'i') {
        flushLiteral();
        m_elements.push_back(Optional("-", at));
        m_elements.push_back(ClassRun("0..9", 1, at));
        if (m == 'r') {
          m_elements.push_back(Optional(".", at));
          m_elements.push_back(ClassRun("0..9", 0, at));
        }
        i += 2;
        continue;
      }
      if (m == 'x' || m == 'w') {
        flushLiteral();
        m_elements.push_back(ClassRun(m == 'x' ? "a..fA..F0..9" : "a..zA..Z0..9_", 1, at));
        i += 2;
        continue;
      }
      if (m == 'q') {
        flushLiteral();
        m_elements.push_back(Literal("\"", at, 0));
        // The quoted run may itself hold quotes. Since short lengths are tried first, it grows
        // past a quote only when the rest of the pattern fails there.
        m_elements.push_back(MakeEntry(Entry::kAtLeastAny, CString(), 0, at));
        m_elements.push_back(Literal("\"", at, 0));
        i += 2;
        continue;
      }
      // %s, or %Ns with one to three characters before the s: the count is
      // the value of their leading digits.
      size_t width = 0;
      while (width < 4 && i + 1 + width < n && p[i + 1 + width] != 's') ++width;
      if (width < 4 && i + 1 + width < n && p[i + 1 + width] == 's') {
        flushLiteral();
        uint32_t count = 1;
        if (width > 0) {
          char digits[4] = {};
          std::memcpy(digits, p + i + 1, width);
          count = static_cast<uint32_t>(std::strtoul(digits, nullptr, 10));
        }
        Entry e = MakeEntry(Entry::kExactAny, CString(), count, at);
        e.mergeable = 0;
        m_elements.push_back(e);
        i += 2 + width;
        continue;
      }
    }
    // Also reached by a '%' or '~' that starts no known code, and by a stray ']' or ')'.
    addLiteralChar(c, i);
    ++i;
  }
  flushLiteral();
  Merge();
}

// Joins neighbours that can act as one element, which leaves MatchFrom fewer ways to split the
// text. Counts add up and one unbounded partner makes the result unbounded: "?*+" becomes "at
// least 2", and "[ab][ab]+" a run of at least 2. Classes join only when their expanded sets are
// equal character for character, so "[a..c]" joins "[abc]" but not "[cba]".
void CKSPWildcardMatch::Merge() {
  auto isAny = [](const Entry& e) { return e.kind == Entry::kExactAny || e.kind == Entry::kAtLeastAny; };
  auto isClass = [](const Entry& e) { return e.kind == Entry::kClassChar || e.kind == Entry::kClassRun; };
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i + 1 < m_elements.size(); ++i) {
      Entry& a = m_elements[i];
      const Entry& b = m_elements[i + 1];
      if (!a.mergeable || !b.mergeable) continue;
      if (a.kind == Entry::kLiteral && b.kind == Entry::kLiteral) {
        a.text += b.text;
        a.count = a.text.GetLength();
      } else if ((isAny(a) && isAny(b)) || (isClass(a) && isClass(b) && a.text == b.text)) {
        a.count += b.count;
        a.unbounded |= b.unbounded;
        if (a.unbounded) a.kind = isAny(a) ? Entry::kAtLeastAny : Entry::kClassRun;
      } else {
        continue;
      }
      // The erase shifts the elements behind i and leaves b stale, so the scan starts again after
      // each join.
      m_elements.erase(m_elements.begin() + i + 1);
      merged = true;
      break;
    }
  }
}

int CKSPWildcardMatch::Match(const char* text) {
  m_text = text ? text : "";
  m_length = std::strlen(m_text);
  // Results of the previous call are cleared first, so after a failed match all parts are empty.
  for (Entry& e : m_elements) {
    e.matchStart = nullptr;
    e.matchLength = 0;
    e.captured.Empty();
  }
  const bool matched = MatchFrom(0, 0);
  m_text = nullptr;
  return matched ? 1 : 0;
}

// Tries the lengths of one element from the shortest up and lets the recursion match the rest at
// each of them. For "*b" on "abab" the * first takes "a", but then b ends at 2 of 4 characters and
// the try fails; it grows to "aba", after which b reaches the end. The recursion goes one level
// deep for each element, whatever the length of the text.
bool CKSPWildcardMatch::MatchFrom(size_t element, size_t position) {
  if (element == m_elements.size()) return position >= m_length;
  Entry& e = m_elements[element];
  size_t length = e.kind == Entry::kOptional ? 0 : e.count;
  for (;;) {
    // Stops the growth of an unbounded element and guards the reads in Accepts, so it has to come
    // before that call.
    if (position + length > m_length) return false;
    if (Accepts(e, position, length) && MatchFrom(element + 1, position + length)) {
      // Results are written only while the recursion returns from a complete match, so abandoned
      // tries leave nothing behind. matchStart points into the text given to Match and is good
      // only as long as that buffer is.
      e.matchStart = m_text + position;
      e.matchLength = static_cast<uint32_t>(length);
      if (m_captureMatches) e.captured = CString(m_text + position, static_cast<int>(length));
      return true;
    }
    switch (e.kind) {
      case Entry::kOptional:
        // Optional text has just two lengths, absent and complete; an empty "()" has only the
        // first.
        if (length != 0 || e.count == 0) return false;
        length = e.count;
        break;
      case Entry::kAtLeastAny:
        ++length;
        break;
      case Entry::kClassRun:
        // A character outside the class fails every longer run as well.
        if (position + length >= m_length || !InSet(e.text, m_text[position + length])) return false;
        ++length;
        break;
      default:
        return false;
    }
  }
}

// Relies on MatchFrom for the bounds: position + length lies within the text, and length starts at
// the element's count. That is why the class branch need not check the minimum of a run.
bool CKSPWildcardMatch::Accepts(const Entry& e, size_t position, size_t length) const {
  const char* s = m_text + position;
  switch (e.kind) {
    case Entry::kLiteral:
      if (e.caseSensitive) return std::memcmp(s, e.text.GetString(), length) == 0;
      for (size_t k = 0; k < length; ++k) {
        if (Upper(s[k]) != Upper(e.text[static_cast<int>(k)])) return false;
      }
      return true;
    case Entry::kExactAny:
      return length == e.count;
    case Entry::kAtLeastAny:
      return length >= e.count;
    case Entry::kClassChar:
    case Entry::kClassRun:
      for (size_t k = 0; k < length; ++k) {
        if (!InSet(e.text, s[k])) return false;
      }
      return true;
    case Entry::kOptional:
      return length == 0 || std::memcmp(s, e.text.GetString(), length) == 0;
    default:
      return false;
  }
}
