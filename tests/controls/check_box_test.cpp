/*
 * Tests an owner-drawn check box that keeps its own state and draws it from a list of six small
 * images. Clicks, drags and keys go in as messages; state, capture, reported commands and single
 * pixels of the captured box are read back. The shared background manager must be filled before
 * the dialog opens and emptied after its window is destroyed, which the fixture does around each
 * test. Press and Release split a click in two, so that a test can look at the box while it is
 * held down.
 */
#include <gtest/gtest.h>

#include <string>

#include "ButtonsDialog.h"
#include "ControlPictures.h"
#include "ControlsTestResources.h"
#include "resources/ControlResources.h"
#include "support/KSPBackground.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// An uncommon shade: finding it in a captured box shows that the dialog's background arrived there
// and not a system colour.
const COLORREF kDialogBackground = RGB(236, 228, 200);

// All three channels must be low, which accepts the black caption and its darker edges but not the
// shadow grey of a usual colour scheme.
bool IsDark(COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; }
bool IsShadow(COLORREF c) { return static_cast<bool>(ColorNear(c, GetSysColor(COLOR_BTNSHADOW), 4)); }

class CheckBox : public ::testing::Test {
protected:
  void SetUp() override {
    // The dialogs' background, which the styling copies into each box.
    CKSPBackgroundBitmapManager::AddColorBackground(1, 0, kDialogBackground)->m_mode = CKSPBackground::kModeColor;
    // Opened only after the background is registered, since the styling has to find it there.
    ASSERT_TRUE(m_dialog.Open({690, 20}));
    m_box = m_dialog.m_hWnd;
    m_check = m_dialog.m_check.m_hWnd;
    m_size = ClientRect(m_check);
    // The image is 13 high and centred: in a box 17 high it starts at (17 - 13) / 2 = 2.
    m_imageTop = (m_size.bottom - 13) / 2;
  }
  void TearDown() override {
    // The dialog object outlives TearDown, so its window is destroyed by hand while the
    // backgrounds still exist. The manager is shared, and emptying it keeps this colour out of
    // later tests.
    m_dialog.DestroyWindow();
    CKSPBackgroundBitmapManager::RemoveAll();
  }

  POINT Inside() const { return Centre(m_size); }
  POINT Outside() const { return {m_size.right + 20, m_size.bottom / 2}; }
  // Inside the box, clear of the tick; and a pixel of the tick.
  POINT BoxInside() const { return {9, m_imageTop + 9}; }
  // The sample points count from the image's top and not from the box's, so they hold for any box
  // height.
  POINT Tick() const { return {3, m_imageTop + 6}; }
  void Press() {
    POINT in = Inside();
    PostMessageA(m_check, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(in.x, in.y));
    // Returns with the button still down, so each Press needs a Release before the next step.
    WaitUntil([&] { return m_dialog.m_check.m_bTracking != FALSE; }, "the box pressed");
  }
  void Release(POINT at) {
    // Takes the point from the caller: inside completes a click, outside calls it off.
    PostMessageA(m_check, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    WaitUntil([&] { return !m_dialog.m_check.m_bTracking; }, "the press ended");
  }

  ButtonsDialog m_dialog;
  HWND m_box = nullptr;
  HWND m_check = nullptr;
  RECT m_size{};
  int m_imageTop = 0;
};

TEST_F(CheckBox, StyledWithTheModuleImagesTheDialogBackgroundAndBlackText) {
  // Three looks, each with an unchecked and a checked image.
  EXPECT_EQ(m_dialog.m_check.m_imageList.GetImageCount(), 6);
  EXPECT_EQ(m_dialog.m_check.m_nImageWidth, 13);
  EXPECT_EQ(m_dialog.m_check.m_nImageHeight, 13);
  EXPECT_EQ(m_dialog.m_check.m_textColor, 0u);
  EXPECT_EQ(m_dialog.m_check.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW))
      << "the dialog's check box became owner-drawn";
  const Picture picture = CaptureClient(m_check);
  EXPECT_TRUE(PixelNear(picture, {m_size.right - 2, 1}, kDialogBackground, 2));
  // Starts at 16 to leave out the image, which is 13 wide and has dark pixels of its own.
  EXPECT_TRUE(AnyPixel(picture, {16, 0, m_size.right, m_size.bottom}, IsDark)) << "the caption";
  EXPECT_TRUE(PixelNear(picture, {0, m_imageTop}, GetSysColor(COLOR_BTNSHADOW), 2)) << "the box's outer edge";
  SaveScreen(m_box, "dialog");

  // One of the two bitmaps exists, so this shows that a half-successful load also leaves the list
  // empty, and that the earlier images are gone.
  EXPECT_FALSE(m_dialog.m_check.LoadCheckImages(IDB_MISSING, IDB_CHECK_BOX_UNCHECKED, 0xFFFF00));
  EXPECT_EQ(m_dialog.m_check.m_imageList.GetImageCount(), 0) << "no half-made list";
  // Checked and without images, the box must still draw its background.
  m_dialog.m_check.SetCheck(1);
  EXPECT_TRUE(PixelNear(CaptureClient(m_check), {m_size.right - 2, 1}, kDialogBackground, 2)) << "drawn without images";
}

TEST_F(CheckBox, ImageShowsTheStateAndTheLook) {
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct Case {
    int state;
    const char* look;
    // Two images to each look, with the state added: pressed and checked is 2 + 1 = 3, disabled
    // and unchecked 4 + 0 = 4.
    int index;
    COLORREF inside;
    COLORREF tick;
  };
  const Case cases[] = {
      {0, "normal", 0, window, window},
      {1, "normal", 1, window, GetSysColor(COLOR_BTNTEXT)},
      {0, "pressed", 2, face, face},
      {1, "pressed", 3, face, GetSysColor(COLOR_BTNTEXT)},
      {0, "disabled", 4, face, face},
      {1, "disabled", 5, face, GetSysColor(COLOR_BTNSHADOW)},
  };
  for (const Case& c : cases) {
    const std::string look = c.look;
    SCOPED_TRACE(look + (c.state ? " checked" : " unchecked"));
    m_dialog.m_check.SetCheck(c.state);
    if (look == "pressed") Press();
    if (look == "disabled") m_dialog.m_check.EnableWindow(FALSE);
    EXPECT_EQ(m_dialog.m_check.ImageIndex(), c.index);
    const Picture picture = CaptureClient(m_check);
    // The inside tells normal from pressed, and the tick tells checked from unchecked. Without a
    // tick both points have the same colour.
    EXPECT_TRUE(PixelNear(picture, BoxInside(), c.inside, 2));
    EXPECT_TRUE(PixelNear(picture, Tick(), c.tick, 2));
    if (look == "disabled") {
      EXPECT_TRUE(AnyPixel(picture, {16, 0, m_size.right, m_size.bottom}, IsShadow)) << "embossed caption";
    }
    SaveScreen(m_check, "check_" + look + (c.state ? "_checked" : "_unchecked"));
    // Released outside, because a release inside would count as a click and change the state under
    // test.
    if (look == "pressed") Release(Outside());
    if (look == "disabled") m_dialog.m_check.EnableWindow(TRUE);
    EXPECT_EQ(m_dialog.m_check.m_nState, c.state) << "looks change no state";
  }
  Focus(m_box, IDC_CHECK);
  SaveScreen(m_check, "check_focused");
}

TEST_F(CheckBox, ClickThatEndsInsideMovesTheStateOnAndTellsTheParentOnce) {
  // The code 0 is BN_CLICKED, so the parent hears the same as from a standard button.
  const Command click{IDC_CHECK, 0, m_check};
  Click(m_box, IDC_CHECK);
  EXPECT_EQ(m_dialog.m_check.m_nState, 1);
  EXPECT_EQ(CheckState(m_box, IDC_CHECK), BST_CHECKED) << "the standard query sees the same state";
  EXPECT_EQ(CommandsOf(m_dialog, IDC_CHECK), std::vector<Command>{click});
  Click(m_box, IDC_CHECK);
  EXPECT_EQ(m_dialog.m_check.m_nState, 0);
  EXPECT_EQ(CommandsOf(m_dialog, IDC_CHECK).size(), 2u);

  m_dialog.m_commands.clear();
  // The state goes from 0 to 1 and back to 0, so only the two commands prove that both clicks
  // counted.
  DoubleClickAt(m_check, Inside());
  EXPECT_EQ(m_dialog.m_check.m_nState, 0) << "a double click is two clicks";
  EXPECT_EQ(CommandsOf(m_dialog, IDC_CHECK), (std::vector<Command>{click, click}));
}

TEST_F(CheckBox, PressFollowsThePointerAndOnlyAReleaseInsideCounts) {
  Drag(m_check, Inside(), Outside());
  EXPECT_EQ(m_dialog.m_check.m_nState, 0);
  EXPECT_TRUE(CommandsOf(m_dialog, IDC_CHECK).empty());
  EXPECT_FALSE(m_dialog.m_check.m_bPressed);
  // A capture kept after the release would go on drawing the mouse messages of other windows to
  // the box.
  EXPECT_NE(GetCapture(), m_check) << "the mouse is given back";

  Press();
  EXPECT_EQ(GetCapture(), m_check);
  // Tracking and pressed are separate: the capture lasts until the release, while m_bPressed
  // follows the pointer in and out.
  MoveTo(m_check, Outside(), kNoModifiers);
  EXPECT_FALSE(m_dialog.m_check.m_bPressed) << "outside: not pressed";
  // The window colour inside the box shows that the normal image was drawn again, not merely that
  // the flag changed.
  EXPECT_TRUE(PixelNear(CaptureClient(m_check), BoxInside(), GetSysColor(COLOR_WINDOW), 2));
  MoveTo(m_check, Inside(), kNoModifiers);
  EXPECT_TRUE(m_dialog.m_check.m_bPressed) << "back inside: pressed again";
  Release(Inside());
  EXPECT_EQ(m_dialog.m_check.m_nState, 1);
  EXPECT_EQ(CommandsOf(m_dialog, IDC_CHECK).size(), 1u);
}

TEST_F(CheckBox, SpaceBarMovesTheStateOnLikeAClick) {
  Focus(m_box, IDC_CHECK);
  PressKey(m_check, VK_SPACE);
  EXPECT_EQ(m_dialog.m_check.m_nState, 1);
  EXPECT_EQ(CommandsOf(m_dialog, IDC_CHECK), (std::vector<Command>{Command{IDC_CHECK, BN_CLICKED, m_check}}));
}

TEST_F(CheckBox, SetCheckTakesAStateBeyondTheCountAsCheckedAndGivesThePreviousOne) {
  // The return value is the state before the call: 0 here, and 1 for the next call, since 5 was
  // stored as 1.
  EXPECT_EQ(m_dialog.m_check.SetCheck(5), 0);
  EXPECT_EQ(m_dialog.m_check.m_nState, 1);
  EXPECT_EQ(m_dialog.m_check.SetCheck(0), 1);
  EXPECT_EQ(m_dialog.m_check.m_nState, 0);
  EXPECT_TRUE(CommandsOf(m_dialog, IDC_CHECK).empty()) << "setting is no user action";
}

TEST_F(CheckBox, ShortBoxShowsTheMiddleRowsOfTheImage) {
  const HWND flat = m_dialog.m_flat.m_hWnd;
  const int height = ClientRect(flat).bottom;
  // Guards the test: in a box of full height no image row would be cut off.
  ASSERT_LT(height, 13);
  // A box 9 high cuts two rows at the top, (13 - 9) / 2 = 2; one 10 high cuts one, and one 12 high
  // cuts none.
  const int firstRow = (13 - height) / 2;
  // Column 6 passes through the outer edge in row 0, the black inner edge in row 1 and the inside
  // below, so the colour tells which row came out on top.
  const COLORREF expected = firstRow == 0   ? GetSysColor(COLOR_BTNSHADOW)
                            : firstRow == 1 ? RGB(0, 0, 0)
                                            : GetSysColor(COLOR_WINDOW);
  EXPECT_TRUE(PixelNear(CaptureClient(flat), {6, 0}, expected, 2)) << "image row " << firstRow << " at the top";
  SaveScreen(flat, "short_box");
}

TEST_F(CheckBox, MultilineCaptionWraps) {
  const HWND box = m_dialog.m_multiline.m_hWnd;
  const RECT size = ClientRect(box);
  const Picture picture = CaptureClient(box);
  // One line alone could not put dark pixels into both halves. The lower half starts two pixels
  // down, to leave a margin around the middle.
  EXPECT_TRUE(AnyPixel(picture, {16, 0, size.right, size.bottom / 2}, IsDark));
  EXPECT_TRUE(AnyPixel(picture, {16, size.bottom / 2 + 2, size.right, size.bottom}, IsDark)) << "a second line";
  SaveScreen(box, "multiline");
}

}  // namespace
