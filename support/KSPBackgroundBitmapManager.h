// The program's registered backgrounds, keyed by a pair of ids, and the
// table of background bitmaps, each resource loaded once. Both lists are
// program-wide, live from module load to unload and are used on the
// user-interface thread only.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/GdiObjects.h"

class CDC;
class CKSPBackground;
class CWnd;

struct _KSPBackgroundBitmapManagerBitmap {
  std::unique_ptr<CBitmap> bitmap;
  BITMAP info{};
  UINT resourceId = 0;
  UINT skip = 0;  // set: the painters pass the entry over
};

class CKSPBackgroundBitmapManager {
public:
  // The pair that asks for the default background.
  static constexpr UINT kDefaultId1 = 0xFFFFFFFF;
  static constexpr UINT kDefaultId2 = 0x7FFFFFFF;

  // A new background with the pair, appended; a pair may be registered twice.
  static CKSPBackground* AddBackground(UINT id1, UINT id2);
  static CKSPBackground* AddColorBackground(UINT id1, UINT id2, COLORREF colour);
  // The first background with the pair. The default pair gives the first
  // one marked default, else the first registered; null only for none.
  static CKSPBackground* FindBackground(UINT id1, UINT id2);
  // Paints the DC's clip box; false when no background has the pair.
  static bool PaintBackground(UINT id1, UINT id2, CWnd* window, CDC* dc);
  static bool PaintDefaultBackground(CWnd* window, CDC* dc);
  static void RemoveAll();

  // The index of the bitmap resource, loading it from the module's resource
  // chain on first use; -1 when it cannot be loaded.
  static int AddBitmap(UINT resourceId);
  static int FindBitmap(UINT resourceId);
  // Null past the end.
  static _KSPBackgroundBitmapManagerBitmap* GetBitmapEntry(int index);
  static int GetBitmapCount();
  static void RemoveAllBitmaps();
};
