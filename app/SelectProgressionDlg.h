// Lists the progressions that can run and gives the file of the one chosen.
#pragma once

#include <windows.h>

#include "app/ProgressionSlots.h"
#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPColorStatic.h"
#include "controls/KCTRLPGraphicButtonListCtrl.h"
#include "framework/Afx.h"

class CSelectProgressionDlg : public CDialog {
public:
  // The slot charts show the patient's chart species (callers pass the
  // teeth species of the current patient).
  explicit CSelectProgressionDlg(CWnd* parent = nullptr, UINT teethSpecies = 0);
  ~CSelectProgressionDlg() override;

  BOOL OnInitDialog() override;
  void OnDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSizing(UINT edge, RECT* rect) override;
  void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
  // Enter chooses nothing.
  void OnOK() override;

  // After IDOK: the full path of the chosen progression file.
  CString m_strProgressionFile;
  ProgressionSlots m_slots;
  CKCTRLPGraphicButtonListCtrl m_buttonList;
  CKCTRLPColorStatic m_caption;
  RECT m_initialRect{};

private:
  void LoadProgressions();
  void ChooseSlot(int slot);
  void LaunchProgressionEditor();
  void Layout();

  UINT m_teethSpecies = 0;
};
