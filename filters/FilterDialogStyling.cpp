/*
 * Gives a dialog's static labels one of two looks: a caption on a solid colour of its own, or text
 * over a shared background, bold for headings and normal for labels. A null label is ignored.
 */
#include "filters/FilterDialogStyling.h"

#include "controls/KCTRLPColorStatic.h"
#include "support/KSPBackgroundBitmapManager.h"

namespace filterdialogs {

namespace {

// A COLORREF holds blue in its high colour byte, so 0x800000 is dark blue, not dark red.
constexpr COLORREF kCaptionColor = 0x800000;
constexpr COLORREF kCaptionTextColor = 0xFFFFFF;
constexpr COLORREF kHeadingColor = 0x800000;
constexpr LONG kCaptionFontTenths = 120;

void StyleOnBackground(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre, BOOL bold) {
  if (!label) return;
  label->m_background.CopyFrom(CKSPBackgroundBitmapManager::FindBackground(1, 0));
  label->Invalidate(TRUE);
  label->SetCenterAlign(centre);
  label->SetVerticalCenter(verticalCentre);
  label->SetWordBreak(TRUE);
  label->SetTextStyle(kHeadingColor, bold);
}

}  // namespace

void StyleCaptionStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre) {
  if (!label) return;
  label->m_background.m_mode = CKSPBackground::kModeColor;
  label->m_background.SetColor(kCaptionColor);
  if (centre) {
    label->SetCenterAlign(TRUE);
  } else {
    CString text;
    label->GetText(text);
    // The test keeps a second call from adding another space: "Mask" becomes " Mask" and stays so.
    if (text.IsEmpty() || text[0] != ' ') label->SetText(" " + text);
  }
  label->SetVerticalCenter(verticalCentre);
  label->SetWordBreak(TRUE);
  label->m_logFont.lfHeight = 0;
  // The width field carries the size in tenths of a point, 120 for 12 points. Both fields are set
  // before ResetFont.
  label->m_logFont.lfWidth = kCaptionFontTenths;
  label->ResetFont();
  label->SetTextStyle(kCaptionTextColor, TRUE);
}

void StyleHeadingStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre) {
  StyleOnBackground(label, centre, verticalCentre, TRUE);
}

void StyleLabelStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre) {
  StyleOnBackground(label, centre, verticalCentre, FALSE);
}

}  // namespace filterdialogs
