/*
 * Turns the settings of one background object into drawing on a device context. Paint chooses a
 * painter by mode, and PaintClipBox gives it the clip box as the area. The bitmap painters look up
 * the shared table entry through ValidBitmapEntry at every paint, because the object holds an
 * index and not the bitmap. ImageRect and Origin then decide where the picture goes, and the clip
 * keeps the drawing inside the requested area. The gradient image is the object's own and is
 * resized while painting.
 */
#include "support/KSPBackground.h"

#include <cstdint>
#include <optional>

#include "framework/CDC.h"
#include "framework/CWnd.h"
#include "support/BitmapDrawing.h"
#include "support/KSPBackgroundBitmapManager.h"

namespace {

// A percentage is taken of the extent and rounded down: 10 percent of 333 pixels is 33. The
// product is formed in 64 bits so that a large margin value cannot overflow an int.
int MarginInPixels(UINT margin, int extent, bool inPercent) {
  if (!inPercent) return static_cast<int>(margin);
  return static_cast<int>(static_cast<std::int64_t>(extent) * margin / 100);
}

}  // namespace

CKSPBackground::CKSPBackground() : m_color(::GetSysColor(COLOR_BTNFACE)) {}

CKSPBackground::~CKSPBackground() = default;

void CKSPBackground::SetTiled(bool mirrored) {
  m_mode = kModeTiled;
  m_mirrored = mirrored ? 1 : 0;
}

// The mode stays as it is. After a failed load the index is -1, so tiled mode falls back to the
// plain colour.
void CKSPBackground::SetBitmap(UINT resourceId) { m_bitmapIndex = CKSPBackgroundBitmapManager::AddBitmap(resourceId); }

void CKSPBackground::SetGradient(COLORREF first, COLORREF second, int style) {
  m_mode = kModeGradient;
  m_gradient = MakeGradientImage(static_cast<UINT>(style), first, second);
}

void CKSPBackground::CopyFrom(const CKSPBackground* source) {
  if (!source || source == this) return;
  m_bitmapIndex = source->m_bitmapIndex;
  m_color = source->m_color;
  m_transparentColor = source->m_transparentColor;
  // The index above can be shared, but the gradient must be cloned: it has a single owner, and
  // PaintGradient sizes it to the window being painted.
  m_gradient.reset(source->m_gradient ? source->m_gradient->Clone() : nullptr);
  m_isDefault = source->m_isDefault;
  m_mode = source->m_mode;
  m_stretch = source->m_stretch;
  m_alignment = source->m_alignment;
  m_originReference = source->m_originReference;
  m_mirrored = source->m_mirrored;
  m_marginsInPercent = source->m_marginsInPercent;
  m_marginLeft = source->m_marginLeft;
  m_marginRight = source->m_marginRight;
  m_marginBottom = source->m_marginBottom;
  m_marginTop = source->m_marginTop;
}

bool CKSPBackground::Paint(CWnd* window, CDC* dc, RECT rect) {
  if (!window || !dc || !window->IsWindow()) return false;
  switch (m_mode) {
    case kModeColor: return PaintColor(dc, rect);
    case kModeTiled: return PaintTiled(window, dc, rect);
    case kModeGradient: return PaintGradient(window, dc, rect);
    // Natural size, stretched and any value without a case of its own end up here.
    default: return PaintBitmapInArea(window, dc, rect);
  }
}

bool CKSPBackground::PaintClipBox(CWnd* window, CDC* dc) {
  if (!dc) return false;
  RECT box{};
  int kind = dc->GetClipBox(&box);
  if (kind == ERROR || kind == NULLREGION) return false;
  return Paint(window, dc, box);
}

const _KSPBackgroundBitmapManagerBitmap* CKSPBackground::ValidBitmapEntry() const {
  const _KSPBackgroundBitmapManagerBitmap* entry = CKSPBackgroundBitmapManager::GetBitmapEntry(m_bitmapIndex);
  if (!entry || !entry->bitmap || !entry->bitmap->m_hObject || entry->skip) return nullptr;
  return entry;
}

// Offsets the bitmap so that it continues the reference window's: children
// of one parent then show one seamless picture.
CPoint CKSPBackground::Origin(CWnd* window, const _KSPBackgroundBitmapManagerBitmap* entry) const {
  if (m_originReference == kOriginDC || !entry) return CPoint();
  const int width = entry->info.bmWidth, height = entry->info.bmHeight;
  if (width == 0 || height == 0) return CPoint();
  // WS_CAPTION includes the WS_BORDER bit and one shared bit is enough, so a window with just a
  // thin border counts as framed too.
  const bool framed = (window->GetStyle() & (WS_CAPTION | WS_DLGFRAME | WS_THICKFRAME)) != 0;
  if (framed && !(m_mode & kModeOriginInFrames)) return CPoint();
  HWND reference = m_originReference == kOriginParent ? ::GetParent(*window) : ::GetAncestor(*window, GA_ROOT);
  if (!reference) return CPoint();
  RECT placed{};
  ::GetWindowRect(*window, &placed);
  POINT corner{placed.left, placed.top};
  ::ScreenToClient(reference, &corner);
  // A natural-size picture appears once and needs the full offset; the other modes need just the
  // remainder within one bitmap. With the corner at (250, 130) and a 100 by 100 bitmap, that is
  // (-250, -130) against (-50, -30).
  if (m_mode == kModeNaturalSize) return CPoint(-corner.x, -corner.y);
  return CPoint(-(corner.x % width), -(corner.y % height));
}

CRect CKSPBackground::ImageRect(CWnd* window, const BITMAP& bitmap) const {
  CRect client;
  window->GetClientRect(&client);
  const bool percent = m_marginsInPercent != 0;
  CRect area(client.left + MarginInPixels(m_marginLeft, client.Width(), percent),
             client.top + MarginInPixels(m_marginTop, client.Height(), percent),
             client.right - MarginInPixels(m_marginRight, client.Width(), percent),
             client.bottom - MarginInPixels(m_marginBottom, client.Height(), percent));
  // Margins that add up to more than the client area cross over. With a width of 100, left 80 and
  // right 60 give the edges 80 and 40, which are swapped to 40 and 80.
  area.NormalizeRect();
  // With stretching off the rectangle is empty, so PaintBitmapInArea stops after the colour fill.
  if (m_mode != kModeNaturalSize) return m_stretch ? area : CRect();

  const int width = bitmap.bmWidth, height = bitmap.bmHeight;
  // Centred unless an alignment bit says otherwise; left wins over right, and top over bottom,
  // when both are set.
  int x = (area.left + area.right) / 2 - width / 2;
  if (m_alignment & kAlignLeft) x = area.left;
  else if (m_alignment & kAlignRight) x = area.right - width;
  int y = (area.top + area.bottom) / 2 - height / 2;
  if (m_alignment & kAlignTop) y = area.top;
  else if (m_alignment & kAlignBottom) y = area.bottom - height;
  CRect image(x, y, x + width, y + height);
  image.NormalizeRect();
  return image;
}

bool CKSPBackground::PaintColor(CDC* dc, const RECT& rect) const {
  if (m_color != CLR_NONE) dc->FillSolidRect(&rect, m_color);
  return true;
}

bool CKSPBackground::PaintTiled(CWnd* window, CDC* dc, const RECT& rect) const {
  const _KSPBackgroundBitmapManagerBitmap* entry = ValidBitmapEntry();
  if (!entry) return PaintColor(dc, rect);
  const CPoint origin = Origin(window, entry);
  if (m_mirrored) TileBitmapMirrored(*dc, *entry->bitmap, rect, origin.x, origin.y);
  else TileBitmap(*dc, *entry->bitmap, rect, origin.x, origin.y);
  return true;
}

bool CKSPBackground::PaintGradient(CWnd* window, CDC* dc, const RECT& rect) const {
  if (!m_gradient) return false;
  CRect client;
  window->GetClientRect(&client);
  // Sized from the whole client area and not from rect, so a partial repaint shows its own piece
  // of the same gradient. The clip below limits the drawing to rect.
  m_gradient->SetSizeFromRect(client);
  if (!m_gradient->HasImage()) return false;
  std::optional<CDCClipScope> clip;
  if (!m_noClip) clip.emplace(*dc, rect);
  m_gradient->DrawAt(dc, 0, 0);
  return true;
}

bool CKSPBackground::PaintBitmapInArea(CWnd* window, CDC* dc, const RECT& rect) const {
  const _KSPBackgroundBitmapManagerBitmap* entry = ValidBitmapEntry();
  // Unlike PaintTiled, this draws nothing without a usable entry, not even the colour, and still
  // reports success.
  if (!entry) return true;
  if (m_color != CLR_NONE) {
    dc->FillSolidRect(&rect, m_color);
    dc->SetBkColor(m_color);
  }
  CRect image = ImageRect(window, entry->info);
  CRect visible;
  // The visible part is computed before the origin shift, so the shift moves the picture beneath a
  // clip that stays in place.
  if (!visible.IntersectRect(&image, &rect)) return true;
  std::optional<CDCClipScope> clip;
  if (!m_noClip) clip.emplace(*dc, visible);
  image.OffsetRect(Origin(window, entry));
  dc->SetStretchBltMode(HALFTONE);
  // Windows asks for the brush origin to be set again after choosing HALFTONE; otherwise the brush
  // pattern may be misaligned.
  dc->SetBrushOrg(0, 0);
  const HBITMAP bitmap = *entry->bitmap;
  if (m_transparentColor != CLR_NONE) {
    DrawTransparentBitmapStretched(*dc, bitmap, image.left, image.top, image.Width(), image.Height(),
                                   m_transparentColor);
    return true;
  }
  CDC source;
  if (!source.CreateCompatibleDC(dc)) return true;
  // Declared after the memory DC and so destroyed before it.
  CDCSelection selected(source, bitmap);
  dc->StretchBlt(image.left, image.top, image.Width(), image.Height(), &source, 0, 0, entry->info.bmWidth,
                 entry->info.bmHeight, SRCCOPY);
  return true;
}
