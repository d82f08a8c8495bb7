// The DICOM modality codes the module knows, with their descriptions: the
// defined terms of Modality (0008,0060), current and retired, and the
// module's own DXPA.
#pragma once

#include "framework/CString.h"

struct ModalityTableRow {
  const char* code;
  const char* description;  // shown translated
};

// Rows that are offered for choosing.
constexpr int kListedModalityCount = 62;

// The listed row at index 0 to 61; null from 62 on.
const ModalityTableRow* GetModalityRow(int index);
// The listed rows, then DXPA, then the retired rows; case ignored.
const ModalityTableRow* LookupModalityByCode(const char* code);
// Untranslated; "" for a code outside the table.
CString GetModalityDescription(const char* code);
