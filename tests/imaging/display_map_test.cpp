/*
 * Checks how 16-bit values become 8-bit ones, and some entries of the colour tables. A display map
 * is built once from a block of values, and MapValue then converts single values with it. The flag
 * of MapValue decides how a value above the effective range comes out: 0 when true, 255 when
 * false. The later tests cover whole images, raw bytes and the table builders.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ImageFixtures.h"
#include "imaging/ColorTables.h"
#include "imaging/GrayImageMakers.h"
#include "imaging/KIP16BitDisplayMap.h"

namespace {

std::unique_ptr<CKIP16BitDisplayMap> Build(const std::vector<uint16_t>& values, uint32_t width, uint32_t mode,
                                           uint32_t bits, bool detect, uint32_t padding = 0) {
  auto map = std::make_unique<CKIP16BitDisplayMap>();
  // The height follows from the list, which must hold whole rows with their padding: 6 values at
  // width 2 and padding 1 give 2 rows. The division drops a remainder.
  map->Build(values.data(), width, static_cast<uint32_t>(values.size()) / (width + padding), true, padding, mode,
             bits, 0, detect, 0, 0, 0.0, 0);
  return map;
}

TEST(DisplayMap, TheDefaultShowsTheTopEightOfTheBitsInUse) {
  auto full = Build({0x0FFF, 0x0123, 0x0800, 0x0001}, 2, 0, 12, true);
  EXPECT_EQ(full->GetEffectiveBits(), 12u);
  // All twelve bits are in use, so the top eight are 0x0123 >> 4 = 0x12.
  EXPECT_EQ(full->MapValue(0x0123, true), 0x12);
  EXPECT_EQ(full->MapValue(0x0FFF, true), 0xFF);
  auto dark = Build({0x03FF, 0x0123, 0x0200, 0x0001}, 2, 0, 12, true);
  // The largest value, 0x03FF, needs only 10 of the 12 bits, so the shift falls to 2 and 0x0123
  // gives 0x48.
  EXPECT_EQ(dark->GetEffectiveBits(), 10u);
  EXPECT_EQ(dark->MapValue(0x0123, true), 0x123 >> 2);
  EXPECT_EQ(dark->MapValue(0x0FFF, true), 0) << "out of the effective range";
  EXPECT_EQ(dark->MapValue(0x0FFF, false), 255);
  auto zero = Build({0, 0, 0, 0}, 2, 0, 12, true);
  EXPECT_EQ(zero->MapValue(0, true), 0);
  // Row padding takes no part in the detection.
  auto padded = Build({0x00FF, 0x0012, 0xFFFF, 0x0001, 0x0002, 0xFFFF}, 2, 0, 16, true, 1);
  // The largest pixel is 0x00FF; counting the 0xFFFF in the padding would give 16.
  EXPECT_EQ(padded->GetEffectiveBits(), 8u);
}

TEST(DisplayMap, ModeZeroBelowEightBitsAndAStretchOnAConstantImage) {
  std::vector<uint16_t> values(16, 5);
  values[0] = 127;
  auto seven = Build(values, 4, 0, 7, false);
  EXPECT_EQ(seven->GetCount(), 128u);
  EXPECT_EQ(seven->MapValue(127, true), 253) << "trunc(127 * (1 / 128) * 255)";
  // With a single level there is no range to stretch over. The map must still give a defined
  // result, 0, for that level and for one that does not occur.
  auto constant = Build(std::vector<uint16_t>(16, 5), 4, 4, 7, false);
  EXPECT_EQ(constant->MapValue(5, true), 0);
  EXPECT_EQ(constant->MapValue(100, true), 0);
  // A clip stretch on a coarse image spreads its levels over the full range.
  std::vector<uint16_t> ramp;
  for (uint16_t v = 1000; v < 2000; ++v) ramp.push_back(v);
  auto stretched = Build(ramp, 100, 13, 12, false);
  // Taking the top eight of 12 bits would give 1005 >> 4 = 62 and 1995 >> 4 = 124. Spread over
  // 1000 to 1999, they land near 1 and 254.
  EXPECT_LT(stretched->MapValue(1005, true), 10);
  EXPECT_GT(stretched->MapValue(1995, true), 245);
}

TEST(DisplayMap, ArgumentsPastTheirRangeAreHeldAtTheirBounds) {
  // A peak window asked for more than every value stays inside the histogram
  // and maps as the whole of it does, on the full path (6 bits) and the coarse one.
  for (uint32_t bits : {6u, 12u}) {
    SCOPED_TRACE(bits);
    const uint32_t count = 1u << bits;
    std::vector<uint16_t> values;
    for (uint32_t v = 0; v < count; ++v) values.push_back(static_cast<uint16_t>(v));
    // Adds a clear peak at the middle level. At 6 bits the value 32 occurs 65 times and the others
    // once, 128 values in 8 rows of 16.
    values.insert(values.end(), count, static_cast<uint16_t>(count / 2));
    const uint32_t height = static_cast<uint32_t>(values.size()) / 16;
    CKIP16BitDisplayMap whole, over;
    whole.Build(values.data(), 16, height, true, 0, 12, bits, 0, false, 0, 0, 0.0, 100);
    // Differs from the other map only in the last argument, so equal results show that 4000000000
    // is held at the bound.
    over.Build(values.data(), 16, height, true, 0, 12, bits, 0, false, 0, 0, 0.0, 4000000000u);
    for (uint32_t v = 0; v < count; ++v) ASSERT_EQ(over.MapValue(static_cast<uint16_t>(v), true),
                                                   whole.MapValue(static_cast<uint16_t>(v), true)) << v;
  }
  // A shift of more than fifteen bits is fifteen; the effective bits stop at 16.
  const std::vector<uint16_t> plain(16, 0x8000);
  CKIP16BitDisplayMap shifted;
  shifted.Build(plain.data(), 4, 4, true, 0, 0, 12, 40, false, 0, 0, 0.0, 0);
  EXPECT_EQ(shifted.GetShift(), 15u);
  EXPECT_EQ(shifted.GetEffectiveBits(), 16u);
  EXPECT_EQ(shifted.MapValue(0x8000, true), 0);
}

TEST(GrayMakers, SixteenToEightAndRawBytesKeepTheirRowOrders) {
  Image16Ptr source = MakePattern16(5, 3, 6, 8);
  ImagePtr image(ConvertImage16To8Default(source.get()));
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->IsGrayPalette());
  for (UINT r = 0; r < 3; ++r)
    for (UINT x = 0; x < 5; ++x) ASSERT_EQ(image->GetMemoryRow(r)[x], *source->GetPixelPtr(x, r));
  const uint8_t raw[] = {10, 20, 30, 40};
  ImagePtr top(CreateImageFromRaw8(raw, 2, 2, false, 0, 0, 0, false, nullptr));
  // With both flags false the bytes are inverted and the first raw row is the top one: 255 - 10 =
  // 245 and 255 - 30 = 225. With both true, as tried next, 10 stays 10 and lies in memory row 0.
  EXPECT_EQ(top->GetRow(0)[0], 245);
  EXPECT_EQ(top->GetRow(0)[1], 235);
  EXPECT_EQ(top->GetRow(1)[0], 225);
  EXPECT_EQ(top->GetXResolution(), 1u);
  ImagePtr direct(CreateImageFromRaw8(raw, 2, 2, true, 0, 0, 0, true, nullptr));
  EXPECT_EQ(direct->GetMemoryRow(0)[0], 10);
  EXPECT_EQ(CreateImageFromRaw8(nullptr, 2, 2, true, 0, 0, 0, true, nullptr), nullptr);
}

TEST(ColorTables, HalftoneAndSpectra) {
  RGBQUAD t[256];
  BuildHalftonePalette(t);
  EXPECT_EQ(t[20].rgbRed + t[20].rgbGreen + t[20].rgbBlue, 0);
  // The AND of three bytes is 255 only if each of them is, so one check covers white.
  EXPECT_EQ(t[235].rgbRed & t[235].rgbGreen & t[235].rgbBlue, 255);
  EXPECT_EQ(t[255].rgbGreen, 243);
  EXPECT_EQ(t[9].rgbBlue, 240);
  EXPECT_EQ(t[9].rgbRed, 166);
  BuildColorizeSpectrumStandard(t);
  // The values fit a climb of 5 per entry: 50 * 5 = 250, and 51 * 5 = 255 reaches the top.
  EXPECT_EQ(t[50].rgbRed, 250);
  EXPECT_EQ(t[51].rgbRed, 255);
  EXPECT_EQ(t[51].rgbGreen, 0);
  EXPECT_EQ(t[255].rgbBlue, 255);
  EXPECT_EQ(t[255].rgbRed, 0);
  BuildColorizeSpectrumFire(t);
  EXPECT_EQ(t[255].rgbRed & t[255].rgbGreen & t[255].rgbBlue, 255);
  EXPECT_EQ(t[84].rgbRed, 252);
  BuildColorizeSpectrumIce(t);
  EXPECT_EQ(t[85].rgbRed, 255);
  // Red falls by 3 per entry from 255 at entry 85: 255 - 3 * 84 = 3.
  EXPECT_EQ(t[169].rgbRed, 3);
  BuildGrayRampPalette(t);
  EXPECT_EQ(t[77].rgbGreen, 77);
}

}  // namespace
