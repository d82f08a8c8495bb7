/*
 * Reads list and combo item texts through one helper and handles an edit's selection.
 */
#include "framework/Controls.h"

namespace {

CString ItemText(const CWnd* control, UINT lengthMessage, UINT textMessage, int index) {
  CString text;
  LRESULT length = control->SendMessage(lengthMessage, index);
  if (length <= 0) return text;  // LB_ERR / CB_ERR or empty
  // The reported length leaves out the terminator, which the text message writes as well.
  LRESULT copied = control->SendMessage(textMessage, index, LPARAM(text.GetBuffer(static_cast<int>(length))));
  text.ReleaseBuffer(copied > 0 && copied <= length ? static_cast<int>(copied) : 0);
  return text;
}

}  // namespace

void CEdit::SetSel(int start, int end, BOOL noScroll) {
  // The range 0, -1 selects everything; this message alone does not scroll.
  SendMessage(EM_SETSEL, start, end);
  if (!noScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const {
  // Full 32-bit outputs, because the packed reply cannot hold positions above 65535.
  DWORD first = 0, last = 0;
  SendMessage(EM_GETSEL, WPARAM(&first), LPARAM(&last));
  start = static_cast<int>(first);
  end = static_cast<int>(last);
}

CString CListBox::GetText(int index) const { return ItemText(this, LB_GETTEXTLEN, LB_GETTEXT, index); }

CString CComboBox::GetLBText(int index) const { return ItemText(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, index); }
