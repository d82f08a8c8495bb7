/*
 * Lays out a dialog template word by word and opens a dialog from it that logs its controls'
 * notifications. The constructor writes the header, each Add appends one control and raises the
 * count in that header, and TestDialog::Open passes the finished words to CreateIndirect.
 */
#include "InMemoryDialog.h"

#include <algorithm>

DialogTemplate::DialogTemplate(const char* title, short cx, short cy) {
  // DS_SETFONT promises the point size and typeface that end the header.
  AddDword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  AddDword(0);
  AddWord(0);  // item count, counted by Add
  for (short value : {short{0}, short{0}, cx, cy}) AddWord(static_cast<WORD>(value));
  AddWord(0);  // no menu
  AddWord(0);  // the dialog class
  AddText(title);
  AddWord(8);
  AddText("MS Shell Dlg");
}

DialogTemplate& DialogTemplate::Add(WORD controlClass, const char* text, WORD id, short x, short y, short cx,
                                    short cy, DWORD style) {
  // Windows expects each item on a DWORD boundary, so 27 words would first become 28.
  AlignToDword();
  AddDword(style | WS_CHILD | WS_VISIBLE);
  AddDword(0);
  for (short value : {x, y, cx, cy}) AddWord(static_cast<WORD>(value));
  AddWord(id);
  // Says that a class number follows, not a class name.
  AddWord(0xFFFF);
  AddWord(controlClass);
  AddText(text);
  AddWord(0);  // no creation data
  ++m_words[4];  // cdit follows the two style words
  return *this;
}

void DialogTemplate::AlignToDword() {
  if (m_words.size() % 2) m_words.push_back(0);
}

void DialogTemplate::AddDword(DWORD value) {
  AddWord(LOWORD(value));
  AddWord(HIWORD(value));
}

void DialogTemplate::AddText(const char* text) {
  // Through unsigned char, or a byte above 0x7F could be sign-extended, 0xE9 to 0xFFE9.
  for (const char* c = text; *c; ++c) AddWord(static_cast<unsigned char>(*c));
  AddWord(0);
}

bool TestDialog::Open(const DialogTemplate& dialogTemplate, int left, int top) {
  if (!CreateIndirect(dialogTemplate.Get())) return false;
  SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(SW_SHOW);
  SetForegroundWindow();
  UpdateWindow();
  return true;
}

BOOL TestDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Menu and accelerator commands carry no control handle and are not logged.
  if (lParam != 0) m_notifications.push_back({LOWORD(wParam), HIWORD(wParam)});
  return CDialog::OnCommand(wParam, lParam);
}

std::vector<Notification> TestDialog::TakeNotifications() {
  std::vector<Notification> taken;
  taken.swap(m_notifications);
  return taken;
}

int TestDialog::CountOf(int id, UINT code) const {
  return static_cast<int>(std::count(m_notifications.begin(), m_notifications.end(), Notification{id, code}));
}
