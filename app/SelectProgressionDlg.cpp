/*
 * Runs a dialog that shows progressions in four slots and ends with the file of the one clicked.
 * OnInitDialog creates the controls, restores the window's last placement from the shared
 * settings, lays the window out and then loads the progressions. A click on a slot arrives in
 * OnCommand and goes to ChooseSlot, which keeps the file name, marks the progression as recently
 * used and closes with IDOK. OnDestroy stores the placement and frees the progressions, so a
 * result must be copied out before the window goes.
 */
#include "app/SelectProgressionDlg.h"

#include "app/AppSettings.h"
#include "app/DialogPlaceholders.h"
#include "controls/ControlStyling.h"
#include "resources/ControlResources.h"
#include "resources/SelectionResources.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/KSPShellExecutor.h"
#include "support/ScopedLock.h"
#include "support/ScreenRects.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"
#include "support/WorkstationIdentity.h"

namespace {

constexpr int kMargin = 5;
constexpr int kGridGap = 10;

}  // namespace

CSelectProgressionDlg::CSelectProgressionDlg(CWnd* parent, UINT teethSpecies)
    : CDialog(IDD_SELECT_PROGRESSION, parent), m_teethSpecies(teethSpecies) {}

CSelectProgressionDlg::~CSelectProgressionDlg() {
  // The window has to go while this class is still whole: OnDestroy uses m_slots, and from the
  // base destructor the call would no longer reach this override.
  if (m_hWnd) DestroyWindow();
}

BOOL CSelectProgressionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_caption.SubclassDlgItem(IDC_SELECTION_CAPTION, this);
  CreateInPlaceOf(this, IDC_SELECTION_BUTTON_LIST, m_buttonList, [&](const CRect& rect) {
    return m_buttonList.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, IDC_SELECTION_BUTTON_LIST);
  });
  m_slots.Attach(this);
  TranslateWindowTree(this);
  // Taken before the stored placement is applied, so OnSizing measures against the template's size
  // and not the size the user last left.
  GetWindowRect(&m_initialRect);

  StyleCaptionStatic(&m_caption, TRUE, TRUE);
  m_slots.InitSlots(m_teethSpecies);
  m_buttonList.AddEntryById(IDCANCEL, IDB_BUTTON_CANCEL, Translate("Cancel"),
                            Translate("Cancels this operation and returns to the capture dialog."), 0, TRUE, 0xFF0000,
                            0x800000, nullptr, nullptr, 0xC0C0C0);

  // The lock is held just for the copy; the window calls below run without it.
  RECT placement{};
  {
    CKSPScopedLock lock(&SettingsLock());
    placement = TheAppSettings.selectProgressionDlgRect;
  }
  // With no stored rectangle (zero width or height) the placement comes from the window's monitor
  // instead.
  if (::IsRectEmpty(&placement)) GetWindowMonitorRect(&placement, m_hWnd);
  else KeepRectOnScreen(&placement, nullptr, true);
  SetWindowPos(nullptr, placement.left, placement.top, placement.right - placement.left,
               placement.bottom - placement.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // SetWindowPos sends WM_SIZE only when the size changes, so the layout is also done here.
  Layout();
  MoveWindowToTop(this);
  LoadProgressions();
  return TRUE;
}

void CSelectProgressionDlg::OnDestroy() {
  {
    RECT rect;
    GetWindowRect(&rect);
    CKSPScopedLock lock(&SettingsLock());
    TheAppSettings.selectProgressionDlgRect = rect;
  }
  // The charts point at progressions that m_slots owns, so they are switched to the empty one
  // before those are freed.
  for (ProgressionSlotChart& chart : m_slots.m_charts) chart.SetProgression(&m_slots.m_emptyProgression);
  m_slots.FreeProgressions();
  CDialog::OnDestroy();
}

BOOL CSelectProgressionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A slot is matched by its id alone, whatever the notification code, while the editor button
  // must also report BN_CLICKED.
  const UINT id = LOWORD(wParam);
  const int slot = ProgressionSlots::SlotOfCommand(id);
  if (slot >= 0) {
    ChooseSlot(slot);
    return TRUE;
  }
  if (id == IDC_LAUNCH_PROGRESSION_EDITOR && HIWORD(wParam) == BN_CLICKED) {
    LaunchProgressionEditor();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CSelectProgressionDlg::OnEraseBkgnd(CDC* dc) {
  if (CKSPBackgroundBitmapManager::PaintDefaultBackground(this, dc)) return TRUE;
  return CDialog::OnEraseBkgnd(dc);
}

void CSelectProgressionDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  Layout();
}

void CSelectProgressionDlg::OnSizing(UINT edge, RECT* rect) { KeepMinimumWindowSize(edge, rect, m_initialRect); }

void CSelectProgressionDlg::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  if (!m_slots.Scroll(code, static_cast<int>(position))) return;
  CDialog::OnVScroll(code, position, bar);
}

// The base handler would end the dialog with IDOK while m_strProgressionFile is still empty.
void CSelectProgressionDlg::OnOK() {}

void CSelectProgressionDlg::LoadProgressions() {
  m_slots.LoadFromBinFolder();
}

void CSelectProgressionDlg::ChooseSlot(int slot) {
  CKSPToothProgression* progression = m_slots.ProgressionInSlot(slot);
  // A click on an empty slot leaves the dialog open.
  if (!progression) return;
  m_strProgressionFile = progression->m_fileName;
  ProgressionSlots::MarkRecentlyUsed(progression->m_name);
  EndDialog(IDOK);
}

void CSelectProgressionDlg::LaunchProgressionEditor() {
  CString path;
  path.Format("%s\\%s", static_cast<const char*>(GetHostProgramFolder()), "Vavoruvavir Urozov.exe");
  CKSPShellExecutor executor;
  // The list is read again after a successful run, so that changed files show up in the slots.
  if (executor.Open(path, nullptr, nullptr, SW_SHOWNORMAL, INFINITE)) LoadProgressions();
}

void CSelectProgressionDlg::Layout() {
  // WM_SIZE can arrive before OnInitDialog has attached the controls.
  if (!m_caption.GetSafeHwnd() || !m_buttonList.GetSafeHwnd() || !m_slots.m_scrollBar.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CRect caption = ChildRect(m_caption.m_hWnd);
  m_caption.SetWindowPos(nullptr, caption.left, caption.top, client.right - kMargin - caption.left, caption.Height(),
                         SWP_NOZORDER);
  CRect list = ChildRect(m_buttonList.m_hWnd);
  m_buttonList.SetWindowPos(nullptr, list.left, list.top, list.Width(), client.bottom - kMargin - list.top,
                            SWP_NOZORDER);
  const CRect bar = ChildRect(m_slots.m_scrollBar.m_hWnd);
  const int barLeft = client.right - kMargin - bar.Width();
  m_slots.m_scrollBar.SetWindowPos(nullptr, barLeft, bar.top, bar.Width(), client.bottom - kMargin - bar.top,
                                   SWP_NOZORDER);
  list = ChildRect(m_buttonList.m_hWnd);
  const int x0 = list.right + kGridGap;
  const int x1 = barLeft - kMargin;
  const int y0 = list.top;
  const int y1 = client.bottom - kMargin;
  // Both columns and rows end up 10 apart. With x0 = 200 and x1 = 600, w is 195, giving columns
  // 200 to 395 and 405 to 600. With y0 = 50 and y1 = 450, h is 200, giving rows 50 to 245 and 255
  // to 450.
  const int w = (x1 - x0) / 2 - kMargin;
  const int h = (y1 - y0) / 2;
  m_slots.LayoutSlot(0, x0, y0, x0 + w, y0 + h - kMargin);
  m_slots.LayoutSlot(1, x1 - w, y0, x1, y0 + h - kMargin);
  m_slots.LayoutSlot(2, x0, y1 - h + kMargin, x0 + w, y1);
  m_slots.LayoutSlot(3, x1 - w, y1 - h + kMargin, x1, y1);
}
