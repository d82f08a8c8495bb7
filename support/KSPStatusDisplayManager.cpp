/*
 * Shows a labelled progress bar in a host window for each active slot of
 * GlobalStatusIndicatorCore. UpdateBar shows a slot's bar on first use, then either moves its
 * position or copies new text and lays out all bars. Controls are created on demand and kept while
 * hidden, so showing them again is cheap. Labels are painted straight onto the host, which is why
 * a layout clears the background and draws them again. A bar marked visible always has a control.
 */
#include "support/KSPStatusDisplayManager.h"

#include <cstring>
#include <optional>
#include <utility>

#include "framework/CDC.h"
#include "framework/CWnd.h"
#include "support/InitOrder.h"

CKSPStatusGenericWndStatusDisplayManager GlobalStatusDisplayManager SEVRIN_INIT_ORDER(kInitOrderStatusDisplay);

uint32_t CKSPStatusDisplayManagerBase::SetUserData(uint32_t value) { return std::exchange(m_userData, value); }

void CKSPGSWSDMProgressCtrl::OnPaint() {
  Default();
  // Whatever is still invalid after the default painting is dropped, so it causes no further
  // WM_PAINT.
  ValidateRect(nullptr);
}

CKSPStatusGenericWndStatusDisplayManager::CKSPStatusGenericWndStatusDisplayManager() {
  // A negative height asks for a character height of 10 units, not a cell height. The font itself
  // is made in DrawBarLabel.
  m_labelFontDescription.lfHeight = -10;
  m_labelFontDescription.lfWeight = FW_NORMAL;
  m_labelFontDescription.lfCharSet = ANSI_CHARSET;
  m_labelFontDescription.lfQuality = CLEARTYPE_QUALITY;
  strcpy(m_labelFontDescription.lfFaceName, "MS Shell Dlg");
}

CKSPStatusGenericWndStatusDisplayManager::~CKSPStatusGenericWndStatusDisplayManager() {
  // Hiding a visible bar lays out the host again, so the host must still exist here or have been
  // detached with SetHostWindow(nullptr).
  for (UINT index = 0; index < kStatusSlotCount; ++index) DestroyBar(index);
}

bool CKSPStatusGenericWndStatusDisplayManager::ShowBar(UINT index) {
  if (index >= kStatusSlotCount || !m_host) return false;
  KSPStatusBar& bar = m_bars[index];
  if (bar.visible) return true;
  if (!CreateBar(index)) return false;
  // Set before the next calls because both the position update and the layout skip bars that are
  // not visible.
  bar.visible = 1;
  bar.control->SetRange32(0, 100);
  // Also creates the label font through DrawBarLabel, so the layout that follows can measure with
  // it.
  UpdateBarPosition(index);
  LayoutBars();
  if (m_autoShowHost && GetVisibleBarCount() > 0) m_host->ShowWindow(SW_SHOW);
  return true;
}

void CKSPStatusGenericWndStatusDisplayManager::HideBar(UINT index) {
  if (!HasControl(index) || !m_bars[index].visible) return;
  m_bars[index].control->ShowWindow(SW_HIDE);
  m_bars[index].visible = 0;
  LayoutBars();
  if (m_autoShowHost && m_host && GetVisibleBarCount() == 0) m_host->ShowWindow(SW_HIDE);
}

void CKSPStatusGenericWndStatusDisplayManager::UpdateBar(UINT index, bool textChanged) {
  if (index >= kStatusSlotCount) return;
  if (!m_bars[index].visible && !ShowBar(index)) return;
  if (!textChanged) {
    UpdateBarPosition(index);
    return;
  }
  const char* text = GlobalStatusIndicatorCore.GetSlot(index)->text;
  char(&label)[256] = m_bars[index].label;
  // At most 255 characters are taken, leaving room for the terminator.
  size_t length = strnlen(text, sizeof label - 1);
  memcpy(label, text, length);
  label[length] = '\0';
  LayoutBars();
}

void CKSPStatusGenericWndStatusDisplayManager::HideAllBars() {
  for (UINT index = 0; index < kStatusSlotCount; ++index)
    if (HasControl(index)) HideBar(index);
}

void CKSPStatusGenericWndStatusDisplayManager::DestroyAllBars() {
  for (UINT index = 0; index < kStatusSlotCount; ++index)
    if (HasControl(index)) DestroyBar(index);
}

void CKSPStatusGenericWndStatusDisplayManager::DestroyBar(UINT index) {
  if (index >= kStatusSlotCount) return;
  // Must come before the reset: LayoutBars uses the control of a visible bar without checking it.
  HideBar(index);
  m_bars[index].control.reset();
}

void CKSPStatusGenericWndStatusDisplayManager::LayoutBars() {
  if (!m_host) return;
  UINT count = GetVisibleBarCount();
  // Everything is hidden first, so bars beyond the maximum stay off the screen although their
  // visible flag remains set.
  for (KSPStatusBar& bar : m_bars)
    if (bar.control) bar.control->ShowWindow(SW_HIDE);
  if (count == 0) {
    m_host->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return;
  }
  // A maximum of 0 means no limit.
  if (m_maxVisibleBars && m_maxVisibleBars < count) count = m_maxVisibleBars;

  CRect client;
  m_host->GetClientRect(&client);
  {
    // The inner scope releases this DC before DrawBarLabel opens its own.
    CClientDC dc(m_host);
    std::optional<CDCSelection> font;
    if (m_labelFont.GetSafeHandle()) font.emplace(dc, m_labelFont);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    // Without a fixed width the cells share the client area: 307 pixels and 3 bars give (307 - 7)
    // / 3 = 100, so cells start at 0, 100 and 200.
    int cellWidth = m_barWidth ? static_cast<int>(m_barWidth) : (client.Width() - 7) / static_cast<int>(count);
    int cell = 0;
    for (UINT index = 0; index < kStatusSlotCount && cell < static_cast<int>(count); ++index) {
      if (!m_bars[index].visible) continue;
      PlaceBar(m_bars[index], dc, client, cell * cellWidth, cellWidth);
      ++cell;
    }
  }
  // Labels are drawn in a second pass, after the background fill that would otherwise erase them.
  UINT shown = 0;
  for (UINT index = 0; index < kStatusSlotCount && shown < count; ++index) {
    if (!m_bars[index].visible) continue;
    m_bars[index].control->ShowWindow(SW_SHOWNA);
    DrawBarLabel(&m_bars[index]);
    ++shown;
  }
}

// The label takes its text's width, at most half of the cell; the bar the
// rest. An empty label takes no room, so the bar stays in its own cell.
void CKSPStatusGenericWndStatusDisplayManager::PlaceBar(KSPStatusBar& bar, CDC& dc, const RECT& client, int x,
                                                        int cellWidth) {
  // With x 0 and cellWidth 100, left is 2, right 98 and half 48. A 30-pixel text gives a label at
  // 2..32 and a bar at 37..98; a 60-pixel text is cut to 48, giving 2..50 and 55..98.
  int left = x + 2;
  int right = x + cellWidth - 2;
  int width = 0;
  if (bar.label[0]) {
    width = dc.GetTextExtent(bar.label, static_cast<int>(strlen(bar.label))).cx;
    int half = (right - left) / 2;
    if (width >= half) width = half;
  }
  bar.labelRect = {left, client.top, left + width, client.bottom};
  bar.barRect = {bar.labelRect.right + 5, client.top + 2, right, client.bottom - 2};
  bar.control->SetWindowPos(nullptr, bar.barRect.left, bar.barRect.top, bar.barRect.right - bar.barRect.left,
                            bar.barRect.bottom - bar.barRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CKSPStatusGenericWndStatusDisplayManager::CreateBar(UINT index) {
  if (index >= kStatusSlotCount) return false;
  KSPStatusBar& bar = m_bars[index];
  if (bar.control) {
    // A reused control starts without its old text; the label stays empty until an update with
    // textChanged set.
    bar.label[0] = '\0';
    return true;
  }
  if (!m_host) return false;
  bar = KSPStatusBar{};
  CRect client;
  m_host->GetClientRect(&client);
  // A one-pixel placeholder at the right edge; PlaceBar gives the real size. Without WS_VISIBLE
  // the control stays hidden until the layout shows it.
  CRect edge(client.right - 1, client.top, client.right, client.bottom);
  try {
    // Held locally until Create succeeds, so a failure leaves the slot without a control.
    auto control = std::make_unique<CKSPGSWSDMProgressCtrl>();
    if (!control->Create(WS_CHILD | PBS_SMOOTH, edge, m_host, index)) return false;
    bar.control = std::move(control);
  } catch (...) {
    return false;
  }
  return true;
}

void CKSPStatusGenericWndStatusDisplayManager::UpdateBarPosition(UINT index) {
  if (!HasControl(index) || !m_bars[index].visible) return;
  double fraction = GlobalStatusIndicatorCore.GetSlot(index)->current;
  // The fraction maps to the 0..100 range set in ShowBar and is truncated: 0.375 gives 37.
  m_bars[index].control->SetPos(static_cast<int>(100.0 * fraction));
  DrawBarLabel(&m_bars[index]);
}

void CKSPStatusGenericWndStatusDisplayManager::DrawBarLabel(KSPStatusBar* bar) {
  if (!m_host || !bar || !bar->visible || !bar->control) return;
  if (!m_labelFont.GetSafeHandle()) m_labelFont.CreateFontIndirect(&m_labelFontDescription);
  // RDW_UPDATENOW paints at once, so progress shows even while the caller is not handling
  // messages.
  bar->control->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  if (!bar->label[0]) return;
  CClientDC dc(m_host);
  CDCSelection font(dc, m_labelFont);
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(bar->label, -1, &bar->labelRect, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

void CKSPStatusGenericWndStatusDisplayManager::RedrawBarLabel(UINT index) {
  if (m_host && HasControl(index) && m_bars[index].visible) DrawBarLabel(&m_bars[index]);
}

CWnd* CKSPStatusGenericWndStatusDisplayManager::SetHostWindow(CWnd* host) {
  // The host changes before the bars go, so the layout and automatic hiding that this triggers act
  // on the new host; with null they are skipped.
  CWnd* previous = std::exchange(m_host, host);
  DestroyAllBars();
  return previous;
}

KSPStatusBar* CKSPStatusGenericWndStatusDisplayManager::GetBar(UINT index) {
  return index < kStatusSlotCount ? &m_bars[index] : nullptr;
}

bool CKSPStatusGenericWndStatusDisplayManager::IsBarVisible(UINT index) const {
  return index < kStatusSlotCount && m_bars[index].visible;
}

// Counts the flags, not what is on screen, so the result can exceed m_maxVisibleBars.
UINT CKSPStatusGenericWndStatusDisplayManager::GetVisibleBarCount() const {
  UINT count = 0;
  for (const KSPStatusBar& bar : m_bars) count += bar.visible ? 1 : 0;
  return count;
}
