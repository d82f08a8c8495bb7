// The scanner window over the control stand-in, as the module makes it, with
// the capture workflow's hooks and preferences played by the test, a
// recording capture-state record for bridges on a worker thread, the waits
// shortened, and a count of live global blocks that must come back to zero.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GlobalBlockSpy.h"
#include "framework/Afx.h"
#include "scanner/CaptureContextLink.h"
#include "scanner/CaptureInterfaceDlg.h"
#include "scanner/CaptureInterfaceDlgEX.h"
#include "scanner/CapturePreferences.h"
#include "scanner/CaptureTiming.h"

struct RecordedStatus {
  UINT kind;
  std::string text;
  bool operator==(const RecordedStatus&) const = default;
};
std::ostream& operator<<(std::ostream& out, const RecordedStatus& status);

// The capture-state record of a progression entry, recorded. Its calls come
// on the bridge's thread.
class TestContext : public CaptureContextLink {
public:
  ~TestContext() override;
  const _KSPToothProgressionEntry* GetProgressionEntry() override { return entry; }
  const CKLPLayoutTile* GetLayoutTile() override { return tile; }
  void GetTeethMasks(uint64_t* permanentMask, uint64_t* deciduousMask) override;
  bool IsStopRequested() override { return stop.load(); }
  void SendStatus(const char* text, UINT kind) override;
  void MarkEndedWithoutImage() override { endedWithoutImage = true; }
  void SetResultText(const char* text) override;
  void SetResultImage(HGLOBAL image) override { resultImage = image; }
  void SignalDone() override;

  std::vector<RecordedStatus> Statuses() const;
  std::string ResultText() const;
  bool HasStatus(const std::string& text) const;

  const _KSPToothProgressionEntry* entry = nullptr;
  const CKLPLayoutTile* tile = nullptr;
  uint64_t permanentMask = 0;
  uint64_t deciduousMask = 0;
  std::atomic<bool> stop{false};
  std::atomic<bool> endedWithoutImage{false};
  std::atomic<bool> done{false};
  // Owned by the record from SetResultImage on.
  std::atomic<HGLOBAL> resultImage{nullptr};
  // Called on the bridge's thread for each status, after it is recorded.
  std::function<void(const RecordedStatus&)> onStatus;

private:
  mutable std::mutex m_lock;
  std::vector<RecordedStatus> m_statuses;
  std::string m_resultText;
};

// Whether expected appears in lines in its order, other lines between.
testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

class CaptureTest : public ::testing::Test {
public:
  // Teeth whose description is 1,500 characters long.
  static constexpr uint64_t kLongTargetMask = 0xFFFF;

protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The script every control the window makes starts with (a plate comes
  // 300 ms after the open unless the script says otherwise).
  void SetScannerScript(const std::string& script);

  HWND Window() const { return m_window ? m_window->m_hWnd : nullptr; }
  CCaptureInterfaceDlgEX& TheWindow() { return *m_window; }
  std::vector<std::string> StatusLines() const;
  std::string PanelText() const;
  // What the window's control received, one call a line; empty without a control.
  std::string ControlCalls() const;
  // Until the window has handled what the bridges posted to it.
  void SettleWindow();
  bool HasLine(const std::string& line) const;

  // The bridge's end on the interface thread: its result, the window let go.
  INT_PTR RunBridge(CCaptureInterfaceDlg& bridge);

  static CapturePreferences preferences;
  // Called each time the capture reads its preferences (during a download).
  static std::function<void()> onPreferencesRead;
  static bool progressionActive;
  static RECT storedRect;
  static std::vector<RECT> storedRects;
  // Teeth 8 and 9 of the bridges without a record.
  static constexpr uint64_t kPermanentMask = 0x180;

  std::unique_ptr<CaptureTimingScope> m_timing;
  std::unique_ptr<GlobalBlockSpy> m_spy;
  std::unique_ptr<CCaptureInterfaceDlgEX> m_window;
};
