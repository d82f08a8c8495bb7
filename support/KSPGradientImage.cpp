/*
 * Keeps the installed maker in one file-local pointer that starts null and serves later gradient
 * requests.
 */
#include "support/KSPGradientImage.h"

namespace {

GradientImageMaker Maker = nullptr;

}  // namespace

void SetGradientImageMaker(GradientImageMaker maker) { Maker = maker; }

std::unique_ptr<CKSPGradientImage> MakeGradientImage(UINT style, COLORREF first, COLORREF second) {
  return Maker ? Maker(style, first, second) : nullptr;
}
