// Each callback setter fills its own slot, and only that one.
#include <gtest/gtest.h>

#include "app/HostCallbacks.h"

extern "C" {
// The exports are declared here by hand, so C linkage, calling convention and parameter types have
// to agree with the module's definitions for the link to resolve.
void __stdcall QVDLLSetSafetyCacheCallback(SafetyCacheCallback);
void __stdcall QVDLLSetSafetyCacheDeleteCallback(SafetyCacheDeleteCallback);
void __stdcall QVDLLSetAdvancedImageDisplayCallback(AdvancedImageDisplayCallback);
void __stdcall QVDLLSetCreateDisplayImageCallback(CreateDisplayImageCallback);
void __stdcall QVDLLSetSaveAsYouGoCallback(SaveAsYouGoCallback);
}

namespace {

// Nothing in this test calls the stubs; only their addresses are compared.
void __stdcall Cache(CKxDicomImageWrapper*) {}
void __stdcall CacheDelete(CKxDicomImageWrapper*) {}
void __stdcall Display(CKxDicomImageWrapper*) {}
HGLOBAL __stdcall CreateDisplay(HGLOBAL, UINT) { return nullptr; }
BYTE __stdcall SaveAsYouGo(CKxDicomImageWrapper*) { return 1; }

// Compares all five slots at once, so a check after one setter also shows that the other four kept
// their values.
void ExpectSlots(SafetyCacheCallback cache, SafetyCacheDeleteCallback cacheDelete, AdvancedImageDisplayCallback display,
                 CreateDisplayImageCallback create, SaveAsYouGoCallback save) {
  EXPECT_EQ(HostSafetyCacheCallback, cache);
  EXPECT_EQ(HostSafetyCacheDeleteCallback, cacheDelete);
  EXPECT_EQ(HostAdvancedImageDisplayCallback, display);
  EXPECT_EQ(HostCreateDisplayImageCallback, create);
  EXPECT_EQ(HostSaveAsYouGoCallback, save);
}

}  // namespace

TEST(HostCallbackSlots, EachSetterFillsItsOwnSlotAndNullClearsIt) {
  // The slots are global to the process, so this needs them unset when the test starts.
  ExpectSlots(nullptr, nullptr, nullptr, nullptr, nullptr);
  QVDLLSetSafetyCacheCallback(Cache);
  ExpectSlots(Cache, nullptr, nullptr, nullptr, nullptr);
  QVDLLSetSafetyCacheDeleteCallback(CacheDelete);
  ExpectSlots(Cache, CacheDelete, nullptr, nullptr, nullptr);
  QVDLLSetAdvancedImageDisplayCallback(Display);
  ExpectSlots(Cache, CacheDelete, Display, nullptr, nullptr);
  QVDLLSetCreateDisplayImageCallback(CreateDisplay);
  ExpectSlots(Cache, CacheDelete, Display, CreateDisplay, nullptr);
  QVDLLSetSaveAsYouGoCallback(SaveAsYouGo);
  ExpectSlots(Cache, CacheDelete, Display, CreateDisplay, SaveAsYouGo);

  // Clearing only the first and the last slot while three stay filled shows that null empties one
  // slot and does not reset the whole set.
  QVDLLSetSafetyCacheCallback(nullptr);
  QVDLLSetSaveAsYouGoCallback(nullptr);
  ExpectSlots(nullptr, CacheDelete, Display, CreateDisplay, nullptr);
}
