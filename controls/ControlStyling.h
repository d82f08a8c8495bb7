// The looks nearly every dialog gives its help buttons and check boxes.
#pragma once

#include <windows.h>

class CKCTRLPButtonWithHelp;
class CKCTRLPCheckBox;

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
