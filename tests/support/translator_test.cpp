/*
 * Tests the translation calls and the last-error text that is built on them, using fake hosts that
 * answer, stay silent or overfill the buffer. A text goes from Translate to the callback and comes
 * back through a fixed buffer. The formatting calls use the answer as a format only when its
 * conversions fit those of the literal. The callback and the last error are global, and the
 * fixture resets just the callback, so a test must set an error before it reads one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/Translator.h"

namespace {

// What the fake host answers, and what it was asked.
std::string g_answer;
int g_calls = 0;
bool g_bufferWasClean = false;
UINT g_size = 0;

void __stdcall AnswerWithText(const char*, char* out, UINT outSize) {
  ++g_calls;
  g_size = outSize;
  // The whole buffer is checked before the answer is copied in, since the copy would overwrite the
  // zeros being looked for.
  g_bufferWasClean = true;
  for (UINT i = 0; i < outSize; ++i) g_bufferWasClean &= out[i] == '\0';
  // Copies the terminator too, but no more than the host was offered.
  std::memcpy(out, g_answer.c_str(), std::min<size_t>(g_answer.size() + 1, outSize));
}

void __stdcall WriteNothing(const char*, char*, UINT) { ++g_calls; }

// Leaves no terminator inside the buffer, so the end of the text has to come from its size.
void __stdcall FillEveryByte(const char*, char* out, UINT outSize) { std::memset(out, 'x', outSize); }

class TranslatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The size and the clean flag need no reset, because each AnswerWithText call sets them anew.
    g_answer.clear();
    g_calls = 0;
    TheTextTranslator.SetCallback(nullptr);
  }
  void TearDown() override { TheTextTranslator.SetCallback(nullptr); }
};

TEST_F(TranslatorTest, WithoutCallbackTextsStayAsWritten) {
  EXPECT_FALSE(IsTranslationActive());
  EXPECT_EQ(Translate("Out of memory."), "Out of memory.");
  EXPECT_EQ(Translate(nullptr), "");
  EXPECT_EQ(Translate(""), "");
}

TEST_F(TranslatorTest, HostGetsAZeroFilledBufferAndItsTextIsTheResult) {
  g_answer = "Speicher voll.";
  TheTextTranslator.SetCallback(AnswerWithText);
  EXPECT_TRUE(IsTranslationActive());
  EXPECT_EQ(Translate("Out of memory."), "Speicher voll.");
  EXPECT_TRUE(g_bufferWasClean);
  EXPECT_EQ(g_size, 2024u);
}

TEST_F(TranslatorTest, NullAndEmptyTextsNeverReachTheHost) {
  TheTextTranslator.SetCallback(AnswerWithText);
  EXPECT_EQ(Translate(nullptr), "");
  EXPECT_EQ(Translate(""), "");
  EXPECT_EQ(g_calls, 0);
}

TEST_F(TranslatorTest, HostThatWritesNothingGivesEmptyText) {
  TheTextTranslator.SetCallback(WriteNothing);
  EXPECT_EQ(Translate("Cancel"), "");
  EXPECT_EQ(g_calls, 1);
}

TEST_F(TranslatorTest, HostThatFillsTheWholeBufferIsCutAtItsEnd) {
  TheTextTranslator.SetCallback(FillEveryByte);
  CString text = Translate("Cancel");
  // All 2024 offered bytes become text, so reading must stop at the buffer's end even though no
  // zero was found there.
  EXPECT_EQ(text.GetLength(), 2024);
  EXPECT_EQ(text, CString('x', 2024));
}

TEST_F(TranslatorTest, LastErrorTextWithoutCallback) {
  SetLastErrorText(0x50000000, "Unable to open the key %s", "Software\\Dorarer");
  EXPECT_EQ(GetLastErrorText(), "Unable to open the key Software\\Dorarer");
  EXPECT_EQ(GetLastErrorCode(), 0x50000000u);
}

TEST_F(TranslatorTest, ArgumentsAreNeverReadAsFormats) {
  // The path is inserted as data. Formatting the finished text a second time would take its %d, %s
  // and %n for conversions with no arguments behind them.
  SetLastErrorText(7, "Unable to open the file '%s'", "C:\\x%d%s%n.bmp");
  EXPECT_EQ(GetLastErrorText(), "Unable to open the file 'C:\\x%d%s%n.bmp'");
  AssignLastErrorText("100%d done %s");
  EXPECT_EQ(GetLastErrorText(), "100%d done %s");
  EXPECT_EQ(GetLastErrorCode(), 7u) << "an assigned text sets no code";
}

// The arguments were passed to suit the literal. A translation that reads more of them, or reads
// them as another type, would access wrong memory, so the literal is formatted instead. An empty
// answer also falls back when the literal has a conversion, as "Error %lu" shows.
TEST_F(TranslatorTest, TranslationWithOtherConversionsFallsBackToTheLiteral) {
  TheTextTranslator.SetCallback(AnswerWithText);
  g_answer = "%s%s%n";
  SetLastErrorText(3, "Unable to open the key %s", "K");
  EXPECT_EQ(GetLastErrorText(), "Unable to open the key K");
  g_answer = "Fehler %d";
  EXPECT_EQ(FormatTranslated("Error %s", "x"), "Error x");
  g_answer = "";
  EXPECT_EQ(FormatTranslated("Error %lu", 5ul), "Error 5");
}

TEST_F(TranslatorTest, MatchingTranslationIsUsed) {
  TheTextTranslator.SetCallback(AnswerWithText);
  // The translation may say %lu where the literal says %u, since both are 32 bits wide on Windows.
  // %% takes no argument and is not compared.
  g_answer = "Schl\xfc" "ssel %s (100%%) Nr. %lu";
  SetLastErrorText(9, "Key %s (all) number %u", "K", 12u);
  EXPECT_EQ(GetLastErrorText(), "Schl\xfc" "ssel K (100%) Nr. 12");
  EXPECT_EQ(GetLastErrorCode(), 9u);
  g_answer = "Kein Bild.";
  EXPECT_EQ(FormatTranslated("No image."), "Kein Bild.");
}

// Conversions must agree in number, order and kind of argument. Flags, width and precision do not
// matter, and 32-bit integer forms can replace one another. A 64-bit size, a star width (it takes
// an extra argument), %n, numbered arguments and broken or unknown conversions are refused.
TEST(SameConversions, Table) {
  struct Case {
    const char* literal;
    const char* format;
    bool same;
  } cases[] = {
      {"%s", "%s", true},
      {"%s", "x %-20s y", true},
      {"%d of %d", "%i von %u", true},
      {"%lu", "%X", true},
      {"%.2f", "%g", true},
      {"%s %d", "%d %s", false},
      {"%s", "%s%s", false},
      {"%s", "", false},
      {"%d", "%lld", false},
      {"%d", "%I64d", false},
      {"%*d", "%d", false},
      {"%d", "%n", false},
      {"%s", "%1$s", false},
      {"%s", "%s %", false},
      {"%s", "%s %y", false},
      {"no args", "100%% sure", true},
      {"%%", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasSameConversions(c.literal, c.format), c.same) << c.literal << " / " << c.format;
  }
}

// Two threads write different texts while this one reads. Each read must give one complete text,
// never a mix of the two.
TEST_F(TranslatorTest, WorkerThreadsSetAndReadWholeTexts) {
  auto writer = [](UINT code) {
    for (int i = 0; i < 2000; ++i) SetLastErrorText(code, "Failure number %u of a fairly long text", code);
  };
  std::vector<std::thread> threads;
  threads.emplace_back(writer, 1u);
  threads.emplace_back(writer, 2u);
  bool allWhole = true;
  for (int i = 0; i < 2000; ++i) {
    CString text = GetLastErrorText();
    // A text without "Failure" is accepted because an earlier test's error may still be stored
    // before the first write.
    allWhole &= text.IsEmpty() || text == "Failure number 1 of a fairly long text" ||
                text == "Failure number 2 of a fairly long text" || text.Find("Failure") < 0;
  }
  // Both threads are joined before the result is checked. Destroying a joinable std::thread would
  // end the program, so the loop collects a flag instead of asserting.
  for (auto& t : threads) t.join();
  EXPECT_TRUE(allWhole);
}

}  // namespace
