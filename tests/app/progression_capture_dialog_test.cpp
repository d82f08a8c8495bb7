// The progression capture window with the simulated scanner: Start captures
// entry after entry, Take/Retake one entry, Done asks its questions and
// hands the images over, a continuous entry keeps capturing, the layout
// shows existing images, image commands change the dataset, and an endo
// series starts from a copy of its base image.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SelectionDialogFixture.h"
#include "app/AppSettings.h"
#include "app/CaptureDialogs.h"
#include "app/CaptureFlow.h"
#include "app/CaptureInterface.h"
#include "app/CaptureParameters.h"
#include "app/CapturedImageList.h"
#include "app/HostCallbacks.h"
#include "app/ProgramGlobals.h"
#include "app/ProgressionCaptureDlg.h"
#include "dicom/CapturedImageDataset.h"
#include "dicom/CodedEntries.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxElementHelpers.h"
#include "dsd/DsdIds.h"
#include "imaging/KIPImage.h"
#include "imaging/PackedDIB.h"
#include "resources/MultiShotResources.h"
#include "resources/ProgressionCaptureResources.h"
#include "resources/SelectionResources.h"
#include "scanner/CaptureTiming.h"
#include "scanner/CaptureWorkflowHooks.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// Teeth are bits of a 64-bit mask, and each constant has a single bit: 8, 6 and 1. Three different
// bits let the tests tell which entry an image was captured for.
constexpr std::uint64_t kIncisor = 0x100, kCanine = 0x40, kMolar = 0x2;

Match ProgressionWindow() { return Match::Dialog().Title("Progression Capture"); }
Match ShotsWindow() { return Match::Dialog().Title("Multiple Shot Definition"); }

// What the drive thread reads of the dialog, read on the dialog's thread.
template <class Result>
Result On(HWND window, const std::function<Result()>& read) {
  // Starts as an empty value, so the result type needs a default constructor, and false, 0 or an
  // empty text comes back if read never ran.
  Result result{};
  // The lambda refers to locals of this call, so the call has to finish on the other thread before
  // this function returns. Reading the dialog's members directly from the drive thread would race
  // with its message handlers.
  RunOnWindowThread(window, [&] { result = read(); });
  return result;
}

// Gives the entry with the command's id, or null when the list has none. The pointer leads into
// the list itself, so callers look it up and use it inside one call on the dialog's thread.
const KCTRLPGraphicButtonListEntry* FindCommand(CKCTRLPGraphicButtonListCtrl& list, UINT id) {
  for (int i = 0; i < list.GetEntryCount(); ++i)
    if (list.GetEntry(i)->id == id) return list.GetEntry(i);
  return nullptr;
}

bool CommandEnabled(HWND window, CProgressionCaptureDlg& dialog, UINT id) {
  return On<bool>(window, [&] {
    const KCTRLPGraphicButtonListEntry* entry = FindCommand(dialog.m_buttonList, id);
    // A command that is not in the list counts as disabled. An expected "disabled" is therefore
    // also met by a command that was never added.
    return entry && entry->enabled;
  });
}

// A click on the command's entry of the button list, as a user makes it.
void ClickCommand(HWND window, CProgressionCaptureDlg& dialog, UINT id) {
  RECT rect{};
  // The rectangle is copied out on the dialog's thread, and the click is made from the calling
  // thread afterwards. An entry that is disabled or not laid out yet has nothing to hit and is
  // reported as not found.
  const bool found = On<bool>(window, [&] {
    const KCTRLPGraphicButtonListEntry* entry = FindCommand(dialog.m_buttonList, id);
    if (!entry || !entry->enabled || ::IsRectEmpty(&entry->itemRect)) return false;
    rect = entry->itemRect;
    return true;
  });
  // The assertion leaves only this helper; the drive that called it goes on to its next step.
  ASSERT_TRUE(found) << "command " << id << " is not there to click";
  ClickAt(dialog.m_buttonList.m_hWnd, Centre(rect));
}

// Counts entries that have an image, not images. A retake adds an image to an entry already
// counted, so this number stays and cannot be used to wait for one.
int ImagesInStrip(HWND window, CProgressionCaptureDlg& dialog) {
  return On<int>(window, [&] { return dialog.m_strip.CountEntriesWithImages(); });
}

// True before a capture has begun as well as after it ended, so the waits below pair it with a
// count of images.
bool Idle(HWND window, CProgressionCaptureDlg& dialog) {
  return !On<bool>(window, [&] { return dialog.IsCaptureRunning() != 0; });
}

// Shared by the whole file; the fixture's SetUp sets it to 0 and installs the hook that raises it.
int leaveCalls = 0;
uint32_t CountLeave(uint32_t) { return ++leaveCalls; }

// Keeps the addresses the host's cache was told to forget. The tests only count them, since the
// images may be deleted by then.
std::vector<CKxDicomImageWrapper*> deletedFromCache;
void __stdcall RecordCacheDelete(CKxDicomImageWrapper* image) { deletedFromCache.push_back(image); }

int savedAsYouGo = 0;
// Counts the call and returns 1, which tells the dialog that the host has stored the image.
BYTE __stdcall AcceptSaveAsYouGo(CKxDicomImageWrapper*) { return ++savedAsYouGo, 1; }

// A 24-bit packed DIB of a size, as the scanner hands one over.
HGLOBAL MakeDib(int width, int height) {
  CKIPImage image;
  // A failure here is recorded without ending the function, because a function with a return value
  // cannot use ASSERT.
  EXPECT_TRUE(image.Create("base", width, height, 96, 96, 24));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.SetPixelColorRef(x, y, RGB(x * 4, y * 4, 128));
  // The caller gets the global memory block and has to free it, as AddExistingImage does.
  return image.CreatePackedDIB(nullptr, 0);
}

// Runs the real dialog against the simulated scanner. SetUp puts the process-wide state (settings,
// image lists, callbacks, scanner script) into a known condition and TearDown undoes it, because
// every one of these outlives a test. A test writes a progression file, names it in the dialog and
// calls Run; its drive acts on the window from another thread and reads the dialog through On or
// RunOnWindowThread. Captured images are looked at in CapturedImageList once the dialog has
// closed.
class ProgressionCaptureDialog : public SelectionDialogTest {
protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so what it provides is there for
    // everything below.
    SelectionDialogTest::SetUp();
    // Without the progression-open hook the scanner is let go after each
    // exposure, so that the simulated operator puts in a plate for each.
    SetCaptureWorkflowHooks(nullptr);
    std::memset(&CaptureParametersCopy, 0, sizeof CaptureParametersCopy);
    // The structure is zeroed and then given its own size before the modality is filled in, so no
    // value of an earlier test is left in it.
    CaptureParametersCopy.cbSize = sizeof CaptureParametersCopy;
    std::strcpy(CaptureParametersCopy.modality, "IO");
    // Asks the simulated scanner for images of 64 by 48. Tests may replace the script after SetUp,
    // and the next exposure follows the new one, although the capture interface already exists.
    SetEnvironmentVariableA(dsd::kScriptVariable, "width=64;height=48;plate=50");
    ASSERT_TRUE(CreateCaptureInterface());
    // With layouts off the dialog uses the strip, and with the preview and saving as you go off a
    // capture needs no further answer. Tests that want one of these switch it on themselves.
    TheAppSettings.showLayouts = 0;
    TheAppSettings.showPreview = 0;
    TheAppSettings.saveAsYouGo = 0;
    // An empty rectangle means no place is remembered, so a test can tell afterwards that the
    // dialog stored one.
    TheAppSettings.progressionCaptureDlgRect = {};
    // The captured images belong to their list and are deleted with it. The existing series only
    // borrows its wrappers, which m_existing owns, so that list is emptied without deleting.
    CapturedImageList.DeleteAll();
    ExistingSeriesList.RemoveAllWithoutDeleting();
    // Set to 0 before the hook is installed, so only leaves of this test are counted.
    leaveCalls = 0;
    ProgressionActiveNotifier::SetLeaveHook(&CountLeave, 0);
  }
  void TearDown() override {
    // The hook and the callbacks are removed before the lists are cleared, so clearing cannot call
    // into the recorders of this file.
    ProgressionActiveNotifier::SetLeaveHook(nullptr, 0);
    HostSafetyCacheDeleteCallback = nullptr;
    HostSaveAsYouGoCallback = nullptr;
    CapturedImageList.DeleteAll();
    // The fixture deletes the wrappers itself, and the list drops its pointers right after,
    // without deleting them a second time.
    for (CKxDicomImageWrapper* wrapper : m_existing) delete wrapper;
    ExistingSeriesList.RemoveAllWithoutDeleting();
    SetEnvironmentVariableA(dsd::kScriptVariable, nullptr);
    SetCaptureWorkflowHooks(nullptr);
    SelectionDialogTest::TearDown();
  }
  // One scanner window for the suite, as the module keeps one.
  static void TearDownTestSuite() { DestroyCaptureInterface(); }

  // Writes a progression file and gives its path. The second text is what the dialog shows as the
  // name, and the third begins its description.
  std::string Progression(std::vector<_KSPToothProgressionEntry> entries) {
    return Write({"Capture", "Three Shots", "Front and sides", std::move(entries)});
  }

  // Runs the dialog on this thread while drive acts on it; its result.
  INT_PTR Run(CProgressionCaptureDlg& dialog, const std::function<void(HWND)>& drive) {
    // Neither IDOK nor IDCANCEL, so a dialog that never returned matches no expectation.
    INT_PTR result = 0;
    RunWhileModal([&] { result = dialog.DoModal(); }, drive, ProgressionWindow());
    return result;
  }

  // A wrapper of the existing series, captured for the teeth.
  CKxDicomImageWrapper* AddExistingImage(std::uint64_t permanent, const char* imageType = nullptr) {
    // A temporary list, because AddCapturedImage puts what it makes into a list. The wrapper is
    // moved on from there to the existing series.
    CKxDicomImageWrapperList made;
    HGLOBAL dib = MakeDib(40, 30);
    // The mask is narrowed to 32 bits here, so the helper suits only teeth up to bit 31;
    // 0x80000000 is the highest that still passes.
    AddCapturedImage(&made, dib, static_cast<uint32_t>(permanent), 0, 0, 0, "Earlier", nullptr);
    GlobalFree(dib);
    EXPECT_EQ(made.GetCount(), 1);
    CKxDicomImageWrapper* wrapper = made.GetAt(0);
    // Takes the wrapper out before the temporary list goes out of scope, so that m_existing is its
    // one owner.
    made.RemoveAllWithoutDeleting();
    // The DICOM Image Type element, replaced only when the test gives a value; otherwise the one
    // set by the capture stays.
    if (imageType) wrapper->SetElementText(0x00080008, imageType, false);
    wrapper->LoadImages(nullptr);
    // The dialog reads ExistingSeriesList, while m_existing is what TearDown deletes from. The
    // wrapper has to be in both: without the second it would leak.
    ExistingSeriesList.Add(wrapper);
    m_existing.push_back(wrapper);
    return wrapper;
  }

  // Holds a shortened capture timing for as long as the test's fixture lives, its destructor
  // ending it after TearDown.
  CaptureTimingScope m_timing{20};
  std::vector<CKxDicomImageWrapper*> m_existing;
};

std::uint64_t PermanentTeethOf(int index) {
  // The teeth are read back from the finished dataset, so a check covers the whole way from the
  // progression's entry to the stored image.
  return GetTeethFromDataset(CapturedImageList.GetAt(index)->m_dataset).permanentMask;
}

// Strip mode ------------------------------------------------------------------

TEST_F(ProgressionCaptureDialog, StartCapturesEveryEntryInTurnAndDoneHandsTheImagesOver) {
  CProgressionCaptureDlg dialog;
  dialog.m_strProgressionFile = Progression({TeethEntry(kIncisor, 0), TeethEntry(kCanine, 0), TeethEntry(kMolar, 0)}).c_str();
  const INT_PTR result = Run(dialog, [&](HWND window) {
    // Lets the window finish opening and laying itself out, so that the button entries have
    // rectangles to click.
    Settle(window);
    EXPECT_TRUE(ProgressionActiveNotifier::IsActive());
    // Strip and layout view both exist as windows and only one is shown; showLayouts is 0 here, so
    // it is the strip.
    EXPECT_TRUE(IsWindowVisible(dialog.m_strip.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(dialog.m_layoutView.m_hWnd));
    EXPECT_EQ(On<CString>(window, [&] {
                CString text;
                dialog.m_nameLabel.GetText(text);
                return text;
              }),
              "Three Shots");
    const CString description = On<CString>(window, [&] {
      CString text;
      dialog.m_descriptionLabel.GetText(text);
      return text;
    });
    // The file's own description comes first. The dialog adds the number of entries and the
    // dentition, which is adult because no entry has a primary tooth.
    EXPECT_EQ(description, "Front and sides\nProgression contains 3 entries\nAdult dentition specification only");
    EXPECT_FALSE(CommandEnabled(window, dialog, IDC_PROGRESSION_STOP));
    EXPECT_FALSE(CommandEnabled(window, dialog, ID_PROGRESSION_ROTATE)) << "no image yet";
    SaveScreen(window, "before");
    ClickCommand(window, dialog, IDC_PROGRESSION_START);
    // Both halves are needed: Idle is already true before Start takes effect, and the third image
    // alone does not say that the exposure has ended and Done is enabled again.
    ASSERT_TRUE(WaitUntil([&] { return ImagesInStrip(window, dialog) == 3 && Idle(window, dialog); },
                          "every entry captured"));
    Settle(window);
    SaveScreen(window, "after");
    // The selection advances with each capture, from 0 to 2, and does not go past the end or back
    // to the start.
    EXPECT_EQ(On<int>(window, [&] { return dialog.m_strip.GetCurrentEntryIndex(); }), 2) << "the sequence ends on the last";
    EXPECT_TRUE(CommandEnabled(window, dialog, ID_PROGRESSION_ROTATE));
    EXPECT_TRUE(CommandEnabled(window, dialog, IDC_PROGRESSION_START));
    // No answer is queued, because with an image in all three entries Done must close the dialog
    // without asking.
    Prompts prompts;  // no question: every entry has its image
    ClickCommand(window, dialog, IDC_PROGRESSION_DONE);
  });
  EXPECT_EQ(result, IDOK);
  // The images are handed over in the order of the entries, which the next three checks rely on.
  ASSERT_EQ(CapturedImageList.GetCount(), 3);
  EXPECT_EQ(PermanentTeethOf(0), kIncisor);
  EXPECT_EQ(PermanentTeethOf(1), kCanine);
  EXPECT_EQ(PermanentTeethOf(2), kMolar);
  // Done moves the wrappers from the dialog's list to the global one. If both kept them, they
  // would be deleted twice.
  EXPECT_EQ(dialog.m_images.GetCount(), 0) << "the list owns them now";
  EXPECT_FALSE(ProgressionActiveNotifier::IsActive());
  // The notifier is entered once when the dialog opens, so its leave hook has to run exactly once
  // too.
  EXPECT_EQ(leaveCalls, 1) << "a shared scanner is let go";
  EXPECT_FALSE(::IsRectEmpty(&TheAppSettings.progressionCaptureDlgRect)) << "the window's place is kept";
}

TEST_F(ProgressionCaptureDialog, DoneAsksBeforeEndingWithoutImagesOrWithEntriesLeft) {
  // Enter and Escape are Done too.
  CProgressionCaptureDlg empty;
  // A file that cannot be read leaves a dialog without entries, which still opens, rather than one
  // that ends at the start.
  empty.m_strProgressionFile = WriteUnreadable("Broken").c_str();
  EXPECT_EQ(Run(empty,
                [&](HWND window) {
                  Settle(window);
                  SaveScreen(window, "empty");
                  Prompts prompts;
                  // The answers are used in order: No to the first question keeps the dialog open,
                  // and Yes to the second ends it.
                  prompts.AnswerNextBox(IDNO).AnswerNextBox(IDYES);
                  PressKeyAtFocus(window, VK_ESCAPE);
                  ASSERT_TRUE(prompts.WaitForBoxes(1));
                  EXPECT_EQ(prompts.Boxes()[0].caption, "No Images Have Been Acquired");
                  // Waits until the answered box is gone and the dialog has the focus again, since
                  // the next key goes to whatever window has it.
                  Settle(window);
                  EXPECT_TRUE(IsWindowVisible(window)) << "No goes back to the dialog";
                  PressKeyAtFocus(window, VK_RETURN);
                  ASSERT_TRUE(prompts.WaitForBoxes(2));
                }),
            IDCANCEL);
  // IDCANCEL is also the result of a dialog that could not start. This flag tells the two apart,
  // and here the user ended it.
  EXPECT_TRUE(empty.m_endedAtStart == false);

  CProgressionCaptureDlg partly;
  partly.m_strProgressionFile = Progression({TeethEntry(kIncisor, 0), TeethEntry(kCanine, 0)}).c_str();
  EXPECT_EQ(Run(partly,
                [&](HWND window) {
                  Settle(window);
                  ClickCommand(window, partly, IDC_PROGRESSION_TAKE);
                  ASSERT_TRUE(WaitUntil([&] { return ImagesInStrip(window, partly) == 1 && Idle(window, partly); },
                                        "the one entry taken"));
                  // Take does not move to the next entry as Start does, so the second click
                  // exposes entry 0 again and makes a retake.
                  ClickCommand(window, partly, IDC_PROGRESSION_TAKE);
                  ASSERT_TRUE(WaitUntil(
                      [&] {
                        // The number of entries with images stays at 1 during a retake, so the
                        // wait asks how many images entry 0 holds.
                        return Idle(window, partly) && On<int>(window, [&] {
                                 CArray<CKIPImage*> images;
                                 return partly.m_strip.GetImages(0, images);
                               }) == 2;
                      },
                      "the entry retaken"));
                  Prompts prompts;
                  // No leaves the dialog as it was, and the second click on Done brings the same
                  // question again for the Yes.
                  prompts.AnswerNextBox(IDNO).AnswerNextBox(IDYES);
                  ClickCommand(window, partly, IDC_PROGRESSION_DONE);
                  ASSERT_TRUE(prompts.WaitForBoxes(1));
                  EXPECT_EQ(prompts.Boxes()[0].caption, "Not All Entries Have Images");
                  ClickCommand(window, partly, IDC_PROGRESSION_DONE);
                  ASSERT_TRUE(prompts.WaitForBoxes(2));
                }),
            IDOK);
  // Both images are handed over, the older one first. Only the older one is marked retaken; the
  // newest is the one that counts.
  ASSERT_EQ(CapturedImageList.GetCount(), 2) << "the take and the retake";
  EXPECT_TRUE(IsRetakenImage(CapturedImageList.GetAt(0)->m_dataset)) << "the image behind the retake";
  EXPECT_FALSE(IsRetakenImage(CapturedImageList.GetAt(1)->m_dataset));
}

TEST_F(ProgressionCaptureDialog, AContinuousEntryStaysCurrentAndItsMiddleImagesAreGhosted) {
  TheAppSettings.showLayouts = 1;  // continuous entries always use the strip
  // Continuous shots take the teeth of the image before them.
  _KSPToothProgressionEntry continuous = TeethEntry(kMolar, 0);
  // Given the molar on purpose: the check for the incisor below then proves that the teeth come
  // from the image before and not from this entry.
  continuous.captureType = CaptureContinuous;
  CProgressionCaptureDlg dialog;
  dialog.m_strProgressionFile = Progression({TeethEntry(kIncisor, 0), continuous}).c_str();
  int captured = 0;
  EXPECT_EQ(Run(dialog,
                [&](HWND window) {
                  Settle(window);
                  EXPECT_TRUE(IsWindowVisible(dialog.m_strip.m_hWnd));
                  // Exposes the current entry once and waits for the given number of entries with
                  // images. It works for the continuous entry too, because each of its shots gets
                  // an entry of its own.
                  auto take = [&](int images) {
                    ClickCommand(window, dialog, IDC_PROGRESSION_TAKE);
                    ASSERT_TRUE(WaitUntil([&] { return ImagesInStrip(window, dialog) == images && Idle(window, dialog); },
                                          "a take"));
                  };
                  take(1);
                  // A single take leaves the first entry current, so the test moves to the
                  // continuous one itself.
                  RunOnWindowThread(window, [&] { dialog.m_strip.SetCurrentEntry(1, true); });
                  for (int images = 2; images <= 4; ++images) take(images);
                  Settle(window);
                  SaveScreen(window, "after");
                  // Four: one for the incisor and three from the continuous entry.
                  captured = ImagesInStrip(window, dialog);
                  RunOnWindowThread(window, [&] {
                    const int count = dialog.m_progression.m_entries.GetSize();
                    // The file gave 2 entries and the three continuous shots inserted 3 more, so
                    // there are 5 for 4 images. The extra one is the continuous entry, still
                    // waiting for its next shot.
                    EXPECT_EQ(count, captured + 1) << "one entry inserted per exposure";
                    for (int i = 0; i + 1 < count; ++i) {
                      // Every inserted entry is an ordinary one for fixed teeth, so a later retake
                      // of it does not start another continuous run.
                      EXPECT_EQ(dialog.m_progression.m_entries[i].captureType, CaptureForGivenTeeth);
                      EXPECT_EQ(dialog.m_progression.m_entries[i].teeth.permanentMask, kIncisor);
                    }
                    // New entries go in before the continuous one, which moves down and stays both
                    // last and current.
                    EXPECT_EQ(dialog.m_strip.GetCurrentEntryIndex(), count - 1) << "the continuous entry";
                    EXPECT_EQ(dialog.m_strip.GetEntryCount(), count);
                  });
                  Prompts prompts;  // continuous entries need no image of their own
                  ClickCommand(window, dialog, IDC_PROGRESSION_DONE);
                }),
            IDOK);
  ASSERT_EQ(CapturedImageList.GetCount(), captured);
  for (int i = 0; i < captured; ++i) {
    SCOPED_TRACE(i);
    // With 4 images, numbers 1 and 2 are ghosted. The first image and the latest one stay in
    // front.
    EXPECT_EQ(IsGhostedImage(CapturedImageList.GetAt(i)->m_dataset), i > 0 && i + 1 < captured);
  }
}

TEST_F(ProgressionCaptureDialog, StopEndsTheSequenceWithoutAnImageOrAWarning) {
  SetEnvironmentVariableA(dsd::kScriptVariable, "plate=-1");  // the plate never comes
  CProgressionCaptureDlg dialog;
  dialog.m_strProgressionFile = Progression({TeethEntry(kIncisor, 0), TeethEntry(kCanine, 0)}).c_str();
  Run(dialog, [&](HWND window) {
    Settle(window);
    Prompts prompts;  // no box at all
    ClickCommand(window, dialog, IDC_PROGRESSION_START);
    // Waits until the scanner is really asking for a plate; a stop clicked earlier would test only
    // a sequence that had not begun.
    ASSERT_TRUE(WaitUntil([&] {
      return On<bool>(window, [&] { return dialog.m_strip.GetStatusText().Find("Sensor Ready") >= 0; });
    }, "the scanner's status over the entry"));
    Settle(window);
    SaveScreen(window, "during");
    EXPECT_FALSE(CommandEnabled(window, dialog, IDC_PROGRESSION_START));
    EXPECT_FALSE(CommandEnabled(window, dialog, IDC_PROGRESSION_DONE));
    ClickCommand(window, dialog, IDC_PROGRESSION_STOP);
    // Given a longer limit than the other waits, since the exposure in progress has to come to its
    // end first.
    ASSERT_TRUE(WaitUntil([&] { return Idle(window, dialog); }, "the stop", Milliseconds(30000)));
    Settle(window);
    RunOnWindowThread(window, [&] {
      EXPECT_EQ(dialog.m_strip.CountEntriesWithImages(), 0);
      // A finished exposure moves the selection on, so index 0 shows that the stop was not taken
      // for one.
      EXPECT_EQ(dialog.m_strip.GetCurrentEntryIndex(), 0) << "no next entry after a stop";
      EXPECT_TRUE(dialog.m_strip.GetStatusText().IsEmpty());
    });
    EXPECT_TRUE(CommandEnabled(window, dialog, IDC_PROGRESSION_START));
    SaveScreen(window, "stopped");
    // The first answer queued in this test. A warning raised by the stop itself would have found
    // none, and this one is for Done's question about having no images.
    prompts.AnswerNextBox(IDYES);
    ClickCommand(window, dialog, IDC_PROGRESSION_DONE);
    ASSERT_TRUE(prompts.WaitForBoxes(1));
  });
}

TEST_F(ProgressionCaptureDialog, AFailedExposureIsReportedOnceWithItsTextAndTheSequenceStops) {
  // The image file comes back cut short: the download fails.
  SetEnvironmentVariableA(dsd::kScriptVariable, "plate=50;width=64;height=48;filebytes=100");
  CProgressionCaptureDlg dialog;
  dialog.m_strProgressionFile = Progression({TeethEntry(kIncisor, 0), TeethEntry(kCanine, 0)}).c_str();
  Run(dialog, [&](HWND window) {
    Settle(window);
    Prompts prompts;
    // Queued before Start, because the failure box comes up by itself while the sequence runs.
    prompts.AnswerNextBox(IDOK);
    ClickCommand(window, dialog, IDC_PROGRESSION_START);
    ASSERT_TRUE(prompts.WaitForBoxes(1));
    EXPECT_EQ(prompts.Boxes()[0].caption, "Unable to capture image");
    EXPECT_FALSE(prompts.Boxes()[0].text.IsEmpty()) << "the bridge's own text";
    // The box may be answered while the exposure is still winding up, and the entries and buttons
    // are not final until it ends.
    ASSERT_TRUE(WaitUntil([&] { return Idle(window, dialog); }, "the end of the exposure"));
    Settle(window);
    RunOnWindowThread(window, [&] {
      EXPECT_EQ(dialog.m_strip.CountEntriesWithImages(), 0);
      // The second entry was not tried: a failure ends the sequence where it stands.
      EXPECT_EQ(dialog.m_strip.GetCurrentEntryIndex(), 0);
    });
    EXPECT_TRUE(CommandEnabled(window, dialog, IDC_PROGRESSION_START));
    prompts.AnswerNextBox(IDYES);
    ClickCommand(window, dialog, IDC_PROGRESSION_DONE);
    // The failure box and Done's question make two. A second report of the same failure would have
    // used up the Yes meant for Done.
    ASSERT_TRUE(prompts.WaitForBoxes(2));
  });
  EXPECT_EQ(CapturedImageList.GetCount(), 0);
}

TEST_F(ProgressionCaptureDialog, ResizingPutsTheChartAboveTheStripAtAFifthOfTheHeight) {
  CProgressionCaptureDlg dialog;
  dialog.m_strProgressionFile = Progression({TeethEntry(kIncisor, 0)}).c_str();
  Run(dialog, [&](HWND window) {
    // The client area wanted. AdjustWindowRectEx widens it by the borders and the title, giving a
    // negative left and top, so the window's size is the differences and not right and bottom.
    RECT frame = {0, 0, 1100, 500};
    AdjustWindowRectEx(&frame, GetWindowLongA(window, GWL_STYLE), FALSE, GetWindowLongA(window, GWL_EXSTYLE));
    SetWindowPos(window, nullptr, 10, 10, frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER);
    Settle(window);
    // If the screen did not allow this height, the exact pixel values below would mean nothing.
    ASSERT_EQ(ClientRect(window).bottom, 500);
    // A fifth of 500 is 100. The strip starts 2 pixels below that, at 102, and keeps 5 pixels from
    // the other borders: 500 - 5 = 495 and 1100 - 5 = 1095.
    EXPECT_EQ(RectInParent(dialog.m_chart.m_hWnd).bottom, 100);
    EXPECT_EQ(RectInParent(dialog.m_descriptionLabel.m_hWnd).bottom, 100);
    const RECT strip = RectInParent(dialog.m_strip.m_hWnd);
    EXPECT_EQ(strip.top, 102);
    EXPECT_EQ(strip.bottom, 495);
    EXPECT_EQ(strip.right, 1095);
    EXPECT_EQ(RectInParent(dialog.m_buttonList.m_hWnd).bottom, 495);
    SaveScreen(window, "resized");
    Prompts prompts;
    prompts.AnswerNextBox(IDYES);
    // Posted, so this thread does not wait for the command and can watch for the question it
    // brings up.
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    prompts.WaitForBoxes(1);
  });
}

// Images ------------------------------------------------------------------------

TEST_F(ProgressionCaptureDialog, ImageCommandsChangeTheDatasetUnlessItWasSavedAsYouGo) {
  CProgressionCaptureDlg dialog;
  dialog.m_strProgressionFile = Progression({TeethEntry(kIncisor, 0), TeethEntry(kCanine, 0)}).c_str();
  // Installed from the start, but saveAsYouGo is still 0, so the first image is not offered to the
  // host and stays open to changes.
  HostSaveAsYouGoCallback = &AcceptSaveAsYouGo;
  savedAsYouGo = 0;
  Run(dialog, [&](HWND window) {
    Settle(window);
    ClickCommand(window, dialog, IDC_PROGRESSION_TAKE);
    ASSERT_TRUE(WaitUntil([&] { return ImagesInStrip(window, dialog) == 1 && Idle(window, dialog); }, "a take"));
    // Rotating: the dataset and the strip's picture turn.
    const SIZE before = On<SIZE>(window, [&] {
      CKIPImage* shown = dialog.m_strip.GetFirstImageOfCurrent();
      return SIZE{LONG(shown->GetWidth()), LONG(shown->GetHeight())};
    });
    // Sent rather than clicked: when the call returns, the handler has run.
    SendMessageA(window, WM_COMMAND, ID_PROGRESSION_ROTATE, 0);
    Settle(window);
    RunOnWindowThread(window, [&] {
      CKIPImage* shown = dialog.m_strip.GetFirstImageOfCurrent();
      ASSERT_NE(shown, nullptr);
      // A quarter turn swaps the sides, so the picture of 64 by 48 becomes 48 by 64.
      EXPECT_EQ(LONG(shown->GetWidth()), before.cy);
      EXPECT_EQ(LONG(shown->GetHeight()), before.cx);
      // The strip holds a new picture object after the turn. The id it carries is the one link
      // from the picture back to its dataset.
      CKxDicomImageWrapper* wrapper = dialog.m_images.FindByImageId(GetImageIdOfImage(shown));
      ASSERT_NE(wrapper, nullptr) << "the new picture keeps the image's id";
      // Element 0028,0010 is the DICOM row count, which after the turn is the former width, 64.
      // The dataset has changed along with the picture.
      EXPECT_EQ(GetElementText(wrapper->m_dataset, 0x00280010), std::to_string(before.cx).c_str()) << "rows";
    });
    // An image the host stored already is not changed here.
    TheAppSettings.saveAsYouGo = 1;
    // Moves to the empty second entry, as a take on the first would be a retake of the rotated
    // image.
    RunOnWindowThread(window, [&] { dialog.m_strip.SetCurrentEntry(1, true); });
    ClickCommand(window, dialog, IDC_PROGRESSION_TAKE);
    ASSERT_TRUE(WaitUntil([&] { return ImagesInStrip(window, dialog) == 2 && Idle(window, dialog); }, "a take"));
    // One call for two images: the first was taken while saving as you go was off.
    EXPECT_EQ(savedAsYouGo, 1);
    Prompts prompts;
    prompts.AnswerNextBox(IDOK);
    // The host already holds its copy, so a change made here would leave the two different. The
    // dialog refuses and says why.
    SendMessageA(window, WM_COMMAND, ID_PROGRESSION_INVERT, 0);
    ASSERT_TRUE(prompts.WaitForBoxes(1));
    EXPECT_EQ(prompts.Boxes()[0].caption, "Image Was Already Saved");
    Settle(window);
    RunOnWindowThread(window, [&] {
      EXPECT_EQ(LONG(dialog.m_strip.GetFirstImageOfCurrent()->GetWidth()), before.cx) << "unchanged";
    });
    ClickCommand(window, dialog, IDC_PROGRESSION_DONE);
  });
  ASSERT_EQ(CapturedImageList.GetCount(), 2);
  // Removes the image the host accepted as it was taken, leaving the one for the host to collect:
  // 2 - 1 = 1.
  RemoveSavedAsYouGoImages(&CapturedImageList, true);
  EXPECT_EQ(CapturedImageList.GetCount(), 1) << "the host drains only what it did not store";
}

TEST_F(ProgressionCaptureDialog, AnImageDraggedToAnotherEntryTakesItsTeethButNotOntoAContinuousOne) {
  _KSPToothProgressionEntry continuous = TeethEntry(0, 0);
  continuous.captureType = CaptureContinuous;
  CProgressionCaptureDlg dialog;
  dialog.m_strProgressionFile = Progression({TeethEntry(kIncisor, 0), TeethEntry(kCanine, 0), continuous}).c_str();
  Run(dialog, [&](HWND window) {
    Settle(window);
    ClickCommand(window, dialog, IDC_PROGRESSION_TAKE);
    ASSERT_TRUE(WaitUntil([&] { return ImagesInStrip(window, dialog) == 1 && Idle(window, dialog); }, "a take"));
    Settle(window);
    // A drag starts on the picture, so it takes the image's rectangle; a target cell has no
    // picture yet, so its whole cell is used.
    auto centre = [&](int index, bool image) {
      return On<POINT>(window, [&] {
        const auto* cell = dialog.m_strip.GetEntry(index);
        return Centre(image ? cell->m_imageRect : cell->m_cellRect);
      });
    };
    HWND strip = dialog.m_strip.m_hWnd;
    {
      // Kept in a block of its own, so that its handling of boxes ends before the second drag,
      // which must bring up none.
      Prompts prompts;
      prompts.AnswerNextBox(IDOK);
      Drag(strip, centre(0, true), centre(2, false));
      ASSERT_TRUE(prompts.WaitForBoxes(1));
      EXPECT_EQ(prompts.Boxes()[0].text, "You cannot drag-and-drop images onto continuous entries.");
    }
    Settle(window);
    // The refused drop must leave the image where it was, not just out of the continuous entry.
    EXPECT_EQ(On<bool>(window, [&] { return dialog.m_strip.GetFirstImage(0) != nullptr; }), true) << "stays";
    Drag(strip, centre(0, true), centre(1, false));
    ASSERT_TRUE(WaitUntil([&] { return On<bool>(window, [&] { return dialog.m_strip.GetFirstImage(1) != nullptr; }); },
                          "the image in the second entry"));
    RunOnWindowThread(window, [&] {
      EXPECT_EQ(dialog.m_strip.GetFirstImage(0), nullptr);
      // Still one image: a drag moves it and does not copy it.
      ASSERT_EQ(dialog.m_images.GetCount(), 1);
      const Kx::Dicom::Dataset& dataset = dialog.m_images.GetAt(0)->m_dataset;
      // The dataset said incisor when the image was captured, so the drop rewrites it; otherwise
      // the image would be filed under the wrong tooth.
      EXPECT_EQ(GetTeethFromDataset(dataset).permanentMask, kCanine) << "the teeth of the entry it went to";
      TeethSet canine;
      canine.permanentMask = kCanine;
      // Element 0020,0062 is the DICOM image laterality. It follows from the teeth, so it has to
      // be rewritten together with them.
      EXPECT_EQ(GetElementText(dataset, 0x00200062), TeethToImageLaterality(&canine));
    });
    Prompts prompts;
    // The image left entry 0 empty, so Done asks about entries without images and needs a Yes.
    prompts.AnswerNextBox(IDYES);
    ClickCommand(window, dialog, IDC_PROGRESSION_DONE);
    ASSERT_TRUE(prompts.WaitForBoxes(1));
  });
}

// Layout mode ---------------------------------------------------------------------

TEST_F(ProgressionCaptureDialog, TheLayoutShowsExistingImagesAndCapturesOnlyTheEmptyTiles) {
  TheAppSettings.showLayouts = 1;
  // An existing image fills its tile even when it is marked retaken, as long as no other image
  // claims that tile.
  MarkImageRetaken(AddExistingImage(kCanine)->m_dataset);
  AddExistingImage(0x80000000ull);  // matches no tile: not shown
  CProgressionCaptureDlg dialog;
  dialog.m_strProgressionFile = Progression({TeethEntry(kIncisor, 0), TeethEntry(kCanine, 0)}).c_str();
  EXPECT_EQ(Run(dialog,
                [&](HWND window) {
                  Settle(window);
                  EXPECT_TRUE(IsWindowVisible(dialog.m_layoutView.m_hWnd));
                  EXPECT_FALSE(IsWindowVisible(dialog.m_strip.m_hWnd));
                  RunOnWindowThread(window, [&] {
                    ASSERT_EQ(dialog.m_layout.GetTileCount(), 2);
                    EXPECT_EQ(dialog.m_tracker.CountImages(), 1) << "only the matching existing image";
                    // A tile's id and its place in the layout are different numbers, and the
                    // tracker is asked by id, so it is looked up here for the second place.
                    const std::uint64_t canineTile = dialog.m_layout.GetTile(1)->GetID();
                    CKIPImage* existing = dialog.m_tracker.GetTileImage(canineTile, false);
                    EXPECT_TRUE(IsExistingSeriesImage(existing));
                  });
                  SaveScreen(window, "before");
                  ClickCommand(window, dialog, IDC_PROGRESSION_START);
                  // Two images in all: the existing canine and the new incisor. Had Start captured
                  // the filled tile as well, the canine would have been exposed a second time.
                  ASSERT_TRUE(WaitUntil(
                      [&] { return Idle(window, dialog) && On<int>(window, [&] { return dialog.m_tracker.CountImages(); }) == 2; },
                      "the empty tile captured"));
                  Settle(window);
                  SaveScreen(window, "after");
                  // Turned twice, the captured tile's picture is back as it was.
                  auto shownSize = [&] {
                    return On<SIZE>(window, [&] {
                      CKIPImage* shown = dialog.m_tracker.GetTileImage(0, true);
                      // An empty size stands for no picture, which the assertion on the width
                      // below turns into a failure.
                      return shown ? SIZE{LONG(shown->GetWidth()), LONG(shown->GetHeight())} : SIZE{};
                    });
                  };
                  RunOnWindowThread(window, [&] {
                    // Searches for the place of the tile with id 0, the one just captured, since
                    // SelectTile takes a place and not an id.
                    for (int i = 0; i < dialog.m_layout.GetTileCount(); ++i)
                      if (dialog.m_layout.GetTile(i)->GetID() == 0) dialog.m_layout.SelectTile(i, true);
                    // Selecting a tile from code does not refresh the commands, so the test asks
                    // for it, as it does again for the existing image.
                    dialog.UpdateButtons();
                  });
                  const SIZE captured = shownSize();
                  ASSERT_GT(captured.cx, 0);
                  SendMessageA(window, WM_COMMAND, ID_PROGRESSION_ROTATE, 0);
                  // The first turn swaps the sides and the second swaps them back: the width goes
                  // from 64 to 48 and to 64 again.
                  EXPECT_EQ(shownSize().cx, captured.cy);
                  SendMessageA(window, WM_COMMAND, ID_PROGRESSION_ROTATE, 0);
                  EXPECT_EQ(shownSize().cx, captured.cx);
                  // The existing image's tile offers no image commands.
                  RunOnWindowThread(window, [&] {
                    dialog.m_layout.SelectTile(1, true);
                    dialog.UpdateButtons();
                  });
                  EXPECT_FALSE(CommandEnabled(window, dialog, ID_PROGRESSION_EDIT_NOTES));
                  Prompts prompts;
                  prompts.AnswerNextBox(IDOK);
                  // Sending the message gets past the disabled button, so the handler's own
                  // refusal is tested as well as the button's state.
                  SendMessageA(window, WM_COMMAND, ID_PROGRESSION_ADVANCED_DISPLAY, 0);
                  ASSERT_TRUE(prompts.WaitForBoxes(1));
                  EXPECT_EQ(prompts.Boxes()[0].caption, "Existing Image Selected");
                  EXPECT_NE(prompts.Boxes()[0].text.Find("'Advanced Image Edit'"), -1);
                  // No question is expected: the existing image counts for its entry, so both
                  // entries have one.
                  ClickCommand(window, dialog, IDC_PROGRESSION_DONE);
                }),
            IDOK);
  // Only the new image is handed over. The existing one belongs to the fixture and was merely
  // shown.
  ASSERT_EQ(CapturedImageList.GetCount(), 1);
  EXPECT_EQ(PermanentTeethOf(0), kIncisor);
}

TEST_F(ProgressionCaptureDialog, AnExistingImageIsDescribedAndRetakenOnesGoBehind) {
  // A way to prepare an existing image and what its description must then say. The mark may be
  // null, meaning that the dataset is left as captured.
  struct Case {
    const char* imageType;
    bool (*mark)(const Kx::Dicom::Dataset&);
    const char* lastLine;
    std::uint8_t inFront;
  };
  // The last two rows reach "Ghosted" in different ways, one by the mark and the other by an image
  // type of "ORIGINAL" alone. Only the unmarked image of the first row is in front.
  for (const Case& c : {Case{nullptr, nullptr, "Taken: ", 1}, Case{nullptr, &MarkImageRetaken, "Retaken", 0},
                        Case{nullptr, &MarkImageGhosted, "Ghosted", 0}, Case{"ORIGINAL", nullptr, "Ghosted", 0}}) {
    SCOPED_TRACE(c.lastLine);
    CKxDicomImageWrapper* wrapper = AddExistingImage(kIncisor, c.imageType);
    if (c.mark) c.mark(wrapper->m_dataset);
    CString text;
    std::uint8_t inFront = 1;
    DescribeExistingImage(&text, wrapper, &inFront);
    // The heading has 21 characters, and the line break after it makes the 22.
    EXPECT_EQ(text.Left(22), "Existing Series Image\n");
    EXPECT_NE(text.Find("Teeth: "), -1);
    EXPECT_NE(text.Find("Taken: "), -1);
    // ReverseFind gives -1 when there is no line break, so adding 1 yields either the start of the
    // last line or 0, the start of the text.
    const int lastLine = text.ReverseFind('\n') + 1;
    // Only the beginning of the line is compared, because "Taken: " is followed by a time that
    // changes with each run.
    EXPECT_EQ(text.Mid(lastLine).Left(static_cast<int>(std::strlen(c.lastLine))), c.lastLine);
    EXPECT_EQ(inFront, c.inFront);
  }
  CString none;
  // A null image is allowed and gives an empty text, and without an image the third argument may
  // be null too.
  EXPECT_EQ(*DescribeExistingImage(&none, nullptr, nullptr), "");
  CKIPImage unmarked;
  EXPECT_FALSE(IsExistingSeriesImage(&unmarked)) << "an empty mark is no existing image";
}

TEST(ProgressionActiveHook, TheScannerWindowSeesAnOpenProgression) {
  // Installs the hooks that the fixture of the other tests takes out, since it is the link between
  // the notifier and the scanner window that is tested here.
  InstallCaptureWorkflowHooks();
  ProgressionActiveNotifier::Enter();
  EXPECT_TRUE(IsProgressionCaptureActive());
  ProgressionActiveNotifier::Leave();
  EXPECT_FALSE(IsProgressionCaptureActive());
  // The hooks are global, and a later test would otherwise keep its scanner open between
  // exposures.
  SetCaptureWorkflowHooks(nullptr);
}

// Endo series and the ends at the start ---------------------------------------------

TEST_F(ProgressionCaptureDialog, AnEndoSeriesStartsFromACopyOfItsBaseImage) {
  // The one existing image becomes the base of the series. The dialog has to copy it, as the
  // original stays with the fixture.
  CKxDicomImageWrapper* base = AddExistingImage(kIncisor);
  HostSafetyCacheDeleteCallback = &RecordCacheDelete;
  deletedFromCache.clear();
  CProgressionCaptureDlg dialog;
  // A reserved name in place of a file's path: the dialog builds this progression itself and reads
  // nothing from disk.
  dialog.m_strProgressionFile = EndoSeriesProgressionName;
  EXPECT_EQ(Run(dialog,
                [&](HWND window) {
                  Settle(window);
                  SaveScreen(window, "start");
                  RunOnWindowThread(window, [&] {
                    // One entry holds the copy of the base image, and the continuous entry after
                    // it takes the new shots.
                    ASSERT_EQ(dialog.m_strip.GetEntryCount(), 2);
                    EXPECT_EQ(dialog.m_strip.GetCurrentEntryIndex(), 1) << "the continuous entry is next";
                    EXPECT_NE(dialog.m_strip.GetFirstImage(0), nullptr) << "the copy of the base image";
                    ASSERT_EQ(dialog.m_images.GetCount(), 1);
                    const Kx::Dicom::Dataset& copy = dialog.m_images.GetAt(0)->m_dataset;
                    EXPECT_EQ(GetTeethFromDataset(copy).permanentMask, kIncisor);
                    CString referenced;
                    EXPECT_TRUE(IsDerivedImage(copy, &referenced));
                    // The copy is a derived image that names its source by UID, so it can be
                    // traced back to the base image without being taken for it.
                    EXPECT_EQ(referenced, base->GetSOPInstanceUID());
                  });
                  Prompts prompts;  // only the copy: nothing to ask
                  PostMessageA(window, WM_COMMAND, IDC_PROGRESSION_DONE, 0);
                }),
            IDCANCEL);
  // The copy is thrown away with the dialog, and the host has to drop it from its cache; otherwise
  // it would keep an image that no longer exists.
  ASSERT_EQ(deletedFromCache.size(), 1u) << "the host's cache forgets the copy";
  EXPECT_EQ(CapturedImageList.GetCount(), 0);
}

TEST_F(ProgressionCaptureDialog, ADialogThatCannotStartEndsAtOnceWithItsReason) {
  // No base image for an endo series; the host sees the reason, not a cancel.
  bool endedAtStart = false;
  // Called directly on this thread with no drive, since the dialog ends by itself before there is
  // a window to act on.
  const INT_PTR result = RunProgressionCaptureDialog(nullptr, EndoSeriesProgressionName, &endedAtStart);
  EXPECT_EQ(result, IDCANCEL);
  // The result alone looks like a user's cancel; the flag is what lets a caller report the reason
  // instead.
  EXPECT_TRUE(endedAtStart);
  EXPECT_NE(GetLastErrorText().Find("There was not a single base image"), -1);
  // Even a dialog that never opens has to leave the notifier again, or the scanner would be held
  // for a progression that is not there.
  EXPECT_EQ(leaveCalls, 1) << "the notifier entered and left";
  EXPECT_FALSE(ProgressionActiveNotifier::IsActive());

  // A progression of shots to be asked for, the shots declined.
  _KSPToothProgressionEntry shots = TeethEntry(0, 0);
  shots.captureType = CapturePromptForShots;
  // Still true from the first half, so it is set back to let the second call prove that it sets
  // the flag.
  endedAtStart = false;
  // Held in a variable because the lambda passes its characters on while the dialog runs.
  const std::string file = Progression({shots});
  INT_PTR declined = 0;
  RunWhileModal([&] { declined = RunProgressionCaptureDialog(nullptr, file.c_str(), &endedAtStart); },
                [&](HWND window) {
                  Settle(window);
                  Click(window, IDCANCEL);
                },
                ShotsWindow());
  EXPECT_EQ(declined, IDCANCEL);
  EXPECT_TRUE(endedAtStart);
  EXPECT_EQ(GetLastErrorText(), "The user cancelled the operation");
  // Declining the shots must not leave a progression window behind.
  EXPECT_EQ(Find(ProgressionWindow()), nullptr);
}

TEST_F(ProgressionCaptureDialog, AnEntryThatPromptsForTeethIsCapturedForTheTeethChosen) {
  _KSPToothProgressionEntry prompt = TeethEntry(0, 0);
  // No teeth are given in the file, so the teeth found in the dataset can only come from the
  // prompt.
  prompt.captureType = CapturePromptForTeeth;
  CProgressionCaptureDlg dialog;
  dialog.m_strProgressionFile = Progression({prompt}).c_str();
  const INT_PTR result = Run(dialog, [&](HWND window) {
    Settle(window);
    ClickCommand(window, dialog, IDC_PROGRESSION_START);
    // The worker asks before the exposure, with no parent of its own.
    HWND teeth = WaitFor(Match::Dialog().Title("Select Teeth"));
    ASSERT_NE(teeth, nullptr);
    Settle(teeth);
    SaveScreen(teeth, "teeth_prompt");
    HWND chart = GetDlgItem(teeth, IDC_TEETH_CHART);
    // Stays empty when the chart is not ready, so that the test stops with a message and does not
    // click at a made-up point.
    std::optional<POINT> tooth;
    // MFC keeps its map of window objects per thread, so the control behind the handle can be
    // found only on the thread that created it.
    ASSERT_TRUE(RunOnWindowThread(chart, [&] {
      auto* control = dynamic_cast<CKCTRLPToothSelectionControl*>(CWnd::FromHandlePermanent(chart));
      // The teeth have positions only once the chart has a definition, so that is tested before a
      // point is asked for.
      if (control && control->GetDefinitionInUse()) tooth = ToothPoint(*control, 3);
    }));
    ASSERT_TRUE(tooth) << "the prompt's chart shows no teeth";
    ClickAt(chart, *tooth);
    // The single tooth clicked is enough to let the exposure go on: nothing else is pressed in the
    // prompt before the image is awaited.
    ASSERT_TRUE(WaitUntil([&] { return ImagesInStrip(window, dialog) == 1 && Idle(window, dialog); },
                          "the prompted entry captured"));
    Prompts prompts;
    ClickCommand(window, dialog, IDC_PROGRESSION_DONE);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(CapturedImageList.GetCount(), 1);
  // ToothPoint was asked for tooth 3, and the mask has bit 3 set, which is 8.
  EXPECT_EQ(PermanentTeethOf(0), std::uint64_t{1} << 3);
}

TEST_F(ProgressionCaptureDialog, NotesEditedForAnEntrysImageGoIntoItsDataset) {
  CProgressionCaptureDlg dialog;
  dialog.m_strProgressionFile = Progression({TeethEntry(kIncisor, 0)}).c_str();
  const INT_PTR result = Run(dialog, [&](HWND window) {
    Settle(window);
    ClickCommand(window, dialog, IDC_PROGRESSION_START);
    ASSERT_TRUE(WaitUntil([&] { return ImagesInStrip(window, dialog) == 1 && Idle(window, dialog); },
                          "the entry captured"));
    ClickCommand(window, dialog, ID_PROGRESSION_EDIT_NOTES);
    HWND notes = WaitFor(Match::Dialog().Title("Edit Image Notes"));
    ASSERT_NE(notes, nullptr);
    // The owner matters because it keeps the notes above the progression window and blocks that
    // window while they are open.
    EXPECT_EQ(GetWindow(notes, GW_OWNER), window) << "owned by the progression window";
    SetText(notes, IDC_IMAGE_NOTES, "apical lesion; recheck");
    Click(notes, IDOK);
    // Done can be clicked only after the notes have closed, since a modal dialog disables its
    // owner.
    ASSERT_TRUE(WaitGone(notes));
    Prompts prompts;
    ClickCommand(window, dialog, IDC_PROGRESSION_DONE);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(CapturedImageList.GetCount(), 1);
  // Element 0020,4000 is the DICOM image comments. Reading it from the handed-over dataset shows
  // that the edit was kept past the end of the dialog.
  EXPECT_EQ(GetElementText(CapturedImageList.GetAt(0)->m_dataset, 0x00204000, true, "; "), "apical lesion; recheck");
}

TEST_F(ProgressionCaptureDialog, ShotsDefinedAtTheStartAreCapturedAfterTheGivenEntries) {
  // The prompt stands anywhere in the progression; the shots follow the
  // entries that remain, in the order they were defined.
  _KSPToothProgressionEntry prompt = TeethEntry(0, 0);
  prompt.captureType = CapturePromptForShots;
  CProgressionCaptureDlg dialog;
  // The prompt stands first in the file, yet its shot must come out last.
  dialog.m_strProgressionFile = Progression({prompt, TeethEntry(kIncisor, 0)}).c_str();
  // Bit 5, the same number that ToothPoint is given below, so the click and the expected mask name
  // one tooth.
  constexpr std::uint64_t kShotTooth = std::uint64_t{1} << 5;
  INT_PTR result = 0;
  // The fixture's Run waits for the progression window. Here the shots window comes first, so the
  // modal run is started by hand with that window to wait for.
  RunWhileModal([&] { result = dialog.DoModal(); },
                [&](HWND shotsWindow) {
                  Settle(shotsWindow);
                  HWND chart = GetDlgItem(shotsWindow, IDC_SHOT_CHART);
                  std::optional<POINT> tooth;
                  ASSERT_TRUE(RunOnWindowThread(chart, [&] {
                    auto* control =
                        dynamic_cast<CKCTRLPToothSelectionControl*>(CWnd::FromHandlePermanent(chart));
                    if (control) tooth = ToothPoint(*control, 5);
                  }));
                  ASSERT_TRUE(tooth);
                  ClickAt(chart, *tooth);
                  Settle(shotsWindow);
                  SaveScreen(shotsWindow, "shots");
                  Click(shotsWindow, IDOK);
                  // The same DoModal call opens the progression window only after the shots are
                  // accepted, so the drive waits for it here.
                  HWND window = WaitFor(ProgressionWindow());
                  ASSERT_NE(window, nullptr);
                  Settle(window);
                  // The prompt's entry is replaced by what was defined: one incisor entry and one
                  // shot make 2, not 3.
                  EXPECT_EQ(On<int>(window, [&] { return dialog.m_progression.m_entries.GetSize(); }), 2);
                  ClickCommand(window, dialog, IDC_PROGRESSION_START);
                  ASSERT_TRUE(WaitUntil([&] { return ImagesInStrip(window, dialog) == 2 && Idle(window, dialog); },
                                        "the entry and the shot captured"));
                  Settle(window);
                  SaveScreen(window, "shots_captured");
                  // Nothing is queued, because with both entries captured Done has no question to
                  // ask.
                  Prompts prompts;
                  ClickCommand(window, dialog, IDC_PROGRESSION_DONE);
                },
                ShotsWindow());
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(CapturedImageList.GetCount(), 2);
  // The given entry comes first and the shot after it, the reverse of their order in the file.
  EXPECT_EQ(PermanentTeethOf(0), kIncisor);
  EXPECT_EQ(PermanentTeethOf(1), kShotTooth);
}

}  // namespace
