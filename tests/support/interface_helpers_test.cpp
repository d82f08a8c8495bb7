/*
 * Checks colour arithmetic, rectangle resizing, size-stamped blocks and small counting helpers
 * against values worked out by hand. No fixture is needed: the tracker, the counter and the arrays
 * are locals that a test fills in order and then asks. Several expected numbers sit on a limit,
 * such as a clamp, a rounding half or a tie, so a change in those rules shows up here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/ColorArithmetic.h"
#include "support/KSPItemCounter.h"
#include "support/KSPRectangleTracker.h"
#include "support/KSPSignificantBitCounter.h"
#include "support/ResizeRect.h"
#include "support/SizedBlocks.h"

namespace {

TEST(ColorArithmetic, GreyLevelsAndPackings) {
  EXPECT_EQ(GrayLevelOfRgb(255, 255, 255), 255);
  EXPECT_EQ(GrayLevelOfRgb(255, 255, 254), 247);
  // Both calls describe pure red: a pixel value holds red in bits 16 to 23, while a COLORREF holds
  // it in the lowest byte. The result is 18105 >> 8, which is 70.
  EXPECT_EQ(PixelValueToGray(0x00FF0000), (71 * 255) >> 8);
  EXPECT_EQ(ColorToGray(RGB(255, 0, 0)), (71 * 255) >> 8);
  EXPECT_EQ(SwapRedAndBlue(RGB(0x11, 0x22, 0x33)), 0x00112233u);
  EXPECT_EQ(ScaleByteToBitDepth(12, 255), 4095);
  EXPECT_EQ(ScaleByteToBitDepth(16, 255), 65535) << "no longer wraps to a negative short";
  EXPECT_EQ(ScaleByteToBitDepth(12, 128), 2056);
}

TEST(ColorArithmetic, ScalingInversionBlendingAndContrast) {
  EXPECT_EQ(ScaleColor(CLR_NONE, 2.0), static_cast<COLORREF>(CLR_NONE));
  EXPECT_EQ(ScaleColor(RGB(200, 10, 0), 2.0), RGB(255, 20, 0));
  EXPECT_EQ(ScaleRgb(3, 0, 0, 0.5), RGB(2, 0, 0)) << "halves round up";
  EXPECT_EQ(InvertColor(RGB(0, 10, 255)), RGB(255, 245, 0));
  EXPECT_EQ(InvertColor(CLR_NONE), static_cast<COLORREF>(CLR_NONE));
  // The weight belongs to the second colour: red is 0 + 0.25 * 200 = 50, green 100 - 25 = 75, blue
  // 200 - 25 = 175.
  EXPECT_EQ(BlendColors(RGB(0, 100, 200), RGB(200, 0, 100), 0.25), RGB(50, 75, 175));
  EXPECT_EQ(EnsureContrastingColor(RGB(0, 0, 0), RGB(255, 255, 255)), RGB(0, 0, 0));
  EXPECT_EQ(EnsureContrastingColor(RGB(0, 0, 0), RGB(0, 0, 0)), RGB(255, 255, 255));
  EXPECT_EQ(ContrastingTextColor(RGB(0, 0, 0)), 0x0000FFFFu);
  EXPECT_EQ(ContrastingTextColor(RGB(255, 255, 255)), 0x00FF0000u);
  EXPECT_EQ(ContrastingTextColor(RGB(255, 0, 0)), 0x0000FFFFu);
  EXPECT_EQ(ContrastingTextColor(RGB(128, 128, 128)), RGB(127, 127, 127));
  EXPECT_TRUE(ColorsMatch(RGB(10, 20, 30), RGB(12, 18, 30) | 0xFF000000, 2));
  EXPECT_FALSE(ColorsMatch(RGB(10, 20, 30), RGB(10, 20, 31), 0));
  EXPECT_TRUE(IsBlueDominant(RGB(1, 2, 3)));
  EXPECT_FALSE(IsRedDominant(RGB(5, 5, 1)));
}

TEST(ResizeRect, HandlesMoveTheirEdgesWithinTheMinimum) {
  RECT out{};
  // Handle 2 moves the top edge. Moving it by 47 would leave a height of 3, so it stops at 40,
  // where the minimum of 10 is kept.
  ResizeRectByHandle(&out, RECT{0, 0, 100, 50}, 2, 0, 47, 10, 10);
  EXPECT_EQ(out.top, 40);
  EXPECT_EQ(out.bottom, 50);
  const RECT original{0, 0, 100, 50};
  ResizeRectByHandle(&out, original, 8, 5, 5, 10, 10);
  EXPECT_TRUE(EqualRect(&out, &original));
  ResizeRectByHandle(&out, RECT{0, 0, 100, 50}, 7, 10, -45, 10, 10);
  EXPECT_EQ(out.right, 110);
  EXPECT_EQ(out.bottom, 10);
  EXPECT_EQ(out.left, 0);
}

TEST(SizedBlocks, CopiesAtMostTheSourceSizeAndStampsTheDestinationSize) {
  struct Block {
    UINT size;
    char text[12];
  } source{8, "abcdefghijk"}, destination;
  // The source states 8 bytes, which are its size field and abcd. The 0x55 filling shows that the
  // destination is zeroed past the copied part, as text[4] must be 0.
  std::memset(&destination, 0x55, sizeof destination);
  CopySizedBlock(&destination, sizeof destination, &source);
  EXPECT_EQ(destination.size, sizeof destination);
  EXPECT_EQ(std::string(destination.text, 4), "abcd");
  EXPECT_EQ(destination.text[4], 0);
  EXPECT_EQ(CopyAtMost(&destination, 4, &source, 16), 4u);
  EXPECT_EQ(RoundToNearestInt(2.5), 3);
  EXPECT_EQ(RoundToNearestInt(-2.5), -3);
  EXPECT_EQ(RoundToNearestInt(-2.4), -2);
  CStringArray a, b;
  a.Add("x");
  a.Add("y");
  b.Add("old");
  AppendStringArray(a, b, false);
  EXPECT_EQ(b.GetSize(), 3);
  AppendStringArray(a, b, true);
  UppercaseStringArray(b);
  EXPECT_EQ(b[1], "Y");
}

TEST(Counters, TrackerCounterAndSignificantBits) {
  CKSPRectangleTracker tracker;
  tracker.SetEntry(RECT{0, 0, 10, 10}, 1, 2, 3);
  tracker.SetEntry(RECT{5, 5, 20, 20}, 4, 5, 6);
  // The same rectangle replaces its values instead of adding an entry, so the count stays 2. Point
  // 6,6 lies in both and finds the first.
  tracker.SetEntry(RECT{0, 0, 10, 10}, 7, 8, 9);
  EXPECT_EQ(tracker.GetCount(), 2);
  EXPECT_EQ(tracker.HitTest(6, 6)->value1, 7u);
  EXPECT_EQ(tracker.HitTest(10, 10)->value1, 4u) << "right and bottom are outside";
  EXPECT_EQ(tracker.HitTest(30, 30), nullptr);
  EXPECT_EQ(tracker.Find(RECT{5, 5, 20, 20}), 1);

  CKSPItemCounter counter;
  uint64_t count = 9;
  EXPECT_EQ(counter.GetMostFrequent(&count), 0u);
  EXPECT_EQ(count, 0u);
  // 2 and 3 both occur three times, and the expected winner of the tie is 3.
  for (uint64_t key : {1, 1, 2, 2, 2, 3, 3, 3}) counter.Increment(key);
  EXPECT_EQ(counter.GetMostFrequent(&count), 3u);
  EXPECT_EQ(count, 3u);

  // The highest set bit of the samples is bit 11, which makes 12 bits. All-zero samples still
  // count as 1 bit, while a null pointer gives 0.
  const uint16_t samples[] = {0x0001, 0x0800};
  EXPECT_EQ(CountSignificantBits(samples, 2, true, 16), 12u);
  const uint16_t zeros[] = {0, 0};
  EXPECT_EQ(CountSignificantBits(zeros, 2, true, 16), 1u);
  EXPECT_EQ(CountSignificantBits(nullptr, 2, true, 16), 0u);
  EXPECT_EQ(CountSignificantBits(samples, 0, true, 16), 1u);
  const uint16_t inverted[] = {0xFFFE};
  EXPECT_EQ(CountSignificantBits(inverted, 1, false, 16), 1u);
}

}  // namespace
