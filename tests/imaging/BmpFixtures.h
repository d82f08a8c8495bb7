// BMP files written by another program, kept as bytes.
#pragma once

#include <vector>

extern const std::vector<unsigned char> kBmp_rgb24;
extern const std::vector<unsigned char> kBmp_pal8;
extern const std::vector<unsigned char> kBmp_rle8;
extern const std::vector<unsigned char> kBmp_mono1;
extern const std::vector<unsigned char> kBmp_v5;
extern const std::vector<unsigned char> kBmp_pal4;

// The 7 x 3 picture they were made from, 0x00RRGGBB, rows top to bottom.
extern const unsigned kBmpPicture[3][7];
