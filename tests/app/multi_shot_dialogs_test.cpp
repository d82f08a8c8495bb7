/*
 * Drives the multi-shot definition dialog and the shot dialog it opens with simulated input, then
 * checks what the windows show and which shots come back. A modal dialog holds the thread that
 * runs it, so RunWhileModal takes one callback that runs the dialog and another that drives it
 * through its window. Answers to message boxes and menus are queued before the action that raises
 * them, and Settle comes between an action and the reading of its outcome. Each driver must end
 * its dialog with OK or Cancel. The species code and the translator are shared by the whole
 * process, so fixtures reset them.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SelectionDialogFixture.h"
#include "app/CaptureParameters.h"
#include "app/MultiShotDefinitionDlg.h"
#include "app/ShotDlg.h"
#include "dental/KSPToothProgression.h"
#include "resources/MultiShotResources.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// Compared character by character, so the double spaces between the sentences count.
constexpr const char* kPlaceholder =
    "There are currently no shots defined in this MultiShotDefinition.  Click on the 'Add New Shot' option to add "
    "additional shots to this MultiShotDefinition.";

// One bit for each tooth index: Tooth(5) is 0x20. The 64-bit one is needed for indexes from 32 up,
// and the index must stay below 64.
std::uint64_t Tooth(std::uint32_t index) { return std::uint64_t{1} << index; }

// A shot with permanent teeth only; the orientation is set afterwards because TeethEntry is not
// given one.
_KSPToothProgressionEntry Shot(std::uint64_t permanent, std::uint32_t orientation = 0, std::uint32_t flags = 0) {
  _KSPToothProgressionEntry shot = TeethEntry(permanent, 0, flags);
  shot.sensorOrientation = orientation;
  return shot;
}

// The permanent masks in list order. Tests give each shot a different tooth, so the masks also
// tell which shot stands where.
std::vector<std::uint64_t> Masks(const CKSPToothProgression& shots) {
  std::vector<std::uint64_t> masks;
  for (int i = 0; i < shots.m_entries.GetSize(); ++i) masks.push_back(shots.m_entries[i].teeth.permanentMask);
  return masks;
}

// The message carries a pointer to this buffer, which works because the dialog runs in the test's
// own process. A text beyond 511 characters would come back cut.
std::string Cell(HWND list, int row, int column) {
  char text[512] = {};
  ListView_GetItemText(list, row, column, text, sizeof text);
  return text;
}

// Reads the value stored with a row: the index of its shot, or -1 for the placeholder row.
LPARAM RowData(HWND list, int row) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

// Takes the expected text from the describing function itself, so the tests check that the list
// shows it and do not fix its wording.
std::string Description(const _KSPToothProgressionEntry& shot) {
  CString text;
  DescribeProgressionEntry(&text, &shot);
  return std::string(text);
}

std::string LabelText(const CKCTRLPColorStatic& label) {
  CString text;
  label.GetText(text);
  return std::string(text);
}

// The dialog as a user sees it: its list, its button list and its chart.
class MultiShotWindow {
public:
  // Holds a reference to the dialog object, so it may be used only while that dialog is open.
  MultiShotWindow(HWND window, CMultiShotDefinitionDlg& dialog) : m_window(window), m_dialog(dialog) {}

  HWND List() const { return GetDlgItem(m_window, IDC_SHOT_LIST); }
  int Rows() const { return ItemCount(m_window, IDC_SHOT_LIST); }
  int SelectedRow() const { return Selection(m_window, IDC_SHOT_LIST); }

  // Aims at the label part of the row, so the press lands on the item's text. The row must exist
  // and be in view.
  void ClickRow(int row) {
    RECT rect{};
    ListView_GetItemRect(List(), row, &rect, LVIR_LABEL);
    ClickAt(List(), Centre(rect));
  }
  void DoubleClickRow(int row) {
    RECT rect{};
    ListView_GetItemRect(List(), row, &rect, LVIR_LABEL);
    DoubleClickAt(List(), Centre(rect));
  }
  // The entries are reached through the button list object and found by command id. The pointer
  // returned still belongs to the list. An unknown command fails the test and gives null, which
  // the callers check before use.
  const KCTRLPGraphicButtonListEntry* Entry(UINT command) const {
    for (int i = 0; i < m_dialog.m_buttonList.GetEntryCount(); ++i) {
      const KCTRLPGraphicButtonListEntry* entry = m_dialog.m_buttonList.GetEntry(i);
      if (entry->id == command) return entry;
    }
    ADD_FAILURE() << "no entry " << command;
    return nullptr;
  }
  bool IsCommandEnabled(UINT command) const {
    const KCTRLPGraphicButtonListEntry* entry = Entry(command);
    return entry && entry->enabled;
  }
  // Posted, so that a shot dialog or a question it opens does not hold the
  // driving thread.
  void Choose(UINT command) {
    const KCTRLPGraphicButtonListEntry* entry = Entry(command);
    // The click is sent whether or not the entry is enabled, which lets a test show that a
    // disabled command does nothing.
    if (entry) ClickAt(m_dialog.m_buttonList.m_hWnd, Centre(entry->itemRect));
  }
  // The four commands that need a shot must share one state. A difference fails the test, and the
  // state of the edit command is returned for them all.
  bool SelectionCommandsEnabled() const {
    for (UINT command : {IDC_EDIT_SHOT, IDC_DELETE_SHOT, IDC_MOVE_SHOT_UP, IDC_MOVE_SHOT_DOWN}) {
      if (IsCommandEnabled(command) != IsCommandEnabled(IDC_EDIT_SHOT)) ADD_FAILURE() << "commands differ";
    }
    return IsCommandEnabled(IDC_EDIT_SHOT);
  }
  // The chart object supplies the point for a tooth index, so tests need no pixel positions and
  // follow the chart's current layout.
  void ClickTooth(std::uint32_t index) {
    ClickAt(GetDlgItem(m_window, IDC_SHOT_CHART), ToothPoint(m_dialog.m_chart, index));
  }

private:
  HWND m_window;
  CMultiShotDefinitionDlg& m_dialog;
};

// The object of a dialog window, looked up on the thread that owns it.
template <class Dialog>
Dialog* DialogOf(HWND window) {
  // MFC keeps its map of window objects per thread, so a lookup from the driving thread would not
  // find the dialog. A window of another class gives null through dynamic_cast.
  Dialog* dialog = nullptr;
  RunOnWindowThread(window, [&] { dialog = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(window)); });
  return dialog;
}

// Waits for the shot dialog the last action opened, drives it, and waits
// for it to go.
void DriveShotDialog(const std::function<void(HWND, CShotDlg&)>& drive, const char* title = "Shot Definition") {
  // The action before only posts its click, so the dialog may not exist yet and has to be waited
  // for. A failed ASSERT leaves this function alone; the caller's next steps still run.
  HWND window = WaitFor(Match::Dialog().Title(title));
  ASSERT_NE(window, nullptr);
  auto* dialog = DialogOf<CShotDlg>(window);
  ASSERT_NE(dialog, nullptr);
  Settle(window);
  drive(window, *dialog);
  // The drive callback must have closed the dialog itself; nothing here does it.
  EXPECT_TRUE(WaitGone(window));
}

class MultiShot : public SelectionDialogTest {
protected:
  // Runs the dialog on shots through the progression dialog's entry point.
  INT_PTR Run(CKSPToothProgression& shots, const std::function<void(MultiShotWindow&, HWND)>& drive) {
    // Zero is neither IDOK nor IDCANCEL, so a dialog that never ran cannot pass a check of the
    // result.
    INT_PTR result = 0;
    RunWhileModal([&] { result = RunMultiShotDefinitionDialog(&shots); },
                  [&](HWND window) {
                    EXPECT_EQ(Text(window), "Multiple Shot Definition");
                    auto* dialog = DialogOf<CMultiShotDefinitionDlg>(window);
                    ASSERT_NE(dialog, nullptr);
                    Settle(window);
                    EXPECT_TRUE(IsZoomed(window)) << "shown maximised";
                    MultiShotWindow shotWindow(window, *dialog);
                    drive(shotWindow, window);
                  });
    return result;
  }
  // Copies the entries into a new list in the given order, which is also the order of the shot
  // numbers.
  static CKSPToothProgression Shots(const std::vector<_KSPToothProgressionEntry>& entries) {
    CKSPToothProgression shots;
    for (const _KSPToothProgressionEntry& entry : entries) shots.m_entries.Add(entry);
    return shots;
  }
};

// The list ------------------------------------------------------------------

TEST_F(MultiShot, AnEmptyListShowsThePlaceholderAndOkWarnsAndStays) {
  CKSPToothProgression shots;
  Prompts prompts;
  // Queued before the dialog runs, because the box opens as soon as OK is pressed without a shot.
  prompts.AnswerNextBox(IDOK);
  const INT_PTR result = Run(shots, [&](MultiShotWindow& w, HWND window) {
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_EQ(w.Rows(), 1);
    EXPECT_EQ(Cell(w.List(), 0, 0), kPlaceholder);
    EXPECT_EQ(RowData(w.List(), 0), -1);
    EXPECT_TRUE(w.IsCommandEnabled(IDC_ADD_SHOT));
    EXPECT_FALSE(w.SelectionCommandsEnabled());
    SaveScreen(window, "empty");
    // The list does select the placeholder row, so the commands must depend on there being a shot
    // behind the row and not on the selection alone.
    w.ClickRow(0);
    Settle(window);
    EXPECT_EQ(w.SelectedRow(), 0);
    EXPECT_FALSE(w.SelectionCommandsEnabled()) << "the placeholder is no shot";
    // Edit is disabled here and must open nothing; a shot dialog would disable this window before
    // OK is clicked below.
    w.Choose(IDC_EDIT_SHOT);
    Settle(window);
    Click(window, IDOK);
    EXPECT_TRUE(prompts.WaitForBoxes(1));
    Settle(window);
    EXPECT_TRUE(IsWindowVisible(window)) << "no shot: the dialog stays";
    Click(window, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(prompts.Boxes().size(), 1u);
  EXPECT_EQ(std::string(prompts.Boxes()[0].caption), "Invalid Specification");
  EXPECT_EQ(std::string(prompts.Boxes()[0].text),
            "You must have at least one shot specified for this MultiShotDefinition.");
}

TEST_F(MultiShot, RowsDescribeEachShotAndItsOrientationAndTheLayoutFollowsTheWindow) {
  std::vector<_KSPToothProgressionEntry> entries;
  // Values 0 to 4 have names and 9 has none, so the last row must read "Unknown". Using the value
  // as tooth index also gives each row its own description.
  for (std::uint32_t orientation : {0u, 1u, 2u, 3u, 4u, 9u}) entries.push_back(Shot(Tooth(orientation), orientation));
  entries[1].flags = EntryFlagAlwaysPrompt;
  CKSPToothProgression shots = Shots(entries);
  const INT_PTR result = Run(shots, [&](MultiShotWindow& w, HWND window) {
    const char* orientations[] = {"Default to orientation map", "Up", "Down", "Left", "Right", "Unknown"};
    ASSERT_EQ(w.Rows(), 6);
    for (int row = 0; row < 6; ++row) {
      SCOPED_TRACE(row);
      // Captions count from one while the row data counts from zero: row 0 is "Shot 1" and carries
      // 0.
      EXPECT_EQ(Cell(w.List(), row, 0), "Shot " + std::to_string(row + 1));
      EXPECT_EQ(Cell(w.List(), row, 1), Description(entries[row]));
      EXPECT_EQ(Cell(w.List(), row, 2), orientations[row]);
      EXPECT_EQ(RowData(w.List(), row), row);
    }
    EXPECT_NE(Cell(w.List(), 1, 1).find("; Always Prompt"), std::string::npos);
    EXPECT_EQ(w.SelectedRow(), -1);
    SaveScreen(window, "with_shots");

    // Leaves the maximised state first, so that the size set next is that of a normal window and
    // the layout has to follow a change.
    ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, nullptr, 20, 20, 900, 640, SWP_NOZORDER);
    Settle(window);
    const RECT client = ClientRect(window);
    const RECT cancel = RectInParent(GetDlgItem(window, IDCANCEL));
    const RECT ok = RectInParent(GetDlgItem(window, IDOK));
    const RECT list = RectInParent(w.List());
    const RECT chart = RectInParent(GetDlgItem(window, IDC_SHOT_CHART));
    const RECT buttons = RectInParent(GetDlgItem(window, IDC_SHOT_BUTTON_LIST));
    EXPECT_EQ(cancel.right, client.right - 5);
    EXPECT_EQ(cancel.bottom, client.bottom - 5);
    EXPECT_EQ(ok.right, cancel.left - 5);
    EXPECT_EQ(buttons.bottom, client.bottom - 5);
    // List and chart share the height above the buttons. With cancel.top at 590, half is 290: the
    // list runs from 5 to 294, the chart from 296 to 585, so both are 289 high with a gap of 2.
    const int half = (cancel.top - 10) / 2;
    EXPECT_EQ(list.top, 5);
    EXPECT_EQ(list.bottom, half + 4);
    EXPECT_EQ(list.right, client.right - 5);
    EXPECT_EQ(chart.top, half + 6);
    EXPECT_EQ(chart.bottom, ok.top - 5);
    EXPECT_GE(list.left, buttons.right) << "the button list stands beside the list";
    SaveScreen(window, "resized");

    RECT now;
    GetWindowRect(window, &now);
    RECT small{now.left, now.top, now.left + 50, now.top + 50};
    // Proposes a 50 by 50 window, as a drag of the bottom right corner would. The dialog answers
    // by enlarging the rectangle in place, and the left edge must stay because that corner does
    // not move it.
    SendMessageA(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&small));
    EXPECT_GT(small.right - small.left, 50) << "not below its first size";
    EXPECT_EQ(small.left, now.left);
    // Escape has to close the dialog as Cancel does, which the result below confirms.
    PressKeyAtFocus(window, VK_ESCAPE);
  });
  EXPECT_EQ(result, IDCANCEL);
}

// Adding --------------------------------------------------------------------

TEST_F(MultiShot, AShotDialogAddsTheTeethClickedWithTheOrientationChosen) {
  CKSPToothProgression shots;
  Prompts prompts;
  prompts.AnswerNextBox(IDOK);
  const INT_PTR result = Run(shots, [&](MultiShotWindow& w, HWND window) {
    w.Choose(IDC_ADD_SHOT);
    DriveShotDialog([&](HWND shot, CShotDlg& dialog) {
      EXPECT_EQ(LabelText(dialog.m_title), "Shot #1");
      EXPECT_EQ(Items(shot, IDC_SHOT_ORIENTATION),
                (std::vector<std::string>{"N/A", "Top of the sensor pointing up", "Top of the sensor pointing down",
                                          "Top of the sensor pointing left", "Top of the sensor pointing right"}));
      // A new shot starts without an orientation, so the first entry is chosen.
      EXPECT_EQ(Selection(shot, IDC_SHOT_ORIENTATION), 0);
      EXPECT_EQ(GetWindow(shot, GW_OWNER), window) << "above the topmost list, which it disables";
      EXPECT_FALSE(IsWindowEnabled(window));
      // No tooth is marked yet, so this OK raises the one box queued above and must leave the
      // dialog open for the steps that follow.
      Click(shot, IDOK);
      EXPECT_TRUE(prompts.WaitForBoxes(1));
      Settle(shot);
      EXPECT_TRUE(IsWindowVisible(shot)) << "no tooth: the shot dialog stays";
      // Clicks add up: teeth 8 and 9 together give the mask 0x300 checked at the end.
      ClickAt(GetDlgItem(shot, IDC_SHOT_CHART), ToothPoint(dialog.m_chart, 8));
      ClickAt(GetDlgItem(shot, IDC_SHOT_CHART), ToothPoint(dialog.m_chart, 9));
      // The position in the list is the stored orientation, so entry 3 comes back as
      // SensorOrientationLeft and the row reads "Left".
      Select(shot, IDC_SHOT_ORIENTATION, 3);
      Settle(shot);
      SaveScreen(shot, "shot_dialog_filled");
      Click(shot, IDOK);
    });
    Settle(window);
    ASSERT_EQ(w.Rows(), 1);
    EXPECT_EQ(Cell(w.List(), 0, 2), "Left");
    EXPECT_EQ(w.SelectedRow(), 0) << "the new shot is selected";
    EXPECT_TRUE(w.SelectionCommandsEnabled());

    w.Choose(IDC_ADD_SHOT);
    DriveShotDialog([&](HWND shot, CShotDlg& dialog) {
      // The number is one more than the shots already in the list, although this shot has not been
      // added yet.
      EXPECT_EQ(LabelText(dialog.m_title), "Shot #2");
      ClickAt(GetDlgItem(shot, IDC_SHOT_CHART), ToothPoint(dialog.m_chart, 20));
      Click(shot, IDCANCEL);
    });
    Settle(window);
    EXPECT_EQ(w.Rows(), 1) << "a cancelled shot is not added";
    SaveScreen(window, "one_shot");
    Click(window, IDOK);
  });
  ASSERT_EQ(result, IDOK);
  ASSERT_EQ(shots.m_entries.GetSize(), 1);
  const _KSPToothProgressionEntry& shot = shots.m_entries[0];
  EXPECT_EQ(shot.cbSize, 0u) << "a shot of the dialog keeps its zero size";
  EXPECT_EQ(shot.captureType, static_cast<std::uint32_t>(CaptureForGivenTeeth));
  EXPECT_EQ(shot.teeth.permanentMask, Tooth(8) | Tooth(9));
  EXPECT_EQ(shot.teeth.deciduousMask, 0u);
  EXPECT_EQ(shot.sensorOrientation, static_cast<std::uint32_t>(SensorOrientationLeft));
  // The highlight of the selected row is kept in the shot's flags, and OK hands it back to the
  // caller with the shot.
  EXPECT_EQ(shot.flags, static_cast<std::uint32_t>(EntryFlagHighlighted)) << "the selected shot is highlighted";
}

// A press on the main dialog's own chart makes a shot at once, while the add command goes through
// the shot dialog.
TEST_F(MultiShot, TeethMarkedOnTheChartAreAShotOfThatDentitionWithoutADialog) {
  struct Case {
    const char* state;
    std::vector<_KSPToothProgressionEntry> start;
    bool permanent;
  };
  // The chart's dentition follows the shots given: an empty list leaves it permanent, and a list
  // holding only a deciduous shot switches it. The same tooth index then lands in the other mask.
  const std::vector<Case> cases = {
      {"permanent", {}, true},
      {"deciduous", {TeethEntry(0, Tooth(2))}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    CKSPToothProgression shots = Shots(c.start);
    const int before = shots.m_entries.GetSize();
    const INT_PTR result = Run(shots, [&](MultiShotWindow& w, HWND window) {
      // This point lies in the chart's corner, away from the teeth. An empty list still shows one
      // row, the placeholder, so the expected count is never below 1.
      ClickAt(GetDlgItem(window, IDC_SHOT_CHART), {2, 2});
      Settle(window);
      EXPECT_EQ(w.Rows(), before > 0 ? before : 1) << "a press beside the teeth adds nothing";
      w.ClickTooth(5);
      Settle(window);
      EXPECT_EQ(FindAll(Match::Dialog().Title("Shot Definition")).size(), 0u);
      // In the empty case the placeholder makes way for the shot, so there is 0 + 1 = 1 row; the
      // deciduous case has 1 + 1 = 2.
      ASSERT_EQ(w.Rows(), before + 1);
      EXPECT_EQ(w.SelectedRow(), before);
      EXPECT_EQ(Cell(w.List(), before, 2), "Default to orientation map");
      SaveScreen(window, std::string("chart_") + c.state);
      Click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(shots.m_entries.GetSize(), before + 1);
    const _KSPToothProgressionEntry& shot = shots.m_entries[before];
    // A shot made on the chart carries its size, while one from the shot dialog keeps zero.
    EXPECT_EQ(shot.cbSize, 104u);
    EXPECT_EQ(shot.captureType, static_cast<std::uint32_t>(CaptureForGivenTeeth));
    EXPECT_EQ(shot.teeth.chartType, static_cast<std::uint32_t>(TeethChartHuman));
    EXPECT_EQ(shot.teeth.permanentMask, c.permanent ? Tooth(5) : 0u);
    EXPECT_EQ(shot.teeth.deciduousMask, c.permanent ? 0u : Tooth(5));
    EXPECT_EQ(shot.sensorOrientation, 0u);
  }
}

// Editing, deleting, moving -------------------------------------------------

TEST_F(MultiShot, DoubleClickEditsACopyOfTheShotAndOkClearsAlwaysPrompt) {
  CKSPToothProgression shots = Shots({Shot(Tooth(1), 1, EntryFlagAlwaysPrompt), Shot(Tooth(4), 2)});
  const INT_PTR result = Run(shots, [&](MultiShotWindow& w, HWND window) {
    w.DoubleClickRow(1);
    DriveShotDialog([&](HWND shot, CShotDlg& dialog) {
      EXPECT_EQ(LabelText(dialog.m_title), "Shot #2");
      EXPECT_EQ(Selection(shot, IDC_SHOT_ORIENTATION), 2);
      // Takes tooth 4 out and then cancels. Were the dialog working on the listed shot itself, the
      // tooth would be missing from the masks compared at the end.
      ClickAt(GetDlgItem(shot, IDC_SHOT_CHART), ToothPoint(dialog.m_chart, 4));
      Click(shot, IDCANCEL);
    });
    Settle(window);
    EXPECT_EQ(Cell(w.List(), 1, 2), "Down") << "a cancelled edit changes nothing";

    w.DoubleClickRow(0);
    DriveShotDialog([&](HWND shot, CShotDlg& dialog) {
      EXPECT_EQ(LabelText(dialog.m_title), "Shot #1");
      EXPECT_EQ(Selection(shot, IDC_SHOT_ORIENTATION), 1);
      // A click on a marked tooth unmarks it, so after the next click tooth 12 alone is left of
      // the shot that began with tooth 1.
      ClickAt(GetDlgItem(shot, IDC_SHOT_CHART), ToothPoint(dialog.m_chart, 1));  // out
      ClickAt(GetDlgItem(shot, IDC_SHOT_CHART), ToothPoint(dialog.m_chart, 12));  // in
      Select(shot, IDC_SHOT_ORIENTATION, 4);
      Click(shot, IDOK);
    });
    Settle(window);
    EXPECT_EQ(w.SelectedRow(), 0);
    EXPECT_EQ(Cell(w.List(), 0, 2), "Right");
    // Accepting the shot clears its always-prompt flag, so the ending disappears from the
    // description too.
    EXPECT_EQ(Cell(w.List(), 0, 1).find("; Always Prompt"), std::string::npos);
    Click(window, IDOK);
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(Masks(shots), (std::vector<std::uint64_t>{Tooth(12), Tooth(4)}));
  EXPECT_EQ(shots.m_entries[0].sensorOrientation, 4u);
  EXPECT_EQ(shots.m_entries[0].flags & EntryFlagAlwaysPrompt, 0u);
  EXPECT_EQ(shots.m_entries[1].sensorOrientation, 2u);
}

TEST_F(MultiShot, DeletingAsksAndOnlyYesRemovesTheShot) {
  const std::vector<_KSPToothProgressionEntry> start = {Shot(Tooth(1)), Shot(Tooth(2)), Shot(Tooth(3))};
  CKSPToothProgression shots = Shots(start);
  Prompts prompts;
  // Answers are used in the order queued: the first question gets No, the second Yes.
  prompts.AnswerNextBox(IDNO).AnswerNextBox(IDYES);
  const INT_PTR result = Run(shots, [&](MultiShotWindow& w, HWND window) {
    w.ClickRow(1);
    Settle(window);
    w.Choose(IDC_DELETE_SHOT);
    EXPECT_TRUE(prompts.WaitForBoxes(1));
    Settle(window);
    EXPECT_EQ(w.Rows(), 3) << "No keeps the shot";
    EXPECT_EQ(w.SelectedRow(), 1);
    // Needs no new click on the row, because answering No left the shot selected.
    w.Choose(IDC_DELETE_SHOT);
    EXPECT_TRUE(prompts.WaitForBoxes(2));
    Settle(window);
    ASSERT_EQ(w.Rows(), 2);
    // Row 1 now holds the shot with tooth 3, which was "Shot 3" before.
    EXPECT_EQ(Cell(w.List(), 1, 0), "Shot 2") << "numbers follow the order";
    EXPECT_EQ(w.SelectedRow(), -1);
    EXPECT_FALSE(w.SelectionCommandsEnabled());
    Click(window, IDOK);
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(Masks(shots), (std::vector<std::uint64_t>{Tooth(1), Tooth(3)}));
  for (int i = 0; i < shots.m_entries.GetSize(); ++i) EXPECT_EQ(shots.m_entries[i].flags, 0u) << "none highlighted";
  ASSERT_EQ(prompts.Boxes().size(), 2u);
  EXPECT_EQ(std::string(prompts.Boxes()[0].caption), "Delete Shot");
  // The question names the shot by its number, index 1 plus one, and by the description it had in
  // the list.
  EXPECT_EQ(std::string(prompts.Boxes()[0].text),
            "Are you sure that you want to delete shot #2: " + Description(start[1]));
}

TEST_F(MultiShot, MovingStopsAtBothEndsAndKeepsTheShotSelected) {
  struct Step {
    int select;  // -1: keep the selection
    UINT command;
    std::vector<std::uint32_t> order;  // teeth of the shots after the step
    int selected;
  };
  // Each step starts from the order the last one left. From 1, 2, 3 the first cannot go up; moving
  // down gives 2, 1, 3. The last row cannot go down, and moving it up gives 2, 3, 1. The selection
  // follows the shot, not the row.
  const std::vector<Step> steps = {
      {0, IDC_MOVE_SHOT_UP, {1, 2, 3}, 0},
      {-1, IDC_MOVE_SHOT_DOWN, {2, 1, 3}, 1},
      {2, IDC_MOVE_SHOT_DOWN, {2, 1, 3}, 2},
      {-1, IDC_MOVE_SHOT_UP, {2, 3, 1}, 1},
  };
  CKSPToothProgression shots = Shots({Shot(Tooth(1)), Shot(Tooth(2)), Shot(Tooth(3))});
  // Kept to look into the dialog's own shots between the steps; valid only until the dialog
  // closes.
  CMultiShotDefinitionDlg* seen = nullptr;
  const INT_PTR result = Run(shots, [&](MultiShotWindow& w, HWND window) {
    seen = DialogOf<CMultiShotDefinitionDlg>(window);
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = steps[i];
      if (step.select >= 0) w.ClickRow(step.select);
      Settle(window);
      w.Choose(step.command);
      Settle(window);
      EXPECT_EQ(w.SelectedRow(), step.selected);
      std::vector<std::uint64_t> expected;
      for (std::uint32_t tooth : step.order) expected.push_back(Tooth(tooth));
      std::vector<std::uint64_t> masks;
      std::vector<std::uint32_t> highlighted;
      // Read on the dialog's thread, which is also the one that changes the list, so the copies
      // cannot catch a move halfway.
      RunOnWindowThread(window, [&] {
        masks = Masks(seen->m_shots);
        for (int s = 0; s < seen->m_shots.m_entries.GetSize(); ++s)
          highlighted.push_back(seen->m_shots.m_entries[s].flags & EntryFlagHighlighted);
      });
      EXPECT_EQ(masks, expected);
      // Exactly one of the three shots may be highlighted, so a flag left behind on the shot's old
      // row fails the comparison.
      std::vector<std::uint32_t> onlySelected(3, 0);
      onlySelected[static_cast<size_t>(step.selected)] = EntryFlagHighlighted;
      EXPECT_EQ(highlighted, onlySelected);
    }
    SaveScreen(window, "moved");
    Click(window, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  // The moves were made on the dialog's own list, so neither the new order nor a highlight reaches
  // the caller's shots after Cancel.
  EXPECT_EQ(Masks(shots), (std::vector<std::uint64_t>{Tooth(1), Tooth(2), Tooth(3)})) << "Cancel keeps the shots";
  for (int i = 0; i < shots.m_entries.GetSize(); ++i) EXPECT_EQ(shots.m_entries[i].flags, 0u);
}

// The shot dialog alone -------------------------------------------------------

class ShotDialog : public MultiShot {
protected:
  void TearDown() override {
    // The species code is global; left set, it would give later tests the canine chart.
    std::memset(CaptureParametersExCopy.speciesCode, 0, sizeof CaptureParametersExCopy.speciesCode);
    MultiShot::TearDown();
  }
};

TEST_F(ShotDialog, OnlyAShotForGivenTeethNeedsTeethAndTheChartTakesThePatientsSpecies) {
  struct Case {
    const char* state;
    std::uint32_t captureType;
    std::uint32_t orientation;
    const char* species;
    bool accepted;
    std::uint32_t chartType;
  };
  // The first shot asks for given teeth but has none and is refused. The other two prompt for
  // teeth later and pass without any; the second also has an orientation outside the list, and the
  // third a species code that selects the canine chart.
  const Case cases[] = {
      {"given_teeth", CaptureForGivenTeeth, 2, "", false, TeethChartHuman},
      {"prompt_for_teeth", CapturePromptForTeeth, 9, "", true, TeethChartHuman},
      {"canine", CapturePromptForTeeth, 1, "L-80700", true, TeethChartCanine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // strncpy fills the rest of the field with zeros, so nothing of the former case's code
    // remains. Copying one byte less than the size leaves the last byte as it was, zero.
    std::strncpy(CaptureParametersExCopy.speciesCode, c.species, sizeof CaptureParametersExCopy.speciesCode - 1);
    Prompts prompts;
    if (!c.accepted) prompts.AnswerNextBox(IDOK);
    CShotDlg dialog;
    std::memset(&dialog.m_shot, 0, sizeof dialog.m_shot);
    dialog.m_shot.captureType = c.captureType;
    dialog.m_shot.sensorOrientation = c.orientation;
    dialog.m_shot.flags = EntryFlagAlwaysPrompt;
    // The index counts from zero, so 6 shows as "Shot #7".
    dialog.m_nShotIndex = 6;
    INT_PTR result = 0;
    RunWhileModal([&] { result = dialog.DoModal(); },
                  [&](HWND window) {
                    Settle(window);
                    EXPECT_EQ(LabelText(dialog.m_title), "Shot #7");
                    // Orientations 0 to 4 equal the list positions; 9 has no entry, so nothing is
                    // selected.
                    EXPECT_EQ(Selection(window, IDC_SHOT_ORIENTATION), c.orientation <= 4 ? int(c.orientation) : -1);
                    SaveScreen(window, c.state);
                    Click(window, IDOK);
                    // An accepted OK has already closed the dialog, so the steps below are for the
                    // refused shot alone.
                    if (c.accepted) return;
                    EXPECT_TRUE(prompts.WaitForBoxes(1));
                    Settle(window);
                    EXPECT_TRUE(IsWindowVisible(window));
                    Click(window, IDCANCEL);
                  });
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    if (!c.accepted) {
      ASSERT_EQ(prompts.Boxes().size(), 1u);
      EXPECT_EQ(std::string(prompts.Boxes()[0].text),
                "If you select to capture images for specific teeth, you must select at least one adult or deciduous "
                "tooth.");
      continue;
    }
    // With no entry selected, OK must not write -1 or 0 over the 9 that came in.
    EXPECT_EQ(dialog.m_shot.sensorOrientation, c.orientation) << "an orientation the list lacks stays";
    EXPECT_EQ(dialog.m_shot.flags, 0u);
    EXPECT_EQ(dialog.m_shot.teeth.chartType, c.chartType);
    EXPECT_EQ(dialog.m_shot.cbSize, 0u);
  }
}

// Tooth chart options ---------------------------------------------------------

TEST_F(MultiShot, TheOptionsMenuOffersNoSelectionItemsHereButTheShotDialogDoes) {
  CKSPToothProgression shots = Shots({Shot(Tooth(1))});
  Prompts prompts;
  // The menus take their answers in order: the one of the main dialog is dismissed, and the one of
  // the shot dialog then picks the first quadrant.
  prompts.DismissNextMenu();
  prompts.ChooseNextMenu(kChartMenuQuadrant1);
  const INT_PTR result = Run(shots, [&](MultiShotWindow& w, HWND window) {
    Click(window, IDC_SHOT_CHART_OPTIONS);
    EXPECT_TRUE(prompts.WaitForMenus(1));
    w.DoubleClickRow(0);
    DriveShotDialog([&](HWND shot, CShotDlg&) {
      Click(shot, IDC_SHOT_CHART_OPTIONS);
      EXPECT_TRUE(prompts.WaitForMenus(2));
      Settle(shot);
      Click(shot, IDOK);
    });
    Click(window, IDOK);
  });
  ASSERT_EQ(result, IDOK);
  const std::vector<PopupMenuRecord> menus = prompts.Menus();
  ASSERT_EQ(menus.size(), 2u);
  // Clearing and choosing a quadrant change a selection of teeth, which only the shot dialog
  // edits. The numbering item is offered in the main dialog as well.
  EXPECT_EQ(FindMenuItem(menus[0].items, kChartMenuClear), nullptr);
  EXPECT_EQ(FindMenuItem(menus[0].items, kChartMenuQuadrant1), nullptr);
  EXPECT_NE(FindMenuItem(menus[0].items, kChartMenuInternationalAdult), nullptr);
  EXPECT_NE(FindMenuItem(menus[1].items, kChartMenuClear), nullptr);
  ASSERT_EQ(shots.m_entries.GetSize(), 1);
  // The quadrant is added to the tooth already marked. Joining both masks gives the right value
  // whether or not tooth 1 lies in that quadrant.
  EXPECT_EQ(shots.m_entries[0].teeth.permanentMask, Tooth(1) | GetChartQuadrantMask(TeethChartHuman, true, 1));
}

// Translation -----------------------------------------------------------------

void __stdcall Bracketed(const char* text, char* out, UINT outSize) {
  // Puts brackets around each text but gives the list's shot format two conversions that do not
  // fit its number: %s would take the number as an address and %n would write through one.
  const std::string translated = std::string(text) == "Shot %lu" ? "%s%n" : "[" + std::string(text) + "]";
  lstrcpynA(out, translated.c_str(), static_cast<int>(outSize));
}

class TranslatedMultiShot : public MultiShot {
protected:
  void TearDown() override {
    // The translator is shared by the process, so the brackets would otherwise show up in the
    // texts of later tests.
    TheTextTranslator.SetCallback(nullptr);
    MultiShot::TearDown();
  }
};

TEST_F(TranslatedMultiShot, EveryTextIsTranslatedAndAFormatWithOtherConversionsIsNotUsed) {
  CKSPToothProgression shots;
  // Set before the dialog opens, since its title, columns and button captions are translated by
  // the time the driver sees them.
  TheTextTranslator.SetCallback(Bracketed);
  INT_PTR result = 0;
  // Started directly and not through Run, which expects the title without brackets.
  RunWhileModal([&] { result = RunMultiShotDefinitionDialog(&shots); },
                [&](HWND window) {
                  auto* dialog = DialogOf<CMultiShotDefinitionDlg>(window);
                  ASSERT_NE(dialog, nullptr);
                  Settle(window);
                  EXPECT_EQ(Text(window), "[Multiple Shot Definition]");
                  HWND list = GetDlgItem(window, IDC_SHOT_LIST);
                  EXPECT_EQ(Cell(list, 0, 0), "[" + std::string(kPlaceholder) + "]");
                  char heading[64] = {};
                  LVCOLUMNA column{};
                  column.mask = LVCF_TEXT;
                  column.pszText = heading;
                  column.cchTextMax = sizeof heading;
                  SendMessageA(list, LVM_GETCOLUMNA, 2, reinterpret_cast<LPARAM>(&column));
                  EXPECT_STREQ(heading, "[Sensor Orientation]");
                  EXPECT_EQ(std::string(dialog->m_buttonList.GetEntry(0)->caption), "[Add New Shot]");
                  MultiShotWindow w(window, *dialog);
                  w.ClickTooth(3);
                  Settle(window);
                  // The number appears without brackets, so the built-in format was used in place
                  // of the host's.
                  EXPECT_EQ(Cell(list, 0, 0), "Shot 1") << "the host's format has other conversions";
                  EXPECT_EQ(Cell(list, 0, 2), "[Default to orientation map]");
                  w.Choose(IDC_EDIT_SHOT);
                  DriveShotDialog([&](HWND shot, CShotDlg& shotDialog) {
                    EXPECT_EQ(Text(shot), "[Shot Definition]");
                    // The caption here is a different text from the list's, so it only gains
                    // brackets and its translation is used.
                    EXPECT_EQ(LabelText(shotDialog.m_title), "[Shot #1]");
                    EXPECT_EQ(ItemText(shot, IDC_SHOT_ORIENTATION, 0), "[N/A]");
                    EXPECT_EQ(LabelText(shotDialog.m_teethLabel),
                              "[Teeth that will be acquired in the captured image:]");
                    SaveScreen(shot, "translated_shot");
                    Click(shot, IDCANCEL);
                  }, "[Shot Definition]");
                  Click(window, IDOK);
                });
  EXPECT_EQ(result, IDOK);
}

}  // namespace
