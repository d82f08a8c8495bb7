/*
 * Draws selection frames with a monochrome pattern brush whose colours are applied through the DC
 * at each draw. Create replaces bitmap and brush together and restarts the phase. The step
 * interval is shared by all brushes and changed only through SelectionFrameIntervalScope.
 */
#include "support/KSPSelectionFrameBrush.h"

namespace {

// Rows top to bottom, each padded to a 16-bit word as CreateBitmap wants.
constexpr BYTE kStripes[16] = {0x0F, 0, 0x1E, 0, 0x3C, 0, 0x78, 0, 0xF0, 0, 0xE1, 0, 0xC3, 0, 0x87, 0};

constexpr uint32_t kDefaultStepInterval = 100;
uint32_t stepInterval = kDefaultStepInterval;

}  // namespace

CKSPSelectionFrameBrush::CKSPSelectionFrameBrush() { Create(0x000000, 0xFFFFFF); }

CKSPSelectionFrameBrush::~CKSPSelectionFrameBrush() { Destroy(); }

void CKSPSelectionFrameBrush::Create(COLORREF fore, COLORREF back) {
  // Clearing first means that a failed creation leaves no brush, and DrawFrame then does nothing.
  Destroy();
  m_fore = fore;
  m_back = back;
  auto pattern = std::make_unique<CBitmap>();
  if (!pattern->CreateBitmap(8, 8, 1, 1, kStripes)) return;
  m_pattern = std::move(pattern);
  auto brush = std::make_unique<CBrush>();
  if (brush->CreatePatternBrush(m_pattern.get())) m_brush = std::move(brush);
}

void CKSPSelectionFrameBrush::DrawFrame(CDC* dc, RECT rect) {
  if (dc == nullptr || dc->m_hDC == nullptr || m_brush == nullptr) return;
  // A monochrome pattern paints its 0 bits in the text colour, its 1 bits in
  // the background colour.
  const COLORREF oldText = dc->SetTextColor(m_fore);
  const COLORREF oldBack = dc->SetBkColor(m_back);
  // Resets the brush so that the origin set next takes effect when it is selected.
  m_brush->UnrealizeObject();
  dc->SetBrushOrg(0, m_phase);
  dc->FrameRect(&rect, m_brush.get());
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
}

void CKSPSelectionFrameBrush::Destroy() {
  // The brush goes before the bitmap it was made from.
  m_brush.reset();
  m_pattern.reset();
  m_phase = 0;
}

uint32_t SelectionFrameStepInterval() { return stepInterval; }

SelectionFrameIntervalScope::SelectionFrameIntervalScope(uint32_t intervalMs) : m_previous(stepInterval) {
  stepInterval = intervalMs;
}

// Nested scopes must end in reverse order for the first interval to return.
SelectionFrameIntervalScope::~SelectionFrameIntervalScope() { stepInterval = m_previous; }
