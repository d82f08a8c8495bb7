/*
 * Drives the dialogs for choosing teeth, choosing an image, viewing an image and editing its notes
 * through their real windows. RunWhileModal runs DoModal together with a second function that
 * receives the open window, where the test clicks, types and checks; that function has to end with
 * something that closes the dialog. What was chosen is read from the dialog's members after
 * DoModal has come back. TheAppSettings and TeethConfiguration are shared by the dialogs, so a
 * window position or a numbering set in one dialog is still there afterwards. MakeWrapper supplies
 * the images, and Prompts answers menus and message boxes that would otherwise wait for a user.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "SelectionDialogFixture.h"
#include "app/AppSettings.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/EditImageNotesDlg.h"
#include "app/ImageSelectionDlg.h"
#include "app/ImageViewDlg.h"
#include "app/SelectTeethDlg.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxElementHelpers.h"
#include "imaging/KIPImage.h"
#include "resources/SelectionResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// The DICOM element Image Comments, (0020,4000), with the group in the upper 16 bits and the
// element in the lower.
constexpr std::uint32_t kImageComments = 0x00204000;

// A wrapper with a dataset and one display image of a colour.
std::unique_ptr<CKxDicomImageWrapper> MakeWrapper(COLORREF colour, UINT width = 320, UINT height = 240) {
  auto wrapper = std::make_unique<CKxDicomImageWrapper>();
  // The notes dialog stores its text in this dataset, so the wrapper gets one even though the
  // image itself does not need it.
  wrapper->m_dataset = Kx::Dicom::Dataset();
  auto image = std::make_unique<CKIPImage>();
  EXPECT_TRUE(image->Create("plate", width, height, 96, 96, 24));
  for (UINT y = 0; y < height; ++y) {
    // A chequerboard of 40-pixel squares. Pixel (45, 10) has 1 + 0, odd, and takes the colour;
    // (45, 50) has 1 + 1, even, and is dark grey. The pattern makes scaling visible in the saved
    // screens.
    for (UINT x = 0; x < width; ++x) image->SetPixelColorRef(x, y, (x / 40 + y / 40) % 2 ? colour : 0x404040);
  }
  auto* record = new CKxDicomImageWrapperIObject;
  // release() gives the image up to the record; left in the smart pointer it would be deleted when
  // this function returns.
  record->SetDisplayImage(image.release());
  wrapper->AddRecord(record);
  return wrapper;
}

// Teeth ----------------------------------------------------------------------

class SelectTeeth : public SelectionDialogTest {};

// A click on a tooth confirms and closes at once; neither a click on the bare chart nor Enter
// does. The result lands in the mask of the dentition that was on show, and the other mask is
// cleared.
TEST_F(SelectTeeth, ConfirmedTeethComeBackInTheMaskOfTheDentitionShown) {
  struct Case {
    UINT permanentShown;
    std::uint32_t chartType;
    const char* state;
  };
  // Bits 1 and 2, neither of them the tooth clicked later, so a mask that merely gained a tooth
  // can be told from one that was replaced.
  const std::uint64_t preselected = 0x6;
  for (const Case c : {Case{1, TeethChartHuman, "human"}, Case{0, TeethChartHuman, "deciduous"},
                       Case{0, TeethChartCanine, "canine"}}) {
    SCOPED_TRACE(c.state);
    // Which dentition the dialog opens with comes from the shared configuration, not from a member
    // of the dialog.
    TeethConfiguration.m_permanentShown = c.permanentShown;
    CSelectTeethDlg dialog;
    dialog.m_permanentMask = preselected;
    dialog.m_chartType = c.chartType;
    INT_PTR result = 0;
    RunWhileModal([&] { result = dialog.DoModal(); },
                  [&](HWND window) {
                    EXPECT_EQ(Text(window), "Select Teeth");
                    Settle(window);
                    SaveScreen(window, c.state);
                    HWND chart = GetDlgItem(window, IDC_TEETH_CHART);
                    // A point in the corner of the chart, away from the teeth.
                    ClickAt(chart, {2, 2});
                    Settle(window);
                    EXPECT_TRUE(IsWindowVisible(window)) << "nothing marked: the dialog stays";
                    PressKeyAtFocus(window, VK_RETURN);
                    Settle(window);
                    EXPECT_TRUE(IsWindowVisible(window)) << "Enter confirms nothing";
                    // The point is computed from the live chart, because where a tooth lies
                    // depends on the size and the chart shown.
                    ClickAt(chart, ToothPoint(dialog.m_chart, 8));
                  });
    ASSERT_EQ(result, IDOK);
    const std::uint64_t tooth = std::uint64_t{1} << 8;
    // Only the human chart with the flag at 0 counts as deciduous. The canine case also starts
    // with 0 but fills the permanent mask, and the flag is expected to be 1 afterwards.
    const bool permanent = c.permanentShown != 0 || c.chartType != TeethChartHuman;
    // Tooth 8 is bit 8, 0x100. The preselected 0x6 is gone, and in the deciduous case the
    // permanent mask is 0 although it held the preselection.
    EXPECT_EQ(dialog.m_permanentMask, permanent ? tooth : 0) << "the preselection is replaced";
    EXPECT_EQ(dialog.m_deciduousMask, permanent ? 0 : tooth);
    EXPECT_EQ(dialog.m_chartType, c.chartType);
    EXPECT_EQ(TeethConfiguration.m_permanentShown, permanent ? 1u : 0u);
  }
}

TEST_F(SelectTeeth, CancelKeepsTheMembersAndTheRectangleComesBack) {
  CSelectTeethDlg first;
  first.m_permanentMask = 0x10;
  RECT moved{};
  INT_PTR result = 0;
  RunWhileModal([&] { result = first.DoModal(); },
                [&](HWND window) {
                  Settle(window);
                  SetWindowPos(window, nullptr, 40, 50, 700, 420, SWP_NOZORDER);
                  Settle(window);
                  // Read back instead of assumed, as a window may adjust the size it is asked to
                  // take.
                  GetWindowRect(window, &moved);
                  const RECT cancel = RectInParent(GetDlgItem(window, IDCANCEL));
                  const RECT client = ClientRect(window);
                  // Controls keep a margin of 5 pixels after a resize: the button sticks to the
                  // lower right corner and the chart fills the space down to 5 pixels above it.
                  EXPECT_EQ(cancel.right, client.right - 5);
                  EXPECT_EQ(cancel.bottom, client.bottom - 5);
                  const RECT chart = RectInParent(GetDlgItem(window, IDC_TEETH_CHART));
                  EXPECT_EQ(chart.bottom, cancel.top - 5);
                  EXPECT_EQ(chart.right, client.right - 5);
                  SaveScreen(window, "resized");
                  Click(window, IDCANCEL);
                });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(first.m_permanentMask, 0x10u);
  // Cancel drops the choice of teeth but not the window's place, which goes into the shared
  // settings.
  EXPECT_TRUE(EqualRect(&TheAppSettings.selectTeethDlgRect, &moved));

  // A new object that shares nothing with the first, so its position can only come from the
  // settings.
  CSelectTeethDlg second;
  RunWhileModal([&] { second.DoModal(); },
                [&](HWND window) {
                  RECT now;
                  GetWindowRect(window, &now);
                  EXPECT_TRUE(EqualRect(&now, &moved)) << "placed where it was left";
                  // Sent with no rectangle at all; the window has to survive it and still answer
                  // the proper message that follows.
                  SendMessageA(window, WM_SIZING, WMSZ_BOTTOMRIGHT, 0);
                  // Asks for 10 by 10 pixels. The handler enlarges the rectangle in place, and
                  // since the lower right corner is the one dragged, the left edge must not move.
                  RECT small{now.left, now.top, now.left + 10, now.top + 10};
                  SendMessageA(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&small));
                  EXPECT_GT(small.right - small.left, 10) << "not below its first size";
                  EXPECT_EQ(small.left, now.left);
                  PressKeyAtFocus(window, VK_ESCAPE);
                });
}

TEST_F(SelectTeeth, OptionsMenuChangesTheNumberingOfTheToothConfiguration) {
  Prompts prompts;
  // The choice is queued before the click, because the menu opens while the click is being
  // handled.
  prompts.ChooseNextMenu(kChartMenuInternationalAdult);
  CSelectTeethDlg dialog;
  RunWhileModal([&] { dialog.DoModal(); },
                [&](HWND window) {
                  Click(window, IDC_TOOTH_CHART_OPTIONS);
                  EXPECT_TRUE(prompts.WaitForMenus(1));
                  Settle(window);
                  SaveScreen(window, "international");
                  Click(window, IDCANCEL);
                });
  // The dialog was cancelled, yet the numbering has changed: a menu choice takes effect at once
  // and does not wait for a confirmed tooth.
  EXPECT_EQ(TeethConfiguration.m_teethSet.permanentNumbering, static_cast<std::uint32_t>(ToothNumberingInternational));
}

// The dialog runs its own message loop on a second thread while this one looks for the window by
// its title and clicks in it.
TEST_F(SelectTeeth, RunsOnAWorkerThreadWithoutParent) {
  CSelectTeethDlg dialog;
  INT_PTR result = 0;
  WorkerThread worker([&] { result = dialog.DoModal(); });
  HWND window = worker.WaitForWindow(Match::Dialog().Title("Select Teeth"));
  ASSERT_NE(window, nullptr);
  Settle(window);
  ClickAt(GetDlgItem(window, IDC_TEETH_CHART), ToothPoint(dialog.m_chart, 3));
  // The worker writes "result" and the dialog's members, so they may be read only after it has
  // ended.
  EXPECT_TRUE(worker.WaitEnd());
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_permanentMask, std::uint64_t{1} << 3);
}

// Image selection ------------------------------------------------------------

class ImageSelection : public SelectionDialogTest {};

// A thumbnail column is 250 pixels wide. Five images give three columns and 750 pixels, one image
// gives a single column and 250.
TEST_F(ImageSelection, TheDialogIsSizedForUpToThreeColumnsAndGivesTheChosenImage) {
  struct Case {
    int images;
    int columns;
    int pick;  // -1: OK with the first, preselected
  };
  for (const Case c : {Case{5, 3, 2}, Case{1, 1, -1}}) {
    SCOPED_TRACE(c.images);
    // Owns the images, while the dialog receives plain pointers. Declared before the dialog, it is
    // destroyed after it, so the pointers stay valid for the dialog's whole life.
    std::vector<std::unique_ptr<CKxDicomImageWrapper>> wrappers;
    CImageSelectionDlg dialog;
    for (int i = 0; i < c.images; ++i) {
      // Gives each plate its own colour with the parts kept within 0 to 255: image 2 is (120, 200,
      // 175) and image 4 is (240, 200, 95).
      wrappers.push_back(MakeWrapper(RGB(60 * i, 200, 255 - 40 * i)));
      dialog.m_images.Add(wrappers.back().get());
    }
    dialog.m_strPrompt = "Pick the primary image.";
    INT_PTR result = 0;
    RunWhileModal([&] { result = dialog.DoModal(); },
                  [&](HWND window) {
                    EXPECT_EQ(Text(window), "Image Selection");
                    HWND thumbnails = GetDlgItem(window, IDC_IMAGE_THUMBNAILS);
                    EXPECT_EQ(ClientRect(thumbnails).right, c.columns * 250);
                    EXPECT_EQ(dialog.m_thumbnails.GetEntryCount(), c.images);
                    EXPECT_EQ(dialog.m_thumbnails.GetFirstSelectedIndex(), 0);
                    CString caption;
                    dialog.m_caption.GetText(caption);
                    EXPECT_EQ(std::string(caption), "Pick the primary image.");
                    // Thumbnails are not ready when the window appears. Without the wait the saved
                    // screen could show unfinished ones.
                    EXPECT_TRUE(WaitUntil([&] { return !dialog.m_thumbnails.IsAnyEntryBusy(); }, "thumbnails loaded"));
                    Settle(window);
                    SaveScreen(window, std::to_string(c.images) + "_images");
                    if (c.pick < 0) {
                      Click(window, IDOK);
                      return;
                    }
                    CKIPThumbnailButton* button = dialog.m_thumbnails.GetButtonOfEntry(c.pick);
                    // Leaves only this inner function, not the test, when there is no button.
                    ASSERT_NE(button, nullptr);
                    // A double click both selects the entry and confirms the dialog, so no OK
                    // follows.
                    DoubleClickAt(button->m_hWnd, Centre(ClientRect(button->m_hWnd)));
                  });
    ASSERT_EQ(result, IDOK);
    // The index counts from 0. In the case with -1 nothing was picked, and OK returns the
    // preselected first image.
    EXPECT_EQ(dialog.m_nSelectedIndex, static_cast<UINT>(c.pick < 0 ? 0 : c.pick));
  }
}

TEST_F(ImageSelection, WithoutImagesOkWarnsAndTheDialogStays) {
  Prompts prompts;
  // Queued before OK is clicked, since the message box blocks the dialog until it is answered.
  prompts.AnswerNextBox(IDOK);
  CImageSelectionDlg dialog;
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [&](HWND window) {
                  // With no images the dialog is laid out for two columns, 500 pixels, and not for
                  // none.
                  EXPECT_EQ(ClientRect(GetDlgItem(window, IDC_IMAGE_THUMBNAILS)).right, 2 * 250);
                  CString caption;
                  dialog.m_caption.GetText(caption);
                  // m_strPrompt was left empty, so the caption shows the dialog's own text.
                  EXPECT_EQ(std::string(caption), "Select the image that is to be associated.");
                  SaveScreen(window, "empty");
                  Click(window, IDOK);
                  EXPECT_TRUE(prompts.WaitForBoxes(1));
                  Settle(window);
                  EXPECT_TRUE(IsWindowVisible(window));
                  Click(window, IDCANCEL);
                });
  EXPECT_EQ(result, IDCANCEL);
  // Stops the test if there is no box, as the next lines read the first one.
  ASSERT_EQ(prompts.Boxes().size(), 1u);
  EXPECT_EQ(std::string(prompts.Boxes()[0].caption), "Image Selection");
  EXPECT_EQ(std::string(prompts.Boxes()[0].text),
            "You must select an image that is to be used or click on the Cancel button.");
}

// Image view -----------------------------------------------------------------

class ImageView : public SelectionDialogTest {};

TEST_F(ImageView, ShowsTheImageMaximisedUntilDone) {
  auto wrapper = MakeWrapper(RGB(0, 200, 255), 2000, 1500);
  CImageViewDlg dialog;
  dialog.m_pImageWrapper = wrapper.get();
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [&](HWND window) {
                  EXPECT_EQ(Text(window), "Image View");
                  EXPECT_TRUE(IsZoomed(window));
                  // The same pointer, not a copy: the viewer works on the image the wrapper holds.
                  EXPECT_EQ(dialog.m_viewer.GetImage(), wrapper->GetImage(0));
                  // The image is 2000 by 1500 pixels, so this relies on a viewer smaller than
                  // that; the zoom is then below 1 to make it fit.
                  EXPECT_LT(dialog.m_viewer.GetZoom(), 1.0) << "a large image is fitted";
                  const RECT done = RectInParent(GetDlgItem(window, IDOK));
                  const RECT client = ClientRect(window);
                  EXPECT_EQ(done.right, client.right - 5);
                  EXPECT_EQ(RectInParent(GetDlgItem(window, IDC_IMAGE_VIEWER)).bottom, done.top - 5);
                  Settle(window);
                  SaveScreen(window, "image");
                  Click(window, IDOK);
                });
  EXPECT_EQ(result, IDOK);
  // The viewer only borrows the image, so closing the dialog must leave it in the wrapper.
  EXPECT_NE(wrapper->GetImage(0), nullptr) << "the caller keeps the image";
}

// m_pImageWrapper is never set here; the dialog must open and close without it.
TEST_F(ImageView, WithoutAnImageTheViewerStaysEmpty) {
  CImageViewDlg dialog;
  RunWhileModal([&] { dialog.DoModal(); },
                [&](HWND window) {
                  EXPECT_EQ(dialog.m_viewer.GetImage(), nullptr);
                  Click(window, IDOK);
                });
}

// Image notes ----------------------------------------------------------------

class ImageNotes : public SelectionDialogTest {};

TEST_F(ImageNotes, NotesAreTrimmedStoredAsValuesAndShownJoined) {
  auto wrapper = MakeWrapper(RGB(200, 200, 200));
  {
    CEditImageNotesDlg dialog;
    dialog.m_pImageWrapper = wrapper.get();
    RunWhileModal([&] { dialog.DoModal(); },
                  [&](HWND window) {
                    EXPECT_EQ(Text(window, IDC_IMAGE_NOTES), "");
                    // Blanks at both ends, two after the semicolon and a line break at the end.
                    // The text is split at the semicolon and each part is trimmed, which gives two
                    // values.
                    SetText(window, IDC_IMAGE_NOTES, "  caries distal;  recheck in 6 months \r\n");
                    Settle(window);
                    SaveScreen(window, "typed");
                    Click(window, IDOK);
                  });
  }
  CStringArray values;
  GetElementTextList(wrapper->m_dataset, kImageComments, values);
  ASSERT_EQ(values.GetSize(), 2);
  EXPECT_EQ(std::string(values[0]), "caries distal");
  EXPECT_EQ(std::string(values[1]), "recheck in 6 months");

  CEditImageNotesDlg again;
  again.m_pImageWrapper = wrapper.get();
  RunWhileModal([&] { again.DoModal(); },
                [&](HWND window) {
                  // The stored values are joined with "; ", so the user sees one blank where two
                  // had been typed.
                  EXPECT_EQ(Text(window, IDC_IMAGE_NOTES), "caries distal; recheck in 6 months");
                  SetText(window, IDC_IMAGE_NOTES, "changed");
                  Click(window, IDCANCEL);
                });
  // Read from the dataset and not from the dialog, whose edit box held "changed" when it was
  // cancelled.
  EXPECT_EQ(GetElementText(wrapper->m_dataset, kImageComments, true, "; "), "caries distal; recheck in 6 months")
      << "Cancel leaves the dataset";
}

// OK still closes with IDOK when there is no image; the typed text has nowhere to go.
TEST_F(ImageNotes, WithoutAnImageOkWritesNothing) {
  CEditImageNotesDlg dialog;
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [&](HWND window) {
                  EXPECT_EQ(Text(window, IDC_IMAGE_NOTES), "");
                  SetText(window, IDC_IMAGE_NOTES, "lost");
                  Click(window, IDOK);
                });
  EXPECT_EQ(result, IDOK);
}

}  // namespace
