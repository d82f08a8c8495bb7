// Shows a row of thumbnails and lets the user pick one image.
#pragma once

#include <windows.h>

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPColorStatic.h"
#include "display/KIPThumbnailCtrl.h"
#include "framework/Afx.h"
#include "framework/Collections.h"

class CKxDicomImageWrapper;

class CImageSelectionDlg : public CDialog {
public:
  explicit CImageSelectionDlg(CWnd* parent = nullptr);
  ~CImageSelectionDlg() override;

  BOOL OnInitDialog() override;
  void OnDestroy() override;
  void OnOK() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;

  // In: the images to choose from (the caller keeps them).
  CArray<CKxDicomImageWrapper*> m_images;
  // After IDOK: the index of the chosen image in m_images.
  UINT m_nSelectedIndex = 0;
  // In: a translated text for the caption; empty keeps the template's.
  CString m_strPrompt;

  CKIPThumbnailCtrl m_thumbnails;
  CKCTRLPButtonWithHelp m_okButton;
  CKCTRLPButtonWithHelp m_cancelButton;
  CKCTRLPColorStatic m_caption;

private:
  void Accept();
  void Layout();
};
