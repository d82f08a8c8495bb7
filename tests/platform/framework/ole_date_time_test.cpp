/*
 * Converts calendar parts to a day count and back, and checks that impossible dates are marked
 * invalid rather than rolled over.
 */
#include <gtest/gtest.h>

#include "framework/COleDateTime.h"

namespace {

TEST(OleDateTime, KnownValuesAndParts) {
  COleDateTime epoch(1899, 12, 30, 0, 0, 0);
  EXPECT_EQ(epoch.GetStatus(), COleDateTime::valid);
  EXPECT_DOUBLE_EQ(epoch.m_dt, 0.0);
  COleDateTime noon(2000, 1, 1, 12, 0, 0);
  // Whole days since 30 December 1899 make 36526, and noon adds half a day.
  EXPECT_DOUBLE_EQ(noon.m_dt, 36526.5);
  COleDateTime t(2024, 2, 29, 23, 59, 58);
  ASSERT_EQ(t.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(t.GetYear(), 2024);
  EXPECT_EQ(t.GetMonth(), 2);
  EXPECT_EQ(t.GetDay(), 29);
  EXPECT_EQ(t.GetHour(), 23);
  EXPECT_EQ(t.GetMinute(), 59);
  EXPECT_EQ(t.GetSecond(), 58);
  // Days count from 1 for Sunday, so Thursday is 5.
  EXPECT_EQ(t.GetDayOfWeek(), 5);  // a Thursday
  COleDateTime now = COleDateTime::GetCurrentTime();
  EXPECT_EQ(now.GetStatus(), COleDateTime::valid);
  EXPECT_GE(now.GetYear(), 2020);
}

TEST(OleDateTime, OutOfRangeIsInvalid) {
  struct Case { int y, mo, d, h, mi, s; };
  // Each case breaks one field; the last shows that year 99 is rejected.
  for (Case c : {Case{2023, 2, 29, 0, 0, 0}, Case{2023, 13, 1, 0, 0, 0}, Case{2023, 1, 32, 0, 0, 0},
                 Case{2023, 1, 1, 24, 0, 0}, Case{2023, 1, 1, 0, 60, 0}, Case{99, 1, 1, 0, 0, 0}}) {
    COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(t.GetStatus(), COleDateTime::invalid) << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi;
    EXPECT_EQ(t.GetYear(), -1);
  }
  // The third field is the day of the week, so 30 is the day.
  SYSTEMTIME rolled{2023, 2, 0, 30, 0, 0, 0, 0};  // 30 February
  EXPECT_EQ(COleDateTime(rolled).GetStatus(), COleDateTime::invalid);
}

}  // namespace
