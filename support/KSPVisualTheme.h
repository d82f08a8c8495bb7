// The visual-style background of owner-drawn push buttons. Without an active
// style the drawing calls answer false and the caller draws classically.
#pragma once

#include <windows.h>
#include <uxtheme.h>

class CKSPVisualTheme {
public:
  CKSPVisualTheme() = default;
  ~CKSPVisualTheme();
  CKSPVisualTheme(const CKSPVisualTheme&) = delete;
  CKSPVisualTheme& operator=(const CKSPVisualTheme&) = delete;

  bool IsOpen() const { return m_theme != nullptr; }
  // Closes a held handle, then opens the "Button" data of the window.
  bool Open(HWND window);
  bool EnsureOpen(HWND window);
  // CloseThemeData's result when a handle was held, else 0.
  HRESULT Close();

  // The push-button part in the given state over rect; opens on demand.
  bool DrawThemedBackground(HWND window, HDC dc, RECT rect, int state, const RECT* clip);
  // A non-zero state is drawn as given; otherwise the state comes from the
  // item, which must be a button.
  bool DrawButtonBackground(HWND window, HDC dc, const DRAWITEMSTRUCT* item, const RECT* clip, int state, bool hot);

private:
  HTHEME m_theme = nullptr;
};

// Push-button state of an owner-drawn item: pressed 3, disabled 4, hot 2,
// defaulted 5, else normal 1, tested in that order.
int ButtonThemeStateOfItem(UINT itemState, bool hot);
