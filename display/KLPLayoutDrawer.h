// Paints a layout: scales it into a rectangle of a window, keeps one entry
// per tile with its pixel rectangle and sub-areas, paints each tile from what
// the image tracker holds for it and answers hit tests in pixels. Owns its
// entries and their fonts; only points to the layout and the tracker.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dental/TeethSet.h"
#include "display/KLPLayoutTile.h"
#include "framework/CDC.h"
#include "framework/CString.h"
#include "framework/GdiObjects.h"
#include "imaging/KIPImage.h"

class CKIPImage;
class CKLPLayout;
class CKLPLayoutImageTracker;
class CKLPLayoutImageTrackerAssociation;
class CKLPLayoutImageTrackerItem;
class CWnd;

// The shot describer the tool-tip texts append; the capture flow installs it.
void SetLayoutTileDescriber(LayoutTileDescriber describer);

// Corner handles, as ResizeRectByHandle takes them.
enum : int { kLayoutHandleTopLeft = 4, kLayoutHandleTopRight = 5, kLayoutHandleBottomLeft = 6,
             kLayoutHandleBottomRight = 7 };

class CKLPLayoutDrawerTileEntry {
public:
  void Init(CKLPLayout* layout, CKLPLayoutTile* tile, int originX, int originY, double scale,
            const TeethSet& displaySet);
  // Also forgets the fonts and the image placement.
  void ComputeAreas();
  void Offset(int dx, int dy, int unitDx, int unitDy);
  void Resize(int dx, int dy, int unitDx, int unitDy, int handle);
  bool HitCorner(int x, int y, int* handle) const;
  bool PointInImageArea(int x, int y) const { return PtInRect(&m_imageArea, POINT{x, y}) != 0; }
  bool PointInLabelArea(int x, int y) const { return PtInRect(&m_labelArea, POINT{x, y}) != 0; }
  void Draw(CDC* dc, const CKLPLayoutImageTracker* tracker, int index);
  CString GetToolTipText() const;

  CKLPLayoutTile* GetTile() const { return m_tile; }
  const RECT& GetTileRect() const { return m_tileRect; }
  const RECT& GetImageArea() const { return m_imageArea; }
  const RECT& GetLabelArea() const { return m_labelArea; }
  const RECT& GetBadgeRect() const { return m_badgeRect; }
  const RECT& GetImageDisplayRect() const { return m_imageDisplayRect; }
  void SetTeethSet(const TeethSet& set) { m_teethSet = set; }

private:
  void DrawEmpty(CDC* dc, int index);
  void DrawTracked(CDC* dc, const CKLPLayoutImageTrackerAssociation* association);
  void DrawImage(CDC* dc, RECT area, const CKIPImage* image);
  void DrawFileIcon(CDC* dc, CKLPLayoutImageTrackerItem* item);
  void DrawStatus(CDC* dc, RECT area, const CKLPLayoutImageTrackerItem& item);
  void DrawBadge(CDC* dc, int count);
  void DrawLabel(CDC* dc, const CString& text, COLORREF normal, COLORREF selected);
  void DrawMark(CDC* dc, const char* text);
  bool IsSelected() const { return m_tile && m_tile->IsSelected(); }

  CKLPLayout* m_layout = nullptr;
  RECT m_tileRect{};
  CKLPLayoutTile* m_tile = nullptr;
  TeethSet m_teethSet;
  RECT m_imageArea{};
  RECT m_labelArea{};
  RECT m_badgeRect{};
  RECT m_imageDisplayRect{};            // empty: not yet placed
  const CKIPImage* m_placedImage = nullptr;  // what m_imageDisplayRect was placed for
  SIZE m_placedSize{};
  std::unique_ptr<CKIPImage> m_reduced;  // the placed image at about its display size
  uint64_t m_reducedFrom = 0;             // the content m_reduced was made from
  std::unique_ptr<CFont> m_labelFont;
  CString m_labelFontText;  // the label the font was fitted to
  std::unique_ptr<CFont> m_markFont;
  std::unique_ptr<CFont> m_countFont;
};

class CKLPLayoutDrawer {
public:
  CKLPLayoutDrawer();
  ~CKLPLayoutDrawer();
  CKLPLayoutDrawer(const CKLPLayoutDrawer&) = delete;
  CKLPLayoutDrawer& operator=(const CKLPLayoutDrawer&) = delete;

  void SetLayout(CKLPLayout* layout);
  void SetImageTracker(CKLPLayoutImageTracker* tracker) { m_tracker = tracker; }
  void SetTeethSet(const TeethSet& set);
  void SetTeethSpecies(std::uint32_t chartType);
  const TeethSet& GetTeethSet() const { return m_teethSet; }
  void LayoutInWindow(CWnd* window, int left, int top, int right, int bottom);
  void LayoutInRect(const RECT& rect);
  void RemoveAllEntries() { m_entries.clear(); }
  void DrawAll(CDC* dc, const RECT& clip);

  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  CKLPLayoutDrawerTileEntry* GetEntry(int index) const;
  CKLPLayoutDrawerTileEntry* FindEntry(const CKLPLayoutTile* tile) const;
  double GetScale() const { return m_scale; }
  POINT GetOrigin() const { return POINT{m_originX, m_originY}; }

  // Hit tests in pixels.
  CKLPLayoutTile* TileAtPoint(int x, int y, CKLPLayoutDrawerTileEntry** entry = nullptr) const;
  bool HitAnyTile(int x, int y) const;
  bool HitSelectedTile(int x, int y) const;
  bool HitSelectedCorner(int x, int y, int* handle) const;
  bool HitStackBadge(int x, int y, CKLPLayoutTile** tile) const;

  // Pixels and layout units.
  POINT PixelDeltaToUnits(int dx, int dy) const;
  POINT PixelToLayoutPoint(int x, int y) const;
  RECT PixelRectToLayoutRect(int left, int top, int right, int bottom) const;
  POINT SnapPixelPoint(int x, int y) const;

  void MoveSelectedTiles(int dx, int dy);
  void ResizeSelectedTiles(int dx, int dy, int handle);
  void RedrawTile(CWnd* window, const CKLPLayoutTile* tile) const;
  void RedrawSelectedTiles(CWnd* window) const;
  void RefreshTile(CWnd* window, const CKLPLayoutTile* tile);
  void RefreshSelectedTiles(CWnd* window);

private:
  std::vector<std::unique_ptr<CKLPLayoutDrawerTileEntry>> m_entries;  // tile-array order
  TeethSet m_teethSet;
  CKLPLayout* m_layout = nullptr;
  CKLPLayoutImageTracker* m_tracker = nullptr;
  double m_scale = 1.0;
  int m_originX = 0;
  int m_originY = 0;
};
