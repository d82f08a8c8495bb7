/*
 * Keeps two program-wide lists, one of backgrounds found by id pair and one of bitmaps found by
 * resource id. A background refers to its bitmap by position in the second list, so entries are
 * appended and never removed singly, which would shift the later indices. Painting by id pair
 * finds the background here and leaves the drawing to its PaintClipBox.
 */
#include "support/KSPBackgroundBitmapManager.h"

#include <vector>

#include "support/InitOrder.h"
#include "support/KSPBackground.h"

namespace {

// Emptied at unload when not before; the bitmaps go with their entries.
std::vector<std::unique_ptr<CKSPBackground>> Backgrounds SEVRIN_INIT_ORDER(kInitOrderBackgrounds);
std::vector<std::unique_ptr<_KSPBackgroundBitmapManagerBitmap>> BackgroundBitmaps
    SEVRIN_INIT_ORDER(kInitOrderBackgrounds);

}  // namespace

CKSPBackground* CKSPBackgroundBitmapManager::AddBackground(UINT id1, UINT id2) {
  auto background = std::make_unique<CKSPBackground>();
  background->m_id1 = id1;
  background->m_id2 = id2;
  Backgrounds.push_back(std::move(background));
  // The vector holds pointers, so this address stays valid while the list grows, until RemoveAll
  // destroys the object.
  return Backgrounds.back().get();
}

CKSPBackground* CKSPBackgroundBitmapManager::AddColorBackground(UINT id1, UINT id2, COLORREF colour) {
  CKSPBackground* background = AddBackground(id1, id2);
  background->SetColor(colour);
  return background;
}

CKSPBackground* CKSPBackgroundBitmapManager::FindBackground(UINT id1, UINT id2) {
  const auto& items = Backgrounds;
  if (id1 == kDefaultId1 && id2 == kDefaultId2) {
    for (const auto& background : items)
      if (background->m_isDefault) return background.get();
    return items.empty() ? nullptr : items.front().get();
  }
  // The first match wins, so a later background registered with the same pair is not found here.
  for (const auto& background : items)
    if (background->m_id1 == id1 && background->m_id2 == id2) return background.get();
  return nullptr;
}

bool CKSPBackgroundBitmapManager::PaintBackground(UINT id1, UINT id2, CWnd* window, CDC* dc) {
  CKSPBackground* background = FindBackground(id1, id2);
  return background && background->PaintClipBox(window, dc);
}

bool CKSPBackgroundBitmapManager::PaintDefaultBackground(CWnd* window, CDC* dc) {
  return PaintBackground(kDefaultId1, kDefaultId2, window, dc);
}

void CKSPBackgroundBitmapManager::RemoveAll() { Backgrounds.clear(); }

int CKSPBackgroundBitmapManager::AddBitmap(UINT resourceId) {
  int index = FindBitmap(resourceId);
  if (index >= 0) return index;
  auto entry = std::make_unique<_KSPBackgroundBitmapManagerBitmap>();
  entry->bitmap = std::make_unique<CBitmap>();
  // A failed load drops the new entry before it reaches the table, so no index is used up and the
  // next call tries again.
  if (!entry->bitmap->LoadBitmap(resourceId) || !entry->bitmap->GetBitmap(&entry->info)) return -1;
  entry->resourceId = resourceId;
  BackgroundBitmaps.push_back(std::move(entry));
  return static_cast<int>(BackgroundBitmaps.size()) - 1;
}

int CKSPBackgroundBitmapManager::FindBitmap(UINT resourceId) {
  const auto& items = BackgroundBitmaps;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->resourceId == resourceId) return static_cast<int>(i);
  return -1;
}

_KSPBackgroundBitmapManagerBitmap* CKSPBackgroundBitmapManager::GetBitmapEntry(int index) {
  // The -1 of a failed AddBitmap is caught here as well.
  if (index < 0 || index >= GetBitmapCount()) return nullptr;
  return BackgroundBitmaps[index].get();
}

int CKSPBackgroundBitmapManager::GetBitmapCount() { return static_cast<int>(BackgroundBitmaps.size()); }

// Backgrounds keep their old indices. Call SetBitmap on them again afterwards, since an old index
// may later belong to a different bitmap.
void CKSPBackgroundBitmapManager::RemoveAllBitmaps() { BackgroundBitmaps.clear(); }
