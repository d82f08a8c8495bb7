/*
 * Measures word-broken text with DrawText, then changes the caller's rectangle to suit the format
 * it returns.
 */
#include "controls/TextLayout.h"

namespace {

int WrappedTextHeight(CDC* dc, const char* text, const RECT& rect, UINT format) {
  // Measured on a copy, because DT_CALCRECT rewrites the rectangle it is given.
  RECT measured = rect;
  dc->DrawText(text, -1, &measured, format | DT_CALCRECT | DT_NOPREFIX);
  return measured.bottom - measured.top;
}

}  // namespace

UINT LayOutTextInRect(CDC* dc, const char* text, RECT* rect, UINT format) {
  if ((format & DT_WORDBREAK) == 0 || dc == nullptr || rect == nullptr) return format;
  if (format & DT_VCENTER) {
    format &= ~(DT_VCENTER | DT_SINGLELINE);
    const int height = WrappedTextHeight(dc, text, *rect, format);
    // The height stays: text 20 high in a rectangle of 100 moves it down by 40.
    OffsetRect(rect, 0, (rect->bottom - rect->top - height) / 2);
    return format;
  }
  if (format & DT_BOTTOM) {
    format &= ~(DT_BOTTOM | DT_SINGLELINE);
    const int height = WrappedTextHeight(dc, text, *rect, format);
    // Text that does not fit keeps its top.
    if (height < rect->bottom - rect->top) rect->top = rect->bottom - height;
    return format;
  }
  return format;
}
