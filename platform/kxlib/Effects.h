// Image effects on bitmaps, reached through the effect factory.
#pragma once

#include "Bitmap.h"

namespace Kx {

class EffectApi final : public RefCounted<IEffectAPI> {
 public:
  HRESULT __stdcall Invert(IBitmap* bitmap, float amount) override;
  HRESULT __stdcall FlipHorizontal(IBitmap* bitmap, IBitmap** result) override;
  HRESULT __stdcall FlipVertical(IBitmap* bitmap, IBitmap** result) override;
  HRESULT __stdcall Rotate(IBitmap* bitmap, int32_t degrees, IBitmap** result) override;
};

class EffectFactory final : public RefCounted<IEffectFactory> {
 public:
  EffectFactory() : api_(MakeObject<EffectApi>()) {}

  // The effect interface is its own object: a reference to it is counted on it.
  HRESULT __stdcall QueryInterface(REFIID iid, void** out) override;

 private:
  ComPtr<EffectApi> api_;
};

}  // namespace Kx
