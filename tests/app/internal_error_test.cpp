// Nothing thrown inside the module reaches the host: the export gives its
// failure value and the internal-error text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/Translator.h"

extern "C" {
UINT __stdcall QVDLLGetTypeDescription(char* buf, UINT size);
UINT __stdcall QVDLLGetErrorMessage(char* buf, UINT size);
UINT __stdcall QVDLLCaptureImages(const void* params);
void __stdcall QVDLLDisplayOptions();
void __stdcall QVDLLSetTranslateCallback(TranslateCallback callback);
}

namespace {

// Any export that asks for a translation now fails inside the module, which is how the tests
// provoke an exception.
void __stdcall ThrowingTranslation(const char*, char*, UINT) { throw std::runtime_error("host failure"); }

std::string ErrorMessage() {
  char text[256] = {};
  QVDLLGetErrorMessage(text, sizeof text);
  return text;
}

class InternalError : public testing::Test {
protected:
  // The callback outlives a single test, so TearDown has to remove it or later translations in the
  // process would throw too.
  void SetUp() override { QVDLLSetTranslateCallback(ThrowingTranslation); }
  void TearDown() override { QVDLLSetTranslateCallback(nullptr); }
};

}  // namespace

TEST_F(InternalError, StringGetterGivesTheEmptyText) {
  // The old content proves that the export itself writes the empty text; the 1 it returns counts
  // the terminator alone.
  char text[32] = "untouched";
  EXPECT_EQ(QVDLLGetTypeDescription(text, sizeof text), 1u);
  EXPECT_EQ(std::string(text), "");
  EXPECT_EQ(ErrorMessage(), "An internal error occurred.");
}

TEST_F(InternalError, CaptureGivesItsErrorResult) {
  EXPECT_EQ(QVDLLCaptureImages(nullptr), 1u);
  EXPECT_EQ(ErrorMessage(), "An internal error occurred.");
  // Emptied first, so the text found afterwards must come from QVDLLDisplayOptions, which has no
  // return value to check.
  AssignLastErrorText("");
  QVDLLDisplayOptions();
  EXPECT_EQ(ErrorMessage(), "An internal error occurred.");
}
