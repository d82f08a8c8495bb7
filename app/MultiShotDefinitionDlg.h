// The shots a "Prompt user for shots to be taken" entry stands for, asked
// of the user when the progression starts.
#pragma once

#include <windows.h>

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPGraphicButtonListCtrl.h"
#include "controls/KCTRLPToothControl_Progression.h"
#include "dental/KSPToothProgression.h"
#include "dental/TeethDefinitionSet.h"
#include "dental/TeethSet.h"
#include "framework/Afx.h"
#include "framework/CImageList.h"

// Runs the multi-shot definition dialog (no parent) on shots, which holds
// the shots to start from; on IDOK it holds the shots the user defined, on
// IDCANCEL it is unchanged.
INT_PTR RunMultiShotDefinitionDialog(CKSPToothProgression* shots);

// The chart's notifications to the dialog (message kShotChartMessage,
// wParam the code).
constexpr UINT kShotChartMessage = 0x464;
enum ShotChartCode : WPARAM {
  kShotChartMarkerPicked = 0,  // lParam: the shot's index
  kShotChartEditRequest = 1,
  kShotChartTeethMarked = 2,
};

class CMultiShotDefinitionDlg : public CDialog {
public:
  explicit CMultiShotDefinitionDlg(CWnd* parent = nullptr);
  ~CMultiShotDefinitionDlg() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSizing(UINT edge, RECT* rect) override;
  // Ends only with at least one shot.
  void OnOK() override;

  // In: the shots to start from; out: the shots defined, in capture order.
  CKSPToothProgression m_shots;

  CKCTRLPButtonWithHelp m_optionsButton;
  CKCTRLPButtonWithHelp m_okButton;
  CKCTRLPButtonWithHelp m_cancelButton;
  CKCTRLPGraphicButtonListCtrl m_buttonList;
  CListCtrl m_shotList;
  CKCTRLPToothControl_HumanProgression m_chart;
  RECT m_initialRect{};
  CImageList m_smallIcons;
  // Only the chart type is ever set: shots made from the chart carry it.
  TeethSet m_chartTeeth;

private:
  void AddButtonListEntries();
  void InsertColumns();
  void RefreshShots(bool select, int index);
  void ShowChartDentition();
  // The index of the selected shot, or -1 (also for the placeholder).
  int SelectedShot();
  void UpdateButtonsAndHighlight();
  void AddShot();
  void EditSelectedShot();
  void DeleteSelectedShot();
  void MoveSelectedShot(bool up);
  void SelectShotOfMarker(LPARAM index);
  void AddShotForMarkedTeeth();
  void ShowToothChartOptions();
  void Layout();

  TeethDefinitionSet m_teethDefinitions;
};
