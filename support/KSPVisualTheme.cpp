/*
 * Paints push-button backgrounds with a uxtheme handle that is opened by the first draw and kept
 * in m_theme until Close or destruction. A draw turns the item's state bits into a theme state
 * number and then paints with it; a missing argument, a failed open or a failed paint comes back
 * as false.
 */
#include "support/KSPVisualTheme.h"

namespace {

constexpr int kPushButtonPart = 1;  // BP_PUSHBUTTON

}  // namespace

CKSPVisualTheme::~CKSPVisualTheme() { Close(); }

bool CKSPVisualTheme::Open(HWND window) {
  Close();
  m_theme = OpenThemeData(window, L"Button");
  return m_theme != nullptr;
}

// A held handle is reused even when another window is passed; only Open replaces it.
bool CKSPVisualTheme::EnsureOpen(HWND window) { return IsOpen() || Open(window); }

HRESULT CKSPVisualTheme::Close() {
  if (!m_theme) return 0;
  const HRESULT result = CloseThemeData(m_theme);
  m_theme = nullptr;
  return result;
}

bool CKSPVisualTheme::DrawThemedBackground(HWND window, HDC dc, RECT rect, int state, const RECT* clip) {
  if (!window || !dc || !EnsureOpen(window)) return false;
  return DrawThemeBackground(m_theme, dc, kPushButtonPart, state, &rect, clip) == S_OK;
}

bool CKSPVisualTheme::DrawButtonBackground(HWND window, HDC dc, const DRAWITEMSTRUCT* item, const RECT* clip,
                                           int state, bool hot) {
  if (!item) return false;
  if (state == 0) {
    if (item->CtlType != ODT_BUTTON) return false;
    state = ButtonThemeStateOfItem(item->itemState, hot);
  }
  return DrawThemedBackground(window, dc, item->rcItem, state, clip);
}

int ButtonThemeStateOfItem(UINT itemState, bool hot) {
  // The first hit decides: an item both selected and disabled gives 3, not 4.
  if (itemState & ODS_SELECTED) return 3;
  if (itemState & (ODS_DISABLED | ODS_GRAYED | ODS_INACTIVE)) return 4;
  if ((itemState & (ODS_FOCUS | ODS_HOTLIGHT)) || hot) return 2;
  if (itemState & ODS_DEFAULT) return 5;
  return 1;
}
