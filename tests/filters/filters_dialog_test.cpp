// The filters dialog driven as a user would: the list editor, the preview
// after the delay or at once, Escape during a preview, the test images, and
// what OK and Cancel leave in the filter list file.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FilterDialogFixture.h"
#include "filters/Filters.h"
#include "imaging/OperationFrame.h"
#include "resources/FilterResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// The preview delay the fixture sets for the tests below, so that those which wait for a delayed
// preview do not take long.
constexpr UINT kShortDelay = 60;

// Reads what the list view shows, not what the dialog holds. The row travels in the message and
// the column in iSubItem, and the control copies at most 511 characters and the closing zero. The
// buffer starts as zeros, so a row that does not exist reads as an empty text.
std::string Cell(HWND dialog, int row, int column) {
  char text[512] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(GetDlgItem(dialog, IDC_FILTERS_LIST), LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

int Rows(HWND dialog) { return ItemCount(dialog, IDC_FILTERS_LIST); }

// Takes the kinds from the list the dialog works on, independent of the rows on screen. The dialog
// runs on another thread, so the tests call this while waiting for a change or after having waited
// for it.
std::vector<uint32_t> Kinds(const CImageFiltersDlg& dialog) {
  std::vector<uint32_t> kinds;
  for (int i = 0; i < dialog.GetFilters().GetCount(); ++i) kinds.push_back(dialog.GetFilters().GetAt(i)->GetKind());
  return kinds;
}

// A click on a button whose handler opens a menu or a dialog: posted, so
// that the driving thread is not held while the dialog thread runs it.
void ClickLater(HWND dialog, int id) { ClickAt(GetDlgItem(dialog, id), Centre(ClientRect(GetDlgItem(dialog, id)))); }

// The label rectangle comes in client coordinates of the list view, and its centre is a point that
// hits the row.
void RightClickRow(HWND dialog, int row) {
  HWND list = GetDlgItem(dialog, IDC_FILTERS_LIST);
  RECT rect{};
  ListView_GetItemRect(list, row, &rect, LVIR_LABEL);
  RightClickAt(list, Centre(rect));
}

// Binary mode keeps the bytes as they are, without line end translation. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A pixel much darker than both its neighbours: the inverted speck.
bool HasDarkSpeck(const CKIPImage* image) {
  // The image must not be null, so callers assert that first. A pixel counts when it is more than
  // 60 levels darker than its left and right neighbours: 100 between two pixels of 161 does,
  // between two of 160 it does not. The sum is made in int and cannot wrap.
  for (int y = 0; y < image->GetHeight(); ++y) {
    const BYTE* row = image->GetRow(y);
    // The first and last columns are left out because they have one neighbour only. An image less
    // than three pixels wide therefore has no speck.
    for (int x = 1; x + 1 < image->GetWidth(); ++x)
      if (row[x] + 60 < row[x - 1] && row[x] + 60 < row[x + 1]) return true;
  }
  return false;
}

// The dialog has finished opening once its first preview is made.
void WaitOpened(const CImageFiltersDlg& dialog) {
  // The count also rises for a preview that has no image, so this returns even when the test image
  // cannot be read. Tests that need the image check for it separately.
  WaitUntil([&] { return dialog.GetPreviewCount() >= 1; }, "the first preview");
}

// Each test opens its dialog on run.services. It sets the fields before opening, such as the list
// path or the automatic update, and reads there afterwards what the dialog left behind.
class FiltersDialog : public ::testing::Test {
protected:
  FiltersDialogRun run;
  FilterPreviewDelayScope delay{kShortDelay};
};

// No list file exists yet, so the dialog falls back to the default list, and Cancel must not
// create the file.
TEST_F(FiltersDialog, OpensWithTheDefaultListAndAPreviewAndCancelWritesNothing) {
  CImageFiltersDlg dialog(nullptr, &run.services);
  // The first function blocks in DoModal until the dialog closes; the second gets the window and
  // drives it meanwhile. The second has to end by closing the dialog, or the first would not
  // return.
  RunWhileModal([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); },
                [&](HWND window) {
                  ASSERT_EQ(Rows(window), 1);
                  EXPECT_EQ(Cell(window, 0, 0), "Adaptive Normalization");
                  EXPECT_EQ(Cell(window, 0, 1), "None");
                  // The 1% values are those of the default list; a filter added by hand would show
                  // 2%.
                  EXPECT_EQ(Cell(window, 0, 2), "Discard percentage low = 1%; Discard percentage high = 1%");
                  EXPECT_EQ(Cell(window, 0, 3), "-");
                  EXPECT_EQ(Cell(window, 0, 4), "-");
                  WaitOpened(dialog);
                  EXPECT_NE(dialog.GetPreviewImage(), nullptr);
                  EXPECT_EQ(Text(window, IDC_FILTERS_STATUS), "Image CAL Files: C:\\Calibration\\TEST_*.CAL");
                  EXPECT_TRUE(IsChecked(window, IDC_FILTERS_AUTO_UPDATE));
                  // The right-hand column and the viewer follow the window's edges.
                  const RECT client = ClientRect(window);
                  // Measured from the client area and not from fixed positions, so the check holds
                  // for any window size. The margin is 5 pixels.
                  EXPECT_EQ(RectInParent(GetDlgItem(window, IDOK)).right, client.right - 5);
                  EXPECT_EQ(RectInParent(GetDlgItem(window, IDC_FILTERS_TEST_IMAGES)).right, client.right - 5);
                  const RECT status = RectInParent(GetDlgItem(window, IDC_FILTERS_STATUS));
                  EXPECT_EQ(status.bottom, client.bottom - 5);
                  // The viewer ends 3 pixels above the status line, which itself keeps 5 pixels to
                  // the lower edge.
                  EXPECT_EQ(RectInParent(GetDlgItem(window, IDC_FILTERS_VIEWER)).bottom, status.top - 3);
                  SaveScreen(window, "with_preview");
                  Click(window, IDCANCEL);
                });
  // This attribute value means that the file is not there.
  EXPECT_EQ(GetFileAttributesA(run.services.listPath.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(run.services.settingsSaved, 0);
}

// One dialog is taken through add, edit, modality, move and delete, each step working on the
// result of the one before. Row 1 is the gamma filter until it moves up to row 0, where it is
// deleted.
TEST_F(FiltersDialog, AddsEditsMovesAndDeletesFiltersThroughTheMenus) {
  CImageFiltersDlg dialog(nullptr, &run.services);
  Prompts prompts;
  RunWhileModal([&] { dialog.DoModal(); },
                [&](HWND window) {
                  WaitOpened(dialog);
                  // Adding opens the kind's options at once; Cancel keeps the defaults.
                  int previews = dialog.GetPreviewCount();
                  // The choice is prepared before the click, because the menu opens as soon as the
                  // dialog thread handles the click. The command for adding a kind is the base
                  // plus the kind number.
                  prompts.ChooseNextMenu(CImageFiltersDlg::kAddFilterBase + kFilterGamma);
                  ClickLater(window, IDC_FILTERS_OPTIONS);
                  HWND options = WaitFor(Match::Dialog().Title("Filter Options"));
                  ASSERT_NE(options, nullptr);
                  // The edit box holds the factor in hundredths, so the default of 1.00 reads 100.
                  EXPECT_EQ(Text(options, IDC_LEVEL2_EDIT), "100");
                  Click(options, IDCANCEL);
                  WaitGone(options);
                  // Cancel in the options closes them without taking the new filter out again.
                  EXPECT_EQ(Kinds(dialog), (std::vector<uint32_t>{kFilterNormalizeAdaptive, kFilterGamma}));
                  EXPECT_EQ(Selection(window, IDC_FILTERS_LIST), 1) << "the new row is selected";
                  // The count was read before the filter was added, so any higher number proves a
                  // new preview.
                  WaitUntil([&] { return dialog.GetPreviewCount() > previews; }, "the preview after the delay");

                  // Editing the selected filter.
                  prompts.ChooseNextMenu(CImageFiltersDlg::kEditFilter);
                  ClickLater(window, IDC_FILTERS_OPTIONS);
                  options = WaitFor(Match::Dialog().Title("Filter Options"));
                  // 250 hundredths, shown in the row as 2.50.
                  SetText(options, IDC_LEVEL2_EDIT, "250");
                  Click(options, IDOK);
                  WaitGone(options);
                  // The options window can be gone before the row has its new text, so the cell is
                  // polled instead of read once.
                  WaitUntil([&] { return Rows(window) == 2 && Cell(window, 1, 2) == "Factor = 2.50"; }, "new factor");

                  // Its modality, from the enabled modalities.
                  Select(window, IDC_FILTERS_LIST, 1);
                  // The command works on the selected row, which is why row 1 is selected again
                  // before the menu opens.
                  prompts.ChooseNextMenu(CImageFiltersDlg::kEditModality);
                  ClickLater(window, IDC_FILTERS_OPTIONS);
                  HWND modality = WaitFor(Match::Dialog().Title("Select Modality"));
                  ASSERT_NE(modality, nullptr);
                  EXPECT_EQ(ItemCount(modality, IDC_MODALITY_COMBO), 3) << "the empty entry, IO and DX";
                  Click(modality, IDOK);
                  WaitGone(modality);

                  // Moving it up.
                  Select(window, IDC_FILTERS_LIST, 1);
                  prompts.ChooseNextMenu(CImageFiltersDlg::kMoveUp);
                  ClickLater(window, IDC_FILTERS_OPTIONS);
                  // The move is done on the dialog thread after the posted click, so its result
                  // has to be waited for.
                  WaitUntil([&] { return Kinds(dialog).front() == kFilterGamma; }, "gamma first");
                  EXPECT_EQ(Selection(window, IDC_FILTERS_LIST), 0) << "the moved row stays selected";
                  SaveScreen(window, "two_filters");

                  // Deleting it, after the question.
                  prompts.AnswerNextBox(IDYES).ChooseNextMenu(CImageFiltersDlg::kDeleteFilter);
                  // Both answers are in place before this click, since the menu command leads
                  // straight to the question.
                  ClickLater(window, IDC_FILTERS_OPTIONS);
                  WaitUntil([&] { return Kinds(dialog) == std::vector<uint32_t>{kFilterNormalizeAdaptive}; }, "deleted");
                  Click(window, IDCANCEL);
                });
  const std::vector<PromptRecord> boxes = prompts.Boxes();
  // Exactly one box: adding, editing and moving ask nothing.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_STREQ(boxes[0].caption, "Delete Filter?");
  // With no row selected the edits, deletion and moves are grey.
  const std::vector<PopupMenuRecord> menus = prompts.Menus();
  ASSERT_FALSE(menus.empty());
  // menus[1] is the second menu opened, the one used for editing, when the new filter was
  // selected. Move down is enabled even though that row was the last.
  for (UINT command : std::initializer_list<UINT>{CImageFiltersDlg::kEditFilter, CImageFiltersDlg::kEditModality,
                       CImageFiltersDlg::kDeleteFilter, CImageFiltersDlg::kMoveUp, CImageFiltersDlg::kMoveDown}) {
    const MenuItemRecord* item = FindMenuItem(menus[1].items, command);
    ASSERT_NE(item, nullptr) << command;
    EXPECT_TRUE(item->Enabled()) << "a row was selected: " << command;
  }
}

TEST_F(FiltersDialog, WithNoRowSelectedTheMenuGreysTheRowCommands) {
  CImageFiltersDlg dialog(nullptr, &run.services);
  Prompts prompts;
  // The menu is closed without a choice. It is opened here just so that the state of its items is
  // recorded.
  prompts.DismissNextMenu();
  RunWhileModal([&] { dialog.DoModal(); },
                [&](HWND window) {
                  WaitOpened(dialog);
                  ClickLater(window, IDC_FILTERS_OPTIONS);
                  // Without this wait the dialog could be cancelled before the posted click has
                  // opened the menu.
                  prompts.WaitForMenus(1);
                  Click(window, IDCANCEL);
                });
  const std::vector<PopupMenuRecord> menus = prompts.Menus();
  ASSERT_EQ(menus.size(), 1u);
  // These commands need a row to work on.
  for (UINT command : std::initializer_list<UINT>{CImageFiltersDlg::kEditFilter, CImageFiltersDlg::kEditModality,
                       CImageFiltersDlg::kEditApplyToHardware, CImageFiltersDlg::kEditExcludedHardware,
                       CImageFiltersDlg::kDeleteFilter, CImageFiltersDlg::kMoveUp, CImageFiltersDlg::kMoveDown})
    EXPECT_FALSE(FindMenuItem(menus[0].items, command)->Enabled()) << command;
  // These work on the whole list or add to it, so they stay available without a selection.
  for (UINT command : std::initializer_list<UINT>{CImageFiltersDlg::kDeleteAllFilters, CImageFiltersDlg::kResetToDefaults,
                       CImageFiltersDlg::kAddFilterBase + kFilterTrimColor})
    EXPECT_TRUE(FindMenuItem(menus[0].items, command)->Enabled()) << command;
  EXPECT_TRUE(FindMenuItem(menus[0].items, CImageFiltersDlg::k16BitCapture)->Checked());
}

TEST_F(FiltersDialog, WithoutAutomaticUpdateOnlyTheRowMenuPreviewsAtOnce) {
  // Set before the dialog is opened, like the list file below, because the dialog starts from
  // both.
  run.services.autoUpdate = 0;
  FilterList list;
  for (uint32_t kind : {kFilterInvert, kFilterFlipH, kFilterFlipV}) list.CreateFilter(kind);
  ASSERT_TRUE(list.SaveToFile(run.services.listPath.c_str()));
  CImageFiltersDlg dialog(nullptr, &run.services);
  Prompts prompts;
  // Two filters are deleted in this test, and each deletion asks first.
  prompts.AnswerEveryBox(IDYES);
  RunWhileModal([&] { dialog.DoModal(); },
                [&](HWND window) {
                  WaitOpened(dialog);
                  // Read after the opening preview, which is made even without automatic update.
                  // The counts below start from here.
                  const int previews = dialog.GetPreviewCount();
                  Select(window, IDC_FILTERS_LIST, 0);
                  prompts.ChooseNextMenu(CImageFiltersDlg::kDeleteFilter);
                  ClickLater(window, IDC_FILTERS_OPTIONS);
                  WaitUntil([&] { return Rows(window) == 2; }, "one row deleted");
                  // There is no event to wait for when nothing should happen, so the count is
                  // compared after the window has settled.
                  Settle(window);
                  EXPECT_EQ(dialog.GetPreviewCount(), previews) << "nothing scheduled without automatic update";

                  prompts.ChooseNextMenu(CImageFiltersDlg::kDeleteFilter);
                  // Two rows are left, horizontal and vertical flip. The click on row 1 must
                  // delete the vertical one, whatever was selected before.
                  RightClickRow(window, 1);
                  WaitUntil([&] { return Rows(window) == 1; }, "the clicked row deleted");
                  EXPECT_EQ(Kinds(dialog), std::vector<uint32_t>{kFilterFlipH}) << "the clicked row's filter";
                  // Exactly one more: the row menu previews once, and the deletion through the
                  // button must not follow late with its own.
                  WaitUntil([&] { return dialog.GetPreviewCount() == previews + 1; }, "the preview at once");

                  ClickLater(window, IDC_FILTERS_UPDATE_NOW);
                  WaitUntil([&] { return dialog.GetPreviewCount() == previews + 2; }, "update now");
                  Click(window, IDCANCEL);
                });
}

// Row 0 is dropped on row 2. Taking it out moves the vertical flip from index 2 to 1, so the
// dragged filter has to go in at 1; inserted at 2 it would land behind the row it was dropped on.
TEST_F(FiltersDialog, ADraggedRowLandsInFrontOfTheRowItIsDroppedOn) {
  FilterList list;
  for (uint32_t kind : {kFilterInvert, kFilterFlipH, kFilterFlipV, kFilterEqualize}) list.CreateFilter(kind);
  ASSERT_TRUE(list.SaveToFile(run.services.listPath.c_str()));
  CImageFiltersDlg dialog(nullptr, &run.services);
  RunWhileModal([&] { dialog.DoModal(); },
                [&](HWND window) {
                  WaitOpened(dialog);
                  HWND listView = GetDlgItem(window, IDC_FILTERS_LIST);
                  // Both rectangles are read before the drag, while the rows are still in their
                  // old places.
                  RECT first{}, third{};
                  ListView_GetItemRect(listView, 0, &first, LVIR_LABEL);
                  ListView_GetItemRect(listView, 2, &third, LVIR_LABEL);
                  const int previews = dialog.GetPreviewCount();
                  Drag(listView, Centre(first), Centre(third), 12);
                  WaitUntil([&] { return dialog.GetPreviewCount() > previews; }, "the preview at once after the drop");
                  EXPECT_EQ(Kinds(dialog),
                            (std::vector<uint32_t>{kFilterFlipH, kFilterInvert, kFilterFlipV, kFilterEqualize}));
                  // The row on screen must have moved along with the filter in the list.
                  EXPECT_EQ(Cell(window, 1, 0), "Invert Image");
                  Click(window, IDCANCEL);
                });
}

TEST_F(FiltersDialog, EscapeDuringThePreviewSkipsTheRunningFilter) {
  // Without automatic update no delayed preview can mix into the count of two that is awaited
  // below.
  run.services.autoUpdate = 0;
  run.services.imageWidth = 600;
  run.services.imageHeight = 400;
  FilterList list;
  CFilter_Despeckle* despeckle = static_cast<CFilter_Despeckle*>(list.GetAt(list.CreateFilter(kFilterDespeckle)));
  // The largest mask size there is. Together with the bigger image it gives the filter work to do
  // while Escape is waiting.
  despeckle->maskSize = 15;
  list.CreateFilter(kFilterInvert);
  ASSERT_TRUE(list.SaveToFile(run.services.listPath.c_str()));
  // With an interval of 0 the filter does not wait between its looks for Escape, so a short run
  // notices the key too. The setting is shared by the whole process and is put back at the end of
  // the test.
  kip::SetAbortPollInterval(0);
  CImageFiltersDlg dialog(nullptr, &run.services);
  RunWhileModal([&] { dialog.DoModal(); },
                [&](HWND window) {
                  WaitOpened(dialog);
                  ASSERT_NE(dialog.GetPreviewImage(), nullptr);
                  EXPECT_FALSE(HasDarkSpeck(dialog.GetPreviewImage())) << "despeckled, then inverted";
                  // Update now, with Escape typed behind it.
                  const HWND button = GetDlgItem(window, IDC_FILTERS_UPDATE_NOW);
                  // Posted instead of sent: a sent click would return after the preview was
                  // finished, too late for Escape. Messages posted from one thread to another keep
                  // their order, so the click is handled first and the key is in the queue while
                  // the filter runs.
                  PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_FILTERS_UPDATE_NOW, BN_CLICKED),
                               reinterpret_cast<LPARAM>(button));
                  PostMessageA(GetDlgItem(window, IDC_FILTERS_LIST), WM_KEYDOWN, VK_ESCAPE, 1);
                  // The preview is completed and counted although one of its filters was
                  // interrupted.
                  WaitUntil([&] { return dialog.GetPreviewCount() == 2; }, "the aborted preview");
                  Settle(window);
                  EXPECT_TRUE(IsWindowVisible(window)) << "Escape went to the preview, not to the dialog";
                  ASSERT_NE(dialog.GetPreviewImage(), nullptr);
                  // Escape ends the filter that is running, not the chain. The speck is still
                  // there because the despeckle did not count, and it is dark because the invert
                  // came after it.
                  EXPECT_TRUE(HasDarkSpeck(dialog.GetPreviewImage())) << "the despeckle was skipped, the invert ran";
                  Click(window, IDCANCEL);
                });
  kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
}

// Three dialogs run one after the other on the same services: Cancel, OK and an OK that fails.
// What the second finds in the file is what the first left there.
TEST_F(FiltersDialog, OkWritesTheListAndStaysOpenWhenTheFileCannotBeWritten) {
  FilterList list;
  list.CreateFilter(kFilterEqualize);
  ASSERT_TRUE(list.SaveToFile(run.services.listPath.c_str()));
  const std::string before = ReadFile(run.services.listPath);

  // Cancel after a change leaves the file as it was.
  {
    CImageFiltersDlg dialog(nullptr, &run.services);
    Prompts prompts;
    // The command asks before it deletes, so the answer is prepared along with the menu choice.
    prompts.AnswerNextBox(IDYES).ChooseNextMenu(CImageFiltersDlg::kDeleteAllFilters);
    RunWhileModal([&] { dialog.DoModal(); },
                  [&](HWND window) {
                    WaitOpened(dialog);
                    ClickLater(window, IDC_FILTERS_OPTIONS);
                    WaitUntil([&] { return Rows(window) == 0; }, "all deleted");
                    Click(window, IDCANCEL);
                  });
    // The rows were gone on screen, but the file keeps its bytes because the dialog works on its
    // own copy until OK.
    EXPECT_EQ(ReadFile(run.services.listPath), before);
  }
  // OK writes it.
  {
    CImageFiltersDlg dialog(nullptr, &run.services);
    Prompts prompts;
    // An invert filter has no parameters, so no options window is expected here, unlike with the
    // gamma filter above.
    prompts.ChooseNextMenu(CImageFiltersDlg::kAddFilterBase + kFilterInvert);
    RunWhileModal([&] { EXPECT_EQ(dialog.DoModal(), IDOK); },
                  [&](HWND window) {
                    WaitOpened(dialog);
                    ClickLater(window, IDC_FILTERS_OPTIONS);
                    WaitUntil([&] { return Rows(window) == 2; }, "added");
                    Click(window, IDOK);
                  });
    // The file is read by a separate list, so this checks what was written and not what the dialog
    // still held.
    FilterList saved;
    saved.LoadFromFile(run.services.listPath.c_str());
    ASSERT_EQ(saved.GetCount(), 2);
    EXPECT_EQ(saved.GetAt(1)->GetKind(), uint32_t{kFilterInvert});
    // One save in total: OK stored the settings, and the cancelled dialog before it did not.
    EXPECT_EQ(run.services.settingsSaved, 1);
    // OK also left the window rectangle in the services.
    EXPECT_FALSE(IsRectEmpty(&run.services.rect));
  }
  // A file that cannot be written: a warning, and the dialog stays.
  run.services.listPath = run.folder.File("missing\\WS_FILTER_Sevrin_QVDLL.DAT");
  CImageFiltersDlg dialog(nullptr, &run.services);
  Prompts prompts;
  prompts.AnswerNextBox(IDOK);
  // The result is IDCANCEL although OK was clicked first, which shows that the failed save did not
  // end the dialog.
  RunWhileModal([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); },
                [&](HWND window) {
                  WaitOpened(dialog);
                  Click(window, IDOK);
                  prompts.WaitForBoxes(1);
                  // Lets the dialog finish handling OK after the box, so that a late close would
                  // be seen by the next check.
                  Settle(window);
                  EXPECT_TRUE(IsWindowVisible(window)) << "still open after the failed save";
                  Click(window, IDCANCEL);
                });
  ASSERT_EQ(prompts.Boxes().size(), 1u);
  // The warning carries the text of the failed save, so the user learns the reason.
  EXPECT_NE(std::string(prompts.Boxes()[0].text).find("Unable to save the file"), std::string::npos)
      << prompts.Boxes()[0].text;
}

// First neither the test image nor a capture works, then both do, within the same open dialog.
TEST_F(FiltersDialog, TestImagesThatCannotBeReadOrCapturedAreReported) {
  run.services.imageReadable = false;
  CImageFiltersDlg dialog(nullptr, &run.services);
  Prompts prompts;
  prompts.AnswerEveryBox(IDOK);
  RunWhileModal([&] { dialog.DoModal(); },
                [&](HWND window) {
                  // This box appears while the dialog is still opening, so it is awaited before
                  // the first preview.
                  prompts.WaitForBoxes(1);
                  WaitOpened(dialog);
                  // The preview was counted, but there is no image to show.
                  EXPECT_EQ(dialog.GetPreviewImage(), nullptr);
                  ClickLater(window, IDC_FILTERS_CAPTURE);
                  prompts.WaitForBoxes(2);
                  EXPECT_EQ(ItemCount(window, IDC_FILTERS_TEST_IMAGES), 1) << "the box stays as it was";

                  // Changed while the dialog is open, so the second capture must ask the services
                  // again and not rely on what it found at the start.
                  run.services.imageReadable = true;
                  run.services.captureSucceeds = true;
                  const int previews = dialog.GetPreviewCount();
                  ClickLater(window, IDC_FILTERS_CAPTURE);
                  WaitUntil([&] { return ItemCount(window, IDC_FILTERS_TEST_IMAGES) == 2; }, "the new test image");
                  // The count alone is not enough here, because a preview without an image counts
                  // as well.
                  WaitUntil([&] { return dialog.GetPreviewCount() > previews && dialog.GetPreviewImage(); },
                            "its preview after the delay");
                  Click(window, IDCANCEL);
                });
  const std::vector<PromptRecord> boxes = prompts.Boxes();
  // The capture that succeeded adds no box to the two failures.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_STREQ(boxes[0].caption, "Unable To Read Calibration File");
  EXPECT_STREQ(boxes[1].caption, "Unable To Acquire Test Image");
  EXPECT_STREQ(boxes[1].text, "The acquisition was cancelled.");
}

}  // namespace
