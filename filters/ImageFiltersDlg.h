// The filters dialog: the workstation's post-capture filter list as a list
// to edit, with its effect previewed on a test image (a stored calibration
// image or a fresh capture). The dialog works on a list of its own, read
// from the filter list file when it opens and written back on OK.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "controls/KCTRLP2StringComboBox.h"
#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPCheckBox.h"
#include "controls/KCTRLPColorStatic.h"
#include "controls/KCTRLPDialog.h"
#include "display/KIPImageViewerControl.h"
#include "filters/FilterList.h"
#include "framework/CImageList.h"
#include "framework/CommonControls.h"
#include "imaging/KIPImageHolder.h"
#include "support/KSPTimer.h"

class CKSPStatusDisplayManagerBase;

// What the dialog needs of the layers above it: the settings record it
// reads and writes, the filter list file, and the scanner's test images.
class FilterDialogServices {
public:
  virtual ~FilterDialogServices() = default;

  // The dialog's stored window rectangle; empty before the first OK.
  virtual RECT GetDialogRect() = 0;
  virtual void SetDialogRect(const RECT& rect) = 0;
  // 1: 8-bit capture, 0: 16-bit capture.
  virtual UINT GetCaptureDepth() = 0;
  virtual void SetCaptureDepth(UINT depth) = 0;
  virtual UINT GetAutoUpdate() = 0;
  virtual void SetAutoUpdate(UINT on) = 0;
  // Writes the settings file.
  virtual void SaveSettings() = 0;
  // The modality codes the modality selection offers; none offers all.
  virtual void ListEnabledModalities(CStringArray* codes) = 0;
  virtual CString GetFilterListFilePath() = 0;

  // Lists the stored test images in the box (the newest selected); true
  // when there is at least one.
  virtual bool FillTestImageComboBox(CKCTRLP2StringComboBox* combo) = 0;
  // The image of the item's value, owned by the caller, and the modality
  // stored with it; null with the last-error text.
  virtual CKIPImageHolder* LoadTestImage(uint64_t value, CString* modality) = 0;
  // The calibration files' pattern, for the status line.
  virtual CString GetTestImageSearchPattern() = 0;
  // Captures a new test image kept as a calibration file; false, with the
  // last-error text, when cancelled or failed.
  virtual bool CaptureTestImage() = 0;
};

// The preview follows a change after this delay (1,500 ms); a scope sets
// another one for tests, and the old one comes back when it ends.
class FilterPreviewDelayScope {
public:
  explicit FilterPreviewDelayScope(uint32_t milliseconds);
  ~FilterPreviewDelayScope();
  FilterPreviewDelayScope(const FilterPreviewDelayScope&) = delete;
  FilterPreviewDelayScope& operator=(const FilterPreviewDelayScope&) = delete;

private:
  uint32_t m_previous;
};

class CImageFiltersDlg : public CKCTRLPDialog {
public:
  CImageFiltersDlg(CWnd* parent, FilterDialogServices* services);
  ~CImageFiltersDlg() override;

  // The filters as the dialog holds them.
  const FilterList& GetFilters() const { return m_filters; }
  // Previews made so far: a change shows once this count moves.
  int GetPreviewCount() const { return m_previewCount.load(); }
  // The filtered copy shown, or null.
  const CKIPImage* GetPreviewImage() const { return m_previewImage.get(); }

  // Menu commands (the "Filter Options" menu and the row menu).
  enum : UINT {
    kEditFilter = 11,
    kEditModality = 12,
    kDeleteFilter = 13,
    kDeleteAllFilters = 14,
    kEditApplyToHardware = 15,
    kEditExcludedHardware = 16,
    kMoveUp = 21,
    kMoveDown = 22,
    kResetToDefaults = 31,
    k8BitCapture = 41,
    k16BitCapture = 42,
    kAddFilterBase = 100,  // + the filter kind
  };

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnDestroy() override;
  void OnOK() override;

private:
  void StyleControls();
  void PlaceWindow();
  void ArrangeControls(int width, int height);
  void SetUpList();
  void FillList();
  int SelectedFilter() const;
  void SelectFilter(int index);
  CString FilterName(int index) const;

  void SchedulePreview();
  void LoadChosenTestImage();
  void MakePreview();
  void CaptureNewTestImage();

  void ShowOptionsMenu();
  void ShowRowMenu(int row);
  // False when a question was answered No.
  bool RunCommand(UINT command, int filter, bool previewAtOnce);
  // True when the filter's options ended with OK.
  bool EditFilter(int index);
  void EditModality(int index);
  void EditKeywords(int index, bool applyTo);
  bool DeleteFilter(int index, bool previewAtOnce);
  void MoveFilter(int index, bool up, bool previewAtOnce);
  void ChangeList(bool previewAtOnce);

  void BeginDrag(int row, POINT at);
  void EndDrag(POINT at);

  FilterDialogServices* m_services = nullptr;
  BOOL m_showCaptureDepth = TRUE;
  CString m_listHeading;

  CKCTRLPButtonWithHelp m_updateNowButton;
  CKCTRLPButtonWithHelp m_optionsButton;
  CKCTRLPButtonWithHelp m_captureButton;
  CKCTRLPButtonWithHelp m_okButton;
  CKCTRLPButtonWithHelp m_cancelButton;
  CKCTRLPCheckBox m_autoUpdateCheck;
  CKCTRLPColorStatic m_statusLine;
  CKCTRLPColorStatic m_listHeadingStatic;
  CKCTRLPColorStatic m_testImagesHeading;
  CKCTRLP2StringComboBox m_testImageCombo;
  CKIPImageViewerControl m_viewer;
  CListCtrl m_list;

  FilterList m_filters;
  CImageList m_smallImages;
  CKSPTimer m_updateTimer;
  bool m_hasTestImages = false;
  CString m_testImageModality;
  std::unique_ptr<CKIPImageHolder> m_testImage;
  std::unique_ptr<CKIPImage> m_previewImage;
  CKSPStatusDisplayManagerBase* m_savedDisplayManager = nullptr;
  bool m_attachedDisplayManager = false;
  std::atomic<int> m_previewCount{0};

  int m_dragRow = -1;
  int m_dropRow = -1;
  bool m_dragging = false;
  std::unique_ptr<CImageList> m_dragImage;
};
