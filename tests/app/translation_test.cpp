// Texts reach the host's getters through the host's translate callback.
#include "ModuleFixture.h"

#include <cstring>

namespace {

class Translation : public ModuleTest {};

// Leaves no terminator anywhere in the buffer, so the end of the text has to come from the module.
void __stdcall FillEveryByte(const char*, char* out, UINT outSize) { std::memset(out, 'x', outSize); }
// Leaves the buffer as it came; the text is then empty because the module zeroed it before the
// call.
void __stdcall WriteNothing(const char*, char*, UINT) {}
// Conversions that, used as a format, would read and write what was never passed.
void __stdcall HostileFormat(const char*, char* out, UINT outSize) { strncpy(out, "%s%s%n", outSize - 1); }

}  // namespace

TEST_F(Translation, HostTranslationsReachTheGettersButNotTheProductName) {
  host::TranslationTable table;
  table.Add("Digital X-ray Image Capture", "Capture radiographique numerique");
  table.Add("Captures digital x-ray images from Sevrin digital x-ray scanner.", "Acquiert des radiographies.");
  // A trap entry: were the product name sent to the callback, GetDescriptiveName would return this
  // text.
  table.Add("Sevrin Digital X-ray", "must not be asked");
  host::UseTranslations(table);

  EXPECT_EQ(Text(Api().GetTypeDescription), "Capture radiographique numerique");
  // With no buffer the getter returns the size needed, terminator included, which is what sizeof
  // of the literal gives.
  EXPECT_EQ(Api().GetTypeDescription(nullptr, 0), sizeof("Capture radiographique numerique"));
  EXPECT_EQ(Text(Api().GetDescription), "Acquiert des radiographies.");
  EXPECT_EQ(Text(Api().GetDescriptiveName), "Sevrin Digital X-ray");

  auto calls = host::RecordedCalls(host::CallbackKind::Translate);
  // Without a recorded call the loop would check nothing and still pass.
  ASSERT_FALSE(calls.empty());
  for (const auto& call : calls) {
    EXPECT_NE(call.text, "Sevrin Digital X-ray");
    EXPECT_EQ(call.value, 2024u);
    EXPECT_TRUE(call.bufferWasZeroed) << call.text;
  }
}

TEST_F(Translation, NullCallbackTurnsTranslationOff) {
  host::TranslationTable table;
  table.Add("Digital X-ray Image Capture", "Traduit");
  host::UseTranslations(table);
  ASSERT_EQ(Text(Api().GetTypeDescription), "Traduit");
  Api().SetTranslateCallback(nullptr);
  // Drops the call recorded for "Traduit", so an empty record at the end means nothing was asked
  // after the null.
  host::ClearRecordedCalls();
  EXPECT_EQ(Text(Api().GetTypeDescription), "Digital X-ray Image Capture");
  EXPECT_TRUE(host::RecordedCalls().empty());
}

TEST_F(Translation, HostFillingTheBufferToTheLastByteGivesAllOfItAndNoMore) {
  Api().SetTranslateCallback(FillEveryByte);
  // 2024 characters from the host plus the terminator.
  EXPECT_EQ(Api().GetTypeDescription(nullptr, 0), 2025u);
  EXPECT_EQ(Text(Api().GetTypeDescription), std::string(2024, 'x'));
  EXPECT_EQ(Text(Api().GetDescription), std::string(2024, 'x'));
}

TEST_F(Translation, CallbackThatWritesNothingGivesEmptyTexts) {
  Api().SetTranslateCallback(WriteNothing);
  // The terminator alone.
  EXPECT_EQ(Api().GetTypeDescription(nullptr, 0), 1u);
  EXPECT_EQ(Text(Api().GetDescription), "");
  EXPECT_EQ(Text(Api().GetDescriptiveName), "Sevrin Digital X-ray");
}

TEST_F(Translation, HostTextNeverActsAsAFormat) {
  Api().SetTranslateCallback(HostileFormat);
  // A text without arguments is taken as it stands, and shown as it stands.
  Api().CaptureImages(nullptr);
  // Formatting would have consumed the conversions, so finding them unchanged is the proof.
  EXPECT_EQ(ErrorMessage(), "%s%s%n");
  const uint32_t block[2] = {sizeof block, 0};
  char base[8] = {};
  Api().CaptureEndoSeriesFrom(base, block, nullptr);
  EXPECT_EQ(ErrorMessage(), "%s%s%n");
}
