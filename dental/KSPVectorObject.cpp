/*
 * Keeps outlines as polygons of real coordinates and turns them into device points when drawing.
 * The object-level methods pass an operation on to all polygons with one shared offset or scale,
 * so the polygons keep their positions relative to each other. Mirroring and scaled drawing work
 * around (0, 0), so an outline is centred first by CenterOnOrigin or Normalize. A scaled draw
 * leaves its integer points in each polygon, and a later draw with asStored reuses them.
 */
#include "dental/KSPVectorObject.h"

#include <algorithm>

#include "framework/CDC.h"

CKSPVectorObjectEntry& CKSPVectorObjectEntry::operator=(const CKSPVectorObjectEntry& other) {
  if (this != &other) m_points = other.m_points;
  return *this;
}

void CKSPVectorObjectEntry::AddPoint(const POINT& point) {
  m_points.emplace_back(static_cast<double>(point.x), static_cast<double>(point.y));
}

CKSPRealRect CKSPVectorObjectEntry::GetBounds() const {
  if (m_points.empty()) return CKSPRealRect();
  // Starting from the first point rather than from zeros keeps (0, 0) out of the bounds of a
  // polygon that lies away from it.
  CKSPRealRect bounds(m_points[0].x, m_points[0].x, m_points[0].y, m_points[0].y);
  for (const CKSPRealPoint& p : m_points) {
    bounds.left = std::min(bounds.left, p.x);
    bounds.right = std::max(bounds.right, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.bottom = std::max(bounds.bottom, p.y);
  }
  return bounds;
}

void CKSPVectorObjectEntry::Offset(double dx, double dy) {
  for (CKSPRealPoint& p : m_points) {
    p.x += dx;
    p.y += dy;
  }
}

void CKSPVectorObjectEntry::Scale(double factor) {
  for (CKSPRealPoint& p : m_points) {
    p.x *= factor;
    p.y *= factor;
  }
}

void CKSPVectorObjectEntry::MirrorLeftRight() {
  for (CKSPRealPoint& p : m_points) p.x = -p.x;
}

void CKSPVectorObjectEntry::MirrorTopBottom() {
  for (CKSPRealPoint& p : m_points) p.y = -p.y;
}

void CKSPVectorObjectEntry::DrawScaled(HDC dc, double scale, int centreX, int centreY) {
  int count = GetPointCount();
  // The cache grows but is not shrunk, so m_placedCount, not the capacity, says how many points
  // are valid.
  if (m_cacheCapacity < count) {
    m_cache = std::make_unique<POINT[]>(count);
    m_cacheCapacity = count;
  }
  for (int i = 0; i < count; ++i) {
    // The cast drops the fraction after the centre is added: 0.335 * 100 + 50 gives 83.
    m_cache[i].x = static_cast<LONG>(m_points[i].x * scale + centreX);
    m_cache[i].y = static_cast<LONG>(m_points[i].y * scale + centreY);
  }
  m_placedCount = count;
  if (count > 0) ::Polygon(dc, m_cache.get(), count);
}

void CKSPVectorObjectEntry::DrawAsStored(HDC dc) const {
  if (m_placedCount > 0) ::Polygon(dc, m_cache.get(), m_placedCount);
}

CKSPVectorObject& CKSPVectorObject::operator=(const CKSPVectorObject& other) {
  // Without this test, clearing the entries would empty the source of a self-assignment as well.
  if (this == &other) return *this;
  m_entries.clear();
  for (const auto& entry : other.m_entries) m_entries.push_back(std::make_unique<CKSPVectorObjectEntry>(*entry));
  return *this;
}

CKSPVectorObjectEntry* CKSPVectorObject::AddEntry() {
  // Each polygon is allocated on its own, so the returned pointer stays valid while the vector
  // grows, until RemoveAll or an assignment to the object.
  m_entries.push_back(std::make_unique<CKSPVectorObjectEntry>());
  return m_entries.back().get();
}

CKSPRealRect CKSPVectorObject::GetBounds() const {
  if (m_entries.empty()) return CKSPRealRect();
  CKSPRealRect bounds = m_entries[0]->GetBounds();
  for (size_t i = 1; i < m_entries.size(); ++i) bounds.SetUnion(bounds, m_entries[i]->GetBounds());
  return bounds;
}

void CKSPVectorObject::Offset(double dx, double dy) {
  for (auto& entry : m_entries) entry->Offset(dx, dy);
}

void CKSPVectorObject::Scale(double factor) {
  for (auto& entry : m_entries) entry->Scale(factor);
}

void CKSPVectorObject::MirrorLeftRight() {
  for (auto& entry : m_entries) entry->MirrorLeftRight();
}

void CKSPVectorObject::MirrorTopBottom() {
  for (auto& entry : m_entries) entry->MirrorTopBottom();
}

bool CKSPVectorObject::IsEmpty() const {
  return std::all_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->GetPointCount() == 0; });
}

void CKSPVectorObject::CenterOnOrigin() {
  CKSPRealPoint centre = GetBounds().Center();
  Offset(-centre.x, -centre.y);
}

void CKSPVectorObject::Normalize() {
  CenterOnOrigin();
  Scale(NormalizingScale(GetBounds()));
}

void CKSPVectorObject::Draw(CDC* dc, int left, int top, int right, int bottom, bool asStored) {
  if (dc) Draw(dc->GetSafeHdc(), left, top, right, bottom, asStored);
}

void CKSPVectorObject::Draw(HDC dc, int left, int top, int right, int bottom, bool asStored) {
  if (asStored) {
    for (auto& entry : m_entries) entry->DrawAsStored(dc);
    return;
  }
  int width = right - left;
  int height = bottom - top;
  int centreX = width / 2 + left;
  int centreY = height / 2 + top;
  CKSPRealRect bounds = GetBounds();
  double scaleX = bounds.Width() != 0.0 ? width / bounds.Width() : height;
  double scaleY = bounds.Height() != 0.0 ? height / bounds.Height() : width;
  // The smaller factor fits both extents: bounds of 2 by 2 in a 100 by 60 rectangle give 50 and
  // 30, so 30 is used.
  double scale = std::min(scaleX, scaleY);
  for (auto& entry : m_entries) entry->DrawScaled(dc, scale, centreX, centreY);
}

double NormalizingScale(const CKSPRealRect& bounds) {
  double scaleX = bounds.Width() != 0.0 ? 2.0 / bounds.Width() : 1.0;
  double scaleY = bounds.Height() != 0.0 ? 2.0 / bounds.Height() : 1.0;
  // Bounds of 4 by 1 give 0.5 and 2.0; taking 0.5 makes them 2 by 0.5 and keeps the proportions.
  return std::min(scaleX, scaleY);
}
