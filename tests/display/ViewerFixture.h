// What the viewer tests share: a top-level window holding one viewer that
// fills its client area and records what the viewer tells its owner, and
// images whose pixels say where they are.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "display/KIPImageViewerControl.h"
#include "framework/CWnd.h"
#include "imaging/KIPImage.h"
#include "uikit/UiKit.h"

inline constexpr UINT kViewerNotify = WM_APP + 21;

struct ViewerNote {
  WPARAM code;
  LPARAM lParam;
};

// An owner window; the viewer is its child, or is given by the test.
class ViewerHost : public CWnd {
public:
  ~ViewerHost() override;
  // A visible popup whose client area is width x height, with a viewer
  // filling it (notify target this window, tool bars off unless asked).
  bool Open(int width, int height, bool toolBars = false, int left = 40, int top = 40);
  // Open, then showing image (kept by the caller) painted, its notes so far dropped.
  bool OpenShowing(int width, int height, CKIPImage* image, bool toolBars = false);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  std::vector<ViewerNote> TakeNotes();
  int CountOf(WPARAM code) const;
  // The last note of a code; lParam -1 without one.
  ViewerNote Last(WPARAM code) const;

  CKIPImageViewerControl viewer;
  std::vector<ViewerNote> notes;
  // What the owner answers to the copy query (notify 10).
  LRESULT copyAnswer = 1;
  // Called for every note as it comes.
  std::function<void(WPARAM, LPARAM)> onNote;
};

// An image that says when it is deleted.
struct WatchedImage : CKIPImage {
  explicit WatchedImage(bool* gone) : gone(gone) {}
  ~WatchedImage() override { *gone = true; }
  bool* gone;
};

// 8-bit grey image with a grey palette, value(x, y) at each pixel.
std::unique_ptr<CKIPImage> MakeGreyImage(int width, int height, const std::function<BYTE(int, int)>& value);
// 24-bit image whose colour codes its coordinates (CoordinateColour).
std::unique_ptr<CKIPImage> MakeCoordinateImage(int width, int height);
COLORREF CoordinateColour(int x, int y);
// 24-bit image of one colour with a last column and a last row of their own.
std::unique_ptr<CKIPImage> MakeFramedImage(int width, int height, COLORREF body, COLORREF lastColumn,
                                           COLORREF lastRow);

// What the window's client area shows now, without painting it first (the
// spots and frames the viewer draws straight onto the window stay).
uikit::Picture ShownClient(HWND window);
// The same saved as build/screens/<test>_<state>.png.
void SaveShownScreen(HWND window, const std::string& state);

// Dispatches this thread's queue as the host program's loop does: each
// message goes through the windows' PreTranslateMessage first.
void PumpLikeHost();
// A left press (or a release) posted to the window, as the system sends it.
void PostMouse(HWND window, UINT message, POINT client, WPARAM keys);
