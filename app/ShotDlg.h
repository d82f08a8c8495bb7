// The teeth and the sensor orientation of one shot of a multi-shot
// definition.
#pragma once

#include <windows.h>

#include <cstdint>

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPColorStatic.h"
#include "controls/KCTRLPToothSelectionControl.h"
#include "dental/KSPToothProgressionEntry.h"
#include "dental/TeethDefinitionSet.h"
#include "framework/Afx.h"

class CShotDlg : public CDialog {
public:
  explicit CShotDlg(CWnd* parent = nullptr);
  ~CShotDlg() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  // Takes the orientation and the chart's species; a shot for given teeth
  // without a tooth is refused and the dialog stays.
  void OnOK() override;

  // In: the shot to edit (all zero for a new one); after IDOK: the edited shot.
  _KSPToothProgressionEntry m_shot;
  // In: the shot's index, shown as index + 1.
  std::uint32_t m_nShotIndex = 0;

  CKCTRLPButtonWithHelp m_optionsButton;
  CKCTRLPColorStatic m_teethLabel;
  CKCTRLPColorStatic m_orientationLabel;
  CComboBox m_orientationCombo;
  CKCTRLPColorStatic m_title;
  CKCTRLPButtonWithHelp m_okButton;
  CKCTRLPButtonWithHelp m_cancelButton;
  CKCTRLPToothControl_Human m_chart;

private:
  void FillOrientations();
  void ShowToothChartOptions();

  // The chart keeps its marks in the records of its own copy.
  TeethDefinitionSet m_teethDefinitions;
};

// The OK, Cancel and tooth-chart options buttons of both shot dialogs.
void StyleShotDialogButtons(CKCTRLPButtonWithHelp* ok, CKCTRLPButtonWithHelp* cancel,
                            CKCTRLPButtonWithHelp* options);
