/*
 * Builds an octree over the RGB cube and uses it to turn 24-bit pixels into indexes of a colour
 * table. BuildTree sends each pixel down to the leaf depth, folds the nodes with the smallest
 * error into their parents until at most 256 nodes hold pixels, then gives these nodes averaged
 * colours and table indexes. Map walks the same octants and writes the index of the node where it
 * stops. The tree in m_root is the state shared by the two, so Map needs a BuildTree or Reduce
 * that returned true before it.
 */
#include "imaging/KIPColorReduction.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "support/KSPEscapeChecker.h"
#include "support/Translator.h"

struct CKIPColorReduction::Node {
  // The root is level 0 and a child is one deeper; pixels are first counted at the node whose
  // level equals the tree depth.
  uint32_t level = 0;
  // Pixels held by this node itself, not by its subtree. An inner node has 0 here until Prune
  // folds a child into it.
  uint32_t count = 0;
  // 64 bits: a large white image would wrap 32-bit sums.
  uint64_t red = 0, green = 0, blue = 0;
  // Sum of squared distances from mid over the pixels that passed through or stopped here; Prune
  // folds the smallest first.
  uint32_t error = 0;
  uint32_t paletteIndex = 0;
  bool indexed = false;
  uint8_t min[3] = {0, 0, 0};
  uint8_t mid[3] = {128, 128, 128};
  uint8_t max[3] = {255, 255, 255};
  std::unique_ptr<Node> children[8];
};

namespace {

using Node = CKIPColorReduction::Node;

// Errors stop growing once they reach this limit. One more distance is at most 3 * 128 * 128 =
// 49152, so the 32-bit sum cannot wrap.
constexpr uint32_t kErrorLimit = 0x3FFFFFFF;

// A value equal to mid belongs to the lower half: with mid 128, 128 is low and 129 is high. Insert
// and Map both depend on this through Octant.
bool High(const Node& node, int channel, uint8_t value) { return value > node.mid[channel]; }

// Children by (red, green, blue) octant: 0 LLL, 1 LHL, 2 HHL, 3 HLL, 4 LLH, 5 LHH, 6 HHH, 7 HLH.
int Octant(const Node& node, const uint8_t rgb[3]) {
  const bool r = High(node, 0, rgb[0]), g = High(node, 1, rgb[1]), b = High(node, 2, rgb[2]);
  const int lower = r ? (g ? 2 : 3) : (g ? 1 : 0);
  return lower + (b ? 4 : 0);
}

std::unique_ptr<Node> MakeChild(const Node& parent, int octant) {
  auto child = std::make_unique<Node>();
  child->level = parent.level + 1;
  const bool high[3] = {octant == 2 || octant == 3 || octant == 6 || octant == 7,
                        octant == 1 || octant == 2 || octant == 5 || octant == 6, octant >= 4};
  for (int c = 0; c < 3; ++c) {
    child->min[c] = high[c] ? parent.mid[c] : parent.min[c];
    child->max[c] = high[c] ? parent.max[c] : parent.mid[c];
    child->mid[c] = static_cast<uint8_t>((child->max[c] - child->min[c]) / 2 + child->min[c]);
  }
  return child;
}

// Adds the pixel's error to each node on the path, but its count and colour only to the last one,
// so a pixel is held by exactly one node. Missing children are made on the way down.
void Insert(Node* node, const uint8_t rgb[3], uint32_t depth) {
  for (;;) {
    if (node->error < kErrorLimit) {
      uint32_t distance = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = rgb[c] - node->mid[c];
        distance += static_cast<uint32_t>(d * d);
      }
      node->error += distance;
    }
    if (node->level >= depth) break;
    const int octant = Octant(*node, rgb);
    if (!node->children[octant]) node->children[octant] = MakeChild(*node, octant);
    node = node->children[octant].get();
  }
  ++node->count;
  node->red += rgb[0];
  node->green += rgb[1];
  node->blue += rgb[2];
}

// Visits a node before its children, so palette indexes are handed out in this fixed order.
template <class F>
void ForEach(Node* node, F&& f) {
  f(node);
  for (auto& child : node->children)
    if (child) ForEach(child.get(), f);
}

uint32_t LeafCount(Node* root) {
  uint32_t leaves = 0;
  ForEach(root, [&](Node* n) { leaves += n->count > 0 ? 1 : 0; });
  return leaves;
}

// The error is not added, because Insert already charged the parent with its own distance for the
// same pixels.
void MergeInto(Node* node, Node* child) {
  node->count += child->count;
  node->red += child->red;
  node->green += child->green;
  node->blue += child->blue;
}

// A node at or below the threshold passes the flag down, and its whole subtree collapses into it.
// The recursion runs before the merge loop, so a child has taken in its own children before it is
// added here and freed; otherwise their pixels would be lost.
void Prune(Node* node, bool flag, uint32_t threshold) {
  flag = flag || node->error <= threshold;
  for (auto& child : node->children)
    if (child) Prune(child.get(), flag, threshold);
  for (auto& child : node->children) {
    if (child && (flag || child->error <= threshold)) {
      MergeInto(node, child.get());
      child.reset();
    }
  }
}

bool CheckSource(const CKIPImage* image) {
  if (!image) {
    SetLastErrorText(1, "NULL image pointer specified");
    return false;
  }
  if (image->GetBitsPerPixel() != 24 || !image->IsValid()) {
    SetLastErrorText(0x20000005, "Invalid image specified (%s)", Translate("8-bit image specified").GetString());
    return false;
  }
  return true;
}

}  // namespace

// Eight levels use up the 8 bits of a channel, so a greater depth is cut to 8.
CKIPColorReduction::CKIPColorReduction(uint32_t depth) : m_depth(std::min<uint32_t>(depth, 8)) {}

CKIPColorReduction::~CKIPColorReduction() = default;

bool CKIPColorReduction::BuildTree(const CKIPImage* image, RGBQUAD* table, uint32_t* count, uint32_t width,
                                   uint32_t height, ImageProgressCallback progress) {
  // The old tree goes first, so after a refused source Map finds no tree and reports that.
  m_root.reset();
  if (!CheckSource(image)) return false;
  m_root = std::make_unique<Node>();
  // Reading the key clears its pressed-since-last-call bit, so an earlier Escape is not left
  // standing there.
  GetAsyncKeyState(VK_ESCAPE);
  width = std::min(width, image->GetWidth());
  height = std::min(height, image->GetHeight());
  for (uint32_t r = 0; r < height; ++r) {
    const BYTE* row = image->GetMemoryRow(r);
    for (uint32_t x = 0; x < width; ++x) {
      // Pixels are stored blue, green, red; the tree works in red, green, blue order.
      const uint8_t rgb[3] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
      Insert(m_root.get(), rgb, m_depth);
    }
    if (EscapePressedInThisProcess()) {
      SetLastErrorText(3, "User abort");
      return false;
    }
    if (progress) progress(static_cast<double>(r) / static_cast<double>(height));
  }
  // The threshold is the smallest error in the tree, so each pass removes at least one node and
  // the loop ends. If the root itself has the smallest error, everything folds into one colour.
  while (LeafCount(m_root.get()) > 256) {
    uint32_t threshold = std::numeric_limits<uint32_t>::max();
    ForEach(m_root.get(), [&](Node* n) { threshold = std::min(threshold, n->error); });
    Prune(m_root.get(), false, threshold);
  }
  uint32_t entries = 0;
  std::vector<RGBQUAD> colors;
  ForEach(m_root.get(), [&](Node* n) {
    if (n->count == 0 || entries >= 256) return;
    // Integer average of the node's pixels; a red sum of 301 over 2 pixels gives 150. RGBQUAD
    // starts with blue.
    const RGBQUAD q{static_cast<BYTE>(n->blue / n->count), static_cast<BYTE>(n->green / n->count),
                    static_cast<BYTE>(n->red / n->count), 0};
    if (table) {
      table[entries].rgbRed = q.rgbRed;
      table[entries].rgbGreen = q.rgbGreen;
      table[entries].rgbBlue = q.rgbBlue;
    }
    colors.push_back(q);
    n->paletteIndex = entries++;
    n->indexed = true;
  });
  // A pixel's descent may stop at a node that holds no colour of its own;
  // it then takes the table colour nearest to that node's box.
  ForEach(m_root.get(), [&](Node* n) {
    // With a width or height of 0 there are no colours, and the index stays 0.
    if (n->indexed || colors.empty()) return;
    int best = std::numeric_limits<int>::max();
    for (uint32_t i = 0; i < colors.size(); ++i) {
      const int dr = colors[i].rgbRed - n->mid[0], dg = colors[i].rgbGreen - n->mid[1],
                db = colors[i].rgbBlue - n->mid[2];
      const int d = dr * dr + dg * dg + db * db;
      if (d < best) {
        best = d;
        n->paletteIndex = i;
      }
    }
  });
  if (count) *count = entries;
  return true;
}

bool CKIPColorReduction::Reduce(const CKIPImage* image, RGBQUAD* table, uint32_t* count,
                                ImageProgressCallback progress) {
  if (!image) return BuildTree(image, table, count, 0, 0, progress);
  return BuildTree(image, table, count, image->GetWidth(), image->GetHeight(), progress);
}

// Only the area common to both images is written. An abort leaves the rows done so far in dst.
bool CKIPColorReduction::Map(const CKIPImage* src, CKIPImage* dst, ImageProgressCallback progress) {
  if (!CheckSource(src)) return false;
  if (!m_root) {
    SetLastErrorText(0x20000009, "No color tree information available for color reduction");
    return false;
  }
  if (!dst || !dst->IsValid() || dst->GetBitsPerPixel() != 8) {
    SetLastErrorText(0x20000005, "Invalid image specified");
    return false;
  }
  GetAsyncKeyState(VK_ESCAPE);
  const uint32_t width = std::min(src->GetWidth(), dst->GetWidth());
  const uint32_t height = std::min(src->GetHeight(), dst->GetHeight());
  for (uint32_t y = 0; y < height; ++y) {
    const BYTE* in = src->GetRow(y);
    BYTE* out = dst->GetRow(y);
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t rgb[3] = {in[3 * x + 2], in[3 * x + 1], in[3 * x]};
      const Node* node = m_root.get();
      // The walk ends early where no child exists, either because Prune folded it or because no
      // pixel of the built image went that way. Such a node has an index too, assigned at the end
      // of BuildTree.
      while (node->level < m_depth) {
        const Node* child = node->children[Octant(*node, rgb)].get();
        if (!child) break;
        node = child;
      }
      out[x] = static_cast<BYTE>(node->paletteIndex);
    }
    if (EscapePressedInThisProcess()) {
      SetLastErrorText(3, "User abort");
      return false;
    }
    if (progress) progress(static_cast<double>(y) / static_cast<double>(height));
  }
  return true;
}
