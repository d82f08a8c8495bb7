// The looks nearly every dialog gives its captions, headings, labels,
// notes, help buttons and check boxes. Each does nothing for a null control.
#pragma once

#include <windows.h>

class CKCTRLPButtonWithHelp;
class CKCTRLPCheckBox;
class CKCTRLPColorStatic;

// A dark blue band with white bold 12-point text; without centring the text
// starts after one space.
void StyleCaptionStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre);
// Bold dark blue text on the dialogs' default background, word-broken.
void StyleHeadingStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre);
// The same in normal weight.
void StyleLabelStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre);
// Small (7-point) word-broken text in the colour on the default background.
void StyleNoteStatic(CKCTRLPColorStatic* label, COLORREF colour);

// The icon without a transparent colour, the icon box in iconAreaColor, at
// least 40 x 40 and the button's full height less its margins, and the help
// text (already translated). Nothing for a null button.
void StyleHelpButton(CKCTRLPButtonWithHelp* button, UINT bitmapId, COLORREF iconAreaColor, const char* helpText);
// The same with the icon's transparent colour.
void StyleHelpButtonEx(CKCTRLPButtonWithHelp* button, UINT bitmapId, COLORREF transparent, COLORREF iconAreaColor,
                       const char* helpText);
// The module's check images (key colour cyan), the dialogs' default
// background and black text.
void StyleCheckBox(CKCTRLPCheckBox* box);
