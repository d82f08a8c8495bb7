/*
 * Keeps the latest error of each thread as an object in a thread-local slot. Fail formats a
 * message and SetCurrentError replaces the object, whose reference the slot owns until
 * ReleaseThreadError drops it. AttachErrorSlot must run first: before it, errors are not recorded
 * and CurrentError is empty.
 */
#include "Error.h"

#include "StringRecords.h"

#include <cstdarg>
#include <cstdio>

namespace Kx {
namespace {

DWORD errorSlot = TLS_OUT_OF_INDEXES;

const char* StandardText(HRESULT code) {
  switch (code) {
    case E_POINTER: return "Invalid pointer.";
    case E_INVALIDARG: return "Invalid argument.";
    case E_OUTOFMEMORY: return "Out of memory.";
    case E_NOTIMPL: return "Not implemented.";
    case E_NOINTERFACE: return "No such interface.";
    case E_FAIL: return "Unspecified failure.";
    default: return "";
  }
}

}  // namespace

HRESULT ErrorObject::GetMessage(StringRecord** message) { return OutString(message_, message); }

void SetCurrentError(HRESULT code, const char* message) {
  if (errorSlot == TLS_OUT_OF_INDEXES) return;
  ComPtr<ErrorObject> error = MakeObject<ErrorObject>(code, message ? message : StandardText(code));
  // The new object has copied its message by now, so message may point into text owned by the old
  // one.
  ReleaseThreadError();
  TlsSetValue(errorSlot, error.Detach());
}

HRESULT Fail(HRESULT code, const char* format, ...) {
  if (!format) {
    SetCurrentError(code, nullptr);
    return code;
  }
  // Longer messages are cut to 1023 characters.
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SetCurrentError(code, text);
  return code;
}

ComPtr<ErrorObject> CurrentError() {
  if (errorSlot == TLS_OUT_OF_INDEXES) return {};
  return ComPtr<ErrorObject>(static_cast<ErrorObject*>(TlsGetValue(errorSlot)));
}

bool AttachErrorSlot() {
  errorSlot = TlsAlloc();
  return errorSlot != TLS_OUT_OF_INDEXES;
}

void ReleaseThreadError() {
  if (errorSlot == TLS_OUT_OF_INDEXES) return;
  auto* old = static_cast<ErrorObject*>(TlsGetValue(errorSlot));
  TlsSetValue(errorSlot, nullptr);
  if (old) old->Release();
}

void DetachErrorSlot() {
  // Must come before TlsFree, as the index is needed to reach the object.
  ReleaseThreadError();
  TlsFree(errorSlot);
  errorSlot = TLS_OUT_OF_INDEXES;
}

}  // namespace Kx
