// A failing export leaves its reason for QVDLLGetErrorMessage.
#include "ModuleFixture.h"

#include <cstring>
#include <vector>

namespace {

class ErrorReporting : public ModuleTest {};

const char kNoParameters[] = "Invalid parameter specified to QV extension.";

}  // namespace

TEST_F(ErrorReporting, CaptureWithoutParametersFailsWithItsReason) {
  char params[1456] = {};
  // The parameter block begins with its own size, low byte first: 0xB0 and 0x05 make 0x05B0, which
  // is 1456, the size of the array.
  params[0] = char(0xB0), params[1] = char(0x05);
  struct Case {
    const char* name;
    // The exports take different arguments, so each case wraps its call in a lambda of one common
    // signature. Only the parameter block varies; the other pointers are null or fixed.
    UINT (*call)(const host::QvdllExports&, const void* params);
  } cases[] = {
      {"QVDLLCaptureImages", [](const host::QvdllExports& a, const void* p) { return a.CaptureImages(p); }},
      {"QVDLLCaptureImagesEX", [](const host::QvdllExports& a, const void* p) { return a.CaptureImagesEX(p, nullptr); }},
      {"QVDLLCaptureImagesInto",
       [](const host::QvdllExports& a, const void* p) { return a.CaptureImagesInto(nullptr, "1.2.3", p, nullptr); }},
      {"QVDLLCaptureEndoSeriesFrom",
       [](const host::QvdllExports& a, const void* p) { return a.CaptureEndoSeriesFrom(nullptr, p, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(Api(), nullptr), 1u);
    EXPECT_EQ(ErrorMessage(), kNoParameters);
  }
  // A host image whose handle holds no dataset cannot start an endo series.
  char base[8] = {};
  // This time a parameter block is given, so the call gets past the first check and fails on the
  // base image instead.
  EXPECT_EQ(Api().CaptureEndoSeriesFrom(base, params, nullptr), 1u);
  EXPECT_EQ(ErrorMessage(), "The base image could not be read.");
}

TEST_F(ErrorReporting, ErrorTextIsTranslatedThroughTheHost) {
  host::TranslationTable table;
  table.Add(kNoParameters, "Parametre invalide.");
  table.Add("The base image could not be read.", "L'image de base est illisible.");
  // The English text is the key for the lookup. The table is in place before the failing calls, so
  // the result does not depend on whether the text is translated when recorded or when fetched.
  host::UseTranslations(table);
  Api().CaptureImages(nullptr);
  EXPECT_EQ(ErrorMessage(), "Parametre invalide.");
  char params[1456] = {};
  char base[8] = {};
  Api().CaptureEndoSeriesFrom(base, params, nullptr);
  EXPECT_EQ(ErrorMessage(), "L'image de base est illisible.");
}

TEST_F(ErrorReporting, NextImageOnNothingGivesAnEmptyHandleInTheHostsStorage) {
  host::DatasetHandle storage;
  // Junk in the storage makes sure that the null dataset was written by the export and was not
  // there before.
  std::memset(&storage, 0xCD, sizeof storage);
  EXPECT_EQ(Api().GetNextImage(&storage), &storage);
  EXPECT_EQ(storage.dataset, nullptr);
}
