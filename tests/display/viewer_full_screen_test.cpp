/*
 * Opens the full-screen window and the modal preview dialog as a user would, then reads their
 * windows, controls and texts back. In the first fixture a click on a source viewer's button, or a
 * direct call, leads to a window whose viewer is reached through the class's own list of open
 * windows. The preview tests give RunWhileModal two callbacks: one makes the blocking call, the
 * other works on the box while that call is still running. Images passed without ownership stay
 * with the fixture, which must keep them alive while a window shows them.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <set>
#include <string>

#include "ViewerFixture.h"
#include "controls/ControlAnimation.h"
#include "display/KIPImageViewerControl.h"
#include "display/KIPImageViewerControlFullScreenDialog.h"
#include "display/KIPImageViewerControlFullScreenWnd.h"
#include "resources/ControlResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;
using V = CKIPImageViewerControl;
using FullScreen = CKIPImageViewerControlFullScreenWnd;
using Preview = CKIPImageViewerControlFullScreenDialog;

class ViewerFullScreen : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_host.Open(480, 360, true));
    m_image = MakeCoordinateImage(900, 700);
    m_host.viewer.SetImage(m_image.get(), nullptr, true, false);
    UpdateWindow(m_host.viewer.m_hWnd);
  }
  // Clicks the button in strip 1 and waits for a visible top-level window of the full-screen
  // class. A missing button is recorded with EXPECT and answered with null, because ASSERT cannot
  // be used in a function that returns a value; callers therefore assert on the handle before
  // going on.
  HWND OpenFromButton() {
    CKCTRLPButton* button = m_host.viewer.GetStrip(1)->FindButton(V::kCommandFullScreen);
    EXPECT_NE(button, nullptr);
    if (!button) return nullptr;
    Click(button->m_hWnd);
    PumpPending();
    return WaitFor(Match::TopLevel().Class(FullScreen::kClassName).Visible());
  }

  // Members are built in this order, so the short interval is already in force when the host is
  // made and lasts until the host is gone.
  ControlAnimationIntervalScope m_fastSliders{1};
  ViewerHost m_host;
  std::unique_ptr<CKIPImage> m_image;
};

TEST_F(ViewerFullScreen, OpensOnTheMonitorWithTheSourcesFormAndClosesOnEscape) {
  // Tool tips and bar direction are set before the window opens, so the checks on the copy below
  // show that both were carried over.
  m_host.viewer.SetToolTipsEnabled(true);
  m_host.viewer.UseHorizontalToolBars();
  UpdateWindow(m_host.viewer.m_hWnd);
  HWND window = OpenFromButton();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(FullScreen::GetOpenCount(), 1);
  CKIPImageViewerControl* copy = FullScreen::GetOpen(0)->GetViewer();
  RECT frame;
  GetWindowRect(window, &frame);
  // SM_CXSCREEN and SM_CYSCREEN measure the primary monitor, so the source window has to be on
  // that one.
  EXPECT_EQ(frame.right - frame.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(frame.bottom - frame.top, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together. Finding WS_DLGFRAME alone means a frame
  // without a title bar. The cast is needed because WS_POPUP is the sign bit of the LONG returned.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & (WS_POPUP | WS_CAPTION), WS_POPUP | WS_DLGFRAME);
  EXPECT_TRUE(copy->HasToolTips());
  EXPECT_FALSE(copy->m_verticalToolBars) << "horizontal like the source";
  EXPECT_NE(copy->GetImage(), m_image.get()) << "a copy of its own, which may outlive the source's";
  // Needs a monitor with room for the 900 x 700 image at its actual size.
  EXPECT_EQ(copy->GetZoom(), 1.0) << "the image fits the monitor";
  UpdateWindow(copy->m_hWnd);
  CKCTRLPButtonSliderContainer* strip = copy->GetStrip(2);
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(copy->GetSlider(2)->IsExpanded()) << "the strip starts open";
  EXPECT_EQ(strip->GetItemCount(), 12) << "exit, a separator and ten tools without full screen";
  SaveScreen(window, "full_screen");

  PressKeyAtFocus(window, VK_ESCAPE);  // whatever has the keyboard in the new window
  // The count is read after the window has gone, since closing it takes messages that must run
  // first.
  EXPECT_TRUE(WaitGone(window));
  EXPECT_EQ(FullScreen::GetOpenCount(), 0);
  EXPECT_EQ(m_host.viewer.GetImage(), m_image.get()) << "the source keeps its image";
}

TEST_F(ViewerFullScreen, ExitButtonCloses) {
  HWND window = OpenFromButton();
  ASSERT_NE(window, nullptr);
  CKIPImageViewerControl* copy = FullScreen::GetOpen(0)->GetViewer();
  UpdateWindow(copy->m_hWnd);
  // The exit button carries the same command as the one that opened the window, but sits in strip
  // 2 of the copy.
  CKCTRLPButton* exit = copy->GetStrip(2)->FindButton(V::kCommandFullScreen);
  ASSERT_NE(exit, nullptr);
  Click(exit->m_hWnd);
  EXPECT_TRUE(WaitGone(window));
  EXPECT_EQ(FullScreen::GetOpenCount(), 0);
}

TEST_F(ViewerFullScreen, NothingWithoutASourceWindow) {
  auto image = MakeCoordinateImage(10, 10);
  ShowImageFullScreen(image.release(), nullptr, nullptr, nullptr, true);
  EXPECT_EQ(FullScreen::GetOpenCount(), 0);
}

// Returns at most 255 characters. The buffer starts zeroed, so a window that is gone or has no
// text gives an empty string.
std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

class ImagePreview : public ::testing::Test {
protected:
  ViewerHost m_parent;
  std::unique_ptr<CKIPImage> m_image = MakeCoordinateImage(1600, 1200);
};

TEST_F(ImagePreview, WithoutSecondsStaysUntilOk) {
  ASSERT_TRUE(m_parent.Open(200, 100));
  // With 0 seconds there is no countdown, so the click on OK at the end of the second callback is
  // what lets the modal call return.
  RunWhileModal([&] { ShowImagePreviewDialog(&m_parent, m_image.get(), false, IDB_BUTTON_OK, 0xC0C0C0, 0); },
                [&](HWND box) {
                  HWND label = Control(box, Preview::kLabelId);
                  EXPECT_EQ(TextOf(label), "Image Preview");
                  EXPECT_EQ(TextOf(box), "Image Display");
                  EXPECT_TRUE(IsZoomed(box));
                  RECT client, ok, viewer, caption;
                  GetClientRect(box, &client);
                  ok = RectInParent(Control(box, IDOK));
                  viewer = RectInParent(Control(box, Preview::kViewerId));
                  caption = RectInParent(label);
                  // Caption, viewer and button are stacked with 5 pixels to the client's edges and
                  // 2 pixels between neighbours.
                  EXPECT_EQ(ok.right, client.right - 5);
                  EXPECT_EQ(ok.bottom, client.bottom - 5);
                  EXPECT_EQ(caption.top, 5);
                  EXPECT_EQ(viewer.top, caption.bottom + 2);
                  EXPECT_EQ(viewer.bottom, ok.top - 2);
                  EXPECT_EQ(viewer.left, 5);
                  // The frame refuses a size below 1024 x 768.
                  RECT small{0, 0, 500, 400};
                  // WM_SIZING passes the proposed rectangle by address and the handler corrects it
                  // in place, so the result is read from small itself.
                  SendMessageA(box, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&small));
                  EXPECT_GE(small.right - small.left, 1024);
                  EXPECT_GE(small.bottom - small.top, 768);
                  SaveScreen(box, "preview");
                  Click(box, IDOK);
                });
  EXPECT_NE(m_image->GetBits(), nullptr) << "the caller keeps an image it did not hand over";
}

TEST_F(ImagePreview, CountsDownAndEndsByItself) {
  // Shortens the countdown's interval; the loop below reads the label every 20 ms, often enough to
  // meet the asserted texts.
  PreviewCountdownIntervalScope fast(250);
  ASSERT_TRUE(m_parent.Open(200, 100));
  // The dialog is built by hand here because the test needs DoModal's result. Image and seconds
  // are set before the template is prepared.
  Preview dialog;
  dialog.SetPreviewImage(m_image.get(), false);
  dialog.SetSeconds(4);
  ASSERT_TRUE(dialog.PrepareTemplate(&m_parent));
  std::set<std::string> seen;
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [&](HWND box) {
                  HWND label = Control(box, Preview::kLabelId);
                  bool first = true;
                  while (IsWindow(box)) {
                    std::string text = TextOf(label);
                    // An empty text is skipped: the label may already be destroyed when the box
                    // closes between the loop's check and this read.
                    if (!text.empty()) seen.insert(text);
                    if (first && !text.empty()) {
                      SaveScreen(box, "counting_down");
                      first = false;
                    }
                    PumpUntil([] { return false; }, Milliseconds(20));
                  }
                });
  // Running out of time ends the dialog with the same result as a click on OK.
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(seen.count("Operation Preview (Auto-Dismisses in 4 second)"));
  EXPECT_TRUE(seen.count("Operation Preview (Auto-Dismisses in 2 second)"));
  EXPECT_TRUE(seen.count("Operation Preview (Auto-Dismisses in 1 second)"));
  EXPECT_FALSE(seen.count("Image Preview"));
}

TEST_F(ImagePreview, OneSecondReadsSingularAndOwnedImageGoesWithTheDialog) {
  PreviewCountdownIntervalScope fast(300);
  ASSERT_TRUE(m_parent.Open(200, 100));
  bool gone = false;
  // The watched image sets the flag when it is destroyed, so gone has to be declared before it and
  // outlive it.
  auto image = std::make_unique<WatchedImage>(&gone);
  ASSERT_TRUE(image->Create("w", 64, 48, 96, 96, 24));
  std::string text;
  // The second callback just reads the label and returns; the dialog then closes by itself when
  // its one second is over.
  RunWhileModal([&] { ShowImagePreviewDialog(&m_parent, image.release(), true, 0, 0xFFFFFFFF, 1); },
                [&](HWND box) { text = TextOf(Control(box, Preview::kLabelId)); });
  EXPECT_EQ(text, "Operation Preview (Auto-Dismisses in 1 second)");
  EXPECT_TRUE(gone);
  ShowImagePreviewDialog(&m_parent, nullptr, true, 0, 0, 1);  // nothing for no image
}

}  // namespace
