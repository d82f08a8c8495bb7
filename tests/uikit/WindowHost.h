// A RecordingWindow on the test's own thread or on a worker thread that
// runs a message loop, so that each input test runs both ways.
#pragma once

#include <atomic>
#include <memory>

#include "RecordingWindow.h"
#include "uikit/UiKit.h"

class WindowHost {
public:
  explicit WindowHost(bool onWorker);
  ~WindowHost();

  RecordingWindow& window() const { return *m_window; }
  HWND hwnd() const {
    RecordingWindow* window = m_window;
    return window ? window->m_hWnd : nullptr;
  }

private:
  std::unique_ptr<RecordingWindow> m_own;
  std::unique_ptr<uikit::WorkerThread> m_worker;
  std::atomic<RecordingWindow*> m_window{nullptr};
};
