/*
 * Opens a real dialog, drives its help button with cursor moves, clicks, keys and focus changes,
 * and compares captured pixels, computed layouts and recorded commands with the expected ones. The
 * fixture measures the button once after opening, and its tests derive their probe points from
 * that size. Hover and pressing wait for the button to report the new state before a picture is
 * taken. The translation test stands apart from the fixture because its callback must be in place
 * before a dialog opens.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ButtonsDialog.h"
#include "ControlPictures.h"
#include "ControlsTestResources.h"
#include "support/KSPFonts.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// A COLORREF keeps blue in the high byte and red in the low one, so 0x800000 is a blue and
// 0x00FFFF is red plus green, a yellow.
const COLORREF kNavyStart = 0x800000;
const COLORREF kNavyEnd = 0x400000;
const COLORREF kGreenStart = 0x008000;
const COLORREF kGreenEnd = 0x002000;
const COLORREF kGreyStart = 0xC0C0C0;
const COLORREF kGreyEnd = 0x808080;
const COLORREF kYellow = 0x00FFFF;
const COLORREF kWhite = 0xFFFFFF;
// Clear of the corner where most windows of other tests appear.
constexpr POINT kPlace{690, 20};

UINT ButtonState(HWND button) { return static_cast<UINT>(SendMessageA(button, BM_GETSTATE, 0, 0)); }

class HelpButton : public ::testing::Test {
public:
  // A failed ASSERT here makes gtest skip the test body, so the tests can use the handles and the
  // size without checking them again.
  void SetUp() override {
    ASSERT_TRUE(m_dialog.Open(kPlace));
    m_box = m_dialog.m_hWnd;
    m_button = m_dialog.m_help.m_hWnd;
    m_size = ClientRect(m_button);
  }

  // A client rectangle starts at 0,0, so its right and bottom are the width and height. They date
  // from SetUp and do not follow a later resize.
  int Width() const { return m_size.right; }
  int Height() const { return m_size.bottom; }
  // A point of the face clear of the frames and the texts.
  POINT FaceProbe() const { return {Width() - 7, Height() / 2}; }
  POINT Outside() const { return {Width() + 30, Height() / 2}; }
  // The dialog comes to the front first, because the button does not turn hot while another window
  // is there. The cursor object stays in the fixture so that it outlives this call, until Leave or
  // the end of the test.
  void Hover() {
    BringToFront(m_box);
    m_cursor = std::make_unique<RealCursorOver>(m_button, Centre(m_size));
    MoveTo(m_button, Centre(m_size));
    WaitUntil([&] { return m_dialog.m_help.IsHot(); }, "the help button hot");
  }
  // The cursor object goes first, then the leave message is posted. A posted message is handled
  // only when the queue is pumped, so the hot state is read after Settle.
  void Leave() {
    m_cursor.reset();
    PostMessageA(m_button, WM_MOUSELEAVE, 0, 0);
    Settle(m_button);
    EXPECT_FALSE(m_dialog.m_help.IsHot());
  }

  // Members are destroyed in reverse order, so the dialog goes before this cursor object if a test
  // ends while still hovering.
  std::unique_ptr<RealCursorOver> m_cursor;
  ButtonsDialog m_dialog;
  HWND m_box = nullptr;
  HWND m_button = nullptr;
  RECT m_size{};
};

TEST_F(HelpButton, StyledIconBoxTakesTheFullHeightAndAtLeastFortyPixels) {
  // The icon box runs from the 8 pixel margin to 8 + 40 = 48, and the text starts 5 pixels later
  // at 53.
  const auto layout = m_dialog.m_help.ComputeLayout(Width(), Height());
  EXPECT_EQ(layout.iconBox, CRect(8, 8, 48, Height() - 8)) << "40 wide, the height less the margins";
  EXPECT_EQ(layout.textRect, CRect(53, 8, Width() - 8, Height() - 8));
  EXPECT_TRUE(layout.arrowRect.IsRectEmpty());

  // The arrow is 20 wide and ends at the right margin: Width() - 28 to Width() - 8. Five pixels of
  // gap put the end of the text at Width() - 33.
  const auto arrow = m_dialog.m_arrow.ComputeLayout(Width(), Height());
  EXPECT_EQ(arrow.arrowRect, CRect(Width() - 28, 8, Width() - 8, Height() - 8));
  EXPECT_EQ(arrow.textRect.right, Width() - 33) << "the text gives way to the arrow and 5 pixels";

  const Picture picture = CaptureClient(m_button);
  const int boxHeight = Height() - 16;
  EXPECT_TRUE(PixelNear(picture, {10, 8 + boxHeight / 2}, 0xC0C0C0)) << "the icon box colour beside the icon";
  // A 32 pixel icon in the 40 pixel box leaves 4 on each side, so it starts at column 12 and the
  // probe lies 18 further, at 30. Vertically the spare height is halved in the same way. Column
  // 10, probed above, is inside the box but left of the icon.
  const POINT tick{8 + 4 + 18, 8 + (boxHeight - 32) / 2 + 15};
  EXPECT_TRUE(IsGreenish(picture.At(tick))) << "the icon centred in the box";
  EXPECT_TRUE(AnyPixel(picture, layout.textRect, IsNearWhite)) << "caption and help text";
  SaveScreen(m_box, "dialog");
}

// One row of the table: how to bring the button into a state, how to undo it, and the colours
// expected meanwhile.
struct Look {
  const char* name;
  std::function<void(HelpButton&)> enter;
  std::function<void(HelpButton&)> leave;
  COLORREF faceStart, faceEnd;
  COLORREF innerFrame;  // as it shows along the top edge
  int innerFrameRow;    // pressed moves it one pixel down
  COLORREF outerFrame;
};

TEST_F(HelpButton, EachStateHasItsOwnLook) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // All rows share one dialog, so each leave step must restore the normal look or the next row
  // starts wrong. EnableWindow returns whether the window was disabled before, hence FALSE when
  // disabling and TRUE when enabling again.
  const Look looks[] = {
      {"normal", [](HelpButton&) {}, [](HelpButton&) {}, kNavyStart, kNavyEnd, face, 2, kNavyEnd},
      {"hot", [](HelpButton& t) { t.Hover(); }, [](HelpButton& t) { t.Leave(); }, kGreenStart, kGreenEnd, kWhite, 2,
       kNavyEnd},
      {"focused", [](HelpButton& t) { Focus(t.m_box, IDC_HELP_BUTTON); },
       [](HelpButton& t) { Focus(t.m_box, IDC_PLAIN); }, kNavyStart, kNavyEnd, kYellow, 2, kNavyEnd},
      {"pressed",
       [](HelpButton& t) {
         POINT c = Centre(t.m_size);
         PostMessageA(t.m_button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
         WaitUntil([&] { return (ButtonState(t.m_button) & BST_PUSHED) != 0; }, "the button pushed");
       },
       [](HelpButton& t) {
         // Releasing outside ends the press without a click. The focus then moves away, since a
         // focused button would keep its yellow inner frame.
         POINT out = t.Outside();
         PostMessageA(t.m_button, WM_LBUTTONUP, 0, MAKELPARAM(out.x, out.y));
         Settle(t.m_button);
         Focus(t.m_box, IDC_PLAIN);
       },
       kNavyStart, kNavyEnd, kYellow, 4, kNavyEnd},
      {"disabled", [](HelpButton& t) { EXPECT_FALSE(t.m_dialog.m_help.EnableWindow(FALSE)); },
       [](HelpButton& t) { EXPECT_TRUE(t.m_dialog.m_help.EnableWindow(TRUE)); }, kGreyStart, kGreyEnd, face, 2,
       kGreyEnd},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    look.enter(*this);
    const Picture picture = CaptureClient(m_button);
    const POINT probe = FaceProbe();
    // The expected colour depends on the probe's column alone, as the gradient runs across the
    // width.
    EXPECT_TRUE(PixelNear(picture, probe, GradientAt(look.faceStart, look.faceEnd, probe.x, Width()), 2));
    EXPECT_TRUE(PixelNear(picture, {Width() / 2, look.innerFrameRow}, look.innerFrame, 2)) << "inner frame";
    // For the pressed look, finding yellow at row 4 is not enough: a frame merely grown thicker
    // would pass too. Row 2 must therefore show the bare face.
    if (look.innerFrameRow == 4) {
      const COLORREF faceThere = GradientAt(look.faceStart, look.faceEnd, Width() / 2, Width());
      EXPECT_TRUE(PixelNear(picture, {Width() / 2, 2}, faceThere, 2))
          << "the face shows where the frame was";
    }
    EXPECT_TRUE(PixelNear(picture, {Width() / 2, 0}, look.outerFrame, 2)) << "outer frame";
    // Disabled text may appear in the system shadow colour instead of white, so either one counts
    // as a visible caption.
    EXPECT_TRUE(AnyPixel(picture, m_dialog.m_help.ComputeLayout(Width(), Height()).textRect,
                         [](COLORREF c) { return IsNearWhite(c) || ColorNear(c, GetSysColor(COLOR_BTNSHADOW), 4); }))
        << "the caption shows";
    SaveScreen(m_button, std::string("help_") + look.name);
    SaveScreen(m_dialog.m_arrow.m_hWnd, std::string("arrow_") + look.name);
    look.leave(*this);
  }
}

TEST_F(HelpButton, OwnerHearsClicksThatEndInsideAndTheSpaceBar) {
  Click(m_box, IDC_HELP_BUTTON);
  const Command click{IDC_HELP_BUTTON, BN_CLICKED, m_button};
  EXPECT_EQ(CommandsOf(m_dialog, IDC_HELP_BUTTON), std::vector<Command>{click});

  // Cleared so that the click already checked cannot hide or imitate a command from the next two
  // gestures.
  m_dialog.m_commands.clear();
  RECT inBox = RectInParent(m_button);
  ClickAt(m_box, {inBox.right + 5, inBox.bottom + 5});
  Drag(m_button, Centre(m_size), Outside());
  EXPECT_TRUE(CommandsOf(m_dialog, IDC_HELP_BUTTON).empty()) << "outside, and pressed inside but released outside";
  EXPECT_EQ(ButtonState(m_button) & BST_PUSHED, 0u);

  Focus(m_box, IDC_HELP_BUTTON);
  PressKey(m_button, VK_SPACE);
  // Comparing the whole vector also catches a key press that is reported twice.
  EXPECT_EQ(CommandsOf(m_dialog, IDC_HELP_BUTTON), std::vector<Command>{click});
}

TEST_F(HelpButton, HotOnlyWhileItsDialogIsInFrontAndUntilLeftOrUnfocused) {
  ButtonsDialog other;
  ASSERT_TRUE(other.Open({60, 690}));
  // Without this check, a button that stays cold would prove nothing about the window in front.
  ASSERT_EQ(GetForegroundWindow(), other.m_hWnd);
  {
    RealCursorOver cursor(m_button, Centre(m_size));
    MoveTo(m_button, Centre(m_size));
    // There is no event to wait for when nothing should happen, so the pending messages are
    // handled and the state is read once.
    PumpPending();
    EXPECT_FALSE(m_dialog.m_help.IsHot()) << "another window is in front";
  }
  Leave();
  other.DestroyWindow();

  Hover();
  Leave();

  Focus(m_box, IDC_HELP_BUTTON);
  Hover();
  // The cursor object from Hover is still held here, so the change of focus is what has to end the
  // hot look.
  Focus(m_box, IDC_PLAIN);
  EXPECT_FALSE(m_dialog.m_help.IsHot()) << "losing the focus ends the hot look";
}

TEST_F(HelpButton, RepaintWithEraseComesToRest) {
  // Erasing asks for one more paint, without erase, and no more.
  InvalidateRect(m_button, nullptr, TRUE);
  // GetUpdateRect returns zero once no area is waiting for paint. A button that invalidated itself
  // on every paint would never get there and would run into the three second limit.
  EXPECT_TRUE(PumpUntil([&] { return !GetUpdateRect(m_button, nullptr, FALSE); }, Milliseconds(3000)));
}

TEST_F(HelpButton, EmptyCaptionShowsNoTextAtAll) {
  // The help text and tip are still stored and can be read back; the empty caption only keeps the
  // help text from being drawn.
  m_dialog.m_help.SetTexts("", "Help that must not show", "tip");
  EXPECT_EQ(m_dialog.m_help.GetHelpText(), "Help that must not show");
  EXPECT_EQ(m_dialog.m_help.GetToolTipText(), "tip");
  const Picture picture = CaptureClient(m_button);
  EXPECT_FALSE(AnyPixel(picture, m_dialog.m_help.ComputeLayout(Width(), Height()).textRect, IsNearWhite));
  SaveScreen(m_button, "no_caption");
}

TEST_F(HelpButton, ResizedFaceIsRebuiltAtTheNewWidth) {
  const int oldWidth = Width();
  // SWP_NOMOVE makes the two zeros irrelevant, so only the width changes.
  m_dialog.m_help.SetWindowPos(nullptr, 0, 0, oldWidth - 80, Height(), SWP_NOMOVE | SWP_NOZORDER);
  const int newWidth = ClientRect(m_button).right;
  ASSERT_EQ(newWidth, oldWidth - 80);
  const Picture picture = CaptureClient(m_button);
  // Near the right edge the face should have almost reached its end colour. A gradient kept from
  // the old width would still be 87 columns short of its end there.
  for (int x : {newWidth / 2, newWidth - 7}) {
    EXPECT_TRUE(PixelNear(picture, {x, Height() / 2}, GradientAt(kNavyStart, kNavyEnd, x, newWidth), 2))
        << "column " << x;
  }
  SaveScreen(m_button, "resized");
}

// A null font or a failed query gives 0, which cannot match the negative heights expected below.
int FontHeight(const CFont* font) {
  LOGFONTA description{};
  if (!font || !font->GetLogFont(&description)) return 0;
  return description.lfHeight;
}

int FontWeight(const CFont* font) {
  LOGFONTA description{};
  if (!font || !font->GetLogFont(&description)) return 0;
  return description.lfWeight;
}

TEST_F(HelpButton, FontsComeFromPointSizesAndWordWrapBringsBackTheDefaults) {
  CClientDC screen(static_cast<HWND>(nullptr));
  const int dpi = screen.GetDeviceCaps(LOGPIXELSY);
  // Sizes are in tenths of a point, and an inch has 720 of those. At 96 dpi, 120 gives -16 and 80
  // gives -10, because the integer division drops the fraction. A negative lfHeight asks for
  // character height rather than cell height.
  auto heightOf = [&](int tenths) { return -(tenths * dpi / 720); };
  EXPECT_EQ(FontHeight(m_dialog.m_help.GetCaptionFont()), heightOf(120));
  EXPECT_EQ(FontWeight(m_dialog.m_help.GetCaptionFont()), 800);
  EXPECT_EQ(FontHeight(m_dialog.m_help.GetHelpFont()), heightOf(80));
  EXPECT_EQ(FontWeight(m_dialog.m_help.GetHelpFont()), 400);

  const LOGFONTA big = MakePointSizeLogFont("MS Shell Dlg", 200, false, true, DEFAULT_QUALITY);
  m_dialog.m_help.SetFonts(&big, nullptr);
  EXPECT_EQ(FontHeight(m_dialog.m_help.GetCaptionFont()), heightOf(200));
  EXPECT_EQ(m_dialog.m_help.GetHelpFont(), nullptr) << "a missing description leaves the font unset";
  const Picture picture = CaptureClient(m_button);
  EXPECT_TRUE(AnyPixel(picture, m_dialog.m_help.ComputeLayout(Width(), Height()).textRect, IsNearWhite))
      << "drawn in the DC's font where none is set";
  SaveScreen(m_button, "own_fonts");

  // Changing the word wrap replaces both fonts, including the unset one, so fonts set earlier do
  // not survive this call.
  m_dialog.m_help.SetCaptionWordWrap(TRUE);
  EXPECT_EQ(FontHeight(m_dialog.m_help.GetCaptionFont()), heightOf(120));
  EXPECT_EQ(FontHeight(m_dialog.m_help.GetHelpFont()), heightOf(80));
  m_dialog.m_help.SetTexts("Accept these settings and go back", "Wrapped", "");
  SaveScreen(m_button, "wrapped_caption");
}

TEST_F(HelpButton, MissingIconLeavesTheIconBoxOut) {
  EXPECT_FALSE(m_dialog.m_help.LoadBitmapById(IDB_MISSING, 0xFFFFFFFF));
  const Picture picture = CaptureClient(m_button);
  // Column 10 lies in the icon box when there is an icon. Here the plain gradient must show
  // instead.
  const POINT inBox{10, Height() / 2};
  EXPECT_TRUE(PixelNear(picture, inBox, GradientAt(kNavyStart, kNavyEnd, inBox.x, Width()), 2));
  SaveScreen(m_button, "no_icon");
}

// The callback is a plain function without a context argument, so its table has to be reachable
// globally. The static is built on first use.
std::map<std::string, std::string>& Table() {
  static std::map<std::string, std::string> table;
  return table;
}

// Text without an entry passes through unchanged. lstrcpynA cuts the result to size - 1 characters
// and ends it with a null.
void __stdcall TranslateByTable(const char* text, char* out, UINT size) {
  auto found = Table().find(text);
  lstrcpynA(out, found != Table().end() ? found->second.c_str() : text, static_cast<int>(size));
}

TEST(TranslatedButtons, CaptionsAndHelpTextsComeThroughTheTranslator) {
  Table() = {{"Accept", "Annehmen"},
             {"Accepts the changes and returns to the previous screen.", "Nimmt die Aenderungen an."},
             {"Apply image filtering", "Bildfilter anwenden"},
             {"Zoom", "Lupe"},
             {"Close", "Schliessen"}};
  // Set before Open, because the texts are read right after the dialog has opened.
  TheTextTranslator.SetCallback(TranslateByTable);
  {
    ButtonsDialog dialog;
    ASSERT_TRUE(dialog.Open(kPlace));
    EXPECT_EQ(Text(dialog.m_hWnd, IDC_HELP_BUTTON), "Annehmen");
    EXPECT_EQ(dialog.m_help.GetHelpText(), "Nimmt die Aenderungen an.");
    EXPECT_EQ(Text(dialog.m_hWnd, IDC_CHECK), "Bildfilter anwenden");
    EXPECT_EQ(Text(dialog.m_hWnd, IDC_SMALL_BUTTON), "Lupe");
    EXPECT_EQ(Text(dialog.m_hWnd, IDC_BITMAP_BUTTON), "Schliessen");
    SaveScreen(dialog.m_hWnd, "translated");
  }
  // The translator is shared by the whole program, so the callback is taken out again once the
  // dialog is gone, leaving later tests with untranslated texts.
  TheTextTranslator.SetCallback(nullptr);
}

}  // namespace
