/*
 * Opens run-time built dialogs on a real desktop and measures, types into and closes them as a
 * user would. One test builds a dialog piece by piece; the others go through the keyword prompt,
 * which blocks its caller until it is closed. For that reason the prompt runs in one lambda while
 * a second lambda finds the box by its title, checks it and must close it. What the prompt
 * returned and what it wrote through the row pointers is checked once it has gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "controls/KCTRLPBitmapButton.h"
#include "controls/KCTRLPColorStatic.h"
#include "controls/KCTRLPEdit.h"
#include "controls/KCTRLPInformationBox.h"
#include "controls/KCTRLPOnTheFlyDialog.h"
#include "imaging/KIPGradientBitmap.h"
#include "resources/ControlResources.h"
#include "resources/DialogResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

constexpr UINT kKeywordsEdit = 100;
// The prompt is never handed this number: it has to equal the id the prompt itself gives its
// information box, or the lookups by id find nothing.
constexpr UINT kInfoBox = 1001;
constexpr COLORREF kInfoKey = RGB(0xFF, 0x00, 0xFF);
constexpr COLORREF kButtonKey = RGB(0xC0, 0xC0, 0xC0);
// Also the key by which the open prompt is found, so no other top-level window may carry this
// title while the tests run.
const char* const kTitle = "Apply To Hardware Keywords";
const char* const kMessage =
    "Please specify the hardware keywords for the hardware that will apply this 'Smooth' filter.\n\n"
    "Possible values are: Dorarer; Plate Scanner";

// The filters dialog's keyword prompt, with the rows given.
bool ShowKeywordPrompt(CWnd* parent, std::initializer_list<OnTheFlyPromptRow> rows) {
  // RECT holds the wanted window, 600 pixels wide; its height of 100 is not final, as the box
  // alone reaches down to 125 and the buttons come below it.
  InstallGradientImageMaker();  // as the application does at start-up
  return ShowOnTheFlyPrompt(parent, kTitle, kMessage, IDB_INFORMATION_BOX, kInfoKey, RECT{0, 0, 600, 100}, 125,
                            IDB_BUTTON_OK, kButtonKey, IDB_BUTTON_CANCEL, kButtonKey, rows);
}

Match PromptWindow() { return Match::Dialog().Title(kTitle); }

HWND Child(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// The label of the row whose edit is given: the colour static beside it.
HWND LabelBeside(HWND dialog, HWND edit) {
  // Both rectangles are in the dialog's client coordinates, so equal tops mean the same row. The
  // id alone would not do: with two rows, two labels carry it.
  RECT editRect = RectInParent(edit);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgCtrlID(child) == CKCTRLPOnTheFlyDialogControl_EditBox::kLabelId &&
        RectInParent(child).top == editRect.top)
      return child;
  // A row without a label gives null, which callers check before they measure.
  return nullptr;
}

TEST(OnTheFlyDialog, TheTemplateGivesPlaceSizeStyleAndTitle) {
  ParentWindow parent;
  CKCTRLPOnTheFlyDialog dialog;
  // Made before the window: created when the dialog initialises.
  dialog.AddBitmapButton(IDOK, "OK", IDB_BUTTON_OK, kButtonKey, CRect(10, 10, 110, 40));
  // The box spans the client width, which does not exist yet. The refused call also leaves no
  // record behind, as the count further down shows.
  EXPECT_EQ(dialog.AddTopInfoBox(kInfoBox, "Caption", "", 0, 0xFFFFFFFF, 60), nullptr) << "no window yet";
  ASSERT_TRUE(dialog.CreateOnTheFly(CRect(10, 20, 210, 120), "Run-time dialog", &parent.dialog));

  // Masking first lets the window have further style bits; just the default ones must be present.
  EXPECT_EQ(dialog.GetStyle() & CKCTRLPOnTheFlyDialog::kDefaultStyle, CKCTRLPOnTheFlyDialog::kDefaultStyle);
  EXPECT_EQ(dialog.GetExStyle() & WS_EX_TOOLWINDOW, 0u);
  EXPECT_EQ(Text(dialog), "Run-time dialog");
  EXPECT_TRUE(dialog.IsWindowVisible());
  // The rectangle is in dialog units, whose pixel size depends on the dialog's font, so the dialog
  // does the conversion. Left and top are scaled too, hence the differences: 200 by 100 units.
  RECT units{10, 20, 210, 120};
  MapDialogRect(dialog, &units);
  RECT client = ClientRect(dialog);
  EXPECT_EQ(client.right, units.right - units.left) << "the template's size in dialog units";
  EXPECT_EQ(client.bottom, units.bottom - units.top);
  HWND ok = Child(dialog, IDOK);
  ASSERT_NE(ok, nullptr) << "the record made before the window has its window";
  EXPECT_EQ(RectInParent(ok), CRect(10, 10, 110, 40));
  EXPECT_EQ(Text(dialog, IDOK), "OK");
  // FromHandlePermanent gives back just objects attached to the handle, never a temporary wrapper,
  // so the cast proves that the window belongs to a real bitmap button object.
  EXPECT_NE(dynamic_cast<CKCTRLPBitmapButton*>(CWnd::FromHandlePermanent(ok)), nullptr);

  // Added now, created at once.
  auto* edit = dialog.AddEditBox(kKeywordsEdit, "Name:", "cue", CRect(0, 50, 300, 72), nullptr, FALSE, TRUE);
  ASSERT_NE(edit->m_pEdit, nullptr);
  EXPECT_TRUE(edit->m_pEdit->GetStyle() & ES_PASSWORD);
  EXPECT_TRUE(edit->m_pEdit->GetExStyle() & WS_EX_CLIENTEDGE);
  // The label takes the left third, the edit the rest less 5 pixels.
  EXPECT_EQ(RectInParent(edit->m_pLabel->m_hWnd), CRect(5, 50, 98, 72));
  // With a width of 300 a third is 100, where the edit starts, and 300 - 5 = 295 is where it ends.
  // The label runs from 5 to 98, which leaves 2 pixels between them.
  EXPECT_EQ(RectInParent(edit->m_pEdit->m_hWnd), CRect(100, 50, 295, 72));
  auto* top = dialog.AddTopInfoBox(kInfoBox, "Caption", "", 0, 0xFFFFFFFF, 60);
  ASSERT_NE(top, nullptr);
  // The 60 is the lower edge and not the height: the box runs from 5 to 60.
  EXPECT_EQ(RectInParent(top->m_pInfoBox->m_hWnd), CRect(5, 5, client.right - 5, 60))
      << "across the top, 5 pixels in";
  // Button, edit row and information box. The label and its edit share one record.
  EXPECT_EQ(dialog.GetRecordCount(), 3);

  SetWindowTextA(dialog, "");
  CKCTRLPOnTheFlyDialog untitled;
  // An empty title must neither stop the creation nor leave other text in the caption.
  ASSERT_TRUE(untitled.CreateOnTheFly(CRect(0, 0, 100, 50), "", &parent.dialog));
  EXPECT_EQ(Text(untitled), "");
}

TEST(OnTheFlyDialog, APromptWithARowLaysOutBoxRowAndButtons) {
  ParentWindow parent;
  CString keywords = "Dorarer";
  bool accepted = false;
  RunWhileModal([&] { accepted = ShowKeywordPrompt(&parent.dialog, {{"Apply To Hardware:", kKeywordsEdit,
                                                                     "Sample1; Sample2", &keywords}}); },
                [&](HWND box) {
                  EXPECT_FALSE(IsWindowEnabled(parent.dialog)) << "the parent waits for the prompt";
                  RECT client = ClientRect(box);
                  // The 600 counts the borders as well, so the positions below are taken from the
                  // narrower client area instead.
                  EXPECT_EQ(ScreenRect(box).right - ScreenRect(box).left, 600) << "the width in pixels";
                  HWND info = Child(box, kInfoBox), edit = Child(box, kKeywordsEdit);
                  HWND ok = Child(box, IDOK), cancel = Child(box, IDCANCEL);
                  ASSERT_TRUE(info && edit && ok && cancel);
                  HWND label = LabelBeside(box, edit);
                  ASSERT_NE(label, nullptr);
                  RECT infoRect = RectInParent(info), editRect = RectInParent(edit);
                  RECT okRect = RectInParent(ok), cancelRect = RectInParent(cancel);
                  EXPECT_EQ(infoRect, CRect(5, 5, client.right - 5, 125));
                  // The box ends at 125, so the row starts at 145.
                  EXPECT_EQ(editRect.top, infoRect.bottom + 20) << "the row 20 pixels below the box";
                  EXPECT_EQ(RectInParent(label).top, editRect.top);
                  EXPECT_LT(RectInParent(label).right, editRect.left) << "label left of the edit";
                  EXPECT_EQ(cancelRect.right, client.right - 5);
                  EXPECT_EQ(cancelRect.bottom, client.bottom - 5);
                  EXPECT_EQ(okRect.right, cancelRect.left - 5) << "OK left of Cancel";
                  EXPECT_EQ(okRect.bottom, cancelRect.bottom);
                  EXPECT_EQ(okRect.right - okRect.left, 125);
                  EXPECT_EQ(okRect.bottom - okRect.top, 50);
                  EXPECT_GT(okRect.top, editRect.bottom) << "the buttons below the row";
                  EXPECT_EQ(Text(box, kKeywordsEdit), "Dorarer");
                  EXPECT_EQ(Text(label), "Apply To Hardware:");
                  EXPECT_EQ(FocusOf(box), edit) << "the first edit has the focus";
                  // Centred over the parent.
                  RECT parentRect = ScreenRect(parent.dialog), placed = ScreenRect(box);
                  // Halving an odd sum drops half a pixel, hence the tolerance of 1.
                  EXPECT_NEAR((placed.left + placed.right) / 2, (parentRect.left + parentRect.right) / 2, 1);
                  SaveScreen(box, "row");
                  // A cue text can show only in an empty edit, so the text goes before the second
                  // picture.
                  SetText(box, kKeywordsEdit, "");
                  SaveScreen(box, "cue_text");
                  Click(box, IDCANCEL);
                },
                PromptWindow());
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(IsWindowEnabled(parent.dialog)) << "enabled again";
  // Without such a window FindWindowA returns null, for which IsWindow is false.
  EXPECT_FALSE(IsWindow(FindWindowA(nullptr, kTitle))) << "destroyed when the prompt returns";
}

TEST(OnTheFlyDialog, OkStoresTheValuesAndEveryOtherWayOutLeavesThem) {
  // One way to close the prompt, with the result expected both from the call and for the caller's
  // strings.
  struct Case {
    const char* way;
    std::function<void(HWND)> close;
    bool accepted;
  } cases[] = {
      {"OK", [](HWND box) { Click(box, IDOK); }, true},
      {"Enter", [](HWND box) { PressKeyAtFocus(box, VK_RETURN); }, true},
      {"Cancel", [](HWND box) { Click(box, IDCANCEL); }, false},
      {"Escape", [](HWND box) { PressKeyAtFocus(box, VK_ESCAPE); }, false},
      {"close box", [](HWND box) { PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
  };
  for (const Case& c : cases) {
    ParentWindow parent;
    CString first = "Dorarer", second = "Lab";
    // Starts as the opposite of what is expected, so the check passes only if the prompt's result
    // really arrives.
    bool accepted = !c.accepted;
    RunWhileModal(
        [&] {
          accepted = ShowKeywordPrompt(&parent.dialog, {{"Apply To Hardware:", kKeywordsEdit, "Sample1; Sample2", &first},
                                                        {"Exclude Hardware:", kKeywordsEdit + 1, "", &second},
                                                        {nullptr, 0, nullptr, nullptr},
                                                        {"Never shown:", kKeywordsEdit + 2, "", &second}});
        },
        [&](HWND box) {
          EXPECT_EQ(Child(box, kKeywordsEdit + 2), nullptr) << "rows end at a null label";
          HWND edit = Child(box, kKeywordsEdit), next = Child(box, kKeywordsEdit + 1);
          EXPECT_EQ(RectInParent(next).top, RectInParent(edit).bottom + 5) << "5 pixels between rows";
          // The caret goes behind "Dorarer" and any selection is dropped; typing then appends
          // instead of replacing.
          PressKey(edit, VK_END);
          Type(edit, "; Plate Scanner");
          SetText(box, kKeywordsEdit + 1, "Clinic 2");
          // Enter and Escape are sent to whatever has the focus, so it is put on a known edit
          // before the way out is tried.
          Focus(box, kKeywordsEdit);
          if (std::string(c.way) == "OK") SaveScreen(box, "two_rows_typed");
          c.close(box);
        },
        PromptWindow());
    EXPECT_EQ(accepted, c.accepted) << c.way;
    // The edits were changed in each case, so the old strings after Cancel, Escape or the close
    // box show that nothing is copied before OK.
    EXPECT_EQ(first, c.accepted ? "Dorarer; Plate Scanner" : "Dorarer") << c.way;
    EXPECT_EQ(second, c.accepted ? "Clinic 2" : "Lab") << c.way;
    EXPECT_TRUE(IsWindowEnabled(parent.dialog)) << c.way;
  }
}

TEST(OnTheFlyDialog, WithoutRowsOnlyTheBoxAndTheButtonsShowAndOkHasTheFocus) {
  ParentWindow parent;
  bool accepted = false;
  RunWhileModal([&] { accepted = ShowKeywordPrompt(&parent.dialog, {}); },
                [&](HWND box) {
                  std::vector<int> ids;
                  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                    ids.push_back(GetDlgCtrlID(child));
                  // The walk yields the children in z-order, which is not under test; sorting
                  // gives IDOK 1, IDCANCEL 2, then 1001.
                  std::sort(ids.begin(), ids.end());
                  EXPECT_EQ(ids, (std::vector<int>{IDOK, IDCANCEL, static_cast<int>(kInfoBox)}));
                  EXPECT_EQ(FocusOf(box), Child(box, IDOK));
                  RECT client = ClientRect(box), ok = RectInParent(Child(box, IDOK));
                  EXPECT_GT(ok.top, RectInParent(Child(box, kInfoBox)).bottom) << "below the box";
                  // The window has grown beyond the 100 asked for, or the buttons below the box
                  // would be cut off.
                  EXPECT_LE(ok.bottom, client.bottom);
                  SaveScreen(box, "no_rows");
                  Click(box, IDOK);
                },
                PromptWindow());
  EXPECT_TRUE(accepted);
}

TEST(OnTheFlyDialog, TheButtonCaptionsStayUntranslated) {
  // Each text checked below has an entry here, so finding it unchanged means the prompt did not
  // look it up.
  TranslationTable table({{"OK", "Jawohl"}, {"Cancel", "Abbrechen"}, {"Apply To Hardware:", "Anwenden auf:"}});
  ParentWindow parent;
  CString keywords;
  RunWhileModal([&] { ShowKeywordPrompt(&parent.dialog, {{"Apply To Hardware:", kKeywordsEdit, "", &keywords}}); },
                [&](HWND box) {
                  EXPECT_EQ(Text(box, IDOK), "OK");
                  EXPECT_EQ(Text(box, IDCANCEL), "Cancel");
                  EXPECT_EQ(Text(LabelBeside(box, Child(box, kKeywordsEdit))), "Apply To Hardware:")
                      << "the caller translates what it passes";
                  Click(box, IDCANCEL);
                },
                PromptWindow());
}

TEST(OnTheFlyDialog, APromptOverAnAlreadyDisabledParentLeavesItDisabled) {
  ParentWindow parent;
  // The prompt has to restore the state it found; simply enabling the parent at the end would fail
  // here.
  parent.dialog.EnableWindow(FALSE);
  RunWhileModal([&] { ShowKeywordPrompt(&parent.dialog, {}); }, [](HWND box) { Click(box, IDOK); },
                PromptWindow());
  EXPECT_FALSE(IsWindowEnabled(parent.dialog));
}

// As a worker thread may ask, with no window to open it over: the rows are
// measured on the prompt itself.
TEST(OnTheFlyDialog, APromptWithoutAParentOnAWorkerThread) {
  CString keywords = "Dorarer";
  bool accepted = false;
  // The prompt blocks the worker and not the test, so the test drives it directly from its own
  // thread.
  WorkerThread worker([&] {
    accepted = ShowKeywordPrompt(nullptr, {{"Apply To Hardware:", kKeywordsEdit, "", &keywords}});
  });
  // Narrowed to the worker's thread, so a prompt of the same title elsewhere cannot match.
  HWND box = worker.WaitForWindow(PromptWindow().Thread(worker.Id()));
  ASSERT_NE(box, nullptr);
  RECT edit = RectInParent(Child(box, kKeywordsEdit));
  EXPECT_GE(edit.bottom - edit.top, 14) << "a row tall enough for its text";
  SaveScreen(box, "no_parent");
  SetText(box, kKeywordsEdit, "Plate Scanner");
  Click(box, IDOK);
  // The worker writes both results as the prompt returns; reading them before it has ended would
  // be a race.
  worker.WaitEnd();
  EXPECT_TRUE(accepted);
  EXPECT_EQ(keywords, "Plate Scanner");
}

}  // namespace
