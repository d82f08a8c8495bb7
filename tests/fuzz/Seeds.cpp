/*
 * Builds the byte strings that targets start from: BMP files made in memory from a shape, and
 * files read from the Bin folder beside the running program. For a BMP the pixels are encoded
 * first, because the headers need their size; headers, grey palette and pixels are then joined in
 * one writer. Nothing is kept between calls.
 */
#include "Seeds.h"

#include <windows.h>

#include "FuzzSupport.h"

namespace fuzz {

namespace {

// The diagonal is inverted, so a flipped or shifted image shows: (2,1) gives 27, while (1,1) gives
// 20 ^ 255 = 235.
uint8_t PatternByte(uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * 7 + y * 13) ^ (x == y ? 0xFF : 0)); }

// One row as RLE8 pairs: runs of equal bytes, absolute runs for the rest.
void EncodeRleRow(const Bytes& row, ByteWriter* out) {
  size_t i = 0;
  // The row 5 5 5 5 7 8 9 becomes 04 05, then 00 03 07 08 09 and a zero that pads the odd run to
  // an even length.
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 255 && row[i + run] == row[i]) ++run;
    if (run >= 3 || row.size() - i < 3) {
      out->U8(static_cast<uint32_t>(run)).U8(row[i]);
      i += run;
      continue;
    }
    // An absolute run needs at least 3 bytes, since the counts 0 to 2 after a zero byte are RLE8
    // escapes; shorter rests go out as pairs above.
    size_t literal = 3;
    while (i + literal < row.size() && literal < 255 &&
           !(i + literal + 2 < row.size() && row[i + literal] == row[i + literal + 1] &&
             row[i + literal] == row[i + literal + 2]))
      ++literal;
    out->U8(0).U8(static_cast<uint32_t>(literal)).Raw(row.data() + i, literal);
    if (literal & 1) out->U8(0);
    i += literal;
  }
}

}  // namespace

Bytes MakeBmp(const BmpShape& shape) {
  const uint32_t height = static_cast<uint32_t>(shape.height < 0 ? -shape.height : shape.height);
  const uint32_t colours = shape.bits == 24 ? 0 : (shape.colorsUsed ? shape.colorsUsed : 1u << shape.bits);
  const uint32_t rowBytes = ((shape.width * shape.bits + 31) / 32) * 4;
  ByteWriter pixels;
  for (uint32_t y = 0; y < height; ++y) {
    Bytes row(rowBytes, 0);
    for (uint32_t x = 0; x < shape.width; ++x) {
      const uint8_t v = PatternByte(x, y);
      if (shape.bits == 24) {
        row[3 * x] = v;
        row[3 * x + 1] = static_cast<uint8_t>(v + 85);
        row[3 * x + 2] = static_cast<uint8_t>(v + 170);
      } else if (shape.bits == 8) {
        // The remainder keeps each index inside a palette shortened by colorsUsed.
        row[x] = static_cast<uint8_t>(v % colours);
      } else if (v & 1) {
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    if (shape.rle) {
      // The stride padding is cut off, as RLE rows hold only real pixels.
      row.resize(shape.width);
      EncodeRleRow(row, &pixels);
      pixels.U8(0).U8(y + 1 == height ? 1 : 0);
    } else {
      pixels.Raw(row.data(), row.size());
    }
  }
  const uint32_t dataOffset = 14 + shape.headerSize + 4 * colours;
  ByteWriter file;
  file.U16(0x4D42).U32(dataOffset + static_cast<uint32_t>(pixels.Size())).U16(0).U16(0).U32(dataOffset);
  file.U32(shape.headerSize).U32(shape.width).U32(static_cast<uint32_t>(shape.height)).U16(1).U16(shape.bits);
  file.U32(shape.rle ? BI_RLE8 : BI_RGB).U32(static_cast<uint32_t>(pixels.Size())).U32(20000).U32(19685);
  file.U32(shape.colorsUsed).U32(0);
  // headerSize must be at least 40, or this unsigned difference wraps.
  file.Zeros(shape.headerSize - 40);
  for (uint32_t i = 0; i < colours; ++i) {
    // The greys span 0 to 255: 16 colours step by 17. The test avoids dividing by zero for a
    // single colour.
    const uint32_t grey = colours > 1 ? i * 255 / (colours - 1) : 0;
    file.U8(grey).U8(grey).U8(grey).U8(0);
  }
  file.Raw(pixels.Get().data(), pixels.Size());
  return file.Get();
}

std::vector<Bytes> BmpSeeds() {
  const BmpShape shapes[] = {
      {13, 5, 1},  {1, 1, 1},        {7, 3, 8},      {9, 4, 8, false, 40, 16}, {5, 5, 8, true},
      {33, 6, 8, true}, {6, -4, 8},  {3, 2, 24},     {1, 1, 24},               {10, 3, 24, false, 108},
      {4, 4, 8, false, 124, 2},      {16, 16, 8, true, 40, 200},
  };
  std::vector<Bytes> seeds;
  for (const BmpShape& shape : shapes) seeds.push_back(MakeBmp(shape));
  return seeds;
}

std::vector<Bytes> BinFiles(const char* pattern) {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string folder(module);
  folder = folder.substr(0, folder.find_last_of('\\')) + "\\Bin\\";
  std::vector<Bytes> files;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(ReadFileBytes(folder + data.cFileName));
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return files;
}

}  // namespace fuzz
