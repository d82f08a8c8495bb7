/*
 * Builds the window here or on a worker whose message loop runs until the destructor posts
 * WM_QUIT; the constructor waits for the window pointer to be set.
 */
#include "WindowHost.h"

WindowHost::WindowHost(bool onWorker) {
  if (!onWorker) {
    m_own = std::make_unique<RecordingWindow>();
    m_window = m_own.get();
    return;
  }
  m_worker = std::make_unique<uikit::WorkerThread>([this] {
    RecordingWindow window;
    // The window lives on the worker's stack, so the pointer holds only while the loop runs.
    m_window = &window;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  });
  uikit::WaitUntil([this] { return m_window.load() != nullptr; }, "the worker's window exists");
}

WindowHost::~WindowHost() {
  if (m_worker) {
    PostThreadMessageA(m_worker->Id(), WM_QUIT, 0, 0);
    m_worker->WaitEnd();
  }
}
