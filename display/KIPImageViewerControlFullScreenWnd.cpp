/*
 * Opens an image in a popup that covers a monitor and outlives the call that made it.
 * OpenFullScreenViewer copies a viewer's image and palette and passes both, with ownership, to
 * ShowImageFullScreen, which builds the window hidden, fills its viewer, shows it and puts it in a
 * static list. That list owns the open windows. Destroying a window leads to PostNcDestroy, which
 * takes the entry out and deletes the object.
 */
#include "display/KIPImageViewerControlFullScreenWnd.h"

#include <algorithm>
#include <vector>

#include "support/NamedWindowClass.h"
#include "support/ScreenRects.h"
#include "support/WindowPlacement.h"

namespace {

// WS_VISIBLE is absent, so nothing appears until the SetWindowPos call with SWP_SHOWWINDOW.
constexpr DWORD kFullScreenStyle = WS_POPUP | WS_DLGFRAME;

// Every full-screen window the program has open; each leaves the list as
// its window is destroyed.
std::vector<std::unique_ptr<CKIPImageViewerControlFullScreenWnd>>& OpenWindows() {
  static std::vector<std::unique_ptr<CKIPImageViewerControlFullScreenWnd>> windows;
  return windows;
}

// A palette of the same entries; null without one.
std::unique_ptr<CPalette> CopyPalette(const CPalette* palette) {
  if (!palette || !palette->m_hObject) return nullptr;
  int count = palette->GetEntryCount();
  if (count <= 0) return nullptr;
  // LOGPALETTE already includes one entry, so the block has room for one more than needed: 256
  // entries take 8 + 4 * 256 = 1032 bytes, of which 1028 are used.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(count));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(count);
  ::GetPaletteEntries(static_cast<HPALETTE>(palette->m_hObject), 0, static_cast<UINT>(count), logical->palPalEntry);
  auto copy = std::make_unique<CPalette>();
  if (!copy->CreatePalette(logical)) return nullptr;
  return copy;
}

}  // namespace

CKIPImageViewerControlFullScreenWnd::~CKIPImageViewerControlFullScreenWnd() {
  // The viewer's window must go while the viewer object still exists; m_viewer is deleted only
  // after this body.
  if (m_viewer && m_viewer->m_hWnd) m_viewer->DestroyWindow();
}

void CKIPImageViewerControlFullScreenWnd::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch == VK_ESCAPE) {
    // For a window in the list this deletes the object through PostNcDestroy, so no member may be
    // touched afterwards.
    DestroyWindow();
    return;
  }
  CWnd::OnChar(ch, repeat, flags);
}

void CKIPImageViewerControlFullScreenWnd::PostNcDestroy() {
  auto& windows = OpenWindows();
  auto own = std::find_if(windows.begin(), windows.end(), [this](const auto& w) { return w.get() == this; });
  // A window that fails during setup is not in the list yet; the local pointer in
  // ShowImageFullScreen still owns it and deletes it.
  if (own == windows.end()) return;
  // Last use of this object: the entry deletes it, and the viewer with it.
  std::unique_ptr<CKIPImageViewerControlFullScreenWnd> self = std::move(*own);
  // The entry is emptied before it is erased, so the destructor runs on return, when the list is
  // consistent again.
  windows.erase(own);
}

int CKIPImageViewerControlFullScreenWnd::GetOpenCount() { return static_cast<int>(OpenWindows().size()); }

// An index out of range gives null. The pointer is borrowed and valid only until that window
// closes.
CKIPImageViewerControlFullScreenWnd* CKIPImageViewerControlFullScreenWnd::GetOpen(int index) {
  auto& windows = OpenWindows();
  return index >= 0 && index < static_cast<int>(windows.size()) ? windows[index].get() : nullptr;
}

void CKIPImageViewerControlFullScreenWnd::Adopt(std::unique_ptr<CKIPImageViewerControlFullScreenWnd> window) {
  OpenWindows().push_back(std::move(window));
}

void ShowImageFullScreen(CKIPImage* image, CPalette* palette, CWnd* source, const CKSPBackground* background,
                         bool takeOwnership) {
  // What the viewer does not take yet is released on every early return.
  std::unique_ptr<CKIPImage> ownedImage(takeOwnership ? image : nullptr);
  std::unique_ptr<CPalette> ownedPalette(takeOwnership ? palette : nullptr);
  if (!source || !source->m_hWnd) return;
  RECT monitor;
  GetWindowMonitorRect(&monitor, source->m_hWnd);

  auto window = std::make_unique<CKIPImageViewerControlFullScreenWnd>();
  window->SetViewer(std::make_unique<CKIPImageViewerControl>());
  CString className =
      EnsureNamedWindowClass(CKIPImageViewerControlFullScreenWnd::kClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
  if (!window->CreateEx(0, className, "", kFullScreenStyle, monitor, nullptr, 0)) return;
  CKIPImageViewerControl* viewer = window->GetViewer();
  RECT client;
  window->GetClientRect(&client);
  if (!viewer->Create(client, window.get(), CKIPImageViewerControlFullScreenWnd::kViewerId, WS_CHILD | WS_VISIBLE, 0)) {
    window->DestroyWindow();
    return;
  }
  viewer->SetToolBarOptions(true, false, CKIPImageViewerControl::kAllTools, CKIPImageViewerControl::kAllTools);
  if (background) {
    viewer->m_background.CopyFrom(background);
    viewer->Invalidate(TRUE);
  }
  viewer->SetImage(image, palette, true, takeOwnership);
  // Ownership has passed to the viewer, so both guards let go to avoid a second delete. For a
  // borrowed image they are null already.
  ownedImage.release();
  ownedPalette.release();
  viewer->ZoomToFitIfLarger();
  viewer->m_fullScreenCopy = true;
  // The source may be any window; these settings are carried over only when it is a viewer.
  if (auto* sourceViewer = dynamic_cast<CKIPImageViewerControl*>(source)) {
    if (sourceViewer->HasToolTips()) viewer->SetToolTipsEnabled(true);
    viewer->m_verticalToolBars = sourceViewer->m_verticalToolBars;
  }
  KeepRectOnScreen(&monitor, nullptr, false);
  window->SetWindowPos(HWND_TOPMOST, monitor.left, monitor.top, monitor.right - monitor.left,
                       monitor.bottom - monitor.top, SWP_SHOWWINDOW);
  // The frame takes part of the window, and the size may have changed since creation, so the
  // viewer is fitted to the client area measured now.
  window->GetClientRect(&client);
  viewer->SetWindowPos(nullptr, client.left, client.top, client.right - client.left, client.bottom - client.top,
                       SWP_NOZORDER);
  // Comes last because the move empties the local pointer; until here an early return deletes the
  // window.
  CKIPImageViewerControlFullScreenWnd::Adopt(std::move(window));
}

void OpenFullScreenViewer(CKIPImageViewerControl* viewer) {
  if (!viewer || !viewer->GetImage()) return;
  std::unique_ptr<CKIPImage> copy(viewer->GetImage()->Clone(true));
  if (!copy) return;
  // May be null, when the viewer has no palette or the copy fails; the image is then shown without
  // one.
  std::unique_ptr<CPalette> palette = CopyPalette(viewer->GetPalette());
  ShowImageFullScreen(copy.release(), palette.release(), viewer, &viewer->m_background, true);
}
