// A host must refuse a module that lacks any export, and keep nothing loaded.
#include <gtest/gtest.h>

#include "host/ModuleLoader.h"

using host::ModuleLoader;

TEST(ModuleLoader, ResolvesEveryExportOfTheModule) {
  ModuleLoader loader;
  ASSERT_TRUE(loader.Load("Sevrin.QVDLL")) << loader.Error();
  // A copy of the table. The slots are read before Unload, since the function addresses are of no
  // use once the module is gone; the loader's own table is asked for again afterwards.
  host::QvdllExports exports = loader.Exports();
  auto slots = host::ExportSlots(exports);
  EXPECT_EQ(slots.size(), 27u);
  for (const auto& s : slots) EXPECT_NE(*s.slot, nullptr) << s.name;
  loader.Unload();
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_EQ(loader.Exports().GetType, nullptr);
}

// kernel32.dll is a real module on every Windows system, so the load gets as far as the export
// check. Looking for two names shows that the error does not stop at the first missing one.
TEST(ModuleLoader, ModuleWithoutTheExportsIsRefusedByName) {
  ModuleLoader loader;
  EXPECT_FALSE(loader.Load("kernel32.dll"));
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_NE(loader.Error().find("QVDLLCaptureEndoSeriesFrom"), std::string::npos) << loader.Error();
  EXPECT_NE(loader.Error().find("QVDLLSupportsModality"), std::string::npos) << loader.Error();
}

TEST(ModuleLoader, MissingFileIsReported) {
  ModuleLoader loader;
  EXPECT_FALSE(loader.Load("NoSuchModule.QVDLL"));
  EXPECT_NE(loader.Error().find("NoSuchModule.QVDLL"), std::string::npos);
}

// A second Load does not fall back on the earlier module: after the refusal the loader is empty,
// just as after Unload.
TEST(ModuleLoader, FailedLoadDropsTheModuleLoadedBefore) {
  ModuleLoader loader;
  ASSERT_TRUE(loader.Load("Sevrin.QVDLL")) << loader.Error();
  EXPECT_FALSE(loader.Load("kernel32.dll"));
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_EQ(loader.Exports().GetType, nullptr);
}
