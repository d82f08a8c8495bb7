/*
 * Fills the pages of the preferences dialog from TheAppSettings and writes their controls back
 * into a settings record on request. Each page's OnInitDialog binds its controls, with InitPage
 * doing the part the pages share, and reads the settings under SettingsLock. Edits to those
 * controls stay there until StoreSettings copies the check boxes and calls the page's
 * StoreOwnSettings for the rest. StoreSettings takes no lock itself, so a caller passing the
 * shared record must hold it. Small function pairs convert between stored values and combo box
 * positions.
 */
#include "app/PrefPages.h"

#include <iterator>

#include "app/DialogGuard.h"
#include "app/FiltersDialogSeam.h"
#include "controls/ControlStyling.h"
#include "filters/FilterList.h"
#include "resources/PreferencesResources.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"

namespace {

constexpr COLORREF kButtonIconAreaColor = 0xC0C0C0;
constexpr int kCaptionRightMargin = 5;

// The combo boxes' items, as their templates hold them.
constexpr const char* kCaptureDepthItems[] = {"8-bit capture", "16-bit capture"};
constexpr const char* kCaptureMotifItems[] = {"Single captures only", "Progression captures only",
                                              "Both single and progression captures"};

constexpr UINT kPreviewUntilDismissed = 0;
constexpr UINT kFirstPreviewSeconds = 2;
constexpr UINT kLastPreviewSeconds = 10;

constexpr char kSaveAsYouGoNote[] =
    "Saves images as they are captured so they can be forwarded more quickly.\n\n"
    "Images saved as you go are handed on before the progression is finished, so an image that is "
    "retaken or deleted later may already have been forwarded, and the images of a progression that is "
    "cancelled stay saved.";

// Entry i belongs to box i of the page's m_checks, so a table and its array must have the same
// length; a surplus on either side is left unbound and unsaved.
const PrefFlagControl kImagingFlags[] = {{IDC_PREF_APPLY_FILTERING, &AppSettings::applyImageFiltering}};
const PrefFlagControl kHardwareFlags[] = {{IDC_PREF_DEVICE_SHARED, &AppSettings::deviceShared},
                                          {IDC_PREF_START_INTERFACE, &AppSettings::startInterfaceAtStartup}};
const PrefFlagControl kMiscFlags[] = {{IDC_PREF_AUDIBLE, &AppSettings::playAudibleIndicators},
                                      {IDC_PREF_SHOW_LAYOUTS, &AppSettings::showLayouts},
                                      {IDC_PREF_COMBINED_SELECTION, &AppSettings::combinedSelectionDialog},
                                      {IDC_PREF_SHOW_PREVIEW, &AppSettings::showPreview},
                                      {IDC_PREF_SAVE_AS_YOU_GO, &AppSettings::saveAsYouGo}};

const int kImagingHeadings[] = {IDC_PREF_PROCESSING_HEADING, IDC_PREF_DEPTH_HEADING};
const int kMiscHeadings[] = {IDC_PREF_MISC_HEADING, IDC_PREF_MOTIF_HEADING, IDC_PREF_MODALITIES_HEADING};

void AddItems(CComboBox& combo, std::span<const char* const> items) {
  for (const char* item : items) combo.AddString(item);
}

// Index 0 is 8-bit capture.
int CaptureDepthIndex(UINT captureDepth) { return captureDepth != 0 ? 0 : 1; }
// Position 1 stores 0, and so does CB_ERR (-1), which GetCurSel gives when nothing is selected. A
// nonzero stored depth shows as position 0 and comes back as 1, so a stored 3 turns into 1 on
// saving.
UINT CaptureDepthOf(int index) { return index == 0 ? 1 : 0; }

// Values other than 1 and 2 share the third item, so an unexpected value still selects something.
int CaptureMotifIndex(int motif) { return motif == 1 ? 0 : motif == 2 ? 1 : 2; }
// The third item and a missing selection both store -1: a stored 7 shows position 2 and is saved
// as -1.
int CaptureMotifOf(int index) { return index == 0 ? 1 : index == 1 ? 2 : -1; }

}  // namespace

// ---- Every page

void CPrefPage::InitPage(std::span<const int> headings, std::span<const PrefFlagControl> flags,
                         std::span<CKCTRLPCheckBox> boxes) {
  TranslateWindowTree(this);
  m_caption.SubclassDlgItem(IDC_PREF_CAPTION, this);
  StyleCaptionStatic(&m_caption, TRUE, TRUE);
  // m_headings holds three controls; ids past that are skipped without notice.
  for (size_t i = 0; i < headings.size() && i < m_headings.size(); ++i) {
    m_headings[i].SubclassDlgItem(headings[i], this);
    StyleHeadingStatic(&m_headings[i], FALSE, TRUE);
  }
  // These are views, not copies. The tables are static and the boxes are members of the page, so
  // both are still there when StoreSettings walks them.
  m_flags = flags;
  m_boxes = boxes;
  CKSPScopedLock guard(&SettingsLock());
  for (size_t i = 0; i < flags.size() && i < boxes.size(); ++i) {
    boxes[i].SubclassDlgItem(flags[i].id, this);
    StyleCheckBox(&boxes[i]);
    boxes[i].SetCheck(TheAppSettings.*flags[i].field != 0 ? 1 : 0);
  }
}

void CPrefPage::StoreSettings(AppSettings& settings) {
  // Without a window there are no control states to read; going on would overwrite the page's own
  // settings with whatever its unbound controls return.
  if (!m_hWnd) return;
  for (size_t i = 0; i < m_flags.size() && i < m_boxes.size(); ++i)
    settings.*m_flags[i].field = m_boxes[i].m_nState != 0 ? 1 : 0;
  StoreOwnSettings(settings);
}

LRESULT CPrefPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return RunGuardedWindowProc(m_hWnd, [&] { return CPropertyPage::WindowProc(message, wParam, lParam); });
}

BOOL CPrefPage::OnEraseBkgnd(CDC* dc) {
  return CKSPBackgroundBitmapManager::PaintDefaultBackground(this, dc) ? TRUE : CPropertyPage::OnEraseBkgnd(dc);
}

void CPrefPage::OnSize(UINT type, int cx, int cy) {
  CPropertyPage::OnSize(type, cx, cy);
  // WM_SIZE can arrive while the page is being created, before InitPage has bound the caption.
  if (!m_caption.m_hWnd) return;
  CRect rect;
  m_caption.GetWindowRect(&rect);
  ScreenToClient(&rect);
  // Only the width changes, as SWP_NOMOVE makes the 0, 0 position irrelevant. With cx 400 and the
  // caption's left at 10 the width is 385, which ends the caption at 395, 5 pixels short of the
  // page's edge.
  m_caption.SetWindowPos(nullptr, 0, 0, cx - kCaptionRightMargin - rect.left, rect.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Imaging

CPrefPageImaging::CPrefPageImaging(CPreferencesDlg* dialog) : CPrefPage(IDD_PREF_IMAGING, dialog) {}

BOOL CPrefPageImaging::OnInitDialog() {
  CPrefPage::OnInitDialog();
  m_captureDepth.SubclassDlgItem(IDC_PREF_CAPTURE_DEPTH, this);
  AddItems(m_captureDepth, kCaptureDepthItems);
  InitPage(kImagingHeadings, kImagingFlags, m_checks);
  m_modifyFilters.SubclassDlgItem(IDC_PREF_MODIFY_FILTERS, this);
  StyleHelpButton(&m_modifyFilters, IDB_PREF_FILTERS, kButtonIconAreaColor,
                  Translate("Permits you to modify the image filters that are automatically applied to an image "
                            "after it has been captured."));
  ShowCaptureDepth();
  return TRUE;
}

BOOL CPrefPageImaging::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_PREF_MODIFY_FILTERS && HIWORD(wParam) == BN_CLICKED) {
    ModifyFilters();
    return TRUE;
  }
  return CPrefPage::OnCommand(wParam, lParam);
}

void CPrefPageImaging::ModifyFilters() {
  // The filters dialog saves the settings and the filter list itself.
  if (RunFiltersDialog() == IDOK) ActiveFilterList.LoadFromFile(GetFilterListFilePath());
  // Runs after a cancel too. It shows the depth held in the settings, replacing a combo selection
  // that has not been accepted yet.
  ShowCaptureDepth();
}

void CPrefPageImaging::ShowCaptureDepth() {
  CKSPScopedLock guard(&SettingsLock());
  m_captureDepth.SetCurSel(CaptureDepthIndex(TheAppSettings.captureDepth));
}

void CPrefPageImaging::StoreOwnSettings(AppSettings& settings) {
  settings.captureDepth = CaptureDepthOf(m_captureDepth.GetCurSel());
}

// ---- Hardware

CPrefPageHardware::CPrefPageHardware(CPreferencesDlg* dialog) : CPrefPage(IDD_PREF_HARDWARE, dialog) {}

BOOL CPrefPageHardware::OnInitDialog() {
  CPrefPage::OnInitDialog();
  InitPage({}, kHardwareFlags, m_checks);
  return TRUE;
}

// ---- Miscellaneous

CPrefPageMisc::CPrefPageMisc(CPreferencesDlg* dialog) : CPrefPage(IDD_PREF_MISC, dialog) {}

BOOL CPrefPageMisc::OnInitDialog() {
  CPrefPage::OnInitDialog();
  m_captureMotif.SubclassDlgItem(IDC_PREF_CAPTURE_MOTIF, this);
  AddItems(m_captureMotif, kCaptureMotifItems);
  InitPage(kMiscHeadings, kMiscFlags, m_checks);
  m_note.SubclassDlgItem(IDC_PREF_SAVE_NOTE, this);
  StyleNoteStatic(&m_note, 0);
  m_note.SetText(Translate(kSaveAsYouGoNote));
  m_previewSeconds.SubclassDlgItem(IDC_PREF_PREVIEW_SECONDS, this);
  m_modalities.SubclassDlgItem(IDC_PREF_MODALITIES, this);
  // InitPage gave up its own lock on return, so reading the remaining settings needs the lock
  // again.
  CKSPScopedLock guard(&SettingsLock());
  m_captureMotif.SetCurSel(CaptureMotifIndex(TheAppSettings.ioCaptureMotif));
  TheAppSettings.modalities.FillListControl(&m_modalities, false);
  FillPreviewSeconds(TheAppSettings.previewSeconds);
  return TRUE;
}

// Each item carries its duration as item data, so neither the search below nor StoreOwnSettings
// has to work a duration out from a position. In an unsorted combo, 0 sits at position 0, 2 at
// position 1 and 10 at position 9.
void CPrefPageMisc::FillPreviewSeconds(UINT seconds) {
  m_previewSeconds.ResetContent();
  m_previewSeconds.SetItemData(m_previewSeconds.AddString(Translate("Display Until Dismissed")),
                               kPreviewUntilDismissed);
  for (UINT n = kFirstPreviewSeconds; n <= kLastPreviewSeconds; ++n) {
    const int item = m_previewSeconds.AddString(FormatTranslated("Display for %lu seconds", static_cast<unsigned long>(n)));
    m_previewSeconds.SetItemData(item, n);
  }
  // A duration without an item, such as 1 or 15, falls back to the first position.
  int selected = 0;
  for (int item = 0; item < m_previewSeconds.GetCount(); ++item)
    if (m_previewSeconds.GetItemData(item) == seconds) selected = item;
  m_previewSeconds.SetCurSel(selected);
}

void CPrefPageMisc::StoreOwnSettings(AppSettings& settings) {
  settings.ioCaptureMotif = CaptureMotifOf(m_captureMotif.GetCurSel());
  settings.modalities.ReadListControlChecks(&m_modalities);
  const int selected = m_previewSeconds.GetCurSel();
  // With nothing selected GetCurSel is negative and there is no item data to ask for; 0 is then
  // stored, the same as display until dismissed.
  settings.previewSeconds = selected >= 0 ? static_cast<UINT>(m_previewSeconds.GetItemData(selected)) : 0;
}
