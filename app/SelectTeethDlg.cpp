/*
 * Shows a tooth chart and ends with IDOK once at least one tooth is confirmed on it. OnInitDialog
 * copies the shared tooth configuration under the settings lock, overlays the caller's masks and
 * chart type, and hands the chart pointers to these copies. The chart reports a finished marking
 * by a WM_USER message, which WindowProc passes to OnTeethConfirmed to fill the result members.
 * The options menu and OnDestroy write the chart's settings back to the shared configuration under
 * the same lock.
 */
#include "app/SelectTeethDlg.h"

#include "app/AppSettings.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/DialogPlaceholders.h"
#include "controls/ControlStyling.h"
#include "resources/ControlResources.h"
#include "resources/SelectionResources.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"

namespace {

constexpr COLORREF kIconAreaColor = 0xC0C0C0;
constexpr int kMargin = 5;
constexpr WPARAM kTeethConfirmed = 1;

}  // namespace

CSelectTeethDlg::CSelectTeethDlg(CWnd* parent) : CDialog(IDD_SELECT_TEETH, parent) {}

CSelectTeethDlg::~CSelectTeethDlg() {
  // Destroying the window here lets OnDestroy run while m_chart and the other members still exist;
  // the base destructor would be too late.
  if (m_hWnd) DestroyWindow();
}

BOOL CSelectTeethDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_optionsButton.SubclassDlgItem(IDC_TOOTH_CHART_OPTIONS, this);
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  CreateInPlaceOf(this, IDC_TEETH_CHART, m_chart, [&](const CRect& rect) {
    return m_chart.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, IDC_TEETH_CHART);
  });
  TranslateWindowTree(this);
  // The template's size, read before the stored placement is applied, is what OnSizing works from.
  GetWindowRect(&m_initialRect);

  StyleHelpButton(&m_cancelButton, IDB_BUTTON_CANCEL, kIconAreaColor, Translate("Cancels the current image acquisition."));
  StyleHelpButton(&m_optionsButton, IDB_TOOTH_CONTROL, kIconAreaColor,
                  Translate("Changes the characteristics of the tooth control."));
  m_optionsButton.SetWindowText(Translate("Tooth Control"));

  RECT stored{};
  UINT permanentShown = 1;
  {
    CKSPScopedLock lock(&SettingsLock());
    // Everything shared is copied in one locked block, and the window calls that follow work on
    // the copies.
    m_chartTeeth = TeethConfiguration.m_teethSet;
    permanentShown = TeethConfiguration.m_permanentShown;
    stored = TheAppSettings.selectTeethDlgRect;
    m_teethDefinitions = TheTeethDefinitionSet;
  }
  // The caller's teeth and species replace those of the shared set, while its remaining fields,
  // such as the numbering, are kept.
  m_chartTeeth.permanentMask = m_permanentMask;
  m_chartTeeth.deciduousMask = m_deciduousMask;
  m_chartTeeth.chartType = m_chartType;

  m_chart.m_background.CopyFrom(CKSPBackgroundBitmapManager::FindBackground(static_cast<UINT>(-1), 0x7FFFFFFF));
  m_chart.Invalidate(TRUE);
  // The chart receives the addresses of members, so both objects must stay in place while it is in
  // use.
  m_chart.SetTeethDefinitionSet(&m_teethDefinitions);
  m_chart.SetTeethSet(&m_chartTeeth, true);
  // The chart starts on the permanent teeth and switches to the deciduous ones only if the stored
  // flag is 0 and the chart is the human one.
  m_chart.m_permanentShown = 1;
  if (permanentShown == 0 && m_chart.m_chartType == TeethChartHuman) m_chart.ShowDeciduousTeeth(false);
  m_chart.m_owner = this;
  // This pair is the message and its wParam, and must match the test in WindowProc for a
  // confirmation to be noticed.
  m_chart.m_markingFinishedNotify = {WM_USER, kTeethConfirmed};
  m_chart.SelectMarkedTeeth();

  // With nothing stored, the window stays where the dialog template put it.
  if (!::IsRectEmpty(&stored)) {
    KeepRectOnScreen(&stored, nullptr, true);
    SetWindowPos(nullptr, stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Layout();
  MoveWindowToTop(this);
  return TRUE;
}

void CSelectTeethDlg::OnDestroy() {
  {
    RECT rect;
    GetWindowRect(&rect);
    CKSPScopedLock lock(&SettingsLock());
    TheAppSettings.selectTeethDlgRect = rect;
    // A parent gets WM_DESTROY before its children are destroyed, so the chart can still be asked
    // here. The handle test covers a chart that was not created.
    if (m_chart.GetSafeHwnd()) TeethConfiguration.m_permanentShown = m_chart.IsPermanentDentition() ? 1 : 0;
  }
  CDialog::OnDestroy();
}

LRESULT CSelectTeethDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_USER is also DM_GETDEFID; only the chart's confirmation is ours.
  if (message == WM_USER && wParam == kTeethConfirmed) return OnTeethConfirmed(wParam);
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CSelectTeethDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_TOOTH_CHART_OPTIONS && HIWORD(wParam) == BN_CLICKED) {
    ShowToothChartOptions();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CSelectTeethDlg::OnEraseBkgnd(CDC* dc) {
  if (CKSPBackgroundBitmapManager::PaintDefaultBackground(this, dc)) return TRUE;
  return CDialog::OnEraseBkgnd(dc);
}

void CSelectTeethDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  Layout();
}

void CSelectTeethDlg::OnSizing(UINT edge, RECT* rect) { KeepMinimumWindowSize(edge, rect, m_initialRect); }

void CSelectTeethDlg::OnOK() {}

LRESULT CSelectTeethDlg::OnTeethConfirmed(WPARAM) {
  // Both masks are cleared first, so the dentition not shown comes back as zero. A marked mask of
  // 0x3 on the permanent chart gives m_permanentMask 0x3 and m_deciduousMask 0, and the dialog
  // ends; with no tooth marked it stays open.
  m_permanentMask = 0;
  m_deciduousMask = 0;
  if (m_chart.IsPermanentDentition()) m_permanentMask = m_chart.GetMarkedTeethMask();
  else m_deciduousMask = m_chart.GetMarkedTeethMask();
  m_chartType = m_chart.m_chartType;
  if (m_permanentMask != 0 || m_deciduousMask != 0) EndDialog(IDOK);
  return 1;
}

void CSelectTeethDlg::ShowToothChartOptions() {
  CRect button;
  m_optionsButton.GetWindowRect(&button);
  // The menu opens at the button's top right corner, in screen coordinates as GetWindowRect gives
  // them.
  m_chart.ShowOptionsMenu(button.right, button.top, true, true, true, true);
  {
    CKSPScopedLock lock(&SettingsLock());
    // Only numbering and chart type are written back, so the teeth marked for this image stay out
    // of the shared configuration.
    TeethConfiguration.m_teethSet.permanentNumbering = m_chartTeeth.permanentNumbering;
    TeethConfiguration.m_teethSet.deciduousNumbering = m_chartTeeth.deciduousNumbering;
    TeethConfiguration.m_teethSet.chartType = m_chartTeeth.chartType;
  }
  m_optionsButton.Invalidate(TRUE);
}

void CSelectTeethDlg::Layout() {
  // Sizing messages can come before the controls exist.
  if (!m_chart.GetSafeHwnd() || !m_cancelButton.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CRect cancel = ChildRect(m_cancelButton.m_hWnd);
  const int cancelLeft = client.right - kMargin - cancel.Width();
  const int cancelTop = client.bottom - kMargin - cancel.Height();
  m_cancelButton.SetWindowPos(nullptr, cancelLeft, cancelTop, cancel.Width(), cancel.Height(), SWP_NOZORDER);
  CRect options = ChildRect(m_optionsButton.m_hWnd);
  // The options button takes the cancel button's height, so the two line up along the bottom edge.
  m_optionsButton.SetWindowPos(nullptr, client.left + kMargin, client.bottom - kMargin - cancel.Height(),
                               options.Width(), cancel.Height(), SWP_NOZORDER);
  // The chart fills what is left above the buttons. In a client area of 400 by 300 with a cancel
  // button 30 high, cancelTop is 265, and the chart is 390 wide and 255 high, ending at 260, one
  // margin above the buttons.
  m_chart.SetWindowPos(nullptr, client.left + kMargin, client.top + kMargin, client.Width() - 2 * kMargin,
                       cancelTop - kMargin - (client.top + kMargin), SWP_NOZORDER);
}
