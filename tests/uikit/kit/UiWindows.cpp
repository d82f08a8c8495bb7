/*
 * Finds windows, waits for them and keeps messages flowing while a test waits. A Match gathers
 * conditions; FindAll picks a Windows enumeration to suit it, and a callback tests each window.
 * The waiting functions go through PumpUntil, which alternates between dispatching this thread's
 * messages and checking a condition until a deadline, and they report a time-out at the caller's
 * line. Settle does the same for another thread's queue: it posts a numbered marker and waits for
 * a message hook there to see it. The hook and the waiter share a map of events guarded by
 * settleLock.
 */
#include "uikit/kit/UiWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <sstream>

#include "uikit/kit/UiPrompts.h"

namespace uikit {
namespace {

using Clock = std::chrono::steady_clock;

// Whoever uses the kit gets the guard: no prompt waits for a user.
const bool promptsGuarded = InstallPromptGuard();

// Between checks of conditions that other threads change.
constexpr DWORD kSliceMs = 5;

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TitleOf(HWND window) {
  // WM_GETTEXT, so that a window of a hung thread does not stop the test.
  char text[512] = {};
  DWORD_PTR copied = 0;
  // A window that does not answer within 2 seconds leaves the zeroed buffer as it was and so
  // counts as untitled. Titles are cut at 511 characters.
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                      &copied);
  return text;
}

bool OfThisProcess(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

// Carries the search through the LPARAM of the enumeration. Both pointers are borrowed from
// FindAll and valid only during its call.
struct Collector {
  const Match* match;
  std::vector<HWND>* found;
  bool topLevel;
};

BOOL CALLBACK Collect(HWND window, LPARAM context) {
  auto* collector = reinterpret_cast<Collector*>(context);
  // EnumWindows also lists the windows of other programs. They are dropped before Matches, which
  // could otherwise send them a message to read a title.
  if (collector->topLevel && !OfThisProcess(window)) return TRUE;
  if (collector->match->Matches(window)) collector->found->push_back(window);
  // TRUE goes on with the enumeration, so all matches are collected and not just the first.
  return TRUE;
}

DWORD RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
  // A deadline that has passed gives a negative count, which as a DWORD would become a wait of
  // weeks.
  return left > 0 ? static_cast<DWORD>(left) : 0;
}

// The settle markers: a hook on the window's thread sees each one its loop
// retrieves and signals whoever waits for it.
std::mutex settleLock;
// From marker number to the event of the Settle call that posted it. The hook reads it on the
// window's thread, so each access holds settleLock.
std::map<LONG, HANDLE> settleWaiters;
// Gives each Settle call its own number, so that calls from several threads do not wake each
// other.
std::atomic<LONG> settleCounter{0};

UINT SettleMessage() {
  static const UINT message = RegisterWindowMessageA("SevrinUiKitSettle");
  return message;
}

LRESULT CALLBACK SettleHook(int code, WPARAM removal, LPARAM lParam) {
  // A loop may look at a message with PM_NOREMOVE first; only its removal shows that the messages
  // before it were taken.
  if (code == HC_ACTION && removal == PM_REMOVE) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message == SettleMessage()) {
      std::lock_guard<std::mutex> hold(settleLock);
      auto waiter = settleWaiters.find(static_cast<LONG>(msg->lParam));
      // A marker that arrives after its waiter timed out finds no entry, so the event closed by
      // then is not touched.
      if (waiter != settleWaiters.end()) SetEvent(waiter->second);
    }
  }
  return CallNextHookEx(nullptr, code, removal, lParam);
}

struct Handle {
  HANDLE h = nullptr;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

struct Hook {
  HHOOK h = nullptr;
  explicit Hook(HHOOK hook) : h(hook) {}
  ~Hook() {
    if (h) UnhookWindowsHookEx(h);
  }
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;
};

// Waits for the event while pumping this thread; false on time-out.
// Also done when the window's thread ends or the window goes: what was
// posted to a destroyed window is dropped with it.
bool WaitSettled(HANDLE seen, HANDLE thread, HWND window, Clock::time_point deadline) {
  HANDLE handles[] = {seen, thread};
  // If the thread could not be opened its handle is null and is left out of the wait.
  DWORD count = thread ? 2 : 1;
  for (;;) {
    // The other thread may be blocked in a SendMessage to a window of this one; it can go on only
    // if this thread pumps.
    PumpPending();
    // Polls without waiting. With two handles a signalled one gives 0 or 1, below the bound of 2,
    // while WAIT_TIMEOUT and WAIT_FAILED lie far above it.
    if (WaitForMultipleObjects(count, handles, FALSE, 0) < WAIT_OBJECT_0 + count || !IsWindow(window)) return true;
    DWORD left = RemainingMs(deadline);
    if (left == 0) return false;
    // The short slice brings the loop back to IsWindow, as a window that goes signals neither
    // handle.
    MsgWaitForMultipleObjectsEx(count, handles, std::min(left, kSliceMs), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace

Match Match::TopLevel() { return Match(); }

Match Match::ChildOf(HWND parent) {
  Match match;
  match.m_childOf = true;
  match.m_parent = parent;
  return match;
}

Match Match::Dialog() {
  Match match;
  // #32770 is the class Windows gives its own dialog boxes, message boxes among them.
  match.Class("#32770").Visible();
  return match;
}

Match& Match::Class(std::string name) {
  m_class = std::move(name);
  return *this;
}

Match& Match::Title(std::string title) {
  m_title = std::move(title);
  m_hasTitle = true;
  m_titleExact = true;
  return *this;
}

Match& Match::TitleContains(std::string part) {
  // Shares m_title with Title, so the later of the two calls decides both the text and the way it
  // is compared.
  m_title = std::move(part);
  m_hasTitle = true;
  m_titleExact = false;
  return *this;
}

Match& Match::Id(int controlId) {
  m_id = controlId;
  // A separate flag, because 0 is a control id that can be asked for.
  m_hasId = true;
  return *this;
}

Match& Match::Thread(DWORD threadId) {
  // 0 stands for any thread; Matches and FindAll both test for it.
  m_thread = threadId;
  return *this;
}

Match& Match::Owner(HWND owner) {
  m_owner = owner;
  return *this;
}

Match& Match::Visible(bool visibleOnly) {
  // False lifts the condition; it does not ask for hidden windows.
  m_visible = visibleOnly;
  return *this;
}

Match& Match::Where(std::function<bool(HWND)> test, std::string what) {
  m_where = std::move(test);
  m_whereText = std::move(what);
  return *this;
}

// All conditions must hold. The title comes late because reading it sends a message that can take
// up to 2 seconds, and the caller's own test runs last, on windows that passed the rest.
bool Match::Matches(HWND window) const {
  // A window can be destroyed between being listed and being tested.
  if (!IsWindow(window)) return false;
  // Class names are compared without regard to case, as Windows does itself.
  if (!m_class.empty() && lstrcmpiA(ClassOf(window).c_str(), m_class.c_str()) != 0) return false;
  if (m_hasId && GetDlgCtrlID(window) != m_id) return false;
  if (m_thread && GetWindowThreadProcessId(window, nullptr) != m_thread) return false;
  if (m_owner && GetWindow(window, GW_OWNER) != m_owner) return false;
  if (m_visible && !IsWindowVisible(window)) return false;
  if (m_hasTitle) {
    std::string title = TitleOf(window);
    if (m_titleExact ? title != m_title : title.find(m_title) == std::string::npos) return false;
  }
  return !m_where || m_where(window);
}

std::string Match::Describe() const {
  std::ostringstream text;
  text << (m_visible ? "a visible " : "a ");
  text << (m_childOf ? "child window" : "top-level window");
  if (!m_class.empty()) text << " of class \"" << m_class << "\"";
  if (m_hasTitle) text << (m_titleExact ? " titled \"" : " with \"") << m_title << (m_titleExact ? "\"" : "\" in its title");
  if (m_hasId) text << " with id " << m_id;
  if (m_thread) text << " of thread " << m_thread;
  // The qualifier is needed: inside Match, the member Describe hides the free function.
  if (m_owner) text << " owned by " << uikit::Describe(m_owner);
  if (m_childOf) text << " below " << uikit::Describe(m_parent);
  if (m_where) text << " " << m_whereText;
  return text.str();
}

std::vector<HWND> FindAll(const Match& match) {
  std::vector<HWND> found;
  Collector collector{&match, &found, false};
  // A parent takes precedence over a thread, and Matches still checks the thread for each child.
  // EnumChildWindows goes through all levels below the parent. With neither, all top-level windows
  // are listed and topLevel limits them to this process.
  if (match.Parent() || match.ThreadId() == 0) {
    if (match.Parent()) {
      EnumChildWindows(match.Parent(), Collect, reinterpret_cast<LPARAM>(&collector));
    } else {
      collector.topLevel = true;
      EnumWindows(Collect, reinterpret_cast<LPARAM>(&collector));
    }
  } else {
    EnumThreadWindows(match.ThreadId(), Collect, reinterpret_cast<LPARAM>(&collector));
  }
  return found;
}

HWND Find(const Match& match) {
  std::vector<HWND> found = FindAll(match);
  return found.empty() ? nullptr : found.front();
}

// GetDlgItem looks at direct children only; a control nested deeper needs Find with
// Match::ChildOf.
HWND Control(HWND dialog, int id) { return dialog ? GetDlgItem(dialog, id) : nullptr; }

HWND WaitFor(const Match& match, Milliseconds timeout, std::source_location where) {
  HWND found = nullptr;
  // The condition stores the window it found, so the one returned is the one that matched, with no
  // second search.
  if (PumpUntil([&] { return (found = Find(match)) != nullptr; }, timeout)) return found;
  ADD_FAILURE_AT(where.file_name(), where.line())
      << "uikit: timed out after " << timeout.count() << " ms waiting for " << match.Describe()
      << "\nwindows of this process now:\n"
      << DescribeTopLevelWindows();
  return nullptr;
}

bool WaitGone(HWND window, Milliseconds timeout, std::source_location where) {
  // Taken before the wait, while the window can still tell its class and title.
  std::string described = Describe(window);
  if (PumpUntil([&] { return !IsWindow(window); }, timeout)) return true;
  ADD_FAILURE_AT(where.file_name(), where.line())
      << "uikit: timed out after " << timeout.count() << " ms waiting for " << described << " to go";
  return false;
}

bool WaitGone(const Match& match, Milliseconds timeout, std::source_location where) {
  if (PumpUntil([&] { return Find(match) == nullptr; }, timeout)) return true;
  // The second search names what is left; if the window went just after the deadline, it reads "no
  // window".
  ADD_FAILURE_AT(where.file_name(), where.line())
      << "uikit: timed out after " << timeout.count() << " ms waiting for " << match.Describe()
      << " to go; still there: " << Describe(Find(match));
  return false;
}

bool WaitUntil(const std::function<bool()>& condition, const std::string& what, Milliseconds timeout,
               std::source_location where) {
  if (PumpUntil(condition, timeout)) return true;
  ADD_FAILURE_AT(where.file_name(), where.line())
      << "uikit: timed out after " << timeout.count() << " ms waiting until " << what;
  return false;
}

bool PumpUntil(const std::function<bool()>& condition, Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    PumpPending();
    // Checked before the deadline, so a zero time-out still pumps and tests once, and a condition
    // met during the last slice counts.
    if (condition()) return true;
    DWORD left = RemainingMs(deadline);
    if (left == 0) return false;
    // Wakes for this thread's input at once; other threads' progress is
    // looked at every slice.
    MsgWaitForMultipleObjectsEx(0, nullptr, std::min(left, kSliceMs), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void PumpPending() {
  // Bounded, so that a window that keeps posting to itself cannot hold the test.
  bool quit = false;
  WPARAM quitCode = 0;
  MSG msg;
  // PM_REMOVE takes each message off the queue, and a null window takes those of all this thread's
  // windows as well as thread messages.
  for (int n = 0; n < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT is held back until the queue is drained. Posted again at once, it would be
      // retrieved by this same loop over and over; dropped, an outer message loop would not learn
      // that it should end.
      quit = true;
      quitCode = msg.wParam;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

bool Settle(HWND window, Milliseconds timeout, std::source_location where) {
  DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (thread == 0) return true;  // gone: nothing left to take
  // This thread can empty its own queue directly, with no hook or marker.
  if (thread == GetCurrentThreadId()) {
    PumpPending();
    return true;
  }
  Handle threadHandle(OpenThread(SYNCHRONIZE, FALSE, thread));
  // Manual reset, so the event stays signalled until WaitSettled looks, even if the marker is seen
  // before the wait starts.
  Handle seen(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  const LONG marker = ++settleCounter;
  {
    std::lock_guard<std::mutex> hold(settleLock);
    // Entered before the marker is posted; the hook could otherwise meet the marker and find
    // nobody to signal.
    settleWaiters[marker] = seen.h;
  }
  bool settled = false;
  {
    // The hook must be in place before the post, or a quick loop would take the marker unseen. It
    // is removed at the end of this block, on success and on time-out alike.
    Hook hook(SetWindowsHookExA(WH_GETMESSAGE, SettleHook, nullptr, thread));
    // To the thread, not the window: the window may be gone by the time the
    // loop comes to the marker.
    if (hook.h && PostThreadMessageA(thread, SettleMessage(), 0, marker)) {
      settled = WaitSettled(seen.h, threadHandle.h, window, Clock::now() + timeout);
    }
  }
  {
    std::lock_guard<std::mutex> hold(settleLock);
    // Erased before the event closes at the end of the function. Since the hook signals under the
    // same lock, it cannot use the handle after that.
    settleWaiters.erase(marker);
  }
  if (!settled) {
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "uikit: the thread of " << Describe(window) << " did not take its messages within " << timeout.count()
        << " ms";
  }
  return settled;
}

std::string Describe(HWND window) {
  if (!window) return "no window";
  if (!IsWindow(window)) return "a destroyed window";
  std::ostringstream text;
  text << ClassOf(window) << " \"" << TitleOf(window) << "\"";
  // Only a child window has a control id; on other windows the same slot holds the menu.
  if (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) text << " id " << GetDlgCtrlID(window);
  text << ", thread " << GetWindowThreadProcessId(window, nullptr);
  if (!IsWindowVisible(window)) text << ", hidden";
  return text.str();
}

std::string DescribeTopLevelWindows() {
  std::string text;
  // No parent and no thread are given, so FindAll keeps to the top-level windows of this process.
  for (HWND window : FindAll(Match::TopLevel().Visible())) text += "  " + Describe(window) + "\n";
  return text.empty() ? "  none visible\n" : text;
}

}  // namespace uikit
