// Octree colour quantiser: finds at most 256 representative colours of a
// 24-bit image and maps its pixels to them. Each object keeps its own tree
// depth, so reductions on several threads do not disturb one another.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"

class CKIPColorReduction {
public:
  explicit CKIPColorReduction(uint32_t depth);
  virtual ~CKIPColorReduction();
  CKIPColorReduction(const CKIPColorReduction&) = delete;
  CKIPColorReduction& operator=(const CKIPColorReduction&) = delete;

  // The first width pixels of the first height rows; table has 256 entries.
  virtual bool BuildTree(const CKIPImage* image, RGBQUAD* table, uint32_t* count, uint32_t width, uint32_t height,
                         ImageProgressCallback progress);
  virtual bool Reduce(const CKIPImage* image, RGBQUAD* table, uint32_t* count, ImageProgressCallback progress);
  // Writes the table index of each pixel of the 24-bit src into the 8-bit dst.
  virtual bool Map(const CKIPImage* src, CKIPImage* dst, ImageProgressCallback progress);

  uint32_t GetDepth() const { return m_depth; }

  struct Node;

private:
  uint32_t m_depth = 5;
  std::unique_ptr<Node> m_root;
};
