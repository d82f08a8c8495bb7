// The per-thread current error and the library's error object.
#pragma once

#include "ComObject.h"

#include <string>

namespace Kx {

class ErrorObject final : public RefCounted<IError> {
 public:
  ErrorObject(HRESULT code, std::string message) : code_(code), message_(std::move(message)) {}
  HRESULT __stdcall GetCode() override { return code_; }
  HRESULT __stdcall GetMessage(StringRecord** message) override;

 private:
  HRESULT code_;
  std::string message_;
};

// Makes code (with a printf-formatted reason, or the standard text of the code
// when format is null) the calling thread's current error; returns code.
HRESULT Fail(HRESULT code, const char* format = nullptr, ...)
    __attribute__((format(printf, 2, 3)));
void SetCurrentError(HRESULT code, const char* message);
ComPtr<ErrorObject> CurrentError();

// DLL attach/detach bookkeeping of the per-thread slot.
bool AttachErrorSlot();
void ReleaseThreadError();
void DetachErrorSlot();

}  // namespace Kx
