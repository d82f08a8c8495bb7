// Painting the image viewer: the 2,000 x 2,500 8-bit plate in a 1,280 x
// 1,024 viewer, a whole repaint at fit, at 1:1 and at 4:1, next to the
// repaint of a window whose paint is one plain BitBlt of its size, measured
// in the same run: "<name with its parameters> <median ms> <BitBlt paint ms>".
// Lone BitBlts (no paint) are printed too, with "-". --serial runs the
// stretch on one thread.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchPlate.h"
#include "BenchTiming.h"
#include "display/KIPImageViewerControl.h"
#include "display/ViewerScaler.h"
#include "framework/CDC.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/ParallelLoop.h"
#include "support/NamedWindowClass.h"

namespace {

constexpr int kWindowWidth = 1280, kWindowHeight = 1024;
constexpr int kRuns = 25;

// The viewer in a top-level window of its own, tool bars off.
class Host : public CWnd {
public:
  bool Open() {
    CString name = EnsureNamedWindowClass("SevrinViewerBench", 0);
    RECT frame{0, 0, kWindowWidth, kWindowHeight};
    if (!CreateEx(WS_EX_TOOLWINDOW, name, "bench", WS_POPUP | WS_VISIBLE, frame, nullptr, 0)) return false;
    viewer.SetToolBarOptions(false, true, 0, 0);
    return viewer.Create(frame, this, 1, WS_CHILD | WS_VISIBLE, 0);
  }
  CKIPImageViewerControl viewer;
};

// The same window machinery painting nothing but a BitBlt of its size from
// a 32-bit DIB section: what the viewer's repaint is measured against.
class BlitWindow : public CWnd {
public:
  bool Open() {
    CString name = EnsureNamedWindowClass("SevrinViewerBenchBlit", 0);
    RECT frame{0, 0, kWindowWidth, kWindowHeight};
    if (!CreateEx(WS_EX_TOOLWINDOW, name, "blit", WS_POPUP | WS_VISIBLE, frame, nullptr, 0)) return false;
    CClientDC window(this);
    if (!m_memory.CreateCompatibleDC(&window)) return false;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWindowWidth, -kWindowHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    if (!m_bitmap.Attach(::CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0))) return false;
    m_previous = m_memory.SelectObject(m_bitmap);
    m_memory.FillSolidRect(0, 0, kWindowWidth, kWindowHeight, RGB(60, 60, 60));
    return true;
  }
  ~BlitWindow() override {
    if (m_previous) m_memory.SelectObject(m_previous);
  }
  void OnPaint() override {
    CPaintDC paint(this);
    paint.BitBlt(0, 0, kWindowWidth, kWindowHeight, &m_memory, 0, 0, SRCCOPY);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
  CDC m_memory;
  CBitmap m_bitmap;
  HGDIOBJ m_previous = nullptr;
};

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

double RepaintTime(CWnd& viewer) {
  return bench::TimeCalls(
      kRuns,
      [&]() -> void* {
        viewer.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        GdiFlush();
        return nullptr;
      },
      [](void*) { Pump(); });
}

// What a repaint cannot beat: one copy of the window's size onto the window,
// from a picture in the program's memory (a 32-bit DIB section), or from a
// bitmap the display already holds.
double BitBltTime(CKIPImageViewerControl& viewer, bool fromMemory) {
  CClientDC window(&viewer);
  CDC memory;
  memory.CreateCompatibleDC(&window);
  CBitmap bitmap;
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWindowWidth, -kWindowHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  bitmap.Attach(fromMemory ? ::CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                           : ::CreateCompatibleBitmap(window, kWindowWidth, kWindowHeight));
  CDCSelection selected(memory, bitmap);
  memory.FillSolidRect(0, 0, kWindowWidth, kWindowHeight, RGB(60, 60, 60));
  return bench::TimeCalls(
      kRuns,
      [&]() -> void* {
        window.BitBlt(0, 0, kWindowWidth, kWindowHeight, &memory, 0, 0, SRCCOPY);
        GdiFlush();
        return nullptr;
      },
      [](void*) {});
}

// The viewer's stretch on its own, into a 32-bit picture of the window's
// size already in memory: the whole image reduced to the fit's 819 x 1024.
double StretchTime(const CKIPImage& image) {
  std::vector<uint32_t> canvas(size_t{kWindowWidth} * kWindowHeight);
  const RECT source{0, 0, static_cast<LONG>(image.GetWidth()) - 1, static_cast<LONG>(image.GetHeight()) - 1};
  const RECT target{230, 0, 230 + 819, kWindowHeight}, clip{0, 0, kWindowWidth, kWindowHeight};
  return bench::TimeCalls(
      kRuns,
      [&]() -> void* {
        StretchImageToCanvas(image, source, target, clip, reinterpret_cast<BYTE*>(canvas.data()), kWindowWidth * 4,
                             SIZE{kWindowWidth, kWindowHeight});
        return nullptr;
      },
      [](void*) {});
}

void Report(const std::string& name, double ms, double blitMs) {
  std::printf("display_viewer %s %.3f %.3f\n", name.c_str(), ms, blitMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--serial") kip::SetParallelProcessorCount(1);
  Host host;
  if (!host.Open()) {
    std::printf("display_viewer no window (needs a display)\n");
    return 1;
  }
  CKIPImage16Bit plate;
  plate.Create(bench::kPlateWidth, bench::kPlateHeight, bench::kPlateWidth, 12, 300, 300);
  bench::FillPlate(plate);
  std::unique_ptr<CKIPImage> image = bench::GreyForm(plate);
  CKIPImageViewerControl& viewer = host.viewer;
  viewer.SetImage(image.get(), nullptr, true, false);
  Pump();
  std::printf("display_viewer BitBlt 1280x1024 from a display bitmap %.3f -\n", BitBltTime(viewer, false));
  std::printf("display_viewer BitBlt 1280x1024 from a DIB section %.3f -\n", BitBltTime(viewer, true));
  BlitWindow blitWindow;
  if (!blitWindow.Open()) return 1;
  Pump();
  const double blit = RepaintTime(blitWindow);
  std::printf("display_viewer paint of a plain BitBlt 1280x1024 %.3f -\n", blit);
  blitWindow.DestroyWindow();
  const std::string size = " 2000x2500 8-bit in 1280x1024";
  viewer.ZoomToFit();
  Pump();
  Report("paint fit" + size, RepaintTime(viewer), blit);
  viewer.SetZoom(1.0, true);
  viewer.CentreOnImagePoint(POINT{1000, 1250});
  Pump();
  Report("paint 1:1" + size, RepaintTime(viewer), blit);
  viewer.SetZoom(4.0, false);
  viewer.CentreOnImagePoint(POINT{1000, 1250});
  Pump();
  Report("paint 4:1" + size, RepaintTime(viewer), blit);
  viewer.SetImage(nullptr, nullptr, true, false);
  std::printf("display_viewer stretch fit%s, into memory %.3f -\n", size.c_str(), StretchTime(*image));
  std::unique_ptr<CKIPImage> colour = bench::ColourForm(*image);
  std::printf("display_viewer stretch fit 2000x2500 24-bit in 1280x1024, into memory %.3f -\n", StretchTime(*colour));
  return 0;
}
