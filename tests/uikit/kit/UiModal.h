// Modal dialogs run their own loops, so a test drives them from elsewhere:
// RunWhileModal drives a dialog that the test thread shows from a second
// thread; WorkerThread runs code that shows one on a thread of its own (as
// the capture bridge does), and the test thread drives it. Neither can hang
// a test: a dialog that never comes or never goes is a test failure, and a
// dialog left open is cancelled, then its loop told to quit.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <source_location>

#include "uikit/kit/UiWindows.h"

class CWinThread;

namespace uikit {

// Runs open on this thread (it shows a modal dialog and returns when that
// has ended). Meanwhile a second thread waits for the first window of this
// thread that matches dialog, runs drive(dialog window) there, and waits
// for the window to go. open may be DoModal itself, or a user's action on
// a window of this thread that opens the dialog, e.g. Click(frame, IDC_MORE).
void RunWhileModal(const std::function<void()>& open, const std::function<void(HWND)>& drive,
                   Match dialog = Match::Dialog(), Milliseconds timeout = kTimeout,
                   std::source_location where = std::source_location::current());

// Ends the modal loops of a thread that the test can no longer drive: IDCANCEL
// to each of its visible dialogs, then WM_QUIT to the thread, once per loop,
// until ended() holds or the time is out. True when it ended.
bool EndModalLoops(DWORD thread, const std::function<bool()>& ended, Milliseconds timeout = kTimeout);

// Runs work on the thread that owns window and returns when it has run.
// What a dialog's thread owns (the objects behind its windows) is read there,
// not from the driving thread. The owner must be pumping, as a modal loop
// does; false when the window is gone.
bool RunOnWindowThread(HWND window, const std::function<void()>& work);

// A function run on its own thread. The destructor waits for the thread as
// WaitEnd does.
class WorkerThread {
public:
  explicit WorkerThread(std::function<void()> body);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  DWORD Id() const;
  HANDLE Handle() const;
  bool Ended() const;
  // The first window of this thread that matches; null with a test failure
  // after timeout.
  HWND WaitForWindow(Match match = Match::Dialog(), Milliseconds timeout = kTimeout,
                     std::source_location where = std::source_location::current());
  // Pumps the calling thread (the worker may send to its windows) until the
  // worker has ended. On time-out a test failure; the worker's modal loops
  // are then ended (EndModalLoops) so that the test goes on.
  bool WaitEnd(Milliseconds timeout = kTimeout, std::source_location where = std::source_location::current());

private:
  struct Body;
  static UINT __cdecl Run(LPVOID body);

  std::shared_ptr<Body> m_body;
  std::unique_ptr<CWinThread> m_thread;
  bool m_waited = false;
};

}  // namespace uikit
