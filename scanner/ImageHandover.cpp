/*
 * Keeps a locked list of posted images, where removing an entry decides who owns the handle.
 */
#include "scanner/ImageHandover.h"

#include <algorithm>

ImageHandover& TheImageHandover() {
  static ImageHandover handover;
  return handover;
}

bool ImageHandover::Post(HWND bridge, UINT message, HGLOBAL image) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Listed before the post: a bridge on another thread may read the message at once, and its
    // Take must find the entry.
    m_entries.push_back({bridge, image});
  }
  if (PostMessageA(bridge, message, 0, reinterpret_cast<LPARAM>(image))) return true;
  // Freed only if Take succeeds, as a Release in between may already have freed it.
  if (Take(image)) GlobalFree(image);
  return false;
}

bool ImageHandover::Take(HGLOBAL image) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = std::find_if(m_entries.begin(), m_entries.end(), [image](const Entry& e) { return e.image == image; });
  if (found == m_entries.end()) return false;
  m_entries.erase(found);
  return true;
}

void ImageHandover::Release(HWND bridge) {
  std::vector<HGLOBAL> left;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (it->bridge == bridge) {
        left.push_back(it->image);
        it = m_entries.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (HGLOBAL image : left) GlobalFree(image);
}

size_t ImageHandover::Pending() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_entries.size();
}
