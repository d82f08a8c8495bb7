// The items of a button strip and the pool of control ids its buttons
// carry: 64 slots, slot i giving id 1684 + i, so a strip's buttons answer
// to their own ids whatever command ids the caller picked. The list never
// starts with a separator nor holds two in a row, and holds at most 64
// items, separators included. It does not own the buttons.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

#include "controls/ButtonStripLayout.h"

class CKCTRLPButton;

struct _KCTRLPButtonContainerCmd {
  UINT controlId = 0;
  UINT inUse = 0;
};

struct _KCTRLPButtonContainerItem {
  CKCTRLPButton* button = nullptr;  // none: a separator
  UINT commandId = 0;
  _KCTRLPButtonContainerCmd* slot = nullptr;

  bool IsSeparator() const { return button == nullptr; }
};

class ButtonStripItems {
public:
  static constexpr int kCapacity = 64;
  static constexpr UINT kFirstControlId = 1684;

  ButtonStripItems() { FreeAllSlots(); }
  ButtonStripItems(const ButtonStripItems&) = delete;
  ButtonStripItems& operator=(const ButtonStripItems&) = delete;

  int GetCount() const { return static_cast<int>(m_items.size()); }
  bool IsFull() const { return GetCount() >= kCapacity; }
  const std::vector<_KCTRLPButtonContainerItem>& Items() const { return m_items; }
  const _KCTRLPButtonContainerCmd& Slot(int index) const { return m_slots[index]; }

  // All slots back to (1684 + i, free).
  void FreeAllSlots();
  // After FreeAllSlots: the slots of the buttons held stay theirs.
  void MarkSlotsOfItemsInUse();
  // Marks the first free slot in use; none when every slot is taken.
  _KCTRLPButtonContainerCmd* TakeSlot();
  void ReleaseSlot(_KCTRLPButtonContainerCmd* slot);

  void AppendButton(CKCTRLPButton* button, UINT commandId, _KCTRLPButtonContainerCmd* slot);
  // False, adding nothing, on an empty or full list or after a separator.
  bool AppendSeparator();
  // The last button item with that command id.
  CKCTRLPButton* FindButton(UINT commandId) const;
  // The button item whose slot carries the control id.
  const _KCTRLPButtonContainerItem* FindByControlId(UINT controlId) const;

  ButtonStripKinds Kinds() const;

private:
  std::vector<_KCTRLPButtonContainerItem> m_items;
  std::array<_KCTRLPButtonContainerCmd, kCapacity> m_slots;
};
