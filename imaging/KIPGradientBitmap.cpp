/*
 * Draws a two-colour gradient into an owned 24-bit image. Render allocates the image through
 * Allocate and lets Fill compute a blend factor t per pixel, 0 being colour 1. Style and colours
 * are stored even when the size is refused, so an object made with size 0 can be rendered later
 * through SetSize.
 */
#include "imaging/KIPGradientBitmap.h"

#include <cmath>
#include <new>

#include "support/ColorArithmetic.h"

void CKIPGradientBitmap::Clear() {
  m_image.reset();
  m_width = m_height = 0;
  m_style = 0;
  m_color1 = 0;
  m_color2 = 0x00800000;
}

// Style and colours are stored before the size test, so they survive a size of 0. A failed image
// allocation resets them through Clear.
bool CKIPGradientBitmap::Allocate(int width, int height, UINT style, COLORREF color1, COLORREF color2) {
  Clear();
  m_style = style;
  m_color1 = color1;
  m_color2 = color2;
  if (width <= 0 || height <= 0) return false;
  m_width = width;
  m_height = height;
  m_image.reset(new (std::nothrow) CKIPImage);
  if (!m_image || !m_image->CreateSized(static_cast<UINT>(width), static_cast<UINT>(height), 24)) {
    Clear();
    return false;
  }
  return true;
}

bool CKIPGradientBitmap::Render(int width, int height, UINT style, COLORREF color1, COLORREF color2) {
  Allocate(width, height, style, color1, color2);
  if (!m_image) return false;
  Fill();
  return true;
}

// A size below 1 keeps the present image, and an unchanged size skips the redraw.
bool CKIPGradientBitmap::SetSize(int width, int height) {
  if (width < 1 || height < 1) return false;
  if (m_image && width == m_width && height == m_height) return true;
  // Render takes its arguments by value, so the members passed here outlive the Clear inside
  // Allocate.
  return Render(width, height, m_style, m_color1, m_color2);
}

// The caller owns the result. If the pixel copy fails, the clone has its settings but no image,
// and SetSize will render it afresh.
CKIPGradientBitmap* CKIPGradientBitmap::Clone() const {
  auto* clone = new (std::nothrow) CKIPGradientBitmap;
  if (!clone) return nullptr;
  clone->m_width = m_width;
  clone->m_height = m_height;
  clone->m_style = m_style;
  clone->m_color1 = m_color1;
  clone->m_color2 = m_color2;
  if (m_image) clone->m_image.reset(m_image->Clone(true));
  return clone;
}

// t of each pixel; a zero divisor (a one-pixel size) gives colour 1.
void CKIPGradientBitmap::Fill() {
  const int w = m_width, h = m_height, cx = w / 2, cy = h / 2;
  auto ratio = [](double a, double b) { return b == 0.0 ? 0.0 : a / b; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double t = 0;
      switch (m_style) {
        // The last column stays short of colour 2: a width of 4 gives 0, 0.25, 0.5 and 0.75.
        case 1: t = static_cast<double>(x) / w; break;
        case 2: t = static_cast<double>(y) / h; break;
        case 3:
          t = ratio(static_cast<float>(std::sqrt(double(x) * x + double(y) * y)),
                    static_cast<float>(std::sqrt(double(w) * w + double(h) * h)));
          break;
        case 4:
          t = ratio(std::sqrt(double(cx - x) * (cx - x) + double(cy - y) * (cy - y)),
                    std::sqrt(double(cx) * cx + double(cy) * cy));
          break;
        // Distance from a horizontal centre line that ends cy short of either side, squared after
        // scaling. At 100 x 20, cy is 10: the corner (0,0) gives t = 1, while (50,0) gives 100 /
        // 200 = 0.5.
        case 5: {
          const double dx = x < cy ? cy - x : x >= w - cy ? x - (w - cy) : 0;
          const double q = ratio(std::sqrt(dx * dx + double(cy - y) * (cy - y)), std::sqrt(2.0 * cy * cy));
          t = q * q;
          break;
        }
        case 6: {
          const double dy = y < cx ? cx - y : y >= h - cx ? y - (h - cx) : 0;
          const double q = ratio(std::sqrt(double(cx - x) * (cx - x) + dy * dy), std::sqrt(2.0 * cx * cx));
          t = q * q;
          break;
        }
        default: return;
      }
      m_image->SetPixelColorRef(static_cast<UINT>(x), static_cast<UINT>(y), BlendColors(m_color1, m_color2, t));
    }
  }
}

CKIPGradientBitmap* CreateGradientBitmap(int width, int height, UINT style, COLORREF color1, COLORREF color2) {
  auto* bitmap = new (std::nothrow) CKIPGradientBitmap;
  // The result can be ignored, since a refused size still leaves style and colours for a later
  // SetSize.
  if (bitmap) bitmap->Render(width, height, style, color1, color2);
  return bitmap;
}

void InstallGradientImageMaker() {
  // Made with size 0, so no pixels exist until the user of the object sizes it.
  SetGradientImageMaker([](UINT style, COLORREF first, COLORREF second) {
    return std::unique_ptr<CKSPGradientImage>(CreateGradientBitmap(0, 0, style, first, second));
  });
}
