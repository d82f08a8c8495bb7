/*
 * These bodies answer the dialog from fields that a test sets beforehand. The combo box lists as
 * many entries as storedImages, a successful capture raises that count, and loading builds a fresh
 * image whatever value it is asked for. Failures set the last error text and return false or
 * nullptr.
 */
#include "FilterDialogFixture.h"

#include "support/Translator.h"

void FakeFilterServices::ListEnabledModalities(CStringArray* codes) {
  codes->RemoveAll();
  codes->Add("IO");
  codes->Add("DX");
}

bool FakeFilterServices::FillTestImageComboBox(CKCTRLP2StringComboBox* combo) {
  combo->ResetContent();
  if (storedImages == 0) {
    combo->SetItemData64(combo->AddItem("No Calibration Files Available", ""), 0);
    combo->SetCurSel(0);
    return false;
  }
  for (int i = 0; i < storedImages; ++i) {
    CString first;
    first.Format("%d: %s Taken 2026-12-27 03:%02d", i + 1, modality.c_str(), i);
    combo->SetItemData64(combo->AddItem(first, "200 x 150"), static_cast<uint64_t>(i));
  }
  // Zero was dealt with above, so this index is valid and selects the last entry, which is the new
  // one after a capture.
  combo->SetCurSel(storedImages - 1);
  return true;
}

CKIPImageHolder* FakeFilterServices::LoadTestImage(uint64_t, CString* modalityOut) {
  if (!imageReadable) {
    SetLastErrorText(0x10000005, "The calibration file '%s' could not be read. The file is possibly corrupt.",
                     "TEST_1.CAL");
    return nullptr;
  }
  auto* holder = new CKIPImageHolder;
  holder->m_image16.reset(MakeTestImage(imageWidth, imageHeight));
  if (modalityOut) *modalityOut = modality.c_str();
  return holder;
}

bool FakeFilterServices::CaptureTestImage() {
  ++captures;
  if (!captureSucceeds) {
    SetLastErrorText(1, "The acquisition was cancelled.");
    return false;
  }
  ++storedImages;
  return true;
}

CKIPImage16Bit* MakeTestImage(UINT width, UINT height) {
  auto* image = new CKIPImage16Bit;
  image->CreateSized(width, height, 12);
  for (UINT y = 0; y < height; ++y) {
    uint16_t* row = image->GetRow(y);
    for (UINT x = 0; x < width; ++x) row[x] = static_cast<uint16_t>(400 + x * 2000 / width);
  }
  // At width 200 the ramp ends at 400 + 199 * 2000 / 200 = 2390, so 4095 stands out. The image
  // must be wider than 20 and higher than 30.
  image->GetRow(kSpeckY)[kSpeckX] = 4095;
  return image;
}
