/*
 * Computes the expected results of neighbourhood filters in plain, direct form, and makes the
 * images to try them on. PlaneOfImage and PlaneOfImage16 copy an image into a RefPlane without row
 * padding, and each Ref function turns one plane into a new one, reading only the source so that
 * results never feed back into later pixels. Coordinates outside the picture are clamped, which
 * repeats the edge pixels. The image makers draw from a seeded generator, so a failing case can be
 * repeated from its seed.
 */
#include "NeighbourhoodReference.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "imaging/ColorTables.h"

namespace {

int Clamp(int v, int last) { return std::max(0, std::min(v, last)); }

double ClampD(double v, double lo, double hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

uint32_t Convert(double v, bool sixteen, uint32_t top) {
  return sixteen ? static_cast<uint32_t>(ClampD(v, 0.0, top) + 0.5) : static_cast<uint32_t>(ClampD(v, 0.0, 255.0));
}

}  // namespace

// Does no range check; callers clamp x and y first. Channels of a pixel lie side by side.
uint32_t RefPlane::At(int x, int y, int ch) const {
  return values[(static_cast<size_t>(y) * width + x) * channels + ch];
}

RefPlane PlaneOfImage(const CKIPImage& image) {
  RefPlane p;
  p.width = static_cast<int>(image.GetWidth());
  p.height = static_cast<int>(image.GetHeight());
  p.channels = image.GetBitsPerPixel() == 24 ? 3 : 1;
  for (int y = 0; y < p.height; ++y) {
    // Rows are taken in memory order, one byte per element, so an image that is not 24-bit must
    // have 8 bits per pixel.
    const BYTE* row = image.GetMemoryRow(static_cast<UINT>(y));
    for (int e = 0; e < p.width * p.channels; ++e) p.values.push_back(row[e]);
  }
  return p;
}

RefPlane PlaneOfImage16(const CKIPImage16Bit& image) {
  RefPlane p;
  p.width = static_cast<int>(image.GetWidth());
  p.height = static_cast<int>(image.GetHeight());
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.values.push_back(*image.GetPixelPtr(static_cast<UINT>(x), static_cast<UINT>(y)));
  return p;
}

std::unique_ptr<CKIPImage> MakeRandomImage(UINT width, UINT height, UINT bits, uint32_t seed,
                                           const std::vector<uint8_t>& levels) {
  std::unique_ptr<CKIPImage> image(new CKIPImage);
  if (bits == 8) image->SetPalette(256, NewGrayRampPalette());
  image->Create("random", width, height, 300, 200, bits);
  std::mt19937 random(seed);
  // Counts picture bytes only; the padding at the end of a row is not set here.
  const UINT elements = width * (bits == 24 ? 3 : 1);
  for (UINT y = 0; y < height; ++y)
    for (UINT e = 0; e < elements; ++e)
      image->GetMemoryRow(y)[e] =
          levels.empty() ? static_cast<BYTE>(random() & 0xFF) : levels[random() % levels.size()];
  return image;
}

std::unique_ptr<CKIPImage16Bit> MakeRandom16(UINT width, UINT height, UINT stride, UINT bits, uint32_t seed,
                                             const std::vector<uint16_t>& levels) {
  std::unique_ptr<CKIPImage16Bit> image(new CKIPImage16Bit);
  image->Create(width, height, stride, bits, 300, 200);
  std::mt19937 random(seed);
  // Padding gets a fixed marker and draws no random number, so one seed gives the same picture at
  // any stride.
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < stride; ++x)
      *image->GetPixelPtr(x, y) = x >= width       ? 0xABCD
                                  : levels.empty() ? static_cast<uint16_t>(random() % (1u << bits))
                                                   : levels[random() % levels.size()];
  return image;
}

namespace {

// Level of patch (x / side, y / side), or of the ramp a x + b y + c.
struct Pattern {
  bool ramp;
  int a, b, c;
  std::vector<uint32_t> levels;  // patches, row-major
  int patchesPerRow;
  int side;
  uint32_t At(int x, int y, uint32_t top) const {
    // Integer division finds the patch: with side 17 and four patches per row, (20, 18) lies in
    // patch 1 * 4 + 1 = 5.
    if (!ramp) return levels[static_cast<size_t>(y / side) * patchesPerRow + x / side];
    return static_cast<uint32_t>(std::clamp(a * x + b * y + c, 0, static_cast<int>(top)));
  }
};

std::vector<Pattern> BoundaryPatterns(int width, int height, uint32_t top, uint32_t seed, bool aboveTop) {
  std::mt19937 random(seed);
  std::vector<Pattern> patterns;
  // Patches of 17 hold whole windows of every kernel up to 15 x 15; the
  // larger ones whole blocks of neighbouring pixels too.
  for (int side : {17, 17, 17, 34}) {
    // Rounded up, so partial patches at the right and bottom have a level too: 61 x 40 with side
    // 17 gives 4 across and 3 down.
    const int across = (width + side - 1) / side, down = (height + side - 1) / side;
    Pattern p{false, 0, 0, 0, {}, across, side};
    for (int j = 0; j < across * down; ++j) p.levels.push_back(random() % (top + 1));
    // The first two patches are forced to the extremes, so the largest step the depth allows
    // occurs wherever there are two patches. A 3 x 40 picture with side 34 has just two, hence the
    // size checks.
    p.levels[0] = top;
    if (p.levels.size() > 1) p.levels[1] = 0;
    // Gives top + 1 to 65535, for 12 bits 4096 to 65535. A top of 65535 would make the modulus
    // zero, so the caller must not ask for this at 16 bits.
    if (aboveTop && p.levels.size() > 2) p.levels[2] = top + 1 + random() % (65535 - top);
    patterns.push_back(p);
  }
  const int slope = top > 255 ? 37 : 1;
  // A falling ramp starts at half of top, as from 0 it would be clamped flat down its first
  // column.
  for (auto [a, b] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{2, -1}, std::pair{3, 2}})
    patterns.push_back(Pattern{true, a * slope, b * slope, b < 0 ? static_cast<int>(top) / 2 : 0, {}, 0, 1});
  return patterns;
}

}  // namespace

std::vector<std::unique_ptr<CKIPImage>> MakeBoundaryImages(UINT bits, uint32_t seed) {
  std::vector<std::unique_ptr<CKIPImage>> images;
  const int channels = bits == 24 ? 3 : 1;
  for (auto [width, height] : {std::pair{61, 40}, std::pair{3, 40}, std::pair{40, 2}}) {
    const std::vector<Pattern> patterns = BoundaryPatterns(width, height, 255, seed++, false);
    // Each image uses one pattern per channel, so the nine patterns of a size give nine 8-bit
    // images or three 24-bit ones. The sizes include one 3 columns wide and one 2 rows high, where
    // larger windows reach past both edges at once.
    for (size_t i = 0; i < patterns.size(); i += channels) {
      std::unique_ptr<CKIPImage> image = MakeRandomImage(width, height, bits, seed);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          for (int ch = 0; ch < channels; ++ch)
            image->GetMemoryRow(y)[x * channels + ch] =
                static_cast<BYTE>(patterns[(i + ch) % patterns.size()].At(x, y, 255));
      images.push_back(std::move(image));
    }
  }
  return images;
}

std::vector<std::unique_ptr<CKIPImage16Bit>> MakeBoundaryImages16(UINT bits, uint32_t seed, bool aboveTop) {
  std::vector<std::unique_ptr<CKIPImage16Bit>> images;
  const uint32_t top = (1u << bits) - 1;
  // Above-top levels are requested only below 16 bits, where values beyond top still fit a sample.
  for (auto [width, height] : {std::pair{61, 40}, std::pair{3, 40}, std::pair{40, 2}})
    for (const Pattern& pattern : BoundaryPatterns(width, height, top, seed++, aboveTop && bits < 16)) {
      // Supplies the stride and marked padding; the loop below overwrites the whole picture but
      // leaves the three padding columns.
      std::unique_ptr<CKIPImage16Bit> image = MakeRandom16(width, height, width + 3, bits, seed);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) *image->GetPixelPtr(x, y) = static_cast<uint16_t>(pattern.At(x, y, top));
      images.push_back(std::move(image));
    }
  return images;
}

RefPlane RefConvolve(const RefPlane& s, const CKIPConvolutionKernel& k, bool addSource, bool sixteen, uint32_t top) {
  RefPlane out = s;
  const int rows = static_cast<int>(k.GetRows()), columns = static_cast<int>(k.GetColumns());
  const int ar = static_cast<int>(k.GetAnchorRow()), ac = static_cast<int>(k.GetAnchorColumn());
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int ch = 0; ch < s.channels; ++ch) {
        // The kernel is laid on unflipped, with its anchor over (x, y), and the factor is applied
        // once to the full sum. Dividing or rounding per term would give other results.
        double sum = 0;
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < columns; ++c)
            sum += s.At(Clamp(x - ac + c, s.width - 1), Clamp(y - ar + r, s.height - 1), ch) *
                   k.GetCoefficient(static_cast<UINT>(c), static_cast<UINT>(r));
        const double response = sum * k.GetFactor();
        const double v = addSource ? s.At(x, y, ch) + response : response;
        out.values[(static_cast<size_t>(y) * s.width + x) * s.channels + ch] = Convert(v, sixteen, top);
      }
  return out;
}

RefPlane RefUnsharp(const RefPlane& s, double amount, int columns, int rows, bool sixteen, uint32_t top) {
  CKIPConvolutionKernel gauss;
  gauss.MakeGaussian(columns, rows);
  // The blur is already converted to whole levels before the difference is taken, so its rounding
  // is part of the result. With v = 100, a blur of 90 and amount 0.5, the output is 105.
  const RefPlane blurred = RefConvolve(s, gauss, false, sixteen, top);
  RefPlane out = s;
  for (size_t i = 0; i < s.values.size(); ++i) {
    const double v = s.values[i];
    out.values[i] = Convert(v + (v - blurred.values[i]) * amount, sixteen, top);
  }
  return out;
}

namespace {

uint32_t CrossMedian(const RefPlane& s, int x, int y, int ch) {
  std::vector<uint32_t> v = {s.At(x, Clamp(y - 1, s.height - 1), ch), s.At(Clamp(x - 1, s.width - 1), y, ch),
                             s.At(x, y, ch), s.At(Clamp(x + 1, s.width - 1), y, ch),
                             s.At(x, Clamp(y + 1, s.height - 1), ch)};
  std::sort(v.begin(), v.end());
  return v[2];
}

// Even sizes lean to the left and top: 4 columns cover x - 2 to x + 1. Zero rows or columns give
// an empty list, which callers must handle.
std::vector<uint32_t> Window(const RefPlane& s, int x, int y, int ch, int rows, int columns) {
  std::vector<uint32_t> v;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      v.push_back(s.At(Clamp(x - columns / 2 + c, s.width - 1), Clamp(y - rows / 2 + r, s.height - 1), ch));
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

RefPlane RefFiveMedian(const RefPlane& s) {
  RefPlane out = s;
  // The outermost rows and columns keep their source values, so a plane under 3 pixels in either
  // direction comes back unchanged.
  for (int y = 1; y + 1 < s.height; ++y)
    for (int x = 1; x + 1 < s.width; ++x)
      for (int ch = 0; ch < s.channels; ++ch)
        out.values[(static_cast<size_t>(y) * s.width + x) * s.channels + ch] = CrossMedian(s, x, y, ch);
  return out;
}

RefPlane RefMedian(const RefPlane& s, int rows, int columns) {
  RefPlane out = s;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int ch = 0; ch < s.channels; ++ch) {
        const std::vector<uint32_t> v = Window(s, x, y, ch, rows, columns);
        // An even count takes the upper of the two middle values, index 2 of 4.
        out.values[(static_cast<size_t>(y) * s.width + x) * s.channels + ch] = v.empty() ? 0 : v[v.size() / 2];
      }
  return out;
}

RefPlane RefDespeckle(const RefPlane& s, int rows, int columns) {
  RefPlane out = s;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int ch = 0; ch < s.channels; ++ch) {
        const std::vector<uint32_t> v = Window(s, x, y, ch, rows, columns);
        // A 3 x 3 window has n = 9 and h = 2, so the centre stays if it lies between v[2] and
        // v[6]. For an empty window 2 * h < n is false, which stops the indexing and falls back to
        // the cross median.
        const size_t n = v.size(), h = static_cast<size_t>(0.5 * static_cast<double>(n)) / 2;
        const uint32_t centre = s.At(x, y, ch);
        const bool keep = 2 * h < n && v[h] <= centre && centre <= v[n - 1 - h];
        out.values[(static_cast<size_t>(y) * s.width + x) * s.channels + ch] = keep ? centre : CrossMedian(s, x, y, ch);
      }
  return out;
}

RefPlane RefEmboss(const RefPlane& s, double azimuth, double elevation, double depth) {
  while (azimuth < 0) azimuth += 360;
  while (azimuth > 360) azimuth -= 360;
  elevation = ClampD(elevation, 0, 90);
  depth = ClampD(depth, 0, 1);
  const double pi = 3.14159265358979323846;
  const double a = azimuth * pi / 180, e = elevation * pi / 180;
  const double lx = std::cos(a) * std::cos(e) * 256, ly = std::sin(a) * std::sin(e) * 256, lz = std::sin(e) * 256;
  const double nz = (1 - depth) * 1530;
  RefPlane out = s;
  // Reads channel 0 only, and the output index has no channel factor, so the source must be a
  // one-channel plane.
  auto v = [&](int x, int y) { return static_cast<int>(s.At(Clamp(x, s.width - 1), Clamp(y, s.height - 1), 0)); };
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      // Left column minus right, as ny is top minus bottom: 100 on the left and 40 on the right
      // give 300 - 120 = 180.
      const int nx =
          v(x - 1, y - 1) + v(x - 1, y) + v(x - 1, y + 1) - (v(x + 1, y - 1) + v(x + 1, y) + v(x + 1, y + 1));
      const int ny =
          v(x - 1, y - 1) + v(x, y - 1) + v(x + 1, y - 1) - (v(x - 1, y + 1) + v(x, y + 1) + v(x + 1, y + 1));
      double shade;
      // A flat spot gets lz directly. At depth 1 nz is 0, and the general formula would divide
      // zero by zero here.
      if (nx == 0 && ny == 0) {
        shade = lz;
      } else {
        const double d = ny * ly + nx * lx + nz * lz;
        // A negative product means the slope faces away from the light and becomes black.
        shade = d < 0 ? 0 : d / std::sqrt(double(nx) * nx + double(ny) * ny + nz * nz);
      }
      out.values[static_cast<size_t>(y) * s.width + x] = static_cast<uint32_t>(ClampD(shade, 0, 255));
    }
  return out;
}
