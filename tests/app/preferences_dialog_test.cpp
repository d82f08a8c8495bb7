// The preferences dialog and its pages as a user drives them, in this
// process: what each control changes in the settings file, and what Cancel,
// the filters button and the about box do.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SettingsBytes.h"
#include "app/AppSettings.h"
#include "app/FiltersDialogSeam.h"
#include "app/PreferencesDlg.h"
#include "app/QVAboutDlg.h"
#include "common/ScratchFolder.h"
#include "controls/KCTRLPGraphicButtonListCtrl.h"
#include "resources/PreferencesResources.h"
#include "support/KSPBackground.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/ScreenRects.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// Position of the remembered dialog rectangle among the settings file's fields, as SampleFields
// lists them before Join makes one byte string of them. The other tests index the same vector by
// bare numbers, so a field inserted into the format shifts this constant and those numbers
// together.
constexpr size_t kPreferencesRectField = 3;

// The page of the dialog that shows now.
HWND ActivePage(HWND dialog) {
  // Windows gives dialogs the class #32770, so a page is a child dialog; asking for the caption
  // control keeps any other child dialog from matching. While no page shows the result is null,
  // which is why callers poll this function.
  return Find(Match::ChildOf(dialog).Class("#32770").Visible().Where(
      [](HWND page) { return ::GetDlgItem(page, IDC_PREF_CAPTION) != nullptr; }, "a shown page"));
}

// The page that the button shows; the hardware page has no heading, so the
// wait is for the page to hold its caption and to differ from the one before
// unless it was already shown.
HWND ShowPage(HWND dialog, int button) {
  // One control that tells the wanted page from the other two. A button that is neither imaging
  // nor hardware is taken for the miscellaneous page.
  const int marker = button == IDC_PREF_SHOW_IMAGING   ? IDC_PREF_CAPTURE_DEPTH
                     : button == IDC_PREF_SHOW_HARDWARE ? IDC_PREF_DEVICE_SHARED
                                                        : IDC_PREF_MODALITIES;
  Click(dialog, button);
  HWND page = nullptr;
  // The page is looked up anew on each poll, and its marker is tested only when a page was found.
  // Without the marker, the page that was up before the click would satisfy the wait at once. The
  // value returned is the page of the last poll.
  WaitUntil([&] { return (page = ActivePage(dialog)) != nullptr && ::GetDlgItem(page, marker) != nullptr; },
            "the page");
  return page;
}

// Turns a window's rectangle into the file's form, so that a measured position can be put in the
// expected fields and compared byte for byte.
Bytes RectBytes(const RECT& r) { return Rect(r.left, r.top, r.right, r.bottom); }

// Clicks the check box of a row of the modality list.
void ToggleModality(HWND page, const std::string& code) {
  HWND list = ControlOrFail(page, IDC_PREF_MODALITIES);
  for (int item = 0; item < ListView_GetItemCount(list); ++item) {
    char text[64] = {};
    ListView_GetItemText(list, item, 0, text, sizeof text);
    // The whole text of the first column must match, so "PX" does not match a longer code that
    // begins with it.
    if (code != text) continue;
    RECT bounds{};
    ListView_GetItemRect(list, item, &bounds, LVIR_BOUNDS);
    // Read ahead of the click, because the wait below knows the click arrived only by the state
    // differing from this one.
    const BOOL before = ListView_GetCheckState(list, item);
    // The check box is aimed at 8 pixels inside the row's left edge and halfway down: a row from
    // 20 to 38 is clicked at y 29.
    ClickAt(list, {bounds.left + 8, (bounds.top + bounds.bottom) / 2});
    WaitUntil([&] { return ListView_GetCheckState(list, item) != before; }, "the row's check");
    return;
  }
  // Reached only when no row carries the code. The failure is recorded and the test goes on, so
  // the caller's drive still gets to close its dialog.
  ADD_FAILURE() << "no row " << code;
}

// Gives each test a settings file of its own and loads it into the global TheAppSettings, which
// the dialog reads and changes. A test prepares fields, calls UseFile, lets Run open the dialog
// and act on it, and then compares both the file's bytes and the global. Since the global outlives
// the test, TearDown loads default values into it again.
class PreferencesDialog : public ::testing::Test {
protected:
  void SetUp() override {
    // The bitmap manager is shared by the whole process, so the background is added only by the
    // first test that finds none.
    if (!CKSPBackgroundBitmapManager::FindBackground(1, 0))
      CKSPBackgroundBitmapManager::AddBackground(1, 0)->SetBitmap(136);
    // Folder and name decide which file Load reads, so both are set before UseFile. The name
    // "Clinic" gives the file name that FilePath spells out.
    TheAppSettings.storageFolder = folder.Path().c_str();
    TheAppSettings.storageName = "Clinic";
    UseFile(Join(SampleFields()));
  }
  void TearDown() override {
    // A test may have left its own runner in place; null brings back the module's filters dialog.
    SetFiltersDialogRunner(nullptr);
    ScratchFolder defaults;
    // The defaults are loaded from a real file in a second folder, named after the storage name
    // "d". Only after Load are the folder and the name emptied, or Load would not find this file.
    ScratchFolder::Write(defaults.File("d_Sevrin_QVDLL.DAT"), Join(DefaultFields()));
    TheAppSettings.storageFolder = defaults.Path().c_str();
    TheAppSettings.storageName = "d";
    TheAppSettings.Load();
    TheAppSettings.storageFolder.Empty();
    TheAppSettings.storageName.Empty();
  }
  void UseFile(const Bytes& bytes) {
    // The file is written first and loaded second, so the file and TheAppSettings agree when a
    // dialog opens.
    ScratchFolder::Write(FilePath(), bytes);
    TheAppSettings.Load();
  }
  std::string FilePath() const { return folder.File("Clinic_Sevrin_QVDLL.DAT"); }
  Bytes FileBytes() const { return ScratchFolder::Read(FilePath()); }

  // Opens the dialog, lets drive act on it, and gives the dialog's result;
  // rect gets the window's last rectangle.
  INT_PTR Run(const std::function<void(HWND)>& drive, RECT* rect = nullptr) {
    CPreferencesDlg dialog;
    // No test expects this value, so a DoModal that never gave its result cannot pass for IDOK or
    // IDCANCEL.
    INT_PTR result = -2;
    RunWhileModal([&] { result = dialog.DoModal(); },
                  [&](HWND box) {
                    // The title can match before a page is up, and the drives call ActivePage at
                    // once, so they are held back until there is one.
                    WaitUntil([&] { return ActivePage(box) != nullptr; }, "the first page");
                    // Measured once, before drive acts: a move that drive makes is not in it.
                    // Tests that compare it with the saved rectangle leave the window where it
                    // opened.
                    if (rect) ::GetWindowRect(box, rect);
                    drive(box);
                  },
                  Match::Dialog().Title("Options And Preferences"));
    return result;
  }

  ScratchFolder folder;
};

TEST_F(PreferencesDialog, FirstOpensOverItsMonitorOnTheImagingPageAndCancelKeepsEverything) {
  std::vector<Bytes> fields = SampleFields();
  // An empty rectangle stands for none remembered, which sends the dialog to the whole monitor.
  // The sample's own rectangle would be used otherwise.
  fields[kPreferencesRectField] = Rect(0, 0, 0, 0);
  UseFile(Join(fields));
  RECT placed{}, monitor{};
  const Bytes before = FileBytes();
  EXPECT_EQ(Run(
                [&](HWND box) {
                  GetWindowMonitorRect(&monitor, box);
                  HWND page = ActivePage(box);
                  EXPECT_EQ(Text(page, IDC_PREF_CAPTION), "Imaging Options And Preferences");
                  EXPECT_EQ(Items(page, IDC_PREF_CAPTURE_DEPTH),
                            (std::vector<std::string>{"8-bit capture", "16-bit capture"}));
                  // The item's index runs against the stored value: depth 1 is item 0 and depth 0
                  // is item 1.
                  EXPECT_EQ(Selection(page, IDC_PREF_CAPTURE_DEPTH), 0) << "captureDepth 1 is 8-bit capture";
                  EXPECT_TRUE(IsChecked(page, IDC_PREF_APPLY_FILTERING) == false);
                  SaveScreen(box, "imaging");
                  // One setting is changed on each of the three pages before Cancel, so the test
                  // also covers changes made on pages that no longer show.
                  SetCheck(page, IDC_PREF_APPLY_FILTERING, BST_CHECKED);
                  page = ShowPage(box, IDC_PREF_SHOW_HARDWARE);
                  EXPECT_EQ(Text(page, IDC_PREF_CAPTION), "Hardware Options And Preferences");
                  SetCheck(page, IDC_PREF_DEVICE_SHARED, BST_CHECKED);
                  SaveScreen(box, "hardware");
                  page = ShowPage(box, IDC_PREF_SHOW_MISC);
                  EXPECT_EQ(Text(page, IDC_PREF_CAPTION), "Miscellaneous Settings And Preferences");
                  EXPECT_EQ(Items(page, IDC_PREF_CAPTURE_MOTIF),
                            (std::vector<std::string>{"Single captures only", "Progression captures only",
                                                      "Both single and progression captures"}));
                  // Motif 2 is stored in the sample and is item 1 here, as 1 is item 0; the last
                  // item, for both kinds, is stored as -1.
                  EXPECT_EQ(Selection(page, IDC_PREF_CAPTURE_MOTIF), 1);
                  EXPECT_EQ(ItemText(page, IDC_PREF_PREVIEW_SECONDS, Selection(page, IDC_PREF_PREVIEW_SECONDS)),
                            "Display for 9 seconds");
                  SaveScreen(box, "misc");
                  Select(page, IDC_PREF_CAPTURE_MOTIF, 0);
                  Click(box, IDCANCEL);
                },
                &placed),
            IDCANCEL);
  EXPECT_TRUE(EqualRect(&placed, &monitor)) << "no remembered rectangle: the whole monitor";
  // The whole file is compared, so a write of any field by Cancel would show, the rectangle
  // included.
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(TheAppSettings.applyImageFiltering, 0u);
  EXPECT_EQ(TheAppSettings.deviceShared, 0u);
  EXPECT_EQ(TheAppSettings.ioCaptureMotif, 2);
  EXPECT_TRUE(IsRectEmpty(&TheAppSettings.preferencesDlgRect)) << "Cancel remembers no rectangle";
}

// One row of the table below: the page to open, the action on it, and the one field of the file
// that the action may change, with the bytes it must then hold.
struct ControlCase {
  const char* what;
  int pageButton;
  std::function<void(HWND page)> act;
  size_t field;
  Bytes stored;
};

TEST_F(PreferencesDialog, EachControlChangesTheSettingItNamesAndOkSavesTheFile) {
  // An empty remembered rectangle, so that the dialog opens on the monitor.
  std::vector<Bytes> sample = SampleFields();
  sample[kPreferencesRectField] = Rect(0, 0, 0, 0);
  // Every OK writes the list's checks back as 0 or 1: IO's stored 7 becomes 1.
  sample[15] = U32(3) + Modality("PX", 1) + Modality("CR", 0) + Modality("IO", 1);
  const auto select = [](int id, const std::string& text) {
    // The values are captured by copy, because the returned function runs long after this call and
    // its arguments are gone.
    return [=](HWND page) { SelectText(page, id, text); };
  };
  const auto check = [](int id, int state) { return [=](HWND page) { SetCheck(page, id, state); }; };
  // Each row sets a value that differs from the sample's, so a control with no effect fails. The
  // stored value is not always the item's index: "16-bit capture" is item 1 but stores 0, and
  // "both motifs" is item 2 but stores -1, written as the unsigned 0xFFFFFFFF.
  const ControlCase cases[] = {
      {"apply filtering", IDC_PREF_SHOW_IMAGING, check(IDC_PREF_APPLY_FILTERING, BST_CHECKED), 7, U32(1)},
      {"16-bit capture", IDC_PREF_SHOW_IMAGING, select(IDC_PREF_CAPTURE_DEPTH, "16-bit capture"), 14, U32(0)},
      {"device shared", IDC_PREF_SHOW_HARDWARE, check(IDC_PREF_DEVICE_SHARED, BST_CHECKED), 18, U32(1)},
      {"start at startup", IDC_PREF_SHOW_HARDWARE, check(IDC_PREF_START_INTERFACE, BST_CHECKED), 19, U32(1)},
      {"audible indicators", IDC_PREF_SHOW_MISC, check(IDC_PREF_AUDIBLE, BST_CHECKED), 8, U32(1)},
      {"no preview", IDC_PREF_SHOW_MISC, check(IDC_PREF_SHOW_PREVIEW, BST_UNCHECKED), 22, U32(0)},
      {"not saved as you go", IDC_PREF_SHOW_MISC, check(IDC_PREF_SAVE_AS_YOU_GO, BST_UNCHECKED), 24, U32(0)},
      {"layouts", IDC_PREF_SHOW_MISC, check(IDC_PREF_SHOW_LAYOUTS, BST_CHECKED), 20, U32(1)},
      {"combined selection", IDC_PREF_SHOW_MISC, check(IDC_PREF_COMBINED_SELECTION, BST_CHECKED), 21, U32(1)},
      {"single captures", IDC_PREF_SHOW_MISC, select(IDC_PREF_CAPTURE_MOTIF, "Single captures only"), 10, U32(1)},
      {"both motifs", IDC_PREF_SHOW_MISC, select(IDC_PREF_CAPTURE_MOTIF, "Both single and progression captures"),
       10, U32(uint32_t(-1))},
      {"until dismissed", IDC_PREF_SHOW_MISC, select(IDC_PREF_PREVIEW_SECONDS, "Display Until Dismissed"), 23,
       U32(0)},
      {"three seconds", IDC_PREF_SHOW_MISC, select(IDC_PREF_PREVIEW_SECONDS, "Display for 3 seconds"), 23, U32(3)},
      {"CR enabled", IDC_PREF_SHOW_MISC, [](HWND page) { ToggleModality(page, "CR"); }, 15,
       U32(3) + Modality("PX", 1) + Modality("CR", 1) + Modality("IO", 1)},
      {"PX disabled", IDC_PREF_SHOW_MISC, [](HWND page) { ToggleModality(page, "PX"); }, 15,
       U32(3) + Modality("PX", 0) + Modality("CR", 0) + Modality("IO", 1)},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same file again; otherwise the previous case's change would turn
    // up as a second difference.
    UseFile(Join(sample));
    RECT placed{};
    EXPECT_EQ(Run(
                  [&](HWND box) {
                    c.act(ShowPage(box, c.pageButton));
                    Click(box, IDOK);
                  },
                  &placed),
              IDOK);
    std::vector<Bytes> expected = sample;
    // The expected file is the sample with two replacements: the case's own field, and the
    // rectangle, which OK saves each time. Comparing all bytes also catches a control that touches
    // a neighbour's setting.
    expected[c.field] = c.stored;
    expected[kPreferencesRectField] = RectBytes(placed);
    EXPECT_EQ(FileBytes(), Join(expected));
  }
}

TEST_F(PreferencesDialog, ReopensWhereOkLeftIt) {
  RECT first{}, second{};
  // Asserted rather than expected, since the second opening means nothing unless OK saved the
  // first position.
  ASSERT_EQ(Run(
                [](HWND box) {
                  ::SetWindowPos(box, nullptr, 40, 30, 900, 700, SWP_NOZORDER);
                  Click(box, IDOK);
                }),
            IDOK);
  EXPECT_EQ(Run([&](HWND box) { Click(box, IDCANCEL); }, &second), IDCANCEL);
  // Taken after the second run. That run ended with Cancel, which stores no rectangle, so this is
  // still the one OK left, and it must equal where the second dialog opened.
  first = TheAppSettings.preferencesDlgRect;
  EXPECT_EQ(first.left, 40);
  EXPECT_EQ(first.right - first.left, 900);
  EXPECT_TRUE(EqualRect(&first, &second));
}

TEST_F(PreferencesDialog, OkWarnsWhenTheFileCannotBeSavedAndKeepsTheLastGoodOne) {
  const Bytes before = FileBytes();
  // A share mode of 0 refuses every other opening of the file while this handle lives, so the
  // dialog's save has to fail.
  HANDLE held = CreateFileA(FilePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Prompts prompts;
  prompts.AnswerNextBox(IDOK);
  EXPECT_EQ(Run([](HWND box) {
              SetCheck(ActivePage(box), IDC_PREF_APPLY_FILTERING, BST_CHECKED);
              Click(box, IDOK);
            }),
            IDOK);
  // Closed before FileBytes is called, because the handle keeps out readers as well as the save.
  CloseHandle(held);
  ASSERT_EQ(prompts.Boxes().size(), 1u);
  EXPECT_EQ(std::string(prompts.Boxes()[0].text.GetString()), "Unable to save the file '" + FilePath() + "'.");
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(TheAppSettings.applyImageFiltering, 1u) << "the choice holds for the session";
}

TEST_F(PreferencesDialog, OutOfRangeValuesShowTheirFallbackChoice) {
  std::vector<Bytes> fields = SampleFields();
  // The motifs with items of their own are 1, 2 and -1; 5 is none of them and shows as the last
  // item, which is both.
  fields[10] = U32(5);     // no motif of its own
  fields[14] = U32(0);     // 16-bit capture
  // The longest time shown elsewhere in these tests is 9 seconds; 11 falls back to "Display Until
  // Dismissed", whose stored value is 0.
  fields[23] = U32(11);    // no item of its own
  UseFile(Join(fields));
  RECT placed{};
  ASSERT_EQ(Run(
                [](HWND box) {
                  HWND page = ActivePage(box);
                  EXPECT_EQ(ItemText(page, IDC_PREF_CAPTURE_DEPTH, Selection(page, IDC_PREF_CAPTURE_DEPTH)),
                            "16-bit capture");
                  page = ShowPage(box, IDC_PREF_SHOW_MISC);
                  EXPECT_EQ(Selection(page, IDC_PREF_CAPTURE_MOTIF), 2);
                  EXPECT_EQ(ItemText(page, IDC_PREF_PREVIEW_SECONDS, Selection(page, IDC_PREF_PREVIEW_SECONDS)),
                            "Display Until Dismissed");
                  EXPECT_EQ(ItemCount(page, IDC_PREF_PREVIEW_SECONDS), 10);
                  Click(box, IDOK);
                },
                &placed),
            IDOK);
  // OK stores what the controls show, not what was loaded, so the file's 5 becomes -1 and its 11
  // becomes 0. The depth of 0 has an item and comes back unchanged.
  EXPECT_EQ(TheAppSettings.ioCaptureMotif, -1);
  EXPECT_EQ(TheAppSettings.previewSeconds, 0u);
  EXPECT_EQ(TheAppSettings.captureDepth, 0u);
}

TEST_F(PreferencesDialog, ControlsFollowTheBordersAndTheDialogKeepsItsFirstSize) {
  Run([](HWND box) {
    ::SetWindowPos(box, nullptr, 20, 20, 1000, 720, SWP_NOZORDER);
    // All expectations are relative to the client area, so they hold for any frame width. With a
    // client area of 980 by 680, Cancel would end at 975 and 675, and OK would end 5 pixels left
    // of where Cancel begins.
    const RECT client = ClientRect(box);
    const RECT cancel = RectInParent(Control(box, IDCANCEL)), ok = RectInParent(Control(box, IDOK));
    const RECT divider = RectInParent(Control(box, IDC_PREF_DIVIDER));
    EXPECT_EQ(cancel.right, client.right - 5);
    EXPECT_EQ(cancel.bottom, client.bottom - 5);
    EXPECT_EQ(ok.right, cancel.left - 5);
    EXPECT_EQ(ok.top, cancel.top);
    EXPECT_EQ(divider.top, 5);
    EXPECT_EQ(divider.bottom, client.bottom - 5);
    HWND page = ActivePage(box);
    // The pages sit in a window between them and the dialog, so it is the page's parent whose
    // borders are measured here.
    const RECT pages = RectInParent(::GetParent(page));
    EXPECT_EQ(pages.top, 5);
    EXPECT_EQ(pages.right, client.right - 5);
    EXPECT_EQ(pages.bottom, ok.top - 2);
    const RECT caption = RectInParent(Control(page, IDC_PREF_CAPTION)), pageRect = ClientRect(page);
    EXPECT_EQ(caption.right, pageRect.right - 5) << "the caption reaches 5 pixels short of the page's edge";
    SaveScreen(box, "resized");

    // Dragging the left edge far in moves it back to the first width.
    RECT drag = ScreenRect(box);
    // WM_SIZING carries the proposed window rectangle in screen coordinates, and the handler may
    // correct it in place. The proposal is 50 pixels wide; the checks below read the corrected
    // rectangle.
    drag.left = drag.right - 50;
    ::SendMessageA(box, WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&drag));
    EXPECT_GT(drag.right - drag.left, 50);
    EXPECT_EQ(drag.right, ScreenRect(box).right) << "the right edge stays";
    Click(box, IDCANCEL);
  });
}

// Counted on the thread that runs the dialog and polled by the drive on another, hence atomic.
std::atomic<int> filtersRuns{0};

TEST_F(PreferencesDialog, FiltersButtonRunsTheFiltersDialogAndShowsTheDepthItLeft) {
  // Stands in for the nested dialog: it changes the global depth and returns at once, so the test
  // sees only what the preferences page does afterwards.
  SetFiltersDialogRunner([]() -> INT_PTR {
    ++filtersRuns;
    TheAppSettings.captureDepth = 0;  // the filters dialog's own menu changes it at once
    return IDOK;
  });
  filtersRuns = 0;
  Run([](HWND box) {
    HWND page = ActivePage(box);
    EXPECT_EQ(Selection(page, IDC_PREF_CAPTURE_DEPTH), 0);
    Click(page, IDC_PREF_MODIFY_FILTERS);
    WaitUntil([] { return filtersRuns == 1; }, "the filters dialog run");
    // Depth 1 showed as item 0 before the click, and the runner left 0, which is item 1. The page
    // must therefore read the global again when the nested dialog returns.
    EXPECT_EQ(Selection(page, IDC_PREF_CAPTURE_DEPTH), 1) << "the depth the filters dialog left";
    Click(box, IDCANCEL);
  });
  // Cancel gives up the page's own choices but does not put back a depth that was changed
  // elsewhere while it was open.
  EXPECT_EQ(TheAppSettings.captureDepth, 0u) << "the nested dialog commits its own changes";

  // By default the button opens the module's filters dialog.
  SetFiltersDialogRunner(nullptr);
  Run([](HWND box) {
    Click(ActivePage(box), IDC_PREF_MODIFY_FILTERS);
    HWND filters = WaitFor(Match::Dialog().Title("Image Filters"));
    ASSERT_NE(filters, nullptr);
    Click(filters, IDCANCEL);
    // A modal dialog disables its owner, so the preferences can take the Cancel click only once
    // the nested window is gone.
    WaitGone(filters);
    Click(box, IDCANCEL);
  });
}

TEST_F(PreferencesDialog, AboutOpensOverThePreferencesAndClosesByItsButton) {
  Run([](HWND box) {
    Click(box, IDC_PREF_ABOUT);
    HWND about = WaitFor(Match::Dialog().Title("About"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(Text(about, IDOK), "Close This Window");
    Click(about, IDOK);
    // The nested box has to be gone first; the check after it then shows that its IDOK closed only
    // itself.
    EXPECT_TRUE(WaitGone(about));
    EXPECT_TRUE(::IsWindow(box)) << "the preferences stay";
    Click(box, IDCANCEL);
  });
}

TEST(AboutBox, ShowsTheProductVersionAndNoticesOverThePicture) {
  // This test has no fixture to add the picture for it, and it may be the first to run.
  if (!CKSPBackgroundBitmapManager::FindBackground(1, 0))
    CKSPBackgroundBitmapManager::AddBackground(1, 0)->SetBitmap(136);
  CQVAboutDlg about;
  INT_PTR result = 0;
  RunWhileModal([&] { result = about.DoModal(); },
                [](HWND box) {
                  EXPECT_TRUE(::SendMessageA(Control(box, IDC_ABOUT_PICTURE), STM_GETIMAGE, IMAGE_BITMAP, 0));
                  EXPECT_TRUE(IsVisible(box, IDC_ABOUT_ENTRIES));
                  SaveScreen(box, "about");
                  Click(box, IDOK);
                },
                Match::Dialog().Title("About"));
  EXPECT_EQ(result, IDOK);
  const CKCTRLPGraphicButtonListCtrl& list = about.m_entries;
  // Separators count as entries, so the indexes are 0 for the product, 1 for the separator, and 2
  // and 3 for the notices.
  ASSERT_EQ(list.GetEntryCount(), 4) << "three entries and a separator after the first";
  EXPECT_TRUE(list.GetEntry(1)->IsSeparator());
  const std::string product = list.GetEntry(0)->caption.GetString();
  // rfind limited to position 0 asks whether the caption begins with this text, without searching
  // the rest.
  EXPECT_EQ(product.rfind("Sevrin Digital X-ray\n", 0), 0u) << product;
  EXPECT_NE(product.find("1.0.0.0"), std::string::npos) << product;
  EXPECT_EQ(list.GetEntry(0)->captionColor, 0xFF0000u);
  EXPECT_EQ(list.GetEntry(2)->helpColor, 0x000080u);
  EXPECT_EQ(std::string(list.GetEntry(3)->caption.GetString()), "TRADEMARKS");
  for (int i : {0, 2, 3}) EXPECT_TRUE(list.GetEntry(i)->bitmap) << i;
}

// A host whose translation of the seconds format holds other conversions.
void __stdcall HostileSeconds(const char* text, char* out, UINT size) {
  // Only the seconds format is replaced; every other text passes unchanged. Used with one number,
  // the replacement would make printf take arguments that were never given, and %n would even
  // write through one.
  const char* result = std::strcmp(text, "Display for %lu seconds") == 0 ? "%s%s%n" : text;
  std::strncpy(out, result, size - 1);
}

TEST_F(PreferencesDialog, TranslatedSecondsFormatWithOtherConversionsIsNotUsed) {
  TheTextTranslator.SetCallback(HostileSeconds);
  Run([](HWND box) {
    HWND page = ShowPage(box, IDC_PREF_SHOW_MISC);
    // Item 1 with its number filled in shows that the built-in format was used in place of the
    // translated one.
    EXPECT_EQ(ItemText(page, IDC_PREF_PREVIEW_SECONDS, 1), "Display for 2 seconds");
    Click(box, IDCANCEL);
  });
  // The translator is global, so the callback is taken out again before another test opens a
  // dialog.
  TheTextTranslator.SetCallback(nullptr);
}

}  // namespace
