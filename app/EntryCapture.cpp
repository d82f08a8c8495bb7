/*
 * Runs an exposure on a worker thread and tracks that thread from the dialog's side. Start resets
 * and numbers the shared context, then launches the worker, which may ask for teeth, runs the
 * bridge dialog and finally sends its exposure number to the notify window. That number goes to
 * Finish, while StopCapture ends an exposure early by waiting for the done event. Both move the
 * thread to m_ending, where the next Start or the destructor picks it up.
 */
#include "app/EntryCapture.h"

#include <cstring>
#include <string.h>

#include "app/CaptureParameters.h"
#include "app/SelectTeethDlg.h"
#include "dental/KSPToothProgressionEntry.h"
#include "display/KLPLayoutTile.h"
#include "scanner/CaptureInterfaceDlg.h"
#include "support/MessageBoxes.h"
#include "support/MessagePump.h"
#include "support/Translator.h"

namespace {

constexpr char kTeethCancelled[] = "The user cancelled the tooth selection";

// An empty modality counts as intraoral, and case does not matter.
bool IsIntraoral(const char* modality) { return !modality[0] || _stricmp(modality, "IO") == 0; }

// False when the user cancelled; the chosen teeth go back to the entry or tile.
bool AskForTeeth(CaptureThreadContext& context) {
  CSelectTeethDlg dialog(nullptr);
  dialog.m_chartType = GetPatientTeethSpecies();
  context.GetTeethMasks(&dialog.m_permanentMask, &dialog.m_deciduousMask);
  if (dialog.DoModal() != IDOK) return false;
  const uint64_t permanent = dialog.m_permanentMask, deciduous = dialog.m_deciduousMask;
  context.SetTeethMasks(static_cast<uint32_t>(permanent), static_cast<uint32_t>(permanent >> 32),
                        static_cast<uint32_t>(deciduous), static_cast<uint32_t>(deciduous >> 32));
  // The entry takes precedence: the tile receives the masks only when there is no entry.
  if (_KSPToothProgressionEntry* entry = context.Entry()) {
    entry->teeth.permanentMask = permanent;
    entry->teeth.deciduousMask = deciduous;
  } else if (CKLPLayoutTile* tile = context.Tile()) {
    tile->m_permanentMask = permanent;
    tile->m_deciduousMask = deciduous;
  }
  return true;
}

void RunExposure(CaptureThreadContext& context) {
  char modality[sizeof CaptureParametersCopy.modality];
  // Works on a local copy with its last byte forced to zero, so the comparison cannot run past the
  // 32-byte field.
  std::memcpy(modality, CaptureParametersCopy.modality, sizeof modality);
  modality[sizeof modality - 1] = 0;
  // The order matters: the tooth dialog opens only if the entry or tile asks for it and the
  // modality is intraoral.
  if (EntryPromptsForTeeth(context.Entry(), context.Tile()) && IsIntraoral(modality) &&
      !AskForTeeth(context)) {
    context.SetResultText(Translate(kTeethCancelled));
    // Only the bridge signals the end otherwise; a stop must not wait for ever.
    context.SignalDone();
    return;
  }
  CCaptureInterfaceDlg bridge(nullptr);
  bridge.m_context = &context;
  bridge.DoModal();
}

}  // namespace

bool EntryPromptsForTeeth(const _KSPToothProgressionEntry* entry, const CKLPLayoutTile* tile) {
  // An entry of another type does not settle the matter; the tile's 0x2 bit can still ask for the
  // prompt.
  if (entry && (entry->captureType == 1 || entry->captureType == 3)) return true;
  return tile && (tile->m_kind & 0x2);
}

UINT __cdecl EntryCaptureThreadProc(LPVOID parameter) {
  auto& context = *static_cast<CaptureThreadContext*>(parameter);
  // Read before anything: a later exposure may renumber the context.
  const uint32_t exposure = context.exposure;
  // An exception must not leave the thread procedure. The handler also sets the done event, or
  // StopCapture would go on waiting.
  try {
    RunExposure(context);
  } catch (...) {
    context.MarkEndedWithoutImage();
    context.SetResultText(Translate("An internal error occurred."));
    context.SignalDone();
  }
  // Sent rather than posted, so the thread stays alive until the window has handled it. It passes
  // the number read at the start, not the context's present one.
  SendMessageA(context.notifyWindow, WM_ENTRY_CAPTURE_FINISHED, exposure, 0);
  return 1;
}

EntryCaptureRunner::~EntryCaptureRunner() {
  StopCapture();
  // StopCapture returns early when a stop is already in progress, which can leave the thread here.
  if (m_thread) m_ending.push_back(std::move(m_thread));
  // A worker still in its completion send needs the window's thread to answer.
  for (auto& worker : m_ending)
    while (MsgWaitForMultipleObjects(1, &worker->m_hThread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
      PumpPendingMessages();
}

bool EntryCaptureRunner::Start(uint32_t flags, const std::function<void(CaptureThreadContext&)>& prepare) {
  // While an exposure is running, a second start is refused without a warning.
  if (m_thread) return false;
  JoinEndedWorkers();
  m_context.Reset();
  // Reset clears the flags, the entry and the masks, so the flags and prepare must follow it.
  m_context.flags = flags;
  if (prepare) prepare(m_context);
  if (!m_context.HasEvents()) {
    MessageBoxWarning(Translate("Capture"), "%s", static_cast<const char*>(Translate("Unable to start the capture.")));
    ChangeState();
    return false;
  }
  // Raised before the thread starts, because the worker reads it first. If exposure 3 was stopped
  // and 4 is running, a late message with 3 does not match in Finish.
  ++m_context.exposure;
  m_thread = AfxBeginThread(&EntryCaptureThreadProc, &m_context);
  if (!m_thread)
    MessageBoxWarning(Translate("Capture"), "%s", static_cast<const char*>(Translate("Unable to start the capture.")));
  ChangeState();
  return m_thread != nullptr;
}

BOOL EntryCaptureRunner::StopCapture() {
  // The pumping below can dispatch another stop request; the Stopping state makes that nested call
  // return at once.
  if (!m_thread || m_state.Get() == CaptureStateGuard::Stopping) return 1;
  m_state.Set(CaptureStateGuard::Stopping);
  m_context.RequestStop();
  // The pump lets the worker's blocking sends through while the bridge closes.
  while (m_context.doneEvent && WaitForSingleObject(m_context.doneEvent, 500) == WAIT_TIMEOUT) PumpPendingMessages();
  // Messages handled during the wait may have reached Finish, which has then moved the thread
  // already.
  if (m_thread) m_ending.push_back(std::move(m_thread));
  ChangeState();
  m_state.Set(CaptureStateGuard::Idle);
  return 1;
}

// After StopCapture there is no current thread, so the stopped worker's message gives false even
// if its number still matches.
bool EntryCaptureRunner::Finish(WPARAM exposure) {
  if (exposure != m_context.exposure || !m_thread) return false;
  m_ending.push_back(std::move(m_thread));
  ChangeState();
  return true;
}

void EntryCaptureRunner::ChangeState() {
  if (m_stateChanged) m_stateChanged();
}

// The zero timeout drops only threads that have fully ended; the others stay for a later call or
// the destructor.
void EntryCaptureRunner::JoinEndedWorkers() {
  std::erase_if(m_ending, [](const std::unique_ptr<CWinThread>& worker) {
    return WaitForSingleObject(worker->m_hThread, 0) == WAIT_OBJECT_0;
  });
}
