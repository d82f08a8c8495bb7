#include "support/Translator.h"

#include <array>
#include <cstring>
#include <string>

TextTranslator TheTextTranslator;

void TextTranslator::SetCallback(TranslateCallback callback) { m_callback.store(callback); }

bool TextTranslator::IsActive() const { return m_callback.load() != nullptr; }

CString TextTranslator::Translate(const char* text) const {
  if (text == nullptr || *text == '\0') return CString();
  TranslateCallback callback = m_callback.load();
  if (callback == nullptr) return CString(text);
  // One buffer per call: the worker thread translates while the interface does.
  std::array<char, kBufferSize> buffer{};
  callback(text, buffer.data(), kBufferSize);
  // A host that fills the buffer to its last byte leaves no terminator.
  return CString(buffer.data(), static_cast<int>(strnlen(buffer.data(), kBufferSize)));
}

bool IsTranslationActive() { return TheTextTranslator.IsActive(); }

CString Translate(const char* text) { return TheTextTranslator.Translate(text); }

namespace {

// The arguments a printf format consumes, one token per argument, by what
// va_arg reads on this target. False for a format no caller of ours writes
// and that could read or write memory it should not (%n, positional
// arguments, unknown or unfinished conversions).
bool ArgumentSignature(const char* format, std::string& signature) {
  signature.clear();
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) ++p;
    if (*p == '*') {
      signature += "i4,";
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == '$') return false;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        signature += "i4,";
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') ++p;
      }
    }
    if (*p == '$') return false;
    bool wide64 = false;
    bool longForm = false;
    if (p[0] == 'h') {
      p += p[1] == 'h' ? 2 : 1;
    } else if (p[0] == 'l') {
      if (p[1] == 'l') {
        wide64 = true;
        p += 2;
      } else {
        longForm = true;  // long is 32 bits here; %ls and %lc are wide
        ++p;
      }
    } else if (p[0] == 'L' || p[0] == 'q' || p[0] == 'j') {
      wide64 = true;
      longForm = p[0] == 'L';
      ++p;
    } else if (p[0] == 'z' || p[0] == 't') {
      ++p;
    } else if (p[0] == 'I') {
      if (p[1] == '6' && p[2] == '4') {
        wide64 = true;
        p += 3;
      } else if (p[1] == '3' && p[2] == '2') {
        p += 3;
      } else {
        ++p;
      }
    }
    switch (*p) {
      case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        signature += wide64 ? "i8," : "i4,";
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        signature += longForm && wide64 ? "ld," : "d,";
        break;
      case 'c':
        signature += longForm ? "wc," : "c,";
        break;
      case 'C':
        signature += "wc,";
        break;
      case 's':
        signature += longForm ? "ws," : "s,";
        break;
      case 'S':
        signature += "ws,";
        break;
      case 'p':
        signature += "p,";
        break;
      default:
        return false;  // %n, end of text, or nothing we know
    }
  }
  return true;
}

struct LastError {
  LastError() { InitializeCriticalSection(&lock); }
  ~LastError() { DeleteCriticalSection(&lock); }
  LastError(const LastError&) = delete;
  LastError& operator=(const LastError&) = delete;

  CRITICAL_SECTION lock;
  CString text;
  UINT code = 0;
};

// Made on first use, so globals constructed before this file's may already
// report errors.
LastError& TheLastError() {
  static LastError state;
  return state;
}

class LastErrorLock {
public:
  LastErrorLock() : m_state(TheLastError()) { EnterCriticalSection(&m_state.lock); }
  ~LastErrorLock() { LeaveCriticalSection(&m_state.lock); }
  LastErrorLock(const LastErrorLock&) = delete;
  LastErrorLock& operator=(const LastErrorLock&) = delete;
  LastError* operator->() { return &m_state; }

private:
  LastError& m_state;
};

}  // namespace

bool HasSameConversions(const char* literal, const char* format) {
  std::string expected;
  std::string actual;
  if (!ArgumentSignature(literal ? literal : "", expected)) return false;
  if (!ArgumentSignature(format ? format : "", actual)) return false;
  return expected == actual;
}

CString FormatTranslatedV(const char* literal, va_list args) {
  if (literal == nullptr || *literal == '\0') return CString();
  CString translated = Translate(literal);
  const char* format = HasSameConversions(literal, translated) ? translated.GetString() : literal;
  return FormatStringV(format, args);
}

CString FormatTranslated(const char* literal, ...) {
  va_list args;
  va_start(args, literal);
  CString text = FormatTranslatedV(literal, args);
  va_end(args);
  return text;
}

void SetLastErrorText(UINT code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Translated and formatted outside the lock: no lock is held across a call
  // into the host.
  CString text = FormatTranslatedV(format, args);
  va_end(args);
  LastErrorLock state;
  state->code = code;
  state->text = text;
}

void AssignLastErrorText(const char* text) {
  CString copy(text);
  LastErrorLock state;
  state->text = copy;
}

CString GetLastErrorText() {
  LastErrorLock state;
  return state->text;
}

UINT GetLastErrorCode() {
  LastErrorLock state;
  return state->code;
}
