// The list of progressions the selection dialogs offer: every readable
// "*.Progression" file of the Bin folder, those used recently first, shown
// four at a time in a two-by-two grid of slots that scrolls by rows.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "controls/KCTRLPColorStatic.h"
#include "controls/KCTRLPToothControl_Progression.h"
#include "dental/KSPToothProgression.h"
#include "framework/Afx.h"


// A slot's chart: a click on it (press and release inside) is a command of
// its id to the dialog, as a button's is.
class ProgressionSlotChart : public CKCTRLPToothControl_HumanProgression {
public:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;

private:
  bool m_pressed = false;
};

// While one lives, the dialogs read their progressions from this folder in
// place of the Bin folder (tests give each case its own files).
class ProgressionFolderScope {
public:
  explicit ProgressionFolderScope(const char* folder);
  ~ProgressionFolderScope();
  ProgressionFolderScope(const ProgressionFolderScope&) = delete;
  ProgressionFolderScope& operator=(const ProgressionFolderScope&) = delete;

private:
  CString m_previous;
};

class ProgressionSlots {
public:
  static constexpr int kSlotCount = 4;

  ProgressionSlots();
  ~ProgressionSlots();
  ProgressionSlots(const ProgressionSlots&) = delete;
  ProgressionSlots& operator=(const ProgressionSlots&) = delete;

  // Subclasses the slot controls and the scroll bar of the dialog.
  void Attach(CWnd* dialog);
  // The fixed look of the slot charts for a patient's chart species, and the
  // label styles.
  void InitSlots(UINT teethSpecies);
  // The species every slot chart shows, redrawn.
  void SetSlotSpecies(UINT teethSpecies);

  // recent: progression names, most recent first.
  void LoadProgressions(const char* folder, const std::vector<CString>& recent);
  void SortProgressionsByRecentUse(const std::vector<CString>& recent);
  int FindProgressionByName(const char* name) const;
  void FreeProgressions();
  void SetUpScrollRange();
  void RefreshSlots();
  void FillSlot(CKCTRLPToothControl_Progression* chart, CKCTRLPColorStatic* nameLabel,
                CKCTRLPColorStatic* descriptionLabel, int index);
  void InitSlotChart(CKCTRLPToothControl_Progression* chart, UINT teethSpecies);
  void LayoutSlot(int slot, int left, int top, int right, int bottom);

  // The settings' recently used progressions, copied out under their lock.
  static std::vector<CString> RecentProgressions();
  // Puts the name first in the settings' recently used list.
  static void MarkRecentlyUsed(const char* name);
  // The Bin folder's progressions (see ProgressionFolderScope), the
  // recently used first.
  void LoadFromBinFolder();

  // The slot a command id names (0 to 3), or -1.
  static int SlotOfCommand(UINT id);
  // The progression a slot shows, or null for an empty slot.
  CKSPToothProgression* ProgressionInSlot(int slot) const;
  // One scroll-bar request (SB_ codes; others are ignored, false).
  bool Scroll(UINT code, int thumb);
  // One wheel notch: down for a delta of 0 or less.
  void ScrollByWheel(int delta);
  int GetCount() const { return static_cast<int>(m_progressions.size()); }
  const CKSPToothProgression* GetProgression(int index) const { return m_progressions[index].get(); }

  CScrollBar m_scrollBar;
  ProgressionSlotChart m_charts[kSlotCount];
  CKCTRLPColorStatic m_nameLabels[kSlotCount];
  CKCTRLPColorStatic m_descriptionLabels[kSlotCount];
  // Never loaded; every chart shows it while its slot is empty.
  CKSPToothProgression m_emptyProgression;

private:
  void SetPosition(int position);
  void UpdateArrows();

  std::vector<std::unique_ptr<CKSPToothProgression>> m_progressions;
};
