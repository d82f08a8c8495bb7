// Vector outlines: polygons of real points, normalised around (0, 0) and
// drawn to scale into a rectangle.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "support/KSPRealGeometry.h"

class CDC;

// One polygon.
class CKSPVectorObjectEntry {
public:
  CKSPVectorObjectEntry() = default;
  CKSPVectorObjectEntry(const CKSPVectorObjectEntry& other) : m_points(other.m_points) {}
  CKSPVectorObjectEntry& operator=(const CKSPVectorObjectEntry& other);

  void AddPoint(const CKSPRealPoint& point) { m_points.push_back(point); }
  void AddPoint(const POINT& point);
  int GetPointCount() const { return static_cast<int>(m_points.size()); }
  const CKSPRealPoint& GetPoint(int index) const { return m_points.at(index); }

  // Smallest and largest x and y; all zero without points.
  CKSPRealRect GetBounds() const;
  void Offset(double dx, double dy);
  void Scale(double factor);
  void MirrorLeftRight();
  void MirrorTopBottom();

  // Places the points into the integer cache and draws them.
  void DrawScaled(HDC dc, double scale, int centreX, int centreY);
  // Draws the integer points of the last scaled draw; nothing before one.
  void DrawAsStored(HDC dc) const;
  int GetPlacedPointCount() const { return m_placedCount; }
  const POINT* GetPlacedPoints() const { return m_cache.get(); }

private:
  std::vector<CKSPRealPoint> m_points;
  std::unique_ptr<POINT[]> m_cache;
  int m_cacheCapacity = 0;
  int m_placedCount = 0;
};

// An outline of polygons, owned.
class CKSPVectorObject {
public:
  CKSPVectorObject() = default;
  CKSPVectorObject(const CKSPVectorObject& other) { *this = other; }
  CKSPVectorObject& operator=(const CKSPVectorObject& other);

  CKSPVectorObjectEntry* AddEntry();
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  CKSPVectorObjectEntry* GetEntry(int index) const { return m_entries.at(index).get(); }
  void RemoveAll() { m_entries.clear(); }

  // Union of the polygons' bounds, starting from the first polygon; a
  // polygon without points adds (0, 0, 0, 0).
  CKSPRealRect GetBounds() const;
  void Offset(double dx, double dy);
  void Scale(double factor);
  void MirrorLeftRight();
  void MirrorTopBottom();
  // No polygon, or no polygon with points.
  bool IsEmpty() const;

  // Moves the bounds' centre to (0, 0).
  void CenterOnOrigin();
  // Centred, and the larger extent spanning -1 to 1.
  void Normalize();

  // Fits the outline into the rectangle, centred on it; asStored redraws
  // the points last placed.
  // Polygons use the DC's current pen and brush.
  void Draw(CDC* dc, int left, int top, int right, int bottom, bool asStored);
  void Draw(HDC dc, int left, int top, int right, int bottom, bool asStored);

private:
  std::vector<std::unique_ptr<CKSPVectorObjectEntry>> m_entries;
};

// The factor that makes bounds of that size span 2 on their larger extent;
// an extent of 0 counts as 1.0.
double NormalizingScale(const CKSPRealRect& bounds);
