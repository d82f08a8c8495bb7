// The modality choice of the filter dialogs in a real two-string combo box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/KCTRLP2StringComboBox.h"
#include "dicom/ModalityTable.h"
#include "filters/ModalityComboBox.h"
#include "support/Translator.h"

namespace {

// Each test gets a new fixture, and so its own owner window and an empty combo box. The combo is
// declared after its owner and is therefore destroyed first, while the parent window still exists.
class ModalityCombo : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on a box without
    // a window.
    ASSERT_TRUE(owner.CreateEx(0, "STATIC", "", WS_POPUP, 620, 600, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT | WS_VSCROLL | WS_VISIBLE,
                             CRect(0, 0, 380, 200), &owner, 1));
  }
  std::string First(int index) const { return Item(index)->first; }
  std::string Second(int index) const { return Item(index)->second; }
  // The comparison is exact and case-sensitive, so "io" would not find the row "IO".
  int FindFirst(const char* text) const {
    for (int i = 0; i < combo.GetCount(); ++i)
      if (First(i) == text) return i;
    return -1;
  }
  // The item data of a row is read as a pointer to its pair of strings. The index must be valid:
  // for a bad one GetItemData returns CB_ERR (-1), which would be dereferenced as a pointer.
  const _KCTRLP2StringComboBoxItem* Item(int index) const {
    return reinterpret_cast<const _KCTRLP2StringComboBoxItem*>(combo.GetItemData(index));
  }

  CWnd owner;
  CKCTRLP2StringComboBox combo;
};

TEST_F(ModalityCombo, TheWholeTableIsOfferedWithoutRetiredRowsAndTheChosenCodeSelected) {
  // The code is given in lower case but must still select the row "IO". The flag true asks for the
  // empty item, hence the + 1 in the count.
  FillModalityComboBox(&combo, true, "io", false);
  ASSERT_EQ(combo.GetCount(), kListedModalityCount + 1);
  EXPECT_EQ(First(0), " ") << "the empty item sorts first";
  EXPECT_EQ(combo.GetItemData64(0), 0u);
  EXPECT_EQ(FindFirst("CD"), -1) << "retired rows are not offered";
  EXPECT_EQ(FindFirst("DXPA"), -1);
  // CBS_SORT decides where a row lands, so its index is looked up rather than assumed.
  const int io = FindFirst("IO");
  ASSERT_GE(io, 0);
  EXPECT_EQ(Second(io), "Intra-oral X-ray");
  EXPECT_EQ(combo.GetCurSel(), io);
  EXPECT_EQ(GetSelectedModalityFromComboBox(&combo), "IO");

  SelectModalityInComboBox(&combo, "");
  EXPECT_EQ(combo.GetCurSel(), 0) << "no code is the empty item";
  EXPECT_EQ(GetSelectedModalityFromComboBox(&combo), "");

  // Without the empty item the count is exactly the table's. Rows left from the first fill would
  // push it higher.
  FillModalityComboBox(&combo, false, "CT", true);
  ASSERT_EQ(combo.GetCount(), kListedModalityCount) << "emptied first";
  const int ct = combo.GetCurSel();
  EXPECT_EQ(First(ct), "Computed Tomography") << "the description first when asked";
  EXPECT_EQ(Second(ct), "CT");
  // The code comes back even though the description is now the first string.
  EXPECT_EQ(GetSelectedModalityFromComboBox(&combo), "CT");
}

TEST_F(ModalityCombo, AListOffersItsKnownCodesRetiredOnesIncluded) {
  CStringArray codes;
  // Four codes give three rows: "XYZ" is dropped and "io" counts as known. Sorting puts "CD" first
  // although it was added second.
  for (const char* code : {"PX", "CD", "XYZ", "io"}) codes.Add(code);
  FillModalityComboBoxFromList(&combo, codes, false, "CT", false);
  ASSERT_EQ(combo.GetCount(), 3) << "a code outside the table is skipped";
  EXPECT_EQ(First(0), "CD");
  EXPECT_EQ(Second(0), "Color Flow Doppler (retired)");
  EXPECT_EQ(combo.GetCurSel(), 0) << "a code no item carries selects item 0";
  EXPECT_EQ(GetSelectedModalityFromComboBox(&combo), "CD");

  FillModalityComboBoxFromList(&combo, CStringArray(), true, "PX", false);
  EXPECT_EQ(combo.GetCount(), 3) << "an empty list leaves the box alone";

  AddModalityToComboBox(&combo, "unknown", false);
  EXPECT_EQ(combo.GetCount(), 3);
  combo.SetCurSel(-1);
  EXPECT_EQ(GetSelectedModalityFromComboBox(&combo), "") << "no selection";
}

void __stdcall Bracketed(const char* text, char* out, UINT size) {
  std::string bracketed = std::string("[") + text + "]";
  strncpy(out, bracketed.c_str(), size - 1);
}

TEST_F(ModalityCombo, DescriptionsAreTranslatedAndCodesAreNot) {
  // The callback is global, so it is cleared before the first ASSERT could leave the test early.
  // The row keeps its brackets afterwards, which shows that the text is translated when the row is
  // added.
  TheTextTranslator.SetCallback(Bracketed);
  AddModalityToComboBox(&combo, "IO", false);
  TheTextTranslator.SetCallback(nullptr);
  ASSERT_EQ(combo.GetCount(), 1);
  EXPECT_EQ(First(0), "IO");
  EXPECT_EQ(Second(0), "[Intra-oral X-ray]");
}

TEST_F(ModalityCombo, NoBoxIsNoHarm) {
  CStringArray codes;
  codes.Add("IO");
  FillModalityComboBox(nullptr, true, "IO", false);
  FillModalityComboBoxFromList(nullptr, codes, true, "IO", false);
  AddModalityToComboBox(nullptr, "IO", false);
  SelectModalityInComboBox(nullptr, "IO");
  EXPECT_EQ(GetSelectedModalityFromComboBox(nullptr), "");
}

}  // namespace
