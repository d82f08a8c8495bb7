// The viewer's command surface: the two slide-out tool strips, the
// built-in commands their buttons send, the image-operations menu with its
// operations and clipboard copies, caller-defined buttons and the viewer's
// tool tips.
#include <windows.h>

#include <memory>

#include "display/KIPImageViewerControl.h"
#include "display/KIPImageViewerControlFullScreenWnd.h"
#include "framework/CMenu.h"
#include "imaging/GeometryOperations.h"
#include "imaging/ImageConversions.h"
#include "imaging/NeighbourhoodOperations.h"
#include "imaging/PointOperations.h"
#include "imaging/ScreenCapture.h"
#include "support/ClipboardDib.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/MessagePump.h"
#include "support/PopupMenus.h"
#include "support/Translator.h"

namespace {

// CreateToolBars looks up the strip background by this pair of keys and registers it only when
// nothing is found, so later strips reuse the first one.
constexpr UINT kStripBackgroundId1 = 0x62938746;
constexpr UINT kStripBackgroundId2 = 0x1908;
constexpr COLORREF kStripBorder = 0x404040;
constexpr int kMaxTipWidth = 600;
constexpr double kEmbossAzimuth = 135.0;
constexpr double kEmbossElevation = 45.0;
constexpr double kEmbossDepth = 0.85;

// One row describes one built-in button. The bit is tested against mask A alone, the command is
// the WM_COMMAND id that OnCommand switches on, and the tip stays untranslated here because
// Translate can only run when the button is added.
struct BuiltInButton {
  uint32_t bit;
  const char* bitmap;
  UINT command;
  const char* tip;
};

// In button order.
constexpr BuiltInButton kBuiltInButtons[] = {
    {CKIPImageViewerControl::kToolBitFreeZoom, "IDB_KIPIMAGEVIEWERCTRL_FREEZOOM", CKIPImageViewerControl::kCommandFreeZoom,
     "Enables you to magnifiy the image by clicking with the left and right mouse buttons.\nLeft-click zooms in.\n"
     "Right-click zooms out.\nMiddle click zooms-to-fit.\nScroll wheel zooms in and out.\nClicking-and-holding "
     "either button while moving the mouse up and down zooms in and out."},
    {CKIPImageViewerControl::kToolBitZoomOut, "IDB_KIPIMAGEVIEWERCTRL_ZOOMOUT", CKIPImageViewerControl::kCommandZoomOut,
     "Reduces the magnification of the image"},
    {CKIPImageViewerControl::kToolBitZoomToFit, "IDB_KIPIMAGEVIEWERCTRL_ZOOMTOFIT",
     CKIPImageViewerControl::kCommandZoomToFit, "Magnifies the image so that the entire image is visible."},
    {CKIPImageViewerControl::kToolBitZoomIn, "IDB_KIPIMAGEVIEWERCTRL_ZOOMIN", CKIPImageViewerControl::kCommandZoomIn,
     "Increases the magnification of the image"},
    {CKIPImageViewerControl::kToolBitFullScreen, "IDB_KIPIMAGEVIEWERCTRL_FULLSCREEN",
     CKIPImageViewerControl::kCommandFullScreen, "Displays the image in a full-screen window."},
    {CKIPImageViewerControl::kToolBitBrightnessContrast, "IDB_KIPIMAGEVIEWERCTRL_BC",
     CKIPImageViewerControl::kCommandBrightnessContrast,
     "Enables you to change the brightness/contrast of the image by clicking-and-dragging with the left mouse "
     "button or by tapping-and-dragging on the screen."},
    {CKIPImageViewerControl::kToolBitGamma, "IDB_KIPIMAGEVIEWERCTRL_GAMMA", CKIPImageViewerControl::kCommandGamma,
     "Enables you to change the gamma of the image by clicking-and-dragging with the left mouse button or by "
     "tapping-and-dragging on the screen."},
    {CKIPImageViewerControl::kToolBitSpotMagnify, "IDB_KIPIMAGEVIEWERCTRL_SPOTMAG",
     CKIPImageViewerControl::kCommandSpotMagnify,
     "Enables you to magnify part of the image by clicking-and-dragging with the left mouse button or by "
     "tapping-and-dragging on the screen.  Double-clicking will enable you to change the size and magnification "
     "of the spot.  Right-clicking will leave an enhanced spot on the screen."},
    {CKIPImageViewerControl::kToolBitSpotEnhance, "IDB_KIPIMAGEVIEWERCTRL_SPOTENHANCE",
     CKIPImageViewerControl::kCommandSpotEnhance,
     "Localized contrast enhancement that enables you to enhance part of the image by clicking-and-dragging with "
     "the left mouse button or by tapping-and-dragging on the screen.  Double-clicking will enable you to change "
     "the size of the spot.  Right-clicking will leave an enhanced spot on the screen."},
    {CKIPImageViewerControl::kToolBitImageOperations, "IDB_KIPIMAGEVIEWERCTRL_IMAGEOP",
     CKIPImageViewerControl::kCommandImageOperations,
     "Enables you to perform various image operations on the displayed image."},
    {CKIPImageViewerControl::kToolBitPan, "IDB_KIPIMAGEVIEWERCTRL_PAN", CKIPImageViewerControl::kCommandPan,
     "Enables you to pan the image by clicking-and-dragging with the left mouse button or by tapping-and-dragging "
     "on the screen."},
};

}  // namespace

// ---- Options ----

void CKIPImageViewerControl::SetToolBarOptions(bool enabled, bool buttonsOnBar1, uint32_t maskA, uint32_t maskB) {
  // The masks decide which buttons are added while the strips are being built, so strips that
  // already exist keep their buttons until they are destroyed. IsToolEnabled, however, answers
  // from the new masks at once.
  m_toolBarsEnabled = enabled;
  m_buttonsOnBar1 = buttonsOnBar1;
  m_toolMaskA = maskA;
  m_toolMaskB = maskB;
  if (!enabled) DestroyToolBars();
  InvalidateIfRedrawing(true);
}

void CKIPImageViewerControl::SetInternalFullScreen(bool on) {
  // OnFullScreenCommand reads this flag when the button is pressed: true opens the viewer's own
  // full-screen window, false leaves the job to the owner.
  m_internalFullScreen = on;
  DestroyToolBars();
}

void CKIPImageViewerControl::SetToolTipsEnabled(bool on) {
  if (!on) {
    m_toolTip.reset();
  } else if (!m_toolTip && m_hWnd) {
    // The control is kept in a local until Create succeeds, so a non-null m_toolTip always had its
    // window made. If Create fails, a later call can try again.
    auto toolTip = std::make_unique<CToolTipCtrl>();
    if (toolTip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON)) {
      // Only sliders that exist by now are registered here. Those made later register themselves
      // in CreateToolBar, so tool tips and strips can be created in either order.
      for (CKCTRLPSliderCtrl* slider : {m_slider1.get(), m_slider2.get()}) {
        if (slider && slider->m_hWnd) toolTip->AddTool(slider);
      }
      toolTip->Activate(TRUE);
      m_toolTip = std::move(toolTip);
    }
  }
  for (CKCTRLPButtonSliderContainer* strip : {m_strip1.get(), m_strip2.get()}) {
    if (strip && strip->m_hWnd) strip->EnableButtonToolTips(on ? TRUE : FALSE);
  }
}

void CKIPImageViewerControl::SetToolBarsExpanded(bool expand, BYTE barMask) {
  // Does nothing when the strips exist. It may also leave them missing, with auto-fit on, strips
  // disabled or no window yet, which is why each slider is checked for null below.
  CreateToolBars();
  for (int bar : {1, 2}) {
    CKCTRLPSliderCtrl* slider = GetSlider(bar);
    if (!slider || !(barMask & (bar == 1 ? kBar1 : kBar2))) continue;
    if (expand) slider->Expand(false);
    else slider->Collapse(false);
  }
}

void CKIPImageViewerControl::UseHorizontalToolBars() {
  // Orientation is read only while a strip is being created, so a change means destroying both
  // strips. Returning early when nothing changes spares that rebuild.
  if (!m_verticalToolBars) return;
  m_verticalToolBars = false;
  DestroyToolBars();
  if (m_hWnd) Invalidate(TRUE);
}

void CKIPImageViewerControl::UseVerticalToolBars() {
  if (m_verticalToolBars) return;
  m_verticalToolBars = true;
  DestroyToolBars();
  if (m_hWnd) Invalidate(TRUE);
}

bool CKIPImageViewerControl::IsToolEnabled(uint32_t bitsA, uint32_t bitsB) const {
  // One matching bit in either mask is enough, and passing 0 for a mask leaves it out of the test.
  // With mask A at 5 and mask B at 0, bits (4, 0) give true and bits (2, 0) give false.
  return (m_toolMaskA & bitsA) != 0 || (m_toolMaskB & bitsB) != 0;
}

// ---- The strips ----

void CKIPImageViewerControl::CreateToolBars() {
  // Testing m_slider2 alone is enough, because both sliders are created together and a
  // half-finished pair is destroyed below. The building flag stops a paint from re-entering while
  // the first slider is still unfinished.
  if (!m_toolBarsEnabled || m_autoFit || m_slider2 || !m_hWnd || m_buildingToolBars) return;
  // A slider repaints this window while it is made, and the paint builds
  // the bars when they are missing.
  m_buildingToolBars = true;
  CKSPBackground* background = CKSPBackgroundBitmapManager::FindBackground(kStripBackgroundId1, kStripBackgroundId2);
  if (!background) {
    // The gradient is set only on first registration. If registration fails too, the default
    // background below is used and the strips are still built.
    background = CKSPBackgroundBitmapManager::AddColorBackground(kStripBackgroundId1, kStripBackgroundId2, 0xFFFFFF);
    if (background) background->SetGradient(kStripBorder, 0x000000, 2);
  }
  CKSPBackground plain;
  const CKSPBackground& used = background ? *background : plain;
  CreateToolBar(m_slider2, m_strip2, CKCTRLPSliderCtrl::kBottomRight, kSlider2Id, used);
  CreateToolBar(m_slider1, m_strip1, CKCTRLPSliderCtrl::kBottomLeft, kSlider1Id, used);
  m_buildingToolBars = false;
  // It is both bars or none. After a failure m_slider2 is null again, so the next call makes a
  // fresh attempt.
  if (!m_slider1 || !m_slider2) {
    DestroyToolBars();
    return;
  }
  CKCTRLPButtonSliderContainer* builtIn = m_buttonsOnBar1 ? m_strip1.get() : m_strip2.get();
  CKCTRLPSliderCtrl* other = m_buttonsOnBar1 ? m_slider2.get() : m_slider1.get();
  AddBuiltInButtons(builtIn);
  // The bar without built-in buttons starts hidden. ShowToolBars at the end skips empty strips, so
  // it stays hidden until AddToolBarButton shows it.
  other->ShowWindow(SW_HIDE);
  if (m_fullScreenCopy) m_slider2->Expand(false);
  OnSize(0, 0, 0);
  ShowToolBars(kAllBars);
}

void CKIPImageViewerControl::CreateToolBar(std::unique_ptr<CKCTRLPSliderCtrl>& slider,
                                           std::unique_ptr<CKCTRLPButtonSliderContainer>& strip, UINT corner, UINT id,
                                           const CKSPBackground& background) {
  if (slider) return;
  // Both objects stay in locals until everything has worked, so a failed Create leaves the two
  // members null. The strip is declared first because locals are destroyed in reverse order, which
  // lets the slider go before the strip whose window it holds.
  auto newStrip = std::make_unique<CKCTRLPButtonSliderContainer>();
  auto newSlider = std::make_unique<CKCTRLPSliderCtrl>();
  newStrip->SetBackground(&background);
  newStrip->SetVertical(m_verticalToolBars ? TRUE : FALSE);
  // The strip's buttons report to this viewer, where OnCommand turns their ids into actions.
  newStrip->SetNotifyWindow(this);
  newStrip->SetButtonSize(40, 40);
  newStrip->SetSeparatorSize(5);
  newStrip->SetCollapseOnCommand(FALSE);
  newSlider->m_horizontal = m_verticalToolBars ? 0 : 1;
  newSlider->SetBackground(background);
  if (!newSlider->Create(this, newStrip.get(), corner, id)) return;
  newSlider->SetAnimated(true);
  newSlider->SetHandleSize(20);
  newSlider->SetHandleGap(0);
  newSlider->SetOffset(0, 3);
  newSlider->SetMargins(1, 1);
  newSlider->SetBorderStyle(CKCTRLPSliderCtrl::kBorderFlat);
  newSlider->SetBorderColor(kStripBorder);
  newSlider->SetBorderWidth(1);
  newSlider->ShowArrow(true);
  newSlider->SetArrowColor(0xFFFFFF);
  // Covers strips built after tool tips were switched on; SetToolTipsEnabled covers the opposite
  // order.
  if (m_toolTip) {
    newStrip->EnableButtonToolTips(TRUE);
    m_toolTip->AddTool(newSlider.get());
  }
  strip = std::move(newStrip);
  slider = std::move(newSlider);
}

void CKIPImageViewerControl::AddBuiltInButtons(CKCTRLPButtonSliderContainer* strip) {
  // The exit button sends the same id as the full-screen button, and OnFullScreenCommand tells
  // them apart by m_fullScreenCopy. The table's own full-screen row is skipped below so that the
  // id stays unique in the strip.
  if (m_fullScreenCopy) {
    strip->AddButton("IDB_KIPIMAGEVIEWERCTRL_FULLSCREENEXIT", kCommandFullScreen, kButtonTransparent,
                     Translate("Exits full screen view."), FALSE);
    strip->AddSeparator();
  }
  for (const BuiltInButton& button : kBuiltInButtons) {
    // The table, not the bit values, sets the order. Mask A of 5 (1 for zoom in, 4 for zoom to
    // fit) puts zoom-to-fit first and zoom-in second.
    if (!(m_toolMaskA & button.bit)) continue;
    if (m_fullScreenCopy && button.bit == kToolBitFullScreen) continue;
    // The last argument is the failWithoutBitmap choice seen in AddToolBarButton: only the
    // free-zoom button asks to be left out when its bitmap is missing.
    strip->AddButton(button.bitmap, button.command, kButtonTransparent, Translate(button.tip),
                     button.bit == kToolBitFreeZoom ? TRUE : FALSE);
  }
}

void CKIPImageViewerControl::DestroyToolBars() {
  // The tools are registered by slider, so they must be removed while the slider windows still
  // exist.
  if (m_toolTip && m_toolTip->m_hWnd) {
    for (CKCTRLPSliderCtrl* slider : {m_slider1.get(), m_slider2.get()}) {
      if (slider && slider->m_hWnd) m_toolTip->DelTool(slider);
    }
  }
  // The sliders hold their strips' windows: sliders go first.
  m_slider1.reset();
  m_slider2.reset();
  m_strip1.reset();
  m_strip2.reset();
}

void CKIPImageViewerControl::RepositionToolBars(bool relayout) {
  // With an empty client area, as in a minimised window, there is nothing to place the bars
  // against, so they keep their last position.
  if (!m_hWnd || ClientRect().IsRectEmpty()) return;
  for (CKCTRLPSliderCtrl* slider : {m_slider1.get(), m_slider2.get()}) {
    if (slider && slider->m_hWnd) slider->Reposition(relayout);
  }
}

void CKIPImageViewerControl::HideToolBars(BYTE mask) {
  // Hiding keeps the sliders and their buttons alive, so ShowToolBars can bring them back without
  // a rebuild. A mask of kAllBars has both bits set and covers both bars.
  if ((mask & kBar1) && m_slider1 && m_slider1->m_hWnd) m_slider1->ShowWindow(SW_HIDE);
  if ((mask & kBar2) && m_slider2 && m_slider2->m_hWnd) m_slider2->ShowWindow(SW_HIDE);
}

void CKIPImageViewerControl::ShowToolBars(BYTE mask) {
  for (int bar : {1, 2}) {
    CKCTRLPSliderCtrl* slider = GetSlider(bar);
    CKCTRLPButtonSliderContainer* strip = GetStrip(bar);
    if (!(mask & (bar == 1 ? kBar1 : kBar2)) || !slider || !slider->m_hWnd || !strip) continue;
    // An empty strip stays hidden even when its bar is in the mask. SW_SHOWNA shows the slider
    // without activating it.
    if (strip->GetItemCount() > 0) slider->ShowWindow(SW_SHOWNA);
  }
}

bool CKIPImageViewerControl::AreToolBarsVisible(BYTE mask) const {
  // One visible bar among those asked for is enough. IsWindowVisible also looks at the parents, so
  // the answer is false while the viewer itself is hidden.
  return ((mask & kBar1) && m_slider1 && m_slider1->m_hWnd && m_slider1->IsWindowVisible()) ||
         ((mask & kBar2) && m_slider2 && m_slider2->m_hWnd && m_slider2->IsWindowVisible());
}

RECT CKIPImageViewerControl::GetToolBarButtonRect(int commandId) const {
  // Searches only the strip that holds the built-in buttons. The result is in screen coordinates,
  // and it is an empty rectangle when the strip or the button does not exist.
  CKCTRLPButtonSliderContainer* strip = m_buttonsOnBar1 ? m_strip1.get() : m_strip2.get();
  RECT rect{0, 0, 0, 0};
  if (!strip) return rect;
  CKCTRLPButton* button = strip->FindButton(static_cast<UINT>(commandId));
  if (button && button->m_hWnd) button->GetWindowRect(&rect);
  return rect;
}

POINT CKIPImageViewerControl::GetMenuAnchorPoint(int commandId) const {
  RECT rect = GetToolBarButtonRect(commandId);
  // Without a button, for example when the strips are disabled, the menu opens at the point of the
  // current message. Otherwise it hangs below the button: one with left 100 and bottom 240 gives
  // (100, 240).
  if (IsRectEmpty(&rect)) return GetMessagePoint();
  return POINT{rect.left, rect.bottom};
}

bool CKIPImageViewerControl::AddToolBarButton(const char* bitmapName, UINT commandId, COLORREF transparent,
                                              const char* tip, bool failWithoutBitmap) {
  // The strips must already be built, or the call fails and nothing is remembered for later.
  // Checking slider 1 also covers slider 2, since they are created and destroyed as a pair.
  if (!m_slider1 || !m_strip1) return false;
  m_slider1->ShowWindow(SW_SHOWNA);
  m_slider2->ShowWindow(SW_SHOWNA);
  // Added buttons go to bar 1 whichever bar holds the built-in ones. Their ids should lie in 2000
  // to 2500, the range OnCommand passes on to the owner, and the tip is used as given, without
  // translation.
  bool added = m_strip1->AddButton(bitmapName, commandId, transparent, tip, failWithoutBitmap ? TRUE : FALSE) != nullptr;
  OnSize(0, 0, 0);
  return added;
}

bool CKIPImageViewerControl::AddToolBarButtonById(UINT bitmapId, UINT commandId, COLORREF transparent,
                                                  const char* tip, bool failWithoutBitmap) {
  // The id is packed into the pointer value itself, so the name passed on is not a readable string
  // and must only be handed to resource functions.
  return AddToolBarButton(MAKEINTRESOURCEA(bitmapId), commandId, transparent, tip, failWithoutBitmap);
}

// ---- Messages ----

BOOL CKIPImageViewerControl::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only the low word is used, so a button click and a bare WM_COMMAND forwarded by a linked
  // viewer take the same path.
  const UINT id = LOWORD(wParam);
  switch (id) {
    case kCommandZoomOut: OnZoomOutCommand(); return TRUE;
    case kCommandZoomIn: OnZoomInCommand(); return TRUE;
    case kCommandZoomToFit: OnZoomToFitCommand(); return TRUE;
    case kCommandPan: OnPanCommand(); return TRUE;
    case kCommandSpotMagnify: OnSpotMagnifyCommand(); return TRUE;
    case kCommandSpotEnhance: OnSpotEnhanceCommand(); return TRUE;
    case kCommandFullScreen: OnFullScreenCommand(); return TRUE;
    case kCommandBrightnessContrast: OnBrightnessContrastCommand(); return TRUE;
    case kCommandGamma: OnGammaCommand(); return TRUE;
    case kCommandImageOperations: OnImageOperationsCommand(); return TRUE;
    case kCommandFreeZoom: OnFreeZoomCommand(); return TRUE;
    default: break;
  }
  // Both ends are included: 2000 and 2500 go to the owner, 2501 goes to the base class.
  if (id >= kFirstUserCommand && id <= kLastUserCommand) {
    OnUserCommand(id);
    return TRUE;
  }
  return CKWPScrollWnd::OnCommand(wParam, lParam);
}

BOOL CKIPImageViewerControl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Answers only text requests from the viewer's own tool tip; requests from other tool tips go to
  // the base class.
  if (!header || header->code != TTN_NEEDTEXTA || !m_toolTip || header->hwndFrom != m_toolTip->m_hWnd)
    return CKWPScrollWnd::OnNotify(wParam, lParam, result);
  auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
  // idFrom holds a window handle only when TTF_IDISHWND is set. Otherwise it is a plain id and
  // must not be compared with the sliders' windows.
  HWND tool = (info->uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(header->idFrom) : nullptr;
  bool slider = tool && ((m_slider1 && tool == m_slider1->m_hWnd) || (m_slider2 && tool == m_slider2->m_hWnd));
  // The text is kept in a member because the tool tip reads it through lpszText after this handler
  // has returned; a local string would be gone by then.
  m_toolTipText = slider ? Translate("Expands or collapses the corresponding toolbar.") : CString();
  // Setting a maximum width also lets the control break long text into several lines.
  m_toolTip->SetMaxTipWidth(kMaxTipWidth);
  info->lpszText = const_cast<char*>(static_cast<const char*>(m_toolTipText));
  *result = 0;
  return TRUE;
}

void CKIPImageViewerControl::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch == VK_ESCAPE && m_fullScreenCopy) {
    CloseFullScreen();
    return;
  }
  CKWPScrollWnd::OnChar(ch, repeat, flags);
}

void CKIPImageViewerControl::CloseFullScreen() {
  // Posted rather than sent, so the key or button handler running inside this viewer returns
  // before the parent acts on the Escape.
  if (HWND parent = m_hWnd ? GetParent() : nullptr) ::PostMessageA(parent, WM_CHAR, VK_ESCAPE, 0);
}

// LPARAM carries the command id here, whereas the other notifications sent from these commands
// carry the viewer's window.
void CKIPImageViewerControl::OnUserCommand(UINT id) { Notify(kNotifyUserCommand, id); }

// ---- Built-in commands ----

void CKIPImageViewerControl::ZoomCommand(bool in) {
  if (!m_displayed) return;
  // The centre must be read before SetZoom changes the mapping between image and window;
  // afterwards it would name a different image point and the view would drift.
  POINT centre = GetViewCentre();
  // From 1.0, zooming in asks for 1.5 and zooming out from there asks for 1.0 again, before any
  // snapping.
  SetZoom(in ? m_zoom * 1.5 : m_zoom / 1.5, true);
  CentreOnImagePoint(centre);
  Notify(kNotifyViewChanged, WindowParam());
  // Linked viewers receive the command rather than the resulting zoom, so each one steps from its
  // own zoom around its own centre.
  if (m_linked) ForwardMessageToLinked(WM_COMMAND, in ? kCommandZoomIn : kCommandZoomOut, 0);
}

void CKIPImageViewerControl::OnZoomInCommand() { ZoomCommand(true); }

void CKIPImageViewerControl::OnZoomOutCommand() { ZoomCommand(false); }

void CKIPImageViewerControl::OnZoomToFitCommand() {
  RestoreSourceIfAsked();
  // The linked viewers follow the command, not the fit inside it.
  bool linked = m_linked;
  m_linked = false;
  ZoomToFit();
  // Must be put back before the test below, or the linked viewers would never receive the command.
  m_linked = linked;
  InvalidateIfRedrawing(false);
  Notify(kNotifyViewChanged, WindowParam());
  if (m_linked) ForwardMessageToLinked(WM_COMMAND, kCommandZoomToFit, 0);
}

void CKIPImageViewerControl::OnPanCommand() {
  RestoreSourceIfAsked();
  SetTool(kToolPan, true);
  InvalidateIfRedrawing(false);
}

void CKIPImageViewerControl::OnFreeZoomCommand() {
  RestoreSourceIfAsked();
  SetTool(kToolZoom, true);
  InvalidateIfRedrawing(false);
}

void CKIPImageViewerControl::OnSpotMagnifyCommand() {
  RestoreSourceIfAsked();
  SetTool(kToolSpotMagnify, true);
  InvalidateIfRedrawing(false);
}

// The enhanced spot works on an 8-bit grey picture.
void CKIPImageViewerControl::ShowGreyCopyForSpot() {
  RestoreSourceIfAsked();
  // Tested after the restore, which may have changed the displayed picture. One that already has a
  // grey palette is kept, including a working copy made by an earlier operation.
  if (m_displayed && !m_displayed->IsGrayPalette() && m_source) {
    // The conversion starts from the source, so earlier adjustments do not carry over. The old
    // copy is dropped only once this one exists, so a failed conversion leaves the view as it was.
    CKIPImage* grey = ConvertToGray8ByLuminance(m_source, nullptr);
    if (grey) {
      DropWorkingCopy();
      ShowWorkingCopy(grey);
    }
  }
  InvalidateIfRedrawing(false);
}

void CKIPImageViewerControl::OnSpotEnhanceCommand() {
  SetTool(kToolSpotEnhance, true);
  ShowGreyCopyForSpot();
}

void CKIPImageViewerControl::OnFullScreenCommand() {
  // Three outcomes: a viewer already in full screen closes, one with its own full-screen window
  // opens it, and otherwise the owner is told and must show the picture itself.
  if (m_fullScreenCopy) {
    CloseFullScreen();
  } else if (m_internalFullScreen) {
    OpenFullScreenViewer(this);
  } else {
    RestoreSourceIfAsked();
    Notify(kNotifyFullScreen, WindowParam());
    InvalidateIfRedrawing(false);
  }
}

// The drags adjust a fresh pixel copy of the source.
void CKIPImageViewerControl::ShowFreshCopy() {
  // Each press of the command starts again from the unadjusted source, so the results of separate
  // drags sessions do not pile up.
  if (m_source) {
    DropWorkingCopy();
    ShowWorkingCopy(m_source->Clone(true));
  }
  InvalidateIfRedrawing(false);
}

void CKIPImageViewerControl::OnBrightnessContrastCommand() {
  // No restore is needed first, because the fresh copy replaces any earlier working copy whatever
  // the restore option says.
  SetTool(kToolBrightnessContrast, true);
  ShowFreshCopy();
}

void CKIPImageViewerControl::OnGammaCommand() {
  SetTool(kToolGamma, true);
  ShowFreshCopy();
}

void CKIPImageViewerControl::OnImageOperationsCommand() {
  // The menu runs its own message loop, so this window goes on handling messages while it is open.
  // The flag marks that time and is cleared before the chosen operation starts.
  m_menuOpen = true;
  POINT anchor = GetMenuAnchorPoint(kCommandImageOperations);
  int chosen = TrackImageOperationsMenu(anchor.x, anchor.y, this);
  m_menuOpen = false;
  if (chosen != 0) RunImageOperation(static_cast<UINT>(chosen));
}

int CKIPImageViewerControl::TrackImageOperationsMenu(int x, int y, CWnd* owner) {
  CMenu menu;
  CMenu spectra;
  // A failure returns 0, which the caller treats like a menu closed without a choice.
  if (!menu.CreatePopupMenu() || !spectra.CreatePopupMenu()) return 0;
  menu.AppendMenu(MF_STRING, kMenuOriginalImage, Translate("&Original Image"));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kMenuCopyImage, Translate("&Copy Image To Clipboard"));
  menu.AppendMenu(MF_STRING, kMenuCopyDisplay, Translate("&Copy Display To Clipboard"));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kMenuAreaSelect, Translate("&Area Select"));
  menu.AppendMenu(MF_STRING, kMenuClearArea, Translate("Clear Selected Area"));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kMenuInvert, Translate("&Invert"));
  menu.AppendMenu(MF_STRING, kMenuAutoBrightnessContrast, Translate("&Auto Brightness/Contrast"));
  menu.AppendMenu(MF_STRING, kMenuEmboss, Translate("&Emboss"));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kMenuSpotInvert, Translate("Spot In&vert"));
  // Uses the same id as the first sub-menu entry, so both choose the standard spectrum.
  menu.AppendMenu(MF_STRING, kMenuColorizeStandard, Translate("&Spot Colorize"));
  spectra.AppendMenu(MF_STRING, kMenuColorizeStandard, Translate("Spot Colorize - &Standard"));
  spectra.AppendMenu(MF_STRING, kMenuColorizeFire, Translate("Spot Colorize - &Fire"));
  spectra.AppendMenu(MF_STRING, kMenuColorizeIce, Translate("Spot Colorize - &Ice"));
  spectra.AppendMenu(MF_STRING, kMenuColorizeRedGreenBlue, Translate("Spot Colorize - &RedGreenBlue"));
  spectra.AppendMenu(MF_STRING, kMenuColorizeGreenRedBlue, Translate("Spot Colorize - &GreenRedBlue"));
  // The menu destroys its sub-menu with itself.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(spectra.Detach()),
                  Translate("&Other Spot Colorize Spectrums"));
  // TPM_RETURNCMD hands the choice back instead of sending WM_COMMAND. That matters because the
  // menu ids overlap the strip commands: 2 is Invert here but zoom in for OnCommand.
  return static_cast<int>(
      TrackPopupMenuCommand(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, owner ? owner->m_hWnd : m_hWnd));
}

void CKIPImageViewerControl::RunImageOperation(UINT item) {
  switch (item) {
    case kMenuOriginalImage:
      // Drops the working copy whether or not the restore option is on, and goes back to panning
      // so that no adjusting tool stays active on the source.
      SetTool(kToolPan, true);
      DropWorkingCopy();
      InvalidateIfRedrawing(false);
      break;
    case kMenuInvert:
    case kMenuEmboss:
    case kMenuAutoBrightnessContrast: {
      if (!m_displayed) break;
      // Inversion works on the displayed picture, so it applies on top of an earlier result.
      // Emboss and automatic brightness/contrast start from the source, so repeating them does not
      // add up.
      CKIPImage* result = item == kMenuInvert ? InvertImage(m_displayed, nullptr)
                          : item == kMenuEmboss
                              ? Emboss(m_source, kEmbossAzimuth, kEmbossElevation, kEmbossDepth, nullptr)
                              : AutoBrightnessContrast(m_source, nullptr);
      if (result) {
        // The old working copy may be what was just inverted: replaced only now.
        std::unique_ptr<CKIPImage> old = std::move(m_workingCopy);
        // Points the view back at the source so that it never refers to the old copy, which is
        // freed when this block ends.
        m_displayed = m_source;
        ShowWorkingCopy(result);
      }
      InvalidateIfRedrawing(false);
      break;
    }
    case kMenuCopyImage:
      CopyToClipboard(false);
      break;
    case kMenuCopyDisplay:
      CopyToClipboard(true);
      break;
    case kMenuAreaSelect:
      SetTool(kToolAreaSelect, true);
      InvalidateIfRedrawing(false);
      break;
    case kMenuClearArea:
      // The timer is stopped before the area is emptied, so no further animation step is due for a
      // frame that is gone.
      m_frameTimer.Stop();
      // An empty rectangle means no selection, so the next image copy takes the whole picture
      // instead of a crop.
      m_selectedArea = RECT{0, 0, 0, 0};
      m_lineStart = m_lineEnd = POINT{0, 0};
      Notify(kNotifyViewChanged, WindowParam());
      InvalidateIfRedrawing(true);
      break;
    case kMenuColorizeStandard:
    case kMenuColorizeFire:
    case kMenuColorizeIce:
    case kMenuColorizeRedGreenBlue:
    case kMenuColorizeGreenRedBlue:
      // The menu id itself is stored as the spectrum, and before the tool changes, so the tool
      // starts with the new choice.
      m_colorizeSpectrum = static_cast<int>(item);
      SetTool(kToolSpotColorize, true);
      ShowGreyCopyForSpot();
      break;
    case kMenuSpotInvert:
      SetTool(kToolSpotInvert, true);
      RestoreSourceIfAsked();
      InvalidateIfRedrawing(false);
      break;
    default:
      break;
  }
}

// The owner may refuse the copy (notify 10 answered with 0).
void CKIPImageViewerControl::CopyToClipboard(bool display) {
  if (!m_displayed || !m_hWnd) return;
  // Sent rather than posted because the answer is needed now. An owner that passes the unknown
  // message to the default window procedure answers 0 and so refuses; without an owner window or
  // message, the copy goes ahead unasked.
  if (m_notifyWindow && m_notifyWindow->m_hWnd && m_notifyMessage &&
      ::SendMessageA(m_notifyWindow->m_hWnd, m_notifyMessage, kNotifyCopyQuery, WindowParam()) == 0)
    return;
  // Owns only a temporary capture or crop. The displayed image is merely pointed to and is not
  // freed here.
  std::unique_ptr<CKIPImage> copy;
  const CKIPImage* picture = m_displayed;
  // A display copy takes the window and ignores the selection; an image copy is cropped to the
  // selected area when there is one.
  if (display) {
    copy.reset(CaptureWindowImage(m_hWnd));
    picture = copy.get();
  } else if (!IsRectEmpty(&m_selectedArea)) {
    copy.reset(CropImage(m_displayed, m_selectedArea.left, m_selectedArea.top, m_selectedArea.right,
                         m_selectedArea.bottom, nullptr));
    picture = copy.get();
  }
  // Reached with null when the capture or the crop failed; the clipboard is then left untouched.
  if (!picture) return;
  HGLOBAL dib = picture->CreatePackedDIB(nullptr, 0);
  // The owner hears of the copy only after it has reached the clipboard; a failure ends without a
  // notification.
  if (!dib || !CopyDibToClipboard(dib, true, m_hWnd)) return;
  Notify(kNotifyCopied, WindowParam());
}
