// PNG files of 24-bit pictures, written with stored (uncompressed) deflate
// blocks: valid for every reader, and no compression library needed.
// ReadPng reads back what WritePng writes (8-bit RGB, no interlace, filter
// 0, stored blocks), checking every CRC and the Adler-32 sum.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace uikit {

struct PngPicture {
  int width = 0;
  int height = 0;
  // Top row first, COLORREF packing (0x00BBGGRR).
  std::vector<COLORREF> pixels;
  // Empty when the file was read.
  std::string error;
};

bool WritePng(const std::string& path, int width, int height, const std::vector<COLORREF>& pixels);
PngPicture ReadPng(const std::string& path);

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler = 1);

}  // namespace uikit
