/*
 * Keeps a strip's items in display order beside a fixed pool of control-id slots. Items only point
 * into the pool, so a caller takes a slot first and then appends the button with it. Releasing a
 * slot leaves its item in the list, and resetting the pool must be followed by marking the held
 * slots again, or TakeSlot would hand out an id still in use.
 */
#include "controls/ButtonStripItems.h"

void ButtonStripItems::FreeAllSlots() {
  for (int i = 0; i < kCapacity; ++i) m_slots[i] = {kFirstControlId + static_cast<UINT>(i), 0};
}

void ButtonStripItems::MarkSlotsOfItemsInUse() {
  for (const auto& item : m_items) {
    // A button may have been appended without a slot, and separators have none.
    if (item.slot) item.slot->inUse = 1;
  }
}

_KCTRLPButtonContainerCmd* ButtonStripItems::TakeSlot() {
  for (auto& slot : m_slots) {
    if (slot.inUse) continue;
    slot.inUse = 1;
    return &slot;
  }
  return nullptr;
}

void ButtonStripItems::ReleaseSlot(_KCTRLPButtonContainerCmd* slot) {
  if (slot) slot->inUse = 0;
}

void ButtonStripItems::AppendButton(CKCTRLPButton* button, UINT commandId, _KCTRLPButtonContainerCmd* slot) {
  m_items.push_back({button, commandId, slot});
}

bool ButtonStripItems::AppendSeparator() {
  if (m_items.empty() || IsFull() || m_items.back().IsSeparator()) return false;
  // The default item has a null button, which is what makes it a separator.
  m_items.push_back({});
  return true;
}

CKCTRLPButton* ButtonStripItems::FindButton(UINT commandId) const {
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
    if (!it->IsSeparator() && it->commandId == commandId) return it->button;
  }
  return nullptr;
}

const _KCTRLPButtonContainerItem* ButtonStripItems::FindByControlId(UINT controlId) const {
  for (const auto& item : m_items) {
    if (!item.IsSeparator() && item.slot && item.slot->controlId == controlId) return &item;
  }
  return nullptr;
}

ButtonStripKinds ButtonStripItems::Kinds() const {
  ButtonStripKinds kinds;
  kinds.reserve(m_items.size());
  for (const auto& item : m_items) kinds.push_back(item.IsSeparator());
  return kinds;
}
