/*
 * Keeps, per tile id, an ordered list of items and lets the front one stand for the tile. Calls on
 * the tracker look up the tile's association by a linear search and pass the work to it; additions
 * go through AddItem, which creates the association when there is none. Items own their icon and,
 * if flagged, their image, so erasing an item or association frees those too. Items change place
 * by moving their unique_ptr, which carries ownership and caption along. An association may be
 * left empty, so having one does not mean that the tile shows something.
 */
#include "display/KLPLayoutImageTracker.h"

#include <algorithm>

#include "controls/KCTRLPToothControl_ProgressionProgress.h"  // GetImageId
#include "display/KLPLayout.h"
#include "imaging/KIPImage.h"
#include "imaging/NeighbourhoodOperations.h"

namespace {

constexpr UINT kDragImageSize = 128;

}  // namespace

// Item ------------------------------------------------------------------------

void CKLPLayoutImageTrackerItem::Reset() {
  // An image that is not flagged as owned belongs to someone else and is only forgotten here.
  if (m_ownsImage) delete m_image;
  if (m_icon) DestroyIcon(m_icon);
  // Clearing the fields after the frees makes a second call harmless, which matters because the
  // destructor calls Reset again after an explicit one.
  m_kind = kNone;
  m_image = nullptr;
  m_ownsImage = 0;
  m_filePath.Empty();
  m_icon = nullptr;
  m_statusText.Empty();
  m_statusTextColor = 0;
  m_statusFillColor = 0xC0C0C0;
}

// Association -----------------------------------------------------------------

CKLPLayoutImageTrackerItem* CKLPLayoutImageTrackerAssociation::GetItem(int index) const {
  // Out-of-range indices give null, so GetFirstItem on an empty association is null rather than an
  // error.
  return index >= 0 && index < GetItemCount() ? m_items[size_t(index)].get() : nullptr;
}

int CKLPLayoutImageTrackerAssociation::RemoveStatusItems() {
  // Erasing keeps the order of the other items, so an image that lay behind a status box can
  // become the first item.
  std::erase_if(m_items, [](const auto& item) { return item->m_kind == CKLPLayoutImageTrackerItem::kStatus; });
  return GetItemCount();
}

bool CKLPLayoutImageTrackerAssociation::HasImage(const CKIPImage* image) const { return IndexOfImage(image) >= 0; }

// Compares the id that GetImageId reads from the image, whereas HasImage compares pointers: two
// separate image objects with the same id both match here.
bool CKLPLayoutImageTrackerAssociation::HasImageWithId(std::uint64_t id) const {
  return std::any_of(m_items.begin(), m_items.end(),
                     [id](const auto& item) { return item->m_image && GetImageId(item->m_image) == id; });
}

bool CKLPLayoutImageTrackerAssociation::IsPrimaryImageId(std::uint64_t id) const {
  const CKLPLayoutImageTrackerItem* first = GetFirstItem();
  return first && first->m_image && GetImageId(first->m_image) == id;
}

bool CKLPLayoutImageTrackerAssociation::ReplaceImage(CKIPImage* oldImage, CKIPImage* newImage, bool owns) {
  const int index = IndexOfImage(oldImage);
  // A null oldImage ends here too, since IndexOfImage gives -1 for it; items without an image are
  // therefore never matched.
  if (index < 0) return false;
  CKLPLayoutImageTrackerItem& item = *m_items[size_t(index)];
  // An owned old image is freed, so the caller's oldImage pointer is dead after a successful call.
  // The inequality test keeps an image that replaces itself alive while its ownership flag changes
  // below.
  if (oldImage != newImage && item.m_ownsImage) delete item.m_image;
  item.m_image = newImage;
  item.m_ownsImage = owns ? 1 : 0;
  return true;
}

// Judges by the image pointer and not by the item kind. With a status box in front of an image,
// primaryOnly gives false and the full search gives true.
bool CKLPLayoutImageTrackerAssociation::HasAnyImage(bool primaryOnly) const {
  if (primaryOnly) return !m_items.empty() && m_items.front()->m_image != nullptr;
  return std::any_of(m_items.begin(), m_items.end(), [](const auto& item) { return item->m_image != nullptr; });
}

int CKLPLayoutImageTrackerAssociation::CountImages() const {
  return static_cast<int>(
      std::count_if(m_items.begin(), m_items.end(), [](const auto& item) { return item->m_image != nullptr; }));
}

int CKLPLayoutImageTrackerAssociation::AppendImages(CArray<CKIPImage*>* images) const {
  if (!images) return 0;
  for (const auto& item : m_items)
    if (item->m_image) images->Add(item->m_image);
  // This is the size of the whole array, not the number added: with 2 entries already there and 3
  // images here it returns 5.
  return images->GetSize();
}

int CKLPLayoutImageTrackerAssociation::IndexOfImage(const CKIPImage* image) const {
  if (!image) return -1;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->m_image == image) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<CKLPLayoutImageTrackerItem> CKLPLayoutImageTrackerAssociation::TakeFirstImageItem() {
  // The test is on the kind alone, so a status box or file icon in front blocks the take even when
  // an image follows it.
  if (!FirstIsImage()) return nullptr;
  std::unique_ptr<CKLPLayoutImageTrackerItem> item = std::move(m_items.front());
  // The moved-from slot holds a null pointer, which the other methods would dereference, so it has
  // to be erased before anything else walks the list.
  m_items.erase(m_items.begin());
  return item;
}

void CKLPLayoutImageTrackerAssociation::InsertItemAtFront(std::unique_ptr<CKLPLayoutImageTrackerItem> item) {
  if (item) m_items.insert(m_items.begin(), std::move(item));
}

void CKLPLayoutImageTrackerAssociation::AppendItem(std::unique_ptr<CKLPLayoutImageTrackerItem> item) {
  if (item) m_items.push_back(std::move(item));
}

bool CKLPLayoutImageTrackerAssociation::FirstIsImage() const {
  return !m_items.empty() && m_items.front()->m_kind == CKLPLayoutImageTrackerItem::kImage;
}

bool CKLPLayoutImageTrackerAssociation::MoveImageToFront(const CKIPImage* image) {
  const int index = IndexOfImage(image);
  if (index < 0) return false;
  // Rotating only the range up to the image keeps the order of the others: with A B C D and index
  // 2 the result is C A B D. Index 0 changes nothing and still counts as success.
  std::rotate(m_items.begin(), m_items.begin() + index, m_items.begin() + index + 1);
  return true;
}

void CKLPLayoutImageTrackerAssociation::MoveStatusItemsTo(CKLPLayoutImageTracker* tracker, std::uint64_t tileId) {
  // Moving to the own tile must stop here: AddItem would insert into the very vector the loop
  // below is walking and invalidate its iterator.
  if (!tracker || tileId == m_tileId) return;
  for (auto it = m_items.begin(); it != m_items.end();) {
    if ((*it)->m_kind != CKLPLayoutImageTrackerItem::kStatus) {
      ++it;
      continue;
    }
    std::unique_ptr<CKLPLayoutImageTrackerItem> item = std::move(*it);
    // The iterator from erase already points at the next item, so this branch does not advance it.
    it = m_items.erase(it);
    // Each box goes to the front of the target, so several arrive in reverse: S1, S2 here become
    // S2, S1 there, ahead of what the target already had.
    tracker->AddItem(tileId, false, std::move(item), true);
  }
}

std::unique_ptr<CImageList> CKLPLayoutImageTrackerAssociation::CreateDragImageList(POINT* hotSpot) const {
  const CKLPLayoutImageTrackerItem* first = GetFirstItem();
  // Looks at the first item only; a tile with a status box in front yields no drag image even if
  // an image lies behind it.
  if (!first || !first->m_image) return nullptr;
  std::unique_ptr<CKIPImage> thumbnail(MakeThumbnailImage(first->m_image, kDragImageSize));
  if (!thumbnail) return nullptr;
  const int width = static_cast<int>(thumbnail->GetWidth()), height = static_cast<int>(thumbnail->GetHeight());
  auto list = std::make_unique<CImageList>();
  const UINT depth = thumbnail->GetBitsPerPixel() == 24 ? ILC_COLOR24 : ILC_COLOR8;
  // The image list keeps its own copy of the bitmap, so the thumbnail may be freed on return.
  // CLR_NONE means that no colour is masked out.
  if (!list->Create(width, height, depth, 1, 1) ||
      ImageList_AddMasked(*list, thumbnail->GetBitmapHandle(), CLR_NONE) < 0)
    return nullptr;
  // Written only on success, as the centre of the thumbnail: 128 by 96 gives 64, 48. On failure
  // the caller's point is untouched.
  if (hotSpot) *hotSpot = POINT{width / 2, height / 2};
  return list;
}

// Tracker ---------------------------------------------------------------------

CKLPLayoutImageTrackerAssociation* CKLPLayoutImageTracker::FindAssociation(std::uint64_t tileId) const {
  // At most one association exists per tile id, which AddItem and MovePrimaryImage keep by
  // searching before they append. The pointer returned survives growth of the vector, because the
  // associations are held by unique_ptr, but not removal of the tile.
  for (const auto& association : m_associations)
    if (association->GetTileId() == tileId) return association.get();
  return nullptr;
}

int CKLPLayoutImageTracker::GetTileItemCount(std::uint64_t tileId) const {
  const CKLPLayoutImageTrackerAssociation* association = FindAssociation(tileId);
  return association ? association->GetItemCount() : 0;
}

CKIPImage* CKLPLayoutImageTracker::GetTileImage(std::uint64_t tileId, bool primaryOnly) const {
  const CKLPLayoutImageTrackerAssociation* association = FindAssociation(tileId);
  if (!association) return nullptr;
  // For a status box followed by an image, primaryOnly gives null and the loop below gives the
  // image.
  if (primaryOnly) {
    const CKLPLayoutImageTrackerItem* first = association->GetFirstItem();
    return first ? first->m_image : nullptr;
  }
  for (int i = 0; i < association->GetItemCount(); ++i)
    if (CKIPImage* image = association->GetItem(i)->m_image) return image;
  return nullptr;
}

CKIPImage* CKLPLayoutImageTracker::GetSelectedTileImage(const CKLPLayout* layout, bool primaryOnly) const {
  const CKLPLayoutTile* tile = layout ? layout->GetFirstSelectedTile() : nullptr;
  return tile ? GetTileImage(tile->GetID(), primaryOnly) : nullptr;
}

int CKLPLayoutImageTracker::GetTileImages(std::uint64_t tileId, CArray<CKIPImage*>* images) const {
  const CKLPLayoutImageTrackerAssociation* association = FindAssociation(tileId);
  return association ? association->AppendImages(images) : 0;
}

bool CKLPLayoutImageTracker::TileHasPrimaryImage(std::uint64_t tileId) const {
  const CKLPLayoutImageTrackerAssociation* association = FindAssociation(tileId);
  const CKLPLayoutImageTrackerItem* first = association ? association->GetFirstItem() : nullptr;
  // Stricter than a pointer test: the first item must be of the image kind and have an image.
  return first && first->HoldsImage();
}

bool CKLPLayoutImageTracker::TileAtIndexHasImage(const CArray<CKLPLayoutTile*>* tiles, int index) const {
  if (!tiles || index < 0 || index >= tiles->GetSize() || !(*tiles)[index]) return false;
  return TileHasPrimaryImage((*tiles)[index]->GetID());
}

bool CKLPLayoutImageTracker::SelectedTileHasImage(const CKLPLayout* layout) const {
  const CKLPLayoutTile* tile = layout ? layout->GetFirstSelectedTile() : nullptr;
  return tile && TileHasPrimaryImage(tile->GetID());
}

bool CKLPLayoutImageTracker::TileFirstItemIsImage(std::uint64_t tileId) const {
  const CKLPLayoutImageTrackerAssociation* association = FindAssociation(tileId);
  // Tests the kind only, so an image item whose pointer is null passes here but fails
  // TileHasPrimaryImage.
  return association && association->FirstIsImage();
}

bool CKLPLayoutImageTracker::AllTilesHaveImages(const CArray<CKLPLayoutTile*>* tiles) const {
  // No array, like an empty one, counts as complete; a null tile within the array counts as
  // lacking an image.
  if (!tiles) return true;
  for (int i = 0; i < tiles->GetSize(); ++i) {
    const CKLPLayoutTile* tile = (*tiles)[i];
    const CKLPLayoutImageTrackerAssociation* association = tile ? FindAssociation(tile->GetID()) : nullptr;
    // An image anywhere in the list is enough, so a status box in front of it does not make the
    // tile incomplete.
    if (!association || !association->HasAnyImage(false)) return false;
  }
  return true;
}

int CKLPLayoutImageTracker::CountImages() const {
  int count = 0;
  // Counts items, so an image held by two items counts twice.
  for (const auto& association : m_associations) count += association->CountImages();
  return count;
}

CKLPLayoutImageTrackerAssociation* CKLPLayoutImageTracker::FindAssociationOfImage(const CKIPImage* image) const {
  for (const auto& association : m_associations)
    if (association->HasImage(image)) return association.get();
  return nullptr;
}

bool CKLPLayoutImageTracker::FindImageById(std::uint64_t imageId,
                                           CKLPLayoutImageTrackerAssociation** association) const {
  if (association) *association = nullptr;
  for (const auto& candidate : m_associations) {
    if (!candidate->HasImageWithId(imageId)) continue;
    if (association) *association = candidate.get();
    // The search ends at the first association that holds the id. When the image is there but not
    // in front, the result is false while the association is still filled in, so callers must
    // check that pointer to tell this from not found.
    return candidate->IsPrimaryImageId(imageId);
  }
  return false;
}

bool CKLPLayoutImageTracker::ReplaceImage(CKIPImage* oldImage, CKIPImage* newImage, bool owns,
                                          CKLPLayoutImageTrackerAssociation** association) {
  // Only the first holder is changed. It is reported through the out parameter, which becomes null
  // when no association holds the old image.
  CKLPLayoutImageTrackerAssociation* holder = FindAssociationOfImage(oldImage);
  if (association) *association = holder;
  return holder && holder->ReplaceImage(oldImage, newImage, owns);
}

bool CKLPLayoutImageTracker::SetPrimaryImage(std::uint64_t tileId, const CKIPImage* image) {
  CKLPLayoutImageTrackerAssociation* association = FindAssociation(tileId);
  // Reorders within the tile's own list; an image held by another tile is not fetched and gives
  // false.
  return association && association->MoveImageToFront(image);
}

void CKLPLayoutImageTracker::SetPrimaryImageText(std::uint64_t tileId, const char* text) {
  const CKLPLayoutImageTrackerAssociation* association = FindAssociation(tileId);
  // The caption goes to whatever item is first, a status box included.
  if (CKLPLayoutImageTrackerItem* first = association ? association->GetFirstItem() : nullptr)
    first->m_caption = text ? text : "";
}

CKLPLayoutImageTrackerAssociation* CKLPLayoutImageTracker::AddItem(std::uint64_t tileId, bool replaceAssociation,
                                                                   std::unique_ptr<CKLPLayoutImageTrackerItem> item,
                                                                   bool atFront) {
  CKLPLayoutImageTrackerAssociation* association = FindAssociation(tileId);
  // Replacing destroys the old association with its items and owned images, so pointers to them
  // die here. The new item must not refer to an image the old association owns.
  if (replaceAssociation || !association) {
    RemoveTile(tileId);
    association = AppendAssociation(tileId);
  }
  // A null item is ignored by both calls, but the association found or created above remains.
  if (atFront && association->GetItemCount() > 0)
    association->InsertItemAtFront(std::move(item));
  else
    association->AppendItem(std::move(item));
  return association;
}

CKLPLayoutImageTrackerAssociation* CKLPLayoutImageTracker::AddImage(std::uint64_t tileId, bool replaceAssociation,
                                                                    CKIPImage* image, bool owns,
                                                                    const char* caption, bool atFront) {
  return AddItem(tileId, replaceAssociation, MakeImageItem(image, owns, caption), atFront);
}

CKLPLayoutImageTrackerAssociation* CKLPLayoutImageTracker::AddItemAtTileIndex(
    const CArray<CKLPLayoutTile*>* tiles, int index, bool replaceAssociation,
    std::unique_ptr<CKLPLayoutImageTrackerItem> item, bool atFront) {
  // On a bad index the item, passed by value, is destroyed on return together with an image it
  // owns.
  if (!tiles || index < 0 || index >= tiles->GetSize() || !(*tiles)[index]) return nullptr;
  return AddItem((*tiles)[index]->GetID(), replaceAssociation, std::move(item), atFront);
}

CKLPLayoutImageTrackerAssociation* CKLPLayoutImageTracker::AddImageAtTileIndex(
    const CArray<CKLPLayoutTile*>* tiles, int index, bool replaceAssociation, CKIPImage* image, bool owns,
    const char* caption, bool atFront) {
  // Checked before any item is made, so on a bad index the image stays with the caller even when
  // owns is true.
  if (!tiles || index < 0 || index >= tiles->GetSize() || !(*tiles)[index]) return nullptr;
  return AddImage((*tiles)[index]->GetID(), replaceAssociation, image, owns, caption, atFront);
}

CKLPLayoutImageTrackerAssociation* CKLPLayoutImageTracker::AddStatusItem(std::uint64_t tileId,
                                                                         bool replaceAssociation,
                                                                         const char* statusText, COLORREF textColor,
                                                                         COLORREF fillColor, const char* caption,
                                                                         bool atFront) {
  auto item = std::make_unique<CKLPLayoutImageTrackerItem>();
  item->m_kind = CKLPLayoutImageTrackerItem::kStatus;
  item->m_statusText = statusText ? statusText : "";
  item->m_statusTextColor = textColor;
  item->m_statusFillColor = fillColor;
  item->m_caption = caption ? caption : "";
  return AddItem(tileId, replaceAssociation, std::move(item), atFront);
}

void CKLPLayoutImageTracker::SetTileStatus(std::uint64_t tileId, const char* statusText, COLORREF textColor,
                                           COLORREF fillColor) {
  const CKLPLayoutImageTrackerAssociation* association = FindAssociation(tileId);
  CKLPLayoutImageTrackerItem* first = association ? association->GetFirstItem() : nullptr;
  // A status box already in front is updated in place, keeping its caption, so repeated status
  // changes do not pile up boxes.
  if (first && first->m_kind == CKLPLayoutImageTrackerItem::kStatus) {
    first->m_statusText = statusText ? statusText : "";
    first->m_statusTextColor = textColor;
    first->m_statusFillColor = fillColor;
    return;
  }
  // Otherwise a new box goes in front and hides the tile's image without removing it.
  AddStatusItem(tileId, false, statusText, textColor, fillColor, "", true);
}

void CKLPLayoutImageTracker::SetSelectedTileStatus(const CKLPLayout* layout, const char* statusText,
                                                   COLORREF textColor, COLORREF fillColor) {
  if (const CKLPLayoutTile* tile = layout ? layout->GetFirstSelectedTile() : nullptr)
    SetTileStatus(tile->GetID(), statusText, textColor, fillColor);
}

void CKLPLayoutImageTracker::MoveStatusToSelectedTile(const CKLPLayout* layout) {
  const CKLPLayoutTile* tile = layout ? layout->GetFirstSelectedTile() : nullptr;
  // With no tile selected the status boxes stay where they are.
  if (!tile) return;
  const std::uint64_t target = tile->GetID();
  // Moving may append the target's association: walk by index.
  for (size_t i = 0; i < m_associations.size(); ++i)
    if (m_associations[i]->GetTileId() != target) m_associations[i]->MoveStatusItemsTo(this, target);
}

void CKLPLayoutImageTracker::RemoveAllStatusItems() {
  // Associations emptied by this stay in the tracker, so GetAssociationCount does not drop.
  for (const auto& association : m_associations) association->RemoveStatusItems();
}

bool CKLPLayoutImageTracker::MovePrimaryImage(std::uint64_t fromTileId, std::uint64_t toTileId) {
  CKLPLayoutImageTrackerAssociation* source = FindAssociation(fromTileId);
  if (!source) return false;
  // Taken before the target is looked up, so a source without an image in front fails without
  // creating a target association. What was second in the source becomes its first item.
  std::unique_ptr<CKLPLayoutImageTrackerItem> item = source->TakeFirstImageItem();
  if (!item) return false;
  CKLPLayoutImageTrackerAssociation* target = FindAssociation(toTileId);
  if (!target) target = AppendAssociation(toTileId);
  // When source and target are the same tile, the item returns to the front and the list is
  // unchanged.
  target->InsertItemAtFront(std::move(item));
  return true;
}

void CKLPLayoutImageTracker::RemoveTile(std::uint64_t tileId) {
  // Frees the tile's items and owned images; an unknown id is a no-op, which AddItem relies on for
  // new tiles.
  std::erase_if(m_associations, [tileId](const auto& association) { return association->GetTileId() == tileId; });
}

std::unique_ptr<CImageList> CKLPLayoutImageTracker::CreateDragImageList(std::uint64_t tileId, POINT* hotSpot) const {
  const CKLPLayoutImageTrackerAssociation* association = FindAssociation(tileId);
  return association ? association->CreateDragImageList(hotSpot) : nullptr;
}

CKLPLayoutImageTrackerAssociation* CKLPLayoutImageTracker::AppendAssociation(std::uint64_t tileId) {
  // Does no duplicate check; callers must first make sure that the tile has no association, or the
  // later one would never be found by id.
  m_associations.push_back(std::make_unique<CKLPLayoutImageTrackerAssociation>(tileId));
  return m_associations.back().get();
}

std::unique_ptr<CKLPLayoutImageTrackerItem> CKLPLayoutImageTracker::MakeImageItem(CKIPImage* image, bool owns,
                                                                                  const char* caption) {
  auto item = std::make_unique<CKLPLayoutImageTrackerItem>();
  item->m_kind = CKLPLayoutImageTrackerItem::kImage;
  item->m_image = image;
  // With owns set, the item deletes the image when it is reset or destroyed, so the caller must
  // not free it as well.
  item->m_ownsImage = owns ? 1 : 0;
  item->m_caption = caption ? caption : "";
  return item;
}
