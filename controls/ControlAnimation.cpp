/*
 * Holds three program-wide step intervals in milliseconds, read afresh by each getter call. A
 * scope saves all three, sets them to one value and puts them back when destroyed, so nested
 * scopes must end in reverse order of creation.
 */
#include "controls/ControlAnimation.h"

namespace {
uint32_t sliderInterval = 10;
uint32_t scrollBarInterval = 15;
uint32_t edgeScrollInterval = 200;
}  // namespace

uint32_t SliderAnimationInterval() { return sliderInterval; }
uint32_t ScrollBarAnimationInterval() { return scrollBarInterval; }
uint32_t EdgeScrollInterval() { return edgeScrollInterval; }

ControlAnimationIntervalScope::ControlAnimationIntervalScope(uint32_t intervalMs)
    : m_previousSlider(sliderInterval),
      m_previousScrollBar(scrollBarInterval),
      m_previousEdgeScroll(edgeScrollInterval) {
  sliderInterval = intervalMs;
  scrollBarInterval = intervalMs;
  edgeScrollInterval = intervalMs;
}

ControlAnimationIntervalScope::~ControlAnimationIntervalScope() {
  sliderInterval = m_previousSlider;
  scrollBarInterval = m_previousScrollBar;
  edgeScrollInterval = m_previousEdgeScroll;
}
