// One image held as an 8-bit (or 1- or 24-bit) CKIPImage, a CKIPImage16Bit,
// or both; hands out new copies and packed DIBs of it, owned by the caller.
#pragma once

#include <windows.h>

#include <memory>

#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

class CKIPImageHolder {
public:
  CKIPImageHolder() = default;
  ~CKIPImageHolder() { Clear(); }
  CKIPImageHolder(const CKIPImageHolder&) = delete;
  CKIPImageHolder& operator=(const CKIPImageHolder&) = delete;

  void Clear();
  CKIPImage* Create8BitImage() const;
  CKIPImage16Bit* Create16BitImage(UINT bits) const;
  HGLOBAL CreatePackedDIB8() const;
  HGLOBAL CreatePackedDIB16(bool reverseRows) const;

  // The held images; the owner puts new ones in after Clear.
  std::unique_ptr<CKIPImage> m_image8;
  std::unique_ptr<CKIPImage16Bit> m_image16;
};

// A 16-bit image of the luminance of each pixel (0 to 255), picture row y in
// buffer row height - 1 - y; null with "Out of memory." when it cannot be made.
CKIPImage16Bit* CreateLuminance16(const CKIPImage& image, UINT bits);
