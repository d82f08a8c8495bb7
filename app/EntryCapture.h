// The exposure of one progression entry on a worker thread of its own: the
// worker asks for the entry's teeth when it must, runs the bridge dialog
// until an image arrives, and reports the end to the notify window. The
// runner is the dialog's side: it starts one worker at a time, stops it,
// and tells the current end from a late one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/CaptureThreadContext.h"
#include "framework/CWinThread.h"

UINT __cdecl EntryCaptureThreadProc(LPVOID context);

// Whether the worker asks for the teeth before the exposure.
bool EntryPromptsForTeeth(const _KSPToothProgressionEntry* entry, const CKLPLayoutTile* tile);

class EntryCaptureRunner {
public:
  EntryCaptureRunner() = default;
  // Waits for the workers that are still on their way out.
  ~EntryCaptureRunner();
  EntryCaptureRunner(const EntryCaptureRunner&) = delete;
  EntryCaptureRunner& operator=(const EntryCaptureRunner&) = delete;

  CaptureThreadContext& Context() { return m_context; }
  // Called whenever running or not changes, to update the buttons.
  void SetStateChanged(std::function<void()> changed) { m_stateChanged = std::move(changed); }

  // The context is reset before prepare fills in the entry; false (with a
  // warning) when no worker could start.
  bool Start(uint32_t flags, const std::function<void(CaptureThreadContext&)>& prepare);
  // Returns once the running exposure's bridge dialog has closed.
  BOOL StopCapture();
  BOOL IsCaptureRunning() const { return m_thread != nullptr; }
  // The completion message's wParam: true when it ends the exposure running
  // now, which is then no longer running; a late one changes nothing.
  bool Finish(WPARAM exposure);
  CaptureStateGuard& State() { return m_state; }

private:
  void ChangeState();
  void JoinEndedWorkers();

  CaptureThreadContext m_context;
  CaptureStateGuard m_state;
  std::unique_ptr<CWinThread> m_thread;
  // Workers whose exposure ended but whose thread may still be in its last send.
  std::vector<std::unique_ptr<CWinThread>> m_ending;
  std::function<void()> m_stateChanged;
};
