// Navigation keys for the owner, scrolling by a distance, and viewers
// linked so that zooming, panning, tool changes and adjustments made in one
// are repeated in the others, one level deep.
#include <windows.h>

#include <cstring>

#include "display/KIPImageViewerControl.h"

namespace {

// The arrows, Home, End, Page Up and Page Down.
bool IsNavigationKey(WPARAM key) {
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL CKIPImageViewerControl::PreTranslateMessage(MSG* msg) {
  // Runs first so that the tooltip also sees the keys swallowed below.
  if (m_toolTip && m_toolTip->m_hWnd) m_toolTip->RelayEvent(msg);
  bool target = m_notifyWindow && m_notifyWindow->m_hWnd && m_notifyMessage;
  // wParam is a key code only in key messages. Another message whose wParam happens to match
  // passes both tests inside and goes on to the base class.
  if (target && msg->hwnd == m_hWnd && IsNavigationKey(msg->wParam)) {
    if (msg->message == WM_KEYDOWN) {
      Notify(kNotifyNavigationKey, static_cast<LPARAM>(msg->wParam));
      return TRUE;
    }
    // The release is swallowed as well, so the base class does not see half of a key press.
    // Without a notify target both halves reach it.
    if (msg->message == WM_KEYUP) return TRUE;
  }
  return CKWPScrollWnd::PreTranslateMessage(msg);
}

LRESULT CKIPImageViewerControl::OnZoomByFactor(WPARAM, LPARAM lParam) {
  float factor = 0.0f;
  static_assert(sizeof(float) <= sizeof(LPARAM));
  // The sender puts the bits of a float in lParam, not a converted number: 1.5 arrives as
  // 0x3FC00000. The factor multiplies the current zoom, so 1.5 at zoom 2.0 gives 3.0.
  std::memcpy(&factor, &lParam, sizeof factor);
  // Read before the zoom changes, so that the same image point can be centred again afterwards.
  POINT centre = GetViewCentre();
  SetZoom(static_cast<double>(factor) * m_zoom, false);
  CentreOnImagePoint(centre);
  Notify(kNotifyViewChanged, WindowParam());
  return 0;
}

void CKIPImageViewerControl::ScrollBy(int dx, int dy) {
  // An image that fits has nothing to scroll, and the call is then not forwarded to linked viewers
  // either.
  if (!m_hWnd || m_imageFits) return;
  POINT position = GetDeviceScrollPosition();
  HideToolBars(kAllBars);
  ScrollToDevicePosition(position.x + dx, position.y + dy, false);
  RepositionToolBars(true);
  ShowToolBars(kAllBars);
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW);
  Notify(kNotifyViewChanged, WindowParam());
  // The distance is passed on, not the position, so linked viewers that stand at different places
  // keep their offset.
  if (m_linked) ForwardScrollByToLinked(dx, dy);
}

void CKIPImageViewerControl::SyncHorizontalScroll(CKIPImageViewerControl* other, bool notify) {
  if (!other || !other->m_hWnd || !m_hWnd) return;
  POINT own = GetDeviceScrollPosition();
  POINT theirs = other->GetDeviceScrollPosition();
  HideToolBars(kAllBars);
  // Takes only x from the other viewer and keeps its own y. Unlike ScrollBy, this is not repeated
  // in linked viewers.
  ScrollToDevicePosition(theirs.x, own.y, false);
  RepositionToolBars(true);
  ShowToolBars(kAllBars);
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW);
  if (notify) Notify(kNotifyViewChanged, WindowParam());
}

// Both directions are needed: a viewer looks for a forwarding partner only in its own list, and
// this is what stops operations from bouncing back.
void CKIPImageViewerControl::LinkWith(CKIPImageViewerControl* other) {
  if (!other) return;
  AddLinkedViewer(other);
  other->AddLinkedViewer(this);
}

void CKIPImageViewerControl::AddLinkedViewer(CKIPImageViewerControl* other) {
  if (!other) return;
  for (int i = 0; i < m_linkedViewers.GetSize(); ++i) {
    // A second entry would make each forwarded operation run twice in that viewer, so a scroll by
    // 10 would move it 20.
    if (m_linkedViewers[i] == other) return;
  }
  // The list holds plain pointers, so a viewer has to be removed from it before it is deleted.
  m_linkedViewers.Add(other);
  m_linked = true;
}

// Undoes one direction only; the other viewer keeps its entry for this one until it is removed
// there too. A viewer not in the list changes nothing.
void CKIPImageViewerControl::RemoveLinkedViewer(CKIPImageViewerControl* other) {
  for (int i = 0; i < m_linkedViewers.GetSize(); ++i) {
    if (m_linkedViewers[i] == other) {
      m_linkedViewers.RemoveAt(i);
      break;
    }
  }
  m_linked = m_linkedViewers.GetSize() > 0;
}

void CKIPImageViewerControl::RemoveAllLinkedViewers() {
  m_linkedViewers.SetSize(0);
  m_linked = false;
}

bool CKIPImageViewerControl::IsAnyLinkedForwarding() const {
  for (int i = 0; i < m_linkedViewers.GetSize(); ++i) {
    if (m_linkedViewers[i]->m_forwarding) return true;
  }
  return false;
}

// A viewer forwarding to this one stops this one from passing the
// operation on, back to it or to viewers linked only to this one.
template <typename Apply>
void CKIPImageViewerControl::ForwardToLinked(Apply apply) {
  // With A linked to B and B linked to C, a zoom in A reaches B. B then tries to forward, finds A
  // still forwarding and stops, so C is left alone.
  if (IsAnyLinkedForwarding()) return;
  m_forwarding = true;
  for (int i = 0; i < m_linkedViewers.GetSize(); ++i) apply(m_linkedViewers[i]);
  m_forwarding = false;
}

void CKIPImageViewerControl::ForwardMessageToLinked(UINT message, WPARAM wParam, LPARAM lParam) {
  ForwardToLinked([&](CKIPImageViewerControl* viewer) {
    // Sent, not posted, so the receiver handles it while m_forwarding is still set; a posted
    // message would arrive after the flag is cleared and could be passed back.
    if (viewer->m_hWnd) ::SendMessageA(viewer->m_hWnd, message, wParam, lParam);
  });
}

void CKIPImageViewerControl::ForwardSetToolToLinked(int mode) {
  ForwardToLinked([&](CKIPImageViewerControl* viewer) { viewer->SetTool(mode, true); });
}

void CKIPImageViewerControl::ForwardZoomToFitToLinked() {
  // Each viewer works out its own fit, so viewers of different sizes may end at different zooms.
  ForwardToLinked([](CKIPImageViewerControl* viewer) { viewer->ZoomToFit(); });
}

void CKIPImageViewerControl::ForwardZoomToFitIfLargerToLinked() {
  ForwardToLinked([](CKIPImageViewerControl* viewer) { viewer->ZoomToFitIfLarger(); });
}

void CKIPImageViewerControl::ForwardZoomActualSizeToLinked() {
  ForwardToLinked([](CKIPImageViewerControl* viewer) { viewer->ZoomActualSize(); });
}

void CKIPImageViewerControl::ForwardBrightnessContrastToLinked(int brightness, int contrast) {
  ForwardToLinked([&](CKIPImageViewerControl* viewer) { viewer->ApplyBrightnessContrast(brightness, contrast); });
}

void CKIPImageViewerControl::ForwardGammaToLinked(double gamma1, double gamma2) {
  ForwardToLinked([&](CKIPImageViewerControl* viewer) { viewer->ApplyGamma(gamma1, gamma2); });
}

void CKIPImageViewerControl::ForwardScrollByToLinked(int dx, int dy) {
  ForwardToLinked([&](CKIPImageViewerControl* viewer) { viewer->ScrollBy(dx, dy); });
}

void CKIPImageViewerControl::InvalidateLinked() {
  ForwardToLinked([](CKIPImageViewerControl* viewer) {
    // The check matters because InvalidateRect with a null handle invalidates all windows. FALSE
    // leaves the background unerased, and the repaint comes later with WM_PAINT.
    if (viewer->m_hWnd) ::InvalidateRect(viewer->m_hWnd, nullptr, FALSE);
  });
}
