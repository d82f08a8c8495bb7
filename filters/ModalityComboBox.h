// The modality choice in a two-string combo box: each item a row of the
// modality table, its value the row itself (0 for the empty item), with
// the code and the translated description as its two strings.
#pragma once

#include "framework/CString.h"
#include "framework/Collections.h"

class CKCTRLP2StringComboBox;

// Nothing for a code outside the table.
void AddModalityToComboBox(CKCTRLP2StringComboBox* combo, const char* code, bool descriptionFirst);
// Every listed row; the empty item " \n " too when asked.
void FillModalityComboBox(CKCTRLP2StringComboBox* combo, bool addEmpty, const char* selectedCode,
                          bool descriptionFirst);
// The given codes that are in the table, retired ones included; an empty
// list leaves the box as it is.
void FillModalityComboBoxFromList(CKCTRLP2StringComboBox* combo, const CStringArray& codes, bool addEmpty,
                                  const char* selectedCode, bool descriptionFirst);
// The first item of the code's row (the empty item for no code), else item 0.
void SelectModalityInComboBox(CKCTRLP2StringComboBox* combo, const char* code);
// "" without a selection or for the empty item.
CString GetSelectedModalityFromComboBox(CKCTRLP2StringComboBox* combo);
