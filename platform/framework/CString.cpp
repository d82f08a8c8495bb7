/*
 * Implements the string operations on top of one std::string, translating between its size_t
 * positions and the int interface, where -1 means not found. Single-character access throws on a
 * bad index, while slicing, inserting and deleting clamp theirs into range. The editing methods
 * change the text in place, and the trimming and case ones return the object for chaining. All
 * printf-style methods end in FormatStringV, which measures the output before writing it.
 */
#include "framework/CString.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
// Comparing directly avoids the locale and the trouble isspace has with negative char values.
bool IsSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// The result may equal length, which is a valid place to insert or to start an empty tail.
int ClampIndex(int index, int length) { return index < 0 ? 0 : (index > length ? length : index); }

}  // namespace

char CString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) throw std::out_of_range("CString::GetAt");
  return m_text[index];
}

void CString::SetAt(int index, char ch) {
  if (index < 0 || index >= GetLength()) throw std::out_of_range("CString::SetAt");
  m_text[index] = ch;
}

int CString::Compare(const char* text) const { return std::strcmp(m_text.c_str(), text ? text : ""); }

int CString::CompareNoCase(const char* text) const {
  return _stricmp(m_text.c_str(), text ? text : "");
}

int CString::Find(char ch, int start) const {
  // A character cannot be found at the end position, so start equal to the length already fails
  // here. The substring version allows it, because an empty substring matches there: Find("", 3)
  // on "abc" gives 3.
  if (start < 0 || start >= GetLength()) return -1;
  auto pos = m_text.find(ch, start);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  auto pos = m_text.find(sub, start);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
  auto pos = m_text.rfind(ch);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* set) const {
  if (!set || !*set) return -1;
  auto pos = m_text.find_first_of(set);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  first = ClampIndex(first, GetLength());
  if (count < 0) count = 0;
  // Limiting count by what remains avoids adding first and count, which could overflow. Mid(3, 10)
  // on "hello" has 2 characters left and gives "lo"; a first past the end gives an empty string.
  count = std::min(count, GetLength() - first);
  return CString(m_text.substr(first, count));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  // Clamped so that the subtraction below cannot go under zero; a count beyond the length returns
  // the whole string.
  count = ClampIndex(count, GetLength());
  return CString(m_text.substr(GetLength() - count));
}

CString CString::SpanIncluding(const char* set) const {
  // With a null or empty set the very first character is already outside it, so the result is
  // empty.
  auto pos = m_text.find_first_not_of(set ? set : "");
  return Left(pos == std::string::npos ? GetLength() : static_cast<int>(pos));
}

CString CString::SpanExcluding(const char* set) const {
  // With a null or empty set nothing can stop the span, so the whole string is returned.
  auto pos = (set && *set) ? m_text.find_first_of(set) : std::string::npos;
  return Left(pos == std::string::npos ? GetLength() : static_cast<int>(pos));
}

// The right end goes first, so the erase at the front has less text to shift.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft() {
  size_t n = 0;
  while (n < m_text.size() && IsSpace(m_text[n])) ++n;
  m_text.erase(0, n);
  return *this;
}

CString& CString::TrimLeft(const char* chars) {
  auto pos = m_text.find_first_not_of(chars ? chars : "");
  // No position means that every character is in the set, so everything goes. An empty set finds
  // position 0 and removes nothing.
  m_text.erase(0, pos == std::string::npos ? m_text.size() : pos);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = m_text.size();
  while (n > 0 && IsSpace(m_text[n - 1])) --n;
  m_text.resize(n);
  return *this;
}

CString& CString::TrimRight(const char* chars) {
  auto pos = m_text.find_last_not_of(chars ? chars : "");
  // pos is the last character to keep, hence the plus one; when none is kept the string becomes
  // empty.
  m_text.resize(pos == std::string::npos ? 0 : pos + 1);
  return *this;
}

CString& CString::MakeUpper() {
  // The cast is needed because toupper is undefined for negative values other than EOF, which
  // plain char can produce for bytes above 127.
  for (auto& ch : m_text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return *this;
}

CString& CString::MakeLower() {
  for (auto& ch : m_text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_text.begin(), m_text.end());
  return *this;
}

int CString::Replace(char from, char to) {
  int count = 0;
  for (auto& ch : m_text)
    if (ch == from) { ch = to; ++count; }
  return count;
}

int CString::Replace(const char* from, const char* to) {
  // An empty search text would match at every position.
  if (!from || !*from) return 0;
  // Working from copies allows the arguments to point into this string's own text, which the loop
  // changes.
  const std::string find(from), with(to ? to : "");
  int count = 0;
  // The search resumes after the inserted text, so a replacement that contains the search text is
  // not replaced again: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
  for (size_t pos = m_text.find(find); pos != std::string::npos; pos = m_text.find(find, pos + with.size())) {
    m_text.replace(pos, find.size(), with);
    ++count;
  }
  return count;
}

int CString::Remove(char ch) {
  auto before = m_text.size();
  m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
  return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, const char* text) {
  // Clamping keeps std::string from throwing: a negative index inserts at the front, one past the
  // end appends.
  m_text.insert(ClampIndex(index, GetLength()), text ? text : "");
  return GetLength();
}

int CString::Insert(int index, char ch) {
  m_text.insert(m_text.begin() + ClampIndex(index, GetLength()), ch);
  return GetLength();
}

int CString::Delete(int index, int count) {
  index = ClampIndex(index, GetLength());
  if (count > 0) m_text.erase(index, std::min(count, GetLength() - index));
  return GetLength();
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

// The result is built in a separate string before the assignment, so an argument may point at this
// string's current text. A null format or a formatting error leaves the string empty.
void CString::FormatV(const char* format, va_list args) { m_text = FormatStringV(format, args).m_text; }

void CString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

void CString::AppendFormatV(const char* format, va_list args) { m_text += FormatStringV(format, args).m_text; }

char* CString::GetBuffer(int minLength) {
  // Only ever grows, filling with zeros. The pointer holds until the string next changes, and
  // ReleaseBuffer then sets the real length.
  if (minLength > GetLength()) m_text.resize(minLength);
  return m_text.data();
}

char* CString::GetBufferSetLength(int length) {
  m_text.resize(length > 0 ? length : 0);
  return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(std::strlen(m_text.c_str()));
  // The length can only shrink here; a value above the current size is cut to it.
  m_text.resize(std::min<size_t>(newLength, m_text.size()));
}

CString FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CString result = FormatStringV(format, args);
  va_end(args);
  return result;
}

CString FormatStringV(const char* format, va_list args) {
  if (!format) return CString();
  va_list copy;
  // Measuring consumes a va_list, so the first pass works on a copy and args stays fresh for the
  // second.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return CString();
  std::string text(length, '\0');
  // The size includes the terminator, which lands on the zero that std::string keeps after its
  // last character.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return CString(text);
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

// Compares whole contents, embedded zeros included; the overloads with a pointer go through
// Compare and stop at the first zero.
bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }
bool operator>(const CString& a, const CString& b) { return a.str() > b.str(); }
