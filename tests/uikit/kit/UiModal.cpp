/*
 * Lets one thread sit in a modal loop while another operates its windows, with a time limit on the
 * waits. RunWhileModal keeps the loop on the calling thread and starts a driver thread; the two
 * meet through atomic flags for the call having returned, the driver having finished and the loop
 * having been forced to end. WorkerThread puts the loop on the new thread instead. When a wait
 * runs out, both fall back on EndModalLoops.
 */
#include "uikit/kit/UiModal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/CWinThread.h"

namespace uikit {
namespace {

// How long a dialog gets to end after its Cancel, and a loop after WM_QUIT.
constexpr Milliseconds kEndGrace{2000};

// A WM_QUIT left in the queue would end the next message loop this thread runs, perhaps in a later
// test.
void DropQuitMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// A registered message has a number that does not collide with the WM_USER and WM_APP messages of
// the window's own code.
const UINT kRunHereMessage = RegisterWindowMessageA("uikit.RunOnWindowThread");

// Runs on the thread that owns the window, before the window procedure gets the message. The hook
// sees other messages sent to that thread too, so both the number and wParam must match before
// lParam is used as a function.
LRESULT CALLBACK RunWhereSent(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == kRunHereMessage && call->wParam == kRunHereMessage) {
    (*reinterpret_cast<const std::function<void()>*>(call->lParam))();
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool RunOnWindowThread(HWND window, const std::function<void()>& work) {
  const DWORD owner = GetWindowThreadProcessId(window, nullptr);
  if (!IsWindow(window) || owner == 0) return false;
  if (owner == GetCurrentThreadId()) {
    work();
    return true;
  }
  // A null module is allowed because the procedure and the hooked thread belong to this process.
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, &RunWhereSent, nullptr, owner);
  if (!hook) return false;
  // Sent, not posted: work is referenced until the owner has run it.
  SendMessageA(window, kRunHereMessage, kRunHereMessage, reinterpret_cast<LPARAM>(&work));
  UnhookWindowsHookEx(hook);
  return true;
}

bool EndModalLoops(DWORD thread, const std::function<bool()>& ended, Milliseconds timeout) {
  // A dialog may still be on its way (a loaded machine shows it late), so
  // Cancel goes again to whatever dialog is there before the loop is quit.
  const auto graceEnd = std::chrono::steady_clock::now() + std::min(timeout, kEndGrace);
  // The body comes before the test, so Cancel is sent at least once even with a zero timeout.
  do {
    for (HWND dialog : FindAll(Match::Dialog().Thread(thread))) {
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    if (PumpUntil(ended, Milliseconds{100})) return true;
  } while (std::chrono::steady_clock::now() < graceEnd);
  // The time starts afresh here: with a timeout of 5000 ms, Cancel gets 2000 ms and WM_QUIT then
  // up to about 5000 ms more.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // One WM_QUIT ends one loop, so nested loops need it again; it is repeated every 500 ms until
    // ended holds.
    PostThreadMessageA(thread, WM_QUIT, 0, 0);
    if (PumpUntil(ended, kEndGrace / 4)) return true;
  }
  return ended();
}

void RunWhileModal(const std::function<void()>& open, const std::function<void(HWND)>& drive, Match dialog,
                   Milliseconds timeout, std::source_location where) {
  const DWORD self = GetCurrentThreadId();
  // Keeps the search from picking up a dialog of another thread.
  dialog.Thread(self);
  std::atomic<bool> openEnded{false};
  std::atomic<bool> forced{false};
  auto returned = [&] { return openEnded.load(); };
  auto giveUp = [&] {
    forced = true;
    if (!EndModalLoops(self, returned)) {
      ADD_FAILURE_AT(where.file_name(), where.line()) << "uikit: the dialog's loop does not end even on WM_QUIT";
    }
  };

  std::atomic<bool> driven{false};
  std::thread driver([&] {
    // Sets the flag on every way out of the driver, the early return included; the calling thread
    // waits for it.
    struct Done {
      std::atomic<bool>& flag;
      ~Done() { flag = true; }
    } done{driven};
    HWND box = nullptr;
    PumpUntil([&] { return (box = Find(dialog)) != nullptr || openEnded; }, timeout);
    if (!box) {
      if (openEnded) {
        ADD_FAILURE_AT(where.file_name(), where.line())
            << "uikit: no " << dialog.Describe() << " came before the call that should show it returned";
      } else {
        ADD_FAILURE_AT(where.file_name(), where.line())
            << "uikit: timed out after " << timeout.count() << " ms waiting for " << dialog.Describe()
            << "\nwindows of this process now:\n"
            << DescribeTopLevelWindows();
        giveUp();
      }
      return;
    }
    drive(box);
    // Checks openEnded as well, since the call may return while the window still exists, for
    // instance hidden.
    if (!PumpUntil([&] { return !IsWindow(box) || openEnded; }, timeout)) {
      ADD_FAILURE_AT(where.file_name(), where.line())
          << "uikit: " << Describe(box) << " is still open " << timeout.count()
          << " ms after the test drove it; it is cancelled";
      giveUp();
    }
  });
  open();
  openEnded = true;
  // The driver may still send to this thread's windows.
  PumpUntil([&] { return driven.load(); }, 3 * timeout);
  // The driver uses this function's locals by reference, so it must have ended before they go.
  driver.join();
  // Done on this thread, whose queue received the WM_QUIT, and after the join, when the driver can
  // post no more.
  if (forced) DropQuitMessages();
}

struct WorkerThread::Body {
  std::function<void()> run;
  std::atomic<bool> ended{false};
};

// param is a heap-allocated shared_ptr that the constructor hands over; it is deleted when this
// function returns.
UINT __cdecl WorkerThread::Run(LPVOID param) {
  // The thread keeps its own reference, so that a worker the test had to
  // leave behind never runs on freed state.
  std::unique_ptr<std::shared_ptr<Body>> handed(static_cast<std::shared_ptr<Body>*>(param));
  std::shared_ptr<Body> body = *handed;
  body->run();
  body->ended = true;
  return 0;
}

WorkerThread::WorkerThread(std::function<void()> body) : m_body(std::make_shared<Body>()) {
  m_body->run = std::move(body);
  auto handed = std::make_unique<std::shared_ptr<Body>>(m_body);
  m_thread = AfxBeginThread(&WorkerThread::Run, handed.get());
  if (m_thread) {
    // Released only once the thread has started; otherwise the unique_ptr still frees it.
    handed.release();  // the thread owns it now
  } else {
    ADD_FAILURE() << "uikit: the worker thread cannot start";
    m_body->ended = true;
  }
}

WorkerThread::~WorkerThread() {
  // Skipped after an explicit WaitEnd, even one that timed out, so the same worker is not waited
  // for and reported twice.
  if (!m_waited) WaitEnd();
}

DWORD WorkerThread::Id() const { return m_thread ? m_thread->m_nThreadID : 0; }
HANDLE WorkerThread::Handle() const { return m_thread ? m_thread->m_hThread : nullptr; }

bool WorkerThread::Ended() const {
  // A zero wait just polls the handle. A thread that never started counts as ended, so WaitEnd
  // returns at once.
  return !m_thread || WaitForSingleObject(m_thread->m_hThread, 0) == WAIT_OBJECT_0;
}

HWND WorkerThread::WaitForWindow(Match match, Milliseconds timeout, std::source_location where) {
  return WaitFor(match.Thread(Id()), timeout, where);
}

bool WorkerThread::WaitEnd(Milliseconds timeout, std::source_location where) {
  m_waited = true;
  auto ended = [this] { return Ended(); };
  if (PumpUntil(ended, timeout)) return true;
  ADD_FAILURE_AT(where.file_name(), where.line())
      << "uikit: worker thread " << Id() << " did not end within " << timeout.count()
      << " ms; its windows:\n"
      << [&] {
           std::string text;
           for (HWND w : FindAll(Match::TopLevel().Thread(Id()))) text += "  " + Describe(w) + "\n";
           return text.empty() ? std::string("  none\n") : text;
         }();
  if (!EndModalLoops(Id(), ended)) {
    ADD_FAILURE_AT(where.file_name(), where.line()) << "uikit: worker thread " << Id() << " is left running";
  }
  // False even if the forced ending worked: the result tells whether the worker ended by itself in
  // time.
  return false;
}

}  // namespace uikit
