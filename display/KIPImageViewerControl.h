// The image viewer: a child window that shows one CKIPImage at a zoom, with
// scroll bars, two slide-out tool strips, interactive tools (pan, zoom,
// colour pick, spot views, brightness/contrast and gamma drags, area and
// line), notifications to an owner window and viewers linked to follow
// each other.
//
// The viewer draws either the image it was given (the source) or a working
// copy of its own (results of image operations, adjusted copies, grey
// copies for the spot tools). Painting is double-buffered and bounded by
// the update region, so its cost follows the window's size, not the
// image's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "controls/KCTRLPButtonSliderContainer.h"
#include "controls/KCTRLPSliderCtrl.h"
#include "controls/KCTRLPTextOverlay.h"
#include "display/ImageViewerZoom.h"
#include "display/ViewerCanvas.h"
#include "framework/Collections.h"
#include "framework/CommonControls.h"
#include "framework/GdiObjects.h"
#include "imaging/KIPImage.h"
#include "support/KSPBackground.h"
#include "support/KSPMouseLeaveTracker.h"
#include "support/KSPSelectionFrameBrush.h"
#include "support/KSPTimer.h"
#include "support/KWPScrollWnd.h"

// Program-wide spot settings that each new viewer starts with; a spot menu
// choice changes them. Not stored between runs.
extern int SharedSpotSize;
extern int SharedSpotMagnification;

class CKIPImageViewerControl : public CKWPScrollWnd {
public:
  static constexpr const char* kClassName = "CKIPImageViewerControl";
  static constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // The zoom-by-factor message linked viewers send each other.
  static constexpr UINT kZoomByFactorMessage = 0x464;

  enum ToolMode : int {
    kToolPan = 0,
    kToolZoom = 1,
    kToolColorPicker = 2,
    kToolColorProbe = 3,
    kToolClickZoom = 4,
    kToolSpotMagnify = 5,
    kToolSpotEnhance = 6,
    kToolSpotColorize = 7,
    kToolSpotInvert = 8,
    kToolBrightnessContrast = 9,
    kToolGamma = 10,
    kToolAreaSelect = 11,
    kToolLine = 12,
    // Panning with the left button while another tool is chosen.
    kToolPanFromZoom = 1000,
    kToolPanFromProbe = 1001,
    kToolPanFromArea = 1002,
    kToolPanFromLine = 1003,
  };

  // Codes in WPARAM of the owner's notify message.
  enum Notify : WPARAM {
    kNotifyViewChanged = 1,
    kNotifyPainted = 2,
    kNotifyColorPicked = 3,
    kNotifyColorProbed = 4,
    kNotifyFullScreen = 5,
    kNotifyToolChanged = 6,
    kNotifyAreaSelected = 7,
    kNotifyLineDrawn = 8,
    kNotifyCopied = 9,
    kNotifyCopyQuery = 10,
    kNotifyUserCommand = 11,
    kNotifyNavigationKey = 12,
  };

  // Built-in commands of the strips (WM_COMMAND ids).
  enum Command : UINT {
    kCommandZoomOut = 1,
    kCommandZoomIn = 2,
    kCommandZoomToFit = 3,
    kCommandPan = 4,
    kCommandSpotMagnify = 5,
    kCommandSpotEnhance = 6,
    kCommandFullScreen = 7,
    kCommandBrightnessContrast = 8,
    kCommandGamma = 9,
    kCommandImageOperations = 10,
    kCommandFreeZoom = 11,
    kFirstUserCommand = 2000,
    kLastUserCommand = 2500,
  };

  // Items of the image-operations menu.
  enum MenuItem : UINT {
    kMenuOriginalImage = 1,
    kMenuInvert = 2,
    kMenuEmboss = 3,
    kMenuAutoBrightnessContrast = 4,
    kMenuCopyImage = 5,
    kMenuAreaSelect = 6,
    kMenuClearArea = 7,
    kMenuColorizeStandard = 8,
    kMenuColorizeFire = 9,
    kMenuColorizeIce = 10,
    kMenuColorizeRedGreenBlue = 11,
    kMenuColorizeGreenRedBlue = 12,
    kMenuSpotInvert = 13,
    kMenuCopyDisplay = 14,
  };

  // Tool mask bits (mask A chooses the buttons).
  enum ToolBit : uint32_t {
    kToolBitZoomIn = 1,
    kToolBitZoomOut = 2,
    kToolBitZoomToFit = 4,
    kToolBitFullScreen = 8,
    kToolBitBrightnessContrast = 16,
    kToolBitGamma = 32,
    kToolBitSpotMagnify = 64,
    kToolBitSpotEnhance = 128,
    kToolBitImageOperations = 256,
    kToolBitPan = 512,
    kToolBitFreeZoom = 1024,
    kAllTools = 0xFFFFFFFF,
  };

  static constexpr UINT kSlider1Id = 1001;
  static constexpr UINT kSlider2Id = 1000;
  static constexpr BYTE kBar1 = 1;
  static constexpr BYTE kBar2 = 2;
  static constexpr BYTE kAllBars = 0xFF;
  static constexpr COLORREF kButtonTransparent = 0xC0C0C0;

  CKIPImageViewerControl();
  ~CKIPImageViewerControl() override;

  // A child window of the viewer's own class; TRUE at once when it exists.
  BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle) override;
  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Scroll hooks: the strips hide while the content moves.
  void OnBeforeScroll(int dx, int dy, const RECT* scrollRect, const RECT* clipRect) override;
  void OnAfterScroll(int dx, int dy, const RECT* scrollRect, const RECT* clipRect) override;

  virtual void SetAutoFitMode(bool on);
  virtual void SetToolBarOptions(bool enabled, bool buttonsOnBar1, uint32_t maskA, uint32_t maskB);
  virtual void SetInternalFullScreen(bool on);
  virtual void SetToolTipsEnabled(bool on);
  virtual void SetToolBarsExpanded(bool expand, BYTE barMask);
  virtual void SetNoRedraw(bool on);
  virtual void SetFocusOnHover(bool on) { m_focusOnHover = on; }
  virtual void UseHorizontalToolBars();
  virtual void UseVerticalToolBars();
  virtual void SetRestoreSourceOnCommand(bool on) { m_restoreSource = on; }
  virtual void SetNotifyTarget(CWnd* owner, UINT message);

  // Shows image (null empties the viewer). An image drawn bottom to top is
  // shown from an upright copy the viewer owns. With takeOwnership the
  // viewer deletes the image and the palette when it lets them go.
  virtual void SetImage(CKIPImage* image, CPalette* palette, bool resetZoom, bool takeOwnership);
  virtual void SetPalette(CPalette* palette);
  virtual void ClearImage();
  virtual bool IsCurrentImage(const CKIPImage* image) const { return image && image == m_displayed; }
  virtual bool ClearImageIfCurrent(const CKIPImage* image);
  virtual void SetTool(int mode, bool notify);
  virtual bool IsTool(int mode) const { return m_toolMode == mode; }
  virtual CKIPImage* GetImage() const { return m_displayed; }
  // A crop of what the window shows, owned by the caller; null without an
  // image or window.
  virtual CKIPImage* CopyVisibleImage();

  virtual void ZoomToFit();
  virtual void ZoomToFitIfLarger();
  virtual void ZoomActualSize();
  virtual void SetZoom(double zoom, bool snap);
  virtual double GetZoom() const { return m_zoom; }
  virtual POINT GetScrollOrigin() const;
  virtual POINT GetViewCentre() const;
  virtual void CentreOnImagePoint(POINT point);

  virtual void SetSpotSize(int size) { m_spotSize = size; }
  virtual int GetSpotSize() const { return m_spotSize; }
  virtual void SetSpotMagnification(int magnification) { m_spotMagnification = magnification; }
  virtual int GetSpotMagnification() const { return m_spotMagnification; }

  virtual void SetOverlay(bool show, COLORREF colour, const char* topLeftText);
  virtual void SetOverlayText(const char* text);
  virtual void SetOverlayText2(const char* text);
  virtual void SetOverlayText3(const char* text);
  virtual CKCTRLPTextOverlay* GetOverlayFont() { return &m_overlay; }
  virtual bool GetBrightnessContrast(int* brightness, int* contrast) const;
  virtual bool GetGamma(double* gamma1, double* gamma2) const;
  virtual void SyncHorizontalScroll(CKIPImageViewerControl* other, bool notify);
  virtual RECT GetSelectedArea() const { return m_selectedArea; }
  virtual void GetLinePoints(POINT* start, POINT* end) const;
  virtual POINT GetLastMousePoint() const { return m_lastMouseImagePoint; }
  virtual RECT GetImageScreenRect() const;
  virtual void ScrollBy(int dx, int dy);
  virtual bool IsLinked() const { return m_linked; }
  virtual void LinkWith(CKIPImageViewerControl* other);
  virtual void RemoveLinkedViewer(CKIPImageViewerControl* other);
  virtual void RemoveAllLinkedViewers();
  virtual bool AddToolBarButton(const char* bitmapName, UINT commandId, COLORREF transparent, const char* tip,
                                bool failWithoutBitmap);
  virtual bool AddToolBarButtonById(UINT bitmapId, UINT commandId, COLORREF transparent, const char* tip,
                                    bool failWithoutBitmap);

  // The one drawing routine of the paint, the spots and the full-screen
  // window: background excluded, the image part of rect (null: the client
  // area) stretched into place.
  virtual void DrawView(CDC* dc, const RECT* clip);
  virtual void DrawSelectedArea(CDC* dc, bool animated);
  virtual void DrawSelectedAreaNow(bool animated);
  virtual void DrawLine(CDC* dc);
  virtual void DrawLineNow();
  virtual void RedrawImageRect(RECT imageRect);
  virtual void RedrawImageRectNormalized(int left, int top, int right, int bottom);

  virtual POINT ClientToImagePoint(int x, int y, bool clamp, double addend) const;
  // Right and bottom are the last image pixels included.
  virtual RECT GetVisibleImageRect(RECT client, bool clamp) const;
  virtual RECT ClientRectToImageRect(RECT client, bool clamp) const;
  virtual POINT ImageToClientPoint(int x, int y) const;
  virtual RECT ImageRectToClientRect(RECT imageRect) const;
  // outImage: the image pixels under rect, last ones included; outClient:
  // where exactly those pixels land, so that a stretch of the one onto the
  // other shows every pixel up to the image's last row and column.
  virtual void ClipClientRectToImage(RECT rect, RECT* outClient, RECT* outImage) const;
  virtual RECT GetImageClientRect() const;
  virtual RECT GetSpotRectUnion(int x1, int y1, int x2, int y2) const;
  virtual bool UpdateScrollSizes();

  virtual void CreateToolBars();
  virtual void DestroyToolBars();
  virtual bool IsToolEnabled(uint32_t bitsA, uint32_t bitsB) const;
  virtual void RepositionToolBars(bool relayout);
  virtual void HideToolBars(BYTE mask);
  virtual void ShowToolBars(BYTE mask);
  virtual bool AreToolBarsVisible(BYTE mask) const;
  virtual bool IsScreenPointOutside(POINT screen) const;
  virtual bool IsScreenPointInWindow(POINT screen, CWnd* window) const;

  virtual void PaintSpotMagnify(int oldX, int oldY, int newX, int newY);
  virtual void PaintSpotEnhance(int oldX, int oldY, int newX, int newY);
  virtual void PaintSpotColorize(int oldX, int oldY, int newX, int newY);
  virtual void PaintSpotInvert(int oldX, int oldY, int newX, int newY);
  // (magnification << 16) | size of the choice, the part not chosen kept;
  // -1 when nothing was chosen.
  virtual int TrackSpotMagnifyMenu(int x, int y, CWnd* owner, int currentSize, int currentMagnification);
  // 25, 50, 100, 150 or 200; -1 when nothing was chosen.
  virtual int TrackSpotSizeMenu(int x, int y, CWnd* owner, int currentSize);
  // The chosen item, 0 for none.
  virtual int TrackImageOperationsMenu(int x, int y, CWnd* owner);
  virtual RECT GetToolBarButtonRect(int commandId) const;
  virtual POINT GetMenuAnchorPoint(int commandId) const;
  virtual void ApplyBrightnessContrast(int brightness, int contrast);
  virtual void ApplyGamma(double gamma1, double gamma2);
  virtual void CloseFullScreen();

  virtual bool IsAnyLinkedForwarding() const;
  virtual void SetForwarding(bool on) { m_forwarding = on; }
  virtual void AddLinkedViewer(CKIPImageViewerControl* other);
  virtual void ForwardMessageToLinked(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void ForwardSetToolToLinked(int mode);
  virtual void ForwardZoomToFitToLinked();
  virtual void ForwardZoomToFitIfLargerToLinked();
  virtual void ForwardZoomActualSizeToLinked();
  virtual void ForwardBrightnessContrastToLinked(int brightness, int contrast);
  virtual void ForwardGammaToLinked(double gamma1, double gamma2);
  virtual void ForwardScrollByToLinked(int dx, int dy);
  virtual void InvalidateLinked();

  // Message handlers.
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  BOOL OnSetCursor(HWND window, UINT hitTest, UINT message) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDblClk(UINT flags, CPoint point) override;
  void OnMButtonDown(UINT flags, CPoint point) override;
  void OnMButtonUp(UINT flags, CPoint point) override;
  void OnMButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnMouseLeave() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  virtual void OnZoomToFitCommand();
  virtual void OnZoomInCommand();
  virtual void OnZoomOutCommand();
  virtual void OnPanCommand();
  virtual void OnFreeZoomCommand();
  virtual void OnSpotMagnifyCommand();
  virtual void OnSpotEnhanceCommand();
  virtual void OnFullScreenCommand();
  virtual void OnBrightnessContrastCommand();
  virtual void OnGammaCommand();
  virtual void OnImageOperationsCommand();
  virtual void OnUserCommand(UINT id);
  virtual LRESULT OnZoomByFactor(WPARAM wParam, LPARAM lParam);

  // The viewer's background, painted behind the image (black by default).
  CKSPBackground m_background;
  // Set on the viewer inside a full-screen window: its strip starts with
  // the exit button and Escape closes the window.
  bool m_fullScreenCopy = false;
  bool m_verticalToolBars = true;
  CKIPImage* GetSourceImage() const { return m_source; }
  CPalette* GetPalette() const { return m_palette; }
  bool HasToolTips() const { return m_toolTip != nullptr; }
  CToolTipCtrl* GetToolTip() const { return m_toolTip.get(); }
  CKCTRLPSliderCtrl* GetSlider(int bar) const { return bar == 1 ? m_slider1.get() : m_slider2.get(); }
  CKCTRLPButtonSliderContainer* GetStrip(int bar) const { return bar == 1 ? m_strip1.get() : m_strip2.get(); }
  int GetColorizeSpectrum() const { return m_colorizeSpectrum; }

private:
  // A client point with the clamped image point under it.
  struct PointRecord {
    POINT client{0, 0};
    POINT image{0, 0};
  };

  void Notify(WPARAM code, LPARAM lParam);
  LPARAM WindowParam() const { return reinterpret_cast<LPARAM>(m_hWnd); }
  ImageViewMapping Mapping() const;
  bool CanRedraw() const { return m_hWnd && !m_noRedraw; }
  void InvalidateIfRedrawing(bool erase);
  // The inclusive image part onto target, only within clip when the DC
  // draws into a canvas of ours; GDI's HALFTONE stretch otherwise.
  void PaintBackgroundAround(CDC* dc, const RECT& clip);
  void StretchPart(CDC* dc, const RECT& imagePart, const RECT& target, const RECT& clip);
  CRect ClientRect() const;

  // Image ownership.
  void ReleaseImages();
  void ShowWorkingCopy(CKIPImage* copy);
  void DropWorkingCopy();
  void RestoreSourceIfAsked();
  void ShowGreyCopyForSpot();
  void ShowFreshCopy();

  // Tools.
  PointRecord Record(CPoint point) const;
  void NoteMousePoint(CPoint point);
  HCURSOR CursorForMode(int mode) const;
  void SwitchToPanState(int panMode, UINT flags, CPoint point);
  void ReportPixel(WPARAM code, POINT imagePoint);
  void PaintSpot(int mode, int oldX, int oldY, int newX, int newY);
  void PanBy(CPoint point);
  void ZoomDrag();
  void DragArea(CPoint point);
  void DragLine(CPoint point);
  void EndArea();
  void EndLine();
  void ZoomStepAt(POINT imagePoint, bool in, UINT linkedCommand);
  void ClickZoomAt(POINT imagePoint);
  void BrightnessContrastFromDrag(POINT origin, POINT point, const RECT& client, int* brightness,
                                  int* contrast) const;
  void GammaFromDrag(POINT origin, POINT point, const RECT& client, double* gamma1, double* gamma2) const;
  void ChooseSpotMenu(CPoint point);

  // Strips and menus.
  void CreateToolBar(std::unique_ptr<CKCTRLPSliderCtrl>& slider, std::unique_ptr<CKCTRLPButtonSliderContainer>& strip,
                     UINT corner, UINT id, const CKSPBackground& background);
  void AddBuiltInButtons(CKCTRLPButtonSliderContainer* strip);
  void RunImageOperation(UINT item);
  void CopyToClipboard(bool display);
  void ZoomCommand(bool in);

  // Links.
  template <typename Apply>
  void ForwardToLinked(Apply apply);

  CWnd* m_notifyWindow = nullptr;
  UINT m_notifyMessage = 0;
  int m_toolMode = kToolPan;
  HCURSOR m_cursor = nullptr;
  std::unique_ptr<CToolTipCtrl> m_toolTip;
  CString m_toolTipText;
  bool m_restoreSource = false;
  bool m_overlayShown = false;
  CKCTRLPTextOverlay m_overlay;
  CKIPImage* m_displayed = nullptr;
  CKIPImage* m_source = nullptr;
  CPalette* m_palette = nullptr;
  // What the viewer owns of the above.
  std::unique_ptr<CKIPImage> m_workingCopy;
  std::unique_ptr<CKIPImage> m_ownedSource;
  std::unique_ptr<CPalette> m_ownedPalette;
  bool m_grey = false;
  bool m_ownsSource = false;
  bool m_autoFit = false;
  double m_zoom = 1.0;
  bool m_imageFits = false;
  bool m_noRedraw = false;
  bool m_focusOnHover = true;
  CKSPMouseLeaveTracker m_leaveTracker;

  bool m_leftDrag = false;
  bool m_leftDown = false;
  bool m_rightDown = false;
  bool m_middleDown = false;
  bool m_moved = false;
  PointRecord m_leftPress;
  PointRecord m_leftRelease;
  PointRecord m_rightRelease;
  PointRecord m_currentMove;
  PointRecord m_previousMove;
  POINT m_panAnchor{0, 0};
  POINT m_dragOrigin{0, 0};
  RECT m_dragClient{0, 0, 0, 0};
  POINT m_lastMouseImagePoint{0, 0};
  bool m_spotActive = false;
  bool m_clickZoomDragged = false;
  int m_colorizeSpectrum = kMenuColorizeStandard;

  int m_brightness = 0;
  int m_contrast = 0;
  double m_gamma1 = 0.0;
  double m_gamma2 = 0.0;

  bool m_toolBarsEnabled = true;
  uint32_t m_toolMaskA = kAllTools;
  uint32_t m_toolMaskB = kAllTools;
  bool m_buttonsOnBar1 = true;
  bool m_internalFullScreen = true;
  bool m_menuOpen = false;
  bool m_buildingToolBars = false;
  std::unique_ptr<CKCTRLPSliderCtrl> m_slider1;
  std::unique_ptr<CKCTRLPSliderCtrl> m_slider2;
  std::unique_ptr<CKCTRLPButtonSliderContainer> m_strip1;
  std::unique_ptr<CKCTRLPButtonSliderContainer> m_strip2;

  int m_spotSize = 150;
  int m_spotMagnification = 2;
  RECT m_selectedArea{0, 0, 0, 0};
  POINT m_lineStart{0, 0};
  POINT m_lineEnd{0, 0};
  CKSPSelectionFrameBrush m_frameBrush;
  CKSPTimer m_frameTimer;

  CArray<CKIPImageViewerControl*, CKIPImageViewerControl*> m_linkedViewers;
  bool m_forwarding = false;
  bool m_linked = false;
  ViewerCanvas m_canvas;
  ViewerCanvas m_spotCanvas;
  ViewerCanvas m_spotContent;
  // While a spot is drawn: the colour table its view uses.
  const RGBQUAD* m_spotTable = nullptr;
};
