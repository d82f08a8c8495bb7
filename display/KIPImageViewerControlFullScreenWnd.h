// A viewer's image on a whole monitor: a top-most popup without caption
// holding a second viewer, closed by Escape or the strip's exit button. The
// window lives on its own after it opens and deletes itself when closed.
#pragma once

#include <windows.h>

#include <memory>

#include "display/KIPImageViewerControl.h"
#include "framework/CWnd.h"
#include "framework/GdiObjects.h"
#include "imaging/KIPImage.h"
#include "support/KSPBackground.h"

class CKIPImageViewerControlFullScreenWnd : public CWnd {
public:
  static constexpr const char* kClassName = "CKIPImageViewerControlFullScreenWnd";
  static constexpr UINT kViewerId = 1;

  CKIPImageViewerControlFullScreenWnd() = default;
  ~CKIPImageViewerControlFullScreenWnd() override;

  CKIPImageViewerControl* GetViewer() const { return m_viewer.get(); }
  void SetViewer(std::unique_ptr<CKIPImageViewerControl> viewer) { m_viewer = std::move(viewer); }

  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void PostNcDestroy() override;

  // The open windows, in the order they opened.
  static int GetOpenCount();
  static CKIPImageViewerControlFullScreenWnd* GetOpen(int index);

private:
  friend void ShowImageFullScreen(CKIPImage*, CPalette*, CWnd*, const CKSPBackground*, bool);
  static void Adopt(std::unique_ptr<CKIPImageViewerControlFullScreenWnd> window);

  std::unique_ptr<CKIPImageViewerControl> m_viewer;
};

// Shows the image full screen on the monitor nearest to source; nothing
// without a source window or when the window cannot be made.
void ShowImageFullScreen(CKIPImage* image, CPalette* palette, CWnd* source, const CKSPBackground* background,
                         bool takeOwnership);
// The viewer's displayed image on a copy of its own, so that the window may
// outlive the viewer's image.
void OpenFullScreenViewer(CKIPImageViewerControl* viewer);
