// Random images of every kind for the point and resize tests, seeded so a
// failure repeats; each holds the edge values of its range.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

namespace pointfx {

enum class Kind { OneBit, Grey, ColourPalette, TrueColour };
constexpr Kind kAllKinds[] = {Kind::OneBit, Kind::Grey, Kind::ColourPalette, Kind::TrueColour};
const char* KindName(Kind kind);

class Random {
public:
  explicit Random(uint32_t seed) : m_state(seed * 2654435761u + 1) {}
  uint32_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  uint32_t Below(uint32_t n) { return Next() % n; }

private:
  uint32_t m_state;
};

// Grey images have a 256-entry ramp; colour-palette images 200 colours, so
// that some indices have no entry. Pixels 0 and 1 of the top row hold the
// lowest and the highest value of the kind.
std::unique_ptr<CKIPImage> MakeRandomImage(UINT width, UINT height, Kind kind, uint32_t seed);
// Values 0 .. 2^bits - 1, the top row starting with 0 and the maximum; with
// aboveRange, some values carry bits above the significant ones (up to 65535).
std::unique_ptr<CKIPImage16Bit> MakeRandom16(UINT width, UINT height, UINT stride, UINT bits, uint32_t seed,
                                             bool aboveRange);

// Same size, depth and memory bytes, row padding included.
bool SameMemory(const CKIPImage& a, const CKIPImage& b);
bool SamePalette(const CKIPImage& a, const CKIPImage& b);
bool SameValues16(const CKIPImage16Bit& a, const CKIPImage16Bit& b);

}  // namespace pointfx
