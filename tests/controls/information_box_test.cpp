/*
 * Checks an information box control in two ways: by computing its layout without any window, and
 * by painting it in a dialog and examining the captured pixels. The helper dialog gives the box a
 * client area of 420 x 100, the same size the layout test uses, so coordinates found there hold in
 * the pictures as well. Strongly different colours for background, texts, frame and separator let
 * a single pixel tell which part was drawn. Tests change the box directly and call Paint before
 * looking at the result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DialogsFixture.h"
#include "InMemoryDialog.h"
#include "controls/KCTRLPInformationBox.h"
#include "resources/DialogResources.h"
#include "support/ColorArithmetic.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

constexpr UINT kBoxId = 500;
constexpr COLORREF kKey = RGB(0xFF, 0x00, 0xFF);
constexpr COLORREF kNavy = RGB(0x00, 0x00, 0x60);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// The limits keep out the other colours in play: the navy background has a blue of only 96, and
// the key colour has full red.
bool IsIconBlue(COLORREF c) { return GetBValue(c) > 180 && GetRValue(c) < 120 && GetGValue(c) > 100; }

// An information box in a dialog, on a solid navy background with white
// texts, so that its parts can be told apart in a picture.
struct BoxDialog {
  // The dialog is opened before the box is created, since it is the parent. EXPECT is used because
  // an ASSERT returns from its function, which gtest does not allow in a constructor.
  explicit BoxDialog(CRect rect = CRect(10, 10, 430, 110)) : dialogTemplate("Information box", 300, 130) {
    dialog.Open(dialogTemplate, 740, 260);
    EXPECT_TRUE(box.Create(WS_CHILD | WS_VISIBLE, rect, &dialog, kBoxId));
    box.m_background.m_mode = CKSPBackground::kModeColor;
    box.m_background.SetColor(kNavy);
    // The message is slightly darker than the caption, so a search for pure white finds caption
    // rows and not message rows.
    box.SetTextColors(kWhite, RGB(0xE0, 0xE0, 0xE0), 0);
  }
  Picture Paint() {
    // RDW_UPDATENOW paints before the call returns, so the capture shows the latest settings even
    // where a setter did not ask for a repaint.
    box.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return CaptureClient(box);
  }
  // The rows of the text area holding caption-white pixels.
  std::pair<int, int> WhiteRows(const Picture& picture, const CRect& area) {
    // Both values stay -1 when no white pixel is found. Otherwise both rows are inclusive, and one
    // exact match is enough for a row to count.
    int first = -1, last = -1;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (picture.At(x, y) == kWhite) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return {first, last};
  }
  // The box is destroyed first, then its parent dialog, then the template, in reverse order of
  // these members.
  DialogTemplate dialogTemplate;
  TestDialog dialog;
  CKCTRLPInformationBox box;
};

TEST(InformationBox, LaysOutTheIconBoxAndTheTextsBesideIt) {
  // With 420 x 100 and margins of 8, the inner height is 84. Without the full height flag, a 48
  // pixel icon is centred at 8 + (84 - 48) / 2 = 26. A minimum of 70 x 60 gives columns 8 to 78
  // and rows 20 to 80, while 20 x 20 is below the icon size and changes nothing. Without a bitmap
  // the box has no width, but the 10 pixel spacing remains, so the text starts at 18.
  struct Case {
    bool bitmap;
    UINT flags;
    int minWidth, minHeight;
    CRect icon;
    CRect text;
  } cases[] = {
      // 48 x 48 icon, full height (the default): 8 px margins, 10 px spacing.
      {true, CKCTRLPInformationBox::kIconAreaFullHeight, 0, 0, {8, 8, 56, 92}, {66, 8, 412, 92}},
      {true, 0, 0, 0, {8, 26, 56, 74}, {66, 8, 412, 92}},
      {true, CKCTRLPInformationBox::kIconAreaMinimumSize, 70, 60, {8, 20, 78, 80}, {88, 8, 412, 92}},
      {true, CKCTRLPInformationBox::kIconAreaMinimumSize, 20, 20, {8, 26, 56, 74}, {66, 8, 412, 92}},
      {false, CKCTRLPInformationBox::kIconAreaFullHeight, 0, 0, {8, 8, 8, 92}, {18, 8, 412, 92}},
  };
  for (const Case& c : cases) {
    CKCTRLPInformationBox box;
    if (c.bitmap) ASSERT_TRUE(box.LoadBitmapById(IDB_INFORMATION_BOX, kKey));
    box.m_iconAreaFlags = c.flags;
    box.m_iconAreaMinWidth = c.minWidth;
    box.m_iconAreaMinHeight = c.minHeight;
    CKCTRLPInformationBox::Layout layout = box.ComputeLayout(420, 100);
    EXPECT_EQ(layout.iconBox, c.icon) << "flags " << c.flags << ", minimum " << c.minWidth;
    EXPECT_EQ(layout.text, c.text) << "flags " << c.flags << ", minimum " << c.minWidth;
  }
}

TEST(InformationBox, PaintsIconSeparatorCaptionAndMessage) {
  BoxDialog window;
  ASSERT_TRUE(window.box.LoadBitmapById(IDB_INFORMATION_BOX, kKey));
  window.box.SetTexts("Apply To Hardware Keywords", "Please specify the hardware keywords for the hardware.");
  // The icon box ends at column 56 and the spacing is 10, so the light line is expected at 56 + 5
  // = 61 and the dark one at 62.
  window.box.SetSeparatorColors(RGB(0xFF, 0xFF, 0x00), RGB(0x00, 0xFF, 0x00));
  Picture picture = window.Paint();
  SaveScreen(window.dialog, "icon_caption_message");

  // Column 18 is 10 pixels into the icon, and row 50 is the middle of the box, which spans rows 8
  // to 92.
  EXPECT_TRUE(IsIconBlue(picture.At(8 + 10, 50))) << "the icon's disc, centred in the box";
  EXPECT_TRUE(PixelNear(picture, {9, 50}, kNavy)) << "the key colour is not drawn";
  // The whole picture is searched for leftovers of the key colour. ASSERT stops at the first one
  // instead of reporting thousands.
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) ASSERT_NE(picture.At(x, y), kKey) << x << "," << y;
  // Light line at box right + spacing / 2, the dark one right of it and lower.
  EXPECT_TRUE(PixelNear(picture, {61, 50}, RGB(0xFF, 0xFF, 0x00), 2));
  EXPECT_TRUE(PixelNear(picture, {62, 50}, RGB(0x00, 0xFF, 0x00), 2));
  EXPECT_TRUE(PixelNear(picture, {61, 10}, RGB(0xFF, 0xFF, 0x00), 2)) << "from the box top + frame width";
  EXPECT_TRUE(PixelNear(picture, {61, 9}, kNavy));
  EXPECT_TRUE(PixelNear(picture, {62, 10}, kNavy)) << "the dark line starts a pixel lower";
  EXPECT_TRUE(PixelNear(picture, {62, 11}, RGB(0x00, 0xFF, 0x00), 2));

  auto [first, last] = window.WhiteRows(picture, CRect(66, 8, 412, 92));
  EXPECT_GE(first, 8) << "the caption starts at the top of the text area";
  EXPECT_LT(first, 14);
  EXPECT_LT(last, 40) << "a 10-point caption on one line";
  bool messageSeen = false;
  // The search starts below the last caption row. The tolerance of 4 keeps pure white from
  // counting as message, as it differs by 31 in each channel.
  for (int y = last + 2; y < 92 && !messageSeen; ++y)
    for (int x = 66; x < 412 && !messageSeen; ++x) messageSeen = ColorNear(picture.At(x, y), RGB(0xE0, 0xE0, 0xE0), 4);
  EXPECT_TRUE(messageSeen) << "the message under the caption";
}

TEST(InformationBox, CentresALoneCaptionAndDrawsNothingWithoutOne) {
  BoxDialog window;
  window.box.SetTexts("Scanner ready", "");
  Picture alone = window.Paint();
  SaveScreen(window.dialog, "caption_alone");
  auto [first, last] = window.WhiteRows(alone, CRect(18, 8, 412, 92));
  // Rules out the -1 result, so that the average below is taken from rows that were really found.
  ASSERT_GE(first, 0);
  // The text area spans rows 8 to 92, so its middle is row 50. The tolerance allows for letters
  // that do not fill their line evenly.
  EXPECT_NEAR((first + last) / 2.0, 50.0, 4.0) << "centred in the text area";

  window.box.m_captionWordWrap = FALSE;
  alone = window.Paint();
  std::tie(first, last) = window.WhiteRows(alone, CRect(18, 8, 412, 92));
  EXPECT_NEAR((first + last) / 2.0, 50.0, 4.0) << "a single-line caption too";

  // A message is drawn only together with a caption, so the entire client area must remain
  // background.
  window.box.SetTexts("", "A message without a caption");
  Picture empty = window.Paint();
  for (int y = 0; y < empty.height; ++y)
    for (int x = 0; x < empty.width; ++x) ASSERT_TRUE(ColorNear(empty.At(x, y), kNavy, 2)) << x << "," << y;
}

TEST(InformationBox, RoundedFramedAndDisabledLooks) {
  BoxDialog window;
  window.box.SetTexts("Framed", "Rounded box with a frame");
  const COLORREF yellow = RGB(0xFF, 0xFF, 0x00);
  // Both texts get the same colour, so one search in the disabled picture covers caption and
  // message.
  window.box.SetTextColors(yellow, yellow, 0);
  const COLORREF outside = RGB(0xC0, 0x40, 0x40), frame = RGB(0x40, 0xE0, 0x40);
  window.box.SetRounded(1, outside);
  // A frame 3 pixels wide covers columns 0 to 2 and rows 97 to 99, so the probes at column 1 and
  // row 98 hit its middle.
  window.box.SetFrame(TRUE, 3);
  window.box.SetFrameColor(frame);
  Picture enabled = window.Paint();
  SaveScreen(window.dialog, "rounded_framed");
  EXPECT_TRUE(PixelNear(enabled, {1, 1}, outside)) << "around the rounded corner";
  EXPECT_TRUE(PixelNear(enabled, {1, 50}, frame)) << "the frame along the left edge";
  EXPECT_TRUE(PixelNear(enabled, {210, 98}, frame)) << "and the bottom";
  EXPECT_TRUE(PixelNear(enabled, {210, 50}, kNavy)) << "the background inside";

  window.box.EnableWindow(FALSE);
  Picture disabled = window.Paint();
  SaveScreen(window.dialog, "disabled");
  EXPECT_TRUE(PixelNear(disabled, {1, 50}, ScaleColor(frame, 0.5), 2)) << "the frame dimmed";
  bool coloured = false, shadow = false;
  for (int y = 8; y < 92; ++y)
    for (int x = 18; x < 412; ++x) {
      // The wide tolerance also catches yellow that is slightly blended with the background, while
      // the shadow colour has to match closely.
      coloured = coloured || ColorNear(disabled.At(x, y), yellow, 40);
      shadow = shadow || ColorNear(disabled.At(x, y), GetSysColor(COLOR_BTNSHADOW), 2);
    }
  EXPECT_FALSE(coloured) << "no text in its colour";
  EXPECT_TRUE(shadow) << "embossed texts";
  window.box.EnableWindow(TRUE);
  // Dimming must affect only the drawing: the frame colour that was set has to come back in full.
  Picture again = window.Paint();
  EXPECT_TRUE(PixelNear(again, {1, 50}, frame)) << "repainted when enabled again";
}

TEST(InformationBox, MissingBitmapLeavesNoIconAndResetEmptiesTheBox) {
  BoxDialog window;
  ASSERT_TRUE(window.box.LoadBitmapById(IDB_INFORMATION_BOX, kKey));
  // A failed load also drops the bitmap loaded before, so a caller cannot count on keeping the old
  // icon.
  EXPECT_FALSE(window.box.LoadBitmapById(999, kKey));
  EXPECT_EQ(window.box.m_pBitmap, nullptr) << "the earlier icon is gone too";
  EXPECT_FALSE(window.box.LoadBitmap("NO_SUCH_BITMAP", kKey));
  EXPECT_FALSE(window.box.LoadBitmap(nullptr, kKey));
  window.box.SetTexts("Caption", "Message");
  Picture picture = window.Paint();
  // Column 10 would be inside the icon box, and it is left of the text area, which starts at 18
  // without an icon, so the caption cannot disturb the probe.
  EXPECT_TRUE(PixelNear(picture, {10, 50}, kNavy)) << "no icon drawn";

  // Loaded again so that Reset has a bitmap and a key colour to discard.
  ASSERT_TRUE(window.box.LoadBitmapById(IDB_INFORMATION_BOX, kKey));
  window.box.Reset();
  EXPECT_EQ(window.box.m_pBitmap, nullptr);
  // RGB leaves the high byte zero, so this value cannot be mistaken for a key colour made with it.
  EXPECT_EQ(window.box.m_transparentColor, 0xFFFFFFFFu);
  EXPECT_EQ(Text(window.box), "");
  EXPECT_TRUE(window.box.m_message.IsEmpty());
}

}  // namespace
