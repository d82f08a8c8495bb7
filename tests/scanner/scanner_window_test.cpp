// The scanner window by itself: what it shows while it waits, its layout
// and minimum size, its remembered place, and Cancel without a capture.
#include <gtest/gtest.h>

#include <string>

#include "CaptureFixture.h"
#include "resources/ScannerResources.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;
using ScannerWindow = CaptureTest;

// Gives a control's rectangle in the coordinates of its parent's client area, so it can be
// compared directly with the client size.
CRect ChildRect(HWND window, int id) { return CRect(RectInParent(Control(window, id))); }
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

TEST_F(ScannerWindow, WaitsForInvocationHiddenUntilABridgeShowsIt) {
  EXPECT_FALSE(IsWindowVisible(Window()));
  EXPECT_EQ(StatusLines(), std::vector<std::string>{"Sensor capture disabled ..."});
  EXPECT_EQ(PanelText(), "Preparing System\nWaiting for invocation");
  EXPECT_EQ(Text(Window()), "Capture");
  EXPECT_EQ(Text(Window(), IDC_CAPTURE_STATUS_LABEL), "Status:");
  EXPECT_EQ(Text(Window(), IDC_CAPTURE_SETUP), "Setup");
  EXPECT_EQ(Text(Window(), IDC_CAPTURE_ADVANCED_SETUP), "Advanced Setup");
  EXPECT_EQ(Text(Window(), IDCANCEL), "Cancel");
  EXPECT_EQ(TheWindow().m_cancelButton.GetHelpText(), "Cancels the current acquisition.");
  EXPECT_EQ(TheWindow().m_setupButton.GetHelpText(), "Accesses the setup options for the Sevrin.");
  EXPECT_EQ(TheWindow().m_advancedSetupButton.GetHelpText(), "Accesses the advanced setup options for the Sevrin.");
  EXPECT_EQ(TheWindow().GetInvoker(), nullptr);

  TheWindow().ShowWindow(SW_SHOWNOACTIVATE);
  const Picture picture = CaptureClient(Window());
  const RECT panel = ChildRect(Window(), IDC_CAPTURE_STATUS_PANEL);
  // A COLORREF keeps red in its lowest byte, so 0x000080 is red 128 without green or blue. The
  // probe sits four pixels inside the panel to stay off its edge.
  EXPECT_TRUE(PixelNear(picture, {panel.left + 4, panel.top + 4}, 0x000080)) << "dark red while preparing";
  SaveScreen(Window(), "preparing");
}

TEST_F(ScannerWindow, ControlsFollowTheBordersAndTheWindowKeepsItsFirstSize) {
  // Room to grow on the screen.
  SetWindowPos(Window(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  TheWindow().ShowWindow(SW_SHOWNOACTIVATE);
  RECT first;
  GetWindowRect(Window(), &first);
  // The rectangles are taken before the resize, because the checks below compare old and new
  // sizes: these controls move or widen but keep their heights.
  const RECT cancelBefore = ChildRect(Window(), IDCANCEL);
  const RECT listBefore = ChildRect(Window(), IDC_CAPTURE_STATUS_LIST);
  const RECT labelBefore = ChildRect(Window(), IDC_CAPTURE_STATUS_LABEL);
  const RECT targetBefore = ChildRect(Window(), IDC_CAPTURE_TARGET);
  // SWP_NOMOVE makes the two zeros irrelevant; the window grows by 160 across and 90 down from
  // where it stands.
  SetWindowPos(Window(), nullptr, 0, 0, Width(first) + 160, Height(first) + 90, SWP_NOMOVE | SWP_NOZORDER);
  // Messages still queued by the resize are handled before anything is measured.
  PumpPending();

  const RECT client = ClientRect(Window());
  const int cx = client.right, cy = client.bottom;
  const RECT cancel = ChildRect(Window(), IDCANCEL);
  // The layout is checked from the bottom up. Cancel hangs on the lower right corner, the setup
  // buttons share its row, the list stands on that row and the label on the list, so a wrong
  // Cancel position shifts the expectations that follow.
  EXPECT_EQ(cancel.right, cx - 5);
  EXPECT_EQ(cancel.bottom, cy - 5);
  EXPECT_EQ(Width(cancel), Width(cancelBefore));
  EXPECT_EQ(Height(cancel), Height(cancelBefore));
  const RECT setup = ChildRect(Window(), IDC_CAPTURE_SETUP);
  EXPECT_EQ(setup.left, 5);
  EXPECT_EQ(setup.top, cancel.top);
  EXPECT_EQ(Height(setup), Height(cancel));
  const RECT advanced = ChildRect(Window(), IDC_CAPTURE_ADVANCED_SETUP);
  EXPECT_EQ(advanced.left, setup.right + 5);
  EXPECT_EQ(advanced.top, cancel.top);
  const RECT list = ChildRect(Window(), IDC_CAPTURE_STATUS_LIST);
  EXPECT_EQ(list.left, 5);
  EXPECT_EQ(list.right, cx - 5);
  EXPECT_EQ(list.bottom, cancel.top - 5);
  EXPECT_EQ(Height(list), Height(listBefore));
  const RECT label = ChildRect(Window(), IDC_CAPTURE_STATUS_LABEL);
  EXPECT_EQ(label.right, cx - 5);
  EXPECT_EQ(label.bottom, list.top - 2);
  EXPECT_EQ(Height(label), Height(labelBefore));
  const RECT target = ChildRect(Window(), IDC_CAPTURE_TARGET);
  // Target and activity meet at cx / 2. With an odd width the spare pixel goes to the activity:
  // for cx = 401 the target runs from 5 to 200 and the activity from 200 to 396.
  EXPECT_EQ(target, CRect(5, 5, cx / 2, 5 + Height(targetBefore)));
  const RECT activity = ChildRect(Window(), IDC_CAPTURE_ACTIVITY);
  EXPECT_EQ(activity, CRect(cx / 2, 5, cx - 5, 5 + Height(targetBefore)));
  const RECT panel = ChildRect(Window(), IDC_CAPTURE_STATUS_PANEL);
  // The panel takes the height left between the upper pair and the label, so it is the part that
  // absorbs the 90 added pixels.
  EXPECT_EQ(panel, CRect(5, target.bottom + 3, cx - 5, label.top - 5));
  SaveScreen(Window(), "resized");

  // A border dragged inwards stops at the first size, on the dragged side.
  const CRect start(first);
  // Each proposal moves just the borders that its edge code names. With WMSZ_TOPRIGHT, for
  // example, the top comes down by 30 and the right edge in by 70, and both must return while left
  // and bottom stay.
  struct Drag {
    UINT edge;
    CRect proposed;
  } drags[] = {
      {WMSZ_LEFT, {start.left + 100, start.top, start.right, start.bottom}},
      {WMSZ_BOTTOMRIGHT, {start.left, start.top, start.right - 50, start.bottom - 40}},
      {WMSZ_TOP, {start.left, start.top + 30, start.right, start.bottom}},
      {WMSZ_TOPRIGHT, {start.left, start.top + 30, start.right - 70, start.bottom}},
      {WMSZ_BOTTOMLEFT, {start.left + 20, start.top, start.right, start.bottom - 20}},
  };
  for (const Drag& drag : drags) {
    // The handler corrects the rectangle in place through the pointer in LPARAM, so it gets a copy
    // and the table keeps its proposal.
    CRect rect = drag.proposed;
    SendMessageA(Window(), WM_SIZING, drag.edge, reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect)));
    EXPECT_EQ(rect, start) << "edge " << drag.edge;
  }
  // Ten pixels more in both directions satisfies the minimum, so the handler has nothing to
  // correct.
  const CRect larger(start.left, start.top, start.right + 10, start.bottom + 10);
  CRect kept = larger;
  SendMessageA(Window(), WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(static_cast<RECT*>(&kept)));
  EXPECT_EQ(kept, larger) << "a size above the minimum is left alone";
}

TEST_F(ScannerWindow, TakesItsRememberedPlaceAndStoresItWhenDestroyed) {
  m_window->DestroyWindow();
  // The next line reads storedRects[0], so the test cannot go on without an entry.
  ASSERT_EQ(storedRects.size(), 1u) << "a window that is not minimised stores its rectangle";
  // The place is larger than the first window by 40 and 20, so neither the first size nor the
  // minimum could produce the expected rectangle by accident.
  const RECT remembered = {300, 200, 300 + Width(storedRects[0]) + 40, 200 + Height(storedRects[0]) + 20};
  storedRect = remembered;
  // Emptied here so that the later check sees only what the second destruction stores.
  storedRects.clear();
  ASSERT_TRUE(m_window->Create());
  // Creating the window again gives it a new handle, so the global that held the old one must be
  // set again before it is used.
  CaptureInterfaceWindow = Window();
  CRect now;
  GetWindowRect(Window(), &now);
  EXPECT_EQ(now, CRect(remembered));

  TheWindow().ShowWindow(SW_SHOWMINNOACTIVE);
  m_window->DestroyWindow();
  EXPECT_TRUE(storedRects.empty()) << "a minimised window stores nothing";

  // A place off the screen is brought back onto it.
  storedRect = {5000, 4000, 5000 + Width(remembered), 4000 + Height(remembered)};
  ASSERT_TRUE(m_window->Create());
  CaptureInterfaceWindow = Window();
  GetWindowRect(Window(), &now);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The stored place lies beyond the right and bottom of the screen, so these are the two edges
  // that have to come back.
  EXPECT_LE(now.right, work.right);
  EXPECT_LE(now.bottom, work.bottom);
}

TEST_F(ScannerWindow, CancelWithoutABridgeOnlySetsTheText) {
  // With the text emptied first, the message below can only come from the click.
  AssignLastErrorText("");
  TheWindow().ShowWindow(SW_SHOWNOACTIVATE);
  Click(Window(), IDCANCEL);
  EXPECT_EQ(GetLastErrorText(), "The user cancelled the operation.");
  EXPECT_TRUE(IsWindowVisible(Window())) << "the window stays open";
  EXPECT_EQ(StatusLines().size(), 1u);
}

TEST_F(ScannerWindow, TheNewestOfManyStatusLinesIsShownSelected) {
  TheWindow().ShowWindow(SW_SHOWNOACTIVATE);
  for (int i = 1; i <= 40; ++i) TheWindow().AddStatus(("Status line " + std::to_string(i)).c_str());
  const HWND list = Control(Window(), IDC_CAPTURE_STATUS_LIST);
  // The line present from the start and the forty added here make 41, so no old line was dropped.
  EXPECT_EQ(ItemCount(Window(), IDC_CAPTURE_STATUS_LIST), 41) << "no limit";
  const int last = ItemCount(Window(), IDC_CAPTURE_STATUS_LIST) - 1;
  RECT item{};
  SendMessageA(list, LB_GETITEMRECT, last, reinterpret_cast<LPARAM>(&item));
  const RECT client = ClientRect(list);
  // LB_GETITEMRECT answers in the list's client coordinates, so an item lying between 0 and the
  // client's bottom is wholly in view.
  EXPECT_GE(item.top, 0);
  EXPECT_LE(item.bottom, client.bottom) << "the newest line in view";
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), last);
  SaveScreen(Window(), "long_list");
}

}  // namespace
