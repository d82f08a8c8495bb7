/*
 * Carries the state of one exposure between the dialog's thread and the worker. The dialog resets
 * the record and fills in the target before the worker starts; the worker reads the target, leaves
 * its result and sets the done event, while the stop event runs the other way. The entry, tile and
 * teeth masks are guarded by the record's lock. A small locked state value and a global active
 * mark with optional hooks complete the picture.
 */
#include "app/CaptureThreadContext.h"

#include <cstring>
#include <initializer_list>

#include "support/ScopedLock.h"

ProgressionActiveNotifier TheProgressionActiveNotifier;

namespace {

// A failed CreateEvent gives null; an invalid handle is treated the same.
bool Usable(HANDLE event) { return event && event != INVALID_HANDLE_VALUE; }

// Null counts as empty text. The length search stops at size - 1, so a 1204-byte field takes up to
// 1203 characters and its terminator.
void CopyTruncated(char* field, size_t size, const char* text) {
  if (!text) text = "";
  const size_t length = strnlen(text, size - 1);
  std::memcpy(field, text, length);
  field[length] = 0;
}

}  // namespace

// Both events are manual-reset and start unsignalled: once set, they satisfy each later wait until
// Reset clears them.
CaptureThreadContext::CaptureThreadContext()
    : doneEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)), stopEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CaptureThreadContext::~CaptureThreadContext() {
  if (resultImage) GlobalFree(resultImage);
  CloseEvents();
}

// Nulling the handles makes a repeated call harmless and turns HasEvents false.
void CaptureThreadContext::CloseEvents() {
  for (HANDLE* event : {&doneEvent, &stopEvent}) {
    if (Usable(*event)) CloseHandle(*event);
    *event = nullptr;
  }
}

// The lock covers just the entry, tile and masks, so this belongs before a worker starts. The
// exposure number is left alone because it has to keep rising from one exposure to the next.
void CaptureThreadContext::Reset() {
  if (Usable(doneEvent)) ResetEvent(doneEvent);
  if (Usable(stopEvent)) ResetEvent(stopEvent);
  if (resultImage) GlobalFree(resultImage);
  resultImage = nullptr;
  flags = 0;
  resultText[0] = 0;
  imageComment[0] = 0;
  CKSPScopedLock lock(&m_lock);
  m_entry = nullptr;
  m_tile = nullptr;
  m_permanentMask = m_deciduousMask = 0;
}

// The event is what the worker polls; the flag records the request for WasStopRequested.
void CaptureThreadContext::RequestStop() {
  if (Usable(stopEvent)) SetEvent(stopEvent);
  flags |= CaptureStopRequested;
}

bool CaptureThreadContext::IsStopRequested() {
  // A zero timeout polls without blocking, and polling does not use up the manual-reset event.
  return Usable(stopEvent) && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0;
}

void CaptureThreadContext::SignalDone() {
  if (Usable(doneEvent)) SetEvent(doneEvent);
}

void CaptureThreadContext::SetResultText(const char* text) { CopyTruncated(resultText, sizeof resultText, text); }

void CaptureThreadContext::SetResultImage(HGLOBAL image) {
  // Storing the same handle again must not free it. Until TakeResultImage hands it over, the
  // record owns the image.
  if (resultImage && resultImage != image) GlobalFree(resultImage);
  resultImage = image;
}

HGLOBAL CaptureThreadContext::TakeResultImage() {
  HGLOBAL image = resultImage;
  resultImage = nullptr;
  return image;
}

void CaptureThreadContext::SendStatus(const char* text, UINT kind) {
  // SendMessage returns after the window has handled the message, so the text need only live for
  // this call, but the window's thread must keep answering messages.
  if (notifyWindow && notifyMessage)
    SendMessageA(notifyWindow, notifyMessage, kind, reinterpret_cast<LPARAM>(text));
}

void CaptureThreadContext::SetTeethMasks(uint32_t permanentLow, uint32_t permanentHigh, uint32_t deciduousLow,
                                         uint32_t deciduousHigh) {
  CKSPScopedLock lock(&m_lock);
  // The high half is widened before the shift: high 1 and low 2 give 0x100000002.
  m_permanentMask = (uint64_t{permanentHigh} << 32) | permanentLow;
  m_deciduousMask = (uint64_t{deciduousHigh} << 32) | deciduousLow;
}

// One lock spans both reads, so the pair comes from a single SetTeethMasks call. If either pointer
// is null, neither is written.
void CaptureThreadContext::GetTeethMasks(uint64_t* permanent, uint64_t* deciduous) {
  if (!permanent || !deciduous) return;
  CKSPScopedLock lock(&m_lock);
  *permanent = m_permanentMask;
  *deciduous = m_deciduousMask;
}

void CaptureThreadContext::SetEntry(_KSPToothProgressionEntry* entry) {
  CKSPScopedLock lock(&m_lock);
  m_entry = entry;
}

void CaptureThreadContext::SetTile(CKLPLayoutTile* tile) {
  CKSPScopedLock lock(&m_lock);
  m_tile = tile;
}

_KSPToothProgressionEntry* CaptureThreadContext::Entry() {
  CKSPScopedLock lock(&m_lock);
  // The lock guards the pointer, not the entry it points to.
  return m_entry;
}

CKLPLayoutTile* CaptureThreadContext::Tile() {
  CKSPScopedLock lock(&m_lock);
  return m_tile;
}

uint32_t CaptureStateGuard::Get() {
  CKSPScopedLock lock(&m_lock);
  return m_state;
}

void CaptureStateGuard::Set(uint32_t state) {
  CKSPScopedLock lock(&m_lock);
  m_state = state;
}

void ProgressionActiveNotifier::SetLeaveHook(ProgressionActiveHook hook, uint32_t argument) {
  TheProgressionActiveNotifier.leaveHook = hook;
  TheProgressionActiveNotifier.leaveArgument = argument;
}

uint32_t ProgressionActiveNotifier::IsActive() { return TheProgressionActiveNotifier.active; }

uint32_t ProgressionActiveNotifier::Enter() {
  ProgressionActiveNotifier& n = TheProgressionActiveNotifier;
  // Set before the hook runs, so a hook that asks IsActive already sees the new state; Leave keeps
  // the same order.
  n.active = 1;
  return n.enterHook ? n.enterHook(n.enterArgument) : 1;
}

uint32_t ProgressionActiveNotifier::Leave() {
  ProgressionActiveNotifier& n = TheProgressionActiveNotifier;
  n.active = 0;
  return n.leaveHook ? n.leaveHook(n.leaveArgument) : 1;
}
