/*
 * Shrinks an image by giving each source pixel to exactly one target pixel and writing the rounded
 * mean of each channel. MakeLoaderThumbnail chooses the size and whether to average at all.
 * AverageDown cuts both axes into ranges, lets AddRow gather the source rows of one target row
 * into a shared line of sums, then divides; its result is 24-bit whatever the source depth.
 */
#include "display/ThumbnailReduction.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/NeighbourhoodOperations.h"

namespace {

// Where each of targets ranges of count source positions begins, and the
// end: position i goes to target i x targets / count.
std::vector<UINT> RangeStarts(UINT count, UINT targets) {
  std::vector<UINT> starts(targets + 1, count);
  // Walking down leaves the lowest position in each slot: 5 positions on 2 targets give starts 0,
  // 3 and the end 5. No range is empty as long as targets is not above count, and the 64-bit
  // product cannot overflow.
  for (UINT i = count; i-- > 0;) starts[static_cast<UINT>(uint64_t{i} * targets / count)] = i;
  return starts;
}

// Blue, green and red of every colour index as the image draws: its
// palette, and a grey ramp for the entries past it.
struct ColourTable {
  explicit ColourTable(const CKIPImage& image) {
    const UINT standard = image.GetBitsPerPixel() == 1 ? 2 : 256;
    // For 1 bit the ramp is 0 and 255, for 8 bits entry i is i itself. A shorter palette then
    // overwrites only its own first entries.
    for (UINT i = 0; i < standard; ++i) blue[i] = green[i] = red[i] = i * 255 / (standard - 1);
    const RGBQUAD* palette = image.GetPalette();
    const UINT count = palette ? std::min<UINT>(image.GetPaletteCount(), 256) : 0;
    for (UINT i = 0; i < count; ++i) {
      blue[i] = palette[i].rgbBlue;
      green[i] = palette[i].rgbGreen;
      red[i] = palette[i].rgbRed;
    }
  }
  UINT blue[256] = {};
  UINT green[256] = {};
  UINT red[256] = {};
};

// Adds one source row into the target row's sums (blue, green, red); each
// target's run of pixels is summed in registers.
void AddRow(const CKIPImage& image, const ColourTable& table, const BYTE* row, const std::vector<UINT>& starts,
            std::vector<UINT>& sums) {
  const UINT bits = image.GetBitsPerPixel();
  const UINT targets = static_cast<UINT>(starts.size()) - 1;
  for (UINT column = 0; column < targets; ++column) {
    UINT blue = 0, green = 0, red = 0;
    const UINT end = starts[column + 1];
    if (bits == 24) {
      for (UINT x = starts[column]; x < end; ++x) {
        blue += row[3 * x];
        green += row[3 * x + 1];
        red += row[3 * x + 2];
      }
    } else {
      for (UINT x = starts[column]; x < end; ++x) {
        // In 1-bit rows the leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
        const UINT index = bits == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1u;
        blue += table.blue[index];
        green += table.green[index];
        red += table.red[index];
      }
    }
    sums[3 * column] += blue;
    sums[3 * column + 1] += green;
    sums[3 * column + 2] += red;
  }
}

}  // namespace

std::unique_ptr<CKIPImage> AverageDown(const CKIPImage& image, UINT width, UINT height) {
  const UINT bits = image.GetBitsPerPixel();
  if (!image.IsValid() || (bits != 24 && bits != 8 && bits != 1)) return nullptr;
  // Refusing to enlarge keeps every range non-empty, which the division below relies on.
  if (width == 0 || height == 0 || width > image.GetWidth() || height > image.GetHeight()) return nullptr;
  auto result = std::make_unique<CKIPImage>();
  if (!result->Create(image.GetName(), width, height, 0, 0, 24)) return nullptr;
  const std::vector<UINT> columns = RangeStarts(image.GetWidth(), width);
  const std::vector<UINT> rows = RangeStarts(image.GetHeight(), height);
  const ColourTable table(image);
  // One 32-bit sum per channel, enough for about 16.8 million source pixels of 255 in one target
  // pixel.
  std::vector<UINT> sums(size_t{width} * 3);
  for (UINT target = 0; target < height; ++target) {
    std::fill(sums.begin(), sums.end(), 0u);
    for (UINT y = rows[target]; y < rows[target + 1]; ++y) AddRow(image, table, image.GetRow(y), columns, sums);
    BYTE* out = result->GetRow(target);
    const UINT rowCount = rows[target + 1] - rows[target];
    for (UINT x = 0; x < width; ++x) {
      // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
      const UINT count = (columns[x + 1] - columns[x]) * rowCount;
      for (UINT c = 0; c < 3; ++c) out[3 * x + c] = static_cast<BYTE>((sums[3 * x + c] + count / 2) / count);
    }
  }
  return result;
}

std::unique_ptr<CKIPImage> MakeLoaderThumbnail(const CKIPImage* image, UINT size) {
  if (!image || !image->IsValid()) return nullptr;
  const double width = image->GetWidth(), height = image->GetHeight();
  if (size == 0 || std::max(width, height) < 2.0 * size)
    return std::unique_ptr<CKIPImage>(MakeThumbnailImage(image, size));
  // The size MakeThumbnailImage gives.
  const double scale = std::min(size / width, size / height);
  // At least one pixel a side: 3000 x 10 fitted into 100 scales the height to 0.33, which would
  // round to 0.
  const UINT newWidth = std::max(1u, static_cast<UINT>(width * scale + 0.5));
  const UINT newHeight = std::max(1u, static_cast<UINT>(height * scale + 0.5));
  std::unique_ptr<CKIPImage> averaged = AverageDown(*image, newWidth, newHeight);
  // Averaging gives null for other bit depths, for instance, and the stretch then takes over.
  return averaged ? std::move(averaged) : std::unique_ptr<CKIPImage>(MakeThumbnailImage(image, size));
}
