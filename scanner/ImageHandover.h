// The packed DIBs the scanner window has posted to a bridge dialog and the
// bridge has not taken yet. A posted message can be lost: the bridge may
// end (a cancel or an abort overtaking the image) or its window may be gone
// before the message is read. Exactly one side takes each image: the bridge
// when it reads the message, else whoever releases what was left for it.
#pragma once

#include <windows.h>

#include <mutex>
#include <vector>

class ImageHandover {
public:
  // Posts message to the bridge with the image as lParam; on a failed post
  // the image is freed at once and false returned.
  bool Post(HWND bridge, UINT message, HGLOBAL image);
  // True when the image was still waiting: the caller now owns it.
  bool Take(HGLOBAL image);
  // Frees what is still waiting for the bridge.
  void Release(HWND bridge);
  // The number waiting, for tests.
  size_t Pending() const;

private:
  struct Entry {
    HWND bridge;
    HGLOBAL image;
  };
  mutable std::mutex m_lock;
  std::vector<Entry> m_entries;
};

// The one hand-over of the module.
ImageHandover& TheImageHandover();
