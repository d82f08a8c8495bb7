// Pieces the selection dialogs share: window classes of the module's own
// controls stand in their templates as plain placeholders and are made in
// their place, and the dialogs keep their first size as a minimum.
#pragma once

#include <windows.h>

#include "framework/CRect.h"
#include "framework/CWnd.h"
#include "controls/KCTRLPDialog.h"  // KeepMinimumWindowSize

// The placeholder's rectangle in the dialog's client coordinates; empty when
// the dialog has no such control.
CRect PlaceholderRect(CWnd* dialog, UINT id);
// Puts the control where the placeholder is in the tab order and destroys
// the placeholder; the control already has the id.
void ReplacePlaceholder(CWnd* dialog, HWND placeholder, CWnd& control);
// Made with make(rect) in place of placeholder id; false when either fails.
template <class Make>
bool CreateInPlaceOf(CWnd* dialog, UINT id, CWnd& control, Make make) {
  HWND placeholder = ::GetDlgItem(dialog->GetSafeHwnd(), static_cast<int>(id));
  if (!placeholder) return false;
  const CRect rect = PlaceholderRect(dialog, id);
  ::SetWindowLongPtrA(placeholder, GWLP_ID, 0);
  if (!make(rect)) {
    ::SetWindowLongPtrA(placeholder, GWLP_ID, static_cast<LONG_PTR>(id));
    return false;
  }
  ReplacePlaceholder(dialog, placeholder, control);
  return true;
}

// The child's rectangle in its parent's client coordinates.
CRect ChildRect(HWND child);
// Centres the window on its parent's window, or on the work area of the
// window's monitor without one.
void CentreWindowOnParent(CWnd* window, CWnd* parent);
