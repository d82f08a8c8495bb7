/*
 * Checks what linked viewers pass to one another: zoom, tool, brightness and contrast, and
 * panning. Three viewers of equal size show images of equal size, so a follower can be compared
 * with its leader number by number. The setup throws away the notifications of opening, which lets
 * the tests count from zero, and the teardown removes the links made by a test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>

#include "ViewerFixture.h"
#include "display/KIPImageViewerControl.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;
using V = CKIPImageViewerControl;

// Three viewers side by side, each in its own owner window.
class LinkedViewers : public ::testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      // The left edges come to 20, 340 and 660, which keeps the 300 wide windows apart.
      ASSERT_TRUE(m_hosts[i].Open(300, 240, false, 20 + 320 * i, 40));
      m_images[i] = MakeCoordinateImage(900, 720);
      m_hosts[i].viewer.SetImage(m_images[i].get(), nullptr, true, false);
      UpdateWindow(m_hosts[i].viewer.m_hWnd);
    }
    PumpPending();
    for (ViewerHost& host : m_hosts) host.TakeNotes();
  }
  void TearDown() override {
    // Unlinks while all three viewers are alive; the array destroys them one after another, and a
    // link left over could name one already gone.
    for (ViewerHost& host : m_hosts) host.viewer.RemoveAllLinkedViewers();
  }
  CKIPImageViewerControl& A() { return m_hosts[0].viewer; }
  CKIPImageViewerControl& B() { return m_hosts[1].viewer; }
  CKIPImageViewerControl& C() { return m_hosts[2].viewer; }

  ViewerHost m_hosts[3];
  std::unique_ptr<CKIPImage> m_images[3];
};

TEST_F(LinkedViewers, ZoomInOnOneZoomsBothOnce) {
  A().LinkWith(&B());
  EXPECT_TRUE(A().IsLinked());
  EXPECT_TRUE(B().IsLinked());
  // One step from 1.0 ends at 1.6018. If B sent the change back to A, another step would take A to
  // 2.4027.
  A().SendMessage(WM_COMMAND, V::kCommandZoomIn, 0);
  EXPECT_EQ(A().GetZoom(), 1.601806640625);
  EXPECT_EQ(B().GetZoom(), 1.601806640625) << "once, not bounced back and forth";
  EXPECT_EQ(C().GetZoom(), 1.0);
  PumpPending();
  EXPECT_GE(m_hosts[0].CountOf(V::kNotifyViewChanged), 1);
  EXPECT_GE(m_hosts[1].CountOf(V::kNotifyViewChanged), 1) << "each tells its own owner";
  EXPECT_EQ(m_hosts[2].CountOf(V::kNotifyViewChanged), 0);

  // The same single LinkWith also works in the other direction, with B leading and A following.
  B().ZoomToFit();
  EXPECT_EQ(A().GetZoom(), B().GetZoom());
  A().SetTool(V::kToolGamma, false);
  EXPECT_TRUE(B().IsTool(V::kToolGamma));
  A().ApplyBrightnessContrast(30, -10);
  int b = 0, c = 0;
  EXPECT_TRUE(B().GetBrightnessContrast(&b, &c));
  EXPECT_EQ(b, 30);
  EXPECT_EQ(c, -10);
}

TEST_F(LinkedViewers, OnlyViewersLinkedToTheOriginFollow) {
  A().LinkWith(&B());
  B().LinkWith(&C());
  for (CKIPImageViewerControl* v : {&A(), &B(), &C()}) v->SetZoom(1.0, true);
  POINT b0 = B().GetDeviceScrollPosition(), c0 = C().GetDeviceScrollPosition();
  // The drag goes 60 pixels left and 40 up, so the scroll position grows by 60 and 40. The links
  // form a chain from A through B to C, and B must not hand on what it received from A.
  Drag(A().m_hWnd, {200, 150}, {140, 110});
  POINT a1 = A().GetDeviceScrollPosition(), b1 = B().GetDeviceScrollPosition(), c1 = C().GetDeviceScrollPosition();
  EXPECT_EQ(a1.x, 60);
  EXPECT_EQ(a1.y, 40);
  EXPECT_EQ(b1.x - b0.x, 60) << "B pans with A";
  EXPECT_EQ(b1.y - b0.y, 40);
  EXPECT_EQ(c1.x, c0.x) << "C is linked to B only";
  EXPECT_EQ(c1.y, c0.y);

  // Unlinking one side leaves the other.
  A().RemoveLinkedViewer(&B());
  EXPECT_FALSE(A().IsLinked());
  EXPECT_TRUE(B().IsLinked());
}

TEST_F(LinkedViewers, ZoomByFactorMessageKeepsTheCentre) {
  A().SetZoom(1.5, false);
  A().CentreOnImagePoint(POINT{400, 300});
  POINT centre = A().GetViewCentre();
  float factor = 2.0f;
  // The message carries the float's bit pattern in the LPARAM. Starting from zero keeps the upper
  // half defined where LPARAM is 64 bits wide.
  LPARAM bits = 0;
  std::memcpy(&bits, &factor, sizeof factor);
  A().SendMessage(V::kZoomByFactorMessage, 0, bits);
  EXPECT_EQ(A().GetZoom(), 3.0) << "no ladder";
  POINT after = A().GetViewCentre();
  // Points are whole pixels, so the centre may move by one through truncation.
  EXPECT_LE(std::abs(after.x - centre.x), 1);
  EXPECT_LE(std::abs(after.y - centre.y), 1);
}

TEST_F(LinkedViewers, ScrollByAndHorizontalSync) {
  A().LinkWith(&B());
  A().ScrollBy(70, 20);
  EXPECT_EQ(A().GetDeviceScrollPosition().x, 70);
  EXPECT_EQ(B().GetDeviceScrollPosition().x, 70);
  // The last argument false sends no notification and the true in the next call sends one, which
  // makes the count of 1 below exact. C is not linked: it takes A's horizontal position once and
  // keeps its own vertical 33.
  C().ScrollToDevicePosition(0, 33, false);
  C().SyncHorizontalScroll(&A(), true);
  EXPECT_EQ(C().GetDeviceScrollPosition().x, 70);
  EXPECT_EQ(C().GetDeviceScrollPosition().y, 33);
  PumpPending();
  EXPECT_EQ(m_hosts[2].CountOf(V::kNotifyViewChanged), 1);
}

}  // namespace
