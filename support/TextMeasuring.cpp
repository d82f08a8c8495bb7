/*
 * Gets text sizes from DrawText in calculate mode and derives widths, heights, offsets, a fit test
 * and the position of centred text from them. Measurements go through MeasureTextExtent for
 * unwrapped text or MeasureWrappedTextExtent for layout in a given rectangle. Both set the result
 * to zero before checking the other arguments, so an early return leaves a defined size.
 * FontSelection keeps a font on the DC for the length of a scope.
 */
#include "support/TextMeasuring.h"

namespace {

// DT_CALCRECT makes DrawText write the extent into the rectangle and draw nothing; DT_NOPREFIX
// counts an ampersand as an ordinary character.
constexpr UINT kCalculate = DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP;

bool HasDC(const CDC* dc) { return dc != nullptr && dc->m_hDC != nullptr; }

const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Selects the font for the scope when there is one.
class FontSelection {
public:
  FontSelection(CDC& dc, CFont* font)
      : m_hDC(dc.m_hDC), m_old(font != nullptr && font->m_hObject ? ::SelectObject(m_hDC, *font) : nullptr) {}
  ~FontSelection() {
    // Null means that nothing was selected, so the DC keeps its font.
    if (m_old != nullptr) ::SelectObject(m_hDC, m_old);
  }
  FontSelection(const FontSelection&) = delete;
  FontSelection& operator=(const FontSelection&) = delete;

private:
  // Must stay declared before m_old, whose initializer already uses it.
  HDC m_hDC;
  HGDIOBJ m_old;
};

}  // namespace

void MeasureTextExtent(SIZE* out, CDC* dc, CFont* font, const char* text) {
  if (out == nullptr) return;
  *out = SIZE{0, 0};
  if (!HasDC(dc)) return;
  FontSelection selection(*dc, font);
  RECT r{0, 0, 0, 0};
  // Without DT_WORDBREAK the zero width causes no wrapping, though line breaks in the text still
  // start new lines.
  dc->DrawText(TextOrEmpty(text), -1, &r, kCalculate);
  *out = SIZE{r.right - r.left, r.bottom - r.top};
}

void MeasureWindowTextExtent(SIZE* out, CWnd* window, const char* text) {
  if (out == nullptr) return;
  *out = SIZE{0, 0};
  if (window == nullptr) return;
  MeasureWindowTextExtent(out, window->m_hWnd, text);
}

void MeasureWindowTextExtent(SIZE* out, HWND window, const char* text) {
  if (out == nullptr) return;
  *out = SIZE{0, 0};
  if (window == nullptr || !IsWindow(window)) return;
  CClientDC dc(window);
  MeasureTextExtent(out, &dc, nullptr, text);
}

int MeasureTextWidth(CDC* dc, CFont* font, const char* text) {
  SIZE extent{};
  MeasureTextExtent(&extent, dc, font, text);
  return extent.cx;
}

void MeasureWrappedTextExtent(SIZE* out, CDC* dc, CFont* font, const RECT* rect, const char* text, bool wrap) {
  if (out == nullptr) return;
  *out = SIZE{0, 0};
  if (!HasDC(dc) || rect == nullptr || text == nullptr || *text == '\0') return;
  FontSelection selection(*dc, font);
  // DrawText changes the rectangle, so it gets a copy. A word wider than the rectangle widens it,
  // and the result can exceed the width passed in.
  RECT r = *rect;
  dc->DrawText(text, -1, &r, kCalculate | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
  *out = SIZE{r.right - r.left, r.bottom - r.top};
}

int MeasureTextHeight(CDC* dc, CFont* font, const RECT* rect, const char* text, bool wrap) {
  SIZE extent{};
  MeasureWrappedTextExtent(&extent, dc, font, rect, text, wrap);
  return extent.cy;
}

int GetTextBottomOffset(CDC* dc, CFont* font, const RECT* rect, const char* text) {
  if (!HasDC(dc) || rect == nullptr) return 0;
  // Negative when the text is taller: a height of 40 and text of 52 give -12, and -6 for the
  // centre offset.
  return (rect->bottom - rect->top) - MeasureTextHeight(dc, font, rect, text, true);
}

int GetTextCentreOffset(CDC* dc, CFont* font, const RECT* rect, const char* text) {
  return GetTextBottomOffset(dc, font, rect, text) / 2;
}

bool TextFitsRectHeight(CDC* dc, RECT rect, const char* text, CFont* font) {
  if (!HasDC(dc) || font == nullptr) return false;
  // An empty text measures 0 and fits a rectangle of any height from 0 up.
  return MeasureTextHeight(dc, font, &rect, text, true) <= rect.bottom - rect.top;
}

void DrawWrappedTextInRect(CDC* dc, CFont* font, RECT rect, const char* text, bool centreHorizontally,
                           bool centreVertically) {
  if (!HasDC(dc)) return;
  SIZE extent{};
  MeasureWrappedTextExtent(&extent, dc, font, &rect, text, true);
  const int dx = centreHorizontally ? ((rect.right - rect.left) - extent.cx) / 2 : 0;
  const int dy = centreVertically ? ((rect.bottom - rect.top) - extent.cy) / 2 : 0;
  // The rectangle is moved, not shrunk, so lines wrap where they did when measured. A block 120
  // wide in 200 moves right by 40, its lines still left-aligned within it.
  OffsetRect(&rect, dx, dy);
  FontSelection selection(*dc, font);
  dc->DrawText(TextOrEmpty(text), -1, &rect, DT_NOPREFIX | DT_WORDBREAK);
}
