// Only the six switching exports run in the module's own framework state with
// its resources current; every other export runs in the caller's state. The
// translate callback, called from inside each export, sees which.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/ScratchFolder.h"
#include "framework/Afx.h"
#include "app/CaptureInterface.h"
#include "scanner/CaptureInterfaceDlgEX.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

extern "C" {
UINT __stdcall QVDLLCaptureImages(const void*);
UINT __stdcall QVDLLCaptureImagesEX(const void*, const void*);
UINT __stdcall QVDLLCaptureImagesInto(void*, const char*, const void*, const void*);
UINT __stdcall QVDLLCaptureEndoSeriesFrom(void*, const void*, const void*);
void __stdcall QVDLLSetStorageDirectory(const char*, const char*);
void __stdcall QVDLLDisplayOptions();
UINT __stdcall QVDLLGetTypeDescription(char*, UINT);
void __stdcall QVDLLSetTranslateCallback(TranslateCallback);
}

namespace {

struct Seen {
  AFX_MODULE_STATE* state = nullptr;
  HINSTANCE resources = nullptr;
  bool called = false;
};
Seen seen;

void __stdcall RecordState(const char* text, char* out, UINT outSize) {
  seen = {AfxGetModuleState(), AfxGetResourceHandle(), true};
  strncpy(out, text, outSize - 1);
}

struct Case {
  const char* name;
  bool switches;
  std::function<void()> call;
};

}  // namespace

TEST(StateSwitch, SixExportsSwitchToTheModuleAndRestoreTheCaller) {
  // Without parameters a capture fails at once, and says so in a translated text.
  char text[8];
  ScratchFolder damaged;
  ScratchFolder::Write(damaged.File("Test_Sevrin_QVDLL.DAT"), std::vector<unsigned char>(170, 0));
  const std::vector<Case> cases = {
      {"QVDLLCaptureImages", true, [&] { QVDLLCaptureImages(nullptr); }},
      {"QVDLLCaptureImagesEX", true, [&] { QVDLLCaptureImagesEX(nullptr, nullptr); }},
      {"QVDLLCaptureImagesInto", true, [&] { QVDLLCaptureImagesInto(nullptr, nullptr, nullptr, nullptr); }},
      {"QVDLLCaptureEndoSeriesFrom", true, [&] { QVDLLCaptureEndoSeriesFrom(nullptr, nullptr, nullptr); }},
      // A damaged recently-used list makes the settings load report, and so translate.
      {"QVDLLSetStorageDirectory", true, [&] { QVDLLSetStorageDirectory(damaged.Path().c_str(), "Test"); }},
      {"QVDLLDisplayOptions", true,
       [&] {
         uikit::RunWhileModal([] { QVDLLDisplayOptions(); }, [](HWND box) { uikit::Click(box, IDCANCEL); },
                              uikit::Match::Dialog().Title("Options And Preferences"));
       }},
      {"QVDLLGetTypeDescription", false, [&] { QVDLLGetTypeDescription(text, sizeof text); }},
  };
  AFX_MODULE_STATE* own = AfxGetStaticModuleState();
  const HINSTANCE savedResources = own->m_hCurrentResourceHandle;
  // Resources of some other module current in our own state: the switch must
  // still make the module's instance current.
  const HINSTANCE ownResources = GetModuleHandleA("user32.dll");
  own->m_hCurrentResourceHandle = ownResources;
  const HINSTANCE callerResources = GetModuleHandleA("kernel32.dll");
  AFX_MODULE_STATE caller{};
  caller.m_hCurrentResourceHandle = callerResources;

  QVDLLSetTranslateCallback(RecordState);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AFX_MANAGE_STATE(&caller);
    seen = {};
    c.call();
    ASSERT_TRUE(seen.called) << "the export translated nothing";
    if (c.switches) {
      EXPECT_EQ(seen.state, own);
      EXPECT_EQ(seen.resources, own->m_hCurrentInstanceHandle);
    } else {
      EXPECT_EQ(seen.state, &caller);
      EXPECT_EQ(seen.resources, callerResources);
    }
    EXPECT_EQ(AfxGetModuleState(), &caller);
    EXPECT_EQ(caller.m_hCurrentResourceHandle, callerResources);
    EXPECT_EQ(own->m_hCurrentResourceHandle, ownResources);
  }
  QVDLLSetTranslateCallback(nullptr);
  own->m_hCurrentResourceHandle = savedResources;
  // The storage folder's default preference made the scanner window.
  EXPECT_NE(CaptureInterfaceWindow.load(), nullptr);
  DestroyCaptureInterface();
}
