#include "controls/ControlStyling.h"

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPCheckBox.h"
#include "resources/ControlResources.h"
#include "support/KSPBackgroundBitmapManager.h"

namespace {

constexpr int kIconAreaMinimum = 40;
constexpr COLORREF kCheckImageKey = 0xFFFF00;
// The identifier pair the dialogs' background is registered under.
constexpr UINT kDialogBackgroundId1 = 1;
constexpr UINT kDialogBackgroundId2 = 0;

}  // namespace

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
