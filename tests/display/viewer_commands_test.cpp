/*
 * Drives the image viewer's tool bars the way a user does, in a visible window, and checks the
 * active tool, the zoom, the picture shown, the clipboard and the notifications sent to the owner.
 * Open puts up the host, forces the first paint that builds the strips and discards the notes
 * taken so far; Press then clicks a button, and Choose goes on to pick from the image operations
 * menu. The fixture keeps the source picture, so comparing its pointer with GetImage tells whether
 * the viewer shows the source or a working copy. Tests call TakeNotes just before the step whose
 * notifications they check. The clipboard is shared with the whole desktop, so these tests cannot
 * run beside others that use it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "controls/ControlAnimation.h"
#include "display/KIPImageViewerControl.h"
#include "resources/ControlResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;
using V = CKIPImageViewerControl;

// The built-in buttons in the order the strip shows them.
constexpr UINT kButtonOrder[] = {V::kCommandFreeZoom, V::kCommandZoomOut,    V::kCommandZoomToFit,
                                 V::kCommandZoomIn,   V::kCommandFullScreen, V::kCommandBrightnessContrast,
                                 V::kCommandGamma,    V::kCommandSpotMagnify, V::kCommandSpotEnhance,
                                 V::kCommandImageOperations, V::kCommandPan};

// A width of 0 and empty data mean that no DIB could be read. At relies on a 24-bit DIB stored
// bottom-up with its pixels straight after the header, and it does not check its coordinates.
struct ClipboardDib {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<BYTE> data;  // the whole packed DIB
  // Top-down (x, y) of a 24-bit DIB.
  COLORREF At(int x, int y) const {
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(data.data());
    // Rows are padded to a multiple of four bytes: 41 pixels take 123 bytes, rounded up to 124.
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    // The bottom row is stored first, so y = 0 in a picture 41 high lies 40 strides past the
    // header.
    const BYTE* p = data.data() + header->biSize + stride * (height - 1 - y) + 3 * x;
    return RGB(p[2], p[1], p[0]);
  }
};

// Copies the bytes out while the clipboard is open: the handle belongs to the clipboard and may
// not be used after it has been closed.
ClipboardDib ReadClipboardDib() {
  ClipboardDib dib;
  if (!OpenClipboard(nullptr)) return dib;
  if (HANDLE handle = GetClipboardData(CF_DIB)) {
    if (const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(handle))) {
      dib.width = header->biWidth;
      dib.height = header->biHeight;
      dib.bits = header->biBitCount;
      // GlobalSize may report more than was asked for, so the data can have extra bytes at the
      // end. Pixels are therefore located from the header and not from the end.
      dib.data.assign(reinterpret_cast<const BYTE*>(header), reinterpret_cast<const BYTE*>(header) + GlobalSize(handle));
      GlobalUnlock(handle);
    }
  }
  CloseClipboard();
  return dib;
}

// Replaces whatever is on the clipboard with plain text. Windows makes no CF_DIB out of text, so a
// DIB found afterwards must come from a later copy.
void PutTextOnClipboard() {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
  std::memcpy(GlobalLock(text), "mark", 5);
  GlobalUnlock(text);
  SetClipboardData(CF_TEXT, text);
  CloseClipboard();
}

// Returns a copy, so the result can still be compared after a later command has changed or
// replaced the working image. Row padding is part of the comparison.
std::vector<BYTE> PixelsOf(const CKIPImage* image) {
  const BYTE* bits = image->GetBits();
  return std::vector<BYTE>(bits, bits + image->GetImageSize());
}

class ViewerCommands : public ::testing::Test {
protected:
  // The bar options are set before the first paint because that is when the strips are built from
  // them. A failed ASSERT in here leaves only this helper, not the calling test.
  void Open(int width, int height, std::unique_ptr<CKIPImage> image, bool builtInsOnBar1 = false,
            uint32_t mask = V::kAllTools) {
    m_image = std::move(image);
    ASSERT_TRUE(m_host.Open(width, height, true));
    Viewer().SetToolBarOptions(true, builtInsOnBar1, mask, V::kAllTools);
    Viewer().SetImage(m_image.get(), nullptr, true, false);
    UpdateWindow(Viewer().m_hWnd);
    PumpPending();
    // Drops the notifications caused by opening, so that a test counts only what its own steps
    // bring about.
    m_host.TakeNotes();
  }
  CKIPImageViewerControl& Viewer() { return m_host.viewer; }
  HWND Window() { return m_host.viewer.m_hWnd; }
  // Looks on both strips, so callers need not know where a command was placed. Null means that
  // neither strip has the button, or that the strips are not built yet.
  HWND Button(UINT command) {
    for (int bar : {1, 2}) {
      if (CKCTRLPButtonSliderContainer* strip = Viewer().GetStrip(bar)) {
        if (CKCTRLPButton* button = strip->FindButton(command)) return button->m_hWnd;
      }
    }
    return nullptr;
  }
  // A click on the strip's button; the command reaches the viewer posted.
  void Press(UINT command) {
    HWND button = Button(command);
    ASSERT_NE(button, nullptr) << "button " << command;
    Click(button);
    PumpPending();
  }
  // The answer is lined up before the press, because the menu opens while Press is still pumping
  // messages. The last pump lets the chosen command take effect before the caller checks anything.
  void Choose(UINT item) {
    Prompts prompts;
    prompts.ChooseNextMenu(item);
    Press(V::kCommandImageOperations);
    prompts.WaitForMenus(1);
    PumpPending();
  }

  // Declared before the host, so the short interval is in force when the sliders are created and
  // lasts until they are gone.
  ControlAnimationIntervalScope m_fastSliders{1};
  ViewerHost m_host;
  std::unique_ptr<CKIPImage> m_image;
};

TEST_F(ViewerCommands, AllToolsGoOnStripTwoInTheirOrder) {
  Open(640, 480, MakeCoordinateImage(800, 600));
  CKCTRLPButtonSliderContainer* strip = Viewer().GetStrip(2);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetItemCount(), 11);
  EXPECT_EQ(Viewer().GetStrip(1)->GetItemCount(), 0);
  EXPECT_FALSE(IsWindowVisible(Viewer().GetSlider(1)->m_hWnd)) << "slider 1 waits for a caller's button";
  EXPECT_TRUE(IsWindowVisible(Viewer().GetSlider(2)->m_hWnd));
  Viewer().SetToolBarsExpanded(true, V::kBar2);
  RECT previous{-1, -1, -1, -1};
  for (UINT command : kButtonOrder) {
    HWND button = Button(command);
    ASSERT_NE(button, nullptr) << command;
    RECT r;
    GetWindowRect(button, &r);
    // The order runs down a column and then on to the next column to the right: each button must
    // lie further right than the one before, or below it at the same left edge.
    EXPECT_TRUE(r.left > previous.left || (r.left == previous.left && r.top > previous.top)) << command;
    previous = r;
  }
  Viewer().ZoomToFit();
  UpdateWindow(Window());
  SaveScreen(m_host.m_hWnd, "strip_open_fit");
  Viewer().SetZoom(2.4027099609375, false);
  UpdateWindow(Window());
  SaveScreen(m_host.m_hWnd, "strip_open_zoomed");
}

TEST_F(ViewerCommands, MaskAChoosesTheButtons) {
  // 0x607 has five bits set, matching the five buttons expected.
  Open(640, 480, MakeCoordinateImage(400, 300), false, 0x607);
  EXPECT_EQ(Viewer().GetStrip(2)->GetItemCount(), 5);
  for (UINT command : {V::kCommandFreeZoom, V::kCommandZoomOut, V::kCommandZoomToFit, V::kCommandZoomIn,
                       V::kCommandPan})
    EXPECT_NE(Button(command), nullptr) << command;
  EXPECT_EQ(Button(V::kCommandGamma), nullptr);
  EXPECT_TRUE(Viewer().IsToolEnabled(0, V::kToolBitGamma)) << "mask B only answers IsToolEnabled";
  EXPECT_FALSE(Viewer().IsToolEnabled(V::kToolBitGamma, 0));
}

TEST_F(ViewerCommands, ButtonsRunTheirCommands) {
  Open(640, 480, MakeCoordinateImage(1280, 960));
  Press(V::kCommandZoomToFit);
  // 1280 x 960 fits 640 x 480 at exactly one half, so the tool bars take nothing away from the
  // area the picture is fitted to.
  EXPECT_EQ(Viewer().GetZoom(), 0.5);
  Viewer().SetZoom(1.0, true);
  Press(V::kCommandZoomIn);
  // Zoom steps are a factor of 1.5 apart: 1.06787109375 x 1.5 = 1.601806640625. A zoom of 1.0 is
  // not itself a step, so zooming in and out again ends at 1.06787109375 and not back at 1.0.
  EXPECT_EQ(Viewer().GetZoom(), 1.601806640625);
  Press(V::kCommandZoomOut);
  EXPECT_EQ(Viewer().GetZoom(), 1.06787109375);
  Press(V::kCommandFreeZoom);
  EXPECT_TRUE(Viewer().IsTool(V::kToolZoom));
  Press(V::kCommandSpotMagnify);
  EXPECT_TRUE(Viewer().IsTool(V::kToolSpotMagnify));
  Press(V::kCommandSpotEnhance);
  EXPECT_TRUE(Viewer().IsTool(V::kToolSpotEnhance));
  EXPECT_TRUE(Viewer().GetImage()->IsGrayPalette()) << "the enhanced spot works on a grey copy";
  EXPECT_NE(Viewer().GetImage(), m_image.get());
  Press(V::kCommandBrightnessContrast);
  EXPECT_TRUE(Viewer().IsTool(V::kToolBrightnessContrast));
  EXPECT_EQ(PixelsOf(Viewer().GetImage()), PixelsOf(m_image.get())) << "a fresh copy of the source";
  EXPECT_NE(Viewer().GetImage(), m_image.get());
  Press(V::kCommandGamma);
  EXPECT_TRUE(Viewer().IsTool(V::kToolGamma));
  Press(V::kCommandPan);
  EXPECT_TRUE(Viewer().IsTool(V::kToolPan));
  PumpPending();
  // Six of the buttons pressed so far choose a tool: free zoom, the two spots,
  // brightness/contrast, gamma and pan. Further notifications are allowed.
  EXPECT_GE(m_host.CountOf(V::kNotifyToolChanged), 6);

  // The restore step drops the working copy first.
  Viewer().SetRestoreSourceOnCommand(true);
  Press(V::kCommandGamma);
  Press(V::kCommandPan);
  EXPECT_EQ(Viewer().GetImage(), m_image.get());

  // Without internal full screen the owner is told.
  Viewer().SetInternalFullScreen(false);
  UpdateWindow(Window());
  m_host.TakeNotes();
  Press(V::kCommandFullScreen);
  EXPECT_EQ(m_host.Last(V::kNotifyFullScreen).lParam, reinterpret_cast<LPARAM>(Window()));
}

TEST_F(ViewerCommands, ImageOperationsMenuRunsEachOperation) {
  Open(640, 480, MakeCoordinateImage(320, 240));
  {
    Prompts prompts;
    prompts.DismissNextMenu();
    Press(V::kCommandImageOperations);
    prompts.WaitForMenus(1);
    std::vector<MenuItemRecord> items = prompts.Menus()[0].items;
    // Stops the test here if the menu is shorter, since the lines below index into it up to item
    // 14.
    ASSERT_EQ(items.size(), 15u);
    const std::vector<std::string> texts = {"&Original Image", "", "&Copy Image To Clipboard",
                                            "&Copy Display To Clipboard", "", "&Area Select", "Clear Selected Area",
                                            "", "&Invert", "&Auto Brightness/Contrast", "&Emboss", "",
                                            "Spot In&vert", "&Spot Colorize", "&Other Spot Colorize Spectrums"};
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(std::string(items[i].text), texts[i]) << i;
    EXPECT_EQ(items[14].items.size(), 5u);
  }
  EXPECT_EQ(Viewer().GetImage(), m_image.get()) << "a dismissed menu changes nothing";

  Choose(V::kMenuInvert);
  std::vector<BYTE> inverted = PixelsOf(Viewer().GetImage());
  EXPECT_NE(inverted, PixelsOf(m_image.get()));
  // Invert works on the current working copy, so a second one undoes the first. Emboss below
  // starts from the source instead, so its second run repeats the same result.
  Choose(V::kMenuInvert);
  EXPECT_EQ(PixelsOf(Viewer().GetImage()), PixelsOf(m_image.get())) << "invert twice gives the picture back";

  Choose(V::kMenuEmboss);
  std::vector<BYTE> embossed = PixelsOf(Viewer().GetImage());
  Choose(V::kMenuEmboss);
  EXPECT_EQ(PixelsOf(Viewer().GetImage()), embossed) << "emboss starts from the source each time";
  UpdateWindow(Window());
  SaveScreen(m_host.m_hWnd, "embossed");

  Choose(V::kMenuAutoBrightnessContrast);
  EXPECT_NE(Viewer().GetImage(), m_image.get());
  Choose(V::kMenuOriginalImage);
  EXPECT_EQ(Viewer().GetImage(), m_image.get());
  EXPECT_TRUE(Viewer().IsTool(V::kToolPan));

  Choose(V::kMenuColorizeFire);
  EXPECT_TRUE(Viewer().IsTool(V::kToolSpotColorize));
  // The spectrum is kept as the id of the menu item that chose it.
  EXPECT_EQ(Viewer().GetColorizeSpectrum(), V::kMenuColorizeFire);
  EXPECT_TRUE(Viewer().GetImage()->IsGrayPalette());
  Choose(V::kMenuSpotInvert);
  EXPECT_TRUE(Viewer().IsTool(V::kToolSpotInvert));
  Choose(V::kMenuAreaSelect);
  EXPECT_TRUE(Viewer().IsTool(V::kToolAreaSelect));
  Drag(Window(), {200, 200}, {250, 260});
  RECT area = Viewer().GetSelectedArea();
  EXPECT_FALSE(IsRectEmpty(&area));
  // Discards what the drag caused, so the view change counted below comes from clearing the area.
  m_host.TakeNotes();
  Choose(V::kMenuClearArea);
  area = Viewer().GetSelectedArea();
  EXPECT_TRUE(IsRectEmpty(&area));
  EXPECT_GE(m_host.CountOf(V::kNotifyViewChanged), 1);
}

// The picture is as large as the window, so window and picture coordinates agree and the dragged
// points can be used directly as picture positions.
TEST_F(ViewerCommands, CopiesGoToTheClipboardAsDibs) {
  Open(400, 300, MakeCoordinateImage(400, 300));
  Viewer().SetTool(V::kToolAreaSelect, false);
  Drag(Window(), {10, 20}, {50, 60});
  RECT area = Viewer().GetSelectedArea();
  ASSERT_EQ(area.left, 10);
  ASSERT_EQ(area.bottom, 60);
  m_host.TakeNotes();
  Choose(V::kMenuCopyImage);
  ClipboardDib copied = ReadClipboardDib();
  // Both edges of the selection belong to it: 50 - 10 + 1 = 41. The last pixel of the copy, (40,
  // 40), is therefore (50, 60) in the picture.
  EXPECT_EQ(copied.width, 41);
  EXPECT_EQ(copied.height, 41);
  EXPECT_EQ(copied.bits, 24);
  EXPECT_EQ(copied.At(0, 0), CoordinateColour(10, 20));
  EXPECT_EQ(copied.At(40, 40), CoordinateColour(50, 60));
  EXPECT_EQ(m_host.Last(V::kNotifyCopyQuery).lParam, reinterpret_cast<LPARAM>(Window()));
  EXPECT_EQ(m_host.Last(V::kNotifyCopied).lParam, reinterpret_cast<LPARAM>(Window()));

  Choose(V::kMenuCopyDisplay);
  ClipboardDib display = ReadClipboardDib();
  // Copying the display takes the whole 400 x 300 view, even though the smaller area is still
  // selected.
  EXPECT_EQ(display.width, 400);
  EXPECT_EQ(display.height, 300);

  // The owner may refuse both.
  PutTextOnClipboard();
  // An answer of 0 to the query refuses the copy. The owner is still asked once per command, but
  // no DIB arrives and no copied notification follows.
  m_host.copyAnswer = 0;
  m_host.TakeNotes();
  Choose(V::kMenuCopyImage);
  Choose(V::kMenuCopyDisplay);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(m_host.CountOf(V::kNotifyCopyQuery), 2);
  EXPECT_EQ(m_host.CountOf(V::kNotifyCopied), 0);
}

TEST_F(ViewerCommands, CallersButtonsGoOnStripOneAndTellTheOwner) {
  CKIPImageViewerControl& viewer = Viewer();
  EXPECT_FALSE(viewer.AddToolBarButtonById(IDB_BUTTON_OK, 2100, 0xC0C0C0, "Accept", false))
      << "the strips are built at the first paint";
  Open(640, 480, MakeCoordinateImage(400, 300));
  // The same call as before opening succeeds now that the strips exist, and the first button on
  // strip 1 brings its slider into view.
  EXPECT_TRUE(viewer.AddToolBarButtonById(IDB_BUTTON_OK, 2100, 0xC0C0C0, "Accept", false));
  EXPECT_TRUE(IsWindowVisible(viewer.GetSlider(1)->m_hWnd));
  viewer.SetToolBarsExpanded(true, V::kBar1 | V::kBar2);
  UpdateWindow(Window());
  SaveScreen(m_host.m_hWnd, "both_strips");
  m_host.TakeNotes();
  Press(2100);
  // For a caller's own button the notification carries the command id given when it was added.
  EXPECT_EQ(m_host.Last(V::kNotifyUserCommand).lParam, 2100);
}

TEST_F(ViewerCommands, ToolTipsNameTheSliders) {
  Open(640, 480, MakeCoordinateImage(400, 300));
  Viewer().SetToolTipsEnabled(true);
  ASSERT_NE(Viewer().GetToolTip(), nullptr);
  // Asks for the text directly instead of waiting for the mouse to hover. With TTF_IDISHWND the id
  // is a window handle, which is how the viewer recognises the slider. The text pointer starts as
  // null, so a value there shows that the request was answered.
  NMTTDISPINFOA info{};
  info.hdr.hwndFrom = Viewer().GetToolTip()->m_hWnd;
  info.hdr.idFrom = reinterpret_cast<UINT_PTR>(Viewer().GetSlider(2)->m_hWnd);
  info.hdr.code = TTN_NEEDTEXTA;
  info.uFlags = TTF_IDISHWND;
  Viewer().SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_NE(info.lpszText, nullptr);
  EXPECT_STREQ(info.lpszText, "Expands or collapses the corresponding toolbar.");
  Viewer().SetToolTipsEnabled(false);
  EXPECT_EQ(Viewer().GetToolTip(), nullptr);
}

TEST_F(ViewerCommands, HorizontalStripsAreBuiltAnew) {
  Open(640, 480, MakeCoordinateImage(400, 300));
  HWND before = Viewer().GetSlider(2)->m_hWnd;
  // The switch removes the old strips at once, and new ones appear only with the next paint. Until
  // then GetSlider returns null, and handles saved earlier no longer apply.
  Viewer().UseHorizontalToolBars();
  EXPECT_EQ(Viewer().GetSlider(2), nullptr);
  UpdateWindow(Window());
  ASSERT_NE(Viewer().GetSlider(2), nullptr);
  EXPECT_NE(Viewer().GetSlider(2)->m_hWnd, before);
  Viewer().SetToolBarsExpanded(true, V::kBar2);
  UpdateWindow(Window());
  RECT first, last;
  GetWindowRect(Button(V::kCommandFreeZoom), &first);
  GetWindowRect(Button(V::kCommandPan), &last);
  EXPECT_EQ(first.left, last.left) << "horizontal bars slide sideways and hold one column";
  EXPECT_LT(first.top, last.top);
  SaveScreen(m_host.m_hWnd, "horizontal_strip");
}

}  // namespace
