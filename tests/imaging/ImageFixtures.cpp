/*
 * Builds small test pictures from computed pixel values and reads them back in one raw form,
 * whatever the depth. MakePatternImage passes PatternValue results to SetRawPixel, and
 * PicturePixels collects them again through RawPixel. The progress recorders append to the global
 * g_progress, which nothing here clears, so a caller empties it before an operation whose reports
 * it counts.
 */
#include "ImageFixtures.h"

std::vector<double> g_progress;
int g_escapeAfter = -1;

uint32_t RawPixel(const CKIPImage& image, UINT x, UINT y) {
  switch (image.GetBitsPerPixel()) {
    case 1: return image.GetBit(x, y);
    case 8: return image.GetRow(y)[x];
    default: {
      UINT value = 0;
      image.GetPixel(x, y, &value);
      return value;
    }
  }
}

void SetRawPixel(CKIPImage& image, UINT x, UINT y, uint32_t value) {
  switch (image.GetBitsPerPixel()) {
    case 1: image.SetBit(x, y, static_cast<BYTE>(value)); break;
    case 8: image.SetIndex(x, y, static_cast<BYTE>(value)); break;
    default: image.SetPixelRGBValue(x, y, value); break;
  }
}

uint32_t PatternValue(UINT x, UINT y, UINT bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return ((x * 3 + y * 5 + x * y) % 7) < 3 ? 1u : 0u;
    // Stays below 16, the number of palette entries MakePatternImage supplies: (3, 2) gives 15 + 6
    // + 6 = 27, so index 11.
    case 8: return (x * 5 + y * 3 + x * y) % 16;
    default: return ((x * 37 + 11) & 0xFF) << 16 | ((y * 59 + 3) & 0xFF) << 8 | ((x * y + x + 2 * y) & 0xFF);
  }
}

ImagePtr MakePatternImage(UINT width, UINT height, UINT bitsPerPixel, UINT xdpi, UINT ydpi) {
  ImagePtr image(new CKIPImage);
  if (bitsPerPixel != 24) {
    const UINT count = bitsPerPixel == 1 ? 2 : 16;
    PaletteArray palette = AllocatePalette(count);
    // RGBQUAD starts with blue, so entry 1 is blue 16, green 247, red 4.
    for (UINT i = 0; i < count; ++i)
      palette[i] = RGBQUAD{BYTE(i * 16), BYTE(255 - i * 8), BYTE(i * 3 + 1), 0};
    image->SetPalette(count, std::move(palette));
  }
  image->Create("pattern", width, height, xdpi, ydpi, bitsPerPixel);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) SetRawPixel(*image, x, y, PatternValue(x, y, bitsPerPixel));
  return image;
}

Image16Ptr MakePattern16(UINT width, UINT height, UINT stride, UINT bits) {
  Image16Ptr image(new CKIPImage16Bit);
  image->Create(width, height, stride, bits, 300, 150);
  // Padding columns get 0xEEEE, which no 12-bit picture value can equal, so padding taken for
  // picture shows up in a comparison.
  for (UINT r = 0; r < height; ++r)
    for (UINT x = 0; x < stride; ++x)
      *image->GetPixelPtr(x, r) = x < width ? static_cast<uint16_t>((r * 97 + x * 13 + 1) & ((1u << bits) - 1)) : 0xEEEE;
  return image;
}

std::vector<uint32_t> PicturePixels(const CKIPImage& image) {
  std::vector<uint32_t> pixels;
  for (UINT y = 0; y < image.GetHeight(); ++y)
    for (UINT x = 0; x < image.GetWidth(); ++x) pixels.push_back(RawPixel(image, x, y));
  return pixels;
}

void PostEscapeKey() {
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
}

void DrainKeyMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
}

void RecordProgress(double fraction) { g_progress.push_back(fraction); }

void RecordProgressAndEscape(double fraction) {
  g_progress.push_back(fraction);
  // The size less one is the index of the report just added; the initial -1 never matches, so no
  // key is posted.
  if (static_cast<int>(g_progress.size()) - 1 == g_escapeAfter) PostEscapeKey();
}
