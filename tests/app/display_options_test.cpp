// The host opens the module's preferences: OK saves the settings file, byte
// for byte as the settings tests build it, and Cancel leaves it alone.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "SettingsBytes.h"
#include "common/ScratchFolder.h"
#include "resources/PreferencesResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

constexpr size_t kPreferencesRectField = 3;
constexpr size_t kDeviceSharedField = 18;
constexpr size_t kStartInterfaceField = 19;

HWND ShownPage(HWND dialog) {
  return Find(Match::ChildOf(dialog).Class("#32770").Visible().Where(
      [](HWND page) { return ::GetDlgItem(page, IDC_PREF_CAPTION) != nullptr; }, "a shown page"));
}

// The page that the button shows, once it holds the control.
HWND ShowPage(HWND dialog, int button, int control) {
  Click(dialog, button);
  HWND page = nullptr;
  WaitUntil([&] { return (page = ShownPage(dialog)) != nullptr && ::GetDlgItem(page, control) != nullptr; }, "the page");
  return page;
}

class DisplayOptions : public ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // The defaults, but no scanner window when the storage folder is set.
    fields = DefaultFields();
    fields[kStartInterfaceField] = U32(0);
    ScratchFolder::Write(FilePath(), Join(fields));
    Api().SetStorageDirectory(folder.Path().c_str(), "Host");
  }
  std::string FilePath() const { return folder.File("Host_Sevrin_QVDLL.DAT"); }
  // Runs the export while drive acts on the dialog it opens.
  void RunOptions(const std::function<void(HWND)>& drive) {
    RunWhileModal([] { Api().DisplayOptions(); }, drive, Match::Dialog().Title("Options And Preferences"));
  }

  ScratchFolder folder;
  std::vector<Bytes> fields;
};

TEST_F(DisplayOptions, OpensThePreferencesAndOkSavesTheSettingsFile) {
  RECT placed{};
  RunOptions([&](HWND box) {
    EXPECT_EQ(uikit::Text(ShownPage(box), IDC_PREF_CAPTION), "Imaging Options And Preferences");
    HWND page = ShowPage(box, IDC_PREF_SHOW_HARDWARE, IDC_PREF_DEVICE_SHARED);
    EXPECT_TRUE(IsChecked(page, IDC_PREF_DEVICE_SHARED));
    EXPECT_FALSE(IsChecked(page, IDC_PREF_START_INTERFACE));
    SetCheck(page, IDC_PREF_DEVICE_SHARED, BST_UNCHECKED);
    SaveScreen(box, "hardware_changed");
    ::GetWindowRect(box, &placed);
    Click(box, IDOK);
  });
  std::vector<Bytes> expected = fields;
  expected[kDeviceSharedField] = U32(0);
  expected[kPreferencesRectField] = Rect(placed.left, placed.top, placed.right, placed.bottom);
  EXPECT_EQ(ScratchFolder::Read(FilePath()), Join(expected));
  EXPECT_EQ(folder.List().size(), 1u) << "no temporary file left";

  // The enabled modalities are what the host is told.
  RunOptions([&](HWND box) {
    HWND page = ShowPage(box, IDC_PREF_SHOW_MISC, IDC_PREF_MODALITIES);
    HWND list = ControlOrFail(page, IDC_PREF_MODALITIES);
    ASSERT_EQ(ListView_GetItemCount(list), 2);
    RECT bounds{};
    ListView_GetItemRect(list, 0, &bounds, LVIR_BOUNDS);  // IO
    ClickAt(list, {bounds.left + 8, (bounds.top + bounds.bottom) / 2});
    WaitUntil([&] { return !ListView_GetCheckState(list, 0); }, "IO unchecked");
    Click(box, IDOK);
  });
  EXPECT_EQ(Text(Api().GetSupportedModalities), "CR");
}

TEST_F(DisplayOptions, CancelChangesNothing) {
  const Bytes before = ScratchFolder::Read(FilePath());
  RunOptions([](HWND box) {
    SetCheck(ShownPage(box), IDC_PREF_APPLY_FILTERING, BST_UNCHECKED);
    HWND page = ShowPage(box, IDC_PREF_SHOW_HARDWARE, IDC_PREF_DEVICE_SHARED);
    SetCheck(page, IDC_PREF_START_INTERFACE, BST_CHECKED);
    Click(box, IDCANCEL);
  });
  EXPECT_EQ(ScratchFolder::Read(FilePath()), before);
  EXPECT_EQ(Text(Api().GetSupportedModalities), "IO; CR");
  // Nothing changed in memory either: an OK right away writes the file as it was.
  RECT placed{};
  RunOptions([&](HWND box) {
    ::GetWindowRect(box, &placed);
    Click(box, IDOK);
  });
  std::vector<Bytes> expected = fields;
  expected[kPreferencesRectField] = Rect(placed.left, placed.top, placed.right, placed.bottom);
  EXPECT_EQ(ScratchFolder::Read(FilePath()), Join(expected));
}

}  // namespace
