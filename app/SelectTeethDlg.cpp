#include "app/SelectTeethDlg.h"

#include "app/AppSettings.h"
#include "app/DialogPlaceholders.h"
#include "app/TeethChoiceChart.h"
#include "resources/SelectionResources.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"

namespace {

constexpr int kMargin = 5;

}  // namespace

CSelectTeethDlg::CSelectTeethDlg(CWnd* parent) : CDialog(IDD_SELECT_TEETH, parent) {}

CSelectTeethDlg::~CSelectTeethDlg() {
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
  GetWindowRect(&m_initialRect);

  StyleTeethChoiceButtons(&m_cancelButton, &m_optionsButton);
  RECT stored{};
  {
    CKSPScopedLock lock(&SettingsLock());
    stored = TheAppSettings.selectTeethDlgRect;
  }
  m_chart.m_background.CopyFrom(CKSPBackgroundBitmapManager::FindBackground(static_cast<UINT>(-1), 0x7FFFFFFF));
  m_chart.Invalidate(TRUE);
  BindTeethChoiceChart(m_chart, this, m_chartTeeth, m_teethDefinitions, m_permanentMask, m_deciduousMask,
                       m_chartType);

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
  }
  StoreDentitionShown(m_chart);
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
  if (ReadConfirmedTeeth(m_chart, &m_permanentMask, &m_deciduousMask, &m_chartType)) EndDialog(IDOK);
  return 1;
}

void CSelectTeethDlg::ShowToothChartOptions() { ShowTeethChoiceOptions(m_chart, m_optionsButton, m_chartTeeth); }

void CSelectTeethDlg::Layout() {
  if (!m_chart.GetSafeHwnd() || !m_cancelButton.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CRect cancel = ChildRect(m_cancelButton.m_hWnd);
  const int cancelLeft = client.right - kMargin - cancel.Width();
  const int cancelTop = client.bottom - kMargin - cancel.Height();
  m_cancelButton.SetWindowPos(nullptr, cancelLeft, cancelTop, cancel.Width(), cancel.Height(), SWP_NOZORDER);
  CRect options = ChildRect(m_optionsButton.m_hWnd);
  m_optionsButton.SetWindowPos(nullptr, client.left + kMargin, client.bottom - kMargin - cancel.Height(),
                               options.Width(), cancel.Height(), SWP_NOZORDER);
  m_chart.SetWindowPos(nullptr, client.left + kMargin, client.top + kMargin, client.Width() - 2 * kMargin,
                       cancelTop - kMargin - (client.top + kMargin), SWP_NOZORDER);
}
