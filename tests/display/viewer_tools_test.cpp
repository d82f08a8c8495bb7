/*
 * Works the viewer's tools with mouse messages and compares the zoom, scroll position, selection
 * or pixels that result. A test opens an image, picks a tool directly or by command, and then
 * drags in one go or presses, moves and releases step by step to look at the window in between.
 * Pending messages have to be pumped before the host's notes are read. Painted output is read with
 * Screen, while what a tool draws on the window outside the paint is read with Shown.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "ViewerFixture.h"
#include "display/KIPImageViewerControl.h"
#include "support/KSPSelectionFrameBrush.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;
using V = CKIPImageViewerControl;

class ViewerTools : public ::testing::Test {
protected:
  // The fixture takes the image first because the host gets a bare pointer to it, which has to
  // stay valid for the rest of the test.
  void Open(int width, int height, std::unique_ptr<CKIPImage> image) {
    m_image = std::move(image);
    ASSERT_TRUE(m_host.OpenShowing(width, height, m_image.get()));
  }
  CKIPImageViewerControl& Viewer() { return m_host.viewer; }
  HWND Window() { return m_host.viewer.m_hWnd; }
  Picture Screen() { return CaptureClient(Window()); }
  Picture Shown() { return ShownClient(Window()); }
  // Presses the left button and holds it (no release).
  void Press(POINT at, WPARAM keys = MK_LBUTTON) {
    PostMouse(Window(), WM_LBUTTONDOWN, at, keys);
    PumpPending();
  }
  void MoveHeld(POINT to) {
    // MK_LBUTTON in the message marks the button as held, which is what makes the move part of a
    // drag.
    PostMessageA(Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    PumpPending();
  }
  void Release(POINT at) {
    // The key state is 0 because the message describes the buttons after the release.
    PostMessageA(Window(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PumpPending();
  }

  ViewerHost m_host;
  std::unique_ptr<CKIPImage> m_image;
};

TEST_F(ViewerTools, PanDragMovesTheViewByTheDistance) {
  Open(400, 300, MakeCoordinateImage(1200, 900));
  Viewer().ScrollToDevicePosition(300, 300, false);
  // The view moves against the drag: 100 pixels left and 80 up turn the position (300, 300) into
  // (400, 380). At zoom 1 there is room for 800 and 600, so nothing is cut off.
  Drag(Window(), {250, 200}, {150, 120});
  POINT s = Viewer().GetDeviceScrollPosition();
  EXPECT_EQ(s.x, 400);
  EXPECT_EQ(s.y, 380);
  PumpPending();
  EXPECT_GE(m_host.CountOf(V::kNotifyViewChanged), 1);
  UpdateWindow(Window());
  // Client pixel (10, 10) shows image pixel (400 + 10, 380 + 10).
  EXPECT_TRUE(PixelNear(Screen(), {10, 10}, CoordinateColour(410, 390), 2));
}

TEST_F(ViewerTools, ZoomToolClicksAlongTheLadderAndDragsFreely) {
  Open(400, 300, MakeCoordinateImage(800, 600));
  Viewer().SetTool(V::kToolZoom, true);
  PumpPending();
  EXPECT_EQ(m_host.Last(V::kNotifyToolChanged).lParam, V::kToolZoom);
  ClickAt(Window(), {100, 80});
  EXPECT_EQ(Viewer().GetZoom(), 1.601806640625);
  // A click in and a click out do not return to 1.0, which is not among the steps that lie a
  // factor of 1.5 apart.
  RightClickAt(Window(), {100, 80});
  EXPECT_EQ(Viewer().GetZoom(), 1.06787109375) << "1.6 / 1.5 snaps up to the next step";

  Viewer().SetZoom(1.0, true);
  // Five pixels upwards count as one factor of 1.02, so 50 pixels give 1.02 to the tenth, about
  // 1.219, with no snapping.
  Drag(Window(), {200, 200}, {200, 150}, 5);  // 50 pixels up, in steps of 10
  EXPECT_NEAR(Viewer().GetZoom(), std::pow(1.02, 10.0), 1e-9);

  double zoom = Viewer().GetZoom();
  POINT before = Viewer().GetDeviceScrollPosition();
  Drag(Window(), {200, 200}, {150, 170}, 4, MouseButton::Left, kControl);
  POINT after = Viewer().GetDeviceScrollPosition();
  EXPECT_EQ(Viewer().GetZoom(), zoom) << "Ctrl and drag pans";
  EXPECT_EQ(after.x - before.x, 50);
  EXPECT_EQ(after.y - before.y, 30);
  EXPECT_TRUE(Viewer().IsTool(V::kToolZoom)) << "the tool comes back on release";

  Wheel(Window(), {200, 150}, 1);
  // One notch of the wheel multiplies by the same 1.02 as five pixels of dragging.
  EXPECT_NEAR(Viewer().GetZoom(), zoom * 1.02, 1e-9);
  ClickAt(Window(), {200, 150}, MouseButton::Middle);
  // The fit is 400 / 800 across and 300 / 600 down, both 0.5.
  EXPECT_EQ(Viewer().GetZoom(), 0.5) << "middle click fits";
}

TEST_F(ViewerTools, ClickZoomStopsAtTenAndADragPans) {
  Open(400, 300, MakeCoordinateImage(800, 600));
  Viewer().SetTool(V::kToolClickZoom, false);
  // Five clicks climb to 8.109. The sixth would reach 12.16 and is held to 10, and the other four
  // must leave it there.
  for (int i = 0; i < 10; ++i) ClickAt(Window(), {200, 150});
  EXPECT_EQ(Viewer().GetZoom(), 10.0);
  POINT before = Viewer().GetDeviceScrollPosition();
  Drag(Window(), {200, 150}, {120, 100});
  POINT after = Viewer().GetDeviceScrollPosition();
  EXPECT_EQ(Viewer().GetZoom(), 10.0) << "a drag does not zoom";
  EXPECT_EQ(after.x - before.x, 80);
  EXPECT_EQ(after.y - before.y, 50);
  RightClickAt(Window(), {200, 150});
  EXPECT_EQ(Viewer().GetZoom(), 8.109146118164062) << "10 / 1.5 snaps up";
}

// The drag changes the display map of a copy: the source image keeps its
// palette, the screen gets brighter.
TEST_F(ViewerTools, BrightnessContrastDragChangesTheDisplayMap) {
  // The ramp runs from 0 to 255 over 512 columns, so column 200 has level 100. That is why pixel
  // (200, 200) and palette entry 100 are the ones watched below.
  Open(512, 512, MakeGreyImage(512, 512, [](int x, int) { return static_cast<BYTE>(x / 2); }));
  Viewer().SendMessage(WM_COMMAND, V::kCommandBrightnessContrast, 0);
  EXPECT_TRUE(Viewer().IsTool(V::kToolBrightnessContrast));
  COLORREF before = Screen().At(200, 200);
  // Two pixels count as one unit here: 40 to the right give contrast 20, and 20 upwards give
  // brightness 10.
  Drag(Window(), {256, 256}, {296, 236});
  int brightness = 0, contrast = 0;
  EXPECT_TRUE(Viewer().GetBrightnessContrast(&brightness, &contrast));
  EXPECT_EQ(brightness, 10);
  EXPECT_EQ(contrast, 20);
  EXPECT_NE(Viewer().GetImage(), m_image.get()) << "a working copy is adjusted";
  EXPECT_EQ(m_image->GetPalette()[100].rgbRed, 100) << "the source keeps its palette";
  EXPECT_NE(Viewer().GetImage()->GetPalette()[100].rgbRed, 100);
  UpdateWindow(Window());
  EXPECT_NE(Screen().At(200, 200), before) << "the screen shows the new map";
  SaveScreen(Window(), "brightened");

  // A thousand pixels up would be 500 units and end at the limit of 128. Contrast is back at 0
  // because a drag sets both values from its own distance instead of adding to the last ones.
  Drag(Window(), {256, 256}, {256, -744}, 4);
  EXPECT_TRUE(Viewer().GetBrightnessContrast(&brightness, &contrast));
  EXPECT_EQ(brightness, 128) << "held to its limit";
  EXPECT_EQ(contrast, 0);
  SaveScreen(Window(), "saturated");
}

TEST_F(ViewerTools, GammaDragMapsTheMovement) {
  Open(400, 400, MakeGreyImage(400, 400, [](int x, int) { return static_cast<BYTE>(x / 2); }));
  Viewer().SendMessage(WM_COMMAND, V::kCommandGamma, 0);
  // The movement is purely horizontal and changes the first value, while the second stays 0.
  Drag(Window(), {150, 200}, {250, 200});
  double g1 = 0, g2 = 0;
  EXPECT_TRUE(Viewer().GetGamma(&g1, &g2));
  EXPECT_DOUBLE_EQ(g1, 3.5);
  EXPECT_EQ(g2, 0.0);
  // Moving 300 pixels to the left ends at a small positive gamma, not at zero or below.
  Drag(Window(), {350, 200}, {50, 200});
  EXPECT_TRUE(Viewer().GetGamma(&g1, &g2));
  EXPECT_NEAR(g1, 0.01, 1e-12);
}

TEST_F(ViewerTools, AreaSelectionOrdersItsCornersAndFramesTheArea) {
  // A short interval makes the timer draw the frame soon, so the wait below does not take long.
  SelectionFrameIntervalScope fastFrame(10);
  Open(400, 300, MakeCoordinateImage(400, 300));
  Viewer().SetTool(V::kToolAreaSelect, false);
  // Drawn from the lower right to the upper left, the corners have to be swapped. The image fills
  // the client at zoom 1, so client and image coordinates are the same.
  Drag(Window(), {50, 60}, {10, 20});
  RECT area = Viewer().GetSelectedArea();
  EXPECT_EQ(area.left, 10);
  EXPECT_EQ(area.top, 20);
  EXPECT_EQ(area.right, 50);
  EXPECT_EQ(area.bottom, 60);
  PumpPending();
  EXPECT_EQ(m_host.Last(V::kNotifyAreaSelected).lParam, 1);
  // The moving frame is drawn on the window by the timer, after the paint.
  WaitUntil([&] { return !ColorNear(Shown().At(30, 20), CoordinateColour(30, 20), 30); }, "the frame drawn");
  SaveShownScreen(Window(), "area");

  // Older notes are dropped so that Last finds the one from this click. A click without movement
  // clears the area and reports 0.
  m_host.TakeNotes();
  ClickAt(Window(), {200, 200});
  area = Viewer().GetSelectedArea();
  EXPECT_TRUE(IsRectEmpty(&area));
  PumpPending();
  EXPECT_EQ(m_host.Last(V::kNotifyAreaSelected).lParam, 0);
}

// The line keeps the image pixels under its ends, at any zoom and scroll.
TEST_F(ViewerTools, LineMeasuresBetweenTheImagePixelsOfItsEnds) {
  Open(400, 300, MakeCoordinateImage(1000, 800));
  Viewer().SetTool(V::kToolLine, false);
  Viewer().SetZoom(2.4027099609375, false);
  Viewer().ScrollToDevicePosition(333, 222, false);
  POINT from{40, 50}, to{340, 250};
  // The expected ends are worked out before the drag with the viewer's own mapping, at the zoom
  // and scroll position that the line is drawn with.
  POINT a = Viewer().ClientToImagePoint(from.x, from.y, true, 0.5);
  POINT b = Viewer().ClientToImagePoint(to.x, to.y, true, 0.5);
  Press(from);
  MoveHeld({200, 100});
  MoveHeld(to);
  SaveShownScreen(Window(), "line");
  Release(to);
  POINT start{}, end{};
  Viewer().GetLinePoints(&start, &end);
  EXPECT_EQ(start.x, a.x);
  EXPECT_EQ(start.y, a.y);
  EXPECT_EQ(end.x, b.x);
  EXPECT_EQ(end.y, b.y);
  // The ends are about 360.6 client pixels apart, which makes 150.1 image pixels at this zoom.
  // Both are cut to whole pixels, hence the tolerance of 1.
  EXPECT_NEAR(std::hypot(end.x - start.x, end.y - start.y), std::hypot(300.0, 200.0) / 2.4027099609375, 1.0);
  PumpPending();
  EXPECT_EQ(m_host.Last(V::kNotifyLineDrawn).lParam, 1);
}

TEST_F(ViewerTools, ColourProbeReportsThePixelUnderTheMouse) {
  Open(400, 300, MakeCoordinateImage(400, 300));
  Viewer().SetTool(V::kToolColorProbe, false);
  // No button is held: moving alone makes the probe report. At zoom 1 with no scrolling, the
  // client point is also the image pixel.
  MoveTo(Window(), {123, 45});
  PumpPending();
  EXPECT_EQ(static_cast<COLORREF>(m_host.Last(V::kNotifyColorProbed).lParam), CoordinateColour(123, 45));
  POINT last = Viewer().GetLastMousePoint();
  EXPECT_EQ(last.x, 123);
  EXPECT_EQ(last.y, 45);
}

TEST_F(ViewerTools, SpotsShowTheirViewAroundThePressAndGoOnRelease) {
  // Left half black, right half white, a grey stripe in the middle.
  Open(600, 400, MakeGreyImage(600, 400, [](int x, int) { return static_cast<BYTE>(x < 300 ? 20 : 230); }));
  // The size works as a radius. With the centre moved to x 170, x 225 is 55 away and inside,
  // though it was 75 from the first centre; x 100 is 70 away and outside, though it was within 50
  // of the first centre.
  Viewer().SetSpotSize(60);
  Viewer().SetTool(V::kToolSpotInvert, false);
  Press({150, 200});
  Picture inverted = Shown();
  EXPECT_TRUE(PixelNear(inverted, {150, 200}, RGB(235, 235, 235), 6)) << "inside the spot";
  EXPECT_TRUE(PixelNear(inverted, {150, 300}, RGB(20, 20, 20), 6)) << "outside it";
  MoveHeld({170, 200});
  EXPECT_TRUE(PixelNear(Shown(), {225, 200}, RGB(235, 235, 235), 6)) << "the spot follows the mouse";
  EXPECT_TRUE(PixelNear(Shown(), {100, 200}, RGB(20, 20, 20), 6)) << "and the old one is gone";
  Release({170, 200});
  UpdateWindow(Window());
  EXPECT_TRUE(PixelNear(Screen(), {170, 200}, RGB(20, 20, 20), 6));

  // Magnify by 2 at the border: the spot shows the centre half of its square.
  Viewer().SetTool(V::kToolSpotMagnify, false);
  Viewer().SetSpotMagnification(2);
  Press({280, 200});
  Picture magnified = Shown();
  SaveShownScreen(Window(), "spot_magnify");
  // The border at image x 300 is 20 pixels right of the centre, 40 when doubled.
  EXPECT_TRUE(PixelNear(magnified, {310, 200}, RGB(20, 20, 20), 6));
  // Client x 310 shows image x 280 + 30 / 2 = 295, still dark, and x 330 shows 305, already
  // bright.
  EXPECT_TRUE(PixelNear(magnified, {330, 200}, RGB(230, 230, 230), 6));
  EXPECT_TRUE(PixelNear(magnified, {310, 300}, RGB(230, 230, 230), 6)) << "outside the circle as it is";
  Release({280, 200});

  // A right click leaves the spot on the screen.
  Viewer().SetTool(V::kToolSpotInvert, false);
  RightClickAt(Window(), {450, 200});
  EXPECT_TRUE(PixelNear(Shown(), {450, 200}, RGB(25, 25, 25), 6));
}

// Enhance stretches the spot's own levels; colorize paints them in a
// spectrum. Both work on the grey copy their commands make.
TEST_F(ViewerTools, EnhanceAndColorizeSpotsRemapTheLevelsInside) {
  // Bands of ten columns carry the levels 100 to 109 and repeat every 100 columns, so nearby bands
  // differ by very little until they are stretched.
  Open(400, 300, MakeGreyImage(400, 300, [](int x, int) { return static_cast<BYTE>(100 + (x / 10) % 10); }));
  Viewer().SetSpotSize(50);
  Viewer().SendMessage(WM_COMMAND, V::kCommandSpotEnhance, 0);
  Press({200, 150});
  Picture enhanced = Shown();
  SaveShownScreen(Window(), "spot_enhance");
  int low = 255, high = 0;
  // Columns 170 to 229 lie inside the spot and cover the bands 107, 108, 109, 100, 101 and 102, so
  // the lowest and the highest level are both met.
  for (int x = 170; x < 230; ++x) {
    int level = GetRValue(enhanced.At(x, 150));
    low = std::min(low, level);
    high = std::max(high, level);
  }
  EXPECT_GT(high - low, 100) << "levels 100 to 109 spread out inside the spot";
  EXPECT_TRUE(PixelNear(enhanced, {200, 250}, RGB(100 + 0, 100, 100), 12)) << "outside as it was";
  Release({200, 150});

  Prompts prompts;
  // The answer is lined up first, because the command is sent and the test gets control back after
  // the handler has finished with its menu.
  prompts.ChooseNextMenu(V::kMenuColorizeFire);
  Viewer().SendMessage(WM_COMMAND, V::kCommandImageOperations, 0);
  EXPECT_TRUE(Viewer().IsTool(V::kToolSpotColorize));
  Press({200, 150});
  COLORREF inside = Shown().At(200, 150);
  // A grey pixel has three equal channels, so one unequal pair proves a colour.
  EXPECT_TRUE(GetRValue(inside) != GetGValue(inside) || GetGValue(inside) != GetBValue(inside))
      << "a colour of the spectrum";
  Release({200, 150});
}

TEST_F(ViewerTools, CursorsFollowTheTool) {
  Open(400, 300, MakeCoordinateImage(400, 300));
  HMODULE module = GetModuleHandleA(nullptr);
  struct Case {
    int mode;
    const char* name;
  } cases[] = {{V::kToolPan, "IDC_KIP_MOVE_CURSOR"},     {V::kToolZoom, "IDC_KIP_MAGNIFY_CURSOR"},
               {V::kToolColorPicker, "IDC_KIP_DRIPPER_CURSOR"}, {V::kToolSpotInvert, "IDC_KIP_INVERTSPOT_CURSOR"},
               {V::kToolGamma, "IDC_KIP_GAMMA_CURSOR"},    {V::kToolLine, nullptr}};
  for (const Case& c : cases) {
    Viewer().SetTool(c.mode, false);
    // The low word says which part of the window the mouse is over. Sending the message directly
    // makes the test independent of the real mouse position.
    Viewer().SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(Window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // A null name stands for the system's cross. LoadCursor returns the same shared handle for the
    // same resource, which is why handles can be compared below.
    HCURSOR expected = c.name ? LoadCursorA(module, c.name) : LoadCursorA(nullptr, IDC_CROSS);
    ASSERT_NE(expected, nullptr) << c.mode;
    EXPECT_EQ(GetCursor(), expected) << c.mode;
  }
  // The line tool is still set, so the arrow comes from the scroll bar's hit code and not from the
  // tool.
  Viewer().SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(Window()), MAKELPARAM(HTVSCROLL, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW)) << "the arrow over the scroll bars";
}

TEST_F(ViewerTools, SpotMenusChangeSizesAndCancellingChangesNothing) {
  Open(400, 300, MakeCoordinateImage(400, 300));
  // The shared values belong to the whole program; they are kept here and put back at the end so
  // that later tests start from the same ones.
  const int sharedSize = SharedSpotSize, sharedMagnification = SharedSpotMagnification;
  Viewer().SetTool(V::kToolSpotMagnify, false);
  {
    // A Prompts object for each double click gives every block its own prepared answer and its own
    // count of menus, so waiting for 1 means the menu just opened.
    Prompts prompts;
    prompts.ChooseNextMenu("Magnify x3");
    DoubleClickAt(Window(), {100, 100});
    prompts.WaitForMenus(1);
    std::vector<PopupMenuRecord> menus = prompts.Menus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].items.size(), 10u) << "five sizes, a separator, four magnifications";
    // Items 0 to 4 are the sizes, 5 is the separator and 6 to 9 are the magnifications. Index 3 is
    // therefore the fourth size, and the check below shows it as 150.
    EXPECT_TRUE(menus[0].items[3].Checked()) << "the current size, Large";
  }
  EXPECT_EQ(Viewer().GetSpotMagnification(), 3);
  EXPECT_EQ(Viewer().GetSpotSize(), 150);
  EXPECT_EQ(SharedSpotMagnification, 3);
  {
    Prompts prompts;
    // Closing the menu without a choice must leave the magnification of 3 from the block above.
    prompts.DismissNextMenu();
    DoubleClickAt(Window(), {100, 100});
    prompts.WaitForMenus(1);
  }
  EXPECT_EQ(Viewer().GetSpotMagnification(), 3);
  Viewer().SetTool(V::kToolSpotInvert, false);
  {
    Prompts prompts;
    prompts.ChooseNextMenu("Small");
    DoubleClickAt(Window(), {100, 100});
    prompts.WaitForMenus(1);
  }
  EXPECT_EQ(Viewer().GetSpotSize(), 50);
  EXPECT_EQ(SharedSpotSize, 50);
  // This viewer has no window; its constructor alone takes over the shared size.
  CKIPImageViewerControl later;
  EXPECT_EQ(later.GetSpotSize(), 50) << "a new viewer starts with the shared values";
  SharedSpotSize = sharedSize;
  SharedSpotMagnification = sharedMagnification;
}

}  // namespace
