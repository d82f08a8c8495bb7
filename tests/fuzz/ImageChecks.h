// What an image handed out by a reader must be: whole, and every byte of it
// readable.
#pragma once

#include <windows.h>

#include <string>

class CKIPImage;
class CKIPImage16Bit;

namespace fuzz {

// Empty when the image is sound; else what is wrong with it.
std::string CheckImage(const CKIPImage& image);
std::string CheckImage16(const CKIPImage16Bit& image);
// A packed DIB handed over: its header, table and rows inside the block.
std::string CheckPackedDib(HGLOBAL dib);

}  // namespace fuzz
