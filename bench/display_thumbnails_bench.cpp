// Thumbnails of 100 images of 2,000 x 2,500 (the plate's 8-bit grey form) at
// 128 pixels: a thumbnail control in a window, one loader thread per entry,
// from the first entry added until the last completion has reached the
// window; against the same control without loader threads, which makes each
// thumbnail on the window's thread as its entry is added, and against one
// thread making only the thumbnails, one after another. All make them as the
// loaders do (MakeLoaderThumbnail).
// "<name with its parameters> <median ms> -".
#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchPlate.h"
#include "BenchTiming.h"
#include "display/KIPThumbnailCtrl.h"
#include "display/ThumbnailReduction.h"
#include "framework/CWinThread.h"
#include "imaging/NeighbourhoodOperations.h"
#include "support/NamedWindowClass.h"

namespace {

constexpr int kImages = 100;
constexpr UINT kSize = 128;
constexpr int kRuns = 5;

class HostWindow : public CWnd {
public:
  HostWindow() {
    EnsureNamedWindowClass("ThumbnailBenchHost", 0, LoadCursor(nullptr, IDC_ARROW));
    CreateEx(0, "ThumbnailBenchHost", "Thumbnails", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 700, 600,
             nullptr, nullptr);
  }
};

bool AllLoaded(const CKIPThumbnailCtrl& control) {
  for (int i = 0; i < control.GetEntryCount(); ++i)
    if (!control.GetEntry(i)->m_loaded || control.GetEntry(i)->IsLoaderRunning()) return false;
  return true;
}

// The control filled with loader threads, or without them (every thumbnail
// made on the window's thread as its entry is added).
double FillControl(const std::vector<std::unique_ptr<CKIPImage>>& images, BOOL loaderThreads) {
  HostWindow host;
  CKIPThumbnailCtrl control(TRUE, 5, 4, TRUE, kSize);
  control.Create(WS_VISIBLE, CRect(0, 0, 700, 600), &host, 1);
  control.SetUseLoaderThreads(loaderThreads);
  std::vector<double> times;
  for (int run = 0; run <= kRuns; ++run) {
    control.RemoveAllAndRelayout();
    const double start = bench::NowMs();
    for (int i = 0; i < kImages; ++i) control.AppendFromImage(images[size_t(i)].get(), "", uint64_t(i));
    MSG msg;
    while (!AllLoaded(control) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (run > 0) times.push_back(bench::NowMs() - start);  // the first warms up
  }
  control.DestroyWindow();
  return bench::Median(times);
}

// On a thread of its own, as a loader would run, but one image after another.
double OneThread(const std::vector<std::unique_ptr<CKIPImage>>& images) {
  struct Job {
    const std::vector<std::unique_ptr<CKIPImage>>* images;
    double ms;
  } job{&images, 0.0};
  auto body = [](LPVOID param) -> UINT {
    Job& job = *static_cast<Job*>(param);
    std::vector<double> times;
    for (int run = 0; run <= kRuns; ++run) {
      std::vector<std::unique_ptr<CKIPImage>> thumbnails;
      const double start = bench::NowMs();
      for (const auto& image : *job.images) thumbnails.push_back(MakeLoaderThumbnail(image.get(), kSize));
      if (run > 0) times.push_back(bench::NowMs() - start);  // the first warms up
    }
    job.ms = bench::Median(times);
    return 0;
  };
  std::unique_ptr<CWinThread> thread = AfxBeginThread(body, &job);
  WaitForSingleObject(thread->m_hThread, INFINITE);
  return job.ms;
}

}  // namespace

int main() {
  CKIPImage16Bit plate;
  if (!plate.Create(bench::kPlateWidth, bench::kPlateHeight, bench::kPlateWidth, 12, 300, 300)) return 1;
  bench::FillPlate(plate);
  const std::unique_ptr<CKIPImage> grey = bench::GreyForm(plate);
  std::vector<std::unique_ptr<CKIPImage>> images;
  for (int i = 0; i < kImages; ++i) {
    std::unique_ptr<CKIPImage> copy(grey->Clone(true));
    if (!copy) return 1;
    images.push_back(std::move(copy));
  }
  const double threads = FillControl(images, TRUE);
  const double inlineOnly = FillControl(images, FALSE);
  const double single = OneThread(images);
  std::printf("ThumbnailCtrl %d images 2000x2500 8-bit at %u, loader threads %.1f -\n", kImages, kSize, threads);
  std::printf("ThumbnailCtrl %d images 2000x2500 8-bit at %u, no loader threads %.1f -\n", kImages, kSize,
              inlineOnly);
  std::printf("ThumbnailCtrl %d images 2000x2500 8-bit at %u, thumbnails alone on one thread %.1f -\n", kImages,
              kSize, single);
  return 0;
}
