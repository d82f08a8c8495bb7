// The layout view as the capture dialog's user meets it, on the layouts of
// the progressions in Bin: selecting tiles by mouse and keys, double clicks,
// dragging images between tiles and out, editing tiles, and what the view
// posts its owner.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "ThumbnailFixtures.h"  // MakeTestImage
#include "dental/KSPToothProgression.h"
#include "display/KLPLayout.h"
#include "display/KLPLayoutBuilder.h"
#include "display/KLPLayoutImageTracker.h"
#include "display/KLPLayoutView.h"
#include "support/NamedWindowClass.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"  // shows windows: runs alone

namespace {

// The capture dialog's pairs: one message, codes 1 to 6.
constexpr UINT kNotify = 0xCB1;
// The order must match the setters in ViewOnLayout, which are picked by code - 1.
enum : WPARAM { kSelection = 1, kImageDoubleClick = 2, kLabelDoubleClick = 3, kBadgeClick = 4, kImageMoved = 5,
                kDragQuery = 6 };

// One posted notification. The value is the address of a tile, or 0 when the notification names
// none.
struct Posted {
  WPARAM code;
  LPARAM value;
  bool operator==(const Posted&) const = default;
};
// Lets a failed comparison print the code and value instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Posted& p) { return out << "{" << p.code << ", " << p.value << "}"; }

// The owner: keeps what the view posts and answers the drag-start query.
class Owner : public CWnd {
public:
  Owner(int width, int height) {
    EnsureNamedWindowClass("LayoutViewTestOwner", CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    CreateEx(0, "LayoutViewTestOwner", "Layout", WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30,
             width, height, nullptr, nullptr);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kNotify) return CWnd::WindowProc(message, wParam, lParam);
    // The drag query is answered by the return value, so it is counted apart from the posted
    // notifications and does not show up in Take.
    if (wParam == kDragQuery) {
      ++queries;
      return dragAnswer;
    }
    posted.push_back({wParam, lParam});
    return 0;
  }
  std::vector<Posted> Take() {
    // Notifications are posted, so they arrive only once the message queue is pumped. The exchange
    // then empties the list, and the next Take returns just what came after this one.
    uikit::PumpPending();
    return std::exchange(posted, {});
  }
  std::vector<Posted> posted;
  int queries = 0;
  // Any value but 0 lets the drag start; a test sets 0 to refuse it.
  LRESULT dragAnswer = 1;
};

// Builds the layout from a progression file through the builder, one shot for each entry in file
// order. The paths are relative, so the tests must run in the directory that holds Bin.
std::unique_ptr<CKLPLayout> LayoutOf(const char* file) {
  CKSPToothProgression progression;
  EXPECT_TRUE(progression.LoadFromFile(file)) << GetLastErrorText().GetString();
  CKLPLayoutBuilder builder;
  for (int i = 0; i < progression.m_entries.GetSize(); ++i) {
    const _KSPToothProgressionEntry& e = progression.m_entries[i];
    builder.AddShot(i, e.sensorOrientation == 1 || e.sensorOrientation == 2, e.captureType == 1 ? 2 : 0, "IO", 0,
                    0, e.teeth.permanentMask, e.teeth.deciduousMask, "", "", e.sensorOrientation, 0, 0, 0);
  }
  auto layout = std::make_unique<CKLPLayout>();
  EXPECT_TRUE(builder.BuildLayout(layout.get(), false, false, 4));
  layout->m_backgroundColor = 0x303030;
  return layout;
}

constexpr const char* kFullMouth = "Bin\\Full Mouth Series.Progression";
constexpr const char* kBiteWings = "Bin\\Bite-Wings.Progression";
constexpr const char* kMixed = "Bin\\Mixed Capture.Progression";

// A view filling an owner, set up as the capture dialog sets it.
struct ViewOnLayout {
  // The owner is made a little larger than the view, to leave room for its caption and borders and
  // for the 5 pixels the view is set in.
  explicit ViewOnLayout(const char* file, int width = 760, int height = 440)
      : owner(width + 20, height + 40), layout(LayoutOf(file)) {
    EXPECT_TRUE(view.Create(WS_VISIBLE, CRect(5, 5, 5 + width, 5 + height), &owner, 100));
    // Code 1 takes setters[0] and code 6 takes setters[5]. The six notifications share one message
    // and differ in their code, which is what the owner tells them apart by.
    for (UINT code = kSelection; code <= kDragQuery; ++code) {
      static void (CKLPLayoutView::*const setters[])(UINT, UINT) = {
          &CKLPLayoutView::SetSelectionChangedNotify, &CKLPLayoutView::SetImageAreaDoubleClickNotify,
          &CKLPLayoutView::SetLabelAreaDoubleClickNotify, &CKLPLayoutView::SetStackBadgeClickNotify,
          &CKLPLayoutView::SetImageMovedNotify, &CKLPLayoutView::SetDragStartQuery};
      (view.*setters[code - 1])(kNotify, code);
    }
    view.SetAllowTileMove(true);
    view.SetAllowDropToNewTile(true);
    view.SetLayout(layout.get(), false);
    view.SetImageTracker(&tracker, false);
    // Paints at once instead of waiting for the message queue, so a test starts with a view that
    // is already drawn.
    view.UpdateWindow();
  }
  ~ViewOnLayout() {
    // The view goes before its parent, and both go while the layout, the tracker and the images
    // the view refers to still exist; members are destroyed only after this body.
    view.DestroyWindow();
    owner.DestroyWindow();
  }
  CKLPLayoutTile* Tile(int index) const { return layout->GetTile(index); }
  // What the view posts for this tile: its address.
  LPARAM Value(int index) const { return reinterpret_cast<LPARAM>(Tile(index)); }
  // The tile must already have been placed by the view's drawer, as the entry found is used
  // directly. Tiles made during a test are looked up with FindEntry and checked instead.
  const CKLPLayoutDrawerTileEntry& Entry(int index) const { return *view.GetDrawer().FindEntry(Tile(index)); }
  POINT ImageCentre(int index) const { return uikit::Centre(Entry(index).GetImageArea()); }
  POINT LabelCentre(int index) const { return uikit::Centre(Entry(index).GetLabelArea()); }
  // A point of the view that no tile covers.
  POINT EmptySpace() const {
    // Scans row by row from the top left in steps of 7 pixels and returns the first free point.
    // The answer holds for the present placing only, so it is asked for again after tiles have
    // moved.
    RECT client;
    GetClientRect(view, &client);
    for (int y = 2; y < client.bottom; y += 7)
      for (int x = 2; x < client.right; x += 7)
        if (!view.GetDrawer().HitAnyTile(x, y)) return POINT{x, y};
    // A full view fails the test but still returns a point, (0, 0), so the caller goes on.
    ADD_FAILURE() << "no empty space";
    return POINT{};
  }
  void AddImage(int index, int hue, const char* caption, bool atFront = true) {
    // The tracker is given a plain pointer. The images are held by unique_ptr, so their addresses
    // stay the same when the vector grows.
    images.push_back(thumbs::MakeTestImage(300, 400, hue));
    tracker.AddImage(Tile(index)->GetID(), false, images.back().get(), false, caption, atFront);
  }
  CKIPImage* Image(int index) const { return tracker.GetTileImage(Tile(index)->GetID(), true); }

  Owner owner;
  std::unique_ptr<CKLPLayout> layout;
  CKLPLayoutImageTracker tracker;
  std::vector<std::unique_ptr<CKIPImage>> images;
  CKLPLayoutView view;
};

// A left-button drag through the points, by the messages the system would
// post, released only when asked, so that a test can look at the drag.
void PressAndMove(HWND view, std::initializer_list<POINT> path) {
  // The first point serves both as the press and as the first move, so the drag begins with a move
  // of no distance, still inside the pressed tile.
  const POINT first = *path.begin();
  PostMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
  for (const POINT& p : path) PostMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  uikit::PumpPending();
}
void Release(HWND view, POINT at) {
  // MAKELPARAM keeps the low 16 bits of a coordinate, so a point left of or above the view travels
  // as a negative 16-bit number.
  PostMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  uikit::PumpPending();
}
POINT Between(POINT a, POINT b, int part, int parts) {
  // Multiplying before dividing keeps the fraction in whole numbers: from 100 to 200, part 1 of 3
  // gives 100 + 100 / 3 = 133, while 1 / 3 alone would be 0.
  return POINT{a.x + (b.x - a.x) * part / parts, a.y + (b.y - a.y) * part / parts};
}

TEST(LayoutView, AClickSelectsATileOnceAndEmptySpaceClearsUnlessTheSelectionIsKept) {
  ViewOnLayout v(kFullMouth);
  ASSERT_EQ(v.layout->GetTileCount(), 18);
  uikit::SaveScreen(v.owner, "empty");
  uikit::ClickAt(v.view, v.ImageCentre(3));
  EXPECT_TRUE(v.Tile(3)->IsSelected());
  EXPECT_EQ(v.owner.Take(), (std::vector<Posted>{{kSelection, v.Value(3)}}));
  uikit::ClickAt(v.view, v.ImageCentre(3));
  EXPECT_TRUE(v.owner.Take().empty()) << "an already selected tile posts nothing";
  // A plain click replaces the selection instead of adding to it, and one post covers the change
  // from tile 3 to tile 5.
  uikit::ClickAt(v.view, v.ImageCentre(5));
  EXPECT_EQ(v.layout->CountSelected(), 1);
  EXPECT_EQ(v.owner.Take(), (std::vector<Posted>{{kSelection, v.Value(5)}}));

  uikit::ClickAt(v.view, v.EmptySpace());
  EXPECT_EQ(v.layout->CountSelected(), 0);
  EXPECT_EQ(v.owner.Take(), (std::vector<Posted>{{kSelection, 0}}));

  // Turning this on must not leave the selection empty, so the view selects tile 0 itself. The
  // Take below covers this call too: it posts nothing.
  v.view.SetKeepSelection(true);
  EXPECT_TRUE(v.Tile(0)->IsSelected()) << "with nothing selected, tile 0 is";
  uikit::ClickAt(v.view, v.EmptySpace());
  EXPECT_TRUE(v.Tile(0)->IsSelected());
  EXPECT_TRUE(v.owner.Take().empty()) << "empty space does nothing at all";

  // The lock holds back both single and double clicks, and the selection stays as it was.
  v.view.SetInputLocked(true);
  uikit::ClickAt(v.view, v.ImageCentre(7));
  uikit::DoubleClickAt(v.view, v.ImageCentre(7));
  EXPECT_FALSE(v.Tile(7)->IsSelected());
  EXPECT_TRUE(v.owner.Take().empty()) << "input locked";
}

// The expected tile comes from the layout's own neighbour search, so this checks that each arrow
// key is tied to the right search and that the view posts the result. The geometry of the search
// is tested with the layout.
TEST(LayoutView, ArrowKeysFollowTheCellLayoutNeighbours) {
  for (const char* file : {kFullMouth, kBiteWings, kMixed}) {
    SCOPED_TRACE(file);
    ViewOnLayout v(file);
    const int count = v.layout->GetTileCount();
    ASSERT_GT(count, 0);
    uikit::SaveScreen(v.owner, file == kFullMouth ? "full_mouth" : file == kBiteWings ? "bite_wings" : "mixed");
    struct Key {
      UINT key;
      CKLPLayoutTile* (CKLPLayout::*find)(const CKLPLayoutTile*) const;
    } keys[] = {{VK_LEFT, &CKLPLayout::FindTileLeft},
                {VK_RIGHT, &CKLPLayout::FindTileRight},
                {VK_UP, &CKLPLayout::FindTileAbove},
                {VK_DOWN, &CKLPLayout::FindTileBelow}};
    for (int i = 0; i < count; ++i)
      for (const Key& k : keys) {
        v.layout->SelectTile(i, true);
        const CKLPLayoutTile* expected = ((*v.layout).*k.find)(v.Tile(i));
        // Drops whatever is still queued, so the comparison below sees only what the key press
        // caused.
        v.owner.Take();
        uikit::PressKey(v.view, k.key);
        const CKLPLayoutTile* now = v.layout->GetFirstSelectedTile();
        if (expected) {
          EXPECT_EQ(now, expected) << "tile " << i << " key " << k.key;
          EXPECT_EQ(v.layout->CountSelected(), 1);
          EXPECT_EQ(v.owner.Take(), (std::vector<Posted>{{kSelection, reinterpret_cast<LPARAM>(expected)}}));
        }
      }
    // End selects the first tile and Home the last.
    uikit::PressKey(v.view, VK_END);
    EXPECT_TRUE(v.Tile(0)->IsSelected());
    EXPECT_EQ(v.owner.Take().back(), (Posted{kSelection, v.Value(0)}));
    uikit::PressKey(v.view, VK_HOME);
    EXPECT_TRUE(v.Tile(count - 1)->IsSelected());
    EXPECT_EQ(v.owner.Take().back(), (Posted{kSelection, v.Value(count - 1)}));
  }
}

// Nine of the 18 tiles hold images, tile 2 holds two, and tile 9 is selected and carries a status,
// so one picture shows the different states side by side.
TEST(LayoutView, HalfCapturedShowsImagesMarkersAndTheCurrentTile) {
  ViewOnLayout v(kFullMouth);
  for (int i = 0; i < 9; ++i) v.AddImage(i, i, FormatString("Shot %d", i + 1));
  v.AddImage(2, 20, "Retake");  // a stack of two
  v.layout->SelectTile(9, true);
  v.tracker.SetTileStatus(v.Tile(9)->GetID(), "Insert plate", 0x000000, 0x00FFFF);
  // Images and status went straight into the tracker, so the view is told to work out its layout
  // again before the screen is captured.
  v.view.RecalcLayout();
  uikit::SaveScreen(v.owner, "half_captured");
  const uikit::Picture picture = uikit::CaptureClient(v.view);
  const RECT current = v.Entry(9).GetImageArea();
  // The point lies 9 pixels inside the corner, clear of the frame, and the last argument is the
  // tolerance allowed in the colour.
  EXPECT_TRUE(uikit::PixelNear(picture, POINT{current.left + 9, current.top + 9}, 0x00FFFF, 8))
      << "the status box of the current tile";
  const RECT badge = v.Entry(2).GetBadgeRect();
  EXPECT_TRUE(uikit::PixelNear(picture, POINT{badge.left + 2, badge.top + 2}, 0xFF0000, 8)) << "the stack badge";
  const RECT shown = v.Entry(0).GetImageDisplayRect();
  EXPECT_FALSE(IsRectEmpty(&shown));
  EXPECT_TRUE(uikit::PixelNear(picture, POINT{shown.left + 2, shown.top + 2}, 0x141414, 12)) << "the image's dark corner";

  // The badge: a click on it says so; a double click on a tile says where.
  v.owner.Take();
  // The press first selects the tile and then reports the badge, in that order. The next click on
  // tile 2 stays silent because the tile is already selected and the badge is not hit.
  uikit::ClickAt(v.view, uikit::Centre(badge));
  EXPECT_EQ(v.owner.Take(), (std::vector<Posted>{{kSelection, v.Value(2)}, {kBadgeClick, v.Value(2)}}));
  uikit::ClickAt(v.view, v.ImageCentre(2));
  EXPECT_TRUE(v.owner.Take().empty()) << "not over the badge";
  // A double click begins with an ordinary click, which may post a selection first, so only the
  // last post is compared.
  uikit::DoubleClickAt(v.view, v.ImageCentre(4));
  EXPECT_EQ(v.owner.Take().back(), (Posted{kImageDoubleClick, v.Value(4)}));
  uikit::DoubleClickAt(v.view, v.LabelCentre(4));
  EXPECT_EQ(v.owner.Take().back(), (Posted{kLabelDoubleClick, v.Value(4)}));
}

TEST(LayoutView, ADraggedImageLandsInTheTileUnderTheDropPoint) {
  ViewOnLayout v(kFullMouth);
  v.AddImage(0, 1, "Moved");
  v.AddImage(6, 2, "Earlier");
  CKIPImage* moved = v.Image(0);
  CKIPImage* earlier = v.Image(6);

  // Pressed, then moved out of the tile: the image follows the pointer.
  const POINT from = v.ImageCentre(0), to = v.ImageCentre(6);
  // The moves are posted without a release, so the state in the middle of the drag can be checked.
  // Once the owner has agreed, the later moves do not ask again.
  PressAndMove(v.view, {from, Between(from, to, 1, 3), Between(from, to, 2, 3), to});
  EXPECT_EQ(v.view.GetDragMode(), CKLPLayoutView::kDragImage);
  EXPECT_TRUE(v.view.HasDragImage());
  EXPECT_EQ(v.owner.queries, 1) << "the owner was asked once";
  uikit::SaveScreen(v.owner, "during_drag");
  Release(v.view, to);

  EXPECT_FALSE(v.view.HasDragImage());
  EXPECT_EQ(v.Image(6), moved) << "the target's primary image";
  // The dropped image goes to the front and pushes the earlier one to position 1; nothing in the
  // target tile is lost.
  EXPECT_EQ(v.tracker.FindAssociation(v.Tile(6)->GetID())->GetItem(1)->m_image, earlier);
  EXPECT_EQ(v.tracker.GetTileItemCount(v.Tile(0)->GetID()), 0);
  EXPECT_EQ(v.owner.Take().back(), (Posted{kImageMoved, v.Value(6)}));

  // Out and back onto its own tile: a click on that tile.
  v.owner.Take();
  // The drag really starts over tile 0, then ends on the label of the tile it came from. That
  // changes no image, so the only post is a selection and there is no kImageMoved.
  PressAndMove(v.view, {v.ImageCentre(6), v.ImageCentre(0)});
  EXPECT_EQ(v.view.GetDragMode(), CKLPLayoutView::kDragImage);
  Release(v.view, v.LabelCentre(6));
  EXPECT_EQ(v.Image(6), moved);
  EXPECT_EQ(v.tracker.GetTileItemCount(v.Tile(0)->GetID()), 0);
  EXPECT_TRUE(v.Tile(6)->IsSelected());
  EXPECT_EQ(v.owner.Take(), (std::vector<Posted>{{kSelection, v.Value(6)}}));
}

TEST(LayoutView, ARefusedDragStaysAClickAndAsksAgain) {
  ViewOnLayout v(kFullMouth);
  v.AddImage(0, 1, "Stays");
  // A refusal does not end the press: the view keeps asking as the pointer moves on outside the
  // tile, and the release then counts as a click where the press was.
  v.owner.dragAnswer = 0;
  uikit::Drag(v.view, v.ImageCentre(0), v.ImageCentre(6), 4);
  EXPECT_GE(v.owner.queries, 2) << "every move outside the tile asks";
  EXPECT_FALSE(v.view.HasDragImage());
  EXPECT_NE(v.Image(0), nullptr);
  EXPECT_EQ(v.tracker.GetTileItemCount(v.Tile(6)->GetID()), 0);
  EXPECT_TRUE(v.Tile(0)->IsSelected()) << "released as a click on the pressed tile";
}

TEST(LayoutView, DroppedOnEmptySpaceAnImageGetsATemporaryTileThatGoesWhenEmptied) {
  ViewOnLayout v(kBiteWings);
  const int count = v.layout->GetTileCount();
  v.AddImage(0, 3, "Extra");
  CKIPImage* image = v.Image(0);
  uikit::Drag(v.view, v.ImageCentre(0), v.EmptySpace());
  ASSERT_EQ(v.layout->GetTileCount(), count + 1);
  // The new tile is appended, so its index is the old count.
  CKLPLayoutTile* made = v.layout->GetTile(count);
  EXPECT_TRUE(made->m_temporary);
  EXPECT_EQ(v.tracker.GetTileImage(made->GetID(), true), image);
  // The value is 0 here, not the address of the new tile; an owner that needs the tile has to look
  // it up in the layout.
  EXPECT_EQ(v.owner.Take().back(), (Posted{kImageMoved, 0}));
  // The layout is normalised after the drop, so its bounds start at (0, 0) wherever the tile
  // landed.
  const RECT bounds = v.layout->GetBounds();
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);

  // Its only image dragged onto another tile: the temporary tile goes.
  const CKLPLayoutDrawerTileEntry* entry = v.view.GetDrawer().FindEntry(made);
  ASSERT_NE(entry, nullptr);
  uikit::Drag(v.view, uikit::Centre(entry->GetImageArea()), v.ImageCentre(1));
  EXPECT_EQ(v.layout->GetTileCount(), count);
  // The tile has left the layout, so from here on its pointer serves as an address to look up and
  // is not followed.
  EXPECT_EQ(v.layout->IndexOfTile(made), -1);
  EXPECT_EQ(v.Image(1), image);
  // The view must let go of the pressed tile as well, since the drag that removed it had started
  // on it.
  EXPECT_EQ(v.view.GetPressedTile(), nullptr);
  EXPECT_EQ(v.owner.Take().back(), (Posted{kImageMoved, v.Value(1)}));
  EXPECT_EQ(v.layout->GetBounds().left, 0);
}

TEST(LayoutView, EditingMovesAndResizesTilesInWholeUnitsAndDeletesThem) {
  ViewOnLayout v(kBiteWings);
  v.view.SetEditable(true);
  ASSERT_GE(v.layout->GetTileCount(), 2);
  // Pixels per unit. The distances below are whole units turned into pixels, and a unit must be
  // more than 2 pixels for the rounding to be clear.
  const double scale = v.view.GetDrawer().GetScale();
  ASSERT_GT(scale, 2.0);

  // A press on an unselected tile selects it on release.
  uikit::ClickAt(v.view, v.ImageCentre(1));
  EXPECT_TRUE(v.Tile(1)->IsSelected());
  EXPECT_EQ(v.owner.Take().back(), (Posted{kSelection, v.Value(1)}));

  // Moving the selected tile by three units, then resizing it by one.
  const RECT before = v.Tile(1)->m_rect;
  const RECT otherBefore = v.Tile(0)->m_rect;
  const POINT centre = v.ImageCentre(1);
  const POINT start = v.view.GetDrawer().SnapPixelPoint(centre.x, centre.y);  // on a whole unit
  // Three units in whole pixels: at a scale of 7.3, for example, 21.9 + 0.5 truncates to 22, which
  // the view rounds back to 3 units.
  const int dx = static_cast<int>(3 * scale + 0.5);
  uikit::Drag(v.view, start, POINT{start.x + dx, start.y});
  const RECT after = v.Tile(1)->m_rect;
  EXPECT_EQ(after.right - after.left, before.right - before.left) << "a move keeps the size";
  const RECT bounds = v.layout->GetBounds();
  EXPECT_EQ(bounds.left, 0) << "normalised";
  EXPECT_EQ(bounds.top, 0);
  // Measured against tile 0, because normalising may shift both tiles together and change their
  // absolute positions.
  EXPECT_EQ((after.left - v.Tile(0)->m_rect.left) - (before.left - otherBefore.left), 3) << "three units right";

  const RECT pixels = v.Entry(1).GetTileRect();
  const RECT sizeBefore = v.Tile(1)->m_rect;
  const int step = static_cast<int>(scale + 0.5);
  // The last pixel inside the bottom right corner is within reach of its resize handle. Tile 1
  // must still be selected from the move, as corners answer for selected tiles only.
  uikit::Drag(v.view, POINT{pixels.right - 1, pixels.bottom - 1}, POINT{pixels.right - 1 + step, pixels.bottom - 1 + step});
  EXPECT_EQ(v.Tile(1)->m_rect.right - v.Tile(1)->m_rect.left, sizeBefore.right - sizeBefore.left + 1);
  EXPECT_EQ(v.Tile(1)->m_rect.bottom - v.Tile(1)->m_rect.top, sizeBefore.bottom - sizeBefore.top + 1);

  // A rubber band over everything selects every tile; Delete removes them.
  RECT client;
  GetClientRect(v.view, &client);
  // The band has to start where no tile is, since a press on a tile would select or move it
  // instead.
  uikit::Drag(v.view, POINT{1, 1}, POINT{client.right - 2, client.bottom - 2});
  EXPECT_EQ(v.layout->CountSelected(), v.layout->GetTileCount());
  // With several tiles selected no single one can be named, so the value is 0.
  EXPECT_EQ(v.owner.Take().back(), (Posted{kSelection, 0}));
  const int count = v.layout->GetTileCount();
  CKLPLayoutTile* deleted = v.Tile(0);
  // Narrows the selection to one tile, so that Delete removes that one and leaves the rest.
  v.layout->SelectTile(0, true);
  uikit::PressKey(v.view, VK_DELETE);
  EXPECT_EQ(v.layout->GetTileCount(), count - 1);
  EXPECT_EQ(v.layout->IndexOfTile(deleted), -1);
  EXPECT_EQ(v.owner.Take().back(), (Posted{kSelection, 0}));
  const int left = v.layout->GetTileCount();
  uikit::PressKey(v.view, 'A', uikit::kControl);
  EXPECT_EQ(v.layout->CountSelected(), left);
  // Backspace deletes the selection just as Delete does. With the last tiles gone the drawer must
  // hold no entries either, as those refer to tiles.
  uikit::PressKey(v.view, VK_BACK);
  EXPECT_EQ(v.layout->GetTileCount(), 0);
  EXPECT_EQ(v.view.GetDrawer().GetEntryCount(), 0);
}

// The view is not set editable here: moving with the right button depends on SetAllowTileMove,
// which the fixture turns on. The press selects the tile first, so the selection is the first post
// and the move follows.
TEST(LayoutView, RightPressMovesASelectedTileWhenTheOwnerAllowsIt) {
  ViewOnLayout v(kBiteWings);
  const double scale = v.view.GetDrawer().GetScale();
  const RECT before = v.Tile(0)->m_rect, neighbour = v.Tile(1)->m_rect;
  const POINT centre = v.ImageCentre(0);
  const POINT start = v.view.GetDrawer().SnapPixelPoint(centre.x, centre.y);
  uikit::Drag(v.view, start, POINT{start.x, start.y + static_cast<int>(2 * scale + 0.5)}, 6,
              uikit::MouseButton::Right);
  EXPECT_TRUE(v.Tile(0)->IsSelected());
  EXPECT_EQ(v.owner.Take().front(), (Posted{kSelection, v.Value(0)}));
  // Compared with the neighbour again, so that normalising cannot hide or fake the 2 units.
  EXPECT_EQ((v.Tile(0)->m_rect.top - v.Tile(1)->m_rect.top) - (before.top - neighbour.top), 2);

  v.view.SetAllowTileMove(false);
  const RECT now = v.Tile(0)->m_rect, neighbourNow = v.Tile(1)->m_rect;
  // The tile has moved, so its centre is worked out anew. The drag goes sideways, and with moves
  // forbidden the distance to the neighbour must not change.
  uikit::Drag(v.view, v.ImageCentre(0), POINT{start.x + 40, start.y}, 6, uikit::MouseButton::Right);
  EXPECT_EQ(v.Tile(0)->m_rect.left - v.Tile(1)->m_rect.left, now.left - neighbourNow.left);
}

}  // namespace

namespace {

TEST(LayoutView, TheStackBadgeAnswersFromWhatTheTileHoldsNow) {
  ViewOnLayout v(kFullMouth);
  v.AddImage(2, 1, "First");
  v.AddImage(2, 2, "Second");
  // The badge point is taken after this, while the tile holds two images, and stays in use after
  // one of them has gone.
  v.view.RecalcLayout();
  const POINT badge = uikit::Centre(v.Entry(2).GetBadgeRect());
  uikit::ClickAt(v.view, badge);
  EXPECT_EQ(v.owner.Take().back(), (Posted{kBadgeClick, v.Value(2)}));
  // One image moves away: the same point is no longer over a stack.
  ASSERT_TRUE(v.tracker.MovePrimaryImage(v.Tile(2)->GetID(), v.Tile(3)->GetID()));
  // Only redraws the tile and does not place it again, so the hit test has to count the tile's
  // items at the time of the click. Tile 2 is already selected, so the click has no selection to
  // post either.
  v.view.RedrawTile(v.Tile(2));
  uikit::ClickAt(v.view, badge);
  EXPECT_TRUE(v.owner.Take().empty());
}

TEST(LayoutView, DropsOnARegisteredWindowOrOutsideAreLeftToTheOwner) {
  ViewOnLayout v(kBiteWings);
  v.AddImage(0, 1, "Kept");
  CKIPImage* image = v.Image(0);
  const int count = v.layout->GetTileCount();
  // A window of the owner registered for drops, beside the view.
  CWnd outside;
  // The window takes the 4 pixels in the corner that the view, set in by 5, leaves free.
  ASSERT_TRUE(outside.Create("STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 4, 4), &v.owner, 7));
  v.view.AddDropWindow(outside);
  POINT onOutside{1, 1};
  // Turns (1, 1) of that window into the view's coordinates, (-4, -4), because the view receives
  // the mouse messages of the drag.
  MapWindowPoints(outside, v.view, &onOutside, 1);
  PressAndMove(v.view, {v.ImageCentre(0), v.ImageCentre(1)});
  ASSERT_EQ(v.view.GetDragMode(), CKLPLayoutView::kDragImage);
  Release(v.view, onOutside);
  EXPECT_EQ(v.Image(0), image) << "the registered window's business";
  EXPECT_EQ(v.layout->GetTileCount(), count);
  EXPECT_FALSE(v.view.HasDragImage());

  v.view.RemoveAllDropWindows();
  RECT client;
  GetClientRect(v.view, &client);
  // Moving onto tile 1 first starts the drag, so the release outside ends a real image drag and
  // not just a click.
  PressAndMove(v.view, {v.ImageCentre(0), v.ImageCentre(1)});
  Release(v.view, POINT{client.right + 3, 20});
  EXPECT_EQ(v.Image(0), image) << "released outside the view";
  EXPECT_EQ(v.layout->GetTileCount(), count);
  // One Take covers both drops: neither the one on the registered window nor the one outside may
  // report a moved image.
  for (const Posted& p : v.owner.Take()) EXPECT_NE(p.code, kImageMoved);

  v.view.SetAllowDropToNewTile(false);
  uikit::Drag(v.view, v.ImageCentre(0), v.EmptySpace());
  EXPECT_EQ(v.layout->GetTileCount(), count) << "no new tiles allowed";
  EXPECT_EQ(v.Image(0), image);
}

TEST(LayoutView, ShiftOrControlTogglesTilesWhenEditable) {
  ViewOnLayout v(kMixed);
  v.view.SetEditable(true);
  uikit::ClickAt(v.view, v.ImageCentre(0));
  // Control adds tile 1 to the selection, where a plain click would have replaced tile 0.
  uikit::ClickAt(v.view, v.ImageCentre(1), uikit::MouseButton::Left, uikit::kControl);
  EXPECT_EQ(v.layout->CountSelected(), 2);
  uikit::ClickAt(v.view, v.ImageCentre(0), uikit::MouseButton::Left, uikit::kShift);
  EXPECT_TRUE(v.Tile(0)->IsSelected()) << "a press on a selected tile moves it; Shift toggles nothing";
  EXPECT_EQ(v.layout->CountSelected(), 2);
  // Three clicks but two posts: the last one changed nothing. The value names the clicked tile
  // even though two are selected by then.
  EXPECT_EQ(v.owner.Take(), (std::vector<Posted>{{kSelection, v.Value(0)}, {kSelection, v.Value(1)}}));
}

TEST(LayoutView, TheViewTakesItsKeysFromADialogLoop) {
  ViewOnLayout v(kBiteWings);
  MSG left{v.view.m_hWnd, WM_KEYDOWN, VK_RIGHT, 0, 0, {}};
  v.layout->SelectTile(0, true);
  // A result of TRUE means the message has been dealt with and goes no further, so the dialog
  // cannot use the arrow key to move its focus.
  EXPECT_TRUE(v.view.PreTranslateMessage(&left));
  EXPECT_EQ(v.layout->GetFirstSelectedTile(), v.layout->FindTileRight(v.Tile(0)));
  MSG letter{v.view.m_hWnd, WM_KEYDOWN, 'X', 0, 0, {}};
  EXPECT_TRUE(v.view.PreTranslateMessage(&letter)) << "every key of the view is taken";
  MSG del{v.view.m_hWnd, WM_KEYDOWN, VK_DELETE, 0, 0, {}};
  EXPECT_TRUE(v.view.PreTranslateMessage(&del)) << "not editable";
  v.view.SetEditable(true);
  // The same message now gets FALSE, so it goes on to the window as an ordinary key press, where
  // the deleting is done.
  EXPECT_FALSE(v.view.PreTranslateMessage(&del)) << "editing keys reach the window";
  // Keys meant for another window, here the owner, are left alone even when the view would know
  // them.
  MSG other{v.owner.m_hWnd, WM_KEYDOWN, VK_RIGHT, 0, 0, {}};
  EXPECT_FALSE(v.view.PreTranslateMessage(&other));
}

// The view's tool tip callback. The context is the test's counter, raised before the tile is
// looked at, so calls over empty space count too. FALSE means there is no text to show.
BOOL DescribeTile(void* context, CKLPLayoutView*, CKLPLayoutTile* tile, int, int, CString* text) {
  ++*static_cast<int*>(context);
  if (!tile) return FALSE;
  *text = FormatString("Tile %llu", static_cast<unsigned long long>(tile->GetID()));
  return TRUE;
}

TEST(LayoutView, ToolTipsNameTheTileUnderThePointerAlsoWhileInputIsLocked) {
  // The real cursor goes back where it was for the tests that follow.
  struct CursorBack {
    CursorBack() { GetCursorPos(&where); }
    ~CursorBack() { SetCursorPos(where.x, where.y); }
    POINT where{};
  } cursorBack;
  ViewOnLayout v(kBiteWings);
  int asked = 0;
  v.view.EnableTileToolTips(true, DescribeTile, &asked);
  v.view.SetInputLocked(true);
  // The real cursor is moved as well as the message sent, so that both agree on where the pointer
  // is.
  uikit::MoveCursorTo(v.view, v.ImageCentre(1));
  uikit::MoveTo(v.view, v.ImageCentre(1));
  // The tool tip window does not exist until the pointer has been over the view, so the test waits
  // for it.
  ASSERT_TRUE(uikit::WaitUntil([&] { return v.view.GetToolTipWindow() != nullptr; }, "the tool tip is made"));
  // One pixel further on the same tile: another move, now with the tool tip window in place,
  // before the text is compared.
  uikit::MoveTo(v.view, POINT{v.ImageCentre(1).x + 1, v.ImageCentre(1).y});
  EXPECT_GT(asked, 0);
  EXPECT_STREQ(v.view.GetToolTipText(), FormatString("Tile %llu", static_cast<unsigned long long>(v.Tile(1)->GetID())));
  // Over empty space the callback gets no tile and returns FALSE, which must clear the old text
  // and not leave the last tile's name showing.
  uikit::MoveTo(v.view, v.EmptySpace());
  EXPECT_STREQ(v.view.GetToolTipText(), "");
  v.view.EnableTileToolTips(false, nullptr, nullptr);
  EXPECT_EQ(v.view.GetToolTipWindow(), nullptr);
}

}  // namespace
