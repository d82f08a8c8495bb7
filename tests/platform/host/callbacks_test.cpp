// The host's callbacks: table translation within the module's buffer, and
// the record of what the module handed over.
#include <gtest/gtest.h>

#include "host/HostCallbacks.h"

#include <fstream>
#include <string>
#include <vector>

using namespace host;

namespace {

// The temporary stream closes at the end of its statement, so the content is on disk before the
// caller opens the file. Binary mode keeps the line endings exactly as the test wrote them.
// Returning the name lets the call stand directly inside LoadFromFile.
std::string WriteFile(const char* name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
  return name;
}

// The call record and the active table are shared by the whole process, so both are emptied before
// each test; otherwise results would depend on the order of the tests.
class HostCallbacksTest : public testing::Test {
protected:
  void SetUp() override {
    ClearRecordedCalls();
    UseTranslations(TranslationTable());
  }
  std::string Translate(const char* text, UINT size = 2024) {
    std::vector<char> out(size + 1, 0);
    out[size] = 'G';  // guard byte past the buffer
    TranslateFromTable(text, out.data(), size);
    EXPECT_EQ(out[size], 'G');
    // strnlen stops at the given size, so a missing terminator gives a string that is too long
    // instead of a read past the buffer.
    return std::string(out.data(), strnlen(out.data(), size));
  }
};

}  // namespace

// The comment and the blank line do not count, which leaves three entries. A real tab separates
// the columns, while a backslash followed by t stands for a tab inside the text. Both kinds of
// line ending are accepted, and a text without an entry comes back unchanged.
TEST_F(HostCallbacksTest, TableFileGivesTranslationsWithEscapes) {
  TranslationTable table;
  std::string error;
  ASSERT_TRUE(table.LoadFromFile(WriteFile("host_table.txt",
                                           "# comment\r\n"
                                           "\r\n"
                                           "Digital X-ray Image Capture\tCapture radiographique\r\n"
                                           "Menu\\tCtrl+M\tMenu FR\\tCtrl+M\n"
                                           "Two\\nlines\tDeux\\\\lignes\n"),
                                 &error))
      << error;
  EXPECT_EQ(table.Size(), 3u);
  UseTranslations(table);
  EXPECT_EQ(Translate("Digital X-ray Image Capture"), "Capture radiographique");
  EXPECT_EQ(Translate("Menu\tCtrl+M"), "Menu FR\tCtrl+M");
  EXPECT_EQ(Translate("Two\nlines"), "Deux\\lignes");
  EXPECT_EQ(Translate("Unknown text"), "Unknown text");
}

TEST_F(HostCallbacksTest, BadTableLineNamesItsLineAndKeepsTheOldTable) {
  TranslationTable table;
  table.Add("a", "b");
  std::string error;
  // Each file has a good first line and a bad second one: no tab, an empty literal, or an unknown
  // escape. Loading is all or nothing, so "ok" must not appear and the earlier "a" must remain.
  for (const char* content : {"ok\tfine\nno tab here\n", "ok\tfine\n\tempty literal\n", "ok\tfine\nbad\\q\tx\n"}) {
    EXPECT_FALSE(table.LoadFromFile(WriteFile("host_bad.txt", content), &error));
    EXPECT_NE(error.find(":2:"), std::string::npos) << error;
    ASSERT_NE(table.Find("a"), nullptr);
    EXPECT_EQ(table.Find("ok"), nullptr);
  }
  EXPECT_FALSE(table.LoadFromFile("no_such_table.txt", &error));
}

TEST_F(HostCallbacksTest, TranslationIsCutToTheBufferWithItsTerminator) {
  TranslationTable table;
  table.Add("long", std::string(3000, 'y'));
  UseTranslations(table);
  // The size includes the terminator: 2024 leaves room for 2023 characters and 1 for none. The
  // last case shows that text without a translation is cut the same way, "abc" in 3 bytes becoming
  // "ab".
  EXPECT_EQ(Translate("long", 2024), std::string(2023, 'y'));
  EXPECT_EQ(Translate("long", 1), "");
  EXPECT_EQ(Translate("abc", 3), "ab");
}

TEST_F(HostCallbacksTest, TranslateRecordsTheRequestAndTheBufferState) {
  char zeroed[16] = {};
  TranslateFromTable("hello", zeroed, sizeof zeroed);
  // Only the first byte is set and the rest are zero, so a single used byte is enough for the
  // buffer to count as not zeroed.
  char dirty[16] = {'x'};
  TranslateFromTable("again", dirty, sizeof dirty);
  auto calls = RecordedCalls(CallbackKind::Translate);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, "hello");
  EXPECT_EQ(calls[0].value, 16u);
  EXPECT_TRUE(calls[0].bufferWasZeroed);
  EXPECT_FALSE(calls[1].bufferWasZeroed);
}

TEST_F(HostCallbacksTest, ImageCallbacksRecordWhatTheyGetInOrder) {
  int a = 0, b = 0;
  RecordSafetyCache(&a);
  RecordSafetyCacheDelete(&b);
  RecordAdvancedImageDisplay(&a);
  // The value 0x1234 is not a real memory handle; it works because the callback only records it.
  EXPECT_EQ(RecordCreateDisplayImage(reinterpret_cast<HGLOBAL>(0x1234), 0), nullptr);
  EXPECT_EQ(RecordSaveAsYouGo(&b), 0);
  SetSaveAsYouGoAnswer(1);
  EXPECT_EQ(RecordSaveAsYouGo(&a), 1);
  // SetUp does not reset this answer, so the test puts it back for those that follow.
  SetSaveAsYouGoAnswer(0);

  auto calls = RecordedCalls();
  ASSERT_EQ(calls.size(), 6u);
  const CallbackKind kinds[] = {CallbackKind::SafetyCache, CallbackKind::SafetyCacheDelete,
                                CallbackKind::AdvancedImageDisplay, CallbackKind::CreateDisplayImage,
                                CallbackKind::SaveAsYouGo, CallbackKind::SaveAsYouGo};
  // Runs parallel to the kinds above, one entry for each call in the order made.
  const void* pointers[] = {&a, &b, &a, reinterpret_cast<void*>(0x1234), &b, &a};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].kind, kinds[i]) << i;
    EXPECT_EQ(calls[i].pointer, pointers[i]) << i;
  }
  ClearRecordedCalls();
  EXPECT_TRUE(RecordedCalls().empty());
}
