/*
 * Puts a colour static over a template static and checks its text, format, font and drawing,
 * mostly by measuring the ink in captured pictures. The control takes over the text and empties
 * the window's own, so text is read along two paths: by messages, which the control answers, and
 * directly from Windows. LabelDialog sets up the pair of statics, and Paint forces a full redraw
 * before each capture. Some tests write the format or the font description directly, and a changed
 * description shows only after the font is reset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "InMemoryDialog.h"
#include "PictureInk.h"
#include "controls/KCTRLPColorStatic.h"
#include "support/KSPFonts.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using uikit::CaptureClient;
using uikit::Picture;
using uikit::SaveScreen;

constexpr WORD kLabel = 100;
constexpr WORD kOther = 101;
const COLORREF kNavy = RGB(0, 0, 128);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);

std::wstring RawWindowText(HWND window) {
  wchar_t text[256] = {};
  // Reads the text Windows holds for the window without sending WM_GETTEXT, which the control
  // would answer from its own copy.
  InternalGetWindowText(window, text, 256);
  return text;
}

// A dialog with one colour static over a template static, and a second
// plain static beside it.
struct LabelDialog {
  explicit LabelDialog(const char* text, DWORD style = SS_LEFT, short cx = 150, short cy = 60)
      : dialogTemplate("Colour static", 240, 100) {
    dialogTemplate.Add(DialogTemplate::kStatic, text, kLabel, 10, 10, cx, cy, style)
        .Add(DialogTemplate::kStatic, "Other", kOther, 10, 80, 60, 10, SS_LEFT);
    // The dialog must be open before the label can take over the control by its id. The checks are
    // not fatal ones because those cannot be used in a constructor.
    EXPECT_TRUE(dialog.Open(dialogTemplate));
    EXPECT_TRUE(label.SubclassDlgItem(kLabel, &dialog));
  }
  Picture Paint() {
    // Draws at once and over the whole control, so the capture cannot show an earlier state.
    label.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return CaptureClient(label);
  }
  // On a solid background in the text colour given.
  void UseSolidLook(COLORREF background, COLORREF text, BOOL bold) {
    // The mode has to change along with the colour, so that the control fills with the solid
    // colour.
    label.m_background.m_mode = CKSPBackground::kModeColor;
    label.m_background.SetColor(background);
    label.SetTextStyle(text, bold);
  }

  DialogTemplate dialogTemplate;
  TestDialog dialog;
  // Declared last and so destroyed first, while the dialog it belongs to still exists.
  CKCTRLPColorStatic label;
};

TEST(ColorStatic, KeepsTheTextItselfAndAnswersTextMessagesFromIt) {
  LabelDialog box("Patient name");
  CString kept;
  box.label.GetText(kept);
  EXPECT_EQ(kept, "Patient name") << "the template's text moves into the control";
  EXPECT_EQ(RawWindowText(box.label), L"") << "and the window's own text is emptied";
  EXPECT_EQ(uikit::Text(box.dialog, kLabel), "Patient name");
  // The length too comes from the kept text, as the window's own is empty by now.
  EXPECT_EQ(GetWindowTextLengthA(box.label), 12);

  box.label.SetText("Rex");
  box.label.GetText(kept);
  EXPECT_EQ(kept, "Rex");
  uikit::SetText(box.dialog, kLabel, "Bella");
  box.label.GetText(kept);
  EXPECT_EQ(kept, "Bella") << "WM_SETTEXT from anyone reaches the kept text";
  EXPECT_EQ(RawWindowText(box.label), L"");

  // A short buffer gets a terminated beginning and the count copied.
  char buffer[8];
  // The filler makes a write past the permitted size visible: with a size of 4, three letters and
  // the terminator fill places 0 to 3, and place 4 must still hold it.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(box.label.SendMessage(WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_STREQ(buffer, "Bel");
  EXPECT_EQ(buffer[4], '#') << "nothing past the buffer given";
  // No room and no buffer both give 0 and copy nothing.
  EXPECT_EQ(box.label.SendMessage(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(box.label.SendMessage(WM_GETTEXT, 8, 0), 0);

  box.label.SetText("");
  EXPECT_EQ(box.label.SendMessage(WM_GETTEXT, 8, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_STREQ(buffer, "");
  box.label.SendMessage(WM_SETTEXT, 0, 0);
  EXPECT_EQ(GetWindowTextLengthA(box.label), 0) << "a null text is an empty one";
}

TEST(ColorStatic, FormatSwitchesSetAndClearTheirFlagsTogether) {
  CKCTRLPColorStatic label;  // no window: the switches only change the format
  EXPECT_EQ(label.m_format, UINT{DT_WORDBREAK});
  label.SetText("Kept");
  CString kept;
  label.GetText(kept);
  EXPECT_EQ(kept, "Kept") << "a text set before there is a window is kept";
  struct Step {
    void (*apply)(CKCTRLPColorStatic&);
    UINT expected;
  };
  // The steps run one after another on the same label, so each result builds on the one before.
  // Centre and right alignment displace each other, and switching vertical centring off also
  // removes the single-line flag. In the last step word break removes the single-line flag but
  // keeps vertical centring.
  const Step steps[] = {
      {[](CKCTRLPColorStatic& l) { l.SetCenterAlign(TRUE); }, DT_WORDBREAK | DT_CENTER},
      {[](CKCTRLPColorStatic& l) { l.SetRightAlign(); }, DT_WORDBREAK | DT_RIGHT},
      {[](CKCTRLPColorStatic& l) { l.SetCenterAlign(TRUE); }, DT_WORDBREAK | DT_CENTER},
      {[](CKCTRLPColorStatic& l) { l.SetCenterAlign(FALSE); }, DT_WORDBREAK},
      {[](CKCTRLPColorStatic& l) { l.SetVerticalCenter(TRUE); }, DT_WORDBREAK | DT_VCENTER | DT_SINGLELINE},
      {[](CKCTRLPColorStatic& l) { l.SetVerticalCenter(FALSE); }, DT_WORDBREAK},
      {[](CKCTRLPColorStatic& l) { l.SetWordBreak(FALSE); }, 0},
      {[](CKCTRLPColorStatic& l) { l.SetVerticalCenter(TRUE); }, DT_VCENTER | DT_SINGLELINE},
      {[](CKCTRLPColorStatic& l) { l.SetWordBreak(TRUE); }, DT_WORDBREAK | DT_VCENTER},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].apply(label);
    EXPECT_EQ(label.m_format, steps[i].expected) << "step " << i;
  }
}

// DrawText centres vertically only a single line and ignores line breaks there, so the control has
// to place a block of several lines by itself.
TEST(ColorStatic, WordBrokenTextIsPlacedAsABlockOnItsBackground) {
  LabelDialog box("First line\nSecond line\nThird line");
  box.UseSolidLook(kNavy, kWhite, TRUE);

  struct Case {
    const char* state;
    UINT format;
  };
  const Case cases[] = {
      {"top", DT_WORDBREAK},
      {"centred", DT_WORDBREAK | DT_VCENTER | DT_SINGLELINE},  // as SetVerticalCenter leaves it
      {"bottom", DT_WORDBREAK | DT_BOTTOM},
  };
  for (const Case& c : cases) {
    // Set directly, since the bottom case uses a flag for which no switch is called in these
    // tests.
    box.label.m_format = c.format;
    const Picture picture = box.Paint();
    SaveScreen(box.dialog, c.state);
    // Whatever is not navy counts as ink, so blended letter edges are included.
    const Ink ink = FindInk(picture, NotNear(kNavy));
    ASSERT_GT(ink.count, 0) << c.state;
    EXPECT_EQ(ink.bands, 3) << c.state << ": three lines, not one";
    const int above = ink.top;
    // Rows count from 0: in a picture 97 high with the last ink in row 90, 97 - 1 - 90 = 6 rows
    // are free below.
    const int below = picture.height - 1 - ink.bottom;
    if (std::string(c.state) == "top") EXPECT_LT(above, 6);
    if (std::string(c.state) == "centred") EXPECT_NEAR(above, below, 4) << "the block is centred";
    if (std::string(c.state) == "bottom") EXPECT_LT(below, 8);
    // Keeps the centred and bottom cases from passing with a block that stayed at the top.
    if (std::string(c.state) != "top") EXPECT_GT(above, 12) << c.state;
    for (POINT corner : {POINT{0, 0}, POINT{picture.width - 1, 0}, POINT{0, picture.height - 1},
                         POINT{picture.width - 1, picture.height - 1}})
      EXPECT_TRUE(uikit::PixelNear(picture, corner, kNavy)) << c.state << ": the background fills the control";
  }

  // Centred on a line of its own.
  box.label.SetText("Centred");
  // The format is still that of the last case, so only the horizontal placing changes, and only
  // left and right are compared.
  box.label.SetCenterAlign(TRUE);
  const Picture line = box.Paint();
  const Ink ink = FindInk(line, NotNear(kNavy));
  EXPECT_NEAR(ink.left, line.width - 1 - ink.right, 4);
}

TEST(ColorStatic, AResizedStaticIsPaintedAnewAllOver) {
  LabelDialog box("Centred caption", SS_LEFT, 150, 30);
  box.UseSolidLook(kNavy, kWhite, TRUE);
  box.label.SetCenterAlign(TRUE);
  box.label.SetVerticalCenter(TRUE);
  box.Paint();
  const RECT before = uikit::RectInParent(box.label);
  // Half the width and twice the height, so the centre moves in both directions and an old copy of
  // the text would lie apart from the new one.
  box.label.SetWindowPos(nullptr, before.left, before.top, (before.right - before.left) / 2,
                         (before.bottom - before.top) * 2, SWP_NOZORDER);
  box.dialog.UpdateWindow();
  // Paint is avoided here: it would invalidate the whole control and hide a missing repaint.
  // UpdateWindow draws only what the resize itself made invalid.
  box.label.UpdateWindow();
  const Picture picture = CaptureClient(box.label);
  SaveScreen(box.dialog, "resized");
  const Ink ink = FindInk(picture, NotNear(kNavy));
  ASSERT_GT(ink.count, 0);
  EXPECT_EQ(ink.bands, 1) << "no stale copy of the text is left";
  EXPECT_NEAR(ink.top, picture.height - 1 - ink.bottom, 4) << "centred in the new height";
  EXPECT_NEAR(ink.left, picture.width - 1 - ink.right, 4) << "and the new width";
}

TEST(ColorStatic, DisabledTextIsEmbossedInTheSystemShadowColours) {
  LabelDialog box("Exposure time");
  box.UseSolidLook(RGB(230, 230, 200), kRed, TRUE);
  const Picture enabled = box.Paint();
  SaveScreen(box.dialog, "normal");
  // Proves that red can be found while the control is enabled, without which the count of zero
  // below would mean little.
  EXPECT_GT(FindInk(enabled, Near(kRed)).count, 10);

  // Windows' own function answers zero for a window that was enabled until now, so TRUE must not
  // be read here as the former state.
  EXPECT_EQ(box.label.EnableWindow(FALSE), TRUE);
  EXPECT_FALSE(uikit::IsEnabled(box.dialog, kLabel));
  const Picture disabled = box.Paint();
  SaveScreen(box.dialog, "disabled");
  EXPECT_EQ(FindInk(disabled, Near(kRed)).count, 0) << "not in the text colour";
  const Ink shadow = FindInk(disabled, Near(GetSysColor(COLOR_BTNSHADOW), 20));
  const Ink highlight = FindInk(disabled, Near(GetSysColor(COLOR_BTNHIGHLIGHT), 20));
  ASSERT_GT(shadow.count, 10);
  ASSERT_GT(highlight.count, 10);
  // Both copies have the same shape, so their outermost pixels differ by exactly the offset
  // between them.
  EXPECT_EQ(highlight.right - shadow.right, 1) << "the highlight lies one pixel right and down";
  EXPECT_EQ(highlight.bottom - shadow.bottom, 1);

  box.label.EnableWindow(TRUE);
  EXPECT_GT(FindInk(box.Paint(), Near(kRed)).count, 10);
}

TEST(ColorStatic, TheFontIsMadeFromItsDescriptionWhenReset) {
  LabelDialog box("Hg");
  box.UseSolidLook(kWhite, RGB(0, 0, 0), FALSE);
  // The height of the ink, bottom less top, serves as the measure of the font size for the
  // comparisons below.
  const int small = FindInk(box.Paint(), NotNear(kWhite)).bottom - FindInk(box.Paint(), NotNear(kWhite)).top;

  // With a height of 0 the width field holds the size in tenths of a point: 240 is 24 pt, and the
  // default of 80 is 8 pt.
  box.label.m_logFont.lfHeight = 0;
  box.label.m_logFont.lfWidth = 240;  // 24 pt
  const int unchanged = FindInk(box.Paint(), NotNear(kWhite)).bottom - FindInk(box.Paint(), NotNear(kWhite)).top;
  EXPECT_EQ(unchanged, small) << "the cached font stays until it is reset";
  box.label.ResetFont();
  const Picture large = box.Paint();
  SaveScreen(box.dialog, "large_font");
  const Ink ink = FindInk(large, NotNear(kWhite));
  // The sizes differ by a factor of three; asking for more than double leaves room for rounding
  // and hinting.
  EXPECT_GT(ink.bottom - ink.top, small * 2) << "24 pt against 8 pt";
  EXPECT_EQ(box.label.m_logFont.lfWidth, 240) << "the description keeps the point size";

  auto font = CreateFontFromPointSize("Courier New", 140, true, true, 5);
  ASSERT_TRUE(font);
  LOGFONTA given{};
  font->GetLogFont(&given);
  box.label.SetTextFont(font.get());
  // Compared with what the font itself reports, because the height in pixels depends on the
  // screen's resolution.
  EXPECT_EQ(box.label.m_logFont.lfHeight, given.lfHeight);
  EXPECT_STREQ(box.label.m_logFont.lfFaceName, "Courier New");
  EXPECT_EQ(box.label.m_logFont.lfItalic, 1);
  // Taking over a description drops the cached font, so no separate reset is needed before the
  // next painting.
  EXPECT_EQ(box.label.m_pFont, nullptr);
  box.label.SetTextFont(nullptr);
  EXPECT_STREQ(box.label.m_logFont.lfFaceName, "Courier New") << "a null font changes nothing";

  box.label.SetStyledText("Warning", kRed, TRUE);
  CString text;
  box.label.GetText(text);
  EXPECT_EQ(text, "Warning");
  EXPECT_EQ(box.label.m_textColor, kRed);
  // Bold is stored as weight 800 and not bold as 400.
  EXPECT_EQ(box.label.m_logFont.lfWeight, 800);
  box.label.SetTextStyle(kNavy, FALSE);
  EXPECT_EQ(box.label.m_logFont.lfWeight, 400);
  // The wide tolerance allows for thin strokes that font smoothing leaves without pure navy.
  EXPECT_GT(FindInk(box.Paint(), Near(kNavy, 60)).count, 10);
}

TEST(ColorStatic, DefaultsDescribeAnEightPointDialogFont) {
  CKCTRLPColorStatic label;
  EXPECT_EQ(label.m_logFont.lfHeight, 0);
  EXPECT_EQ(label.m_logFont.lfWidth, 80);
  EXPECT_EQ(label.m_logFont.lfWeight, 400);
  EXPECT_EQ(label.m_logFont.lfQuality, 5);
  EXPECT_STREQ(label.m_logFont.lfFaceName, "MS Shell Dlg");
  EXPECT_EQ(label.m_textColor, GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(label.m_doubleBuffered, TRUE);
}

TEST(ColorStatic, PaintsTheSameDirectlyAndOffScreen) {
  LabelDialog box("Sensor ready");
  box.UseSolidLook(kNavy, kWhite, TRUE);
  const Picture buffered = box.Paint();
  box.label.m_doubleBuffered = FALSE;
  const Picture direct = box.Paint();
  // Compared pixel for pixel with no tolerance, so both ways of painting must also agree at the
  // smoothed letter edges.
  EXPECT_TRUE(buffered.pixels == direct.pixels);
}

TEST(ColorStatic, ClicksReachTheOwnerOnlyFromInsideANotifyingStatic) {
  // Without SS_NOTIFY a static lets the mouse through to the window below and reports no clicks.
  LabelDialog box("Click me", SS_LEFT | SS_NOTIFY);
  // Discards what was recorded while the dialog opened, so that the count starts from zero.
  box.dialog.TakeNotifications();
  uikit::ClickAt(box.label, uikit::Centre(uikit::ClientRect(box.label)));
  EXPECT_EQ(box.dialog.CountOf(kLabel, STN_CLICKED), 1);
  const RECT other = uikit::RectInParent(box.dialog.GetDlgItem(kOther));
  // The point lies to the right of the second static and below the label, on the bare dialog.
  uikit::ClickAt(box.dialog, POINT{other.right + 40, other.top + 2});
  EXPECT_EQ(box.dialog.CountOf(kLabel, STN_CLICKED), 1) << "a click outside tells the owner nothing";
  CString text;
  box.label.GetText(text);
  EXPECT_EQ(text, "Click me");
}

void __stdcall ToFrench(const char* text, char* out, UINT size) {
  // Knows one phrase and hands back any other unchanged, so the second static keeps its caption.
  const char* french = std::strcmp(text, "Patient name") == 0 ? "Nom du patient" : text;
  strncpy(out, french, size - 1);
}

TEST(ColorStatic, TranslatingTheDialogTranslatesTheKeptText) {
  LabelDialog box("Patient name");
  box.UseSolidLook(kWhite, RGB(0, 0, 0), FALSE);
  TheTextTranslator.SetCallback(ToFrench);
  TranslateWindowTree(&box.dialog);
  // The translator is shared by the whole program, so the callback is removed as soon as the
  // dialog is done and later tests see plain texts.
  TheTextTranslator.SetCallback(nullptr);
  CString text;
  box.label.GetText(text);
  EXPECT_EQ(text, "Nom du patient");
  // The translation must go into the kept text; a window text of its own would show that the
  // control had been bypassed.
  EXPECT_EQ(RawWindowText(box.label), L"");
  EXPECT_GT(FindInk(box.Paint(), NotNear(kWhite)).count, 10);
  SaveScreen(box.dialog, "translated");
}

}  // namespace
