/*
 * Builds a strip of child buttons and turns their clicks into messages posted to another window.
 * m_buttons owns the button objects, while m_items keeps the order, the ids and plain pointers to
 * them, so a button is added to both together. Adding an item ends in Reposition, and Layout
 * places the windows from the same metrics and available area that GetDesiredSize uses. Tool tip
 * text is fetched on demand: buttons are registered with a callback, and OnNotify answers with the
 * text the button holds.
 */
#include "controls/KCTRLPButtonSliderContainer.h"

#include <commctrl.h>

#include <algorithm>

namespace {

constexpr DWORD kToolTipStyle = TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON;
constexpr int kToolTipWidth = 600;

}  // namespace

CKCTRLPButtonSliderContainer::CKCTRLPButtonSliderContainer() { ResetSettings(); }

CKCTRLPButtonSliderContainer::~CKCTRLPButtonSliderContainer() {
  // The tip control has the button windows as its tools, so it goes before them.
  m_toolTip.reset();
  m_buttons.clear();
}

void CKCTRLPButtonSliderContainer::SetButtonSize(int width, int height) {
  m_buttonWidth = width;
  m_buttonHeight = height;
}

void CKCTRLPButtonSliderContainer::SetSeparatorSize(int size) {
  m_separatorSize = size;
  Reposition();
}

void CKCTRLPButtonSliderContainer::SetVertical(BOOL vertical) {
  m_vertical = vertical;
  Reposition();
}

CKCTRLPButton* CKCTRLPButtonSliderContainer::AddButton(LPCSTR bitmapName, UINT commandId, COLORREF transparent,
                                                       const char* toolTip, BOOL failWhenBitmapMissing) {
  if (m_items.IsFull()) return nullptr;
  // The slot supplies the control id, so it is taken before the window is made; the failure paths
  // below hand it back, or the pool would run out of ids.
  _KCTRLPButtonContainerCmd* slot = m_items.TakeSlot();
  if (!slot) return nullptr;
  auto button = std::make_unique<CKCTRLPButton>();
  // Owner-drawn, or the button would never show its bitmap.
  if (!button->Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_OWNERDRAW, CRect(0, 0, 10, 10), this,
                      slot->controlId)) {
    m_items.ReleaseSlot(slot);
    return nullptr;
  }
  if (!button->LoadBitmap(bitmapName, transparent) && failWhenBitmapMissing) {
    m_items.ReleaseSlot(slot);
    return nullptr;  // the window goes with the object
  }
  button->SetHotColor(0xFFFFFFFF);
  if (toolTip) button->m_toolTipText = toolTip;

  CKCTRLPButton* added = button.get();
  m_buttons.push_back(std::move(button));
  m_items.AppendButton(added, commandId, slot);
  if (m_toolTip) RegisterToolTip(added);
  Reposition();
  return added;
}

void CKCTRLPButtonSliderContainer::AddSeparator() {
  m_items.AppendSeparator();
  Reposition();
}

void CKCTRLPButtonSliderContainer::EnableButtonToolTips(BOOL enable) {
  if (!enable) {
    m_toolTip.reset();
    return;
  }
  if (m_toolTip) return;
  // Kept local until Create succeeds, so a failed attempt leaves m_toolTip null and a later call
  // can try again.
  auto toolTip = std::make_unique<CToolTipCtrl>();
  if (!toolTip->Create(this, kToolTipStyle)) return;
  m_toolTip = std::move(toolTip);
  for (const auto& item : m_items.Items()) {
    if (!item.IsSeparator()) RegisterToolTip(item.button);
  }
  m_toolTip->Activate(TRUE);
}

void CKCTRLPButtonSliderContainer::GetDesiredSize(SIZE& size) {
  size = ButtonStripDesiredSize(m_items.Kinds(), Metrics(), AvailableArea());
}

void CKCTRLPButtonSliderContainer::OnCreated() {
  ResetSettings();
  Reposition();
}

void CKCTRLPButtonSliderContainer::Draw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  m_background.Paint(this, dc, client);
}

void CKCTRLPButtonSliderContainer::Layout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const auto& items = m_items.Items();
  // The positions run parallel to the items, separators included, so a separator is skipped
  // without shifting the index.
  const std::vector<POINT> positions =
      ButtonStripPositions(m_items.Kinds(), Metrics(), AvailableArea(), SIZE{client.right, client.bottom});
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].IsSeparator()) continue;
    items[i].button->SetWindowPos(nullptr, positions[i].x, positions[i].y, m_buttonWidth, m_buttonHeight,
                                  SWP_NOZORDER | SWP_SHOWWINDOW);
  }
}

BOOL CKCTRLPButtonSliderContainer::PreTranslateMessage(MSG* msg) {
  if (m_toolTip && m_toolTip->m_hWnd) m_toolTip->RelayEvent(msg);
  return CKCTRLPSliderContainer::PreTranslateMessage(msg);
}

BOOL CKCTRLPButtonSliderContainer::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT controlId = LOWORD(wParam);
  if (controlId < ButtonStripItems::kFirstControlId || controlId > kLastCommandControlId)
    return CKCTRLPSliderContainer::OnCommand(wParam, lParam);

  HWND receiver = m_notifyWindow ? m_notifyWindow->GetSafeHwnd() : nullptr;
  if (!receiver && m_slider && m_slider->GetSafeHwnd()) receiver = m_slider->GetParent();
  if (!receiver) return TRUE;
  const _KCTRLPButtonContainerItem* item = m_items.FindByControlId(controlId);
  if (!item) return TRUE;

  // Posted, so the receiver acts after this handler has returned. A command id of 500 arrives as
  // WM_COMMAND with 500 in wParam or, with m_sendAsCommand off, as message 500 itself.
  if (m_sendAsCommand) {
    ::PostMessageA(receiver, WM_COMMAND, LOWORD(item->commandId), reinterpret_cast<LPARAM>(m_hWnd));
  } else {
    ::PostMessageA(receiver, item->commandId, reinterpret_cast<WPARAM>(m_hWnd), 0);
  }
  if (m_collapseOnCommand && m_slider) m_slider->Collapse(m_slider->m_animated != 0);
  return TRUE;
}

BOOL CKCTRLPButtonSliderContainer::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->code == TTN_NEEDTEXTA) {
    *result = 0;
    return AnswerToolTipText(reinterpret_cast<NMTTDISPINFOA*>(lParam));
  }
  return CKCTRLPSliderContainer::OnNotify(wParam, lParam, result);
}

// Freeing must come before marking, or the ids in use would be freed as well. OnCreated runs this
// too, so sizes, wrap spacing and the collapse flag set earlier return to the defaults; the
// direction and the notify window stay.
void CKCTRLPButtonSliderContainer::ResetSettings() {
  m_buttonWidth = 40;
  m_buttonHeight = 40;
  m_separatorSize = 10;
  m_wrapSpacing = 0;
  m_collapseOnCommand = 0;
  m_items.FreeAllSlots();
  m_items.MarkSlotsOfItemsInUse();
}

ButtonStripMetrics CKCTRLPButtonSliderContainer::Metrics() const {
  ButtonStripMetrics metrics;
  metrics.vertical = m_vertical != 0;
  metrics.button = {m_buttonWidth, m_buttonHeight};
  metrics.separatorSize = m_separatorSize;
  metrics.wrapSpacing = m_wrapSpacing;
  return metrics;
}

SIZE CKCTRLPButtonSliderContainer::AvailableArea() const {
  CRect parentClient;
  UINT offsetX = 0;
  UINT offsetY = 0;
  int handle = 0;
  if (m_slider && m_slider->GetSafeHwnd()) {
    if (HWND parent = m_slider->GetParent()) ::GetClientRect(parent, &parentClient);
    m_slider->GetOffset(offsetX, offsetY);
    handle = static_cast<int>(m_slider->GetHandleGap() + m_slider->GetHandleSize());
  }
  // The handle is taken off both directions. A parent of 800 by 600, offsets 10 and 20, a handle
  // gap of 2 and a handle size of 16 give 800 - (10 + 18) = 772 by 600 - (20 + 18) = 562.
  return SIZE{parentClient.Width() - (static_cast<int>(offsetX) + handle),
              parentClient.Height() - (static_cast<int>(offsetY) + handle)};
}

void CKCTRLPButtonSliderContainer::RegisterToolTip(CKCTRLPButton* button) {
  m_toolTip->AddTool(button, LPSTR_TEXTCALLBACKA);
}

BOOL CKCTRLPButtonSliderContainer::AnswerToolTipText(NMTTDISPINFOA* info) {
  CString text;
  if (m_toolTip) {
    const UINT_PTR from = info->hdr.idFrom;
    // With TTF_IDISHWND the sender's id is a window handle, otherwise the tool's own id; both are
    // brought to a control id for the lookup.
    const UINT controlId = (info->uFlags & TTF_IDISHWND)
                               ? static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(from)))
                               : static_cast<UINT>(from);
    if (const _KCTRLPButtonContainerItem* item = m_items.FindByControlId(controlId)) text = item->button->m_toolTipText;
    m_toolTip->SetMaxTipWidth(kToolTipWidth);
  }
  // lpszText is only a pointer, read after this returns, so the text must live in a member and not
  // in the local. An unknown id gives an empty text.
  m_toolTipText = text;
  info->lpszText = const_cast<char*>(m_toolTipText.GetString());
  info->hinst = nullptr;
  return TRUE;
}
