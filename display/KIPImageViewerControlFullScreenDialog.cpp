/*
 * Shows an image in a modal dialog built from an in-memory template, with an optional countdown
 * that ends in OK. ShowImagePreviewDialog stores the bitmap, image and seconds, prepares the
 * template and then runs DoModal; OnInitDialog reads those stored values to create the controls,
 * lay them out and start the timer. Each tick lowers the remaining seconds and rewrites the label
 * until none are left. The viewer is only lent the image: the dialog frees it when it was given
 * ownership, after taking it out of the viewer.
 */
#include "display/KIPImageViewerControlFullScreenDialog.h"

#include "support/ColorArithmetic.h"
#include "support/NamedWindowClass.h"
#include "support/TextMeasuring.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"

namespace {

constexpr uint32_t kCountdownIntervalMs = 1000;
uint32_t countdownInterval = kCountdownIntervalMs;

constexpr uint32_t kAnchorOk = kAnchorKeepSize | kAnchorRight | kAnchorBottom;           // 0xA0001
constexpr uint32_t kAnchorLabel = kAnchorLeft | kAnchorRight | kAnchorTop;               // 0x70000
constexpr uint32_t kAnchorViewer = kAnchorLeft | kAnchorRight;                          // 0x30000
constexpr int kEdgeOffset = 5;
constexpr int kGapOffset = 2;
// A COLORREF holds blue in its high byte, so this is blue 128 with no red or green: a dark blue.
constexpr COLORREF kCaptionColour = 0x800000;

}  // namespace

uint32_t PreviewCountdownInterval() { return countdownInterval; }

// StartCountdown reads the interval when it starts the timer, so a scope must exist by then and
// does not alter a countdown already running.
PreviewCountdownIntervalScope::PreviewCountdownIntervalScope(uint32_t intervalMs) : m_previous(countdownInterval) {
  countdownInterval = intervalMs;
}

PreviewCountdownIntervalScope::~PreviewCountdownIntervalScope() { countdownInterval = m_previous; }

CKIPImageViewerControlFullScreenDialog::CKIPImageViewerControlFullScreenDialog() = default;

CKIPImageViewerControlFullScreenDialog::~CKIPImageViewerControlFullScreenDialog() {
  m_timer.Stop();
  m_positions.RemoveAll();
  // The viewer must let go of the image before ReleaseImage may delete it.
  m_viewer.SetImage(nullptr, nullptr, false, false);
  ReleaseImage();
}

bool CKIPImageViewerControlFullScreenDialog::PrepareTemplate(CWnd* parent) {
  auto dialogTemplate = std::make_unique<PreviewDialogTemplate>();
  *dialogTemplate = PreviewDialogTemplate{};
  // WS_VISIBLE is left out: the dialog shows itself once maximised.
  dialogTemplate->header.style = kTemplateStyle;
  dialogTemplate->header.cx = 1024;
  dialogTemplate->header.cy = 768;
  if (!InitModalIndirect(&dialogTemplate->header, parent)) return false;
  // Moving the pointer leaves the block at the address just passed on, and the member keeps it
  // alive for the later DoModal. On failure the block is freed on return.
  m_template = std::move(dialogTemplate);
  return true;
}

// Before the window exists this only stores the image, and OnInitDialog hands it to the viewer
// later. With the window open the image is swapped at once, the old one leaving the viewer before
// it is released.
void CKIPImageViewerControlFullScreenDialog::SetPreviewImage(CKIPImage* image, bool takeOwnership) {
  if (m_viewer.m_hWnd) m_viewer.SetImage(nullptr, nullptr, false, false);
  ReleaseImage();
  m_image = image;
  m_ownsImage = takeOwnership;
  if (m_hWnd && m_viewer.m_hWnd && m_image) {
    m_viewer.SetImage(m_image, nullptr, false, false);
    m_viewer.ZoomToFit();
  }
}

void CKIPImageViewerControlFullScreenDialog::ReleaseImage() {
  // Holds null for a borrowed image, so only an owned one is deleted, on return and after both
  // fields are cleared.
  std::unique_ptr<CKIPImage> owned(m_ownsImage ? m_image : nullptr);
  m_image = nullptr;
  m_ownsImage = false;
}

BOOL CKIPImageViewerControlFullScreenDialog::OnInitDialog() {
  SetWindowText(Translate("Image Display"));
  m_minimumSizeOn = TRUE;
  if (!CKCTRLPDialog::OnInitDialog()) return FALSE;

  SIZE text{0, 0};
  MeasureWindowTextExtent(&text, this, "WWW");
  // The OK button is a + b wide and a high: with 96 pixels to the inch, 48 + 96 = 144 by 48.
  int a = InchesToPixels(0.5, this, true);
  int b = InchesToPixels(1.0, this, true);
  CString labelClass = EnsureNamedWindowClass("CKCTRLPColorStatic", 0);
  if (!m_viewer.Create(CRect(0, 0, 100, 100), this, kViewerId, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                       WS_EX_CLIENTEDGE) ||
      !m_ok.Create(Translate("OK"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_OWNERDRAW, CRect(0, 0, a + b, a), this,
                   IDOK) ||
      !m_label.Create(labelClass, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, text.cy + 4), this, kLabelId))
    return FALSE;

  m_viewer.SetToolBarOptions(true, false, 0x607, 0);
  m_viewer.SetAutoFitMode(false);
  m_viewer.SetToolBarsExpanded(true, CKIPImageViewerControl::kBar2);
  m_viewer.SetNotifyTarget(this, CKIPImageViewerControl::kZoomByFactorMessage);

  m_ok.SetHotColor(CKCTRLPButton::kLightenedFace);
  if (m_okBitmapId) m_ok.LoadBitmapById(m_okBitmapId, m_okBitmapTransparent);

  CFont guiFont;
  // The stock font belongs to the system, so it is detached again below before guiFont goes out of
  // scope.
  guiFont.Attach(::GetStockObject(DEFAULT_GUI_FONT));
  m_label.SetTextFont(&guiFont);
  guiFont.Detach();
  m_label.SetStyledText(Translate("Image Preview"), kCaptionColour, TRUE);
  m_label.SetCenterAlign(TRUE);
  m_label.SetVerticalCenter(TRUE);

  m_positions.Add(&m_ok, kAnchorOk, 0, kEdgeOffset, 0, nullptr, 0.0);
  m_positions.Add(&m_label, kAnchorLabel, 0, kEdgeOffset, 0, nullptr, 0.0);
  // This rule sets only the viewer's left and right edges. The next two tie its top to the label
  // and its bottom to the OK button, with a gap of 2 instead of 5.
  m_positions.Add(&m_viewer, kAnchorViewer, 0, kEdgeOffset, 0, nullptr, 0.0);
  m_positions.Add(&m_viewer, kAnchorBelowRelative, 0, kGapOffset, 0, &m_label, 0.0);
  m_positions.Add(&m_viewer, kAnchorAboveRelative, 0, kGapOffset, 0, &m_ok, 0.0);

  FitWindowToMonitor(this, true);
  SetMinTrackSize(kMinimumWidth, kMinimumHeight);

  // All zeros skip the base handler and run just the layout, so the viewer has its real size
  // before the image is fitted below.
  OnSize(0, 0, 0);
  m_viewer.SetImage(m_image, nullptr, false, false);
  m_viewer.ZoomToFit();
  // Must come before UpdateCountdownText, which shows the plain caption unless the timer is
  // running.
  StartCountdown();
  UpdateCountdownText();
  return TRUE;
}

BOOL CKIPImageViewerControlFullScreenDialog::DestroyWindow() {
  m_timer.Stop();
  // The list holds pointers to the three controls, so it is emptied before their windows go.
  m_positions.RemoveAll();
  if (m_viewer.m_hWnd) m_viewer.DestroyWindow();
  if (m_ok.m_hWnd) m_ok.DestroyWindow();
  if (m_label.m_hWnd) m_label.DestroyWindow();
  m_viewer.SetImage(nullptr, nullptr, false, false);
  return CKCTRLPDialog::DestroyWindow();
}

void CKIPImageViewerControlFullScreenDialog::OnOK() {
  m_timer.Stop();
  CKCTRLPDialog::OnOK();
}

void CKIPImageViewerControlFullScreenDialog::OnCancel() {
  m_timer.Stop();
  CKCTRLPDialog::OnCancel();
}

void CKIPImageViewerControlFullScreenDialog::OnSize(UINT type, int cx, int cy) {
  if (type || cx || cy) CKCTRLPDialog::OnSize(type, cx, cy);
  m_positions.RepositionAll(this, true, false);
  // Auto-fit was turned off in OnInitDialog, so the fit is renewed here after each layout.
  m_viewer.ZoomToFit();
}

void CKIPImageViewerControlFullScreenDialog::StartCountdown() {
  m_timer.Stop();
  m_remaining = m_seconds;
  if (m_seconds != 0) m_timer.Start(m_hWnd, PreviewCountdownInterval());
}

void CKIPImageViewerControlFullScreenDialog::OnTimer(UINT_PTR id) {
  if (!m_timer.IsTimerId(id)) {
    CKCTRLPDialog::OnTimer(id);
    return;
  }
  // The test keeps the unsigned count from wrapping below 0. Starting from 3, the ticks leave 2, 1
  // and 0, and the third one closes the dialog.
  if (m_remaining > 0) --m_remaining;
  if (m_remaining == 0) {
    m_timer.Stop();
    OnOK();
    return;
  }
  UpdateCountdownText();
}

void CKIPImageViewerControlFullScreenDialog::UpdateCountdownText() {
  CString text;
  if (!m_timer.IsRunning()) text = Translate("Image Preview");
  else if (m_remaining == 1) text = Translate("Operation Preview (Auto-Dismisses in 1 second)");
  else text = FormatTranslated("Operation Preview (Auto-Dismisses in %lu second)", static_cast<unsigned long>(m_remaining));
  if (m_label.m_hWnd) m_label.SetText(text);
}

void ShowImagePreviewDialog(CWnd* parent, CKIPImage* image, bool takeOwnership, UINT okBitmapId,
                            COLORREF okBitmapTransparent, uint32_t seconds) {
  CKIPImageViewerControlFullScreenDialog dialog;
  if (!image) return;
  dialog.SetOkBitmap(okBitmapId, okBitmapTransparent);
  dialog.SetPreviewImage(image, takeOwnership);
  dialog.SetSeconds(seconds);
  // An early return still frees an owned image, through the dialog's destructor.
  if (!dialog.PrepareTemplate(parent)) return;
  dialog.DoModal();
}
