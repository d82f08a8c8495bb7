// A plain top-level window for tests that need a queue target; it records
// the messages its procedure receives.
#pragma once

#include <windows.h>

#include <vector>

class TestWindow {
public:
  explicit TestWindow(bool visible = false);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return m_hwnd; }
  // How often message reached the window procedure.
  int Received(UINT message) const;
  void Destroy();

private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_hwnd = nullptr;
  std::vector<UINT> m_received;
};

// Removes whatever the thread's queue holds.
void DrainQueue();
