// The one scanner window: made once and reused, reported when it cannot be
// made, made at start-up when the preference asks for it, and destroyed
// with the module.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/AppSettings.h"
#include "app/CaptureInterface.h"
#include "common/ScratchFolder.h"
#include "framework/Afx.h"
#include "scanner/CaptureInterfaceDlgEX.h"
#include "scanner/CaptureWorkflowHooks.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

const char kModule[] = "Sevrin.QVDLL";
using SetStorageDirectoryFn = void(__stdcall*)(const char*, const char*);

// The search is limited to the calling thread, so a window titled "Capture" that another program
// or thread has open is not counted. "#32770" is the system's class for dialog boxes.
Match ScannerWindows() { return Match::TopLevel().Class("#32770").Title("Capture").Thread(GetCurrentThreadId()); }

TEST(CaptureInterface, MadeOnceReusedAndDestroyed) {
  ASSERT_TRUE(CreateCaptureInterface());
  const HWND window = CaptureInterfaceWindow;
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(CaptureInterface->m_hWnd, window);
  EXPECT_FALSE(IsWindowVisible(window)) << "shown only by an exposure";
  EXPECT_TRUE(CreateCaptureInterface());
  EXPECT_EQ(CaptureInterfaceWindow.load(), window) << "the same window again";
  EXPECT_EQ(FindAll(ScannerWindows()).size(), 1u);

  EXPECT_EQ(ReleaseSharedDeviceHook(0), 1u) << "a window without a scanner has nothing to let go";

  EXPECT_TRUE(DestroyCaptureInterface());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(CaptureInterface, nullptr);
  EXPECT_EQ(CaptureInterfaceWindow.load(), nullptr);
  EXPECT_TRUE(DestroyCaptureInterface()) << "nothing to destroy";
  EXPECT_EQ(ReleaseSharedDeviceHook(0), 1u);
}

// The failure is forced by pointing the framework's resource and instance handles at kernel32.dll,
// where the dialog template cannot be found.
TEST(CaptureInterface, AWindowThatCannotBeMadeIsReportedAndTriedAgain) {
  // Resources without the window's template.
  AFX_MODULE_STATE* state = AfxGetModuleState();
  const HINSTANCE resources = state->m_hCurrentResourceHandle, instance = state->m_hCurrentInstanceHandle;
  state->m_hCurrentResourceHandle = state->m_hCurrentInstanceHandle = GetModuleHandleA("kernel32.dll");
  Prompts prompts;
  // The answer is queued before the call because the error box opens inside
  // CreateCaptureInterface, and nothing on this thread could answer it afterwards.
  prompts.AnswerNextBox(IDOK);
  const BOOL made = CreateCaptureInterface();
  // Both handles go back before the first check, so that a failing ASSERT cannot leave later tests
  // looking for their resources in kernel32.dll.
  state->m_hCurrentResourceHandle = resources;
  state->m_hCurrentInstanceHandle = instance;
  EXPECT_FALSE(made);
  ASSERT_EQ(prompts.Boxes().size(), 1u);
  EXPECT_EQ(prompts.Boxes()[0].caption, "Sevrin Interface Error");
  EXPECT_EQ(prompts.Boxes()[0].text,
            "The Sevrin interface could not be created. Please be sure that there are enough system resources "
            "available.");
  EXPECT_EQ(GetLastErrorText(), "The interface could not be created.");
  EXPECT_EQ(CaptureInterfaceWindow.load(), nullptr);
  // After a failed attempt the object exists while its window handle is null. Whether there is a
  // window must therefore be read from CaptureInterfaceWindow, not from the object pointer.
  EXPECT_NE(CaptureInterface, nullptr) << "kept for the next attempt";

  EXPECT_TRUE(CreateCaptureInterface());
  EXPECT_TRUE(IsWindow(CaptureInterfaceWindow));
  DestroyCaptureInterface();
}

TEST(CaptureInterface, RemembersItsRectangleInTheSettings) {
  InstallCaptureWorkflowHooks();
  // An empty rectangle rules out a position left by an earlier test, so the match after the
  // destroy shows that this run wrote it.
  TheAppSettings.scannerWindowRect = RECT{};
  ASSERT_TRUE(CreateCaptureInterface());
  // With SWP_NOSIZE the two zeros for width and height are ignored and only the position changes.
  // The whole rectangle is then read back, as the comparison covers all four edges.
  SetWindowPos(CaptureInterfaceWindow, nullptr, 140, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT placed;
  GetWindowRect(CaptureInterfaceWindow, &placed);
  DestroyCaptureInterface();
  EXPECT_TRUE(EqualRect(&TheAppSettings.scannerWindowRect, &placed));

  ASSERT_TRUE(CreateCaptureInterface());
  RECT again;
  GetWindowRect(CaptureInterfaceWindow, &again);
  EXPECT_TRUE(EqualRect(&again, &placed)) << "the next window takes the stored place";
  DestroyCaptureInterface();
  SetCaptureWorkflowHooks(nullptr);
}

// The module as a host loads it.
class ModuleScannerWindow : public testing::Test {
protected:
  void SetUp() override {
    m_module = LoadLibraryA(kModule);
    ASSERT_NE(m_module, nullptr) << GetLastError();
    // GetProcAddress returns a generic function type. The step through void* keeps compilers from
    // warning about a cast between unrelated function types.
    m_setStorage = reinterpret_cast<SetStorageDirectoryFn>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "QVDLLSetStorageDirectory")));
    ASSERT_NE(m_setStorage, nullptr);
  }
  void TearDown() override {
    // The pointer is null when loading failed or when the test has already unloaded the module
    // itself.
    if (m_module) FreeLibrary(m_module);
  }
  // A settings file of the name in the folder, start-up preference as given.
  static void WriteSettings(const ScratchFolder& folder, const char* name, UINT startInterface) {
    // The preference reaches the module through a saved file: this fills the test program's
    // settings, saves them under the given name, and the test then passes the same folder and name
    // to the module's export.
    TheAppSettings.storageFolder = folder.Path().c_str();
    TheAppSettings.storageName = name;
    TheAppSettings.startInterfaceAtStartup = startInterface;
    ASSERT_TRUE(TheAppSettings.Save());
    // Back to 1, so that a file written with 0 does not leave the test program's own settings
    // changed for later tests.
    TheAppSettings.startInterfaceAtStartup = 1;
  }

  HMODULE m_module = nullptr;
  SetStorageDirectoryFn m_setStorage = nullptr;
  ScratchFolder m_folder;
};

// The "Off" file comes first, so the missing window shows that loading the module and setting a
// folder are not enough to make one. The "On" file then makes it on this same thread, where
// ScannerWindows can find it.
TEST_F(ModuleScannerWindow, MadeAtStartUpWhenThePreferenceAsksAndGoneAtUnload) {
  WriteSettings(m_folder, "Off", 0);
  m_setStorage(m_folder.Path().c_str(), "Off");
  EXPECT_EQ(Find(ScannerWindows()), nullptr) << "the preference says no";

  WriteSettings(m_folder, "On", 1);
  m_setStorage(m_folder.Path().c_str(), "On");
  const HWND window = Find(ScannerWindows());
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  m_setStorage(m_folder.Path().c_str(), "On");
  EXPECT_EQ(FindAll(ScannerWindows()).size(), 1u) << "reused";

  // Unloading happens here and not in TearDown because the window has to be checked afterwards. It
  // drops the reference that SetUp took.
  ASSERT_TRUE(FreeLibrary(m_module));
  // Cleared so that TearDown does not free the module a second time.
  m_module = nullptr;
  EXPECT_FALSE(IsWindow(window)) << "destroyed with the module";
}

}  // namespace
