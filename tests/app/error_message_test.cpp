// A failing export leaves its reason for QVDLLGetErrorMessage; exports whose
// work is not there yet fail with their documented value and say so.
#include "ModuleFixture.h"

#include <cstring>
#include <vector>

namespace {

class ErrorReporting : public ModuleTest {};

const char kNoParameters[] = "Invalid parameter specified to QV extension.";

}  // namespace

TEST_F(ErrorReporting, CaptureWithoutParametersFailsWithItsReason) {
  char params[1456] = {};
  params[0] = char(0xB0), params[1] = char(0x05);
  struct Case {
    const char* name;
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
  // The endo series needs the progression dialog, which is not here yet.
  char base[8] = {};
  EXPECT_EQ(Api().CaptureEndoSeriesFrom(base, params, nullptr), 1u);
  EXPECT_EQ(ErrorMessage(), "QVDLLCaptureEndoSeriesFrom is not available yet.");
}

TEST_F(ErrorReporting, ErrorTextIsTranslatedThroughTheHost) {
  host::TranslationTable table;
  table.Add(kNoParameters, "Parametre invalide.");
  table.Add("%s is not available yet.", "%s n'est pas encore disponible.");
  host::UseTranslations(table);
  Api().CaptureImages(nullptr);
  EXPECT_EQ(ErrorMessage(), "Parametre invalide.");
  char params[1456] = {};
  Api().CaptureImages(params);
  EXPECT_EQ(ErrorMessage(), "QVDLLCaptureImages n'est pas encore disponible.");
}

TEST_F(ErrorReporting, NextImageOnNothingGivesAnEmptyHandleInTheHostsStorage) {
  host::DatasetHandle storage;
  std::memset(&storage, 0xCD, sizeof storage);
  EXPECT_EQ(Api().GetNextImage(&storage), &storage);
  EXPECT_EQ(storage.dataset, nullptr);
}
