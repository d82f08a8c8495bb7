/*
 * Forwards each query to the installed hook, or gives a fixed default when the record or that one
 * hook is null.
 */
#include "scanner/CaptureWorkflowHooks.h"

#include <atomic>

namespace {
std::atomic<const CaptureWorkflowHooks*> installed{nullptr};

template <class Hook>
Hook HookOf(Hook CaptureWorkflowHooks::*member) {
  // The pointer is read once, so a change on another thread cannot fall between test and use. The
  // record is not copied and must stay alive while installed.
  const CaptureWorkflowHooks* hooks = installed.load();
  return hooks ? hooks->*member : nullptr;
}
}  // namespace

void SetCaptureWorkflowHooks(const CaptureWorkflowHooks* hooks) { installed.store(hooks); }

CString DescribeCaptureTargetText(uint64_t permanentMask, uint64_t deciduousMask) {
  auto hook = HookOf(&CaptureWorkflowHooks::describeTarget);
  return hook ? hook(permanentMask, deciduousMask) : CString();
}

CString GetCaptureModalityText() {
  auto hook = HookOf(&CaptureWorkflowHooks::captureModality);
  return hook ? hook() : CString();
}

bool IsProgressionCaptureActive() {
  auto hook = HookOf(&CaptureWorkflowHooks::isProgressionActive);
  return hook && hook();
}

RECT LoadScannerWindowRect() {
  auto hook = HookOf(&CaptureWorkflowHooks::loadWindowRect);
  return hook ? hook() : RECT{};
}

void StoreScannerWindowRect(const RECT& rect) {
  if (auto hook = HookOf(&CaptureWorkflowHooks::storeWindowRect)) hook(rect);
}
