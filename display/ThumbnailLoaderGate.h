// A test seam over the thumbnail loader threads. While a gate lives, every
// loader thread that starts says so and then waits until the gate lets it
// go, so that a test can destroy entries and controls at each point of a
// load; and every wait of an entry on a running loader is reported. Without
// a gate the loaders run straight through.
#pragma once

#include <windows.h>

class ThumbnailLoaderGate {
public:
  ThumbnailLoaderGate();
  // Lets every held loader go.
  ~ThumbnailLoaderGate();
  ThumbnailLoaderGate(const ThumbnailLoaderGate&) = delete;
  ThumbnailLoaderGate& operator=(const ThumbnailLoaderGate&) = delete;

  // Lets held and later loaders go.
  void Release();
  // False when fewer than count loaders were held within the time-out.
  bool WaitUntilHeld(int count, DWORD timeoutMs) const;
  int HeldCount() const;
  // Set (manual reset) once an entry waits for a loader that still runs.
  HANDLE WaitingEvent() const;
  // Slices of 500 ms that entries have waited since the gate was made.
  int WaitSlices() const;

  // Called by the loaders and the waits.
  static void OnLoaderStarted();
  static void OnWaitStarted();
  static void OnWaitSlice();
};

// Loader threads started and not yet ended, counted with or without a gate.
int CountRunningThumbnailLoaders();
