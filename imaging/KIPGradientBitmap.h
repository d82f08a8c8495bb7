// A 24-bit image filled with a two-colour gradient: 1 horizontal, 2 vertical,
// 3 diagonal, 4 radial, 5 horizontal capsule, 6 vertical capsule; other
// styles leave it white. The background painter sizes it to its windows.
#pragma once

#include <windows.h>

#include <memory>

#include "imaging/KIPImage.h"
#include "support/KSPGradientImage.h"

class CKIPGradientBitmap : public CKSPGradientImage {
public:
  CKIPGradientBitmap() = default;
  ~CKIPGradientBitmap() override { Clear(); }
  CKIPGradientBitmap(const CKIPGradientBitmap&) = delete;
  CKIPGradientBitmap& operator=(const CKIPGradientBitmap&) = delete;

  void Clear();
  bool Allocate(int width, int height, UINT style, COLORREF color1, COLORREF color2);
  bool Render(int width, int height, UINT style, COLORREF color1, COLORREF color2);
  bool SetSize(int width, int height);
  bool SetSizeFromRect(RECT rect) override { return SetSize(rect.right - rect.left, rect.bottom - rect.top); }
  CKIPGradientBitmap* Clone() const override;
  bool HasImage() const override { return m_image != nullptr; }
  // 0 without an image.
  int DrawAt(CDC* dc, int x, int y) const override { return m_image ? m_image->DrawAt(dc, x, y) : 0; }

  CKIPImage* GetImage() const { return m_image.get(); }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  UINT GetStyle() const { return m_style; }
  COLORREF GetColor1() const { return m_color1; }
  COLORREF GetColor2() const { return m_color2; }

private:
  void Fill();

  std::unique_ptr<CKIPImage> m_image;
  int m_width = 0;
  int m_height = 0;
  UINT m_style = 0;
  COLORREF m_color1 = 0;
  COLORREF m_color2 = 0x00800000;
};

// A new object, rendered; returned also when the size is 0 (sized later).
CKIPGradientBitmap* CreateGradientBitmap(int width, int height, UINT style, COLORREF color1, COLORREF color2);

// Lets backgrounds make their gradients from this class; the application
// object installs it at start-up.
void InstallGradientImageMaker();
