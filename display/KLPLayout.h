// A progression as a layout: tiles placed roughly where their teeth are.
// Owns its tiles; the array order is the display and hit order.
#pragma once

#include <windows.h>

#include <cstdint>

#include "display/KLPLayoutTile.h"
#include "framework/CString.h"
#include "framework/Collections.h"

class CKSPCellLayout;

class CKLPLayout {
public:
  CKLPLayout() = default;
  ~CKLPLayout();
  CKLPLayout(const CKLPLayout&) = delete;
  CKLPLayout& operator=(const CKLPLayout&) = delete;

  // Deletes the tiles and resets the values; the focus index stays.
  void Clear();

  int GetTileCount() const { return m_tiles.GetSize(); }
  // Null for an index out of range.
  CKLPLayoutTile* GetTile(int index) const;
  const CArray<CKLPLayoutTile*>& GetTiles() const { return m_tiles; }

  CKLPLayoutTile* AddTile(int x, int y, int width, int height);
  CKLPLayoutTile* AddTileRect(int left, int top, int right, int bottom);
  CKLPLayoutTile* AddTileCopy(const CKLPLayoutTile* source, int x, int y, int width, int height);
  CKLPLayoutTile* AddTileCopyAtRight(const CKLPLayoutTile* source);
  CKLPLayoutTile* AddTileCopyAtRight(const CKLPLayoutTile* source, int width, int height);
  bool RemoveTileAt(int index);
  bool RemoveTile(CKLPLayoutTile* tile);
  bool MoveTile(int index, int newIndex);
  bool MoveTile(CKLPLayoutTile* tile, int newIndex);
  int IndexOfTile(const CKLPLayoutTile* tile) const;

  // Union of the tile rectangles; all zero without tiles.
  RECT GetBounds() const;
  // Moves the tiles so that the bounds start at (0, 0).
  void Normalize();
  void SetModalityOfAllTiles(const char* modality);

  int ClearSelection();
  void SelectAll();
  bool SelectTile(int index, bool clearOthers);
  bool SelectTile(CKLPLayoutTile* tile, bool clearOthers);
  void SelectTilesInRect(const RECT& rect, bool clearOthers);
  bool ToggleTile(int index);
  bool ToggleTile(CKLPLayoutTile* tile);
  void ToggleTilesInRect(const RECT& rect);
  int CountSelected() const;
  CKLPLayoutTile* GetFirstSelectedTile() const;
  int GetFirstSelectedIndex() const;
  // Corrects a stale focus to the first selected tile (or -1) and keeps it.
  int GetFocusIndex();
  void RemoveSelectedTiles();
  bool SelectFirstTile();
  bool SelectLastTile();

  // Neighbours for arrow keys, as the cell layout finds them over the tile
  // rectangles. Without a tile, above and left give the last tile, below and
  // right the first.
  CKLPLayoutTile* FindTileAbove(const CKLPLayoutTile* tile) const;
  CKLPLayoutTile* FindTileBelow(const CKLPLayoutTile* tile) const;
  CKLPLayoutTile* FindTileLeft(const CKLPLayoutTile* tile) const;
  CKLPLayoutTile* FindTileRight(const CKLPLayoutTile* tile) const;
  // The neighbour becomes the only selected tile; without a tile the last one does.
  bool SelectTileAbove(const CKLPLayoutTile* tile);
  bool SelectTileBelow(const CKLPLayoutTile* tile);
  bool SelectTileLeft(const CKLPLayoutTile* tile);
  bool SelectTileRight(const CKLPLayoutTile* tile);
  bool MoveSelectionUp() { return SelectTileAbove(GetFirstSelectedTile()); }
  bool MoveSelectionDown() { return SelectTileBelow(GetFirstSelectedTile()); }
  bool MoveSelectionLeft() { return SelectTileLeft(GetFirstSelectedTile()); }
  bool MoveSelectionRight() { return SelectTileRight(GetFirstSelectedTile()); }

  // Every tile rectangle, in array order, as a cell.
  void AddTileRectsToCellLayout(CKSPCellLayout* cells) const;

  // A tile matches when every given criterion holds; an empty modality, a
  // zero attribute and a zero mask are not given.
  CKLPLayoutTile* FindMatchingTile(const char* modality, std::uint32_t attributeB, std::uint32_t attributeA,
                                   std::uint64_t permanentMask, std::uint64_t deciduousMask) const;
  int FindMatchingTiles(CArray<CKLPLayoutTile*>* matches, const char* modality, std::uint32_t attributeB,
                        std::uint32_t attributeA, std::uint64_t permanentMask, std::uint64_t deciduousMask) const;
  // An exact match, relaxing the attributes; else the tile scoring best on
  // the criteria, the teeth counting when similar to at least the threshold.
  CKLPLayoutTile* FindBestMatchingTile(const char* modality, std::uint32_t attributeB, std::uint32_t attributeA,
                                       std::uint64_t permanentMask, std::uint64_t deciduousMask,
                                       double threshold) const;

  // Only initialised and cleared; the view paints in the background colour.
  CString m_text1;
  CString m_text2;
  std::uint32_t m_value1 = 0;
  COLORREF m_backgroundColor = 0;
  CString m_text3;
  CString m_text4;
  std::uint32_t m_values[4] = {};
  CString m_text5;
  std::uint8_t m_flag = 0;

private:
  enum class Direction { Above, Below, Left, Right };
  CKLPLayoutTile* FindNeighbour(const CKLPLayoutTile* tile, Direction direction) const;
  bool SelectNeighbour(const CKLPLayoutTile* tile, Direction direction);
  bool IsValidIndex(int index) const { return index >= 0 && index < m_tiles.GetSize(); }

  CArray<CKLPLayoutTile*> m_tiles;  // owned
  std::uint64_t m_nextId = 1;
  int m_focusIndex = -1;
};
