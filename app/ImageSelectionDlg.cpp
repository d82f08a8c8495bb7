/*
 * Lets the user choose one image from a row of thumbnails. The caller fills the image array before
 * the dialog opens; the thumbnails are appended in the same order, so a thumbnail's index is also
 * the index into that array. OK and a thumbnail's activation both end in Accept, which stores the
 * index and closes the dialog, or warns and leaves it open. Layout places the controls again after
 * each size change.
 */
#include "app/ImageSelectionDlg.h"

#include <algorithm>

#include "app/DialogPlaceholders.h"
#include "controls/ControlStyling.h"
#include "dicom/KxDicomImageWrapper.h"
#include "resources/ControlResources.h"
#include "resources/SelectionResources.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/MessageBoxes.h"
#include "support/Translator.h"

namespace {

constexpr COLORREF kIconAreaColor = 0xC0C0C0;
constexpr int kMargin = 5;
constexpr UINT kThumbnailMessage = 0x401;
// The grid takes one column per image, within 1 to 3, and 2 when there are no images; each is 250
// pixels wide.
constexpr int kColumnWidth = 250;
constexpr int kMaxColumns = 3;
constexpr int kColumnsWithoutImages = 2;
constexpr DWORD kLoaderStopTimeoutMs = 5000;

}  // namespace

CImageSelectionDlg::CImageSelectionDlg(CWnd* parent)
    : CDialog(IDD_IMAGE_SELECTION, parent), m_thumbnails(1, 2, 2, 1, 128) {}

CImageSelectionDlg::~CImageSelectionDlg() {
  // Done while this class is still whole, so its own OnDestroy runs and the member controls still
  // exist.
  if (m_hWnd) DestroyWindow();
}

BOOL CImageSelectionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_okButton.SubclassDlgItem(IDOK, this);
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  m_caption.SubclassDlgItem(IDC_SELECTION_CAPTION, this);
  CreateInPlaceOf(this, IDC_IMAGE_THUMBNAILS, m_thumbnails, [&](const CRect& rect) {
    return m_thumbnails.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, IDC_IMAGE_THUMBNAILS);
  });
  TranslateWindowTree(this);

  StyleHelpButton(&m_okButton, IDB_BUTTON_OK, kIconAreaColor, Translate("Accepts the currently selected image."));
  StyleHelpButton(&m_cancelButton, IDB_BUTTON_CANCEL, kIconAreaColor,
                  Translate("Discards the changes and returns to the previous screen."));
  StyleCaptionStatic(&m_caption, TRUE, TRUE);
  if (!m_strPrompt.IsEmpty()) m_caption.SetText(m_strPrompt);

  const int count = m_images.GetSize();
  const int columns = count == 0 ? kColumnsWithoutImages : std::min(count, kMaxColumns);
  CRect window;
  GetWindowRect(&window);
  CRect thumbnailClient;
  m_thumbnails.GetClientRect(&thumbnailClient);
  // The width is the grid's plus whatever the window has beyond the thumbnail client area. With 5
  // images, a window of 600 and a thumbnail client of 500, it becomes 3 * 250 + 600 - 500 = 850.
  SetWindowPos(nullptr, 0, 0, columns * kColumnWidth + window.Width() - thumbnailClient.Width(), window.Height(),
               SWP_NOMOVE | SWP_NOZORDER);
  CentreWindowOnParent(this, m_pParentWnd);
  // Called explicitly because an unchanged size brings no WM_SIZE.
  Layout();

  m_thumbnails.SetVertical(FALSE);
  CKIPThumbnailCtrl::SetDefaultCellColour(0x000000);
  m_thumbnails.SetBackgroundColour(0x000000);
  // A COLORREF holds blue in its high byte, so 0x800000 is dark blue, 0xFF8080 light blue and
  // 0x00FFFF yellow.
  CKIPThumbnailCtrl::SetDefaultCaptionColour(0x800000);
  CKIPThumbnailCtrl::SetDefaultSelectedCaptionColour(0xFF8080);
  m_thumbnails.SetUseLoaderThreads(TRUE);
  m_thumbnails.SetThumbnailSize(256);
  m_thumbnails.SetMultiSelect(FALSE);
  m_thumbnails.SetFrameColours(0x00FFFF, 0x00FFFF);
  m_thumbnails.Set3DEdges(FALSE);
  m_thumbnails.SetGrid(static_cast<UINT>(columns), 1);
  m_thumbnails.SetNotifyWindow(m_hWnd);
  m_thumbnails.SetNotifyMessage(kThumbnailMessage);

  for (int i = 0; i < count; ++i) {
    // A missing image still takes a cell; leaving it out would shift later thumbnails away from
    // their index in m_images.
    CKIPImage* image = m_images[i] ? m_images[i]->GetImage(0) : nullptr;
    if (image) m_thumbnails.AppendFromImage(image, "", static_cast<std::uint64_t>(i));
    else m_thumbnails.AppendCaptionOnly("", static_cast<std::uint64_t>(i));
  }
  m_thumbnails.SelectItem(0, TRUE);
  m_thumbnails.Invalidate(TRUE);
  return TRUE;
}

void CImageSelectionDlg::OnDestroy() {
  // The loaders are told to stop while the control's window still exists, before the base class
  // handles the destruction.
  if (m_thumbnails.GetSafeHwnd()) m_thumbnails.SuspendLoading(kLoaderStopTimeoutMs);
  CDialog::OnDestroy();
}

void CImageSelectionDlg::OnOK() { Accept(); }

LRESULT CImageSelectionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kThumbnailMessage) {
    // Other thumbnail notices are answered without action.
    if (wParam == kThumbnailActivated) Accept();
    return 1;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CImageSelectionDlg::OnEraseBkgnd(CDC* dc) {
  if (CKSPBackgroundBitmapManager::PaintDefaultBackground(this, dc)) return TRUE;
  return CDialog::OnEraseBkgnd(dc);
}

void CImageSelectionDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  Layout();
}

void CImageSelectionDlg::Accept() {
  const int selected = m_thumbnails.GetFirstSelectedIndex();
  if (selected >= 0 && selected < m_images.GetSize()) {
    m_nSelectedIndex = static_cast<UINT>(selected);
    EndDialog(IDOK);
    return;
  }
  MessageBoxWarning(Translate("Image Selection"), "%s",
                    static_cast<const char*>(
                        Translate("You must select an image that is to be used or click on the Cancel button.")));
}

void CImageSelectionDlg::Layout() {
  // A size message may arrive before the buttons are subclassed.
  if (!m_okButton.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CRect ok = ChildRect(m_okButton.m_hWnd);
  m_okButton.SetWindowPos(nullptr, client.right - kMargin - ok.Width(), ok.top, ok.Width(), ok.Height(), SWP_NOZORDER);
  const CRect cancel = ChildRect(m_cancelButton.m_hWnd);
  m_cancelButton.SetWindowPos(nullptr, client.right - kMargin - cancel.Width(), cancel.top, cancel.Width(),
                              cancel.Height(), SWP_NOZORDER);
  if (m_thumbnails.GetSafeHwnd()) {
    const CRect thumbnails = ChildRect(m_thumbnails.m_hWnd);
    m_thumbnails.SetWindowPos(nullptr, thumbnails.left, thumbnails.top, client.right - kMargin - thumbnails.left,
                              thumbnails.Height(), SWP_NOZORDER);
  }
  const CRect caption = ChildRect(m_caption.m_hWnd);
  // Read again because the button has moved: the caption must end 5 pixels left of its new place.
  ok = ChildRect(m_okButton.m_hWnd);
  m_caption.SetWindowPos(nullptr, caption.left, caption.top, ok.left - kMargin - caption.left, caption.Height(),
                         SWP_NOZORDER);
}
