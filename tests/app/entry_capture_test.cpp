// A progression entry's exposure on its own worker thread with the simulated
// scanner: the statuses and the end reach the window that waits for them,
// a stop returns once the bridge has closed, a cancelled teeth prompt ends
// the exposure quietly, and a stopped exposure that ends late is told apart.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/CaptureInterface.h"
#include "app/CaptureParameters.h"
#include "app/CaptureThreadContext.h"
#include "app/EntryCapture.h"
#include "dental/KSPToothProgressionEntry.h"
#include "display/KLPLayoutTile.h"
#include "dsd/DsdIds.h"
#include "scanner/CaptureInterfaceDlgEX.h"
#include "scanner/CaptureTiming.h"
#include "scanner/CaptureWorkflowHooks.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// One recorded end message. The flags and the text are copied at that moment because the runner
// uses one context for all its exposures, and the next one changes it.
struct Ended {
  WPARAM exposure;
  bool current;
  uint32_t flags;
  bool image;
  std::string text;
};

// The progression dialog's side of the messages, recorded.
class NotifyWindow {
public:
  // Creates a message-only window on the test's thread and enters it in the runner's context, so
  // it has to exist before an exposure starts. A second instance registers the same class again;
  // that call fails without harm, as the name already stands for the same procedure.
  explicit NotifyWindow(EntryCaptureRunner& runner) : m_runner(runner) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "EntryCaptureNotify";
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // Set only after creation, so messages sent during CreateWindowExA find no object. Proc checks
    // for that and passes them on.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    CaptureThreadContext& context = runner.Context();
    context.notifyWindow = hwnd;
    context.notifyMessage = WM_CAPTURE_PROGRESS_STATUS;
  }
  // The tests declare the runner before this object, so the window is destroyed first and no
  // message can reach a runner that is gone.
  ~NotifyWindow() { DestroyWindow(hwnd); }

  bool HasStatus(UINT kind, const std::string& text) const {
    for (const auto& [k, t] : statuses)
      if (k == kind && t.find(text) != std::string::npos) return true;
    return false;
  }

  HWND hwnd = nullptr;
  std::vector<std::pair<UINT, std::string>> statuses;
  std::vector<Ended> ends;

private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<NotifyWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && message == WM_CAPTURE_PROGRESS_STATUS) {
      // The text is copied into a string at once, so nothing here depends on the sender's buffer
      // after the message returns.
      self->statuses.emplace_back(static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
      return 0;
    }
    if (self && message == WM_ENTRY_CAPTURE_FINISHED) {
      CaptureThreadContext& context = self->m_runner.Context();
      // Finish compares the number in the message with the running exposure and returns false for
      // one that was already stopped. The image is taken only for a current end, so a late message
      // cannot take the result of a newer exposure.
      const bool current = self->m_runner.Finish(wParam);
      HGLOBAL image = current ? context.TakeResultImage() : nullptr;
      self->ends.push_back({wParam, current, context.flags, image != nullptr, context.resultText});
      // TakeResultImage hands the memory over to the caller, which must free it.
      if (image) GlobalFree(image);
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  EntryCaptureRunner& m_runner;
};

class EntryCapture : public testing::Test {
protected:
  // The simulated scanner is scripted through an environment variable, here for a 64 by 48 image.
  // A test that needs other behaviour sets the variable again before it starts its exposure.
  void SetUp() override {
    InstallCaptureWorkflowHooks();
    std::strcpy(CaptureParametersCopy.modality, "IO");
    SetEnvironmentVariableA(dsd::kScriptVariable, "width=64;height=48");
    ASSERT_TRUE(CreateCaptureInterface());
  }
  void TearDown() override {
    // The window goes first, while the hooks are still installed, so that its destruction can
    // still call them.
    DestroyCaptureInterface();
    SetEnvironmentVariableA(dsd::kScriptVariable, nullptr);
    SetCaptureWorkflowHooks(nullptr);
  }
  // Starts an exposure for the entry. The callback fills the context for the new exposure, and
  // 0x100 sets bit 8 in the low word of the permanent teeth. The context gets the entry by
  // pointer, so the entry has to outlive the exposure; the tests wait for the end before they
  // return.
  void StartEntry(EntryCaptureRunner& runner, _KSPToothProgressionEntry* entry, uint32_t flags = CaptureSingleTake) {
    ASSERT_TRUE(runner.Start(flags, [&](CaptureThreadContext& context) {
      context.SetEntry(entry);
      context.SetTeethMasks(0x100, 0, 0, 0);
    }));
    // This holds however fast the worker is: the runner counts as running until Finish is called,
    // and Proc does that on this thread once messages are handled.
    EXPECT_TRUE(runner.IsCaptureRunning());
  }

  // As a member it is constructed before SetUp and destroyed after TearDown, so the timing covers
  // the window's whole life.
  CaptureTimingScope m_timing{20};
};

TEST_F(EntryCapture, AnExposureReportsItsStatusesAndEndsWithItsImage) {
  EntryCaptureRunner runner;
  NotifyWindow notify(runner);
  int changes = 0;
  runner.SetStateChanged([&] { ++changes; });
  _KSPToothProgressionEntry entry;
  StartEntry(runner, &entry);
  ASSERT_TRUE(WaitUntil([&] { return !notify.ends.empty(); }, "the end of the exposure"));
  EXPECT_TRUE(notify.HasStatus(1, "Sensor Ready"));
  ASSERT_EQ(notify.ends.size(), 1u);
  EXPECT_TRUE(notify.ends[0].current);
  EXPECT_TRUE(notify.ends[0].image);
  EXPECT_EQ(notify.ends[0].flags & (CaptureEndedWithoutImage | CaptureStopRequested), 0u);
  EXPECT_FALSE(runner.IsCaptureRunning());
  EXPECT_EQ(changes, 2) << "started and ended";
  // A timeout of zero only looks at the event. By the time the end has been handled, the event
  // must already be set.
  EXPECT_EQ(WaitForSingleObject(runner.Context().doneEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(runner.StopCapture(), 1) << "nothing runs";
}

TEST_F(EntryCapture, AStopReturnsOnceTheBridgeHasClosedAndALateEndIsIgnored) {
  SetEnvironmentVariableA(dsd::kScriptVariable, "plate=-1");
  EntryCaptureRunner runner;
  NotifyWindow notify(runner);
  _KSPToothProgressionEntry entry;
  StartEntry(runner, &entry);
  // Waiting for the ready status makes sure that the stop meets an exposure in progress with its
  // bridge open, not a worker that is still starting.
  ASSERT_TRUE(WaitUntil([&] { return notify.HasStatus(1, "Sensor Ready"); }, "the sensor ready"));
  // The number is kept because the next start replaces it in the context, and the test later plays
  // a late end with it.
  const WPARAM stopped = runner.Context().exposure;
  EXPECT_EQ(runner.StopCapture(), 1);
  EXPECT_FALSE(runner.IsCaptureRunning());
  EXPECT_EQ(WaitForSingleObject(runner.Context().doneEvent, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(runner.Context().WasStopRequested());
  EXPECT_TRUE(runner.Context().EndedWithoutImage());

  // The stopped worker's end may have come through the stop's pump or come later.
  ASSERT_TRUE(WaitUntil([&] { return !notify.ends.empty(); }, "the stopped end"));
  EXPECT_FALSE(notify.ends[0].image) << "a stopped exposure adds nothing";
  Settle(CaptureInterfaceWindow);

  SetEnvironmentVariableA(dsd::kScriptVariable, "width=64;height=48");
  StartEntry(runner, &entry);
  // Exposures are numbered in sequence. If the stopped one was 1, the running one is 2, so an end
  // for 1 is refused and leaves 2 running.
  EXPECT_FALSE(runner.Finish(stopped)) << "the stopped exposure's end is not the new one's";
  EXPECT_TRUE(runner.IsCaptureRunning());
  // The list already holds the stopped end, so a check for "not empty" would pass at once. The
  // wait therefore looks for the new exposure's number.
  ASSERT_TRUE(WaitUntil([&] { return notify.ends.back().exposure == stopped + 1; }, "the next end"));
  EXPECT_TRUE(notify.ends.back().current);
  EXPECT_TRUE(notify.ends.back().image);
}

TEST_F(EntryCapture, ACancelledTeethPromptEndsQuietlyAndSignalsTheEnd) {
  EntryCaptureRunner runner;
  NotifyWindow notify(runner);
  _KSPToothProgressionEntry entry;
  // Capture type 1 makes the exposure ask for the teeth before the bridge is opened.
  entry.captureType = 1;
  std::strcpy(CaptureParametersCopy.modality, "io");  // the modality's case does not matter
  StartEntry(runner, &entry);
  HWND prompt = WaitFor(Match::TopLevel().Title("Select Teeth"));
  ASSERT_NE(prompt, nullptr);
  SaveScreen(prompt, "teeth_prompt");
  Click(prompt, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !notify.ends.empty(); }, "the end of the exposure"));
  EXPECT_EQ(notify.ends[0].text, "The user cancelled the tooth selection");
  // A cancelled prompt does not set the flag for an exposure without an image, although there is
  // none. The result text is what tells the two apart.
  EXPECT_EQ(notify.ends[0].flags & CaptureEndedWithoutImage, 0u);
  EXPECT_FALSE(notify.ends[0].image);
  EXPECT_TRUE(notify.statuses.empty()) << "no bridge ran";
  EXPECT_EQ(WaitForSingleObject(runner.Context().doneEvent, 0), WAIT_OBJECT_0) << "a stop would not wait for ever";
}

// Either side can ask for the prompt: the entry with capture type 1 or 3, or a tile of kind 2
// whatever the entry's type. Type 0 alone gives no prompt, but type 0 with the asking tile does.
TEST(EntryCaptureTeeth, PromptsByCaptureTypeAndTileKind) {
  _KSPToothProgressionEntry entry;
  CKLPLayoutTile asking, plain;
  asking.m_kind = 2;
  for (uint32_t type : {0u, 1u, 2u, 3u, 4u, 5u}) {
    entry.captureType = type;
    EXPECT_EQ(EntryPromptsForTeeth(&entry, nullptr), type == 1 || type == 3) << type;
    EXPECT_TRUE(EntryPromptsForTeeth(&entry, &asking)) << "the tile still decides";
  }
  // A missing entry is allowed and leaves the decision to the tile. With neither there is no
  // prompt.
  EXPECT_FALSE(EntryPromptsForTeeth(nullptr, &plain));
  EXPECT_FALSE(EntryPromptsForTeeth(nullptr, nullptr));
}

TEST(CaptureContext, TextsAreCutAndResetKeepsTheWindowAndStart) {
  CaptureThreadContext context;
  context.SetResultText(std::string(2000, 'x').c_str());
  // The 2000 characters are cut to 1203, and the text still ends with a null.
  EXPECT_EQ(std::strlen(context.resultText), 1203u);
  context.notifyWindow = reinterpret_cast<HWND>(0x1234);
  context.notifyMessage = WM_CAPTURE_PROGRESS_STATUS;
  context.startIndex = 3;
  // A stop request shows up in two places. IsStopRequested depends on the context's events, as the
  // next test shows, while WasStopRequested still reports the stop after the exposure has ended.
  context.RequestStop();
  EXPECT_TRUE(context.IsStopRequested());
  EXPECT_TRUE(context.WasStopRequested());
  context.SetResultImage(GlobalAlloc(GMEM_MOVEABLE, 16));
  context.SetTeethMasks(1, 2, 3, 4);
  std::strcpy(context.imageComment, "note");
  context.Reset();  // frees the image nobody took
  EXPECT_EQ(context.resultImage, nullptr);
  EXPECT_FALSE(context.IsStopRequested());
  EXPECT_EQ(context.flags, 0u);
  EXPECT_STREQ(context.resultText, "");
  EXPECT_STREQ(context.imageComment, "");
  // Both start at 9, so the zeros below must have been written by the call.
  uint64_t permanent = 9, deciduous = 9;
  context.GetTeethMasks(&permanent, &deciduous);
  EXPECT_EQ(permanent, 0u);
  EXPECT_EQ(deciduous, 0u);
  EXPECT_EQ(context.notifyWindow, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(context.startIndex, 3);
  // The made-up handle was only there to be compared. It is removed so that nothing later can
  // address a message to it.
  context.notifyWindow = nullptr;
  context.SetTeethMasks(1, 2, 3, 4);
  context.GetTeethMasks(&permanent, &deciduous);
  // Each mask is built from two 32-bit words, low word first. The words 1 and 2 give 0x2 shifted
  // up by 32 bits plus 1, and 3 and 4 give the deciduous mask in the same way.
  EXPECT_EQ(permanent, 0x200000001u);
  EXPECT_EQ(deciduous, 0x400000003u);
}

// With the events closed, a stop request has nothing to signal, so it goes unseen. An exposure
// that could not be stopped is not started either: Start shows a box and returns false.
TEST(CaptureContext, WithoutEventsNoStopIsSeenAndNoExposureStarts) {
  EntryCaptureRunner runner;
  runner.Context().CloseEvents();
  runner.Context().RequestStop();
  EXPECT_FALSE(runner.Context().IsStopRequested());
  Prompts prompts;
  prompts.AnswerNextBox(IDOK);
  EXPECT_FALSE(runner.Start(0, nullptr));
  EXPECT_FALSE(runner.IsCaptureRunning());
  ASSERT_EQ(prompts.Boxes().size(), 1u);
  EXPECT_EQ(prompts.Boxes()[0].text, "Unable to start the capture.");
}

TEST(ProgressionActive, EnterAndLeaveCallTheLeaveHookOnly) {
  // Static, so that the hook below can write to it without a capture. A lambda that captures could
  // not be passed as a plain function pointer.
  static uint32_t seen = 0;
  EXPECT_EQ(ProgressionActiveNotifier::Enter(), 1u);
  EXPECT_EQ(ProgressionActiveNotifier::IsActive(), 1u);
  ProgressionActiveNotifier::SetLeaveHook([](uint32_t argument) -> uint32_t { seen = argument; return 7; }, 5);
  // Leave passes the argument registered with the hook, 5, and returns the hook's own result, 7.
  EXPECT_EQ(ProgressionActiveNotifier::Leave(), 7u);
  EXPECT_EQ(seen, 5u);
  EXPECT_EQ(ProgressionActiveNotifier::IsActive(), 0u);
  // The notifier's state is static and would otherwise keep calling this hook in later tests.
  ProgressionActiveNotifier::SetLeaveHook(nullptr, 0);
}

}  // namespace
