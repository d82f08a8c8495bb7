/*
 * Tests the themed drawing of button backgrounds, which depends on whether the system has a visual
 * style active. The first test needs no window: it maps owner-draw item flags to theme state
 * numbers. The others use a real window and accept both outcomes, taking the result of EnsureOpen
 * as the expected answer for all that follows.
 */
#include <gtest/gtest.h>

#include "DrawingWindow.h"
#include "support/KSPVisualTheme.h"
#include "uikit/UiKit.h"

namespace {

// Several flags may be set at once and the first match wins: pressed gives 3, then disabled,
// grayed or inactive 4, then hot or focused 2, then default 5, and otherwise 1. So a default
// button under the mouse gives 2, not 5.
TEST(VisualTheme, ItemStatesMapInTheirOrder) {
  struct Case {
    UINT itemState;
    bool hot;
    int state;
  } const cases[] = {
      {0, false, 1},
      {ODS_SELECTED | ODS_DISABLED | ODS_FOCUS | ODS_DEFAULT, true, 3},  // pressed wins over all
      {ODS_DISABLED | ODS_FOCUS, true, 4},
      {ODS_GRAYED, false, 4},
      {ODS_INACTIVE, false, 4},
      {ODS_FOCUS | ODS_DEFAULT, false, 2},
      {ODS_HOTLIGHT, false, 2},
      {ODS_DEFAULT, true, 2},
      {ODS_DEFAULT, false, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ButtonThemeStateOfItem(c.itemState, c.hot), c.state) << std::hex << c.itemState << " hot " << c.hot;
}

TEST(VisualTheme, RefusesWhatItCannotDrawOn) {
  CKSPVisualTheme theme;
  EXPECT_FALSE(theme.IsOpen());
  EXPECT_EQ(theme.Close(), 0) << "nothing held";
  RECT rect{0, 0, 40, 20};
  HDC screen = GetDC(nullptr);
  // A valid device context is not enough; the call also needs a window. The check further down has
  // a window but no device context.
  EXPECT_FALSE(theme.DrawThemedBackground(nullptr, screen, rect, 1, nullptr));
  ReleaseDC(nullptr, screen);

  DrawingWindow window(700, 60, 80, 40);
  EXPECT_FALSE(theme.DrawThemedBackground(window.m_hWnd, nullptr, rect, 1, nullptr));
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_STATIC;
  item.rcItem = rect;
  CClientDC dc(&window);
  EXPECT_FALSE(theme.DrawButtonBackground(window.m_hWnd, dc.GetSafeHdc(), &item, nullptr, 0, false))
      << "only buttons take their state from the item";
  EXPECT_FALSE(theme.DrawButtonBackground(window.m_hWnd, dc.GetSafeHdc(), nullptr, nullptr, 1, false));
}

// With a visual style the background is drawn; without one (Wine's default)
// the call says so and the caller's classic drawing stays untouched.
TEST(VisualTheme, DrawsExactlyWhenAStyleIsActive) {
  DrawingWindow window(700, 60, 80, 40);
  CKSPVisualTheme theme;
  const bool open = theme.EnsureOpen(window.m_hWnd);
  EXPECT_EQ(theme.IsOpen(), open);

  // Fills the area before the theme draws, so a pixel that still has this colour proves that
  // nothing was painted over it.
  const COLORREF marker = RGB(12, 200, 34);
  window.SetPainter([&](CDC& dc) {
    dc.FillSolidRect(0, 0, 80, 40, marker);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.rcItem = RECT{0, 0, 80, 40};
    EXPECT_EQ(theme.DrawButtonBackground(window.m_hWnd, dc.GetSafeHdc(), &item, nullptr, 0, false), open);
  });
  // The painter and the check inside it run during this repaint, so it has to come before the
  // screen is captured.
  window.Repaint();
  uikit::SaveScreen(window.m_hWnd, "button_background");
  const uikit::Picture picture = uikit::CaptureClient(window.m_hWnd);
  // Looks at the centre of the 80 by 40 area, away from borders and rounded corners, and allows a
  // small colour difference.
  const bool untouched = static_cast<bool>(uikit::ColorNear(picture.At(40, 20), marker, 8));
  EXPECT_EQ(untouched, !open);

  if (open) EXPECT_EQ(theme.Close(), S_OK);
  EXPECT_FALSE(theme.IsOpen());
}

}  // namespace
