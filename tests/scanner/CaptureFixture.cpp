/*
 * Gives each capture test a real scanner window whose surroundings the test controls, and checks
 * afterwards that nothing was left behind. SetUp installs the block counter, the preferences
 * source and the workflow hooks before it creates the window; TearDown lets the window finish,
 * destroys it and then takes these away. Hooks and preferences read the fixture's static members
 * when they are called, so a test can change them midway. TestContext records what a bridge
 * reports from its own thread, under a lock or in atomics, and RunBridge runs a bridge on the
 * calling thread with a time limit.
 */
#include "CaptureFixture.h"

#include <ostream>
#include <thread>

#include "dsd/DsdIds.h"
#include "filters/FilterList.h"
#include "resources/ScannerResources.h"
#include "scanner/CDsd.h"
#include "scanner/CaptureWorkflowHooks.h"
#include "scanner/ImageHandover.h"
#include "support/KSPBackground.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

using namespace uikit;

namespace {

// Clear of the corner where most windows of other tests appear.
constexpr POINT kPlace{420, 40};

CString DescribeTarget(uint64_t permanentMask, uint64_t deciduousMask) {
  // One special mask yields 1,500 characters, to try a description of unusual length. Other masks
  // are printed in hexadecimal: 0x180 and 0 give "Capturing for teeth: 180 / 0".
  if (permanentMask == CaptureTest::kLongTargetMask) return CString(std::string(1500, 'T').c_str());
  CString text;
  text.Format("Capturing for teeth: %llX / %llX", static_cast<unsigned long long>(permanentMask),
              static_cast<unsigned long long>(deciduousMask));
  return text;
}

}  // namespace

// Static because the hooks are built once and their lambdas capture no fixture object; SetUp
// resets these values so that none carries over to the next test.
CapturePreferences CaptureTest::preferences;
std::function<void()> CaptureTest::onPreferencesRead;
bool CaptureTest::progressionActive = false;
RECT CaptureTest::storedRect = {};
std::vector<RECT> CaptureTest::storedRects;

std::ostream& operator<<(std::ostream& out, const RecordedStatus& status) {
  return out << "{" << status.kind << ", \"" << status.text << "\"}";
}

testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  // next counts the expected lines found so far, and each line can satisfy only one of them. With
  // lines a, x, b and expected a, b it goes 1, 1, 2 and succeeds. An empty expectation succeeds
  // too, and on failure next names the first line not found.
  size_t next = 0;
  for (const std::string& line : lines)
    if (next < expected.size() && line == expected[next]) ++next;
  if (next == expected.size()) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "no \"" << expected[next] << "\" after the lines before it; the lines:";
  for (const std::string& line : lines) failure << "\n  " << line;
  return failure;
}

TestContext::~TestContext() {
  // The record owns the image. A test that takes it over must leave null here, or the block would
  // be freed twice.
  if (HGLOBAL image = resultImage.exchange(nullptr)) GlobalFree(image);
}

void TestContext::GetTeethMasks(uint64_t* permanent, uint64_t* deciduous) {
  *permanent = permanentMask;
  *deciduous = deciduousMask;
}

void TestContext::SendStatus(const char* text, UINT kind) {
  RecordedStatus status{kind, text ? text : ""};
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_statuses.push_back(status);
  }
  // Called after the lock is released, so the callback may use Statuses or HasStatus; with the
  // non-recursive mutex still held, that would deadlock.
  if (onStatus) onStatus(status);
}

void TestContext::SetResultText(const char* text) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_resultText = text ? text : "";
}

void TestContext::SignalDone() {
  // exchange returns the earlier value, so a second signal is reported even when it comes from
  // another thread.
  EXPECT_FALSE(done.exchange(true)) << "the done event is set once";
}

std::vector<RecordedStatus> TestContext::Statuses() const {
  std::lock_guard<std::mutex> guard(m_lock);
  // The copy is made under the lock, so the caller can go through it while the bridge adds more.
  return m_statuses;
}

std::string TestContext::ResultText() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_resultText;
}

bool TestContext::HasStatus(const std::string& text) const {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const RecordedStatus& status : m_statuses)
    if (status.text == text) return true;
  return false;
}

void CaptureTest::SetUpTestSuite() {
  ASSERT_TRUE(AfxOleInit());
  // The dialogs' background, as the application registers it.
  if (!CKSPBackgroundBitmapManager::FindBackground(1, 0)) {
    CKSPBackground* background = CKSPBackgroundBitmapManager::AddBackground(1, 0);
    background->SetBitmap(136);
    background->SetTiled(false);
    background->SetColor(0xC0C0C0);
  }
}

void CaptureTest::SetUp() {
  // Installed first, so that blocks allocated while the window is created are counted as well.
  m_spy = std::make_unique<GlobalBlockSpy>();
  ASSERT_TRUE(m_spy->Installed()) << "the executable imports no GlobalAlloc or GlobalFree";
  m_timing = std::make_unique<CaptureTimingScope>(20);
  preferences = CapturePreferences{};
  progressionActive = false;
  storedRect = RECT{};
  storedRects.clear();
  onPreferencesRead = nullptr;
  SetCapturePreferencesSource([] {
    if (onPreferencesRead) onPreferencesRead();
    return preferences;
  });
  // The workflow receives a pointer to the table, so it has to outlive this function. It is built
  // once and serves all later tests.
  static const CaptureWorkflowHooks hooks = [] {
    CaptureWorkflowHooks h;
    h.describeTarget = &DescribeTarget;
    h.captureModality = [] { return CString("IO"); };
    h.isProgressionActive = [] { return progressionActive; };
    h.loadWindowRect = [] { return storedRect; };
    h.storeWindowRect = [](const RECT& rect) { storedRects.push_back(rect); };
    return h;
  }();
  SetCaptureWorkflowHooks(&hooks);
  ActiveFilterList.RemoveAll();
  // Set before the window exists; a test can replace it for controls that are made later.
  SetScannerScript("width=64;height=48");

  m_window = std::make_unique<CCaptureInterfaceDlgEX>();
  ASSERT_TRUE(m_window->Create());
  CaptureInterfaceWindow = m_window->m_hWnd;
  // Only moves the window: the zero size is ignored because of SWP_NOSIZE, and the window is not
  // activated.
  m_window->SetWindowPos(nullptr, kPlace.x, kPlace.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CaptureTest::TearDown() {
  // TearDown also runs after a fatal failure in SetUp, when there may be no window yet.
  if (m_window) {
    // Posted images must be handled while the window still exists, or they would show up as
    // pending or live below.
    SettleWindow();
    m_window->DestroyWindow();
    m_window.reset();
  }
  CaptureInterfaceWindow = nullptr;
  PumpPending();
  SetEnvironmentVariableA(dsd::kScriptVariable, nullptr);
  SetCaptureWorkflowHooks(nullptr);
  SetCapturePreferencesSource(nullptr);
  m_timing.reset();
  // Both counts are taken after the window is gone and the remaining messages are pumped, but
  // before the spy is removed, since later frees would not reach it.
  EXPECT_EQ(TheImageHandover().Pending(), 0u) << "images posted and never taken or freed";
  EXPECT_EQ(GlobalBlockSpy::Live(), 0u) << "global blocks left behind";
  m_spy.reset();
}

void CaptureTest::SetScannerScript(const std::string& script) {
  SetEnvironmentVariableA(dsd::kScriptVariable, script.c_str());
}

std::vector<std::string> CaptureTest::StatusLines() const { return Items(Window(), IDC_CAPTURE_STATUS_LIST); }

bool CaptureTest::HasLine(const std::string& line) const {
  for (const std::string& item : StatusLines())
    if (item == line) return true;
  return false;
}

std::string CaptureTest::PanelText() const { return Text(Window(), IDC_CAPTURE_STATUS_PANEL); }

std::string CaptureTest::ControlCalls() const {
  // FromHandlePermanent finds only a window object already attached to the handle and makes no
  // temporary one, so the cast sees the real class. Without a control it yields null and the log
  // is empty.
  auto* control = dynamic_cast<CDsd*>(CWnd::FromHandlePermanent(::GetDlgItem(Window(), CDsd::ControlId)));
  if (!control) return {};
  CString log;
  control->InvokeHelper(dsd::kDispGetCallLog, DISPATCH_METHOD, VT_BSTR, &log, nullptr);
  return log.GetString();
}

void CaptureTest::SettleWindow() {
  if (Window()) Settle(Window());
}

INT_PTR CaptureTest::RunBridge(CCaptureInterfaceDlg& bridge) {
  // The bridge is hidden, so no one can cancel it: a watchdog ends its loop
  // when it does not end by itself.
  const DWORD self = GetCurrentThreadId();
  // Manual reset: once set it stays set, so the watchdog sees it in whichever of its two waits it
  // is.
  HANDLE returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> forced{false};
  std::thread watchdog([&] {
    if (WaitForSingleObject(returned, static_cast<DWORD>(kTimeout.count())) == WAIT_OBJECT_0) return;
    forced = true;
    // Posted again every 500 ms until DoModal has returned, because a nested message loop may
    // consume one WM_QUIT and leave the outer loop running.
    do PostThreadMessageA(self, WM_QUIT, 0, 0);
    while (WaitForSingleObject(returned, 500) != WAIT_OBJECT_0);
  });
  const INT_PTR result = bridge.DoModal();
  SetEvent(returned);
  // The watchdog uses the event and the local flag, so it has to finish before the handle is
  // closed and forced is read.
  watchdog.join();
  CloseHandle(returned);
  if (forced) {
    ADD_FAILURE() << "the bridge did not end within " << kTimeout.count() << " ms";
    MSG msg;
    // Removes surplus WM_QUIT messages, which would otherwise end the next message loop on this
    // thread.
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  SettleWindow();
  return result;
}
