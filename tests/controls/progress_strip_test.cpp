// The progress strip of a running progression, in a dialog: cells with
// their images, the current entry, status texts, and the mouse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InMemoryDialog.h"
#include "controls/KCTRLPToothControl_ProgressionProgress.h"
#include "uikit/UiKit.h"

namespace {

using Strip = CKCTRLPToothControl_ProgressionProgress;
// Shared by the five notifications, which differ in WPARAM; LPARAM carries the index of the cell
// concerned.
constexpr UINT kStripMessage = WM_APP + 30;
enum : WPARAM { kCurrentChanged = 1, kDoubleClicked, kDropped, kBadge, kCaption };
constexpr int kStripId = 500;

// Global, so it runs on from test to test; the fixture sets it to zero when its strip is ready.
int destroyedImages = 0;

// An image that counts its destruction.
class CountedImage : public CKIPImage {
public:
  // Runs also when the strip deletes the image through a CKIPImage pointer, which is how its
  // deletions are seen.
  ~CountedImage() override { ++destroyedImages; }
};

// A picture of one colour, with an identifier.
CKIPImage* MakeImage(COLORREF colour, std::uint64_t id, UINT width = 80, UINT height = 60) {
  // The caller gets a bare pointer. The strip deletes what is still in its cells when the fixture
  // ends; an image taken out again has to be deleted by the test.
  auto* image = new CountedImage;
  EXPECT_TRUE(image->CreateSized(width, height, 24));
  for (UINT y = 0; y < height; ++y) {
    // The six black columns mark the left edge in the saved pictures. The pixel checks look at the
    // centre, well inside the colour.
    for (UINT x = 0; x < width; ++x) image->SetPixelColorRef(x, y, x < 6 ? RGB(0, 0, 0) : colour);
  }
  // The identifier is stored as two 32-bit halves, low one first: 0x100000001 becomes 1 and 1.
  image->SetExtraWords(static_cast<UINT>(id), static_cast<UINT>(id >> 32));
  return image;
}

// Each bit of the mask is one permanent tooth, bit 0 being 18 and bit 1 being 17 in the captions
// below. The numbering stays 0 here, so a numbering found later must have come from the strip.
_KSPToothProgressionEntry Shot(std::uint64_t permanent, std::uint32_t captureType = 0, std::uint32_t flags = 0) {
  _KSPToothProgressionEntry entry;
  entry.captureType = captureType;
  entry.flags = flags;
  entry.teeth = TeethSet(TeethChartHuman, 0, permanent, 0, 0);
  return entry;
}

// Rectangles are compared as text so that a failure prints the four edges.
std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

struct Note {
  WPARAM code;
  LPARAM cell;
  // Lets whole lists of notes be compared at once, order included.
  bool operator==(const Note&) const = default;
};

// Stands in for the owner of the strip and keeps its notifications in the order they arrive.
class StripDialog : public TestDialog {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kStripMessage) {
      notes.push_back({wParam, lParam});
      // Handled here; passing it on to the base class would serve nothing, as the message is
      // private to these tests.
      return 0;
    }
    return TestDialog::WindowProc(message, wParam, lParam);
  }
  // Hands over the notes and leaves the list empty, so each check sees just what came since the
  // one before. Tests call it first to drop the note left by the fixture.
  std::vector<Note> Take() {
    std::vector<Note> taken;
    taken.swap(notes);
    return taken;
  }
  std::vector<Note> notes;
};

// A strip with five entries in an open dialog, cell 0 current. The strip works on the progression
// and numbering held here, so tests change those and then tell the strip.
struct StripHost {
  StripHost() : dialogTemplate("Progress", 420, 130) {
    EXPECT_TRUE(dialog.Open(dialogTemplate, 420, 520));
    EXPECT_TRUE(strip.Create(WS_VISIBLE, CRect(8, 8, 8 + 600, 8 + 170), &dialog, kStripId));
    strip.m_background.m_mode = CKSPBackground::kModeColor;
    strip.m_background.SetColor(RGB(0x30, 0x40, 0x58));
    strip.m_frameColor = RGB(0xFF, 0xC8, 0xC8);
    // The notifications go to this window, where WindowProc collects them.
    strip.m_owner = &dialog;
    // Each pair is the message and its WPARAM. A pair of zeros turns a notification off, as the
    // double click test does for the caption.
    strip.m_currentEntryChangedNotify = {kStripMessage, kCurrentChanged};
    strip.m_entryDoubleClickedNotify = {kStripMessage, kDoubleClicked};
    strip.m_imageDroppedNotify = {kStripMessage, kDropped};
    strip.m_badgeClickedNotify = {kStripMessage, kBadge};
    strip.m_captionDoubleClickedNotify = {kStripMessage, kCaption};
    // Index 0 is a full quadrant, 1 two teeth with the prompt flag, 2 a continuous capture without
    // teeth, 3 and 4 further teeth. Index 2 matters where continuous entries are skipped.
    progression.m_entries.Add(Shot(0xFF));
    progression.m_entries.Add(Shot(0x3, CaptureForGivenTeeth, EntryFlagAlwaysPrompt));
    progression.m_entries.Add(Shot(0, CaptureContinuous));
    progression.m_entries.Add(Shot(0xF0000000));
    progression.m_entries.Add(Shot(0x10000));
    numbering = TeethSet(TeethChartHuman, ToothNumberingBritish, 0, ToothNumberingPalmer, 0);
    strip.SetNumberingSet(&numbering);
    strip.SetProgression(&progression);
    // The true asks for a notification, so one note for cell 0 is waiting when a test begins.
    strip.SetCurrentEntry(0, true);
    // The cell rectangles are read by the tests straight after construction, so layout and
    // painting must be done by now.
    Settle();
    destroyedImages = 0;
  }
  // The body runs before the members are destroyed, so the strip's window is gone while the
  // progression and the numbering it points to still exist.
  ~StripHost() {
    // Frees the images still in cells. One that a test has deleted itself must have been taken out
    // before.
    strip.DeleteAllImages();
    strip.DestroyWindow();
    dialog.DestroyWindow();
  }
  void Settle() {
    uikit::Settle(strip);
    // Paints at once whatever is still invalid, which leaves an empty update region for the
    // repaint test to start from.
    strip.UpdateWindow();
  }
  // The rectangle is read afresh at each call, as cells move when entries are inserted. The index
  // must be that of an existing cell: past the end GetEntry returns null.
  POINT CellCentre(int index) { return uikit::Centre(strip.GetEntry(index)->m_cellRect); }
  POINT ImageCentre(int index) { return uikit::Centre(strip.GetEntry(index)->m_imageRect); }
  // Meaningful only for a cell with more than one image, since the badge rectangle is empty
  // otherwise.
  POINT BadgeCentre(int index) { return uikit::Centre(strip.GetEntry(index)->m_badgeRect); }

  DialogTemplate dialogTemplate;
  StripDialog dialog;
  Strip strip;
  CKSPToothProgression progression;
  TeethSet numbering;
};

}  // namespace

TEST(ProgressStrip, OneCellPerEntryNumberedByTheNumberingSet) {
  StripHost box;
  Strip& strip = box.strip;
  ASSERT_EQ(strip.GetEntryCount(), 5);
  EXPECT_EQ(box.dialog.Take(), (std::vector<Note>{{kCurrentChanged, 0}}));
  EXPECT_EQ(strip.GetCurrentEntryIndex(), 0);
  for (int i = 0; i < 5; ++i) {
    // The entries were made with numbering 0, so the strip has written its numbering set into the
    // caller's own progression.
    EXPECT_EQ(box.progression.m_entries[i].teeth.permanentNumbering, ToothNumberingBritish);
    EXPECT_EQ(strip.GetEntry(i)->GetProgressionEntry()->teeth.deciduousNumbering, ToothNumberingPalmer);
    EXPECT_EQ(strip.GetEntry(i)->m_index, std::uint32_t(i));
    EXPECT_FALSE(strip.GetEntry(i)->m_cellRect.IsRectEmpty());
  }
  // Captions count from 1. The mask 0xFF fills a quadrant and shortens to Q1, while 0x3 lists its
  // two teeth.
  EXPECT_EQ(strip.GetEntry(0)->CaptionText(), "#1: Teeth: Q1");
  EXPECT_EQ(strip.GetEntry(1)->CaptionText(), "#2*: Teeth: 18, 17");
  // Set after the strip was built and yet in the caption: the text is looked up when the caption
  // is asked for. The label follows on a line of its own.
  box.progression.m_textAssociations.SetText(2, "distal");
  strip.GetEntry(2)->SetLabel("retake");
  EXPECT_EQ(strip.GetEntry(2)->CaptionText(), "#3: Continuous capture (distal)\nretake");
  EXPECT_EQ(strip.GetEntry(5), nullptr);
  box.Settle();
  uikit::SaveScreen(box.dialog, "numbers");
}

TEST(ProgressStrip, ImagesComeInFrontAndAreFoundByPointerAndIdentifier) {
  StripHost box;
  Strip& strip = box.strip;
  // Wider than 32 bits, so a lookup that ignored the upper half would not tell it from identifier
  // 1.
  CKIPImage* red = MakeImage(RGB(0xC0, 0x20, 0x20), 0x100000001ull);
  CKIPImage* green = MakeImage(RGB(0x20, 0xC0, 0x20), 2);
  CKIPImage* blue = MakeImage(RGB(0x20, 0x20, 0xC0), 3);
  // Cell 0 is current, so red lands there. Green then goes before it, and adding red once more
  // gives red, green with no second copy.
  strip.AddImageToCurrent(red);
  strip.AddImage(0, green);
  strip.AddImage(3, blue);
  strip.AddImage(0, red);  // already there: moves to the front
  CArray<CKIPImage*> images;
  // Returns the count and fills the array front image first.
  ASSERT_EQ(strip.GetImages(0, images), 2);
  EXPECT_EQ(images[0], red);
  EXPECT_EQ(images[1], green);
  EXPECT_EQ(strip.GetFirstImageOfCurrent(), red);
  EXPECT_EQ(strip.FindEntryByImageId(2), strip.GetEntry(0)) << "any image of the cell counts, not only the front";
  EXPECT_EQ(strip.FindEntryByImageId(0x100000001ull), strip.GetEntry(0));
  EXPECT_EQ(strip.FindEntryByImage(blue), strip.GetEntry(3));
  EXPECT_EQ(strip.FindEntryByImageId(99), nullptr);
  // Reorders to green, red; the next move by pointer puts red in front again, which is the colour
  // the pixel check expects.
  EXPECT_TRUE(strip.MoveImageWithIdToFront(0, 2));
  EXPECT_EQ(strip.GetFirstImage(0), green);
  EXPECT_TRUE(strip.MoveImageToFront(0, red));
  // Red is in cell 0 and not in 3; a move never brings an image over from another cell.
  EXPECT_FALSE(strip.MoveImageToFront(3, red));
  EXPECT_EQ(strip.CountEntriesWithImages(), 2);
  // Cells 1 and 4 have no image, so the answer is no even with the continuous entry left out.
  EXPECT_FALSE(strip.AllEntriesHaveImages(false));

  // Index arguments past the cells do nothing.
  strip.AddImage(5, blue);
  EXPECT_EQ(strip.GetFirstImage(5), nullptr);
  EXPECT_EQ(strip.GetImages(7, images), 0);
  EXPECT_FALSE(strip.MoveImageWithIdToFront(9, 2));
  strip.SetCurrentEntry(9, true);
  EXPECT_EQ(strip.GetCurrentEntryIndex(), 0);

  box.Settle();
  uikit::SaveScreen(box.dialog, "images");
  // Taken after Settle, as the capture has to show the new images and the badge rectangles have to
  // be laid out.
  const uikit::Picture picture = uikit::CaptureClient(strip);
  EXPECT_TRUE(uikit::PixelNear(picture, box.ImageCentre(0), RGB(0xC0, 0x20, 0x20), 24));
  EXPECT_TRUE(uikit::PixelNear(picture, box.ImageCentre(3), RGB(0x20, 0x20, 0xC0), 24));
  EXPECT_FALSE(strip.GetEntry(0)->m_badgeRect.IsRectEmpty()) << "two images: the stack badge";
  EXPECT_TRUE(strip.GetEntry(3)->m_badgeRect.IsRectEmpty());
  EXPECT_TRUE(uikit::PixelNear(picture, box.BadgeCentre(0), RGB(0xFF, 0xFF, 0xFF), 24));
  EXPECT_EQ(destroyedImages, 0);
}

TEST(ProgressStrip, ImagesAreRemovedReplacedAndDeletedOnlyThroughTheStrip) {
  StripHost box;
  Strip& strip = box.strip;
  CKIPImage* first = MakeImage(RGB(0xC0, 0xC0, 0x20), 1);
  CKIPImage* second = MakeImage(RGB(0x20, 0xC0, 0xC0), 2);
  CKIPImage* third = MakeImage(RGB(0xC0, 0x20, 0xC0), 3);
  strip.AddImage(1, first);
  strip.AddImage(1, second);
  strip.AddImage(2, third);

  // The old image of a replacement stays the caller's to delete.
  CKIPImage* retaken = MakeImage(RGB(0x80, 0x80, 0x80), 4);
  // No index is given: the cell is found by the old image. The new one takes over its place, here
  // the front of cell 1.
  strip.ReplaceImage(second, retaken);
  EXPECT_EQ(strip.GetFirstImage(1), retaken);
  EXPECT_EQ(strip.FindEntryByImage(second), nullptr);
  EXPECT_EQ(destroyedImages, 0);
  delete second;
  EXPECT_EQ(destroyedImages, 1);

  // Takes out retaken, which leaves the first image alone in the cell.
  strip.RemoveFirstImage(1);
  EXPECT_EQ(strip.GetFirstImage(1), first);
  strip.RemoveImage(1, first);
  EXPECT_EQ(strip.GetFirstImage(1), nullptr);
  // Put back so that DeleteAllImages finds it in a cell, as is done with the third image below.
  strip.AddImage(1, first);
  strip.ClearImages(2);
  EXPECT_EQ(strip.GetFirstImage(2), nullptr);
  EXPECT_EQ(destroyedImages, 1) << "removing images does not destroy them";

  strip.AddImage(2, third);
  strip.DeleteAllImages();
  // One from the test's own delete of the second image, plus the two still in cells.
  EXPECT_EQ(destroyedImages, 3) << "first and third";
  box.Settle();
  uikit::SaveScreen(box.dialog, "all_deleted");
  EXPECT_EQ(strip.CountEntriesWithImages(), 0);
  // Removed from the strip earlier, so DeleteAllImages did not reach it and it is the test's to
  // delete.
  delete retaken;
}

TEST(ProgressStrip, EntriesAreAppendedAndInsertedWithTheirImage) {
  StripHost box;
  Strip& strip = box.strip;
  CKIPImage* appended = MakeImage(RGB(0xC0, 0x20, 0x20), 10);
  // The progression gets the entry first; the strip is then told its index and makes the cell for
  // it.
  box.progression.m_entries.Add(Shot(0x4000));
  strip.AppendEntryWithImage(5, appended);
  ASSERT_EQ(strip.GetEntryCount(), 6);
  EXPECT_EQ(strip.GetFirstImage(5), appended) << "the image goes to the new cell";
  EXPECT_EQ(strip.GetFirstImage(0), nullptr);

  CKIPImage* inserted = MakeImage(RGB(0x20, 0xC0, 0x20), 11);
  // Same order for an insertion. The cells from index 1 on move up by one, so the appended image
  // goes from cell 5 to 6.
  box.progression.m_entries.InsertAt(1, Shot(0x8));
  strip.InsertEntryWithImage(1, inserted);
  ASSERT_EQ(strip.GetEntryCount(), 7);
  EXPECT_EQ(strip.GetFirstImage(1), inserted);
  EXPECT_EQ(strip.GetFirstImage(6), appended);
  // Each cell keeps its own index, which must be renumbered after an insertion or later
  // notifications would name the wrong cell.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(strip.GetEntry(i)->m_index, std::uint32_t(i));
  EXPECT_EQ(strip.GetEntry(1)->GetProgressionEntry()->teeth.permanentMask, 0x8u);
  // A new entry gets the strip's numbering too, not just those present at SetProgression.
  EXPECT_EQ(strip.GetEntry(1)->GetProgressionEntry()->teeth.permanentNumbering, ToothNumberingBritish);

  // Writes through to the progression entry, as the next check reads it there.
  strip.SetEntryTeethSet(1, TeethSet(TeethChartHuman, 0, 0x30, 0, 0));
  EXPECT_EQ(strip.GetEntry(1)->GetProgressionEntry()->teeth.permanentMask, 0x30u);
  strip.InsertEntryWithImage(40, inserted);  // nothing
  strip.AppendEntryWithImage(40, inserted);
  EXPECT_EQ(strip.GetEntryCount(), 7);
  box.Settle();
  uikit::SaveScreen(box.dialog, "inserted");
}

TEST(ProgressStrip, AllEntriesHaveImagesSkipsContinuousEntriesUnlessAsked) {
  StripHost box;
  Strip& strip = box.strip;
  std::vector<CKIPImage*> images;
  // Index 2, the continuous capture, is left without an image.
  for (int i : {0, 1, 3, 4}) {
    images.push_back(MakeImage(RGB(0x90, 0x90, 0x90), std::uint64_t(i)));
    strip.AddImage(std::uint32_t(i), images.back());
  }
  EXPECT_TRUE(strip.AllEntriesHaveImages(false)) << "entry 3 is continuous";
  EXPECT_FALSE(strip.AllEntriesHaveImages(true));

  // Never given a window: these queries work on the entries alone.
  Strip empty;
  box.Settle();
  uikit::SaveScreen(box.dialog, "four_with_images");
  EXPECT_FALSE(empty.AllEntriesHaveImages(false)) << "without a progression";
  EXPECT_EQ(empty.GetCurrentEntryIndex(), -1);
  CKSPToothProgression none;
  empty.SetProgression(&none);
  // An empty progression counts as complete, whereas no progression at all does not.
  EXPECT_TRUE(empty.AllEntriesHaveImages(true)) << "no cells";
}

TEST(ProgressStrip, TheStatusTextShowsOverTheCurrentCellOnly) {
  StripHost box;
  Strip& strip = box.strip;
  const COLORREF orange = RGB(0xE0, 0x80, 0x10);
  // Given while cell 0 is current. The strip keeps the text and shows it in whichever cell becomes
  // current later, with no second call.
  strip.SetStatus("Insert the plate", RGB(0xFF, 0xFF, 0xFF), RGB(0, 0, 0), orange);
  // The false suppresses the notification, which the count at the end relies on.
  strip.SetCurrentEntry(1, false);
  box.Settle();
  uikit::SaveScreen(box.dialog, "status");
  // Looks for the status colour at one point near the cell's top left corner, 9 pixels in and 14
  // down. It captures the window anew at each call, so the strip must be settled before.
  const auto statusShown = [&](int cell) {
    const RECT r = strip.GetEntry(cell)->m_cellRect;
    return uikit::ColorNear(uikit::CaptureClient(strip).At(r.left + 9, r.top + 14), orange, 16);
  };
  EXPECT_TRUE(statusShown(1));
  EXPECT_FALSE(statusShown(0));
  strip.SetCurrentEntry(3, false);
  box.Settle();
  EXPECT_TRUE(statusShown(3));
  EXPECT_FALSE(statusShown(1));
  strip.ClearStatus();
  box.Settle();
  EXPECT_FALSE(statusShown(3));
  EXPECT_TRUE(box.dialog.Take().size() == 1) << "only the fixture's first SetCurrentEntry notified";
}

TEST(ProgressStrip, AClickMakesACellCurrentAndABadgeClickDoesNot) {
  StripHost box;
  Strip& strip = box.strip;
  box.dialog.Take();
  uikit::ClickAt(strip, box.CellCentre(2));
  EXPECT_EQ(box.dialog.Take(), (std::vector<Note>{{kCurrentChanged, 2}}));
  EXPECT_EQ(strip.GetCurrentEntryIndex(), 2);

  CKIPImage* a = MakeImage(RGB(0xC0, 0x20, 0x20), 1);
  CKIPImage* b = MakeImage(RGB(0x20, 0xC0, 0x20), 2);
  // A second image is needed for the badge to appear at all.
  strip.AddImage(4, a);
  strip.AddImage(4, b);
  box.Settle();
  ASSERT_FALSE(strip.GetEntry(4)->m_badgeRect.IsRectEmpty());
  // WM_SETCURSOR carries no position, so the real pointer has to be on the badge for the cursor
  // check below.
  uikit::MoveCursorTo(strip, box.BadgeCentre(4));
  uikit::ClickAt(strip, box.BadgeCentre(4));
  // One note only: the click on the badge neither selects cell 4 nor reports it as current.
  EXPECT_EQ(box.dialog.Take(), (std::vector<Note>{{kBadge, 4}}));
  EXPECT_EQ(strip.GetCurrentEntryIndex(), 2);
  // Over the badge the pointer says it can be clicked.
  SendMessageA(strip, WM_SETCURSOR, WPARAM(strip.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // The system cursors are shared, so loading one again gives the same handle and the two can be
  // compared.
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_UPARROW));

  box.Settle();
  uikit::SaveScreen(box.dialog, "badge_clicked");
  // Pressed on the image, released on the badge of the same cell: a plain click.
  uikit::Drag(strip, box.ImageCentre(4), box.BadgeCentre(4), 2);
  // It is the place of the press that makes a badge click, so this one selects the cell, and
  // moving within a cell is no drop.
  EXPECT_EQ(box.dialog.Take(), (std::vector<Note>{{kCurrentChanged, 4}}));
}

TEST(ProgressStrip, AnImageDraggedOntoAnotherCellIsReportedWithBothIndexes) {
  StripHost box;
  Strip& strip = box.strip;
  CKIPImage* image = MakeImage(RGB(0x20, 0x20, 0xC0), 5, 120, 90);
  strip.AddImage(1, image);
  box.Settle();
  box.dialog.Take();
  int source = 0, target = 0;
  strip.GetDropIndexes(&source, &target);
  // Before the first drop there is no source, shown as -1.
  EXPECT_EQ(source, -1);

  uikit::Drag(strip, box.ImageCentre(1), box.CellCentre(3));
  // The note has room for the target only; the source is asked for with GetDropIndexes afterwards.
  EXPECT_EQ(box.dialog.Take(), (std::vector<Note>{{kDropped, 3}}));
  strip.GetDropIndexes(&source, &target);
  EXPECT_EQ(source, 1);
  EXPECT_EQ(target, 3);
  EXPECT_FALSE(strip.IsDragging());
  EXPECT_EQ(strip.GetFirstImage(1), image) << "the owner moves the image itself";

  const RECT client = uikit::ClientRect(strip);
  // Ends 40 pixels to the right of the client area, where the strip still has to learn of the
  // release.
  uikit::Drag(strip, box.ImageCentre(1), {client.right + 40, client.bottom / 2});
  EXPECT_TRUE(box.dialog.Take().empty()) << "dropped beside every cell";

  // Out and back onto the pressed cell: it becomes current.
  uikit::Drag(strip, box.ImageCentre(1), box.CellCentre(2), 4);
  // Discards the note of the drop on cell 2, so what follows is checked alone.
  box.dialog.Take();
  // Posted one by one because the path has a turn in it: press on cell 1, out to cell 2, back to
  // 1. The positions are in client coordinates.
  PostMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.ImageCentre(1).x, box.ImageCentre(1).y));
  PostMessageA(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(box.CellCentre(2).x, box.CellCentre(2).y));
  PostMessageA(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(box.CellCentre(1).x, box.CellCentre(1).y));
  PostMessageA(strip, WM_LBUTTONUP, 0, MAKELPARAM(box.CellCentre(1).x, box.CellCentre(1).y));
  // The four messages are only queued so far; they must be handled before the notes are taken.
  box.Settle();
  EXPECT_EQ(box.dialog.Take(), (std::vector<Note>{{kCurrentChanged, 1}}));

  // A cell without images drags nothing.
  uikit::Drag(strip, box.CellCentre(0), box.CellCentre(3));
  // Released on another cell than it was pressed on, so it is no click either, and neither cell
  // becomes current.
  EXPECT_TRUE(box.dialog.Take().empty());
  box.Settle();
  uikit::SaveScreen(box.dialog, "after_drops");
}

TEST(ProgressStrip, DoubleClicksReportTheEntryOrItsCaption) {
  StripHost box;
  Strip& strip = box.strip;
  box.dialog.Take();
  uikit::DoubleClickAt(strip, box.CellCentre(3));
  std::vector<Note> notes = box.dialog.Take();
  ASSERT_FALSE(notes.empty());
  // The clicks before it may send notes of their own, such as a change of the current cell, so
  // just the last one is compared.
  EXPECT_EQ(notes.back(), (Note{kDoubleClicked, 3}));
  const POINT caption = uikit::Centre(strip.GetEntry(2)->m_captionRect);
  uikit::DoubleClickAt(strip, caption);
  notes = box.dialog.Take();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), (Note{kCaption, 2}));
  // The same spot is double clicked again below, and now counts as part of the cell.
  strip.m_captionDoubleClickedNotify = {0, 0};  // off: the entry's double click instead
  uikit::DoubleClickAt(strip, caption);
  notes = box.dialog.Take();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), (Note{kDoubleClicked, 2}));
  uikit::SaveScreen(box.dialog, "double_clicked");
}

TEST(ProgressStrip, WithoutNumberingOrProgressionOnlyTheBackgroundIsPainted) {
  StripHost box;
  Strip& strip = box.strip;
  // The cells keep their rectangles without a numbering, so the centre of cell 0 still names a
  // point where something would otherwise be painted.
  strip.SetNumberingSet(nullptr);
  box.Settle();
  const uikit::Picture picture = uikit::CaptureClient(strip);
  EXPECT_TRUE(uikit::PixelNear(picture, box.CellCentre(0), RGB(0x30, 0x40, 0x58)));
  strip.SetNumberingSet(&box.numbering);
  strip.EnableWindow(FALSE);
  box.Settle();
  uikit::SaveScreen(box.dialog, "disabled");
  strip.EnableWindow(TRUE);
}

TEST(ProgressStrip, AChangeToOneCellRepaintsThatCellOnly) {
  StripHost box;
  Strip& strip = box.strip;
  // Reads the box round the invalid area without erasing or validating it. Must be called before
  // Settle, which paints and empties that area.
  const auto updateBox = [&] {
    RECT rect{};
    GetUpdateRect(strip, &rect, FALSE);
    return Describe(rect);
  };
  CKIPImage* image = MakeImage(RGB(0xC0, 0x20, 0x20), 1);
  strip.AddImage(3, image);
  EXPECT_EQ(updateBox(), Describe(strip.GetEntry(3)->m_cellRect));
  box.Settle();
  strip.SetCurrentEntry(2, false);
  // GetUpdateRect gives one rectangle round everything invalid, so the two cells are joined the
  // same way before comparing.
  CRect both = strip.GetEntry(0)->m_cellRect;
  both.UnionRect(&both, &strip.GetEntry(2)->m_cellRect);
  EXPECT_EQ(updateBox(), Describe(both)) << "the old and the new current cell";
  box.Settle();
  // Cell 2 has been current since the step above, so the status text concerns that cell alone.
  strip.SetStatus("Scanning", 0, 0x808080, CKCTRLPToothControl_ProgressionProgress::kNone);
  EXPECT_EQ(updateBox(), Describe(strip.GetEntry(2)->m_cellRect));
  box.Settle();
  uikit::SaveScreen(box.dialog, "scanning");
}

TEST(ProgressStrip, TheEntryAtTheCursorIsTheCellOfTheLastMessage) {
  StripHost box;
  Strip& strip = box.strip;
  box.dialog.Take();
  POINT at = box.CellCentre(4);
  // SetCursorPos takes screen coordinates, while the cell rectangles are relative to the strip.
  ClientToScreen(strip, &at);
  SetCursorPos(at.x, at.y);
  // The position of the message retrieved last, as a handler sees it.
  PostMessageA(strip, WM_NULL, 0, 0);
  MSG message;
  // Windows keeps the pointer position of the message a thread retrieved last. The filter lets
  // just WM_NULL through, so that message is the one posted here, after the pointer was moved.
  ASSERT_TRUE(PeekMessageA(&message, strip, WM_NULL, WM_NULL, PM_REMOVE));
  POINT got{};
  GetCursorPos(&got);
  // A session may refuse to move the pointer or the user may move it meanwhile; the test is then
  // skipped, as it could prove nothing.
  if (got.x != at.x || got.y != at.y) GTEST_SKIP() << "the pointer could not be placed";
  EXPECT_EQ(strip.EntryAtCursor(), 4);
  strip.SelectEntryAtCursor();
  EXPECT_EQ(strip.GetCurrentEntryIndex(), 4);
  EXPECT_TRUE(box.dialog.Take().empty()) << "chosen without a notification";
  box.Settle();
  uikit::SaveScreen(box.dialog, "fifth_current");
}

TEST(ProgressStrip, ADragEndsWithoutADropWhenAnotherWindowTakesTheMouse) {
  StripHost box;
  Strip& strip = box.strip;
  strip.AddImage(0, MakeImage(RGB(0xC0, 0x20, 0x20), 1));
  box.Settle();
  box.dialog.Take();
  const POINT from = box.ImageCentre(0);
  const POINT to = box.CellCentre(2);
  // Sent and not posted, so each message has been handled when the call returns and the drag state
  // can be checked in between.
  SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  SendMessageA(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  EXPECT_TRUE(strip.IsDragging());
  // Taking the capture makes Windows send WM_CAPTURECHANGED to the strip, the only sign it gets
  // that the drag is over.
  SetCapture(box.dialog);
  ReleaseCapture();
  EXPECT_FALSE(strip.IsDragging());
  // The button comes up over cell 2 after the drag has ended, and must count neither as a drop nor
  // as a click.
  SendMessageA(strip, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  EXPECT_TRUE(box.dialog.Take().empty());
  box.Settle();
  uikit::SaveScreen(box.dialog, "no_ghost_image");
}
