// Dialog templates built in memory, so that control tests need no resource
// script of their own, and a modeless dialog over one that records the
// notifications its controls send it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/CDialog.h"

// Sizes and places in dialog units; the font is "MS Shell Dlg" 8.
class DialogTemplate {
public:
  enum : WORD { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85 };

  DialogTemplate(const char* title, short cx, short cy);
  DialogTemplate& Add(WORD controlClass, const char* text, WORD id, short x, short y, short cx, short cy,
                      DWORD style);
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
  void AlignToDword();
  void AddWord(WORD value) { m_words.push_back(value); }
  void AddDword(DWORD value);
  void AddText(const char* text);

  std::vector<WORD> m_words;
};

struct Notification {
  int id;
  UINT code;
  bool operator==(const Notification&) const = default;
};

// Shown where other tests' windows do not appear, and made the active one.
class TestDialog : public CDialog {
public:
  // Creates and shows it at (left, top) on the screen; the template must
  // outlive the dialog.
  bool Open(const DialogTemplate& dialogTemplate, int left = 620, int top = 600);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The notifications so far, which are then forgotten.
  std::vector<Notification> TakeNotifications();
  // Those of one code.
  int CountOf(int id, UINT code) const;

  std::vector<Notification> m_notifications;
};
