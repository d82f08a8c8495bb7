// The capture-state record one progression dialog shares with the worker of
// its running exposure and that worker's bridge dialog, the lock of the
// dialog's stop state, and the notifier that tells the scanner window
// whether a progression is open.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/SyncObjects.h"
#include "scanner/CaptureContextLink.h"

enum CaptureContextFlags : uint32_t {
  CaptureEndedWithoutImage = 0x1,
  CaptureStopRequested = 0x2,
  CaptureSingleTake = 0x4,
  CaptureContinue = 0x8,
};

// wParam: the status kind, lParam: const char* text.
constexpr UINT WM_CAPTURE_PROGRESS_STATUS = 0x857;
// wParam: the number of the exposure that ended.
constexpr UINT WM_ENTRY_CAPTURE_FINISHED = 0xCAE;

class CaptureThreadContext : public CaptureContextLink {
public:
  static constexpr size_t kResultTextSize = 1204;
  static constexpr size_t kImageCommentSize = 2048;

  CaptureThreadContext();
  ~CaptureThreadContext() override;
  CaptureThreadContext(const CaptureThreadContext&) = delete;
  CaptureThreadContext& operator=(const CaptureThreadContext&) = delete;

  void CloseEvents();
  // Frees a result image nobody took.
  void Reset();
  bool HasEvents() const { return doneEvent && stopEvent; }
  void RequestStop();
  uint32_t EndedWithoutImage() const { return flags & CaptureEndedWithoutImage; }
  uint32_t WasStopRequested() const { return (flags >> 1) & 1; }
  void SetTeethMasks(uint32_t permanentLow, uint32_t permanentHigh, uint32_t deciduousLow, uint32_t deciduousHigh);
  void SetEntry(_KSPToothProgressionEntry* entry);
  void SetTile(CKLPLayoutTile* tile);
  _KSPToothProgressionEntry* Entry();
  CKLPLayoutTile* Tile();
  // The image from here on belongs to the caller.
  HGLOBAL TakeResultImage();

  // What the bridge dialog calls, on the worker.
  const _KSPToothProgressionEntry* GetProgressionEntry() override { return Entry(); }
  const CKLPLayoutTile* GetLayoutTile() override { return Tile(); }
  void GetTeethMasks(uint64_t* permanent, uint64_t* deciduous) override;
  bool IsStopRequested() override;
  void SendStatus(const char* text, UINT kind) override;
  void MarkEndedWithoutImage() override { flags |= CaptureEndedWithoutImage; }
  void SetResultText(const char* text) override;
  void SetResultImage(HGLOBAL image) override;
  void SignalDone() override;

  HANDLE doneEvent = nullptr;
  HANDLE stopEvent = nullptr;
  volatile uint32_t flags = 0;
  int32_t startIndex = 0;
  HGLOBAL resultImage = nullptr;
  char resultText[kResultTextSize] = {};
  char imageComment[kImageCommentSize] = {};
  HWND notifyWindow = nullptr;
  UINT notifyMessage = 0;
  // Counts the exposures started, so that a stopped one ending late is
  // not taken for the one running now.
  uint32_t exposure = 0;

private:
  // Entry, tile and masks: the dialog may prepare the next entry while
  // the worker reads them.
  CCriticalSection m_lock;
  _KSPToothProgressionEntry* m_entry = nullptr;
  CKLPLayoutTile* m_tile = nullptr;
  uint64_t m_permanentMask = 0;
  uint64_t m_deciduousMask = 0;
};

// 0 idle, 1 stopping.
class CaptureStateGuard {
public:
  enum : uint32_t { Idle = 0, Stopping = 1 };
  uint32_t Get();
  void Set(uint32_t state);

private:
  CCriticalSection m_lock;
  uint32_t m_state = Idle;
};

using ProgressionActiveHook = uint32_t (*)(uint32_t argument);

struct ProgressionActiveNotifier {
  static void SetLeaveHook(ProgressionActiveHook hook, uint32_t argument);
  static uint32_t IsActive();
  static uint32_t Enter();
  static uint32_t Leave();

  uint32_t active = 0;
  ProgressionActiveHook enterHook = nullptr;
  uint32_t enterArgument = 0;
  ProgressionActiveHook leaveHook = nullptr;
  uint32_t leaveArgument = 0;
};

extern ProgressionActiveNotifier TheProgressionActiveNotifier;
