// The modality selection of one filter: what it offers, and what OK and
// Cancel give back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/KCTRLP2StringComboBox.h"
#include "dicom/ModalityTable.h"
#include "filters/SelectModalityDlg.h"
#include "resources/FilterResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// The codes the box offers, in its order (" " is the empty entry).
std::vector<std::string> OfferedCodes(HWND dialog) {
  // The strings are copied out while the window is open, because the item pointers belong to its
  // combo box. The test has only window handles here, so the rows are read with messages instead
  // of through the control class.
  std::vector<std::string> codes;
  const HWND combo = GetDlgItem(dialog, IDC_MODALITY_COMBO);
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto* item =
        reinterpret_cast<const _KCTRLP2StringComboBoxItem*>(SendMessageA(combo, CB_GETITEMDATA, i, 0));
    codes.push_back(item->first);
  }
  return codes;
}

int IndexOf(const std::vector<std::string>& codes, const std::string& code) {
  // The match is exact, and a code that is absent gives -1. That is also what a combo box reports
  // for no selection, so a test should make sure the code is offered before comparing the two.
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) return static_cast<int>(i);
  return -1;
}

TEST(SelectModality, OffersTheGivenCodesWithTheCurrentOneSelectedAndOkTakesTheChoice) {
  CSelectModalityDlg dialog(nullptr);
  // Prompt, current code and offered codes are set before DoModal, which fills the controls from
  // them.
  dialog.m_prompt = "Please select the Modality that should be associated with the Smooth filter";
  dialog.m_modality = "DX";
  for (const char* code : {"IO", "DX", "PX"}) dialog.m_offeredCodes.Add(code);
  RunWhileModal([&] { EXPECT_EQ(dialog.DoModal(), IDOK); },
                [&](HWND window) {
                  const std::vector<std::string> codes = OfferedCodes(window);
                  // The codes were added as IO, DX, PX but appear sorted, with the empty entry in
                  // front although it was not among them.
                  EXPECT_EQ(codes, (std::vector<std::string>{" ", "DX", "IO", "PX"}));
                  EXPECT_EQ(Selection(window, IDC_MODALITY_COMBO), IndexOf(codes, "DX"));
                  EXPECT_EQ(Text(window, IDC_FILTER_PROMPT), dialog.m_prompt.GetString());
                  // This picks index 3. The choice has to differ from the preselected "DX", or the
                  // final check could not tell a stored choice from an untouched member.
                  Select(window, IDC_MODALITY_COMBO, IndexOf(codes, "PX"));
                  SaveScreen(window, "px_chosen");
                  // OK comes last, since the window handle is of no use once the dialog closes.
                  // The member is read only after DoModal has returned.
                  Click(window, IDOK);
                });
  EXPECT_EQ(dialog.m_modality, "PX");
}

TEST(SelectModality, TheEmptyEntryLiftsTheRestrictionAndCancelKeepsIt) {
  CSelectModalityDlg empty(nullptr);
  // The list of offered codes stays empty here, which selects the full table plus the empty entry.
  empty.m_modality = "IO";
  RunWhileModal([&] { EXPECT_EQ(empty.DoModal(), IDOK); },
                [&](HWND window) {
                  const std::vector<std::string> codes = OfferedCodes(window);
                  EXPECT_EQ(codes.size(), size_t{kListedModalityCount} + 1) << "no offered codes: the whole table";
                  EXPECT_EQ(Selection(window, IDC_MODALITY_COMBO), IndexOf(codes, "IO"));
                  Select(window, IDC_MODALITY_COMBO, IndexOf(codes, " "));
                  Click(window, IDOK);
                });
  // The entry reads " " in the box but comes back as an empty string, not as a blank.
  EXPECT_EQ(empty.m_modality, "");

  CSelectModalityDlg cancelled(nullptr);
  cancelled.m_modality = "DX";
  RunWhileModal([&] { EXPECT_EQ(cancelled.DoModal(), IDCANCEL); },
                [&](HWND window) {
                  // Index 0 is the empty entry, so OK would have cleared "DX". That the code
                  // survives is due to Cancel.
                  Select(window, IDC_MODALITY_COMBO, 0);
                  Click(window, IDCANCEL);
                });
  EXPECT_EQ(cancelled.m_modality, "DX");
}

}  // namespace
