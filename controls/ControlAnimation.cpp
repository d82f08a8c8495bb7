#include "controls/ControlAnimation.h"

namespace {
uint32_t sliderInterval = 10;
uint32_t scrollBarInterval = 15;
}  // namespace

uint32_t SliderAnimationInterval() { return sliderInterval; }
uint32_t ScrollBarAnimationInterval() { return scrollBarInterval; }

ControlAnimationIntervalScope::ControlAnimationIntervalScope(uint32_t intervalMs)
    : m_previousSlider(sliderInterval), m_previousScrollBar(scrollBarInterval) {
  sliderInterval = intervalMs;
  scrollBarInterval = intervalMs;
}

ControlAnimationIntervalScope::~ControlAnimationIntervalScope() {
  sliderInterval = m_previousSlider;
  scrollBarInterval = m_previousScrollBar;
}
