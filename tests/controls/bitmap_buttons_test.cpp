/*
 * Drives owner-drawn picture buttons in a live dialog with window messages, then judges them by
 * captured pixels, queried state and the commands the dialog recorded. The fixture opens a fresh
 * dialog for each test, so a bitmap dropped or a hot colour changed in one does not reach the
 * next. The expected icon positions follow from a 32 pixel square icon, a gap of 5 and the
 * caption's measured width. Input takes effect through the message queue, so the hover and press
 * tests wait for the state to arrive before they capture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ButtonsDialog.h"
#include "ControlPictures.h"
#include "ControlsTestResources.h"
#include "resources/ControlResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// The cast turns ColorNear's result into a plain bool, so that the function can serve as the pixel
// predicate given to AnyPixel.
bool IsShadow(COLORREF c) { return static_cast<bool>(ColorNear(c, GetSysColor(COLOR_BTNSHADOW), 4)); }
// Red must lead both other channels by more than 60: RGB(200, 130, 130) passes, RGB(190, 130, 130)
// does not. Greys and white have equal channels and fail.
bool IsReddish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60; }

class BitmapButtons : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the tests may use the handles
    // without checking them.
    ASSERT_TRUE(m_dialog.Open({690, 20}));
    m_box = m_dialog.m_hWnd;
  }

  // The caption's width in the button's font, as the layout measures it.
  static int CaptionWidth(HWND button) {
    CClientDC dc(button);
    // A new device context holds the system font, so the button's own font must be selected or the
    // width would not match the drawn caption. Declared after dc, this object is destroyed before
    // the context is released.
    CDCSelection font(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(button, WM_GETFONT, 0, 0)));
    return dc.GetTextExtent(Text(button).c_str(), static_cast<int>(Text(button).size())).cx;
  }

  ButtonsDialog m_dialog;
  HWND m_box = nullptr;
};

TEST_F(BitmapButtons, BitmapButtonIsAlwaysOwnerDrawnAndLoadsItsBitmap) {
  // The button type is a number in the low style bits, not a flag, so it is masked out and
  // compared as a whole.
  EXPECT_EQ(m_dialog.m_bitmap.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW))
      << "made as a plain push button";
  EXPECT_TRUE(m_dialog.m_bitmap.HasBitmap());
  // A failed load also drops the bitmap held before: HasBitmap was true just above and is false
  // afterwards.
  EXPECT_FALSE(m_dialog.m_bitmap.LoadBitmapById(IDB_MISSING, 0xFFFFFFFF));
  EXPECT_FALSE(m_dialog.m_bitmap.HasBitmap());
  EXPECT_TRUE(m_dialog.m_bitmap.LoadBitmapById(IDB_BUTTON_CANCEL, RGB(255, 255, 255)));
  EXPECT_TRUE(m_dialog.m_leftBitmap.LoadBitmap(nullptr, 0xFFFFFFFF)) << "no name: no bitmap, and no failure";
  EXPECT_FALSE(m_dialog.m_leftBitmap.HasBitmap());
  SaveScreen(m_dialog.m_leftBitmap.m_hWnd, "bitmap_without_bitmap");

  // A failed load does not spoil the button, and the next good id is accepted.
  EXPECT_FALSE(m_dialog.m_small.LoadBitmapById(IDB_MISSING, 0xFFFFFFFF));
  EXPECT_TRUE(m_dialog.m_small.LoadBitmapById(IDB_BUTTON_OK, RGB(255, 255, 255)));
}

TEST_F(BitmapButtons, ContentIsCentredTogetherOrTheBitmapSitsAtTheLeft) {
  struct Case {
    const char* name;
    HWND button;
    bool centred;
  };
  const Case cases[] = {{"small_button", m_dialog.m_small.m_hWnd, true},
                        {"bitmap_centred", m_dialog.m_bitmap.m_hWnd, true},
                        {"bitmap_left", m_dialog.m_leftBitmap.m_hWnd, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT size = ClientRect(c.button);
    // With a client 120 wide and a caption of 43, icon, gap and caption take 80, so the icon
    // starts at (120 - 80) / 2 = 20. The left-hand style always starts at 5.
    const int x = c.centred ? (size.right - (32 + 5 + CaptionWidth(c.button))) / 2 : 5;
    const int y = (size.bottom - 32) / 2;
    const Picture picture = CaptureClient(c.button);
    // Either colour will do, because the buttons do not all carry the same icon.
    EXPECT_TRUE(IsReddish(picture.At(x + 16, y + 16)) || IsGreenish(picture.At(x + 16, y + 16)))
        << "the middle of the icon at " << x + 16 << ", " << y + 16;
    // Compares a pixel just inside the icon's corner with one just left of the icon in the same
    // row. If the icon's white were painted, the two would differ.
    EXPECT_TRUE(PixelNear(picture, {x + 2, y + 2}, picture.At(x - 2, y + 2), 2)) << "the icon's white left out";
  }
  const RECT left = ClientRect(m_dialog.m_leftBitmap.m_hWnd);
  // The sample lies in the top right corner, away from the icon at the left. The three bytes of
  // the colour are equal, so their order does not matter.
  EXPECT_TRUE(PixelNear(CaptureClient(m_dialog.m_leftBitmap.m_hWnd), {left.right - 4, 2}, 0xE0E0E0, 2))
      << "the background set on the member";
}

TEST_F(BitmapButtons, OwnerHearsClicksThatEndInsideAndTheSpaceBar) {
  for (int id : {IDC_SMALL_BUTTON, IDC_BITMAP_BUTTON}) {
    SCOPED_TRACE(id);
    const HWND button = Control(m_box, id);
    const Command click{id, BN_CLICKED, button};
    const RECT size = ClientRect(button);
    Click(m_box, id);
    EXPECT_EQ(CommandsOf(m_dialog, id), std::vector<Command>{click});
    m_dialog.m_commands.clear();
    // The press starts inside and the button comes up 20 pixels beyond the right edge, which must
    // leave no command behind.
    Drag(button, Centre(size), {size.right + 20, size.bottom / 2});
    EXPECT_TRUE(CommandsOf(m_dialog, id).empty()) << "released outside";
    Focus(m_box, id);
    PressKey(button, VK_SPACE);
    EXPECT_EQ(CommandsOf(m_dialog, id), std::vector<Command>{click});
    m_dialog.m_commands.clear();
  }
}

TEST_F(BitmapButtons, HoverStartsWithTheMouseAndEndsWhenItLeaves) {
  struct Case {
    const char* name;
    HWND button;
    // A function rather than a value, because WaitUntil has to ask the button again on each round.
    std::function<bool()> hot;
  };
  const Case cases[] = {{"small", m_dialog.m_small.m_hWnd, [&] { return m_dialog.m_small.IsHot(); }},
                        {"bitmap", m_dialog.m_bitmap.m_hWnd, [&] { return m_dialog.m_bitmap.IsHot(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The real cursor stays over the button until the picture is saved. Windows reports a leave
      // to a window that tracks the mouse when the cursor is elsewhere, so a move message alone
      // could lose the hot state too early.
      RealCursorOver cursor(c.button, Centre(ClientRect(c.button)));
      MoveTo(c.button, Centre(ClientRect(c.button)));
      WaitUntil(c.hot, std::string(c.name) + " hot");
      Settle(c.button);  // the repaint the mouse's entry asks for
      SaveScreen(c.button, std::string(c.name) + "_hot");
    }
    // The leave is posted by hand, so the end of the hover does not depend on where the real
    // cursor goes next.
    PostMessageA(c.button, WM_MOUSELEAVE, 0, 0);
    WaitUntil([&] { return !c.hot(); }, std::string(c.name) + " no longer hot");
  }
}

TEST_F(BitmapButtons, EachStateHasItsOwnLook) {
  struct Look {
    const char* name;
    // Puts the button into the state; leave undoes it, so that the next look starts from a normal
    // button without the focus.
    std::function<void(HWND)> enter;
    std::function<void(HWND)> leave;
  };
  const Look looks[] = {
      {"normal", [](HWND) {}, [](HWND) {}},
      {"focused", [&](HWND b) { Focus(m_box, GetDlgCtrlID(b)); }, [&](HWND) { Focus(m_box, IDC_PLAIN); }},
      {"pressed",
       [](HWND b) {
         POINT c = Centre(ClientRect(b));
         PostMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
         // The button is left held down while the picture is taken. The pushed bit shows that the
         // posted press has been handled.
         WaitUntil([&] { return (SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }, "pushed");
       },
       [&](HWND b) {
         // Releasing outside ends the press without a click. The packed -20 travels as the 16-bit
         // value 65516 and is read back as signed.
         PostMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(-20, -20));
         Settle(b);
         // Moves the focus to another control, so that no focus mark shows in the looks that
         // follow.
         Focus(m_box, IDC_PLAIN);
       }},
      {"disabled", [](HWND b) { EnableWindow(b, FALSE); }, [](HWND b) { EnableWindow(b, TRUE); }},
  };
  for (HWND button : {m_dialog.m_small.m_hWnd, m_dialog.m_bitmap.m_hWnd, m_dialog.m_leftBitmap.m_hWnd}) {
    const std::string name = button == m_dialog.m_small.m_hWnd    ? "small"
                             : button == m_dialog.m_bitmap.m_hWnd ? "bitmap"
                                                                  : "left";
    for (const Look& look : looks) {
      SCOPED_TRACE(name + " " + look.name);
      look.enter(button);
      const RECT size = ClientRect(button);
      const Picture picture = CaptureClient(button);
      const int x = name == "left" ? 5 : (size.right - (32 + 5 + CaptionWidth(button))) / 2;
      const POINT middle{x + 16, (size.bottom - 32) / 2 + 16};
      const std::string state = look.name;
      if (state == "disabled") {
        // The middle of the icon is coloured in the other looks, so a pixel neither red nor green
        // means that the disabled drawing was used.
        EXPECT_FALSE(IsReddish(picture.At(middle)) || IsGreenish(picture.At(middle))) << "the embossed icon";
        EXPECT_TRUE(AnyPixel(picture, size, IsShadow)) << "the embossed caption";
      } else if (state != "pressed") {
        // The pressed look is left out of the colour checks and only saved as a picture.
        EXPECT_TRUE(IsReddish(picture.At(middle)) || IsGreenish(picture.At(middle)));
      }
      SaveScreen(button, name + "_" + look.name);
      look.leave(button);
    }
  }
}

TEST_F(BitmapButtons, RepaintWithEraseComesToRest) {
  const HWND small = m_dialog.m_small.m_hWnd;
  InvalidateRect(small, nullptr, TRUE);
  // GetUpdateRect answers zero once nothing is left to paint. A paint routine that invalidated its
  // own window would never get there and would run into the timeout. FALSE keeps the query itself
  // from erasing.
  EXPECT_TRUE(PumpUntil([&] { return !GetUpdateRect(small, nullptr, FALSE); }, Milliseconds(3000)));
}

TEST_F(BitmapButtons, HotColourOfTheFaceIsTheFaceLightened) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Adds 16 and stops at 255: 200 becomes 216, 239 becomes 255, and from 240 upwards the result is
  // 255, so no channel wraps round.
  auto up = [](int c) { return c < 240 ? c + 16 : 255; };
  // The constant is a request, not a colour: GetHotColor gives back the calculated shade. The
  // value set next is returned unchanged.
  m_dialog.m_small.SetHotColor(CKCTRLPButton::kLightenedFace);
  EXPECT_EQ(m_dialog.m_small.GetHotColor(), RGB(up(GetRValue(face)), up(GetGValue(face)), up(GetBValue(face))));
  m_dialog.m_small.SetHotColor(0xFFFFFFFF);
  EXPECT_EQ(m_dialog.m_small.GetHotColor(), 0xFFFFFFFFu);
}

}  // namespace
