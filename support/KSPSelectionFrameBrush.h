// The "marching" dashed frame of a selection: an 8 x 8 pattern of diagonal
// stripes four pixels wide, drawn with its origin moved down by the phase.
// The owner steps the phase on a timer (SelectionFrameStepInterval) and
// redraws; each step moves the stripes by one pixel.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "framework/CDC.h"
#include "framework/GdiObjects.h"

class CKSPSelectionFrameBrush {
public:
  // Black stripes on white.
  CKSPSelectionFrameBrush();
  ~CKSPSelectionFrameBrush();
  CKSPSelectionFrameBrush(const CKSPSelectionFrameBrush&) = delete;
  CKSPSelectionFrameBrush& operator=(const CKSPSelectionFrameBrush&) = delete;

  // Makes the pattern anew in these colours; what cannot be made stays absent.
  void Create(COLORREF fore, COLORREF back);
  // A one-pixel frame along the inside of the rectangle; the DC's text and
  // background colours are restored. Nothing without a DC or brush.
  void DrawFrame(CDC* dc, RECT rect);
  // Releases both objects; the phase goes back to 0.
  void Destroy();

  bool HasBrush() const { return m_brush != nullptr; }
  int GetPhase() const { return m_phase; }
  // (phase + 1) mod 8.
  void AdvancePhase() { m_phase = (m_phase + 1) % 8; }

private:
  std::unique_ptr<CBitmap> m_pattern;
  std::unique_ptr<CBrush> m_brush;
  COLORREF m_fore = 0x000000;
  COLORREF m_back = 0xFFFFFF;
  int m_phase = 0;
};

// How often owners step the frame: 100 ms.
uint32_t SelectionFrameStepInterval();

// For tests: another step interval while it lives.
class SelectionFrameIntervalScope {
public:
  explicit SelectionFrameIntervalScope(uint32_t intervalMs);
  ~SelectionFrameIntervalScope();
  SelectionFrameIntervalScope(const SelectionFrameIntervalScope&) = delete;
  SelectionFrameIntervalScope& operator=(const SelectionFrameIntervalScope&) = delete;

private:
  uint32_t m_previous;
};
