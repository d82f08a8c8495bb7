// How often the control library's animations step: slide-out panels every
// 10 ms, expanding scroll bars every 15 ms. Tests shorten both through one
// scope.
#pragma once

#include <cstdint>

uint32_t SliderAnimationInterval();
uint32_t ScrollBarAnimationInterval();

// While it lives, both animations step every intervalMs.
class ControlAnimationIntervalScope {
public:
  explicit ControlAnimationIntervalScope(uint32_t intervalMs);
  ~ControlAnimationIntervalScope();
  ControlAnimationIntervalScope(const ControlAnimationIntervalScope&) = delete;
  ControlAnimationIntervalScope& operator=(const ControlAnimationIntervalScope&) = delete;

private:
  uint32_t m_previousSlider;
  uint32_t m_previousScrollBar;
};
