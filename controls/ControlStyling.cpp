/*
 * Applies fixed looks to controls by setting their public fields and calling their setters. The
 * heading and label styles share one helper and differ only in weight, while captions and notes
 * also change the font size. Backgrounds come from the background manager under one identifier
 * pair, except for the caption's solid colour. The window may not exist yet when a background or
 * check box is styled, so repaints are asked for only when there is a handle.
 */
#include "controls/ControlStyling.h"

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPCheckBox.h"
#include "controls/KCTRLPColorStatic.h"
#include "resources/ControlResources.h"
#include "support/KSPBackgroundBitmapManager.h"

namespace {

constexpr int kIconAreaMinimum = 40;
constexpr COLORREF kCheckImageKey = 0xFFFF00;
// The identifier pair the dialogs' background is registered under.
constexpr UINT kDialogBackgroundId1 = 1;
constexpr UINT kDialogBackgroundId2 = 0;

// A COLORREF keeps blue in its high byte, so 0x800000 is RGB(0, 0, 128).
constexpr COLORREF kCaptionBackColor = 0x800000;
constexpr COLORREF kCaptionTextColor = 0xFFFFFF;
constexpr COLORREF kHeadingColor = 0x800000;
constexpr LONG kCaptionPointTenths = 120;
constexpr LONG kNotePointTenths = 70;

// lfHeight 0: the control makes the height from the size in tenths of a
// point when it next makes its font.
void SetPointSize(CKCTRLPColorStatic* label, LONG tenths) {
  label->m_logFont.lfHeight = 0;
  label->m_logFont.lfWidth = tenths;
}

void UseDialogBackground(CKCTRLPColorStatic* label) {
  // The label gets a copy, so a background registered later shows only after the label is styled
  // again.
  label->m_background.CopyFrom(CKSPBackgroundBitmapManager::FindBackground(kDialogBackgroundId1, kDialogBackgroundId2));
  if (label->m_hWnd) label->Invalidate(TRUE);
}

void StyleTextOnBackground(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre, BOOL bold) {
  if (!label) return;
  UseDialogBackground(label);
  // Alignment is only ever switched on here: FALSE leaves whatever the label had before.
  if (centre) label->SetCenterAlign(TRUE);
  if (verticalCentre) label->SetVerticalCenter(TRUE);
  label->SetWordBreak(TRUE);
  label->SetTextStyle(kHeadingColor, bold);
}

}  // namespace

void StyleCaptionStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre) {
  if (!label) return;
  label->m_background.m_mode = CKSPBackground::kModeColor;
  label->m_background.SetColor(kCaptionBackColor);
  if (centre) {
    label->SetCenterAlign(TRUE);
  } else {
    CString text;
    label->GetText(text);
    // The test for a leading space keeps repeated styling from indenting further: "Name" becomes "
    // Name" and then stays so. Empty text becomes a single space.
    if (text.GetLength() == 0 || text[0] != ' ') label->SetText(" " + text);
  }
  if (verticalCentre) label->SetVerticalCenter(TRUE);
  label->SetWordBreak(TRUE);
  // The size goes into the log font before ResetFont, so that the font made afterwards uses it;
  // 120 tenths are 12 points.
  SetPointSize(label, kCaptionPointTenths);
  label->ResetFont();
  label->SetTextStyle(kCaptionTextColor, TRUE);
}

void StyleHeadingStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre) {
  StyleTextOnBackground(label, centre, verticalCentre, TRUE);
}

void StyleLabelStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre) {
  StyleTextOnBackground(label, centre, verticalCentre, FALSE);
}

void StyleNoteStatic(CKCTRLPColorStatic* label, COLORREF colour) {
  if (!label) return;
  UseDialogBackground(label);
  SetPointSize(label, kNotePointTenths);
  // The weight has to be set before ResetFont too, for the same reason as the size.
  label->m_logFont.lfWeight = FW_NORMAL;
  label->ResetFont();
  label->SetWordBreak(TRUE);
  label->SetTextStyle(colour, FALSE);
}

void StyleHelpButton(CKCTRLPButtonWithHelp* button, UINT bitmapId, COLORREF iconAreaColor, const char* helpText) {
  StyleHelpButtonEx(button, bitmapId, ButtonBitmap::kNoTransparency, iconAreaColor, helpText);
}

void StyleHelpButtonEx(CKCTRLPButtonWithHelp* button, UINT bitmapId, COLORREF transparent, COLORREF iconAreaColor,
                       const char* helpText) {
  if (!button) return;
  button->LoadBitmapById(bitmapId, transparent);
  button->SetIconAreaColor(iconAreaColor);
  button->SetIconAreaSize(kIconAreaMinimum, kIconAreaMinimum);
  button->SetIconAreaFullHeight();
  button->SetHelpText(helpText);
}

void StyleCheckBox(CKCTRLPCheckBox* box) {
  if (!box) return;
  box->LoadCheckImages(IDB_CHECK_BOX_CHECKED, IDB_CHECK_BOX_UNCHECKED, kCheckImageKey);
  box->m_background.CopyFrom(CKSPBackgroundBitmapManager::FindBackground(kDialogBackgroundId1, kDialogBackgroundId2));
  box->m_textColor = 0;
  if (box->m_hWnd) box->Invalidate();
}
