// Shows one captured image in the image viewer, maximised.
#pragma once

#include <windows.h>

#include "controls/KCTRLPButtonWithHelp.h"
#include "display/KIPImageViewerControl.h"
#include "framework/Afx.h"

class CKxDicomImageWrapper;

class CImageViewDlg : public CDialog {
public:
  explicit CImageViewDlg(CWnd* parent = nullptr);
  ~CImageViewDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSizing(UINT edge, RECT* rect) override;

  // In: the image to show (the caller keeps it); null shows nothing.
  CKxDicomImageWrapper* m_pImageWrapper = nullptr;
  CKCTRLPButtonWithHelp m_doneButton;
  CKIPImageViewerControl m_viewer;
  RECT m_initialRect{};

private:
  void Layout();
};
