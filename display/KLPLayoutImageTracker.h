// What each tile of a layout shows while a progression is captured: per tile
// id an ordered list of items (images, file icons, status boxes), the first
// of which the tile shows. Kept apart from the layout; the capture dialog
// fills it, the drawer paints from it and the view moves images with it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/CImageList.h"
#include "framework/CString.h"
#include "framework/Collections.h"

class CKIPImage;
class CKLPLayout;
class CKLPLayoutTile;
class CKLPLayoutImageTracker;

class CKLPLayoutImageTrackerItem {
public:
  enum : std::uint32_t { kNone = 0, kImage = 1, kFileIcon = 2, kStatus = 3 };

  CKLPLayoutImageTrackerItem() = default;
  ~CKLPLayoutImageTrackerItem() { Reset(); }
  CKLPLayoutImageTrackerItem(const CKLPLayoutImageTrackerItem&) = delete;
  CKLPLayoutImageTrackerItem& operator=(const CKLPLayoutImageTrackerItem&) = delete;

  // Frees an owned image and the icon; the caption stays.
  void Reset();
  bool HoldsImage() const { return m_kind == kImage && m_image != nullptr; }

  std::uint32_t m_kind = kNone;
  CKIPImage* m_image = nullptr;
  std::uint8_t m_ownsImage = 0;
  CString m_filePath;
  HICON m_icon = nullptr;  // fetched on first paint
  CString m_statusText;
  COLORREF m_statusTextColor = 0;
  COLORREF m_statusFillColor = 0xC0C0C0;
  CString m_caption;
};

class CKLPLayoutImageTrackerAssociation {
public:
  explicit CKLPLayoutImageTrackerAssociation(std::uint64_t tileId) : m_tileId(tileId) {}

  std::uint64_t GetTileId() const { return m_tileId; }
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  CKLPLayoutImageTrackerItem* GetItem(int index) const;
  CKLPLayoutImageTrackerItem* GetFirstItem() const { return GetItem(0); }

  // The number of items left.
  int RemoveStatusItems();
  bool HasImage(const CKIPImage* image) const;
  bool HasImageWithId(std::uint64_t id) const;
  bool IsPrimaryImageId(std::uint64_t id) const;
  // Replacing an image by itself only changes who owns it.
  bool ReplaceImage(CKIPImage* oldImage, CKIPImage* newImage, bool owns);
  bool HasAnyImage(bool primaryOnly) const;
  int CountImages() const;
  int AppendImages(CArray<CKIPImage*>* images) const;
  int IndexOfImage(const CKIPImage* image) const;
  // The first item when it is an image, now the caller's; else null.
  std::unique_ptr<CKLPLayoutImageTrackerItem> TakeFirstImageItem();
  void InsertItemAtFront(std::unique_ptr<CKLPLayoutImageTrackerItem> item);
  void AppendItem(std::unique_ptr<CKLPLayoutImageTrackerItem> item);
  bool FirstIsImage() const;
  bool MoveImageToFront(const CKIPImage* image);
  void MoveStatusItemsTo(CKLPLayoutImageTracker* tracker, std::uint64_t tileId);
  // The first image reduced to 128 pixels; the caller owns the list.
  std::unique_ptr<CImageList> CreateDragImageList(POINT* hotSpot) const;

private:
  std::uint64_t m_tileId;
  std::vector<std::unique_ptr<CKLPLayoutImageTrackerItem>> m_items;  // display order
};

class CKLPLayoutImageTracker {
public:
  CKLPLayoutImageTracker() = default;
  CKLPLayoutImageTracker(const CKLPLayoutImageTracker&) = delete;
  CKLPLayoutImageTracker& operator=(const CKLPLayoutImageTracker&) = delete;

  CKLPLayoutImageTrackerAssociation* FindAssociation(std::uint64_t tileId) const;
  int GetAssociationCount() const { return static_cast<int>(m_associations.size()); }
  int GetTileItemCount(std::uint64_t tileId) const;
  CKIPImage* GetTileImage(std::uint64_t tileId, bool primaryOnly) const;
  CKIPImage* GetSelectedTileImage(const CKLPLayout* layout, bool primaryOnly) const;
  int GetTileImages(std::uint64_t tileId, CArray<CKIPImage*>* images) const;
  bool TileHasPrimaryImage(std::uint64_t tileId) const;
  bool TileAtIndexHasImage(const CArray<CKLPLayoutTile*>* tiles, int index) const;
  bool SelectedTileHasImage(const CKLPLayout* layout) const;
  bool TileFirstItemIsImage(std::uint64_t tileId) const;
  bool AllTilesHaveImages(const CArray<CKLPLayoutTile*>* tiles) const;
  int CountImages() const;
  CKLPLayoutImageTrackerAssociation* FindAssociationOfImage(const CKIPImage* image) const;
  // True only when the image found is its association's primary image.
  bool FindImageById(std::uint64_t imageId, CKLPLayoutImageTrackerAssociation** association) const;
  bool ReplaceImage(CKIPImage* oldImage, CKIPImage* newImage, bool owns,
                    CKLPLayoutImageTrackerAssociation** association);
  bool SetPrimaryImage(std::uint64_t tileId, const CKIPImage* image);
  void SetPrimaryImageText(std::uint64_t tileId, const char* text);

  CKLPLayoutImageTrackerAssociation* AddItem(std::uint64_t tileId, bool replaceAssociation,
                                             std::unique_ptr<CKLPLayoutImageTrackerItem> item, bool atFront);
  CKLPLayoutImageTrackerAssociation* AddImage(std::uint64_t tileId, bool replaceAssociation, CKIPImage* image,
                                              bool owns, const char* caption, bool atFront);
  CKLPLayoutImageTrackerAssociation* AddItemAtTileIndex(const CArray<CKLPLayoutTile*>* tiles, int index,
                                                        bool replaceAssociation,
                                                        std::unique_ptr<CKLPLayoutImageTrackerItem> item,
                                                        bool atFront);
  CKLPLayoutImageTrackerAssociation* AddImageAtTileIndex(const CArray<CKLPLayoutTile*>* tiles, int index,
                                                         bool replaceAssociation, CKIPImage* image, bool owns,
                                                         const char* caption, bool atFront);
  CKLPLayoutImageTrackerAssociation* AddStatusItem(std::uint64_t tileId, bool replaceAssociation,
                                                   const char* statusText, COLORREF textColor,
                                                   COLORREF fillColor, const char* caption, bool atFront);
  void SetTileStatus(std::uint64_t tileId, const char* statusText, COLORREF textColor, COLORREF fillColor);
  void SetSelectedTileStatus(const CKLPLayout* layout, const char* statusText, COLORREF textColor,
                             COLORREF fillColor);
  // The status boxes follow the selection.
  void MoveStatusToSelectedTile(const CKLPLayout* layout);
  void RemoveAllStatusItems();
  // The source's primary image becomes the target's.
  bool MovePrimaryImage(std::uint64_t fromTileId, std::uint64_t toTileId);
  void RemoveTile(std::uint64_t tileId);
  void RemoveAll() { m_associations.clear(); }
  std::unique_ptr<CImageList> CreateDragImageList(std::uint64_t tileId, POINT* hotSpot) const;

private:
  CKLPLayoutImageTrackerAssociation* AppendAssociation(std::uint64_t tileId);
  static std::unique_ptr<CKLPLayoutImageTrackerItem> MakeImageItem(CKIPImage* image, bool owns, const char* caption);

  std::vector<std::unique_ptr<CKLPLayoutImageTrackerAssociation>> m_associations;
};
