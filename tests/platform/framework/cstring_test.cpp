/*
 * Compares string slicing, formatting, trimming and raw-buffer access, and array growth, insertion
 * and removal, with literal results on objects local to each test.
 */
#include <gtest/gtest.h>

#include "framework/Collections.h"
#include "framework/CString.h"

TEST(CString, SlicingClampsToTheText) {
  CString s("abcdef");
  EXPECT_EQ(s.Mid(2), "cdef");
  EXPECT_EQ(s.Mid(2, 10), "cdef");
  // A negative start moves to 0 and the count stays 2, giving "ab"; the count is not shortened by
  // the three skipped positions.
  EXPECT_EQ(s.Mid(-3, 2), "ab");
  EXPECT_EQ(s.Left(0), "");
  EXPECT_EQ(s.Right(10), "abcdef");
  EXPECT_EQ(s.Find('d'), 3);
  EXPECT_EQ(s.Find("ef", 5), -1);
  EXPECT_EQ(s.ReverseFind('z'), -1);
}

TEST(CString, FormatTrimAndCase) {
  CString s;
  s.Format("%s-%05d-%.2f", "x", 42, 1.5);
  EXPECT_EQ(s, "x-00042-1.50");
  CString t("  \tpad \r\n");
  EXPECT_EQ(t.Trim(), "pad");
  EXPECT_EQ(CString("Name").CompareNoCase("NAME"), 0);
  CString r("a.b.c");
  EXPECT_EQ(r.Replace(".", ".."), 2);
  EXPECT_EQ(r, "a..b..c");
}

TEST(CString, BufferRoundTrip) {
  CString s;
  char* p = s.GetBuffer(16);
  strcpy(p, "written");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 7);
  EXPECT_EQ(s, "written");
}

TEST(CArray, GrowsInsertsAndRemovesInOrder) {
  CStringArray a;
  a.Add("one");
  a.Add("three");
  a.InsertAt(1, "two");
  // The array holds three items here, so storing at index 4 makes the size 5 and fills slot 3 with
  // an empty string.
  a.SetAtGrow(4, "five");
  ASSERT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[1], "two");
  EXPECT_EQ(a[3], "");
  a.RemoveAt(0, 2);
  EXPECT_EQ(a[0], "three");
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_THROW(a.GetAt(3), std::invalid_argument);
}
