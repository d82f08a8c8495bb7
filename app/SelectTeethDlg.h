// Asks for the teeth of the image about to be captured.
#pragma once

#include <windows.h>

#include <cstdint>

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPToothSelectionControl.h"
#include "dental/TeethDefinitionSet.h"
#include "dental/TeethSet.h"
#include "framework/Afx.h"

class CSelectTeethDlg : public CDialog {
public:
  explicit CSelectTeethDlg(CWnd* parent = nullptr);
  ~CSelectTeethDlg() override;

  BOOL OnInitDialog() override;
  void OnDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSizing(UINT edge, RECT* rect) override;
  // Enter chooses nothing: the teeth are confirmed on the chart.
  void OnOK() override;

  // In: the teeth preselected and the chart species; after IDOK: the teeth
  // of the dentition shown (the other mask zero) and the chart's species.
  std::uint64_t m_permanentMask = 0;
  std::uint64_t m_deciduousMask = 0;
  UINT m_chartType = 0;

  CKCTRLPButtonWithHelp m_optionsButton;
  CKCTRLPButtonWithHelp m_cancelButton;
  CKCTRLPToothControl_Human m_chart;
  RECT m_initialRect{};
  TeethSet m_chartTeeth;

private:
  LRESULT OnTeethConfirmed(WPARAM wParam);
  void ShowToothChartOptions();
  void Layout();

  // The chart's own copy of the definitions: the dialog may run on the
  // capture worker while the interface thread uses the global set.
  TeethDefinitionSet m_teethDefinitions;
};
