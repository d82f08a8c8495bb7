// Finding windows and waiting for them. Every wait pumps the calling
// thread's messages, so windows of the test thread stay responsive, and
// ends with a test failure that names what was awaited when the time runs
// out; nothing here sleeps to synchronise.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <source_location>
#include <string>
#include <vector>

namespace uikit {

using Milliseconds = std::chrono::milliseconds;
// Generous for a loaded machine under Wine; a wait ends as soon as it can.
inline constexpr Milliseconds kTimeout{10000};

// What a wanted window looks like; a criterion left unset matches anything.
class Match {
public:
  // Top-level windows of this process, whichever thread owns them.
  static Match TopLevel();
  // Windows below parent, at any depth.
  static Match ChildOf(HWND parent);
  // A visible dialog box (class #32770) at the top level.
  static Match Dialog();

  Match& Class(std::string name);
  Match& Title(std::string title);
  Match& TitleContains(std::string part);
  Match& Id(int controlId);
  Match& Thread(DWORD threadId);
  Match& Owner(HWND owner);
  Match& Visible(bool visibleOnly = true);
  // Any further test; what says it in failure messages.
  Match& Where(std::function<bool(HWND)> test, std::string what);

  bool Matches(HWND window) const;
  std::string Describe() const;
  HWND Parent() const { return m_parent; }
  DWORD ThreadId() const { return m_thread; }

private:
  bool m_childOf = false;
  HWND m_parent = nullptr;
  std::string m_class;
  std::string m_title;
  bool m_titleExact = true;
  bool m_hasTitle = false;
  int m_id = 0;
  bool m_hasId = false;
  DWORD m_thread = 0;
  HWND m_owner = nullptr;
  bool m_visible = false;
  std::function<bool(HWND)> m_where;
  std::string m_whereText;
};

// The first match in Z order (children: in creation order), or null.
HWND Find(const Match& match);
std::vector<HWND> FindAll(const Match& match);
// A dialog's child by control id (GetDlgItem); null when there is none.
HWND Control(HWND dialog, int id);

// The window once it exists; null, with a test failure, after timeout.
HWND WaitFor(const Match& match, Milliseconds timeout = kTimeout,
             std::source_location where = std::source_location::current());
// True once the window is destroyed; false, with a test failure, after timeout.
bool WaitGone(HWND window, Milliseconds timeout = kTimeout,
              std::source_location where = std::source_location::current());
bool WaitGone(const Match& match, Milliseconds timeout = kTimeout,
              std::source_location where = std::source_location::current());
// True once condition holds; what names it in the failure.
bool WaitUntil(const std::function<bool()>& condition, const std::string& what, Milliseconds timeout = kTimeout,
               std::source_location where = std::source_location::current());
// The same without a failure: false on time-out.
bool PumpUntil(const std::function<bool()>& condition, Milliseconds timeout);

// Dispatches what the calling thread's queue holds now (a WM_QUIT met on
// the way is posted again).
void PumpPending();
// Returns once the window's thread has taken everything posted to it so
// far: on this thread by pumping, on another by a marker message its loop
// must retrieve. False, with a test failure, when that thread is stuck.
bool Settle(HWND window, Milliseconds timeout = kTimeout,
            std::source_location where = std::source_location::current());

// "class 'title' id n, thread t" for failure messages.
std::string Describe(HWND window);
// The visible top-level windows of this process, one Describe a line.
std::string DescribeTopLevelWindows();

}  // namespace uikit
