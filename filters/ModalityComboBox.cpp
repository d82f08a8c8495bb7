/*
 * Fills a two-string combo box with modality table rows and turns the selection back into a code.
 * Items carry the address of their row as 64-bit item data, so selecting and reading go through
 * that value and never parse the displayed text. Both fill functions clear the box, add the rows,
 * then the optional empty item, and select last, because the selection searches the items already
 * added.
 */
#include "filters/ModalityComboBox.h"

#include <cstdint>

#include "controls/KCTRLP2StringComboBox.h"
#include "dicom/ModalityTable.h"
#include "support/Translator.h"

namespace {

// A null row gives 0, the value of the empty item, so one comparison serves both cases.
uint64_t RowValue(const ModalityTableRow* row) { return reinterpret_cast<uintptr_t>(row); }

void AddRow(CKCTRLP2StringComboBox* combo, const ModalityTableRow* row, bool descriptionFirst) {
  const CString description = Translate(row->description);
  CString text;
  if (descriptionFirst) text.Format("%s\n%s", description.GetString(), row->code);
  else text.Format("%s\n%s", row->code, description.GetString());
  const int index = combo->AddString(text);
  if (index >= 0) combo->SetItemData64(index, RowValue(row));
}

void AddEmptyItem(CKCTRLP2StringComboBox* combo) {
  const int index = combo->AddString(" \n ");
  if (index >= 0) combo->SetItemData64(index, 0);
}

}  // namespace

void AddModalityToComboBox(CKCTRLP2StringComboBox* combo, const char* code, bool descriptionFirst) {
  if (!combo) return;
  if (const ModalityTableRow* row = LookupModalityByCode(code)) AddRow(combo, row, descriptionFirst);
}

void FillModalityComboBox(CKCTRLP2StringComboBox* combo, bool addEmpty, const char* selectedCode,
                          bool descriptionFirst) {
  if (!combo) return;
  combo->ResetContent();
  for (int index = 0; index < kListedModalityCount; ++index) AddRow(combo, GetModalityRow(index), descriptionFirst);
  if (addEmpty) AddEmptyItem(combo);
  SelectModalityInComboBox(combo, selectedCode);
}

void FillModalityComboBoxFromList(CKCTRLP2StringComboBox* combo, const CStringArray& codes, bool addEmpty,
                                  const char* selectedCode, bool descriptionFirst) {
  if (!combo || codes.GetSize() == 0) return;
  combo->ResetContent();
  for (int index = 0; index < codes.GetSize(); ++index) AddModalityToComboBox(combo, codes[index], descriptionFirst);
  if (addEmpty) AddEmptyItem(combo);
  SelectModalityInComboBox(combo, selectedCode);
}

void SelectModalityInComboBox(CKCTRLP2StringComboBox* combo, const char* code) {
  if (!combo) return;
  // A code outside the table gives a null row too and therefore picks the empty item, if there is
  // one.
  const uint64_t wanted = RowValue(code && *code ? LookupModalityByCode(code) : nullptr);
  const int count = combo->GetCount();
  for (int index = 0; index < count; ++index) {
    if (combo->GetItemData64(index) == wanted) {
      combo->SetCurSel(index);
      return;
    }
  }
  combo->SetCurSel(0);
}

CString GetSelectedModalityFromComboBox(CKCTRLP2StringComboBox* combo) {
  if (!combo) return CString();
  const int selection = combo->GetCurSel();
  if (selection < 0) return CString();
  // The row must still exist here, since the item holds its address and no copy.
  const auto* row = reinterpret_cast<const ModalityTableRow*>(static_cast<uintptr_t>(combo->GetItemData64(selection)));
  return row ? CString(row->code) : CString();
}
