// How often the control library's animations and scrolls step: slide-out
// panels every 10 ms, expanding scroll bars every 15 ms, a button list held
// beyond its edge every 200 ms. Tests shorten all of them through one scope.
#pragma once

#include <cstdint>

uint32_t SliderAnimationInterval();
uint32_t ScrollBarAnimationInterval();
uint32_t EdgeScrollInterval();

// While it lives, every animation and scroll steps every intervalMs.
class ControlAnimationIntervalScope {
public:
  explicit ControlAnimationIntervalScope(uint32_t intervalMs);
  ~ControlAnimationIntervalScope();
  ControlAnimationIntervalScope(const ControlAnimationIntervalScope&) = delete;
  ControlAnimationIntervalScope& operator=(const ControlAnimationIntervalScope&) = delete;

private:
  uint32_t m_previousSlider;
  uint32_t m_previousScrollBar;
  uint32_t m_previousEdgeScroll;
};
