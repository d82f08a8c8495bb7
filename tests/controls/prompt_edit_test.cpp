/*
 * Checks the grey cue that an empty edit control paints, by measuring pixels as well as reading
 * the window text. EditDialog opens a dialog with two edits, subclasses the first and leaves the
 * focus in the second. The tests then change text, focus, state or cue and mostly call Shown,
 * which lets pending painting happen and returns the ink that stands out from the background.
 */
#include <gtest/gtest.h>

#include <string>

#include "InMemoryDialog.h"
#include "PictureInk.h"
#include "controls/KCTRLPEdit.h"
#include "uikit/UiKit.h"

namespace {

using uikit::CaptureClient;
using uikit::Picture;
using uikit::SaveScreen;

constexpr WORD kName = 200;
constexpr WORD kOther = 201;
const COLORREF kCueGrey = RGB(0xC0, 0xC0, 0xC0);
const char kCue[] = "Enter the patient's name";

struct EditDialog {
  EditDialog() : dialogTemplate("Prompt edit", 200, 80) {
    dialogTemplate
        .Add(DialogTemplate::kEdit, "", kName, 10, 10, 150, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
        .Add(DialogTemplate::kEdit, "", kOther, 10, 40, 150, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
    edit.SetCueText(kCue);  // kept before there is a window
    EXPECT_TRUE(dialog.Open(dialogTemplate));
    EXPECT_TRUE(edit.SubclassDlgItem(kName, &dialog));
    // The focus starts in the other edit, so that the first click on the tested edit is a real
    // focus change. Taking the notifications away here lets the later counts start from nothing.
    uikit::Focus(dialog, kOther);
    dialog.TakeNotifications();
  }
  // What the edit shows once it has painted whatever is pending.
  Ink Shown() {
    edit.UpdateWindow();
    const Picture picture = CaptureClient(edit);
    // Sampled near the bottom right corner, away from the text, and again on each call because the
    // background may change with the edit's state. A cue of 0xC0 on white differs by 63 per
    // channel, so a tolerance of 24 still leaves it as ink.
    background = picture.At(picture.width - 2, picture.height - 2);
    return FindInk(picture, NotNear(background, 24));
  }

  DialogTemplate dialogTemplate;
  TestDialog dialog;
  CKCTRLPEdit edit;
  COLORREF background = 0;
};

// The long cue reaches past x = 60, while a single typed letter must end before 30, so the letter
// cannot pass for the cue.
bool IsCue(const Ink& ink) { return ink.count > 20 && ink.right > 60; }

TEST(PromptEdit, TheCueShowsOnlyWhileEmptyAndEveryChangeAndFocusMoveRepaints) {
  EditDialog box;
  Ink ink = box.Shown();
  SaveScreen(box.dialog, "normal");
  ASSERT_TRUE(IsCue(ink));
  EXPECT_GE(GetRValue(ink.darkest), 0xB0) << "light grey, not text";
  EXPECT_EQ(uikit::Text(box.dialog, kName), "") << "the cue is no text of the edit";

  uikit::ClickAt(box.edit, uikit::Centre(uikit::ClientRect(box.edit)));
  EXPECT_EQ(uikit::FocusOf(box.dialog), box.edit.m_hWnd);
  EXPECT_EQ(box.dialog.CountOf(kName, EN_SETFOCUS), 1) << "the owner still hears of the focus";
  EXPECT_TRUE(IsCue(box.Shown())) << "shown while focused and empty";
  SaveScreen(box.dialog, "focused");

  uikit::Type(box.edit, "R");
  EXPECT_EQ(uikit::Text(box.dialog, kName), "R");
  EXPECT_EQ(box.dialog.CountOf(kName, EN_CHANGE), 1);
  ink = box.Shown();
  EXPECT_FALSE(IsCue(ink)) << "gone with the first character";
  EXPECT_LT(ink.right, 30);
  SaveScreen(box.dialog, "typed");

  uikit::PressKey(box.edit, VK_BACK);
  EXPECT_EQ(uikit::Text(box.dialog, kName), "");
  EXPECT_EQ(box.dialog.CountOf(kName, EN_CHANGE), 2);
  EXPECT_TRUE(IsCue(box.Shown())) << "back when the edit is empty again";

  const RECT other = uikit::RectInParent(box.dialog.GetDlgItem(kOther));
  uikit::ClickAt(box.dialog, POINT{other.left + 4, other.bottom + 12});
  EXPECT_EQ(uikit::FocusOf(box.dialog), box.edit.m_hWnd) << "a click beside the controls leaves the focus";
  EXPECT_EQ(box.dialog.CountOf(kName, EN_KILLFOCUS), 0);

  uikit::Focus(box.dialog, kOther);
  EXPECT_EQ(box.dialog.CountOf(kName, EN_KILLFOCUS), 1);
  EXPECT_TRUE(IsCue(box.Shown()));

  uikit::SetText(box.dialog, kName, "Bella");
  EXPECT_FALSE(IsCue(box.Shown())) << "a text set by the program hides it too";
}

TEST(PromptEdit, ADisabledOrReadOnlyEditShowsTheCueInMidGrey) {
  EditDialog box;
  struct Case {
    const char* state;
    void (*apply)(CKCTRLPEdit&);
    int grey;
  };
  // The order matters: the second case undoes the first, so that the third sees read-only alone.
  const Case cases[] = {
      {"disabled", [](CKCTRLPEdit& e) { e.EnableWindow(FALSE); }, 0x80},
      {"enabled_again", [](CKCTRLPEdit& e) { e.EnableWindow(TRUE); }, 0xC0},
      {"read_only", [](CKCTRLPEdit& e) { e.SetReadOnly(TRUE); }, 0x80},
  };
  for (const Case& c : cases) {
    c.apply(box.edit);
    box.edit.Invalidate(TRUE);
    const Ink ink = box.Shown();
    if (std::string(c.state) != "enabled_again") SaveScreen(box.dialog, c.state);
    ASSERT_TRUE(IsCue(ink)) << c.state;
    // The tolerance of 24 accepts 0x68 to 0x98 for the mid grey and 0xA8 to 0xD8 for the light
    // one. The ranges do not overlap, so the wrong grey fails.
    EXPECT_NEAR(GetRValue(ink.darkest), c.grey, 0x18) << c.state;
  }
}

TEST(PromptEdit, ANewCueOrColourIsShownAtOnce) {
  EditDialog box;
  const Ink before = box.Shown();
  box.edit.SetCueText("Dog");
  const Ink shorter = box.Shown();
  EXPECT_LT(shorter.right, before.right - 40);

  // Writing the field cannot invalidate the window by itself; the SetCueText that follows has to
  // bring the repaint.
  box.edit.m_cueColor = RGB(255, 0, 0);
  box.edit.SetCueText("Species");
  box.edit.UpdateWindow();
  EXPECT_GT(FindInk(CaptureClient(box.edit), Near(RGB(255, 0, 0), 60)).count, 10);

  box.edit.SetCueText("");
  EXPECT_EQ(box.Shown().count, 0) << "no cue, nothing drawn";
  // A null pointer counts as an empty cue.
  box.edit.SetCueText(nullptr);
  EXPECT_TRUE(box.edit.m_cueText.IsEmpty());
}

}  // namespace
