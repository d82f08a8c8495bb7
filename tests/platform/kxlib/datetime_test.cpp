/*
 * Checks the library's date and time values, 64-bit counts of 100 ns steps from the start of 1601
 * with flags in the top bits. Parts and texts are turned into values and back, and malformed input
 * must be refused. Parse and Format reduce a failed call to NullDateTime or "<error>", so a whole
 * round trip fits in one comparison.
 */
#include "KxTestKit.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kxtest;

namespace {

// Lengths in 100 ns steps: a second has 10,000,000, and 86,400 of them make a day.
constexpr uint64_t kDay = 864000000000ull, kHour = 36000000000ull, kMinute = 600000000ull,
                   kSecond = 10000000ull;

// Kind 2 reads a date, 3 a time and 4 both together; other kinds, such as 9 below, are refused.
Kx::DateTimeValue Parse(const std::string& text, uint32_t kind) {
  KxText s(text);
  Kx::DateTimeValue v = 0;
  if (FAILED(Kx_ParseDateTime(s.get(), kind, &v))) return Kx::NullDateTime;
  return v;
}

std::string Format(Kx::DateTimeValue v, uint32_t kind) {
  KxText s;
  if (FAILED(Kx_FormatDateTime(v, kind, s.out()))) return "<error>";
  return s.str();
}

TEST(DateTime, OriginIsMidnightOfItsFirstDay) {
  Kx::DateTimeParts p{};
  // One full day past the origin lands on January 2, and the 9,000,000 steps at the end are 900
  // ms.
  uint64_t value = kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + 9000000;  // 4.9 s
  ASSERT_EQ(Kx_GetDateTimeInfo(value, &p), S_OK);
  EXPECT_EQ(p.year, 1601);
  EXPECT_EQ(p.month, 1);
  EXPECT_EQ(p.day, 2);
  EXPECT_EQ(p.hour, 2);
  EXPECT_EQ(p.minute, 3);
  EXPECT_EQ(p.second, 4);
  EXPECT_EQ(p.milliseconds, 900);
  EXPECT_EQ(value % kDay / kHour, 2u);  // the module's own arithmetic agrees
}

TEST(DateTime, PartsRoundTripAndBadPartsAreRefused) {
  // Covers both ends of the calendar, a leap day in 2024 against the same date in 2023, and parts
  // one past their limit: month 13, hour 24, 1000 ms and the year before the origin.
  struct { Kx::DateTimeParts parts; bool valid; } cases[] = {
      {{2026, 12, 26, 0, 7, 45, 1, 250, 0, 0}, true},
      {{2024, 2, 29, 0, 23, 59, 59, 999, 1, 0}, true},
      {{1601, 1, 1, 0, 0, 0, 0, 0, 0, 0}, true},
      {{9999, 12, 31, 0, 0, 0, 0, 0, 0, 0}, true},
      {{2023, 2, 29, 0, 0, 0, 0, 0, 0, 0}, false},
      {{2026, 13, 1, 0, 0, 0, 0, 0, 0, 0}, false},
      {{2026, 1, 1, 0, 24, 0, 0, 0, 0, 0}, false},
      {{1600, 12, 31, 0, 0, 0, 0, 0, 0, 0}, false},
      {{2026, 1, 1, 0, 0, 0, 0, 1000, 0, 0}, false},
  };
  for (auto& c : cases) {
    Kx::DateTimeValue v = 0;
    HRESULT hr = Kx_MakeDateTime(&c.parts, &v);
    if (!c.valid) {
      EXPECT_EQ(hr, E_INVALIDARG) << c.parts.year << "-" << int(c.parts.month) << "-" << int(c.parts.day);
      // A refusal overwrites the zero set above, which would otherwise read as a valid value, the
      // origin itself.
      EXPECT_EQ(v, Kx::NullDateTime);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    Kx::DateTimeParts back{};
    ASSERT_EQ(Kx_GetDateTimeInfo(v, &back), S_OK);
    // Compares the whole structure, so parts not checked by name must survive too.
    EXPECT_EQ(std::memcmp(&back, &c.parts, sizeof back), 0) << c.parts.year;
    // The flag is kept in bit 62, above the bits that count time.
    EXPECT_EQ((v >> 62) & 1, c.parts.flag);
  }
  Kx::DateTimeParts p{};
  EXPECT_EQ(Kx_GetDateTimeInfo(Kx::NullDateTime, &p), E_INVALIDARG);
}

TEST(DateTime, DicomTextsParseAndFormat) {
  EXPECT_EQ(Format(Parse("20261226", 2), 2), "20261226");
  EXPECT_EQ(Parse("20261226", 2) % kDay, 0u);
  EXPECT_EQ(Parse("074501", 3), 7 * kHour + 45 * kMinute + kSecond);
  EXPECT_EQ(Parse("0745", 3), 7 * kHour + 45 * kMinute);
  EXPECT_EQ(Format(Parse("074501.25", 3), 3), "074501.250000");
  EXPECT_EQ(Format(Parse("20261226074501", 4), 4), "20261226074501");
  // Missing month and day become January 1, and a missing time becomes midnight.
  EXPECT_EQ(Format(Parse("2026", 4), 4), "20260101000000");
  // The zone offset is accepted but does not shift the clock time.
  EXPECT_EQ(Format(Parse("20261226074501.5+0100", 4), 4), "20261226074501.500000");
  EXPECT_EQ(Parse("20261226074501", 2), Parse("20261226", 2));  // DT read as a date
  for (auto bad : {"2026-12-26", "20261232", "2026122", "", "abcdefgh"})
    EXPECT_EQ(Parse(bad, 2), Kx::NullDateTime) << bad;
  // Hour 24, minute 60, a lone digit for the seconds, seven fraction digits and a separator.
  for (auto bad : {"24", "0760", "07450", "074501.1234567", "7:45"})
    EXPECT_EQ(Parse(bad, 3), Kx::NullDateTime) << bad;
  EXPECT_EQ(Parse("20261226", 9), Kx::NullDateTime);
  EXPECT_EQ(Format(Kx::NullDateTime, 2), "<error>");
}

TEST(DateTime, FlagBitsDoNotChangeTheCalendar) {
  Kx::DateTimeValue v = Parse("20261226074501", 4);
  // Sets both top bits; formatting has to mask them off, or the date would be far out of range.
  EXPECT_EQ(Format(v | (3ull << 62), 4), "20261226074501");
}

}  // namespace
