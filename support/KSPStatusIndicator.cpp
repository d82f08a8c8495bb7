/*
 * Holds the progress state of six slots in one global core and tells the attached display manager
 * about each accepted change. A CKSPStatusIndicator keeps only a slot index and forwards to the
 * core, and the plain callbacks do the same for a fixed slot. The setters write the slot before
 * they notify, so a manager that reads the slot back sees the new values. An index outside the
 * slots makes the core's calls do nothing, which is how an indicator without a slot stays
 * harmless.
 */
#include "support/KSPStatusIndicator.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "support/InitOrder.h"
#include "support/KSPStatusDisplayManager.h"

CKSPStatusIndicatorCore GlobalStatusIndicatorCore SEVRIN_INIT_ORDER(kInitOrderStatusDisplay);

namespace {

// Texts longer than 255 characters are cut: one of 300 keeps its first 255, and the terminator
// lands in field[255]. Null gives an empty text.
void CopySlotText(char (&field)[256], const char* text) {
  size_t length = text ? strnlen(text, sizeof field - 1) : 0;
  if (length) memcpy(field, text, length);
  field[length] = '\0';
}

}  // namespace

UINT CKSPStatusIndicatorCore::OpenSlot(const char* text, double maximum, uint32_t userValue) {
  if (!m_enabled) return kNoStatusSlot;
  for (UINT index = 0; index < kStatusSlotCount; ++index) {
    KSPStatusSlot& slot = m_slots[index];
    if (slot.inUse) continue;
    // Claimed before StartSlot notifies the manager, which then finds the slot open. The colours
    // are set again because CloseSlot leaves the last user's values behind.
    slot.inUse = 1;
    slot.color = 0xFF0000;
    slot.backColor = 0xFFFFFF;
    slot.userValue = userValue;
    StartSlot(index, text, maximum);
    return index;
  }
  return kNoStatusSlot;
}

// Also restarts a slot in mid-use: text, maximum and progress are reset, while colours and
// userValue stay.
void CKSPStatusIndicatorCore::StartSlot(UINT index, const char* text, double maximum) {
  if (!Usable(index)) return;
  KSPStatusSlot& slot = m_slots[index];
  CopySlotText(slot.text, text);
  slot.maximum = maximum;
  slot.current = 0.0;
  slot.previous = 0.0;
  NotifyDisplayManager(index, true);
}

CString CKSPStatusIndicatorCore::SetSlotText(UINT index, const char* text) {
  if (!Usable(index)) return CString();
  CString previous = m_slots[index].text;
  CopySlotText(m_slots[index].text, text);
  NotifyDisplayManager(index, true);
  return previous;
}

COLORREF CKSPStatusIndicatorCore::SetSlotColor(UINT index, COLORREF color) {
  if (!Usable(index)) return 0;
  COLORREF previous = std::exchange(m_slots[index].color, color);
  NotifyDisplayManager(index, false);
  return previous;
}

COLORREF CKSPStatusIndicatorCore::SetSlotBackColor(UINT index, COLORREF color) {
  if (!Usable(index)) return 0;
  COLORREF previous = std::exchange(m_slots[index].backColor, color);
  NotifyDisplayManager(index, false);
  return previous;
}

void CKSPStatusIndicatorCore::SetSlotProgress(UINT index, double value) {
  if (!Usable(index)) return;
  KSPStatusSlot& slot = m_slots[index];
  double fraction = value / slot.maximum;
  bool backToStart = fraction == 0.0 && slot.previous != 0.0;
  // The comparisons are negated so that NaN, as from 0 / 0, is dropped too. With maximum 200 and
  // current 0.25, a value of 51 (0.255) is dropped and 53 (0.265) passes. A fraction of 1.0 or
  // more passes whatever the step, so the end is shown even after a last change below it. A
  // smaller nonzero fraction is dropped.
  if (!backToStart && !(fraction >= slot.current + m_redrawStep) && !(fraction >= 1.0)) return;
  slot.previous = slot.current;
  slot.current = std::min(fraction, 1.0);
  NotifyDisplayManager(index, false);
}

// Works on a disabled core as well, unlike the setters. The slot's text and fractions stay until
// it is started again.
void CKSPStatusIndicatorCore::CloseSlot(UINT index) {
  if (index >= kStatusSlotCount) return;
  m_slots[index].inUse = 0;
  if (m_manager) m_manager->HideBar(index);
}

KSPStatusSlot* CKSPStatusIndicatorCore::GetSlot(UINT index) {
  return index < kStatusSlotCount ? &m_slots[index] : nullptr;
}

CKSPStatusDisplayManagerBase* CKSPStatusIndicatorCore::SetDisplayManager(CKSPStatusDisplayManagerBase* manager) {
  CKSPStatusDisplayManagerBase* previous = m_manager;
  // The old manager drops its bars while it is still attached. The new one is not called here; it
  // first hears of an open slot at that slot's next change or close.
  if (previous) previous->DestroyAllBars();
  m_manager = manager;
  return previous;
}

void CKSPStatusIndicatorCore::NotifyDisplayManager(UINT index, bool textChanged) {
  if (Usable(index) && m_manager) m_manager->UpdateBar(index, textChanged);
}

namespace {

// The callback type carries no context argument, so the slot number is compiled into a separate
// function per slot.
template <UINT Slot>
void SlotProgress(double fraction) {
  GlobalStatusIndicatorCore.SetSlotProgress(Slot, fraction);
}

void NoProgress(double) {}

}  // namespace

void StatusSlotProgressCallback(double fraction) { SlotProgress<0>(fraction); }

// An index of 5 gives SlotProgress<5>; -1 and 6 give NoProgress, so the result can be called
// without a null check. The table must grow with kStatusSlotCount, or the added entries would be
// null.
StatusProgressCallback GetStatusSlotProgressCallback(int index) {
  static const StatusProgressCallback callbacks[kStatusSlotCount] = {
      StatusSlotProgressCallback, SlotProgress<1>, SlotProgress<2>,
      SlotProgress<3>,            SlotProgress<4>, SlotProgress<5>};
  return index >= 0 && index < static_cast<int>(kStatusSlotCount) ? callbacks[index] : NoProgress;
}

CKSPStatusIndicator::CKSPStatusIndicator(const char* text, double maximum, uint32_t userValue)
    : m_index(GlobalStatusIndicatorCore.OpenSlot(text, maximum, userValue)) {}

CKSPStatusIndicator::~CKSPStatusIndicator() { Close(); }

CString CKSPStatusIndicator::SetText(const char* text) { return GlobalStatusIndicatorCore.SetSlotText(m_index, text); }

void CKSPStatusIndicator::SetTextFormatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CString text = FormatStringV(format ? format : "", args);
  va_end(args);
  SetText(text);
}

COLORREF CKSPStatusIndicator::SetColor(COLORREF color) {
  return GlobalStatusIndicatorCore.SetSlotColor(m_index, color);
}

COLORREF CKSPStatusIndicator::SetBackColor(COLORREF color) {
  return GlobalStatusIndicatorCore.SetSlotBackColor(m_index, color);
}

// The narrower overloads end in the virtual double version, so overriding that one reaches them
// all.
void CKSPStatusIndicator::SetProgress(float value) { SetProgress(static_cast<double>(value)); }
void CKSPStatusIndicator::SetProgress(int value) { SetProgress(static_cast<double>(value)); }
void CKSPStatusIndicator::SetProgress(unsigned int value) { SetProgress(static_cast<double>(value)); }
void CKSPStatusIndicator::SetProgress(double value) { GlobalStatusIndicatorCore.SetSlotProgress(m_index, value); }

void CKSPStatusIndicator::Close() {
  // Forget the index, or a second close would free a slot someone else has
  // opened since.
  GlobalStatusIndicatorCore.CloseSlot(std::exchange(m_index, kNoStatusSlot));
}

void CKSPStatusIndicator::Start() { Start("", 1.0); }
void CKSPStatusIndicator::Start(const char* text) { Start(text, 1.0); }
void CKSPStatusIndicator::Start(const char* text, int maximum) { Start(text, static_cast<double>(maximum)); }
void CKSPStatusIndicator::Start(const char* text, unsigned int maximum) { Start(text, static_cast<double>(maximum)); }
void CKSPStatusIndicator::Start(const char* text, double maximum) {
  GlobalStatusIndicatorCore.StartSlot(m_index, text, maximum);
}
