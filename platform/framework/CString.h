// ANSI string with the class library's interface, value semantics.
#pragma once

#include <cstdarg>
#include <string>

// Wraps a std::string behind an int-based interface that converts implicitly to and from C
// strings, so copies are independent and memory is managed by the member. Constructors and
// assignment turn a null pointer into an empty string. Outside code that needs to write into the
// text directly takes a pointer with GetBuffer and must follow with ReleaseBuffer, which settles
// the length before other methods rely on it.
class CString {
public:
  CString() = default;
  CString(const char* text) : m_text(text ? text : "") {}
  // Takes exactly length characters, zeros included, so text must hold that many; a negative
  // length gives an empty string.
  CString(const char* text, int length) : m_text(text ? std::string(text, length > 0 ? length : 0) : std::string()) {}
  // A repeat of zero or less gives an empty string.
  CString(char ch, int repeat = 1) : m_text(repeat > 0 ? repeat : 0, ch) {}
  CString(const std::string& text) : m_text(text) {}

  CString& operator=(const char* text) { m_text = text ? text : ""; return *this; }
  CString& operator=(char ch) { m_text.assign(1, ch); return *this; }

  // The pointer belongs to this object and holds only until the string is changed or destroyed.
  operator const char*() const { return m_text.c_str(); }
  const char* GetString() const { return m_text.c_str(); }
  const std::string& str() const { return m_text; }

  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }

  char GetAt(int index) const;
  void SetAt(int index, char ch);
  // Returns a copy of the character after GetAt's range check, so writing goes through SetAt.
  char operator[](int index) const { return GetAt(index); }

  // Null adds nothing.
  CString& operator+=(const char* text) { if (text) m_text += text; return *this; }
  CString& operator+=(const CString& text) { m_text += text.m_text; return *this; }
  CString& operator+=(char ch) { m_text += ch; return *this; }
  void Append(const char* text) { *this += text; }
  void AppendChar(char ch) { m_text += ch; }

  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;

  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* set) const;

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;

  CString& Trim();
  CString& Trim(const char* chars);
  CString& TrimLeft();
  CString& TrimLeft(const char* chars);
  CString& TrimRight();
  CString& TrimRight(const char* chars);
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  // Replace and Remove return how many matches they handled, whereas Insert and Delete return the
  // new length.
  int Replace(char from, char to);
  int Replace(const char* from, const char* to);
  int Remove(char ch);
  int Insert(int index, const char* text);
  int Insert(int index, char ch);
  int Delete(int index, int count = 1);

  // The implicit this counts as argument 1, so the format is 2 and its values start at 3; the free
  // FormatString uses 1 and 2.
  void Format(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void FormatV(const char* format, va_list args);
  void AppendFormat(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void AppendFormatV(const char* format, va_list args);

  // A writable buffer of at least minLength characters plus the terminator;
  // ReleaseBuffer(-1) takes the length up to the first zero.
  char* GetBuffer(int minLength = 0);
  // Unlike GetBuffer, this also shortens: the text has exactly the given length afterwards.
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

private:
  std::string m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

// The overloads with const char* are needed because CString converts both ways; without them,
// comparing with a literal would be ambiguous.
bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator>(const CString& a, const CString& b);

// printf into a new string.
CString FormatString(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// Consumes args; the caller still has to call va_end.
CString FormatStringV(const char* format, va_list args);
