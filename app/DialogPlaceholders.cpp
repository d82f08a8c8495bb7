/*
 * Measures child windows, swaps template placeholders for real controls and centres windows.
 */
#include "app/DialogPlaceholders.h"

// The window rectangle comes in screen coordinates; its two corners are then mapped into the
// parent's client area.
CRect ChildRect(HWND child) {
  CRect rect;
  if (!child) return rect;
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

CRect PlaceholderRect(CWnd* dialog, UINT id) {
  return ChildRect(::GetDlgItem(dialog->GetSafeHwnd(), static_cast<int>(id)));
}

// The control goes directly behind the placeholder in the z-order, which sets the tab order, so
// the placeholder must exist until that is done.
void ReplacePlaceholder(CWnd* dialog, HWND placeholder, CWnd& control) {
  (void)dialog;
  ::SetWindowPos(control.GetSafeHwnd(), placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::DestroyWindow(placeholder);
}

void CentreWindowOnParent(CWnd* window, CWnd* parent) {
  CRect self;
  window->GetWindowRect(&self);
  CRect around;
  // A minimised parent has no useful position, so the monitor's work area is used instead.
  if (parent && parent->GetSafeHwnd() && !::IsIconic(parent->m_hWnd)) {
    parent->GetWindowRect(&around);
  } else {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoA(::MonitorFromWindow(window->m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
    around = info.rcWork;
  }
  // With around.left 100 and widths 800 and 400, the left edge becomes 100 + 200 = 300.
  window->SetWindowPos(nullptr, around.left + (around.Width() - self.Width()) / 2,
                       around.top + (around.Height() - self.Height()) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
