/*
 * Builds and runs the capture dialog: OnInitDialog creates the controls, loads the progression,
 * picks strip or layout mode and wires the views, whose events come back as window messages
 * through WindowProc. One flag, m_toothProgressionMode, decides in nearly every command whether
 * the strip or the layout with its tracker is asked for the current entry and image. Captured
 * pictures in the views are tied to the wrappers in m_images by image id. Commands refuse to work
 * during a capture or its completion, and OnDone marks replaced images before handing the list
 * over.
 */
#include "app/ProgressionCaptureDlg.h"

#include <cstring>
#include <string.h>

#include "app/AppSettings.h"
#include "app/CaptureFlow.h"
#include "app/CaptureParameters.h"
#include "app/CapturedImageList.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/DialogPlaceholders.h"
#include "app/EditImageNotesDlg.h"
#include "app/HostCallbacks.h"
#include "app/ImageViewDlg.h"
#include "app/MultiShotDefinitionDlg.h"
#include "app/ProgramGlobals.h"
#include "controls/ControlStyling.h"
#include "dental/KSPToothProgressionEntry.h"
#include "dicom/CapturedImageDataset.h"
#include "dicom/CodedEntries.h"
#include "dicom/DicomImageConversions.h"
#include "dicom/KxDicomImageWrapper.h"
#include "display/KLPLayoutBuilder.h"
#include "display/KLPLayoutTile.h"
#include "imaging/KIPImage.h"
#include "resources/ControlResources.h"
#include "resources/ProgressionCaptureResources.h"
#include "support/ColorArithmetic.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/MessageBoxes.h"
#include "support/ScopedLock.h"
#include "support/ScreenRects.h"
#include "support/StringUtilities.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"

namespace {

constexpr int kMargin = 5;
constexpr UINT kSubListColour = 0xC0C0C0;
constexpr UINT kListColour = 0xFFFFFF;

// Compares without regard to case, so "io" matches as well as "IO", while "DX" gives false. The
// text must be zero-terminated.
bool IsIntraoralModalityOf(const char* modality) {
  return _stricmp(modality, "IO") == 0 || _stricmp(modality, "ES") == 0 || _stricmp(modality, "XC") == 0;
}

// Shared by the chart and the strip, so both are drawn on the same background.
CKSPBackground* DefaultBackground() {
  return CKSPBackgroundBitmapManager::FindBackground(static_cast<UINT>(-1), 0x7FFFFFFF);
}

}  // namespace

// No window exists yet at this point; OnInitDialog does the real set-up. The state callback holds
// a raw this pointer, which is why the destructor takes it back first.
CProgressionCaptureDlg::CProgressionCaptureDlg(CWnd* parent) : CKCTRLPDialog(IDD_PROGRESSION_CAPTURE, parent) {
  m_customBackground = TRUE;
  m_minimumSizeOn = TRUE;
  std::memset(&m_runningTeeth, 0, sizeof m_runningTeeth);
  m_runner.SetStateChanged([this] { UpdateButtons(); });
}

CProgressionCaptureDlg::~CProgressionCaptureDlg() {
  // A state change during teardown would otherwise call UpdateButtons on a dialog that is being
  // destroyed.
  m_runner.SetStateChanged(nullptr);
  // The window has to go while the object is still of this class. Destroyed from a base
  // destructor, it would no longer reach overrides such as OnDestroy.
  if (m_hWnd) DestroyWindow();
  // Images not handed over (a cancel) go with the list.
}

// Initialisation ---------------------------------------------------------------

BOOL CProgressionCaptureDlg::OnInitDialog() {
  CKCTRLPDialog::OnInitDialog();
  if (!CreateControls()) {
    AssignLastErrorText(Translate("An internal error occurred."));
    EndAtStart();
    return TRUE;
  }
  if (!ProgressionActiveNotifier::Enter()) {
    EndAtStart();
    return TRUE;
  }
  m_teethDefinitions = TheTeethDefinitionSet;
  if (!LoadProgression()) {
    EndAtStart();
    return TRUE;
  }
  // Noted for MarkReplacedImages, which treats the images of a continuous series differently from
  // those of single entries.
  m_hasContinuousEntries = m_progression.HasContinuousEntries() ? 1 : 0;
  if (m_progression.HasShotPromptEntries()) {
    // The definition dialog works on a copy without the prompting entries. m_progression takes the
    // copy over only after IDOK, so a cancel leaves it as loaded.
    CKSPToothProgression shots(m_progression);
    shots.RemoveShotPromptEntries();
    if (RunMultiShotDefinitionDialog(&shots) != IDOK) {
      AssignLastErrorText(Translate("The user cancelled the operation"));
      EndAtStart();
      return TRUE;
    }
    m_progression = shots;
  }
  // The mode must be settled before the views are set up: in layout mode this also builds
  // m_layout, whose tile count SetUpLayoutView reads.
  SetUpMode();
  // Tells the runner where to report: its progress texts arrive in WindowProc under this message
  // and go to OnCaptureStatus.
  m_runner.Context().notifyWindow = m_hWnd;
  m_runner.Context().notifyMessage = WM_CAPTURE_PROGRESS_STATUS;
  StyleHeadingStatic(&m_nameLabel, FALSE, TRUE);
  StyleLabelStatic(&m_descriptionLabel, FALSE, FALSE);
  SetUpChart();
  SetUpLayoutView();
  ApplyChartType();
  SetUpStrip();
  SetUpButtons();
  PlaceWindow();
  // Until now OnSize has returned early, even for the size change made by PlaceWindow. The call
  // with zeros that follows arranges the controls once, when all of them are ready.
  m_initialised = true;
  OnSize(0, 0, 0);
  // A series made from an existing image has a single continuous entry, so entry 0 is selected and
  // the series starts without waiting for the Start button.
  if (m_baseImageMode) {
    m_strip.SetCurrentEntry(0, false);
    if (!StartEndoSeries()) {
      EndAtStart();
      return TRUE;
    }
  }
  ShowProgressionTexts();
  UpdateButtons();
  return TRUE;
}

// Puts the four custom controls in the place of their dialog placeholders. The chain stops at the
// first failure and returns false, upon which OnInitDialog ends the dialog.
bool CProgressionCaptureDlg::CreateControls() {
  m_nameLabel.SubclassDlgItem(IDC_PROGRESSION_NAME, this);
  m_descriptionLabel.SubclassDlgItem(IDC_PROGRESSION_DESCRIPTION, this);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  return CreateInPlaceOf(this, IDC_PROGRESSION_CHART, m_chart,
                         [&](const CRect& r) { return m_chart.Create(style, r, this, IDC_PROGRESSION_CHART); }) &&
         CreateInPlaceOf(this, IDC_PROGRESSION_BUTTON_LIST, m_buttonList,
                         [&](const CRect& r) {
                           return m_buttonList.Create(style, r, this, IDC_PROGRESSION_BUTTON_LIST);
                         }) &&
         CreateInPlaceOf(this, IDC_PROGRESSION_STRIP, m_strip,
                         [&](const CRect& r) { return m_strip.Create(style, r, this, IDC_PROGRESSION_STRIP); }) &&
         CreateInPlaceOf(this, IDC_PROGRESSION_LAYOUT_VIEW, m_layoutView, [&](const CRect& r) {
           // Created without WS_VISIBLE, unlike the other three; SetUpMode then shows either this
           // view or the strip.
           return m_layoutView.Create(WS_CHILD | WS_TABSTOP, r, this, IDC_PROGRESSION_LAYOUT_VIEW);
         });
}

// The ends during initialisation must not ask Done's questions over a
// half-built dialog; the last-error text of the step stays.
void CProgressionCaptureDlg::EndAtStart() {
  m_endedAtStart = true;
  EndDialog(IDCANCEL);
}

// Fills m_progression from the named file, or builds it in memory when the name is the special
// endo series name. False is returned only when that special case lacks its single base image; an
// unreadable file still gives true, and OnStart and OnTake do nothing on an empty progression.
bool CProgressionCaptureDlg::LoadProgression() {
  if (m_strProgressionFile.CompareNoCase(EndoSeriesProgressionName) != 0) {
    // A file that cannot be read leaves an empty progression.
    m_progression.LoadFromFile(m_strProgressionFile);
    return true;
  }
  // Exactly one image is required, neither none nor several, because its teeth define the new
  // series. The check also makes GetAt(0) below valid.
  if (ExistingSeriesList.GetCount() != 1) {
    AssignLastErrorText(Translate("An internal error occurred.  There was not a single base image specified from "
                                  "which the new endo series will be generated."));
    return false;
  }
  // Makes OnInitDialog start the series by itself and lets OnDone recognise a list that holds
  // nothing but the base image.
  m_baseImageMode = 1;
  const TeethSet base = GetTeethFromDataset(ExistingSeriesList.GetAt(0)->m_dataset);
  m_runningTeeth.permanentMask = base.permanentMask;
  m_runningTeeth.deciduousMask = base.deciduousMask;
  m_progression.m_name = Translate("Continuous Endo Series From Existing Image");
  m_progression.m_description = Translate("Captures a continuous endo series from a currently selected image");
  _KSPToothProgressionEntry entry;
  // Zeroing the entry first gives the fields not set below, such as the sensor orientation, a
  // defined value.
  std::memset(&entry, 0, sizeof entry);
  entry.cbSize = sizeof entry;
  entry.captureType = CaptureContinuous;
  entry.teeth.permanentMask = base.permanentMask;
  entry.teeth.deciduousMask = base.deciduousMask;
  m_progression.m_entries.Add(entry);
  return true;
}

// Chooses strip or layout once for the life of the dialog. Continuous entries force the strip;
// otherwise the showLayouts setting decides, with 0 meaning the strip. Existing images are added
// last, when the mode is known and any layout has been built.
void CProgressionCaptureDlg::SetUpMode() {
  if (m_progression.HasContinuousEntries()) {
    m_toothProgressionMode = 1;
  } else {
    CKSPScopedLock lock(&SettingsLock());
    m_toothProgressionMode = TheAppSettings.showLayouts == 0 ? 1 : 0;
  }
  m_strip.ShowWindow(m_toothProgressionMode ? SW_SHOW : SW_HIDE);
  m_layoutView.ShowWindow(m_toothProgressionMode ? SW_HIDE : SW_SHOW);
  if (!m_toothProgressionMode) BuildLayout();
  AddExistingImages();
}

// Adds one shot per entry in progression order, passing the entry's index along as a 64-bit
// number. Sensor orientations up and down count as upright, all others do not.
void CProgressionCaptureDlg::BuildLayout() {
  CKLPLayoutBuilder builder;
  for (int i = 0; i < m_progression.m_entries.GetSize(); ++i) {
    const _KSPToothProgressionEntry& entry = m_progression.m_entries[i];
    const bool upright =
        entry.sensorOrientation == SensorOrientationUp || entry.sensorOrientation == SensorOrientationDown;
    builder.AddShot(static_cast<std::uint64_t>(i), upright, entry.captureType == CapturePromptForTeeth ? 2 : 0,
                    nullptr, 0, 0, entry.teeth.permanentMask, entry.teeth.deciduousMask, "", "",
                    entry.sensorOrientation, 0, 0, 0);
  }
  builder.BuildLayout(&m_layout, false, false, 4);
  // The first tile starts out selected, so Start has an entry to begin with.
  m_layout.SelectTile(0, true);
  char modality[sizeof CaptureParametersCopy.modality];
  std::memcpy(modality, CaptureParametersCopy.modality, sizeof modality);
  // The copied field may fill its array to the last byte. Forcing a terminator keeps the string
  // comparison within the buffer, at the cost of the last character in that case.
  modality[sizeof modality - 1] = 0;
  if (IsIntraoralModalityOf(modality)) m_layout.SetModalityOfAllTiles(modality);
  m_layoutView.RecalcLayout();
}

void CProgressionCaptureDlg::SetUpChart() {
  m_chart.m_background.CopyFrom(DefaultBackground());
  m_chart.SetTeethDefinitionSet(&m_teethDefinitions);
  m_chart.SetProgression(&m_progression);
  {
    // The lock covers just the handover of the shared teeth set and is released at the end of this
    // block, before the rest of the chart is set up.
    CKSPScopedLock lock(&SettingsLock());
    m_chart.SetTeethSet(&TeethConfiguration.m_teethSet, true);
  }
  m_chart.m_chartType = GetPatientTeethSpecies();
  m_chart.m_permanentShown = 1;
  // A human chart starts with the permanent teeth and changes over only if the progression has
  // deciduous teeth and no permanent ones. With both kinds present it stays on the permanent
  // teeth.
  if (!m_progression.HasPermanentTeeth() && m_progression.HasDeciduousTeeth() &&
      m_chart.m_chartType == TeethChartHuman)
    m_chart.ShowDeciduousTeeth(false);
  m_chart.ClearToothStates();
  m_chart.m_currentEntryMode = 1;
  m_chart.m_currentColor = 0xFF0000;
  m_chart.m_otherColor = 0xC0C0C0;
  m_chart.SetCurrentEntry(0);
  m_chart.m_owner = this;
  m_chart.m_leftButtonDownNotify = {WM_PROGRESSION_CHART_NOTIFY, 0};
  m_chart.InvalidateLayout();
}

void CProgressionCaptureDlg::SetUpLayoutView() {
  {
    CKSPScopedLock lock(&SettingsLock());
    m_layoutView.SetTeethSet(TeethConfiguration.m_teethSet);
  }
  m_layoutView.SetInputLocked(false);
  m_layoutView.SetEditable(false);
  m_layoutView.SetAllowDropToNewTile(true);
  m_layoutView.SetAllowTileMove(true);
  const int margin = InchesToPixels(0.25, this, true);
  m_layoutView.SetMargins(margin, margin, margin, margin);
  // The numbers 1 to 6 tell the events apart: they share one message, and WindowProc passes its
  // wParam on to OnLayoutViewNotify as the code.
  m_layoutView.SetSelectionChangedNotify(WM_LAYOUT_VIEW_NOTIFY, 1);
  m_layoutView.SetImageAreaDoubleClickNotify(WM_LAYOUT_VIEW_NOTIFY, 2);
  m_layoutView.SetLabelAreaDoubleClickNotify(WM_LAYOUT_VIEW_NOTIFY, 3);
  m_layoutView.SetStackBadgeClickNotify(WM_LAYOUT_VIEW_NOTIFY, 4);
  m_layoutView.SetImageMovedNotify(WM_LAYOUT_VIEW_NOTIFY, 5);
  m_layoutView.SetDragStartQuery(WM_LAYOUT_VIEW_NOTIFY, 6);
  m_layoutView.SetLayout(&m_layout, false);
  m_layoutView.SetImageTracker(&m_tracker, false);
  m_layoutView.SetKeepSelection(m_layout.GetTileCount() > 0);
}

// A progression with deciduous teeth alone is always given the human chart, whatever the patient's
// species. All other cases, including mixed dentition and no teeth at all, follow the species.
void CProgressionCaptureDlg::ApplyChartType() {
  const std::uint32_t chartType =
      !m_progression.HasPermanentTeeth() && m_progression.HasDeciduousTeeth() ? TeethChartHuman
                                                                              : GetPatientTeethSpecies();
  m_progression.SetChartType(chartType);
  m_layoutView.SetTeethSpecies(chartType);
}

void CProgressionCaptureDlg::SetUpStrip() {
  m_strip.m_background.CopyFrom(DefaultBackground());
  m_strip.SetNumberingSet(&TeethConfiguration.m_teethSet);
  m_strip.SetProgression(&m_progression);
  m_strip.m_owner = this;
  // As with the layout view, one message serves all strip events, and the codes 1 to 5 reach
  // OnStripNotify as its code argument.
  m_strip.m_currentEntryChangedNotify = {WM_PROGRESSION_STRIP_NOTIFY, 1};
  m_strip.m_entryDoubleClickedNotify = {WM_PROGRESSION_STRIP_NOTIFY, 2};
  m_strip.m_imageDroppedNotify = {WM_PROGRESSION_STRIP_NOTIFY, 3};
  m_strip.m_badgeClickedNotify = {WM_PROGRESSION_STRIP_NOTIFY, 4};
  m_strip.m_captionDoubleClickedNotify = {WM_PROGRESSION_STRIP_NOTIFY, 5};
  m_strip.m_frameColor = 0xFFC8C8;
  m_strip.m_currentFrameColor = 0xFF0000;
  m_strip.m_shadowColor = 0x808080;
  m_strip.SetCurrentEntry(0, true);
}

void CProgressionCaptureDlg::SetUpButtons() {
  CKCTRLPGraphicButtonListCtrl& list = m_buttonList;
  list.m_minimumPopupWidth = 460;
  list.RedrawNow();
  // COLORREF values are laid out as 0x00BBGGRR, so these are a full and a dark blue, not reds.
  const COLORREF caption = 0xFF0000, help = 0x800000;
  list.AddEntryById(IDC_PROGRESSION_START, IDB_PROGRESSION_START, Translate("Start Progression Capture"),
                    Translate("Starts the capture of the progression."), 0, TRUE, caption, help, nullptr, nullptr,
                    kListColour);
  list.AddEntryById(IDC_PROGRESSION_TAKE, IDB_PROGRESSION_TAKE, Translate("Take / Retake Selected Entry"),
                    Translate("Takes or retakes the image for the selected entry."), 0, FALSE, caption, help,
                    nullptr, nullptr, kListColour);
  list.AddEntryById(IDC_PROGRESSION_STOP, IDB_PROGRESSION_STOP, Translate("Stop The Capture Sequence"),
                    Translate("Stops the current capture sequence."), 0, FALSE, caption, help, nullptr, nullptr,
                    kListColour);
  list.AddSeparator(5, 0);
  // The sub-list entry shares its id with the rotate command inside it. FindSubList below looks it
  // up by that id, and UpdateButtons enables or disables the image operations through it.
  list.AddSubListEntryById(ID_PROGRESSION_ROTATE, IDB_PROGRESSION_IMAGE_OPERATIONS, Translate("Image Operations"),
                           Translate("Functions for rotating, flipping and inverting the selected image."), 0, TRUE,
                           caption, help, nullptr, nullptr, kSubListColour);
  if (CKCTRLPGraphicButtonListCtrl* sub = list.FindSubList(ID_PROGRESSION_ROTATE)) {
    // Texts are passed untranslated, since the lambda translates both. It captures by reference
    // and is used only within this block.
    auto add = [&](UINT id, UINT bitmap, const char* text, const char* helpText) {
      sub->AddEntryById(id, bitmap, Translate(text), Translate(helpText), 0, TRUE, caption, help, nullptr, nullptr,
                        kSubListColour);
    };
    // The hex escape ends at the first character that is not a hex digit, here a blank or a full
    // stop. A letter from A to F directly after it would be read as part of the code.
    add(ID_PROGRESSION_ROTATE, IDB_PROGRESSION_ROTATE, "Rotate 90\xB0 Clockwise",
        "Rotates the image clockwise by 90\xB0.");
    sub->AddSeparator(5, 0);
    add(ID_PROGRESSION_FLIP_VERTICAL, IDB_PROGRESSION_FLIP_VERTICAL, "Flip Vertically", "Flips the image vertically.");
    add(ID_PROGRESSION_FLIP_HORIZONTAL, IDB_PROGRESSION_FLIP_HORIZONTAL, "Flip Horizontally",
        "Flips the image horizontally");
    sub->AddSeparator(5, 0);
    add(ID_PROGRESSION_INVERT, IDB_PROGRESSION_INVERT, "Invert", "Inverts the image.");
    sub->AddSeparator(5, 0);
    // This entry names its bitmap by a resource string, hence AddEntry instead of AddEntryById and
    // the lambda.
    sub->AddEntry(ID_PROGRESSION_ADVANCED_DISPLAY, "IDB_KIPIMAGEVIEWERCTRL_IMAGEOP",
                  Translate("Advanced Image Display"), Translate("Launches an advanced image display screen."), 0,
                  TRUE, caption, help, nullptr, nullptr, kSubListColour);
  }
  list.AddEntryById(ID_PROGRESSION_EDIT_NOTES, IDB_PROGRESSION_EDIT_NOTES, Translate("Edit Image Notes"),
                    Translate("Permits you to edit the notes that are associated with this image."), 0, TRUE,
                    caption, help, nullptr, nullptr, kListColour);
  list.AddSeparator(5, 0);
  list.AddEntryById(IDC_PROGRESSION_DONE, IDB_BUTTON_OK, Translate("Done"),
                    Translate("Completes the progression and returns to the image view."), 0, TRUE, caption, help,
                    nullptr, nullptr, kSubListColour);
}

// Restores the saved window rectangle, or takes the monitor's when none is saved. If either side
// is smaller than in m_initialRect, that whole rectangle is used: with 800 x 600 there, a saved
// 1000 x 500 gives 800 x 600, and its width and position are dropped as well.
void CProgressionCaptureDlg::PlaceWindow() {
  RECT rect;
  {
    CKSPScopedLock lock(&SettingsLock());
    rect = TheAppSettings.progressionCaptureDlgRect;
  }
  if (::IsRectEmpty(&rect)) GetWindowMonitorRect(&rect, m_hWnd);
  const RECT& first = m_initialRect;
  if (rect.right - rect.left < first.right - first.left || rect.bottom - rect.top < first.bottom - first.top)
    rect = first;
  if (::IsRectEmpty(&rect)) return;
  // The saved position may lie outside the present screens, for instance after a monitor was
  // removed.
  KeepRectOnScreen(&rect, nullptr, true);
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void CProgressionCaptureDlg::ShowProgressionTexts() {
  m_nameLabel.SetText(m_progression.m_name);
  m_nameLabel.Invalidate(TRUE);
  CString text = m_progression.m_description + "\n";
  CString info;
  const int count = m_progression.m_entries.GetSize();
  if (count > 0) {
    info = FormatTranslated("Progression contains %lu entries", static_cast<unsigned long>(count));
    // The translation is passed as an argument to "%s", so a percent sign in it is not taken for a
    // format code.
    auto line = [&](const char* literal) { AppendFormattedWithSeparator(info, "\n", "%s", Translate(literal).GetString()); };
    if (m_progression.HasPromptedEntries()) line("Progression contains prompted entries");
    if (m_progression.HasContinuousEntries()) line("Progression contains continuous capture entries");
    // At most one dentition line is added: both kinds give the mixed text, one kind gives its own,
    // and a progression without teeth gives none.
    const bool permanent = m_progression.HasPermanentTeeth(), deciduous = m_progression.HasDeciduousTeeth();
    if (permanent && deciduous) line("Mixed dentition");
    else if (permanent) line("Adult dentition specification only");
    else if (deciduous) line("Deciduous dentition specification only");
  }
  // An empty progression leaves info empty, so the label then shows the description alone.
  text += info;
  m_descriptionLabel.SetText(text);
  m_descriptionLabel.Invalidate(TRUE);
}

// Window -------------------------------------------------------------------------

LRESULT CProgressionCaptureDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CAPTURE_PROGRESS_STATUS:
      return OnCaptureStatus(wParam, lParam);
    case WM_ENTRY_CAPTURE_FINISHED:
      return OnCaptureFinished(wParam);
    case WM_PROGRESSION_CHART_NOTIFY:
      return OnChartNotify(lParam);
    case WM_PROGRESSION_STRIP_NOTIFY:
      return OnStripNotify(wParam, lParam);
    case WM_LAYOUT_VIEW_NOTIFY:
      // The lParam of this message carries a tile pointer, whereas the strip and the chart send an
      // entry index in theirs.
      return OnLayoutViewNotify(wParam, reinterpret_cast<CKLPLayoutTile*>(lParam));
    default:
      return CKCTRLPDialog::WindowProc(message, wParam, lParam);
  }
}

BOOL CProgressionCaptureDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only the id in the low word is looked at. The notification code in the high word is ignored
  // for the commands listed here.
  switch (LOWORD(wParam)) {
    case IDC_PROGRESSION_START: OnStart(); return TRUE;
    case IDC_PROGRESSION_TAKE: OnTake(); return TRUE;
    case IDC_PROGRESSION_STOP: OnStop(); return TRUE;
    case IDC_PROGRESSION_DONE: OnDone(); return TRUE;
    case IDC_PROGRESSION_PREFS: OnPrefs(); return TRUE;
    case ID_PROGRESSION_ROTATE: ApplyImageOperation(ImageOperationRotate); return TRUE;
    case ID_PROGRESSION_FLIP_VERTICAL: ApplyImageOperation(ImageOperationFlipVertically); return TRUE;
    case ID_PROGRESSION_FLIP_HORIZONTAL: ApplyImageOperation(ImageOperationFlipHorizontally); return TRUE;
    case ID_PROGRESSION_INVERT: ApplyImageOperation(ImageOperationInvert); return TRUE;
    case ID_PROGRESSION_EDIT_NOTES: EditImageNotes(); return TRUE;
    case ID_PROGRESSION_ADVANCED_DISPLAY: AdvancedImageEdit(); return TRUE;
    default: return CKCTRLPDialog::OnCommand(wParam, lParam);
  }
}

void CProgressionCaptureDlg::OnSize(UINT type, int cx, int cy) {
  // The direct call from OnInitDialog passes three zeros and is kept from the base class, as no
  // real size message lies behind it.
  if (cx || cy || type) CKCTRLPDialog::OnSize(type, cx, cy);
  // Size messages can come before the controls exist, and a minimised window has no useful client
  // area to divide.
  if (!m_initialised || !m_buttonList.GetSafeHwnd() || ::IsIconic(m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  // The top fifth holds the chart and the description, the rest the strip or layout. A client
  // height of 604 gives 120.8, cut to 120, so the lower area starts at 122.
  const int split = static_cast<int>(0.2 * client.Height());
  const UINT flags = SWP_NOZORDER;
  const CRect list = ChildRect(m_buttonList.m_hWnd);
  m_buttonList.SetWindowPos(nullptr, list.left, list.top, list.Width(), client.bottom - kMargin - list.top, flags);
  const CRect chart = ChildRect(m_chart.m_hWnd);
  m_chart.SetWindowPos(nullptr, chart.left, chart.top, client.right - kMargin - chart.left, split - chart.top, flags);
  const CRect description = ChildRect(m_descriptionLabel.m_hWnd);
  m_descriptionLabel.SetWindowPos(nullptr, description.left, description.top, description.Width(),
                                  split - description.top, flags);
  const CRect strip = ChildRect(m_strip.m_hWnd);
  const CRect area(strip.left, split + 2, client.right - kMargin, client.bottom - kMargin);
  // Strip and layout view get the same area, though just one of them is visible.
  m_strip.SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), flags);
  m_layoutView.SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), flags);
}

void CProgressionCaptureDlg::OnDestroy() {
  // A minimised window reports a rectangle that is not its normal place, so the previously saved
  // one is kept.
  if (!::IsIconic(m_hWnd)) {
    RECT rect;
    GetWindowRect(&rect);
    CKSPScopedLock lock(&SettingsLock());
    TheAppSettings.progressionCaptureDlgRect = rect;
  }
  // The strip refers to its images; they are the dialog's to delete.
  m_strip.DeleteAllImages();
  // The views hold pointers to members of this dialog. They are detached here, while both the
  // views and those members still exist.
  m_strip.SetProgression(nullptr);
  m_chart.SetProgression(nullptr);
  m_layoutView.SetLayout(nullptr, false);
  m_layoutView.SetImageTracker(nullptr, false);
  ProgressionActiveNotifier::Leave();
  CKCTRLPDialog::OnDestroy();
}

// Buttons and commands -------------------------------------------------------------

void CProgressionCaptureDlg::UpdateButtons() {
  // The runner's state callback is set in the constructor, so this can be called before the button
  // list has a window.
  if (!m_buttonList.GetSafeHwnd()) return;
  // The time after an exposure counts as running while its result is being handled, because a
  // modal dialog may then be open over this one.
  const bool running = IsCaptureRunning() || m_inCompletion;
  bool imageCommands = false, hasEntry = false;
  if (m_toothProgressionMode) {
    imageCommands = !running && m_strip.GetFirstImageOfCurrent() != nullptr;
    hasEntry = m_strip.GetCurrentEntryIndex() >= 0;
  } else {
    // Images of the existing series can be selected in the layout but not changed, so the image
    // commands stay off for them.
    imageCommands = !running && m_tracker.SelectedTileHasImage(&m_layout) &&
                    !IsExistingSeriesImage(m_tracker.GetSelectedTileImage(&m_layout, true));
    hasEntry = m_layout.GetFirstSelectedTile() != nullptr;
  }
  m_buttonList.EnableEntry(IDC_PROGRESSION_START, !running);
  m_buttonList.EnableEntry(IDC_PROGRESSION_PREFS, !running);
  m_buttonList.EnableEntry(IDC_PROGRESSION_DONE, !running);
  m_buttonList.EnableEntry(IDC_PROGRESSION_TAKE, !running && hasEntry);
  // Depends on the capture alone: during the completion of an exposure Start, Take and Done are
  // off, and so is Stop once nothing is running.
  m_buttonList.EnableEntry(IDC_PROGRESSION_STOP, IsCaptureRunning());
  m_buttonList.EnableEntry(ID_PROGRESSION_ROTATE, imageCommands);
  m_buttonList.EnableEntry(ID_PROGRESSION_EDIT_NOTES, imageCommands);
}

// May return null when nothing suitable is selected. The primaryOnly argument matters in layout
// mode only; the strip gives the first image of its current entry in either case.
CKIPImage* CProgressionCaptureDlg::GetCurrentImage(bool primaryOnly) const {
  if (m_toothProgressionMode) return m_strip.GetFirstImageOfCurrent();
  return m_tracker.GetSelectedTileImage(&m_layout, primaryOnly);
}

// Begins at the selected entry and goes on from there. With nothing selected it first selects
// entry or tile 0, where OnTake would simply return.
void CProgressionCaptureDlg::OnStart() {
  if (IsCaptureRunning() || m_inCompletion || m_progression.m_entries.GetSize() == 0) return;
  int index = 0;
  if (m_toothProgressionMode) {
    if (m_strip.GetCurrentEntryIndex() < 0) m_strip.SetCurrentEntry(0, true);
    index = m_strip.GetCurrentEntryIndex();
  } else {
    if (!m_layout.GetFirstSelectedTile()) {
      m_layout.SelectTile(0, true);
      m_layoutView.Invalidate(FALSE);
    }
    index = m_layout.GetFirstSelectedIndex();
  }
  if (index < 0) return;
  m_runner.Context().startIndex = index;
  StartEntryCapture(CaptureContinue);
  UpdateButtons();
}

void CProgressionCaptureDlg::OnTake() {
  if (IsCaptureRunning() || m_inCompletion || m_progression.m_entries.GetSize() == 0) return;
  // Retaking needs an entry picked beforehand; no default is chosen here, so that an image is not
  // retaken by accident of position.
  if (m_toothProgressionMode ? m_strip.GetCurrentEntryIndex() < 0 : !m_layout.GetFirstSelectedTile()) return;
  StartEntryCapture(CaptureSingleTake);
  UpdateButtons();
}

void CProgressionCaptureDlg::OnStop() {
  // A second click while the capture is already stopping has no effect.
  if (m_runner.State().Get() == CaptureStateGuard::Stopping || !IsCaptureRunning()) return;
  StopCapture();
}

void CProgressionCaptureDlg::OnPrefs() {
  if (IsCaptureRunning()) return;
  UpdateButtons();
}

// Ends the dialog in one of three ways: as a cancel when only the base image is held, as a cancel
// after a confirmed abort when there are no images, or with IDOK once the images have been passed
// on. Answering No to a question leaves the dialog open with nothing changed in the list.
void CProgressionCaptureDlg::OnDone() {
  if (m_inCompletion || !m_initialised) return;
  // If the capture cannot be stopped, the dialog has to stay, since the runner still reports to
  // its window.
  if (!StopCapture()) return;
  if (m_baseImageMode && m_images.GetCount() == 1) {
    // Only the copy of the base image: the host's cache holds it too.
    if (HostSafetyCacheDeleteCallback) HostSafetyCacheDeleteCallback(m_images.GetAt(0));
    m_images.DeleteAll();
    EndDialog(IDCANCEL);
    return;
  }
  const bool none = m_toothProgressionMode ? m_strip.CountEntriesWithImages() == 0 : m_tracker.CountImages() == 0;
  if (none) {
    if (MessageBoxYesNo(Translate("No Images Have Been Acquired"), "%s",
                        Translate("No images have been acquired for this progression.  Did you want to abort the "
                                  "capture of this series of images?")
                            .GetString()))
      EndDialog(IDCANCEL);
    return;
  }
  const bool all = m_toothProgressionMode ? m_strip.AllEntriesHaveImages(false)
                                          : m_tracker.AllTilesHaveImages(&m_layout.GetTiles());
  if (!all && !MessageBoxYesNo(Translate("Not All Entries Have Images"), "%s",
                               Translate("You have not taken images for all of the entries.  Are you sure that you "
                                         "want to complete this image capture?")
                                   .GetString()))
    return;
  // The marking walks m_images, so it must come before the list is moved to CapturedImageList.
  MarkReplacedImages();
  CapturedImageList.MoveAllFrom(&m_images);
  EndDialog(IDOK);
}

// Flags images that a later one has superseded, so that they are handed over but can be told
// apart. A single image cannot have been replaced, hence the early return.
void CProgressionCaptureDlg::MarkReplacedImages() {
  const int count = m_images.GetCount();
  if (count < 2) return;
  if (m_toothProgressionMode && m_hasContinuousEntries) {
    // In a continuous series the first and last images stay unmarked and those between are
    // ghosted. With five images, indexes 1, 2 and 3 are marked; with two, none.
    for (int i = 1; i + 1 < count; ++i) MarkImageGhosted(m_images.GetAt(i)->m_dataset);
    return;
  }
  for (int i = 0; i < count; ++i) {
    CKxDicomImageWrapper* wrapper = m_images.GetAt(i);
    // Images already saved during the capture are left unmarked, in line with the refusal to edit
    // them.
    if (IsSavedAsYouGo(wrapper)) continue;
    const std::uint64_t id = wrapper->GetImageId(0);
    bool replaced = false;
    if (m_toothProgressionMode) {
      const CKCTRLPToothControl_ProgressionProgressEntry* cell = m_strip.FindEntryByImageId(id);
      // An image counts as replaced if its cell now shows another one first. If a cell holds image
      // 7 before image 5, then 5 is marked and 7 is not; an image found in no cell is left alone.
      replaced = cell && !cell->FirstImageHasId(id);
    } else {
      // The layout has the opposite rule for missing images: one the tracker no longer knows is
      // taken as replaced.
      replaced = !m_tracker.FindImageById(id, nullptr);
    }
    if (replaced) MarkImageRetaken(wrapper->m_dataset);
  }
}

// Images --------------------------------------------------------------------------

CKxDicomImageWrapper* CProgressionCaptureDlg::WrapperOf(const CKIPImage* image) const {
  // The search goes by image id and not by pointer, because the views keep clones of the wrapper's
  // pictures. A null image or an unknown id gives null.
  return image ? m_images.FindByImageId(GetImageIdOfImage(image)) : nullptr;
}

bool CProgressionCaptureDlg::RefuseOnSavedImage(const CKxDicomImageWrapper* wrapper) {
  if (!IsSavedAsYouGo(wrapper)) return false;
  MessageBoxInfo(Translate("Image Was Already Saved"), "%s",
                 Translate("This image was saved via the 'Save As You Go' preference and cannot be modified via the "
                           "capture interface. If you need to make modifications to this image, please do so in the "
                           "main application.")
                     .GetString());
  return true;
}

// Changes the pixels in the dataset first, then reloads the wrapper's picture from it and
// exchanges the copy in the view. Existing and already saved images are refused before anything is
// touched.
void CProgressionCaptureDlg::ApplyImageOperation(int operation) {
  if (IsCaptureRunning() || m_inCompletion) return;
  CKIPImage* image = GetCurrentImage(true);
  if (RefuseOnExistingImage(image, Translate("Apply Image Operation"))) return;
  CKxDicomImageWrapper* wrapper = WrapperOf(image);

  if (!wrapper || RefuseOnSavedImage(wrapper)) return;
  const Kx::Dicom::Dataset& dataset = wrapper->m_dataset;
  switch (operation) {
    case ImageOperationRotate: RotateDicomImagesClockwise90(dataset); break;
    case ImageOperationInvert: InvertDicomImages(dataset); break;
    case ImageOperationFlipVertically: FlipDicomImagesVertically(dataset); break;
    case ImageOperationFlipHorizontally: FlipDicomImagesHorizontally(dataset); break;
    default: return;
  }
  // The reloaded picture and its clone are new objects. They need these two id words from the old
  // one, or WrapperOf would not find their wrapper at the next command.
  const UINT idLow = image->GetExtraWord1(), idHigh = image->GetExtraWord2();
  wrapper->ReloadImages(nullptr, true);
  CKIPImage* changed = wrapper->GetImage(0);
  if (!changed) {
    // The pixels have changed already; the old picture would mislead.
    MessageBoxWarning(Translate("Apply Image Operation"), "%s", GetLastErrorText().GetString());
    return;
  }
  changed->SetExtraWords(idLow, idHigh);
  // The views keep copies: the wrapper replaces its own picture at the next
  // reload.
  CKIPImage* shown = changed->Clone(true);
  if (!shown) return;
  shown->SetExtraWords(idLow, idHigh);
  if (m_toothProgressionMode) {
    // The old picture is deleted only after the strip has let go of it. From here on image must
    // not be used.
    m_strip.ReplaceImage(image, shown);
    delete image;
  } else {
    m_tracker.ReplaceImage(image, shown, true, nullptr);
    m_layoutView.RefreshSelectedTiles();
  }
}

void CProgressionCaptureDlg::EditImageNotes() {
  if (IsCaptureRunning() || m_inCompletion) return;
  CKIPImage* image = GetCurrentImage(true);
  if (RefuseOnExistingImage(image, Translate("Edit Notes"))) return;
  CKxDicomImageWrapper* wrapper = WrapperOf(image);
  if (!wrapper || RefuseOnSavedImage(wrapper)) return;
  CEditImageNotesDlg dialog(this);
  // The notes dialog borrows the wrapper, which stays in m_images.
  dialog.m_pImageWrapper = wrapper;
  dialog.DoModal();
}

void CProgressionCaptureDlg::AdvancedImageEdit() {
  if (IsCaptureRunning() || m_inCompletion) return;
  // Unlike the other image commands, this one does not insist on the primary image of a tile.
  CKIPImage* image = GetCurrentImage(false);
  if (RefuseOnExistingImage(image, Translate("Advanced Image Edit"))) return;
  // The check for saved images is left to ShowAdvancedDisplay, which makes it for all its callers.
  if (CKxDicomImageWrapper* wrapper = WrapperOf(image)) ShowAdvancedDisplay(wrapper);
}

// Prefers the host's own display when a callback is set and otherwise opens the built-in view as a
// modal dialog. A null wrapper is ignored.
void CProgressionCaptureDlg::ShowAdvancedDisplay(CKxDicomImageWrapper* wrapper) {
  if (!wrapper || RefuseOnSavedImage(wrapper)) return;
  if (HostAdvancedImageDisplayCallback) {
    HostAdvancedImageDisplayCallback(wrapper);
  } else {
    CImageViewDlg dialog(this);
    dialog.m_pImageWrapper = wrapper;
    dialog.DoModal();
  }
  // The image or selection may have changed meanwhile, so the command states are worked out again.
  UpdateButtons();
}
