/*
 * Computes 256-entry colour tables and turns a table into a GDI palette for displays that need
 * one. The spectra are described as segments of index ranges with one ramp per channel, which a
 * shared routine expands into the caller's table. The builders write into memory the caller
 * supplies and do not check it, so it must hold 256 entries.
 */
#include "imaging/ColorTables.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

enum Ramp { Zero, Full, Up, Down };

struct Segment {
  int first, last;
  Ramp red, green, blue;
};

// The step times the segment's largest offset must stay within 255, or the byte wraps. With step 5
// over 51..101, Up runs from 0 to 250 and Down from 255 to 5.
BYTE RampValue(Ramp ramp, int i, int first, int step) {
  switch (ramp) {
    case Full: return 255;
    case Up: return static_cast<BYTE>(step * (i - first));
    case Down: return static_cast<BYTE>(255 - step * (i - first));
    default: return 0;
  }
}

template <size_t N>
void BuildSpectrum(RGBQUAD* table, const Segment (&segments)[N], int step) {
  std::memset(table, 0, 256 * sizeof(RGBQUAD));
  for (const Segment& s : segments) {
    for (int i = s.first; i <= s.last; ++i) {
      table[i].rgbRed = RampValue(s.red, i, s.first, step);
      table[i].rgbGreen = RampValue(s.green, i, s.first, step);
      table[i].rgbBlue = RampValue(s.blue, i, s.first, step);
    }
  }
}

}  // namespace

void BuildGrayRampPalette(RGBQUAD* table) {
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
}

PaletteArray NewGrayRampPalette() {
  PaletteArray table = AllocatePalette(256);
  if (table) BuildGrayRampPalette(table.get());
  return table;
}

void BuildHalftonePalette(RGBQUAD* table) {
  static const BYTE kStatic[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  // The rows above are in red, green, blue order while RGBQUAD starts with blue, hence the
  // reversed indices.
  for (int i = 0; i < 20; ++i) table[i] = RGBQUAD{kStatic[i][2], kStatic[i][1], kStatic[i][0], 0};
  // A 6 x 6 x 6 colour cube fills entries 20 to 235 in steps of 51 per channel; r = 5 with g = b =
  // 0 lands on entry 200, pure red.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        table[20 + 36 * r + 6 * g + b] = RGBQUAD{BYTE(51 * b), BYTE(51 * g), BYTE(51 * r), 0};
  for (int n = 0; n < 20; ++n) {
    // Adding 0.5 rounds to nearest: n = 1 gives 13 and n = 19 gives 243, so this ramp stops short
    // of white.
    const BYTE level = static_cast<BYTE>(12.8 * n + 0.5);
    table[236 + n] = RGBQUAD{level, level, level, 0};
  }
}

void BuildColorizeSpectrumStandard(RGBQUAD* table) {
  // Black, red, yellow, green, cyan, blue. Five segments of 51 entries end at 254, where green is
  // still 5, so index 255 gets its own segment to reach pure blue.
  static const Segment kSegments[] = {{0, 50, Up, Zero, Zero},       {51, 101, Full, Up, Zero},
                                      {102, 152, Down, Full, Zero},  {153, 203, Zero, Full, Up},
                                      {204, 254, Zero, Down, Full},  {255, 255, Zero, Zero, Full}};
  BuildSpectrum(table, kSegments, 5);
}

void BuildColorizeSpectrumFire(RGBQUAD* table) {
  static const Segment kSegments[] = {{0, 84, Up, Zero, Zero},
                                      {85, 169, Full, Up, Zero},
                                      {170, 254, Full, Full, Up},
                                      {255, 255, Full, Full, Full}};
  BuildSpectrum(table, kSegments, 3);
}

void BuildColorizeSpectrumIce(RGBQUAD* table) {
  // Black, magenta, blue, white: red rises with blue, fades out, then returns together with green.
  static const Segment kSegments[] = {{0, 84, Up, Zero, Up},
                                      {85, 169, Down, Zero, Full},
                                      {170, 254, Up, Up, Full},
                                      {255, 255, Full, Full, Full}};
  BuildSpectrum(table, kSegments, 3);
}

void BuildColorizeSpectrumRedGreenBlue(RGBQUAD* table) {
  static const Segment kSegments[] = {{0, 84, Up, Zero, Zero},
                                      {85, 169, Down, Up, Zero},
                                      {170, 254, Zero, Down, Up},
                                      {255, 255, Zero, Zero, Full}};
  BuildSpectrum(table, kSegments, 3);
}

void BuildColorizeSpectrumGreenRedBlue(RGBQUAD* table) {
  static const Segment kSegments[] = {{0, 84, Zero, Up, Zero},
                                      {85, 169, Up, Down, Zero},
                                      {170, 254, Down, Zero, Up},
                                      {255, 255, Zero, Zero, Full}};
  BuildSpectrum(table, kSegments, 3);
}

void BuildDefaultColorizeSpectrum(RGBQUAD* table) { BuildColorizeSpectrumStandard(table); }

bool IsDisplayDeeperThan8Bit() {
  HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  // Without a device context the display counts as 8-bit, so a palette is still attempted.
  if (!dc) return false;
  const int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  DeleteDC(dc);
  return depth > 8;
}

CPalette* CreatePaletteFromColorTable(const RGBQUAD* table, UINT count) {
  if (!table || IsDisplayDeeperThan8Bit()) return nullptr;
  count = std::min<UINT>(count, 0xFFFF);
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (count ? count : 1));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(count);
  for (UINT i = 0; i < count; ++i)
    logical->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  std::unique_ptr<CPalette> palette(new (std::nothrow) CPalette);
  // The smart pointer frees the object when creation fails; on success ownership passes to the
  // caller.
  if (!palette || !palette->CreatePalette(logical)) return nullptr;
  return palette.release();
}
