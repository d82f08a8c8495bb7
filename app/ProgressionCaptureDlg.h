// The window in which a progression is captured, entry by entry: a progress
// strip (one cell per entry with its images) or a layout of tiles, a chart
// of the progression, its name and description, and a list of commands.
// Each exposure runs on a worker thread of its own; every image that
// arrives becomes a dataset the dialog owns until Done hands them all to the
// captured-image list.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/EntryCapture.h"
#include "controls/KCTRLPColorStatic.h"
#include "controls/KCTRLPDialog.h"
#include "controls/KCTRLPGraphicButtonListCtrl.h"
#include "controls/KCTRLPToothControl_Progression.h"
#include "controls/KCTRLPToothControl_ProgressionProgress.h"
#include "dental/KSPToothProgression.h"
#include "dental/TeethDefinitionSet.h"
#include "dental/TeethSet.h"
#include "dicom/KxDicomImageWrapperList.h"
#include "display/KLPLayout.h"
#include "display/KLPLayoutImageTracker.h"
#include "display/KLPLayoutView.h"
#include "framework/CString.h"

class CKIPImage;
class CKLPLayoutTile;
class CKxDicomImageWrapper;

constexpr UINT WM_PROGRESSION_CHART_NOTIFY = 0xCAF;
constexpr UINT WM_PROGRESSION_STRIP_NOTIFY = 0xCB0;
constexpr UINT WM_LAYOUT_VIEW_NOTIFY = 0xCB1;

// Image operations of the command list.
enum ProgressionImageOperation : int {
  ImageOperationRotate = 0,
  ImageOperationInvert = 1,
  ImageOperationFlipVertically = 2,
  ImageOperationFlipHorizontally = 3,
};

// The description of an image of the existing series as its tile shows it;
// *putInFront turns false for a ghosted or retaken image.
CString* DescribeExistingImage(CString* out, CKxDicomImageWrapper* wrapper, std::uint8_t* putInFront);
// Images of the existing series are thumbnails marked with their SOP
// Instance UID.
bool IsExistingSeriesImage(const CKIPImage* image);
CKxDicomImageWrapper* FindExistingSeriesWrapper(const CKIPImage* image);

class CProgressionCaptureDlg : public CKCTRLPDialog {
public:
  explicit CProgressionCaptureDlg(CWnd* parent = nullptr);
  ~CProgressionCaptureDlg() override;

  BOOL OnInitDialog() override;
  // Enter and Escape act as Done.
  void OnOK() override { OnDone(); }
  void OnCancel() override { OnDone(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnDestroy() override;

  void OnStart();
  void OnTake();
  void OnStop();
  void OnDone();
  void OnPrefs();
  void ApplyImageOperation(int operation);
  void EditImageNotes();
  void AdvancedImageEdit();
  void ShowAdvancedDisplay(CKxDicomImageWrapper* wrapper);
  bool RefuseOnExistingImage(CKIPImage* image, const char* operation);

  void UpdateButtons();
  CKIPImage* GetCurrentImage(bool primaryOnly) const;

  void StartEntryCapture(std::uint32_t flags);
  BOOL StopCapture();
  BOOL IsCaptureRunning() const { return m_runner.IsCaptureRunning(); }
  void PrepareEntryTeeth();
  int FindNextEntry(int startIndex);

  LRESULT OnCaptureStatus(WPARAM kind, LPARAM text);
  LRESULT OnCaptureFinished(WPARAM exposure);
  LRESULT OnChartNotify(LPARAM index);
  LRESULT OnStripNotify(WPARAM code, LPARAM index);
  LRESULT OnLayoutViewNotify(WPARAM code, CKLPLayoutTile* tile);

  void AddExistingImages();
  void AddExistingImageToLayout(CKIPImage* image, bool owned, const char* text, std::uint32_t permanentLow,
                                std::uint32_t permanentHigh, std::uint32_t deciduousLow,
                                std::uint32_t deciduousHigh, bool putInFront);
  bool StartEndoSeries();

  CString m_strProgressionFile;
  // True when the dialog ended itself while it was being set up; the
  // last-error text says why.
  bool m_endedAtStart = false;

  CKCTRLPToothControl_ProgressionProgress m_strip;
  CKCTRLPGraphicButtonListCtrl m_buttonList;
  CKCTRLPColorStatic m_nameLabel;
  CKCTRLPColorStatic m_descriptionLabel;
  CKCTRLPToothControl_HumanProgression m_chart;
  CKLPLayoutView m_layoutView;
  CKSPToothProgression m_progression;
  TeethDefinitionSet m_teethDefinitions;
  TeethSet m_runningTeeth;
  CKLPLayout m_layout;
  CKLPLayoutImageTracker m_tracker;
  EntryCaptureRunner m_runner;
  CKxDicomImageWrapperList m_images;
  std::uint32_t m_hasContinuousEntries = 0;
  std::uint8_t m_toothProgressionMode = 1;
  std::uint8_t m_baseImageMode = 0;

private:
  bool LoadProgression();
  void SetUpMode();
  void BuildLayout();
  void ApplyChartType();
  void ShowProgressionTexts();
  void SetUpButtons();
  void SetUpChart();
  void SetUpLayoutView();
  void SetUpStrip();
  void PlaceWindow();
  bool CreateControls();
  void EndAtStart();
  void MarkReplacedImages();
  bool ConfirmDone();

  // The completion of an exposure, in its two modes.
  // The image as kept by the strip or the layout; null when it was dropped.
  CKIPImage* OnToothEntryCaptured(int index, CKIPImage* image, HGLOBAL dib);
  CKIPImage* OnTileCaptured(int index, CKLPLayoutTile* tile, CKIPImage* image, HGLOBAL dib);
  void ContinueAfterCapture(CKIPImage* image);

  void ShowEntryImage(CKIPImage* image);
  void ChangeStripEntryTeeth(int index);
  void MoveStripImage();
  void ChoosePrimaryImage(const CArray<CKIPImage*>& images, bool layoutTile, std::uint64_t tileId, int index);
  void ChangeTileTeeth(CKLPLayoutTile* tile);
  void RetagMovedTileImage(CKLPLayoutTile* tile);
  void SetTileText(CKLPLayoutTile* tile, const TeethSet& teeth);
  CKxDicomImageWrapper* WrapperOf(const CKIPImage* image) const;
  // Shows the saved message and is true for an image saved as you go.
  bool RefuseOnSavedImage(const CKxDicomImageWrapper* wrapper);
  std::uint64_t AddImage(HGLOBAL dib, std::uint64_t permanent, std::uint64_t deciduous, CKIPImage* image);
  bool IsContinuousIndex(int index) const;

  // An exposure's end is being handled: its modal dialogs must not start
  // another exposure nor end the dialog.
  bool m_inCompletion = false;
  bool m_initialised = false;
};
