/*
 * Places the tiles of a layout in a window area, paints them and answers hit tests in pixels.
 * LayoutInRect fixes the scale and origin and makes one entry per tile; an entry holds the tile's
 * pixel areas, plus fonts and a reduced image made while painting. ComputeAreas drops those caches
 * and must run when a tile's rectangle changes. Moves and resizes go to the pixel rectangle and to
 * the tile's own units side by side. Entry order counts, since later entries paint over earlier
 * ones. The pixel-to-unit conversions divide by the scale, so a layout must be placed first.
 */
#include "display/KLPLayoutDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/KLPLayout.h"
#include "display/KLPLayoutImageTracker.h"
#include "framework/CWnd.h"
#include "imaging/KIPImage.h"
#include "imaging/NeighbourhoodOperations.h"
#include "support/ColorArithmetic.h"
#include "support/DrawingPrimitives.h"
#include "support/FileTypeInfo.h"
#include "support/KSPFonts.h"
#include "support/ResizeRect.h"
#include "support/SizedBlocks.h"  // RoundToNearestInt

namespace {

// A hash of the pixels and the palette, cheap beside a reduction.
uint64_t ContentFingerprint(const CKIPImage& image) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const BYTE* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      memcpy(&word, p + i, 8);
      h = (h ^ word) * 0x100000001b3ull;
      // A multiplication carries changes only towards higher bits; this shift feeds them back
      // down, so the whole word affects later steps.
      h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  };
  if (image.GetBits()) mix(image.GetBits(), image.GetImageSize());
  if (image.GetPalette()) mix(reinterpret_cast<const BYTE*>(image.GetPalette()), image.GetPaletteCount() * sizeof(RGBQUAD));
  return h;
}

// COLORREF keeps blue in the high byte: 0x00FFFF is yellow and 0xFF0000 is blue.
constexpr COLORREF kMarkColor = 0xE0E0E0;
constexpr COLORREF kSelectedMarkColor = 0x00FFFF;
constexpr COLORREF kSelectedColor = 0xFF0000;
// Sizes are in tenths of a point: a trial font of 20 points and a label limit of 12.
constexpr UINT kFitStartTenths = 200;
constexpr UINT kLabelMaxTenths = 120;
constexpr UINT kNoMaximum = 0;

LayoutTileDescriber g_describer = nullptr;

// Drops the fraction, so adding 0.5 first rounds values of zero or more to the nearest whole.
int Trunc(double value) { return static_cast<int>(value); }

RECT Shrunk(RECT r, int by) {
  InflateRect(&r, -by, -by);
  return r;
}

// A bold font sized so that the sample fills the box; null when the text or
// the box leaves no size.
std::unique_ptr<CFont> FitFont(CDC* dc, const char* sample, RECT box, UINT maxTenths) {
  if (!dc || !sample || !*sample) return nullptr;
  // Measures at the trial size and scales by the tighter side, as text grows about in proportion
  // to its point size. A sample of 100 by 20 in a box of 60 by 30 loses 10 of the width to
  // margins, gets the ratio 0.5 and so a font of 10 points.
  LOGFONTA description = MakePointSizeLogFont(DefaultDialogFontFace, kFitStartTenths, true, false, 5);
  LogFontPointsToHeight(&description, dc);
  std::unique_ptr<CFont> start = CreateFontFromLogFont(&description);
  if (!start) return nullptr;
  RECT measured{0, 0, 0, 0};
  {
    CDCSelection selection(*dc, *start);
    dc->DrawText(sample, -1, &measured, DT_CALCRECT | DT_NOCLIP);
  }
  const int textWidth = measured.right - measured.left, textHeight = measured.bottom - measured.top;
  if (box.right - box.left > 10) InflateRect(&box, -5, 0);
  const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
  if (textWidth <= 0 || textHeight <= 0 || boxWidth <= 0 || boxHeight <= 0) return nullptr;
  const double ratio = std::min(double(boxWidth) / textWidth, double(boxHeight) / textHeight);
  int tenths = Trunc(ratio * kFitStartTenths);
  if (maxTenths != kNoMaximum) tenths = std::min(tenths, static_cast<int>(maxTenths));
  if (tenths <= 0) return nullptr;
  LOGFONTA fitted = MakePointSizeLogFont(DefaultDialogFontFace, UINT(tenths), true, false, 5);
  LogFontPointsToHeight(&fitted, dc);
  return CreateFontFromLogFont(&fitted);
}

// The text in the box, centred on each line and as a block vertically.
void DrawCentredBlock(CDC* dc, const CString& text, RECT box) {
  // DT_VCENTER works on single lines only, so the block is measured and the box lowered by half
  // the free height. Text taller than the box starts at its top.
  RECT measured = box;
  dc->DrawText(text, &measured, DT_CENTER | DT_CALCRECT);
  const int free = (box.bottom - box.top) - (measured.bottom - measured.top);
  if (free > 0) box.top += free / 2;
  dc->DrawText(text, &box, DT_CENTER);
}

}  // namespace

void SetLayoutTileDescriber(LayoutTileDescriber describer) { g_describer = describer; }

// Entry -----------------------------------------------------------------------

void CKLPLayoutDrawerTileEntry::Init(CKLPLayout* layout, CKLPLayoutTile* tile, int originX, int originY,
                                     double scale, const TeethSet& displaySet) {
  m_layout = layout;
  m_tile = tile;
  m_teethSet = displaySet;
  const RECT& r = tile->m_rect;
  // Left and top are cut down, right and bottom rounded: at scale 2.5 a tile from 3 to 7 covers
  // pixels 7 to 18 before the origin is added.
  m_tileRect = RECT{Trunc(r.left * scale), Trunc(r.top * scale), Trunc(r.right * scale + 0.5),
                    Trunc(r.bottom * scale + 0.5)};
  OffsetRect(&m_tileRect, originX, originY);
  ComputeAreas();
}

// Clears what was fitted to the old rectangle: an empty m_imageDisplayRect makes DrawImage place
// its image again, and null fonts are fitted at the next paint. A tile 160 wide and 200 high gets
// an image area of 160 by 160, a label strip 40 high and a badge of 20 by 20.
void CKLPLayoutDrawerTileEntry::ComputeAreas() {
  m_labelFont.reset();
  m_labelFontText.Empty();
  m_markFont.reset();
  m_countFont.reset();
  m_imageDisplayRect = RECT{};
  m_placedImage = nullptr;
  m_reduced.reset();
  const RECT& t = m_tileRect;
  m_imageArea = RECT{t.left, t.top, t.right, t.top + Trunc(0.8 * (t.bottom - t.top))};
  m_labelArea = RECT{t.left, m_imageArea.bottom, t.right, t.bottom};
  const RECT& i = m_imageArea;
  m_badgeRect = RECT{i.right - Trunc(0.125 * (i.right - i.left)), i.bottom - Trunc(0.125 * (i.bottom - i.top)),
                     i.right, i.bottom};
  OffsetRect(&m_badgeRect, -2, 0);
}

// Takes one move twice, in pixels for the screen and in layout units for the tile. The caches go
// even though the size stays, since the image rectangle is in window coordinates.
void CKLPLayoutDrawerTileEntry::Offset(int dx, int dy, int unitDx, int unitDy) {
  OffsetRect(&m_tileRect, dx, dy);
  if (m_tile) m_tile->Offset(unitDx, unitDy);
  ComputeAreas();
}

void CKLPLayoutDrawerTileEntry::Resize(int dx, int dy, int unitDx, int unitDy, int handle) {
  RECT resized;
  ResizeRectByHandle(&resized, m_tileRect, handle, dx, dy, 1, 1);
  m_tileRect = resized;
  if (m_tile) m_tile->ResizeByHandle(handle, unitDx, unitDy);
  ComputeAreas();
}

// Each corner answers in a square of 10 pixels around it, so points just outside the tile hit too.
// Where the squares of a tiny tile overlap, the first in the list wins. Without a hit *handle
// stays unchanged.
bool CKLPLayoutDrawerTileEntry::HitCorner(int x, int y, int* handle) const {
  const struct {
    int handle;
    int x;
    int y;
  } corners[] = {{kLayoutHandleTopLeft, m_tileRect.left, m_tileRect.top},
                 {kLayoutHandleTopRight, m_tileRect.right, m_tileRect.top},
                 {kLayoutHandleBottomLeft, m_tileRect.left, m_tileRect.bottom},
                 {kLayoutHandleBottomRight, m_tileRect.right, m_tileRect.bottom}};
  for (const auto& corner : corners) {
    if (x >= corner.x - 5 && x < corner.x + 5 && y >= corner.y - 5 && y < corner.y + 5) {
      if (handle) *handle = corner.handle;
      return true;
    }
  }
  return false;
}

CString CKLPLayoutDrawerTileEntry::GetToolTipText() const {
  return GetLayoutTileToolTipText(m_tile, m_teethSet, g_describer);
}

// The tile's ID links it to its images. A missing tracker, an unknown ID and an association
// without items all give an empty tile, so DrawTracked can count on a first item.
void CKLPLayoutDrawerTileEntry::Draw(CDC* dc, const CKLPLayoutImageTracker* tracker, int index) {
  const CKLPLayoutImageTrackerAssociation* association =
      tracker && m_tile ? tracker->FindAssociation(m_tile->GetID()) : nullptr;
  if (association && association->GetItemCount() > 0)
    DrawTracked(dc, association);
  else
    DrawEmpty(dc, index);
}

void CKLPLayoutDrawerTileEntry::DrawEmpty(CDC* dc, int index) {
  RECT face = m_tileRect;
  DrawFrameControl(*dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
  if (IsSelected()) {
    // The outline includes its far corner: keep it inside the tile.
    DrawPenRectangle(dc, m_tileRect.left, m_tileRect.top, m_tileRect.right - 1, m_tileRect.bottom - 1,
                     kSelectedColor, 0xFFFFFF, 0);
    const RECT inside{m_tileRect.left + 2, m_tileRect.top + 2, m_tileRect.right - 3, m_tileRect.bottom - 3};
    dc->FillSolidRect(&inside, 0xE0E0E0);
  }
  DrawLabel(dc, GetToolTipText(), 0x000000, kSelectedColor);
  // The number is the entry's position counted from 1, not the tile's ID; the star marks kinds
  // with bit 0 set.
  CString number = FormatString("%lu", static_cast<unsigned long>(index + 1));
  if (m_tile && (m_tile->m_kind & 1)) number += "*";
  DrawMark(dc, number);
}

void CKLPLayoutDrawerTileEntry::DrawTracked(CDC* dc, const CKLPLayoutImageTrackerAssociation* association) {
  RECT r = m_tileRect;
  const COLORREF background = m_layout ? m_layout->m_backgroundColor : 0;
  if (IsSelected()) {
    // Three frames, each one pixel further in, make a border 3 pixels thick; the last inset leaves
    // one more pixel free.
    CBrush frame(ContrastingTextColor(background));
    dc->FrameRect(&r, &frame);
    InflateRect(&r, -1, -1);
    dc->FrameRect(&r, &frame);
    InflateRect(&r, -1, -1);
    dc->FrameRect(&r, &frame);
    InflateRect(&r, -2, -2);
  } else {
    DrawPenRectangle(dc, r.left, r.top, r.right - 1, r.bottom - 1, 0xC0C0C0, 0xFFFFFF, 0);
    InflateRect(&r, -2, -2);
  }
  r.bottom = m_imageArea.bottom;
  // Only this item is shown; the others merely count towards the badge.
  CKLPLayoutImageTrackerItem* first = association->GetFirstItem();
  switch (first->m_kind) {
    case CKLPLayoutImageTrackerItem::kImage:
      DrawImage(dc, r, first->m_image);
      break;
    case CKLPLayoutImageTrackerItem::kFileIcon:
      DrawFileIcon(dc, first);
      break;
    case CKLPLayoutImageTrackerItem::kStatus:
      DrawStatus(dc, r, *first);
      break;
    default:
      DrawMark(dc, "?");
  }
  if (association->GetItemCount() > 1) DrawBadge(dc, association->GetItemCount());
  DrawLabel(dc, first->m_caption, EnsureContrastingColor(0xC0C0C0, background),
            EnsureContrastingColor(0xFFFFFF, background));
}

void CKLPLayoutDrawerTileEntry::DrawImage(CDC* dc, RECT area, const CKIPImage* image) {
  const int imageWidth = image ? static_cast<int>(image->GetWidth()) : 0;
  const int imageHeight = image ? static_cast<int>(image->GetHeight()) : 0;
  if (imageWidth <= 0 || imageHeight <= 0) {
    DrawMark(dc, "?");
    return;
  }
  // Placed once, again only when another image (or size) comes first.
  if (IsRectEmpty(&m_imageDisplayRect) || m_placedImage != image || m_placedSize.cx != imageWidth ||
      m_placedSize.cy != imageHeight) {
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    // The tighter side sets the scale, which keeps the proportions: 2000 by 1000 in an area of 100
    // by 80 gives 0.05, so 100 by 50, moved down by 15.
    const double s = std::min(double(areaWidth) / imageWidth, double(areaHeight) / imageHeight);
    const int w = Trunc(imageWidth * s), h = Trunc(imageHeight * s);
    m_imageDisplayRect = RECT{area.left, area.top, area.left + w, area.top + h};
    OffsetRect(&m_imageDisplayRect, (areaWidth - w) / 2, (areaHeight - h) / 2);
    m_placedImage = image;
    m_placedSize = SIZE{imageWidth, imageHeight};
    // A full-size x-ray stretched on every paint is slow: reduce it once.
    m_reduced.reset(s < 0.5 && w > 0 && h > 0 ? MakeThumbnailImage(image, UINT(std::max(w, h))) : nullptr);
    // Without a reduction the image itself is drawn on each paint, so changed pixels show anyway
    // and there is nothing to compare.
    m_reducedFrom = m_reduced ? ContentFingerprint(*image) : 0;
  } else if (m_reduced) {
    // The owner may change an image's pixels or palette in place (an invert,
    // a flip) and only repaint: the reduction must not show the old picture.
    const uint64_t now = ContentFingerprint(*image);
    if (now != m_reducedFrom) {
      const RECT& d = m_imageDisplayRect;
      m_reduced.reset(MakeThumbnailImage(image, UINT(std::max(d.right - d.left, d.bottom - d.top))));
      m_reducedFrom = m_reduced ? now : 0;
    }
  }
  const CKIPImage* shown = m_reduced ? m_reduced.get() : image;
  const RECT& d = m_imageDisplayRect;
  dc->SetStretchBltMode(HALFTONE);
  // Windows requires the brush origin to be set after choosing HALFTONE, or the pattern may be
  // misaligned.
  dc->SetBrushOrg(0, 0);
  shown->StretchBltTo(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, 0, 0, int(shown->GetWidth()),
                      int(shown->GetHeight()));
  dc->RealizePalette();
}

void CKLPLayoutDrawerTileEntry::DrawFileIcon(CDC* dc, CKLPLayoutImageTrackerItem* item) {
  if (item->m_filePath.IsEmpty()) {
    DrawMark(dc, "?");
    return;
  }
  if (!item->m_icon) {
    CString typeName;
    GetFileTypeIcon(item->m_filePath, &item->m_icon, &typeName);
  }
  SIZE size{};
  ICONINFO info{};
  // GetIconInfo creates new bitmaps that the caller must delete, or each paint would leak them.
  // They serve only to find the icon's size.
  if (item->m_icon && GetIconInfo(item->m_icon, &info)) {
    BITMAP bitmap{};
    if (GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap)) {
      size = SIZE{bitmap.bmWidth, bitmap.bmHeight};
      if (!info.hbmColor) size.cy /= 2;  // a monochrome icon stacks mask and image
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  if (size.cx <= 0 || size.cy <= 0) {
    DrawMark(dc, "?");
    return;
  }
  const int x = m_imageArea.left + ((m_imageArea.right - m_imageArea.left) - size.cx) / 2;
  const int y = m_imageArea.top + ((m_imageArea.bottom - m_imageArea.top) - size.cy) / 2;
  DrawIconEx(*dc, x, y, item->m_icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
}

// An empty text draws nothing, not even the fill, while a text too large for any font still leaves
// the filled area. The font is fitted on each paint, so a changed text needs no ComputeAreas.
void CKLPLayoutDrawerTileEntry::DrawStatus(CDC* dc, RECT area, const CKLPLayoutImageTrackerItem& item) {
  if (item.m_statusText.IsEmpty()) return;
  InflateRect(&area, -4, -4);
  dc->FillSolidRect(&area, item.m_statusFillColor);
  std::unique_ptr<CFont> font = FitFont(dc, item.m_statusText, area, kNoMaximum);
  if (!font) return;
  CDCSelection selection(*dc, *font);
  dc->SetTextColor(item.m_statusTextColor);
  dc->SetBkMode(TRANSPARENT);
  DrawCentredBlock(dc, item.m_statusText, area);
}

void CKLPLayoutDrawerTileEntry::DrawBadge(CDC* dc, int count) {
  dc->FillSolidRect(&m_badgeRect, 0xFF0000);
  DrawThickFrame(dc, m_badgeRect, 0x800000, 1);
  // Fitted to three digits and not to the count, so the cached font stays valid when the count
  // changes.
  if (!m_countFont) m_countFont = FitFont(dc, "999", m_badgeRect, kNoMaximum);
  if (!m_countFont) return;
  CDCSelection selection(*dc, *m_countFont);
  dc->SetTextColor(0xFFFFFF);
  dc->SetBkMode(TRANSPARENT);
  RECT box = m_badgeRect;
  dc->DrawText(FormatString("%lu", static_cast<unsigned long>(count)), &box,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CKLPLayoutDrawerTileEntry::DrawLabel(CDC* dc, const CString& text, COLORREF normal, COLORREF selected) {
  if (text.IsEmpty()) return;
  const RECT box = Shrunk(m_labelArea, 2);
  // The fitted size depends on the text, so another text needs another font. The maximum keeps
  // short captions from filling the strip.
  if (!m_labelFont || m_labelFontText != text) {
    m_labelFont = FitFont(dc, text, box, kLabelMaxTenths);
    m_labelFontText = text;
  }
  if (!m_labelFont) return;
  CDCSelection selection(*dc, *m_labelFont);
  dc->SetTextColor(IsSelected() ? selected : normal);
  dc->SetBkMode(TRANSPARENT);
  DrawCentredBlock(dc, text, box);
}

void CKLPLayoutDrawerTileEntry::DrawMark(CDC* dc, const char* text) {
  RECT box = Shrunk(m_imageArea, 2);
  // One sample serves every mark, so numbers and question marks have the same size on equal tiles.
  if (!m_markFont) m_markFont = FitFont(dc, "99*", box, kNoMaximum);
  if (!m_markFont) return;
  CDCSelection selection(*dc, *m_markFont);
  dc->SetTextColor(IsSelected() ? kSelectedMarkColor : kMarkColor);
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Drawer ----------------------------------------------------------------------

CKLPLayoutDrawer::CKLPLayoutDrawer() { InitEmptyTeethSet(&m_teethSet); }

CKLPLayoutDrawer::~CKLPLayoutDrawer() {
  RemoveAllEntries();
  m_layout = nullptr;
  m_tracker = nullptr;
}

void CKLPLayoutDrawer::SetLayout(CKLPLayout* layout) {
  m_layout = layout;
  // The entries point to tiles of the former layout and must go. Nothing is drawn until
  // LayoutInRect makes new ones.
  RemoveAllEntries();
}

void CKLPLayoutDrawer::SetTeethSet(const TeethSet& set) {
  m_teethSet = set;
  for (const auto& entry : m_entries) entry->SetTeethSet(set);
}

void CKLPLayoutDrawer::SetTeethSpecies(std::uint32_t chartType) {
  TeethSet set = m_teethSet;
  set.chartType = chartType;
  SetTeethSet(set);
}

// The four numbers are margins from the client edges, not coordinates.
void CKLPLayoutDrawer::LayoutInWindow(CWnd* window, int left, int top, int right, int bottom) {
  if (!window || !window->m_hWnd) return;
  RECT client{};
  GetClientRect(*window, &client);
  const RECT area{client.left + left, client.top + top, client.right - right, client.bottom - bottom};
  if (!IsRectEmpty(&area)) LayoutInRect(area);
}

void CKLPLayoutDrawer::LayoutInRect(const RECT& rect) {
  // An empty rectangle leaves the present entries in place, while the returns further down leave
  // none.
  if (IsRectEmpty(&rect)) return;
  RemoveAllEntries();
  if (!m_layout || m_layout->GetTileCount() == 0) return;
  const RECT bounds = m_layout->GetBounds();
  const int boundsWidth = bounds.right - bounds.left, boundsHeight = bounds.bottom - bounds.top;
  if (boundsWidth <= 0 || boundsHeight <= 0) return;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Bounds of 100 by 50 in 400 by 300 get scale 4 and an origin 50 pixels down. The origin leaves
  // out bounds.left and bounds.top, so the centring counts on bounds that start at 0, 0.
  m_scale = std::min(double(width) / boundsWidth, double(height) / boundsHeight);
  m_originX = Trunc((width - boundsWidth * m_scale) * 0.5 + 0.5) + rect.left;
  m_originY = Trunc((height - boundsHeight * m_scale) * 0.5 + 0.5) + rect.top;
  for (int i = 0; i < m_layout->GetTileCount(); ++i) {
    auto entry = std::make_unique<CKLPLayoutDrawerTileEntry>();
    entry->Init(m_layout, m_layout->GetTile(i), m_originX, m_originY, m_scale, m_teethSet);
    m_entries.push_back(std::move(entry));
  }
}

void CKLPLayoutDrawer::DrawAll(CDC* dc, const RECT& clip) {
  if (!dc || IsRectEmpty(&clip) || !m_layout || m_layout->GetTileCount() == 0 || m_entries.empty()) return;
  // The index counts skipped entries too, so a partial repaint shows the same numbers.
  for (size_t i = 0; i < m_entries.size(); ++i) {
    RECT overlap;
    if (IntersectRect(&overlap, &m_entries[i]->GetTileRect(), &clip))
      m_entries[i]->Draw(dc, m_tracker, static_cast<int>(i));
  }
}

CKLPLayoutDrawerTileEntry* CKLPLayoutDrawer::GetEntry(int index) const {
  return index >= 0 && index < GetEntryCount() ? m_entries[size_t(index)].get() : nullptr;
}

CKLPLayoutDrawerTileEntry* CKLPLayoutDrawer::FindEntry(const CKLPLayoutTile* tile) const {
  for (const auto& entry : m_entries)
    if (entry->GetTile() == tile) return entry.get();
  return nullptr;
}

CKLPLayoutTile* CKLPLayoutDrawer::TileAtPoint(int x, int y, CKLPLayoutDrawerTileEntry** entry) const {
  if (entry) *entry = nullptr;
  // Searched from the back, so where tiles overlap the one painted on top is found.
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
    if (!PtInRect(&(*it)->GetTileRect(), POINT{x, y})) continue;
    if (entry) *entry = it->get();
    return (*it)->GetTile();
  }
  return nullptr;
}

bool CKLPLayoutDrawer::HitAnyTile(int x, int y) const { return TileAtPoint(x, y) != nullptr; }

// Also finds a selected tile that lies under another, where TileAtPoint would return the upper
// one.
bool CKLPLayoutDrawer::HitSelectedTile(int x, int y) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [x, y](const auto& entry) {
    return entry->GetTile() && entry->GetTile()->IsSelected() && PtInRect(&entry->GetTileRect(), POINT{x, y});
  });
}

bool CKLPLayoutDrawer::HitSelectedCorner(int x, int y, int* handle) const {
  for (const auto& entry : m_entries)
    if (entry->GetTile() && entry->GetTile()->IsSelected() && entry->HitCorner(x, y, handle)) return true;
  return false;
}

// Tests the position only: a tile with a single item, which shows no badge, answers as well.
bool CKLPLayoutDrawer::HitStackBadge(int x, int y, CKLPLayoutTile** tile) const {
  if (tile) *tile = nullptr;
  for (const auto& entry : m_entries) {
    if (!PtInRect(&entry->GetBadgeRect(), POINT{x, y})) continue;
    if (tile) *tile = entry->GetTile();
    return true;
  }
  return false;
}

// Converts distances, so the origin is left out. At scale 4 a move of 9 pixels is 2.25 and becomes
// 2 units.
POINT CKLPLayoutDrawer::PixelDeltaToUnits(int dx, int dy) const {
  return POINT{RoundToNearestInt(dx / m_scale), RoundToNearestInt(dy / m_scale)};
}

POINT CKLPLayoutDrawer::PixelToLayoutPoint(int x, int y) const {
  return POINT{RoundToNearestInt((x - m_originX) / m_scale), RoundToNearestInt((y - m_originY) / m_scale)};
}

// Rounds like Init: at scale 4 with the origin at 0, pixels 6 to 10 become units 1 to 3.
RECT CKLPLayoutDrawer::PixelRectToLayoutRect(int left, int top, int right, int bottom) const {
  return RECT{Trunc((left - m_originX) / m_scale), Trunc((top - m_originY) / m_scale),
              Trunc((right - m_originX) / m_scale + 0.5), Trunc((bottom - m_originY) / m_scale + 0.5)};
}

// Goes to units and back: with scale 4 and origin 10, pixel 23 is 3.25 units, becomes 3 and
// returns as 22.
POINT CKLPLayoutDrawer::SnapPixelPoint(int x, int y) const {
  const POINT unit = PixelToLayoutPoint(x, y);
  return POINT{RoundToNearestInt(unit.x * m_scale) + m_originX, RoundToNearestInt(unit.y * m_scale) + m_originY};
}

void CKLPLayoutDrawer::MoveSelectedTiles(int dx, int dy) {
  // Rounded once for all, so the selected tiles keep their places relative to each other. At scale
  // 4 a delta of 8 is 2 units, while a delta of 1 moves only the pixels.
  const POINT units = PixelDeltaToUnits(dx, dy);
  for (const auto& entry : m_entries)
    if (entry->GetTile() && entry->GetTile()->IsSelected()) entry->Offset(dx, dy, units.x, units.y);
  // Runs after the loop, so the layout is normalized with all tiles in their new places.
  if (m_layout) m_layout->Normalize();
}

void CKLPLayoutDrawer::ResizeSelectedTiles(int dx, int dy, int handle) {
  const POINT units = PixelDeltaToUnits(dx, dy);
  for (const auto& entry : m_entries)
    if (entry->GetTile() && entry->GetTile()->IsSelected()) entry->Resize(dx, dy, units.x, units.y, handle);
  if (m_layout) m_layout->Normalize();
}

void CKLPLayoutDrawer::RedrawTile(CWnd* window, const CKLPLayoutTile* tile) const {
  const CKLPLayoutDrawerTileEntry* entry = FindEntry(tile);
  // Only marks the area as invalid; the painting follows with the next WM_PAINT.
  if (window && window->m_hWnd && entry) RedrawWindow(*window, &entry->GetTileRect(), nullptr, RDW_INVALIDATE);
}

void CKLPLayoutDrawer::RedrawSelectedTiles(CWnd* window) const {
  if (!window || !window->m_hWnd) return;
  for (const auto& entry : m_entries)
    if (entry->GetTile() && entry->GetTile()->IsSelected())
      RedrawWindow(*window, &entry->GetTileRect(), nullptr, RDW_INVALIDATE);
}

// Drops the cached fonts and image placement first, so the next paint fits them anew. A tile
// without an entry changes nothing.
void CKLPLayoutDrawer::RefreshTile(CWnd* window, const CKLPLayoutTile* tile) {
  if (CKLPLayoutDrawerTileEntry* entry = FindEntry(tile)) entry->ComputeAreas();
  RedrawTile(window, tile);
}

void CKLPLayoutDrawer::RefreshSelectedTiles(CWnd* window) {
  // The caches are dropped even without a window, since only the redraw needs one.
  for (const auto& entry : m_entries)
    if (entry->GetTile() && entry->GetTile()->IsSelected()) entry->ComputeAreas();
  RedrawSelectedTiles(window);
}
