/*
 * Tests progress reporting at three levels: the core that owns six slots, the handles that open
 * and close one slot, and the manager that draws slots as labelled bars in a window. The core
 * tests attach a recording manager and read back the calls it received. The handle and window
 * tests use the global core, so slots and settings outlive a single test and have to be given
 * back. In the window tests a report travels from handle or callback through the core to the
 * manager, and the result is read from real controls and captured pixels.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "framework/CDC.h"
#include "framework/CWnd.h"
#include "support/KSPStatusDisplayManager.h"
#include "support/KSPStatusIndicator.h"
#include "support/NamedWindowClass.h"
#include "uikit/UiKit.h"

// Lets gtest print the edges when two rectangles differ. It is found through the type of its
// argument, so it stands outside the unnamed namespace.
void PrintTo(const CRect& r, std::ostream* out) {
  *out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// Stands in for a display manager and notes what the core asks of it.
class RecordingManager : public CKSPStatusDisplayManagerBase {
public:
  struct Call {
    char kind;  // S show, H hide, U update, A hide all, D destroy all
    UINT index;
    bool textChanged;
  };

  bool ShowBar(UINT index) override {
    Note('S', index, false);
    return true;
  }
  void HideBar(UINT index) override { Note('H', index, false); }
  void UpdateBar(UINT index, bool textChanged) override { Note('U', index, textChanged); }
  void HideAllBars() override { Note('A', 0, false); }
  void DestroyAllBars() override { Note('D', 0, false); }

  // Tests take the difference between two counts, because opening a slot already records an update
  // of its own.
  int Count(char kind) const {
    int n = 0;
    for (const Call& call : calls) n += call.kind == kind;
    return n;
  }
  // At least one call must have been recorded, since back() on an empty vector is undefined.
  const Call& Last() const { return calls.back(); }

  std::vector<Call> calls;

private:
  void Note(char kind, UINT index, bool textChanged) { calls.push_back({kind, index, textChanged}); }
};

TEST(StatusCore, ProgressIsShownInSteps) {
  struct Step {
    double value;
    bool shown;
    double current;
  };
  // The steps of a case build on one another. With a maximum of 1.0, 0.01 is shown, 0.015 lies
  // less than one per cent further and leaves 0.01 stored, and 0.02 is shown again. With a maximum
  // of 200, a report of 1.0 is a fraction of 0.005 and is dropped, while 2.0 is 0.01 and is shown.
  struct Case {
    const char* name;
    double maximum;
    std::vector<Step> steps;
  } cases[] = {
      {"below one per cent is dropped",
       1.0,
       {{0.001, false, 0}, {0.005, false, 0}, {0.0099, false, 0}, {0.01, true, 0.01}, {0.015, false, 0.01},
        {0.02, true, 0.02}}},
      {"the end always redraws", 1.0, {{1.0, true, 1.0}, {1.0, true, 1.0}}},
      {"back to zero after two shown reports", 1.0, {{0.5, true, 0.5}, {0.6, true, 0.6}, {0.0, true, 0.0}}},
      {"back to zero right after the first report", 1.0, {{0.5, true, 0.5}, {0.0, false, 0.5}}},
      {"backwards is dropped", 1.0, {{0.5, true, 0.5}, {0.3, false, 0.5}}},
      {"above the maximum stores the end", 1.0, {{1.7, true, 1.0}}},
      {"in units of the maximum", 200.0, {{1.0, false, 0}, {2.0, true, 0.01}, {250.0, true, 1.0}}},
  };
  for (const Case& c : cases) {
    // A new core for each case matters because the answer to a report depends on earlier ones: a
    // return to zero is shown after two shown reports but not after one.
    CKSPStatusIndicatorCore core;
    RecordingManager manager;
    core.SetDisplayManager(&manager);
    UINT index = core.OpenSlot("work", c.maximum, 0);
    ASSERT_EQ(index, 0u);
    for (const Step& step : c.steps) {
      int before = manager.Count('U');
      core.SetSlotProgress(index, step.value);
      EXPECT_EQ(manager.Count('U') - before, step.shown ? 1 : 0) << c.name << ", value " << step.value;
      // A progress report must not claim a new text, as that flag tells the manager that the label
      // has changed too.
      if (step.shown) EXPECT_FALSE(manager.Last().textChanged) << c.name;
      EXPECT_DOUBLE_EQ(core.GetSlot(index)->current, step.current) << c.name << ", value " << step.value;
    }
    // The manager is declared after the core and is destroyed first, so it is detached here while
    // both still exist.
    core.SetDisplayManager(nullptr);
  }
}

TEST(StatusCore, SixSlotsAreHandedOutAndFreedAgain) {
  CKSPStatusIndicatorCore core;
  RecordingManager manager;
  core.SetDisplayManager(&manager);
  // Slots are handed out from the lowest index up. The user value 40 + index makes them
  // distinguishable, so slot 3 must carry 43 further down.
  for (UINT expected = 0; expected < 6; ++expected) {
    EXPECT_EQ(core.OpenSlot("slot", 1.0, 40 + expected), expected);
    EXPECT_EQ(manager.Last().kind, 'U');
    EXPECT_TRUE(manager.Last().textChanged);
  }
  EXPECT_EQ(core.OpenSlot("seventh", 1.0, 0), kNoStatusSlot);

  const KSPStatusSlot* slot = core.GetSlot(3);
  EXPECT_EQ(slot->inUse, 1);
  EXPECT_EQ(slot->color, 0xFF0000u);
  EXPECT_EQ(slot->backColor, 0xFFFFFFu);
  EXPECT_EQ(slot->userValue, 43u);
  EXPECT_STREQ(slot->text, "slot");

  core.CloseSlot(2);
  EXPECT_EQ(manager.Last().kind, 'H');
  EXPECT_EQ(manager.Last().index, 2u);
  EXPECT_EQ(core.GetSlot(2)->inUse, 0);
  // Slots 0, 1, 3, 4 and 5 are still taken, so the freed index 2 is the one that comes back, with
  // the new maximum in place of the old.
  EXPECT_EQ(core.OpenSlot("again", 2.0, 0), 2u);
  EXPECT_DOUBLE_EQ(core.GetSlot(2)->maximum, 2.0);

  // The seventh operation runs without a slot: nothing reaches the manager.
  size_t calls = manager.calls.size();
  // An operation that got no slot can go on reporting without checks of its own: setters return an
  // empty text or 0, and the recorded calls stay the same in number.
  EXPECT_EQ(core.SetSlotText(kNoStatusSlot, "x"), "");
  EXPECT_EQ(core.SetSlotColor(kNoStatusSlot, 1), 0u);
  core.SetSlotProgress(kNoStatusSlot, 1.0);
  core.StartSlot(kNoStatusSlot, "x", 1.0);
  core.CloseSlot(kNoStatusSlot);
  EXPECT_EQ(core.GetSlot(kNoStatusSlot), nullptr);
  EXPECT_EQ(manager.calls.size(), calls);
  core.SetDisplayManager(nullptr);
}

TEST(StatusCore, TextsColoursAndManagers) {
  CKSPStatusIndicatorCore core;
  RecordingManager first, second;
  EXPECT_EQ(core.SetDisplayManager(&first), nullptr);
  // The slot holds 255 characters and a terminator, so 300 are cut to 255. The next call returns
  // that shortened text, because a setter hands back the value it replaces.
  UINT index = core.OpenSlot(std::string(300, 'x').c_str(), 1.0, 0);
  EXPECT_EQ(strlen(core.GetSlot(index)->text), 255u);
  EXPECT_EQ(core.SetSlotText(index, "second"), CString(std::string(255, 'x')));
  // A null text is accepted and clears the slot's text.
  EXPECT_EQ(core.SetSlotText(index, nullptr), "second");
  EXPECT_STREQ(core.GetSlot(index)->text, "");

  EXPECT_EQ(core.SetSlotColor(index, 0x123456), 0xFF0000u);
  EXPECT_FALSE(first.Last().textChanged);
  EXPECT_EQ(core.SetSlotBackColor(index, 0x654321), 0xFFFFFFu);
  EXPECT_EQ(core.GetSlot(index)->color, 0x123456u);

  // The manager that is replaced loses its bars; the new one keeps nothing
  // from before.
  EXPECT_EQ(core.SetDisplayManager(&second), &first);
  EXPECT_EQ(first.Count('D'), 1);
  // The slot is still open when the managers change, yet the new manager is told nothing; it first
  // hears of the slot with the next report.
  EXPECT_TRUE(second.calls.empty());
  EXPECT_EQ(core.SetDisplayManager(nullptr), &second);
  EXPECT_EQ(second.Count('D'), 1);
  EXPECT_EQ(first.SetUserData(7), 0u);
  EXPECT_EQ(first.SetUserData(8), 7u);
}

TEST(StatusCore, ADisabledCoreOnlyCloses) {
  CKSPStatusIndicatorCore core(false);
  RecordingManager manager;
  core.SetDisplayManager(&manager);
  EXPECT_EQ(core.OpenSlot("x", 1.0, 0), kNoStatusSlot);
  EXPECT_EQ(core.SetSlotText(0, "y"), "");
  core.SetSlotProgress(0, 1.0);
  EXPECT_EQ(manager.Count('U'), 0);
  // Closing reaches the manager even though the core is disabled and slot 0 was not opened, so a
  // bar can still be taken down.
  core.CloseSlot(0);
  EXPECT_EQ(manager.Count('H'), 1);
  core.SetDisplayManager(nullptr);
}

TEST(StatusIndicator, ForwardsToItsSlotOfTheGlobalCore) {
  {
    CKSPStatusIndicator status("Applying Filters");
    ASSERT_EQ(status.GetIndex(), 0u);
    // The pointer stays usable after the handle is gone, because the slot belongs to the global
    // core and closing just clears its use flag.
    const KSPStatusSlot* slot = GlobalStatusIndicatorCore.GetSlot(0);
    EXPECT_EQ(slot->inUse, 1);
    EXPECT_STREQ(slot->text, "Applying Filters");
    EXPECT_DOUBLE_EQ(slot->maximum, 1.0);

    // A text from outside goes in as an argument, never as the format.
    status.SetTextFormatted("%s of %d", "100% %n%s done", 3);
    EXPECT_STREQ(slot->text, "100% %n%s done of 3");
    EXPECT_EQ(status.SetText("next"), "100% %n%s done of 3");
    EXPECT_EQ(status.SetColor(0x00FF00), 0xFF0000u);
    EXPECT_EQ(status.SetBackColor(0), 0xFFFFFFu);

    // Each row pairs a Start with a SetProgress of a certain number type, and the stored value
    // must be their quotient: 50 of 200 is 0.25. The unsigned row uses 3000000000 of 4000000000,
    // both beyond a signed 32-bit int, and must still give 0.75.
    struct Report {
      const char* name;
      void (*start)(CKSPStatusIndicator&);
      void (*report)(CKSPStatusIndicator&);
      double fraction;
    } reports[] = {
        {"int", [](CKSPStatusIndicator& s) { s.Start("rows", 200); }, [](CKSPStatusIndicator& s) { s.SetProgress(50); },
         0.25},
        {"float", [](CKSPStatusIndicator& s) { s.Start("rows", 200.0); },
         [](CKSPStatusIndicator& s) { s.SetProgress(100.0f); }, 0.5},
        {"unsigned without sign", [](CKSPStatusIndicator& s) { s.Start("bytes", 4000000000u); },
         [](CKSPStatusIndicator& s) { s.SetProgress(3000000000u); }, 0.75},
        {"fraction", [](CKSPStatusIndicator& s) { s.Start("steps"); },
         [](CKSPStatusIndicator& s) { s.SetProgress(0.125); }, 0.125},
    };
    for (const Report& r : reports) {
      r.start(status);
      // The previous row left a fraction behind, so zero here shows that Start resets the progress
      // along with text and maximum.
      EXPECT_DOUBLE_EQ(slot->current, 0.0) << r.name;
      r.report(status);
      EXPECT_DOUBLE_EQ(slot->current, r.fraction) << r.name;
    }
    status.Start();
    EXPECT_STREQ(slot->text, "");
    EXPECT_DOUBLE_EQ(slot->maximum, 1.0);
  }
  EXPECT_EQ(GlobalStatusIndicatorCore.GetSlot(0)->inUse, 0) << "the handle closes its slot when it goes";
}

TEST(StatusIndicator, AClosedHandleLeavesTheNextOwnerOfItsSlotAlone) {
  // The optional lets the test destroy the first handle at a chosen moment, while the second one
  // already owns the slot.
  std::optional<CKSPStatusIndicator> first;
  first.emplace("first");
  first->Close();
  CKSPStatusIndicator second("second");
  ASSERT_EQ(second.GetIndex(), 0u);
  // The closed handle still exists, but slot 0 now belongs to the second one. Neither this text
  // nor the destructor run by reset may reach it.
  first->SetText("late");
  first.reset();
  EXPECT_EQ(GlobalStatusIndicatorCore.GetSlot(0)->inUse, 1);
  EXPECT_STREQ(GlobalStatusIndicatorCore.GetSlot(0)->text, "second");
}

TEST(StatusIndicator, ProgressCallbacksReportIntoTheirSlots) {
  std::vector<std::unique_ptr<CKSPStatusIndicator>> slots;
  for (int k = 0; k < 6; ++k) slots.push_back(std::make_unique<CKSPStatusIndicator>("slot"));
  EXPECT_EQ(GetStatusSlotProgressCallback(0), &StatusSlotProgressCallback);
  for (int k = 0; k < 6; ++k) {
    // The callback takes nothing but the progress, so the slot is fixed when it is fetched. After
    // k = 1 the slots must read 0.1, 0.2 and then zeros, which would expose a callback reporting
    // into a neighbour.
    GetStatusSlotProgressCallback(k)(0.1 * (k + 1));
    for (int other = 0; other < 6; ++other)
      EXPECT_DOUBLE_EQ(GlobalStatusIndicatorCore.GetSlot(other)->current, other <= k ? 0.1 * (other + 1) : 0.0)
          << "after slot " << k;
  }
  // An index outside 0 to 5 yields a callable function that changes no slot, so a caller need not
  // test for null.
  for (int index : {6, -1, 1000}) {
    StatusProgressCallback none = GetStatusSlotProgressCallback(index);
    ASSERT_NE(none, nullptr);
    none(1.0);
    for (int other = 0; other < 6; ++other)
      EXPECT_DOUBLE_EQ(GlobalStatusIndicatorCore.GetSlot(other)->current, 0.1 * (other + 1)) << index;
  }
}

// ---- The window manager, in a real strip window ----

const int kStripWidth = 600;
// Bars keep two pixels free above and below, so they run from 2 to 22, while labels use the full
// height.
const int kStripHeight = 24;

// A host as the manager needs one: the labels are drawn on its face, so it
// has them drawn again whenever it paints.
class StripHost : public CWnd {
public:
  // The background is filled first and the labels are drawn over it; the other way round the fill
  // would wipe them out. The inner block ends the paint before the manager draws the labels.
  void OnPaint() override {
    {
      CPaintDC dc(this);
      CRect client;
      GetClientRect(&client);
      dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    }
    for (UINT index = 0; index < kStatusSlotCount; ++index) {
      const KSPStatusBar* bar = GlobalStatusDisplayManager.GetBar(index);
      // A bar may have no control yet, or one that is hidden because it found no cell; its label
      // is left out in both cases.
      if (bar->control && bar->control->IsWindowVisible()) GlobalStatusDisplayManager.RedrawBarLabel(index);
    }
  }
};

class StatusStrip : public ::testing::Test {
protected:
  void SetUp() override {
    CString frameClass = EnsureNamedWindowClass("SevrinTestStatusFrame", 0, LoadCursor(nullptr, IDC_ARROW),
                                                reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    ASSERT_TRUE(m_frame.CreateEx(0, frameClass, "status", WS_POPUP | WS_VISIBLE | WS_BORDER, CRect(20, 20, 660, 90),
                                 nullptr, 0));
    CString stripClass = EnsureNamedWindowClass("SevrinTestStatusStrip", 0);
    ASSERT_TRUE(m_strip.Create(stripClass, "", WS_CHILD | WS_VISIBLE,
                               CRect(10, 20, 10 + kStripWidth, 20 + kStripHeight), &m_frame, 100));
    // The manager is global and keeps the settings of the test before. Zero width means that the
    // bars divide the strip, and a zero maximum sets no limit on them.
    manager().SetBarWidth(0);
    manager().SetMaxVisibleBars(0);
    manager().SetAutoShowHost(false);
    // A null result also confirms that the previous test gave its host back.
    EXPECT_EQ(manager().SetHostWindow(&m_strip), nullptr);
    m_previous = GlobalStatusIndicatorCore.SetDisplayManager(&manager());
    m_frame.UpdateWindow();
  }

  void TearDown() override {
    // The core is switched back first, which destroys the bars while their parent window still
    // exists. The manager then lets go of the strip, which is destroyed with the fixture.
    GlobalStatusIndicatorCore.SetDisplayManager(m_previous);
    manager().SetHostWindow(nullptr);
    DrainQueue();
  }

  static CKSPStatusGenericWndStatusDisplayManager& manager() { return GlobalStatusDisplayManager; }

  // Returns null while the slot has no control, so a test must copy the handle before a step that
  // destroys the bar.
  HWND Control(UINT index) {
    const auto& control = manager().GetBar(index)->control;
    return control ? control->m_hWnd : nullptr;
  }

  CRect ControlRectInStrip(UINT index) {
    CRect r;
    ::GetWindowRect(Control(index), &r);
    m_strip.ScreenToClient(&r);
    return r;
  }

  int LabelWidth(const char* text) {
    CFont font;
    font.CreateFontIndirect(&manager().GetLabelFontDescription());
    CClientDC dc(&m_strip);
    // Selection, device context and font are destroyed in reverse order, so the font is no longer
    // selected when it is deleted.
    CDCSelection selection(dc, font);
    return dc.GetTextExtent(text, static_cast<int>(strlen(text))).cx;
  }

  // Some pixel of the strip within the rectangle is dark: text is shown there.
  bool HasInk(const RECT& r) {
    uikit::Picture strip = uikit::CaptureClient(m_strip);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        // The three channels must add up to less than 288, an average below 96, which separates
        // dark text from the light face colour.
        COLORREF c = strip.At(x, y);
        if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96) return true;
      }
    return false;
  }

  // The position is a fraction of the control's width taken at half its height. It must stay below
  // 1, since 1.0 would point just past the last column.
  COLORREF ControlPixel(UINT index, double along) {
    uikit::Picture bar = uikit::CaptureClient(Control(index));
    return bar.At(static_cast<int>(bar.width * along), bar.height / 2);
  }

  void Screen(const char* state) { uikit::SaveScreen(m_frame, state); }

  // Works the layout out again from the cell. The label starts 2 pixels in and takes its text
  // width, at most half of the cell less 4; the bar follows after 5 pixels and ends 2 before the
  // cell does. For a long text in a 200-pixel cell at 0, the label is 2 to 100 and the bar 105 to
  // 198.
  void ExpectLaidOut(UINT index, int cellLeft, int cellWidth, const char* text) {
    const KSPStatusBar* bar = manager().GetBar(index);
    int label = std::min(LabelWidth(text), (cellWidth - 4) / 2);
    EXPECT_STREQ(bar->label, text);
    EXPECT_EQ(CRect(bar->labelRect), CRect(cellLeft + 2, 0, cellLeft + 2 + label, kStripHeight)) << index;
    CRect expectedBar(cellLeft + 2 + label + 5, 2, cellLeft + cellWidth - 2, kStripHeight - 2);
    EXPECT_EQ(CRect(bar->barRect), expectedBar) << index;
    EXPECT_EQ(ControlRectInStrip(index), expectedBar) << index;
    EXPECT_TRUE(::IsWindowVisible(Control(index))) << index;
  }

  CWnd m_frame;
  StripHost m_strip;
  CKSPStatusDisplayManagerBase* m_previous = nullptr;
};

TEST_F(StatusStrip, OneBarShowsItsLabelAndProgress) {
  CKSPStatusIndicator status("Applying Filters");
  ASSERT_TRUE(manager().IsBarVisible(status.GetIndex()));
  ASSERT_NE(Control(0), nullptr);
  EXPECT_EQ(::GetParent(Control(0)), m_strip.m_hWnd);
  EXPECT_EQ(::GetDlgCtrlID(Control(0)), 0);
  EXPECT_EQ(manager().GetVisibleBarCount(), 1u);
  // A single bar gets the whole strip less 7 pixels, here a cell of 593.
  ExpectLaidOut(0, 0, kStripWidth - 7, "Applying Filters");

  // The control counts to 100, so 0.372 arrives as 37. The fill then covers the point at 0.2 of
  // the width and stops short of 0.8.
  GetStatusSlotProgressCallback(0)(0.372);
  EXPECT_EQ(SendMessageA(Control(0), PBM_GETPOS, 0, 0), 37);
  EXPECT_TRUE(HasInk(manager().GetBar(0)->labelRect));
  EXPECT_TRUE(uikit::ColorNear(ControlPixel(0, 0.2), GetSysColor(COLOR_HIGHLIGHT), 24));
  EXPECT_FALSE(uikit::ColorNear(ControlPixel(0, 0.8), GetSysColor(COLOR_HIGHLIGHT), 24));
  // Between the label and the bar the strip shows its face colour.
  const KSPStatusBar* bar = manager().GetBar(0);
  EXPECT_TRUE(uikit::PixelNear(uikit::CaptureClient(m_strip), {bar->labelRect.right + 2, kStripHeight / 2},
                               GetSysColor(COLOR_BTNFACE), 4));
  Screen("one_bar_at_37");

  status.SetProgress(1.0);
  EXPECT_EQ(SendMessageA(Control(0), PBM_GETPOS, 0, 0), 100);
}

TEST_F(StatusStrip, TheBarsShareTheStripUpToTheMaximumCount) {
  struct Case {
    UINT maxBars;
    // The number of cells that share the strip: three cells are 593 / 3 = 197 pixels wide, two are
    // 296.
    int cells;
  } cases[] = {{0, 3}, {2, 2}};
  const char* texts[] = {"First", "Second", "Third"};
  for (const Case& c : cases) {
    manager().SetMaxVisibleBars(c.maxBars);
    std::vector<std::unique_ptr<CKSPStatusIndicator>> slots;
    for (const char* text : texts) slots.push_back(std::make_unique<CKSPStatusIndicator>(text));
    // The count includes a bar that is not laid out for want of a cell, so it is 3 even when the
    // maximum is 2.
    EXPECT_EQ(manager().GetVisibleBarCount(), 3u);
    int cell = (kStripWidth - 7) / c.cells;
    for (int k = 0; k < c.cells; ++k) ExpectLaidOut(k, k * cell, cell, texts[k]);
    for (int k = c.cells; k < 3; ++k) EXPECT_FALSE(::IsWindowVisible(Control(k))) << "bar " << k << " is not laid out";
    for (int k = 0; k < 3; ++k) GetStatusSlotProgressCallback(k)(0.25 * (k + 1));
    Screen(c.maxBars ? "three_bars_two_shown" : "three_bars");

    // The bars after a closed one move up a cell.
    slots[0].reset();
    EXPECT_EQ(manager().GetVisibleBarCount(), 2u);
    EXPECT_FALSE(manager().IsBarVisible(0));
    cell = (kStripWidth - 7) / 2;
    // With a maximum of two, the third bar had no cell before and now gets the second one; k - 1
    // is its new place.
    for (int k = 1; k < 3; ++k) ExpectLaidOut(k, (k - 1) * cell, cell, texts[k]);
    if (c.maxBars) Screen("first_closed");
  }
}

TEST_F(StatusStrip, LongAndEmptyLabels) {
  // A fixed width replaces the division of the strip, so the second cell starts at 200 however
  // many bars there are.
  manager().SetBarWidth(200);
  CKSPStatusIndicator first("A status text far too long for its cell");
  CKSPStatusIndicator second("");
  // A long label takes half of its cell; an empty one takes no room.
  EXPECT_EQ(CRect(manager().GetBar(0)->labelRect), CRect(2, 0, 100, kStripHeight));
  EXPECT_EQ(ControlRectInStrip(0), CRect(105, 2, 198, kStripHeight - 2));
  // An empty label has no width but the margins remain: 200 + 2 + 5 puts the bar at 207.
  EXPECT_EQ(ControlRectInStrip(1), CRect(207, 2, 398, kStripHeight - 2));
  first.SetProgress(0.6);
  second.SetProgress(0.3);
  Screen("long_and_empty_labels");

  // A new text lays the bars out again.
  second.SetText("Saving");
  ExpectLaidOut(1, 200, 200, "Saving");
  first.SetText("Short");
  ExpectLaidOut(0, 0, 200, "Short");
}

TEST_F(StatusStrip, TheHostFollowsTheBarsWhenAsked) {
  manager().SetAutoShowHost(true);
  // The strip starts hidden, so its appearance below must come from the first bar. It has to stay
  // while one bar is left and vanish with the last.
  m_strip.ShowWindow(SW_HIDE);
  {
    CKSPStatusIndicator status("Working");
    EXPECT_TRUE(m_strip.IsWindowVisible());
    {
      CKSPStatusIndicator more("More");
      EXPECT_TRUE(m_strip.IsWindowVisible());
    }
    EXPECT_TRUE(m_strip.IsWindowVisible()) << "one bar is left";
  }
  EXPECT_FALSE(m_strip.IsWindowVisible());
}

TEST_F(StatusStrip, BarsGoWithTheirHost) {
  CKSPStatusIndicator first("First");
  CKSPStatusIndicator second("Second");
  // The window handles are copied now because the manager drops its controls together with the
  // host, and IsWindow needs the old values.
  HWND controls[] = {Control(0), Control(1)};
  EXPECT_EQ(manager().SetHostWindow(nullptr), &m_strip);
  for (UINT k = 0; k < 2; ++k) {
    EXPECT_EQ(manager().GetBar(k)->control, nullptr);
    EXPECT_FALSE(::IsWindow(controls[k]));
  }
  EXPECT_EQ(manager().GetVisibleBarCount(), 0u);
  // Without a host the slots go on counting and nothing is shown.
  EXPECT_FALSE(manager().ShowBar(0));
  first.SetProgress(0.5);
  EXPECT_DOUBLE_EQ(GlobalStatusIndicatorCore.GetSlot(0)->current, 0.5);
  EXPECT_EQ(manager().GetBar(0)->control, nullptr);

  // Back with a host, the next report brings a bar; its label comes with the
  // next text.
  manager().SetHostWindow(&m_strip);
  // The earlier report of 0.5 was stored without a bar. This one creates the control again and
  // sets it to 75.
  first.SetProgress(0.75);
  ASSERT_TRUE(manager().IsBarVisible(0));
  EXPECT_EQ(SendMessageA(Control(0), PBM_GETPOS, 0, 0), 75);
  first.SetText("First again");
  ExpectLaidOut(0, 0, kStripWidth - 7, "First again");

  // Another manager takes over: this one's bars are destroyed.
  HWND control = Control(0);
  RecordingManager other;
  GlobalStatusIndicatorCore.SetDisplayManager(&other);
  EXPECT_FALSE(::IsWindow(control));
  // The handles declared at the top outlive the local manager and close their slots afterwards, so
  // the core must not still point to it by then.
  GlobalStatusIndicatorCore.SetDisplayManager(&manager());
}

}  // namespace
