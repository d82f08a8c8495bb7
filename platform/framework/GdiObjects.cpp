/*
 * Implements the wrapper methods that need a device context, a resource module or a handle
 * release.
 */
#include "framework/GdiObjects.h"

#include "framework/CDC.h"
#include "framework/ModuleState.h"

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach clears the member first, so a second call finds null and returns FALSE.
  return ::DeleteObject(Detach());
}

BOOL CBitmap::LoadBitmap(LPCSTR resourceName) {
  HINSTANCE module = AfxFindResourceHandle(resourceName, RT_BITMAP);
  if (!module) return FALSE;
  return Attach(::LoadBitmapA(module, resourceName));
}

BOOL CBitmap::LoadBitmap(UINT resourceId) { return LoadBitmap(MAKEINTRESOURCEA(resourceId)); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  // The DC is only a model for the format and is not kept.
  return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

CSize CBitmap::GetBitmapDimension() const {
  BITMAP info{};
  if (!GetBitmap(&info)) return CSize();
  return CSize(info.bmWidth, info.bmHeight);
}

BOOL CPalette::CreateHalftonePalette(CDC* dc) { return Attach(::CreateHalftonePalette(dc->m_hDC)); }
