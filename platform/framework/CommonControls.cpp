/*
 * Fills the list-view, tab and tooltip structures whose messages need more than plain arguments
 * and sends them to the wrapped window. Nothing is kept on the C++ side: items, columns and tools
 * live in the control, and results are its replies. The tooltip calls share ToolInfo, so a tool
 * must be deleted or updated with the same window and id it was added with.
 */
#include "framework/CommonControls.h"

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width, int subItem) {
  LVCOLUMNA info{};
  // The mask tells the control which fields to read, so a negative width or subItem leaves its bit
  // out and the control uses its default.
  info.mask = LVCF_FMT | LVCF_TEXT;
  info.fmt = format;
  info.pszText = const_cast<char*>(heading);
  if (width >= 0) {
    info.mask |= LVCF_WIDTH;
    info.cx = width;
  }
  if (subItem >= 0) {
    info.mask |= LVCF_SUBITEM;
    info.iSubItem = subItem;
  }
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, column, LPARAM(&info)));
}

int CListCtrl::InsertItem(int index, const char* text, int image) {
  LVITEMA item{};
  // A negative image leaves LVIF_IMAGE out, so the default -1 is not taken as I_IMAGECALLBACK.
  item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
  item.iItem = index;
  item.pszText = const_cast<char*>(text);
  item.iImage = image;
  return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int index, int subItem, const char* text) {
  // This message takes the row from wParam and ignores the mask; iSubItem 0 is the item's own
  // label.
  LVITEMA item{};
  item.iSubItem = subItem;
  item.pszText = const_cast<char*>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, index, LPARAM(&item)));
}

CString CListCtrl::GetItemText(int index, int subItem) const {
  // LVM_GETITEMTEXT gives no length up front: grow until the text fits.
  for (int size = 256;; size *= 4) {
    CString text;
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = text.GetBuffer(size);
    // cchTextMax counts the terminator, hence one more than the characters wanted.
    item.cchTextMax = size + 1;
    int copied = static_cast<int>(SendMessage(LVM_GETITEMTEXTA, index, LPARAM(&item)));
    text.ReleaseBuffer(copied > 0 && copied <= size ? copied : 0);
    // A reply equal to size may be a cut text, so it is read again: 300 characters give 256 first,
    // then fit at 1024. The seventh pass, at 1048576, is returned even if cut.
    if (copied < size || size >= (1 << 20)) return text;
  }
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, LPARAM(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // A failed read gives 0, the same as an item whose data is 0.
  if (!SendMessage(LVM_GETITEMA, 0, LPARAM(&item))) return 0;
  return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMA item{};
  item.state = state;
  item.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, index, LPARAM(&item)));
}

int CListCtrl::HitTest(POINT point, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = point;
  int index = HitTest(&info);
  if (flags) *flags = info.flags;
  return index;
}

BOOL CListCtrl::SetCheck(int index, BOOL check) {
  // State image 2 is checked and 1 unchecked; the macro shifts it to bit 12, giving 0x2000 or
  // 0x1000.
  return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CTabCtrl::InsertItem(int index, const char* text, int image) {
  TCITEMA item{};
  item.mask = TCIF_TEXT | (image >= 0 ? TCIF_IMAGE : 0);
  item.pszText = const_cast<char*>(text);
  item.iImage = image;
  return static_cast<int>(SendMessage(TCM_INSERTITEMA, index, LPARAM(&item)));
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
}

// A tool without an id is the tool window itself, and the notifications
// (TTN_NEEDTEXT) go to its parent; a tool with an id is a part of the window.
TTTOOLINFOA CToolTipCtrl::ToolInfo(CWnd* tool, UINT_PTR id) const {
  TTTOOLINFOA info{};
  // The size without the trailing lpReserved, since older comctl32 refuses the larger structure.
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  if (id) {
    info.hwnd = tool->m_hWnd;
    info.uId = id;
  } else {
    info.hwnd = ::GetParent(tool->m_hWnd);
    info.uId = reinterpret_cast<UINT_PTR>(tool->m_hWnd);
    info.uFlags = TTF_IDISHWND;
  }
  return info;
}

// Mouse messages reach the tip through RelayEvent from PreTranslateMessage.
BOOL CToolTipCtrl::AddTool(CWnd* tool, const char* text, const RECT* rect, UINT_PTR id) {
  TTTOOLINFOA info = ToolInfo(tool, id);
  info.lpszText = const_cast<char*>(text);
  // The rectangle matters only for a tool with an id; without one given, the whole client area
  // becomes the tool.
  if (rect) info.rect = *rect;
  else if (id) tool->GetClientRect(&info.rect);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, LPARAM(&info)));
}

void CToolTipCtrl::DelTool(CWnd* tool, UINT_PTR id) {
  TTTOOLINFOA info = ToolInfo(tool, id);
  SendMessage(TTM_DELTOOLA, 0, LPARAM(&info));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* tool, UINT_PTR id) {
  TTTOOLINFOA info = ToolInfo(tool, id);
  info.lpszText = const_cast<char*>(text);
  SendMessage(TTM_UPDATETIPTEXTA, 0, LPARAM(&info));
}
