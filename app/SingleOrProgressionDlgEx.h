// The teeth of one single image on a chart, or a progression from the list
// below it, in one dialog.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/ProgressionSlots.h"
#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPCheckBox.h"
#include "controls/KCTRLPColorStatic.h"
#include "controls/KCTRLPDialog.h"
#include "controls/KCTRLPToothSelectionControl.h"
#include "dental/TeethDefinitionSet.h"
#include "dental/TeethSet.h"
#include "support/KWPControlPositionList.h"

class CSingleOrProgressionDlgEx : public CKCTRLPDialog {
public:
  // teethSpecies: the chart species of the current patient.
  explicit CSingleOrProgressionDlgEx(CWnd* parent = nullptr, UINT teethSpecies = 0);
  ~CSingleOrProgressionDlgEx() override;

  BOOL OnInitDialog() override;
  void OnDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
  // Enter chooses nothing.
  void OnOK() override;

  // After IDOK: 1 a single image of the masks' teeth on a chart of
  // m_chartType, 2 the progression of m_strProgressionFile.
  UINT m_nCaptureChoice = 1;
  std::uint64_t m_permanentMask = 0;
  std::uint64_t m_deciduousMask = 0;
  UINT m_chartType = 0;
  CString m_strProgressionFile;

  CKCTRLPButtonWithHelp m_cancelButton;
  CKCTRLPColorStatic m_caption;
  CKCTRLPCheckBox m_showLayoutsCheck;
  CKCTRLPButtonWithHelp m_optionsButton;
  CKCTRLPToothControl_Human m_chart;
  ProgressionSlots m_slots;
  CKWPControlPositionList m_positions;
  TeethSet m_chartTeeth;
  TeethDefinitionSet m_teethDefinitions;

private:
  LRESULT OnTeethConfirmed(WPARAM wParam);
  void ChooseSlot(int slot);
  void ShowToothChartOptions();
  void Layout();
};
