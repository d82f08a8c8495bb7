// The host's main window and install folder land in the settings record.
#include <gtest/gtest.h>

#include "app/AppSettings.h"

extern "C" {
void __stdcall QVDLLSetMainWindow(HWND window);
void __stdcall QVDLLSetImageExtensionDirectory(const char* folder);
}

TEST(HostSetup, MainWindowAndInstallFolderReachTheSettings) {
  // The handle belongs to no real window; the test only compares its value.
  HWND window = reinterpret_cast<HWND>(0x1234);
  QVDLLSetMainWindow(window);
  EXPECT_EQ(TheAppSettings.mainWindow, window);
  QVDLLSetMainWindow(nullptr);
  EXPECT_EQ(TheAppSettings.mainWindow, nullptr);

  QVDLLSetImageExtensionDirectory("C:\\Program Files\\Host");
  EXPECT_EQ(TheAppSettings.installFolder, "C:\\Program Files\\Host");
  // Null is accepted and gives the empty text, so the folder set just before must not survive this
  // call.
  QVDLLSetImageExtensionDirectory(nullptr);
  EXPECT_EQ(TheAppSettings.installFolder, "");
}
