/*
 * Tests a wildcard matcher, the expansion of its character classes, and two ways of cutting text
 * into parts. A pattern is compiled into a list of elements when the matcher is built,
 * neighbouring elements are merged, and Match then holds the list against the whole text. The
 * parser cuts text into runs of words and separators, while the splitter cuts it at given
 * separator strings. Both keep their parts for access by index, where an index past the end gives
 * an empty text.
 */
#include <gtest/gtest.h>

#include "support/KSPStringParser.h"
#include "support/KSPWildcardMatch.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* text;
  int expected;
};

// The pattern must cover the whole text, so "a?c" refuses "abcd". After a class, * and + repeat
// that class; elsewhere they stand for any characters, so "a+" needs something behind the a. A ~
// makes a special character literal, but before a letter without a meaning it stays in the text,
// as in "a~xb". Parentheses mark optional text, and $ needs a real line end.
TEST(WildcardMatch, Table) {
  const MatchCase cases[] = {
      {"a?c", "abc", 1},       {"a?c", "ac", 0},         {"a?c", "abcd", 0},
      {"a*", "a", 1},          {"a*", "abc", 1},         {"a+", "a", 0},
      {"a+", "ab", 1},         {"??", "ab", 1},          {"??", "a", 0},
      {"?*", "", 0},           {"?*", "x", 1},           {"", "", 1},
      {"", "a", 0},            {"[0..9]+", "", 0},       {"[0..9]+", "123", 1},
      {"[0..9]+", "12a", 0},   {"[0..9]*", "", 1},       {"[9..0]", "5", 1},
      {"[a..]", "q", 1},       {"[..c]", "b", 1},        {"[..c]", "d", 0},
      {"[a~]]", "]", 1},       {"[.]", ".", 1},          {"~d~d+", "1", 0},
      {"~d~d+", "12", 1},      {"~h+", "09afAF", 1},     {"~h+", "g", 0},
      {"~b*x", " \t\r\nx", 1}, {"~c~a*", "_x1", 1},      {"~c~a*", "1x", 0},
      {"colou(r)", "colour", 1}, {"colou(r)", "colou", 1}, {"colou(r)", "colouR", 0},
      {"%r", "-12.5", 1},      {"%r", "12.", 1},         {"%r", ".5", 0},
      {"%i", "-7", 1},         {"%i", "7.0", 0},         {"%x", "dead", 1},
      {"%w", "a_1", 1},        {"%w", "a-1", 0},         {"%q", "\"hi there\"", 1},
      {"%q", "\"open", 0},     {"a$", "a\r\n", 1},       {"a$", "a\n", 1},
      {"a$", "a", 0},          {"%s", "x", 1},           {"%s", "", 0},
      {"%3s", "abc", 1},       {"%3s", "ab", 0},         {"%s%s", "ab", 1},
      {"100%%", "100%", 1},    {"~*~?", "*?", 1},        {"~*", "a", 0},
      {"a~xb", "a~xb", 1},     {"*.txt", "notes.txt", 1}, {"*.txt", "notes.txt.bak", 0},
  };
  for (const MatchCase& c : cases) {
    CKSPWildcardMatch matcher(c.pattern, true);
    EXPECT_EQ(matcher.Match(c.text), c.expected) << "'" << c.pattern << "' on '" << c.text << "'";
  }
}

// Only literals written in the pattern follow the case setting. Classes and optional text compare
// exactly even when case is ignored.
TEST(WildcardMatch, CaseAppliesToWrittenLiteralsOnly) {
  CKSPWildcardMatch matcher("ABC", false);
  EXPECT_EQ(matcher.Match("abc"), 1);
  // Takes effect on the next match without building the matcher again.
  matcher.SetCaseSensitive(true);
  EXPECT_EQ(matcher.Match("abc"), 0);
  EXPECT_EQ(matcher.Match("ABC"), 1);

  CKSPWildcardMatch classes("[A..Z]+", false);
  EXPECT_EQ(classes.Match("abc"), 0) << "a class never ignores case";
  // The x matches, the optional Y does not accept the small y, and the y left over makes the match
  // fail.
  CKSPWildcardMatch optional("x(Y)", false);
  EXPECT_EQ(optional.Match("xy"), 0) << "optional text compares exactly";
}

// Merging adds up the counts and keeps the looser limit. Here kind 2 means exactly count
// characters, kind 3 at least count, and kind 5 at least count from a class. So "~d~d+" becomes
// one element that needs two or more digits.
TEST(WildcardMatch, NeighboursMerge) {
  CKSPWildcardMatch twoAny("??");
  ASSERT_EQ(twoAny.GetElementCount(), 1);
  EXPECT_EQ(twoAny.GetElement(0).kind, 2u);
  EXPECT_EQ(twoAny.GetElement(0).count, 2u);

  CKSPWildcardMatch atLeastOne("?*");
  ASSERT_EQ(atLeastOne.GetElementCount(), 1);
  EXPECT_EQ(atLeastOne.GetElement(0).kind, 3u);
  EXPECT_EQ(atLeastOne.GetElement(0).count, 1u);

  CKSPWildcardMatch digits("~d~d+");
  ASSERT_EQ(digits.GetElementCount(), 1);
  EXPECT_EQ(digits.GetElement(0).kind, 5u);
  EXPECT_EQ(digits.GetElement(0).count, 2u);

  // Escaped characters join the literal around them: ~* and %% add one character each, which gives
  // five in all.
  CKSPWildcardMatch literals("ab~*c%%");
  ASSERT_EQ(literals.GetElementCount(), 1);
  EXPECT_EQ(literals.GetElement(0).text, "ab*c%");
  EXPECT_EQ(literals.GetElement(0).count, 5u);

  CKSPWildcardMatch fixed("%s?%2s");
  EXPECT_EQ(fixed.GetElementCount(), 3) << "%s and %Ns never merge";
}

// The star first tries "scan". After the hyphen %i takes the 2, but ".txt" does not follow, so the
// star grows to "scan-2" and the rest fits. With false only the variable parts are numbered, and
// %i counts as two of them, sign and digits. With true the literals are numbered as well, so index
// 1 becomes the hyphen.
TEST(WildcardMatch, CapturesTheShortestParts) {
  CKSPWildcardMatch matcher("*-%i.txt", true);
  matcher.SetCaptureMatches(true);
  ASSERT_EQ(matcher.Match("scan-2-17.txt"), 1);
  EXPECT_EQ(matcher.GetMatchedPart(0, false), "scan-2") << "\"scan\" leaves -17, which %i cannot follow";
  EXPECT_EQ(matcher.GetMatchedPart(1, false), "") << "the optional minus is absent";
  EXPECT_EQ(matcher.GetMatchedPart(2, false), "17");
  EXPECT_EQ(matcher.GetMatchedPart(1, true), "-");
  EXPECT_EQ(matcher.GetMatchedPart(9, false), "");

  CKSPWildcardMatch quiet("*-*", true);
  ASSERT_EQ(quiet.Match("a-b"), 1);
  EXPECT_EQ(quiet.GetMatchedPart(0, false), "") << "capturing is off by default";
}

// Two dots form a range, and its ends may come in either order. An open end runs to z and an open
// start begins at a. A single dot between characters stands for itself, but the third dot in
// "x...1" does not appear in the result.
TEST(ClassSet, Expansion) {
  EXPECT_EQ(ExpandClassSet("a..d"), "abcd");
  EXPECT_EQ(ExpandClassSet("d..a"), "abcd");
  EXPECT_EQ(ExpandClassSet("x.."), "xyz");
  EXPECT_EQ(ExpandClassSet("x...1"), "xyz1");
  EXPECT_EQ(ExpandClassSet("..c"), "abc");
  EXPECT_EQ(ExpandClassSet("1.2"), "1.2");
  EXPECT_EQ(ExpandClassSet("0..2_"), "012_");
}

// Kind 1 is a run of ASCII letters and digits, kind 2 a run of other characters. A change from
// letter to digit does not split, so "v2b7" stays whole. A byte outside ASCII stops the splitting:
// "1.2\xe9" comes back as a single piece of kind 2.
TEST(StringParser, SplitsIntoWordsAndSeparators) {
  struct Case {
    const char* text;
    std::vector<std::pair<const char*, uint32_t>> globs;
  } cases[] = {
      {"1.2.3", {{"1", 1}, {".", 2}, {"2", 1}, {".", 2}, {"3", 1}}},
      {"10", {{"10", 1}}},
      {"", {}},
      {"v2b7", {{"v2b7", 1}}},
      {"..", {{"..", 2}}},
      {"Version 3.10 (x86)", {{"Version", 1}, {" ", 2}, {"3", 1}, {".", 2}, {"10", 1}, {" (", 2}, {"x86", 1}, {")", 2}}},
      {"1.2\xe9", {{"1.2\xe9", 2}}},
  };
  for (const Case& c : cases) {
    CKSPStringParser parser;
    parser.Parse(c.text);
    // Stops the test on a wrong count, since the loop below reads by index.
    ASSERT_EQ(parser.GetCount(), static_cast<int>(c.globs.size())) << c.text;
    for (size_t i = 0; i < c.globs.size(); ++i) {
      EXPECT_EQ(parser.GetGlobText(static_cast<int>(i)), c.globs[i].first) << c.text << " #" << i;
      EXPECT_EQ(parser.GetGlobKind(static_cast<int>(i)), c.globs[i].second) << c.text << " #" << i;
    }
  }
}

TEST(StringParser, RemoveSeparatorsLeavesTheNumbers) {
  CKSPStringParser parser;
  parser.Parse("1.2.3.4");
  parser.RemoveSeparators();
  ASSERT_EQ(parser.GetCount(), 4);
  EXPECT_EQ(parser.GetGlobText(0), "1");
  EXPECT_EQ(parser.GetGlobText(3), "4");
  EXPECT_EQ(parser.GetGlobText(4), "");
  parser.InsertGlobAtFront("0", 1);
  EXPECT_EQ(parser.GetGlobText(0), "0");
  parser.Parse("7");
  EXPECT_EQ(parser.GetCount(), 1) << "a new parse replaces the globs";
}

// Without an added separator "::" is used. A separator at the end is followed by one more empty
// part, so there is always one part more than there are cuts, and null or empty text still gives
// one part. An empty separator is passed over. With ";" and "," both added, "a,b;c" is cut at the
// semicolon alone.
TEST(StringSplitter, Table) {
  struct Case {
    std::vector<const char*> separators;
    const char* text;
    std::vector<const char*> parts;
  } cases[] = {
      {{}, "a::b::", {"a", "b", ""}},
      {{}, "::", {"", ""}},
      {{}, "abc", {"abc"}},
      {{}, "", {""}},
      {{}, nullptr, {""}},
      {{";", ","}, "a,b;c", {"a,b", "c"}},
      {{"", "|"}, "a|b", {"a", "b"}},
  };
  for (const Case& c : cases) {
    CKSPStringSplitter splitter;
    for (const char* s : c.separators) splitter.AddSeparator(s);
    splitter.Split(c.text);
    ASSERT_EQ(splitter.GetPartCount(), static_cast<int>(c.parts.size())) << (c.text ? c.text : "null");
    for (size_t i = 0; i < c.parts.size(); ++i) EXPECT_EQ(splitter.GetPart(static_cast<int>(i)), c.parts[i]);
  }
}

// Split adds to the parts already there, so two calls give three parts. TrimParts works on what is
// stored and therefore comes after them.
TEST(StringSplitter, PartsAccumulateAndTrim) {
  CKSPStringSplitter splitter;
  splitter.Split(" a :: b");
  splitter.Split("c");
  splitter.TrimParts();
  ASSERT_EQ(splitter.GetPartCount(), 3);
  EXPECT_EQ(splitter.GetPart(0), "a");
  EXPECT_EQ(splitter.GetPart(1), "b");
  EXPECT_EQ(splitter.GetPart(2), "c");
  EXPECT_EQ(splitter.GetPart(3), "");
  EXPECT_TRUE(splitter.IsSeparator("::"));
  // A separator is compared as a whole, so a single colon is not one.
  EXPECT_FALSE(splitter.IsSeparator(":"));
}

}  // namespace
