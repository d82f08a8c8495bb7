/*
 * Drives three modal dialogs through window messages, clicks and key presses, then checks what
 * they showed and what they left behind. In each test, one lambda runs DoModal and a second one
 * acts on the window while it is open; the second lambda's last action is the one that closes the
 * dialog. Checks on visible state sit inside that second lambda, while checks on the result, the
 * dialog's members and the stored settings follow once DoModal has returned. Files, settings and
 * the tooth chart configuration must be in place before DoModal, because the dialogs take their
 * contents from them.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "SelectionDialogFixture.h"
#include "app/AppSettings.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/SelectProgressionDlg.h"
#include "app/SingleOrProgressionDlg.h"
#include "app/SingleOrProgressionDlgEx.h"
#include "resources/SelectionResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// These arrays run in parallel: index k is the same slot in each, and also in the label and chart
// arrays of ProgressionSlots. Slots fill row by row, two to a row, so 0 and 1 are the upper row
// and 2 and 3 the lower.
constexpr int kSlotCharts[4] = {IDC_SLOT0_CHART, IDC_SLOT1_CHART, IDC_SLOT2_CHART, IDC_SLOT3_CHART};
constexpr int kSlotNames[4] = {IDC_SLOT0_NAME, IDC_SLOT1_NAME, IDC_SLOT2_NAME, IDC_SLOT3_NAME};
constexpr int kSlotDescriptions[4] = {IDC_SLOT0_DESCRIPTION, IDC_SLOT1_DESCRIPTION, IDC_SLOT2_DESCRIPTION,
                                      IDC_SLOT3_DESCRIPTION};

// Returns a copy, so the text outlives the local CString it was read into.
std::string LabelText(const CKCTRLPColorStatic& label) {
  CString text;
  label.GetText(text);
  return text.GetString();
}

// The names the four slots show; "-" for a hidden slot.
std::vector<std::string> SlotNames(HWND window, const ProgressionSlots& slots) {
  std::vector<std::string> names;
  // The chart's visibility stands for the whole slot. A hidden slot gives "-" without its label
  // being read, so text left over from an earlier scroll position can't pass for a shown name.
  for (int k = 0; k < 4; ++k)
    names.push_back(IsVisible(window, kSlotCharts[k]) ? LabelText(slots.m_nameLabels[k]) : "-");
  return names;
}

// The centre of a tooth's outline on a chart as last laid out.
POINT ToothPoint(CKCTRLPToothSelectionControl& chart, std::uint32_t index) {
  // The layout comes first because the outlines read below are positions within it.
  chart.GetLayout();
  for (const TeethDefinitionTooth& tooth : chart.GetDefinitionInUse()->m_teeth) {
    if (tooth.m_index == index) return Centre(tooth.m_outlineCell);
  }
  // ASSERT_ macros need a function returning void, so the failure is recorded here and the caller
  // carries on with the point (0, 0).
  ADD_FAILURE() << "no tooth " << index;
  return {0, 0};
}

// Single image or progression ------------------------------------------------

class SingleOrProgression : public SelectionDialogTest {};

// Cancel leaves m_nCaptureChoice at 1, the same value the single image button gives, so the choice
// means something only together with DoModal's result. The Cancel case also unchecks the box
// first, to show that the edit is dropped: showLayouts stays 1, whereas the progression case
// stores 0.
TEST_F(SingleOrProgression, EachChoiceEndsWithItsAnswerAndStoresTheLayoutsPreference) {
  struct Case {
    int button;
    bool uncheck;
    INT_PTR result;
    UINT choice;
    UINT showLayouts;
    const char* state;
  };
  const Case cases[] = {
      {IDC_CHOOSE_SINGLE_IMAGE, false, IDOK, 1, 1, "single"},
      {IDC_CHOOSE_PROGRESSION, true, IDOK, 2, 0, "progression_without_layouts"},
      {IDCANCEL, true, IDCANCEL, 1, 1, "cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Set again on each pass, since the progression case before has stored 0 and the box is
    // expected to open checked.
    TheAppSettings.showLayouts = 1;
    CSingleOrProgressionDlg dialog;
    INT_PTR result = 0;
    RunWhileModal([&] { result = dialog.DoModal(); },
                  [&](HWND window) {
                    EXPECT_EQ(Text(window), "Single Image Capture -OR- Progression Capture?");
                    EXPECT_TRUE(IsChecked(window, IDC_SHOW_LAYOUTS));
                    if (c.uncheck) SetCheck(window, IDC_SHOW_LAYOUTS, BST_UNCHECKED);
                    Settle(window);
                    SaveScreen(window, c.state);
                    Click(window, c.button);
                  });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dialog.m_nCaptureChoice, c.choice);
    EXPECT_EQ(TheAppSettings.showLayouts, c.showLayouts) << "Cancel leaves the preference";
  }
}

TEST_F(SingleOrProgression, EnterChoosesNothing) {
  CSingleOrProgressionDlg dialog;
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [&](HWND window) {
                  PressKeyAtFocus(window, VK_RETURN);
                  Settle(window);
                  EXPECT_TRUE(IsWindowVisible(window)) << "Enter must not end the dialog with no choice";
                  // Ends with the progression button because its answer, 2, differs from the 1
                  // that a dialog left without a choice holds.
                  Click(window, IDC_CHOOSE_PROGRESSION);
                });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_nCaptureChoice, 2u);
}

// The progression list -------------------------------------------------------

class SelectProgression : public SelectionDialogTest {
protected:
  // Five is one more than the slots can show, so the list has to scroll. Echo has no entries at
  // all and must still be listed.
  void WriteFive() {
    Write({"a", "Alpha", "First", {TeethEntry(0x3, 0)}});
    Write({"b", "Bravo", "Second", {TeethEntry(0x4, 0), TeethEntry(0x8, 0, 0)}});
    Write({"c", "Charlie", "Third", {TeethEntry(0, 0x3)}});
    Write({"d", "Delta", "Fourth", {TeethEntry(0x1, 0x1)}});
    Write({"e", "Echo", "Fifth", {}});
  }
};

TEST_F(SelectProgression, RecentlyUsedComeFirstTheListScrollsByRowsAndAChosenSlotGivesItsFile) {
  WriteFive();
  WriteUnreadable("broken");
  // The recent list holds names, not file names. "delta" must match Delta, "Missing" must be
  // passed over without leaving a gap, and Bravo then comes second, with Alpha, Charlie and Echo
  // after them.
  TheAppSettings.progressionMRU.AddToEnd("delta");    // case differs
  TheAppSettings.progressionMRU.AddToEnd("Missing");  // names nothing loaded
  TheAppSettings.progressionMRU.AddToEnd("Bravo");
  CSelectProgressionDlg dialog;
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [&](HWND window) {
                  Settle(window);
                  EXPECT_EQ(dialog.m_slots.GetCount(), 5) << "the unreadable file is skipped";
                  std::vector<std::string> order;
                  for (int i = 0; i < dialog.m_slots.GetCount(); ++i)
                    order.push_back(dialog.m_slots.GetProgression(i)->m_name.GetString());
                  EXPECT_EQ(order[0], "Delta");
                  EXPECT_EQ(order[1], "Bravo");
                  EXPECT_EQ(SlotNames(window, dialog.m_slots), (std::vector<std::string>{order[0], order[1], order[2], order[3]}));
                  // Five progressions at two per row make three rows. Two rows are visible, so the
                  // highest scroll position is 3 - 2 = 1.
                  HWND bar = GetDlgItem(window, IDC_PROGRESSION_SCROLL);
                  int low = -1, high = -1;
                  GetScrollRange(bar, SB_CTL, &low, &high);
                  EXPECT_EQ(high, 1) << "five progressions: three rows, positions 0 and 1";
                  EXPECT_TRUE(IsWindowVisible(bar));
                  SaveScreen(window, "top");

                  // A scroll bar control identifies itself by its handle in lParam, so the message
                  // carries the bar just as a real click on it would.
                  SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar));
                  Settle(window);
                  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);
                  // Position 1 skips one row of two, so slot 0 shows index 2 and slot 3 would need
                  // index 5, which doesn't exist.
                  EXPECT_EQ(SlotNames(window, dialog.m_slots), (std::vector<std::string>{order[2], order[3], order[4], "-"}));
                  EXPECT_FALSE(IsVisible(window, kSlotNames[3]));
                  SendMessageA(window, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
                  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1) << "clamped to the highest position";
                  SaveScreen(window, "scrolled");
                  // Slot 2 at scroll position 1 is index 1 * 2 + 2 = 4, the last progression,
                  // Echo.
                  ClickAt(GetDlgItem(window, kSlotCharts[2]), Centre(ClientRect(GetDlgItem(window, kSlotCharts[2]))));
                });
  ASSERT_EQ(result, IDOK);
  // The path uses the file's own name, "e", while the recent list stores the progression's name,
  // "Echo".
  EXPECT_EQ(std::string(dialog.m_strProgressionFile), Folder() + "\\e.Progression");
  EXPECT_EQ(std::string(TheAppSettings.progressionMRU.GetEntry(0)), "Echo") << "the next list shows it first";
  EXPECT_FALSE(::IsRectEmpty(&TheAppSettings.selectProgressionDlgRect)) << "the window rectangle is kept";
}

TEST_F(SelectProgression, DescriptionsNameTheEntriesAndADeciduousProgressionShowsADeciduousChart) {
  Write({"a", "Adult", "Plain", {TeethEntry(0x3, 0), TeethEntry(0x4, 0, 0)}});
  Write({"c", "Children", "Milk teeth", {TeethEntry(0, 0x3)}});
  Write({"e", "Empty", "Nothing yet", {}});
  CSelectProgressionDlg dialog;
  RunWhileModal([&] { dialog.DoModal(); },
                [&](HWND window) {
                  Settle(window);
                  EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, IDC_PROGRESSION_SCROLL))) << "fits without";
                  EXPECT_FALSE(IsVisible(window, kSlotCharts[3])) << "three progressions";
                  EXPECT_FALSE(IsVisible(window, kSlotDescriptions[3]));
                  // Each slot is recognised by its name, so the checks hold in whatever order the
                  // three are listed.
                  for (int k = 0; k < 3; ++k) {
                    const std::string name = LabelText(dialog.m_slots.m_nameLabels[k]);
                    const std::string text = LabelText(dialog.m_slots.m_descriptionLabels[k]);
                    const ProgressionSlotChart* chart = &dialog.m_slots.m_charts[k];
                    if (name == "Adult") {
                      EXPECT_EQ(text, "Plain\nProgression contains 2 entries\nAdult dentition specification only");
                      EXPECT_TRUE(chart->IsPermanentDentition());
                    } else if (name == "Children") {
                      EXPECT_EQ(text,
                                "Milk teeth\nProgression contains 1 entries\nDeciduous dentition specification only");
                      EXPECT_FALSE(chart->IsPermanentDentition());
                    } else {
                      // With no entries, the text stops after the description and its line break:
                      // neither a count nor a dentition line follows.
                      EXPECT_EQ(text, "Nothing yet\n");
                    }
                  }
                  SaveScreen(window, "three");
                  PressKeyAtFocus(window, VK_RETURN);
                  Settle(window);
                  EXPECT_TRUE(IsWindowVisible(window)) << "Enter chooses nothing";
                  PressKeyAtFocus(window, VK_ESCAPE);
                });
  EXPECT_TRUE(dialog.m_strProgressionFile.IsEmpty());
}

TEST_F(SelectProgression, NoProgressionWarnsAndTheDialogStaysForCancel) {
  Prompts prompts;
  // The answer is queued before DoModal because the warning comes up while that call is running,
  // and the script for the dialog window doesn't answer it.
  prompts.AnswerNextBox(IDOK);
  CSelectProgressionDlg dialog;
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [&](HWND window) {
                  Settle(window);
                  for (int id : kSlotCharts) EXPECT_FALSE(IsVisible(window, id));
                  SaveScreen(window, "empty");
                  ASSERT_EQ(dialog.m_buttonList.GetEntryCount(), 1);
                  const KCTRLPGraphicButtonListEntry* cancel = dialog.m_buttonList.GetEntry(0);
                  EXPECT_EQ(std::string(cancel->caption), "Cancel");
                  // Cancel is an entry drawn within the button list, not a window of its own, so
                  // the click goes to the list at the entry's rectangle.
                  ClickAt(dialog.m_buttonList.m_hWnd, Centre(cancel->itemRect));
                });
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(prompts.Boxes().size(), 1u);
  EXPECT_EQ(std::string(prompts.Boxes()[0].caption), "No Progressions Available");
  EXPECT_NE(std::string(prompts.Boxes()[0].text).find("There are currently no progressions available."),
            std::string::npos);
}

// The combined dialog --------------------------------------------------------

class SingleOrProgressionEx : public SelectionDialogTest {};

// Marking one tooth is enough to end the dialog with IDOK; no further button is pressed. The
// dentition on show decides which mask receives the tooth, and the other mask stays 0.
TEST_F(SingleOrProgressionEx, TeethMarkedOnTheChartAreASingleImageOfThatDentition) {
  Write({"a", "Alpha", "First", {TeethEntry(0x3, 0)}});
  struct Case {
    UINT permanentShown;
    const char* state;
  };
  for (const Case c : {Case{1, "permanent"}, Case{0, "deciduous"}}) {
    SCOPED_TRACE(c.state);
    // Set before the dialog is constructed, since it selects the dentition that the chart opens
    // with.
    TeethConfiguration.m_permanentShown = c.permanentShown;
    CSingleOrProgressionDlgEx dialog(nullptr, TeethChartHuman);
    INT_PTR result = 0;
    RunWhileModal([&] { result = dialog.DoModal(); },
                  [&](HWND window) {
                    Settle(window);
                    EXPECT_TRUE(IsZoomed(window) || ClientRect(window).right > 600) << "fitted to the monitor";
                    SaveScreen(window, c.state);
                    HWND chart = GetDlgItem(window, IDC_TEETH_CHART);
                    ClickAt(chart, {2, 2});  // no tooth there
                    Settle(window);
                    EXPECT_TRUE(IsWindowVisible(window)) << "nothing marked, nothing confirmed";
                    ClickAt(chart, ToothPoint(dialog.m_chart, 4));
                  });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_nCaptureChoice, 1u);
    EXPECT_EQ(dialog.m_chartType, static_cast<UINT>(TeethChartHuman));
    // A mask has one bit per tooth index, so tooth 4 gives 1 << 4 = 0x10.
    const std::uint64_t tooth = std::uint64_t{1} << 4;
    EXPECT_EQ(dialog.m_permanentMask, c.permanentShown ? tooth : 0);
    EXPECT_EQ(dialog.m_deciduousMask, c.permanentShown ? 0 : tooth);
    EXPECT_EQ(TeethConfiguration.m_permanentShown, c.permanentShown) << "the dentition shown is kept";
  }
}

// The files a to e hold the names Pa to Pe. One row down puts index 2 in slot 0, so the click
// there must return c.Progression and put "Pc" first in the recent list.
TEST_F(SingleOrProgressionEx, ASlotIsAProgressionTheWheelScrollsAndTheLayoutsBoxIsStored) {
  for (char c = 'a'; c <= 'e'; ++c) Write({std::string(1, c), std::string("P") + c, "", {TeethEntry(0x1, 0)}});
  CSingleOrProgressionDlgEx dialog(nullptr, TeethChartHuman);
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [&](HWND window) {
                  Settle(window);
                  HWND bar = GetDlgItem(window, IDC_PROGRESSION_SCROLL);
                  // The wheel is turned over a slot's chart, not over the scroll bar, and must
                  // still move the list.
                  Wheel(GetDlgItem(window, kSlotCharts[0]), {10, 10}, -1);
                  EXPECT_TRUE(WaitUntil([&] { return GetScrollPos(bar, SB_CTL) == 1; }, "a row down"));
                  Wheel(GetDlgItem(window, kSlotCharts[0]), {10, 10}, -3);
                  Settle(window);
                  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1) << "one row whatever the delta, clamped";
                  // Unchecked before the slot is clicked, because that click closes the dialog and
                  // stores the box's state.
                  SetCheck(window, IDC_SHOW_LAYOUTS, BST_UNCHECKED);
                  SaveScreen(window, "scrolled");
                  ClickAt(GetDlgItem(window, kSlotCharts[0]), {10, 10});
                });
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_nCaptureChoice, 2u);
  EXPECT_EQ(std::string(dialog.m_strProgressionFile), Folder() + "\\c.Progression");
  EXPECT_EQ(TheAppSettings.showLayouts, 0u);
  EXPECT_EQ(std::string(TheAppSettings.progressionMRU.GetEntry(0)), "Pc");
}

}  // namespace
