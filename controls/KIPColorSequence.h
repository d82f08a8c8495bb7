// A small table of colours for numbered items: groups of six base colours,
// each later group darker, taken in order and wrapping round by default.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

class CKIPColorSequence {
public:
  // Built for 16 colours.
  CKIPColorSequence() { Build(16); }
  explicit CKIPColorSequence(std::uint32_t count) { Build(count); }

  // count colours (16 for 0) in ceil(count / 6) groups of the six base
  // colours; group k of g is scaled by (g - k + 1) / (g + 1).
  void Build(std::uint32_t count);
  // With wrap on, colour index mod count; else the fallback beyond the count.
  COLORREF GetColor(std::uint32_t index) const;
  std::uint32_t GetCount() const { return m_count; }

  COLORREF m_fallback = 0;
  std::uint32_t m_wrap = 1;

private:
  std::unique_ptr<COLORREF[]> m_colors;
  std::uint32_t m_count = 0;
};

// Every 8-bit channel multiplied by the factor, limited to 255 and cut
// toward zero.
COLORREF ScaleColorChannels(COLORREF colour, double factor);
