/*
 * Copies texts to and from the host within bounds: "ABC" into a buffer of 3 leaves "AB" and a
 * zero, and returns 4.
 */
#include "app/HostText.h"

#include <cstring>

UINT CopyTextToHost(const char* text, char* buf, UINT size) {
  if (!text) text = "";
  const size_t length = std::strlen(text);
  if (buf && size) {
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buf, text, n);
    buf[n] = 0;
  }
  return static_cast<UINT>(length + 1);
}

CString ReadHostText(const char* text) {
  if (!text) return CString();
  return CString(text, static_cast<int>(strnlen(text, kMaxHostTextLength)));
}
