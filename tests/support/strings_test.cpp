/*
 * Checks the number formatters and the string helpers by comparing whole results with literal
 * texts. The formatting tests feed values from both sides of each change in the output, such as a
 * new digit group or the next byte unit. The string tests pair ordinary input with null, empty and
 * non-ASCII input to pin down what the helpers return then. No state is shared, so the tests run
 * in any order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/NumberFormatting.h"
#include "support/StringUtilities.h"

namespace {

TEST(NumberFormatting, Thousands) {
  EXPECT_EQ(FormatThousands(0), "0");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(1000), "1,000");
  EXPECT_EQ(FormatThousands(4294967295u), "4,294,967,295");
  EXPECT_EQ(FormatThousands64(18446744073709551615ull), "18,446,744,073,709,551,615");
  EXPECT_EQ(FormatThousandsSigned(-1234567), "-1,234,567");
  // The smallest int is written as a subtraction because 2147483648 alone does not fit in an int.
  // Its magnitude does not fit either, so the formatter cannot get it by negating in the same
  // type.
  EXPECT_EQ(FormatThousandsSigned(-2147483647 - 1), "-2,147,483,648");
}

// Surplus digits are cut, not rounded: 2.999 gives 2.99 and 7.9 without decimals gives 7. The sign
// must survive a whole part of zero (-0.5), the fraction keeps its leading zeros (0.05 gives
// 0.050), and 1e30 is limited to a value that a signed 64-bit integer can hold.
TEST(NumberFormatting, DecimalTruncates) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {2.999, 2, "2.99"},   {-1.5, 2, "-1.50"},         {-0.5, 2, "-0.50"},
      {0.5, 2, "0.50"},     {0.0, 2, "0.00"},           {1234.5, 1, "1,234.5"},
      {0.05, 3, "0.050"},   {7.9, 0, "7"},               {1e30, 2, "9,200,000,000,000,000,000.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDecimal(c.value, c.decimals), c.text) << c.value;
}

// Units step by 1024 and the two decimals are cut. 1048575 bytes are 1023.999 KB and show as
// 1,023.99 KB, so a value never appears to reach the next unit early. PB is the last unit, hence
// the five-digit result for the largest input.
TEST(NumberFormatting, ByteSizes) {
  struct Case {
    uint64_t bytes;
    const char* withUnit;
    const char* bare;
  } cases[] = {
      {0, "0 Bytes", "0"},
      {1023, "1,023 Bytes", "1,023"},
      {1024, "1.00 KB", "1.00"},
      {1536, "1.50 KB", "1.50"},
      {1048575, "1,023.99 KB", "1,023.99"},
      {1048576, "1.00 MB", "1.00"},
      {3ull << 30, "3.00 GB", "3.00"},
      {5ull << 40, "5.00 TB", "5.00"},
      {(1ull << 50) + (1ull << 49), "1.50 PB", "1.50"},
      {~0ull, "16,383.99 PB", "16,383.99"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatByteSize64(c.bytes, true), c.withUnit) << c.bytes;
    EXPECT_EQ(FormatByteSize64(c.bytes, false), c.bare) << c.bytes;
  }
  EXPECT_EQ(FormatByteSize(1536, true), "1.50 KB");
}

TEST(StringFunctions, Tests) {
  EXPECT_TRUE(IsNullOrEmpty(nullptr));
  EXPECT_TRUE(IsNullOrEmpty(""));
  EXPECT_FALSE(IsNullOrEmpty("a"));
  EXPECT_TRUE(IsNotEmpty("a"));
  EXPECT_FALSE(IsNotEmpty(nullptr));
  EXPECT_TRUE(IsCharInString('b', "abc"));
  // A plain strchr would find the terminator here, so the zero character needs its own answer.
  EXPECT_FALSE(IsCharInString('\0', "abc"));
  EXPECT_FALSE(IsCharInString('a', nullptr));
  // Without text there is no character that could break the rule, so null passes.
  EXPECT_TRUE(HasOnlyDigits(nullptr, nullptr));
  EXPECT_TRUE(HasOnlyDigits("1.2.840", "."));
  EXPECT_FALSE(HasOnlyDigits("1.2a", "."));
  EXPECT_FALSE(HasOnlyDigits("\xb2", nullptr)) << "a superscript two is no digit";
}

TEST(StringFunctions, Searches) {
  EXPECT_EQ(FindSubstring("Dorarer Scanner", "scan", true), -1);
  EXPECT_EQ(FindSubstring("Dorarer Scanner", "scan", false), 8);
  EXPECT_EQ(FindSubstring("abc", "d", false), -1);
  EXPECT_EQ(FindSubstring(nullptr, "d", false), -1);
  const char* text = "Bin\\KSP_TeethDefinition.TDF";
  // The result points into the searched text itself: the dot stands at index 23.
  EXPECT_EQ(FindSubstringNoCase(text, ".tdf"), text + 23);
  EXPECT_EQ(FindSubstringNoCase(text, "tdfx"), nullptr);
}

TEST(StringFunctions, Filters) {
  CString s("1 2-3");
  RemoveCharacters(s, " -");
  EXPECT_EQ(s, "123");
  CString d("a1b2\xb3");
  KeepDigitsOnly(d);
  EXPECT_EQ(d, "12");
}

TEST(StringFunctions, LettersToDigits) {
  // With the first flag, letters count 1 to 9 and start again: Z has index 25, 25 mod 9 is 7, plus
  // 1 gives 8. Without it they count 0 to 9, so Z gives 5.
  CString a("1.2.ABZ");
  LettersToDigits(a, true, false, '1');
  EXPECT_EQ(a, "1.2.128");
  CString b("1.2.ABZ");
  LettersToDigits(b, false, false, '1');
  EXPECT_EQ(b, "1.2.015");
  CString c("iJ k\xe9");
  LettersToDigits(c, true, true, '1');
  EXPECT_EQ(c, "91121") << "only ASCII letters map; others are replaced";
  // The length limits the work, not the terminator: with 1, only the A is converted.
  char buffer[] = "AB";
  LettersToDigitsInBuffer(buffer, 1, true, false, '1');
  EXPECT_STREQ(buffer, "1B");
  LettersToDigitsInBuffer(nullptr, 5, true, false, '1');
}

// The search goes on behind the inserted text. Searching it again would never end when "a" becomes
// "aa".
TEST(StringFunctions, ReplaceAllNeverSearchesAReplacement) {
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("a.b.c", ".", "\\."), "a\\.b\\.c");
  EXPECT_EQ(ReplaceAll("abab", "ab", ""), "");
  CString text("x--y");
  ReplaceAllInPlace(&text, "-", "+");
  EXPECT_EQ(text, "x++y");
  ReplaceAllInPlace(nullptr, "-", "+");
}

TEST(StringFunctions, Appending) {
  CString text;
  AppendFormattedIfNotEmpty(text, "%d", 1);
  EXPECT_EQ(text, "");
  AppendFormattedWithSeparator(text, ", ", "%s", "a");
  EXPECT_EQ(text, "a");
  AppendFormattedWithSeparator(text, ", ", "%d", 2);
  EXPECT_EQ(text, "a, 2");
  AppendFormattedIfNotEmpty(text, "!");
  AppendFormatted(text, "%03d", 7);
  EXPECT_EQ(text, "a, 2!007");
  CString pct("x");
  // The separator's %% shrinks to one percent sign, but its %s stays as text and takes no
  // argument, so "y" is left for the format.
  AppendFormattedWithSeparator(pct, " %% %s ", "%s", "y");
  EXPECT_EQ(pct, "x % %s y");
}

}  // namespace
