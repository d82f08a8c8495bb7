// A two-colour gradient picture as backgrounds use it: sized to a window when
// painted, drawn at a point, copied with the background. The image library
// makes them; it installs its maker at start-up, so that this library needs
// no image objects.
#pragma once

#include <windows.h>

#include <memory>

class CDC;

class CKSPGradientImage {
public:
  virtual ~CKSPGradientImage() = default;

  // A new copy the caller owns; null when out of memory.
  virtual CKSPGradientImage* Clone() const = 0;
  // Renders again only when the size changes; false for a size below 1.
  virtual bool SetSizeFromRect(RECT rect) = 0;
  virtual bool HasImage() const = 0;
  virtual int DrawAt(CDC* dc, int x, int y) const = 0;
};

// Makes a gradient of no size yet in the style and colours.
using GradientImageMaker = std::unique_ptr<CKSPGradientImage> (*)(UINT style, COLORREF first, COLORREF second);

void SetGradientImageMaker(GradientImageMaker maker);
// Null while no maker is installed.
std::unique_ptr<CKSPGradientImage> MakeGradientImage(UINT style, COLORREF first, COLORREF second);
