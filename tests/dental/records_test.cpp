/*
 * Pins the byte layout of the tooth set and progression entry records by copying objects into byte
 * arrays, so a moved field or a changed default shows up as a wrong byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "dental/KSPToothProgressionEntry.h"

TEST(TeethRecords, DefaultsAreEmptyHumanUniversalWithSizeField) {
  static_assert(std::is_trivially_copyable_v<TeethSet>);
  static_assert(std::is_trivially_copyable_v<_KSPToothProgressionEntry>);
  _KSPToothProgressionEntry entry;
  unsigned char bytes[sizeof entry];
  std::memcpy(bytes, &entry, sizeof entry);
  EXPECT_EQ(bytes[0], 104);
  EXPECT_EQ(bytes[16], 40);
  // Covers every other byte of the object, padding included, so nothing may be left uninitialized.
  for (size_t i = 1; i < sizeof bytes; ++i)
    if (i != 16) {
      EXPECT_EQ(bytes[i], 0) << i;
    }
}

TEST(TeethRecords, MasksAreStoredLittleEndianAtTheirOffsets) {
  TeethSet set(TeethChartCanine, 1, 0x0102030405060708ull, 3, 0x1122334455667788ull);
  unsigned char bytes[40];
  std::memcpy(bytes, &set, sizeof bytes);
  EXPECT_EQ(bytes[4], 3);
  EXPECT_EQ(bytes[8], 1);
  // The low byte comes first: 0x08 at offset 16 and the high byte 0x01 at 23.
  EXPECT_EQ(bytes[16], 0x08);
  EXPECT_EQ(bytes[23], 0x01);
  EXPECT_EQ(bytes[24], 3);
  EXPECT_EQ(bytes[32], 0x88);
  EXPECT_EQ(bytes[39], 0x11);
}
