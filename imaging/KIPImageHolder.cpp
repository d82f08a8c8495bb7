/*
 * Hands out a held picture at 8 or 16 bits, whichever form is present. A request for the held form
 * clones or exports it directly; otherwise the other form is converted for that call and the
 * result isn't kept. With neither form held, the result is null. The images returned belong to the
 * caller.
 */
#include "imaging/KIPImageHolder.h"

#include <new>

#include "imaging/GrayImageMakers.h"
#include "support/ColorArithmetic.h"
#include "support/Translator.h"

CKIPImage16Bit* CreateLuminance16(const CKIPImage& image, UINT bits) {
  const UINT width = image.GetWidth(), height = image.GetHeight();
  std::unique_ptr<CKIPImage16Bit> result(new (std::nothrow) CKIPImage16Bit);
  if (!result || !result->Create(width, height, width, bits, image.GetXResolution(), image.GetYResolution())) {
    AssignLastErrorText(Translate("Out of memory."));
    return nullptr;
  }
  for (UINT y = 0; y < height; ++y) {
    // GetPixel counts y from the top and the buffer from the bottom: with height 100, picture row
    // 0 goes to buffer row 99.
    uint16_t* row = result->GetRow(height - 1 - y);
    for (UINT x = 0; x < width; ++x) {
      UINT color = 0x00FFFFFF;
      if (!image.GetPixel(x, y, &color)) color = 0x00FFFFFF;
      // The grey value is stored unscaled; bits is only recorded in the result.
      row[x] = PixelValueToGray(color);
    }
  }
  return result.release();
}

void CKIPImageHolder::Clear() {
  m_image8.reset();
  m_image16.reset();
}

CKIPImage* CKIPImageHolder::Create8BitImage() const {
  if (m_image8) return m_image8->Clone(true);
  if (m_image16) return ConvertImage16To8Default(m_image16.get());
  return nullptr;
}

CKIPImage16Bit* CKIPImageHolder::Create16BitImage(UINT bits) const {
  // An image already at 16 bits keeps its own significant bits, and the argument is ignored.
  if (m_image16) return m_image16->Clone();
  if (m_image8) return CreateLuminance16(*m_image8, bits);
  return nullptr;
}

HGLOBAL CKIPImageHolder::CreatePackedDIB8() const {
  if (m_image8) return m_image8->CreatePackedDIB(nullptr, 0);
  if (!m_image16) return nullptr;
  std::unique_ptr<CKIPImage> temporary(ConvertImage16To8Default(m_image16.get()));
  return temporary ? temporary->CreatePackedDIB(nullptr, 0) : nullptr;
}

HGLOBAL CKIPImageHolder::CreatePackedDIB16(bool reverseRows) const {
  if (m_image16) return m_image16->CreatePackedDIB(reverseRows);
  if (!m_image8) return nullptr;
  std::unique_ptr<CKIPImage16Bit> temporary(CreateLuminance16(*m_image8, 8));
  return temporary ? temporary->CreatePackedDIB(reverseRows) : nullptr;
}
