// The looks the dialogs give their captions, headings, labels and notes.
#include <gtest/gtest.h>

#include <string>

#include "InMemoryDialog.h"
#include "controls/ControlStyling.h"
#include "controls/KCTRLPColorStatic.h"
#include "support/KSPBackground.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "uikit/UiKit.h"

namespace {

using uikit::CaptureClient;
using uikit::Picture;
using uikit::PixelNear;

constexpr WORD kCaption = 100;
constexpr WORD kHeading = 101;
constexpr WORD kLabel = 102;
constexpr WORD kNote = 103;
const COLORREF kDialogBackground = RGB(236, 228, 200);
// A COLORREF is laid out as 0x00BBGGRR, so 0x800000 is blue 128 with red and green 0: a dark blue,
// not a dark red.
const COLORREF kNavy = 0x800000;
const COLORREF kRed = RGB(200, 0, 0);

std::string KeptText(const CKCTRLPColorStatic& label) {
  CString text;
  label.GetText(text);
  return text.GetString();
}

// Scans the whole picture and stops at the first match. It serves the checks on text colour, where
// the place of the glyphs isn't fixed; a picture without pixels gives false.
bool HasPixelNear(const Picture& picture, COLORREF wanted, int tolerance) {
  for (COLORREF pixel : picture.pixels)
    if (uikit::ColorNear(pixel, wanted, tolerance)) return true;
  return false;
}

class StaticStyling : public ::testing::Test {
protected:
  void SetUp() override {
    // The background is registered before any styling call, because the heading, label and note
    // tests expect its colour to turn up in the controls. TearDown empties the registry again, so
    // one test can't see another's background.
    CKSPBackgroundBitmapManager::AddColorBackground(1, 0, kDialogBackground)->m_mode = CKSPBackground::kModeColor;
    dialogTemplate.Add(DialogTemplate::kStatic, "Imaging Options And Preferences", kCaption, 5, 5, 230, 20, SS_LEFT)
        .Add(DialogTemplate::kStatic, "Capture Depth", kHeading, 5, 30, 230, 20, SS_LEFT)
        .Add(DialogTemplate::kStatic, "A plain label over two lines of text in the box", kLabel, 5, 55, 110, 20,
             SS_LEFT)
        .Add(DialogTemplate::kStatic, "Saves images as they are captured.", kNote, 5, 80, 230, 20, SS_LEFT);
    ASSERT_TRUE(dialog.Open(dialogTemplate));
    // Subclassing needs the controls to exist, so it follows Open. The loop's own label hides the
    // fixture member of that name inside the body, while &label in the list still means the
    // member. A failed ASSERT here keeps the test body from running, but TearDown still runs.
    for (auto [label, id] : {std::pair{&caption, kCaption}, {&heading, kHeading}, {&label, kLabel}, {&note, kNote}})
      ASSERT_TRUE(label->SubclassDlgItem(id, &dialog));
  }
  void TearDown() override {
    // The window goes first, so no control can be asked to paint after the registered backgrounds
    // are removed.
    dialog.DestroyWindow();
    CKSPBackgroundBitmapManager::RemoveAll();
  }
  static Picture Paint(CKCTRLPColorStatic& label) {
    // RDW_UPDATENOW makes the control paint before the call returns, so the capture that follows
    // shows the style just set and not an earlier picture.
    label.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    return CaptureClient(label);
  }

  DialogTemplate dialogTemplate{"Styling", 240, 110};
  TestDialog dialog;
  CKCTRLPColorStatic caption, heading, label, note;
};

TEST_F(StaticStyling, CaptionIsWhiteBoldTwelvePointOnDarkBlue) {
  // The first flag asks for centring across and the second for vertical centring; the tests below
  // set them apart to show which format bit each one gives.
  StyleCaptionStatic(&caption, TRUE, TRUE);
  EXPECT_EQ(caption.m_background.m_mode, CKSPBackground::kModeColor);
  EXPECT_EQ(caption.m_background.GetColor(), kNavy);
  EXPECT_EQ(caption.m_textColor, 0xFFFFFFu);
  EXPECT_EQ(caption.m_logFont.lfWeight, 800);
  EXPECT_EQ(caption.m_logFont.lfHeight, 0);
  EXPECT_EQ(caption.m_logFont.lfWidth, 120) << "12 points in tenths";
  // Masking and then comparing with the same three bits demands all of them. A plain truth test on
  // the masked value would pass with just one.
  EXPECT_EQ(caption.m_format & (DT_CENTER | DT_VCENTER | DT_WORDBREAK), UINT(DT_CENTER | DT_VCENTER | DT_WORDBREAK));
  EXPECT_EQ(KeptText(caption), "Imaging Options And Preferences") << "centred: the text as it is";
  Picture picture = Paint(caption);
  EXPECT_TRUE(PixelNear(picture, {2, 2}, kNavy));
  EXPECT_TRUE(HasPixelNear(picture, RGB(255, 255, 255), 8)) << "white text";
  uikit::SaveScreen(dialog, "caption_centred");
}

TEST_F(StaticStyling, CaptionNotCentredStartsAfterOneSpace) {
  StyleCaptionStatic(&caption, FALSE, FALSE);
  EXPECT_EQ(KeptText(caption), " Imaging Options And Preferences");
  EXPECT_EQ(caption.m_format & (DT_CENTER | DT_VCENTER), 0u);
  // Styling the same control again must not add up spaces: the first call turned "Imaging" into "
  // Imaging", and this one finds the space and adds none.
  StyleCaptionStatic(&caption, FALSE, TRUE);
  EXPECT_EQ(KeptText(caption), " Imaging Options And Preferences") << "a text that starts with a space keeps it";
  EXPECT_TRUE(caption.m_format & DT_VCENTER);
  // An empty text has no first character to look at, yet it still gets the space, so the result is
  // a single space.
  caption.SetText("");
  StyleCaptionStatic(&caption, FALSE, FALSE);
  EXPECT_EQ(KeptText(caption), " ");
}

TEST_F(StaticStyling, HeadingsAndLabelsAreDarkBlueOnTheDialogBackground) {
  StyleHeadingStatic(&heading, FALSE, TRUE);
  StyleLabelStatic(&label, TRUE, FALSE);
  for (CKCTRLPColorStatic* styled : {&heading, &label}) {
    EXPECT_EQ(styled->m_background.m_mode, CKSPBackground::kModeColor) << "the registered background, copied";
    EXPECT_EQ(styled->m_background.GetColor(), kDialogBackground);
    EXPECT_EQ(styled->m_textColor, kNavy);
    EXPECT_TRUE(styled->m_format & DT_WORDBREAK);
  }
  EXPECT_EQ(heading.m_logFont.lfWeight, 800);
  EXPECT_EQ(label.m_logFont.lfWeight, 400);
  // Heading and label get opposite flags, so each comparison also proves that the other centring
  // bit stayed clear.
  EXPECT_EQ(heading.m_format & (DT_CENTER | DT_VCENTER), UINT(DT_VCENTER));
  EXPECT_EQ(label.m_format & (DT_CENTER | DT_VCENTER), UINT(DT_CENTER));
  EXPECT_EQ(KeptText(heading), "Capture Depth") << "no space put in front";
  EXPECT_TRUE(PixelNear(Paint(heading), {1, 1}, kDialogBackground));
  // The wide tolerance of 40 leaves room for glyph pixels that are blended with the background and
  // don't reach the full colour.
  EXPECT_TRUE(HasPixelNear(Paint(label), kNavy, 40));
  uikit::SaveScreen(dialog, "heading_and_label");
}

TEST_F(StaticStyling, NoteIsSevenPointInItsColour) {
  StyleNoteStatic(&note, kRed);
  EXPECT_EQ(note.m_background.GetColor(), kDialogBackground);
  EXPECT_EQ(note.m_textColor, kRed);
  EXPECT_EQ(note.m_logFont.lfHeight, 0);
  // The size travels in lfWidth in tenths of a point while lfHeight stays 0: 7 points give 70.
  EXPECT_EQ(note.m_logFont.lfWidth, 70);
  EXPECT_EQ(note.m_logFont.lfWeight, 400);
  EXPECT_TRUE(note.m_format & DT_WORDBREAK);
  EXPECT_TRUE(HasPixelNear(Paint(note), kRed, 50));
  uikit::SaveScreen(dialog, "note");
}

// There is nothing to compare: the test passes when all four calls return without a fault.
TEST_F(StaticStyling, NullControlsAreLeftAlone) {
  StyleCaptionStatic(nullptr, TRUE, TRUE);
  StyleHeadingStatic(nullptr, TRUE, TRUE);
  StyleLabelStatic(nullptr, FALSE, FALSE);
  StyleNoteStatic(nullptr, 0);
}

}  // namespace
