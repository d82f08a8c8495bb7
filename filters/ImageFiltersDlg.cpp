#include "filters/ImageFiltersDlg.h"

#include <commctrl.h>

#include "controls/ControlStyling.h"
#include "controls/KCTRLPOnTheFlyDialog.h"
#include "filters/FilterOptionDialogs.h"
#include "filters/SelectModalityDlg.h"
#include "framework/CMenu.h"
#include "framework/CWaitCursor.h"
#include "imaging/GrayImageMakers.h"
#include "resources/ControlResources.h"
#include "resources/DialogResources.h"
#include "resources/FilterResources.h"
#include "support/KSPStatusDisplayManager.h"
#include "support/KSPStatusIndicator.h"
#include "support/ListHelpers.h"
#include "support/LoadImageListBitmap.h"
#include "support/MessageBoxes.h"
#include "support/PopupMenus.h"
#include "support/ScreenRects.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"

namespace {

std::atomic<uint32_t> g_previewDelay{1500};

constexpr COLORREF kButtonIconAreaColor = 0xC0C0C0;
constexpr COLORREF kInfoBoxTransparent = 0xFF00FF;
constexpr int kMargin = 5;
constexpr int kViewerGap = 3;
constexpr UINT kKeywordEditId = 100;

// The add-filter menu: kinds in their order, 0 for a separator.
constexpr uint32_t kAddMenuKinds[] = {
    kFilterInvert,         0, kFilterNormalizeAdaptive, kFilterBrightness,     kFilterContrast,
    kFilterDynamicDarken,  kFilterDynamicLighten,       kFilterEqualize,       kFilterGamma,
    kFilterLevel,          kFilterNormalize,            0,                     kFilterNoiseRemovalFast,
    kFilterNoiseRemoval,   kFilterDespeckle,            0,                     kFilterFlipH,
    kFilterFlipV,          0,                           kFilterRotate90,       kFilterRotate90cc,
    kFilterRotate180,      0,                           kFilterGaussianBlur,   kFilterUnsharpMask,
    kFilterSharpen,        kFilterSharpenSpacial,       kFilterSmooth,         0,
    kFilterResize,         0,                           kFilterTrimColor,
};

void AppendItem(CMenu& menu, UINT id, const char* text, bool enabled = true, bool checked = false) {
  menu.AppendMenu(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED) | (checked ? MF_CHECKED : MF_UNCHECKED), id,
                  Translate(text));
}

CRect RectInParent(const CWnd& child) {
  CRect rect;
  child.GetWindowRect(&rect);
  ::MapWindowPoints(nullptr, child.GetParent(), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The preview's status bar moves at most every 100 ms: repainting it at every
// step held the preview of a full-size plate for minutes.
ImageProgressCallback g_previewSlot = nullptr;
std::atomic<DWORD> g_lastProgressTick{0};
void ThrottledPreviewProgress(double fraction) {
  const DWORD now = ::GetTickCount();
  if (fraction > 0.0 && fraction < 1.0 && now - g_lastProgressTick.load() < 100) return;
  g_lastProgressTick.store(now);
  if (g_previewSlot) g_previewSlot(fraction);
}

void PlaceChild(CWnd& child, int left, int top, int right, int bottom) {
  if (child.m_hWnd) child.SetWindowPos(nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

FilterPreviewDelayScope::FilterPreviewDelayScope(uint32_t milliseconds) : m_previous(g_previewDelay.load()) {
  g_previewDelay.store(milliseconds);
}

FilterPreviewDelayScope::~FilterPreviewDelayScope() { g_previewDelay.store(m_previous); }

CImageFiltersDlg::CImageFiltersDlg(CWnd* parent, FilterDialogServices* services)
    : CKCTRLPDialog(IDD_IMAGE_FILTERS, parent),
      m_services(services),
      m_listHeading(Translate("Filters Applied After Image Capture:")) {
  m_customBackground = TRUE;
}

CImageFiltersDlg::~CImageFiltersDlg() = default;

BOOL CImageFiltersDlg::OnInitDialog() {
  CKCTRLPDialog::OnInitDialog();
  m_listHeadingStatic.SubclassDlgItem(IDC_FILTERS_HEADING, this);
  m_list.SubclassDlgItem(IDC_FILTERS_LIST, this);
  m_optionsButton.SubclassDlgItem(IDC_FILTERS_OPTIONS, this);
  m_autoUpdateCheck.SubclassDlgItem(IDC_FILTERS_AUTO_UPDATE, this);
  m_updateNowButton.SubclassDlgItem(IDC_FILTERS_UPDATE_NOW, this);
  m_testImagesHeading.SubclassDlgItem(IDC_FILTERS_TEST_IMAGES_HEADING, this);
  m_testImageCombo.SubclassDlgItem(IDC_FILTERS_TEST_IMAGES, this);
  m_captureButton.SubclassDlgItem(IDC_FILTERS_CAPTURE, this);
  m_okButton.SubclassDlgItem(IDOK, this);
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  m_statusLine.SubclassDlgItem(IDC_FILTERS_STATUS, this);
  // The viewer takes the place of the template's static.
  if (HWND placeholder = GetDlgItem(IDC_FILTERS_VIEWER)) {
    CRect rect;
    ::GetWindowRect(placeholder, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    ::DestroyWindow(placeholder);
    m_viewer.Create(rect, this, IDC_FILTERS_VIEWER, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0);
  }
  TranslateWindowTree(this);

  m_filters.LoadFromFile(m_services->GetFilterListFilePath());
  StyleControls();
  m_viewer.m_background.SetColor(0);
  m_listHeadingStatic.SetText(m_listHeading);

  m_savedDisplayManager = GlobalStatusIndicatorCore.SetDisplayManager(&GlobalStatusDisplayManager);
  m_attachedDisplayManager = true;
  GlobalStatusDisplayManager.SetHostWindow(&m_statusLine);
  GlobalStatusDisplayManager.SetMaxVisibleBars(2);

  PlaceWindow();
  CRect client;
  GetClientRect(&client);
  ArrangeControls(client.Width(), client.Height());
  SetUpList();
  FillList();
  ShowWindow(SW_SHOW);
  m_autoUpdateCheck.SetCheck(m_services->GetAutoUpdate() ? BST_CHECKED : BST_UNCHECKED);
  m_testImageCombo.SetSecondStringRightAligned(TRUE);
  m_hasTestImages = m_services->FillTestImageComboBox(&m_testImageCombo);

  LoadChosenTestImage();
  MakePreview();
  m_statusLine.SetText(FormatTranslated("Image CAL Files: %s", m_services->GetTestImageSearchPattern().GetString()));
  return TRUE;
}

void CImageFiltersDlg::StyleControls() {
  for (CKCTRLPColorStatic* heading : {&m_listHeadingStatic, &m_testImagesHeading, &m_statusLine})
    StyleHeadingStatic(heading, FALSE, TRUE);
  StyleHelpButtonEx(&m_okButton, IDB_BUTTON_OK, kButtonIconAreaColor, kButtonIconAreaColor,
                    Translate("Accepts the changes and returns to the previous screen."));
  StyleHelpButtonEx(&m_cancelButton, IDB_BUTTON_CANCEL, kButtonIconAreaColor, kButtonIconAreaColor,
                    Translate("Discards the changes and returns to the previous screen."));
  StyleHelpButtonEx(&m_optionsButton, IDB_FILTERS_OPTIONS_BUTTON, kButtonIconAreaColor, kButtonIconAreaColor,
                    Translate("Displays a list of filter options that are available."));
  StyleHelpButtonEx(&m_captureButton, IDB_FILTERS_CAPTURE_BUTTON, kButtonIconAreaColor, kButtonIconAreaColor,
                    Translate("Captures a new image that can be used as a test image."));
  StyleHelpButtonEx(&m_updateNowButton, IDB_FILTERS_CAPTURE_BUTTON, kButtonIconAreaColor, kButtonIconAreaColor,
                    Translate("Updates the image display"));
  StyleCheckBox(&m_autoUpdateCheck);
}

void CImageFiltersDlg::PlaceWindow() {
  RECT rect = m_services->GetDialogRect();
  // The first time the dialog opens over the whole monitor.
  if (::IsRectEmpty(&rect)) GetWindowMonitorRect(&rect, m_hWnd);
  if (::IsRectEmpty(&rect)) return;
  KeepRectOnScreen(&rect, nullptr, true);
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOREDRAW);
}

void CImageFiltersDlg::OnSize(UINT type, int cx, int cy) {
  CKCTRLPDialog::OnSize(type, cx, cy);
  ArrangeControls(cx, cy);
}

void CImageFiltersDlg::ArrangeControls(int width, int height) {
  if (!m_okButton.m_hWnd) return;
  // The right-hand column keeps its tops and sizes, its right edges at the margin.
  for (CWnd* control : {static_cast<CWnd*>(&m_okButton), static_cast<CWnd*>(&m_cancelButton),
                        static_cast<CWnd*>(&m_captureButton), static_cast<CWnd*>(&m_testImageCombo),
                        static_cast<CWnd*>(&m_testImagesHeading)}) {
    const CRect rect = RectInParent(*control);
    PlaceChild(*control, width - kMargin - rect.Width(), rect.top, width - kMargin, rect.bottom);
  }
  const CRect status = RectInParent(m_statusLine);
  const int statusTop = height - kMargin - status.Height();
  PlaceChild(m_statusLine, kMargin, statusTop, width - kMargin, height - kMargin);
  if (m_viewer.m_hWnd) {
    const CRect viewer = RectInParent(m_viewer);
    PlaceChild(m_viewer, kMargin, viewer.top, width - kMargin, statusTop - kViewerGap);
  }
  Invalidate(TRUE);
}

void CImageFiltersDlg::SetUpList() {
  const char* titles[] = {"Macro", "Modality Restriction", "Parameters", "Apply To Hardware", "Exclude Hardware"};
  for (int column = 0; column < 5; ++column) m_list.InsertColumn(column, Translate(titles[column]), LVCFMT_LEFT);
  EnableListFullRowSelect(&m_list);
  LoadImageListBitmap(&m_smallImages, IDB_FILTERS_LIST_ICONS, 16, 5, 0xFFFFFFFF);
  m_list.SetImageList(&m_smallImages, LVSIL_SMALL);
}

void CImageFiltersDlg::FillList() {
  m_list.DeleteAllItems();
  for (int index = 0; index < m_filters.GetCount(); ++index) {
    const CFilterBaseObject* filter = m_filters.GetAt(index);
    CString name, parameters;
    filter->Describe(&name, &parameters);
    const int row = m_list.InsertItem(index, name, 0);
    m_list.SetItemData(row, static_cast<DWORD_PTR>(index));
    m_list.SetItemText(row, 1, filter->GetModality().IsEmpty() ? Translate("None") : filter->GetModality());
    m_list.SetItemText(row, 2, parameters);
    m_list.SetItemText(row, 3, filter->GetApplyToKeywords().IsEmpty() ? Translate("-") : filter->GetApplyToKeywords());
    m_list.SetItemText(row, 4, filter->GetExcludedKeywords().IsEmpty() ? Translate("-") : filter->GetExcludedKeywords());
  }
  AutoSizeListColumns(&m_list, 25, 16, 0xFFFFFFFF, 0);
}

int CImageFiltersDlg::SelectedFilter() const {
  const int row = GetFirstSelectedListItem(const_cast<CListCtrl*>(&m_list));
  return row < 0 ? -1 : static_cast<int>(m_list.GetItemData(row));
}

void CImageFiltersDlg::SelectFilter(int index) {
  if (index >= 0) SelectListItemByData(&m_list, static_cast<DWORD_PTR>(index));
}

CString CImageFiltersDlg::FilterName(int index) const {
  CString name;
  if (const CFilterBaseObject* filter = m_filters.GetAt(index)) filter->Describe(&name, nullptr);
  return name;
}

// ---- Test image and preview ----

void CImageFiltersDlg::SchedulePreview() {
  m_updateTimer.Stop();
  if (m_services->GetAutoUpdate()) m_updateTimer.Start(m_hWnd, g_previewDelay.load());
}

void CImageFiltersDlg::OnTimer(UINT_PTR id) {
  if (!m_updateTimer.IsTimerId(id)) {
    CKCTRLPDialog::OnTimer(id);
    return;
  }
  m_updateTimer.Stop();
  MakePreview();
}

void CImageFiltersDlg::LoadChosenTestImage() {
  m_updateTimer.Stop();
  m_viewer.ClearImage();
  m_previewImage.reset();
  m_testImage.reset();
  // Without stored images the box's one item names no file.
  const int selected = m_testImageCombo.GetCurSel();
  if (!m_hasTestImages || selected < 0) return;
  CString modality;
  std::unique_ptr<CKIPImageHolder> image(m_services->LoadTestImage(m_testImageCombo.GetItemData64(selected), &modality));
  if (!image) {
    MessageBoxWarning(Translate("Unable To Read Calibration File"), "%s", GetLastErrorText().GetString());
    return;
  }
  m_testImage = std::move(image);
  m_testImageModality = modality;
  SchedulePreview();
}

void CImageFiltersDlg::MakePreview() {
  CWaitCursor wait;
  CKSPStatusIndicator status(Translate("Applying Filters"), 1.0);
  m_updateTimer.Stop();
  m_viewer.ClearImage();
  m_previewImage.reset();
  if (m_testImage) {
    g_previewSlot = GetStatusSlotProgressCallback(static_cast<int>(status.GetIndex()));
    const ImageProgressCallback progress = ThrottledPreviewProgress;
    CKIPImage* preview = nullptr;
    if (m_testImage->m_image8) {
      preview = m_testImage->Create8BitImage();
      m_filters.ApplyTo8Bit(&preview, m_testImageModality, "", progress);
    } else {
      std::unique_ptr<CKIPImage16Bit> filtered(m_testImage->Create16BitImage(16));
      CKIPImage16Bit* working = filtered.release();
      m_filters.ApplyTo16Bit(&working, m_testImageModality, "", progress);
      filtered.reset(working);
      // The neutral mapping the held image's own 8-bit copy uses.
      if (filtered) preview = ConvertImage16To8Default(filtered.get());
    }
    m_previewImage.reset(preview);
    if (preview) {
      m_viewer.SetImage(preview, nullptr, true, false);
      m_viewer.ZoomToFit();
    }
  }
  status.Close();
  ++m_previewCount;
}

void CImageFiltersDlg::CaptureNewTestImage() {
  m_updateTimer.Stop();
  if (!m_services->CaptureTestImage()) {
    MessageBoxWarning(Translate("Unable To Acquire Test Image"), "%s", GetLastErrorText().GetString());
    return;
  }
  m_hasTestImages = m_services->FillTestImageComboBox(&m_testImageCombo);
  LoadChosenTestImage();
}

// ---- Commands ----

BOOL CImageFiltersDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_FILTERS_CAPTURE: CaptureNewTestImage(); return TRUE;
      case IDC_FILTERS_OPTIONS: ShowOptionsMenu(); return TRUE;
      case IDC_FILTERS_AUTO_UPDATE:
        m_updateTimer.Stop();
        m_services->SetAutoUpdate(m_autoUpdateCheck.GetCheck() == BST_CHECKED ? 1 : 0);
        SchedulePreview();
        return TRUE;
      case IDC_FILTERS_UPDATE_NOW:
        m_updateTimer.Stop();
        MakePreview();
        return TRUE;
      default: break;
    }
  }
  if (id == IDC_FILTERS_TEST_IMAGES && code == CBN_SELCHANGE) {
    LoadChosenTestImage();
    return TRUE;
  }
  return CKCTRLPDialog::OnCommand(wParam, lParam);
}

BOOL CImageFiltersDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_FILTERS_LIST) {
    switch (header->code) {
      case NM_DBLCLK: EditFilter(SelectedFilter()); return TRUE;
      case NM_RCLICK: {
        const int row = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
        if (row >= 0) ShowRowMenu(row);
        return TRUE;
      }
      case LVN_BEGINDRAG: {
        const auto* view = reinterpret_cast<const NMLISTVIEW*>(lParam);
        BeginDrag(view->iItem, view->ptAction);
        return TRUE;
      }
      default: break;
    }
  }
  return CKCTRLPDialog::OnNotify(wParam, lParam, result);
}

void CImageFiltersDlg::ShowOptionsMenu() {
  m_updateTimer.Stop();
  const int selected = SelectedFilter();
  const bool hasSelection = selected >= 0;
  const bool hasKeywords = !GetHardwareKeywordList().IsEmpty();

  CMenu addMenu;
  addMenu.CreatePopupMenu();
  for (uint32_t kind : kAddMenuKinds) {
    if (kind == 0) addMenu.AppendMenu(MF_SEPARATOR);
    else AppendItem(addMenu, kAddFilterBase + kind, FindFilterKind(kind)->menuName);
  }
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(addMenu.Detach()), Translate("&Add New Filter"));
  if (m_showCaptureDepth) {
    const UINT depth = m_services->GetCaptureDepth();
    menu.AppendMenu(MF_SEPARATOR);
    AppendItem(menu, k8BitCapture, "&8-bit Image Capture", true, depth == 1);
    AppendItem(menu, k16BitCapture, "&16-bit Image Capture", true, depth == 0);
  }
  menu.AppendMenu(MF_SEPARATOR);
  AppendItem(menu, kEditFilter, "&Edit Selected Filter", hasSelection);
  AppendItem(menu, kEditModality, "&Edit Selected Filter's Affected Modality", hasSelection);
  AppendItem(menu, kEditApplyToHardware, "&Edit Selected Filter's Apply To Hardware", hasKeywords);
  AppendItem(menu, kEditExcludedHardware, "&Edit Selected Filter's Excluded Hardware", hasKeywords);
  menu.AppendMenu(MF_SEPARATOR);
  AppendItem(menu, kDeleteFilter, "&Delete Selected Filter", hasSelection);
  AppendItem(menu, kDeleteAllFilters, "&Delete All Filters");
  menu.AppendMenu(MF_SEPARATOR);
  AppendItem(menu, kMoveUp, "Move &Up", hasSelection);
  AppendItem(menu, kMoveDown, "Move &Down", hasSelection);
  menu.AppendMenu(MF_SEPARATOR);
  AppendItem(menu, kResetToDefaults, "&Reset To Defaults");

  CRect button;
  m_optionsButton.GetWindowRect(&button);
  const UINT command = TrackPopupMenuCommand(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, button.right, button.top, m_hWnd);
  if (command != 0 && RunCommand(command, selected, false)) m_optionsButton.Invalidate(TRUE);
}

void CImageFiltersDlg::ShowRowMenu(int row) {
  const int filter = static_cast<int>(m_list.GetItemData(row));
  CMenu menu;
  menu.CreatePopupMenu();
  AppendItem(menu, kEditFilter, "&Edit Selected Filter");
  AppendItem(menu, kEditModality, "&Edit Selected Filter's Affected Modality");
  AppendItem(menu, kEditApplyToHardware, "&Edit Selected Filter's Apply To Hardware");
  AppendItem(menu, kEditExcludedHardware, "&Edit Selected Filter's Excluded Hardware");
  menu.AppendMenu(MF_SEPARATOR);
  AppendItem(menu, kDeleteFilter, "&Delete Selected Filter");
  AppendItem(menu, kDeleteAllFilters, "&Delete All Filters");
  menu.AppendMenu(MF_SEPARATOR);
  AppendItem(menu, kMoveUp, "Move &Up");
  AppendItem(menu, kMoveDown, "Move &Down");

  const DWORD at = ::GetMessagePos();
  const UINT command = TrackPopupMenuCommand(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, static_cast<short>(LOWORD(at)),
                                             static_cast<short>(HIWORD(at)), m_hWnd);
  if (command == 0) return;
  // Edits act on the selected row, the list changes on the clicked one.
  const bool edit = command == kEditFilter || command == kEditModality || command == kEditApplyToHardware ||
                    command == kEditExcludedHardware;
  if (RunCommand(command, edit ? SelectedFilter() : filter, true)) m_list.Invalidate(TRUE);
}

bool CImageFiltersDlg::RunCommand(UINT command, int filter, bool previewAtOnce) {
  if (command > kAddFilterBase && command <= kAddFilterBase + kLastFilterKind) {
    const int index = m_filters.CreateFilter(command - kAddFilterBase);
    FillList();
    SelectFilter(index);
    // The new filter shows in the preview even when its options are cancelled.
    if (!EditFilter(SelectedFilter())) SchedulePreview();
    return true;
  }
  switch (command) {
    case kEditFilter: EditFilter(filter); return true;
    case kEditModality: EditModality(filter); return true;
    case kEditApplyToHardware: EditKeywords(filter, true); return true;
    case kEditExcludedHardware: EditKeywords(filter, false); return true;
    case kDeleteFilter: return DeleteFilter(filter, previewAtOnce);
    case kDeleteAllFilters:
      if (!MessageBoxYesNo(Translate("Delete All Filters?"), "%s",
                           Translate("Are you sure that you want to delete all of the filters?").GetString()))
        return false;
      m_filters.RemoveAll();
      ChangeList(previewAtOnce);
      return true;
    case kMoveUp: MoveFilter(filter, true, previewAtOnce); return true;
    case kMoveDown: MoveFilter(filter, false, previewAtOnce); return true;
    case kResetToDefaults:
      if (!MessageBoxYesNo(
              Translate("Reset To Defaults?"), "%s",
              Translate("Are you sure that you want to reset the filter list to the default operations?").GetString()))
        return false;
      m_filters.ResetToDefaults();
      ChangeList(previewAtOnce);
      return true;
    case k8BitCapture: m_services->SetCaptureDepth(1); return true;
    case k16BitCapture: m_services->SetCaptureDepth(0); return true;
    default: return true;
  }
}

void CImageFiltersDlg::ChangeList(bool previewAtOnce) {
  FillList();
  if (previewAtOnce) MakePreview();
  else SchedulePreview();
}

bool CImageFiltersDlg::EditFilter(int index) {
  CFilterBaseObject* filter = m_filters.GetAt(index);
  if (!filter) return false;
  m_updateTimer.Stop();
  if (RunFilterOptionsDialog(filter, this) != IDOK) return false;
  ChangeList(false);
  return true;
}

void CImageFiltersDlg::EditModality(int index) {
  CFilterBaseObject* filter = m_filters.GetAt(index);
  if (!filter) return;
  m_updateTimer.Stop();
  CSelectModalityDlg dialog(this);
  dialog.m_prompt = FormatTranslated("Please select the Modality that should be associated with the %s filter",
                                     FilterName(index).GetString());
  dialog.m_modality = filter->GetModality();
  m_services->ListEnabledModalities(&dialog.m_offeredCodes);
  if (dialog.DoModal() == IDCANCEL) return;
  filter->SetModality(dialog.m_modality);
  ChangeList(false);
}

void CImageFiltersDlg::EditKeywords(int index, bool applyTo) {
  CFilterBaseObject* filter = m_filters.GetAt(index);
  if (!filter) return;
  m_updateTimer.Stop();
  const char* title = applyTo ? "Apply To Hardware Keywords" : "Excluded Hardware Keywords";
  const char* message =
      applyTo ? "Please specify the hardware keywords for the hardware that will apply this '%s' filter.\n\n"
                "Possible values are: %s"
              : "Please specify the hardware keywords for the hardware that should NOT apply this '%s' filter.\n\n"
                "Possible values are: %s";
  const CString label = Translate(applyTo ? "Apply To Hardware:" : "Exclude Hardware:");
  CString value = applyTo ? filter->GetApplyToKeywords() : filter->GetExcludedKeywords();
  const CString text =
      FormatTranslated(message, FilterName(index).GetString(), GetHardwareKeywordList().GetString());
  if (!ShowOnTheFlyPrompt(this, Translate(title), text, IDB_INFORMATION_BOX, kInfoBoxTransparent,
                          RECT{0, 0, 600, 100}, 125, IDB_BUTTON_OK, kButtonIconAreaColor, IDB_BUTTON_CANCEL,
                          kButtonIconAreaColor, {{label, kKeywordEditId, "Sample1; Sample2", &value}}))
    return;
  if (applyTo) filter->SetApplyToKeywords(value);
  else filter->SetExcludedKeywords(value);
  ChangeList(false);
}

bool CImageFiltersDlg::DeleteFilter(int index, bool previewAtOnce) {
  if (!m_filters.GetAt(index)) return true;
  if (!MessageBoxYesNo(Translate("Delete Filter?"), "%s",
                       Translate("Are you sure that you want to delete the selected filter?").GetString()))
    return false;
  m_filters.RemoveAt(index);
  ChangeList(previewAtOnce);
  return true;
}

void CImageFiltersDlg::MoveFilter(int index, bool up, bool previewAtOnce) {
  if (!m_filters.GetAt(index)) return;
  const int moved = up ? m_filters.MoveUp(index) : m_filters.MoveDown(index);
  FillList();
  if (moved >= 0) SelectFilter(moved);
  if (previewAtOnce) MakePreview();
  else SchedulePreview();
}

// ---- Dragging a row ----

void CImageFiltersDlg::BeginDrag(int row, POINT at) {
  m_dragRow = row;
  if (row < 0 || row >= m_list.GetItemCount()) return;
  m_dropRow = row;
  m_dragging = true;
  POINT origin{};
  m_dragImage = std::make_unique<CImageList>();
  m_dragImage->Attach(ListView_CreateDragImage(m_list.m_hWnd, row, &origin));
  POINT screen = at;
  ::ClientToScreen(m_list.m_hWnd, &screen);
  m_dragImage->BeginDrag(0, POINT{at.x - origin.x, at.y - origin.y});
  CImageList::DragEnter(nullptr, screen);
  SetCapture();
}

void CImageFiltersDlg::OnMouseMove(UINT flags, CPoint point) {
  if (!m_dragging) {
    CKCTRLPDialog::OnMouseMove(flags, point);
    return;
  }
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  CImageList::DragMove(screen);
  POINT inList = screen;
  ::ScreenToClient(m_list.m_hWnd, &inList);
  UINT hit = 0;
  const int row = m_list.HitTest(inList, &hit);
  m_dropRow = (hit & LVHT_ONITEM) ? row : -1;
}

void CImageFiltersDlg::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_dragging) {
    CKCTRLPDialog::OnLButtonUp(flags, point);
    return;
  }
  OnMouseMove(flags, point);
  EndDrag(point);
}

void CImageFiltersDlg::EndDrag(POINT) {
  CImageList::DragLeave(nullptr);
  CImageList::EndDrag();
  ::ReleaseCapture();
  m_dragImage.reset();
  m_dragging = false;
  if (m_dropRow == m_dragRow || m_dragRow < 0) return;
  m_filters.MoveInFrontOf(static_cast<int>(m_list.GetItemData(m_dragRow)),
                          m_dropRow < 0 ? -1 : static_cast<int>(m_list.GetItemData(m_dropRow)));
  FillList();
  MakePreview();
  m_list.Invalidate(TRUE);
}

// ---- OK and the end ----

void CImageFiltersDlg::OnOK() {
  RECT rect;
  GetWindowRect(&rect);
  m_services->SetDialogRect(rect);
  m_services->SaveSettings();
  // A list that could not be written is not given up: the user may free the
  // disk or cancel.
  if (!m_filters.SaveToFile(m_services->GetFilterListFilePath())) {
    MessageBoxWarning(Translate("Unable To Save The Filters"), "%s", GetLastErrorText().GetString());
    return;
  }
  CKCTRLPDialog::OnOK();
}

void CImageFiltersDlg::OnDestroy() {
  if (m_attachedDisplayManager) {
    GlobalStatusIndicatorCore.SetDisplayManager(m_savedDisplayManager);
    GlobalStatusDisplayManager.DestroyAllBars();
    GlobalStatusDisplayManager.SetHostWindow(nullptr);
    m_attachedDisplayManager = false;
  }
  m_updateTimer.Stop();
  m_viewer.ClearImage();
  m_previewImage.reset();
  m_testImage.reset();
  CKCTRLPDialog::OnDestroy();
}
