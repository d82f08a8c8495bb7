/*
 * Fills a colour table by repeating six base colours at falling brightness, then answers lookups
 * by index from that table.
 */
#include "controls/KIPColorSequence.h"

#include <algorithm>

namespace {

// COLORREF keeps red in the low byte, so 0x0000FF is red.
constexpr COLORREF kBaseColors[6] = {0x0000FF, 0x00C800, 0xFF0000, 0x0080FF, 0xFF00FF, 0xC8C800};

BYTE ScaleChannel(BYTE channel, double factor) {
  return static_cast<BYTE>(std::min(255.0, channel * factor));
}

}  // namespace

COLORREF ScaleColorChannels(COLORREF colour, double factor) {
  return RGB(ScaleChannel(GetRValue(colour), factor), ScaleChannel(GetGValue(colour), factor),
             ScaleChannel(GetBValue(colour), factor));
}

void CKIPColorSequence::Build(std::uint32_t count) {
  // Keeps m_count above zero, which the modulo in GetColor needs.
  if (count == 0) count = 16;
  // Rounds up to whole groups: 16 gives 3 groups and 18 slots, with factors 1, 0.75 and 0.5.
  const std::uint32_t groups = (count + 5) / 6;
  m_colors = std::make_unique<COLORREF[]>(size_t{groups} * 6);
  m_count = count;
  for (std::uint32_t k = 0; k < groups; ++k) {
    const double factor = double(groups - k + 1) / double(groups + 1);
    for (int c = 0; c < 6; ++c) m_colors[k * 6 + c] = ScaleColorChannels(kBaseColors[c], factor);
  }
}

COLORREF CKIPColorSequence::GetColor(std::uint32_t index) const {
  if (m_wrap) return m_colors[index % m_count];
  return index < m_count ? m_colors[index] : m_fallback;
}
