// A modeless dialog with the owner-drawn buttons and check boxes, styled as
// the program's dialogs style them, placed clear of other tests' windows.
// It records every command its controls send.
#pragma once

#include <vector>

#include "controls/KCTRLPBitmapButton.h"
#include "controls/KCTRLPButton.h"
#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPCheckBox.h"
#include "framework/Afx.h"

struct Command {
  int id;
  int code;
  HWND control;
  bool operator==(const Command&) const = default;
};

class ButtonsDialog : public CDialog {
public:
  ButtonsDialog();
  ~ButtonsDialog() override;

  // Creates, places (at the screen point), shows it and brings it to the
  // front; false when it cannot be made.
  bool Open(POINT at);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CKCTRLPButtonWithHelp m_help;
  CKCTRLPButtonWithHelp m_arrow;
  CKCTRLPCheckBox m_check;
  CKCTRLPCheckBox m_multiline;
  CKCTRLPCheckBox m_flat;
  CKCTRLPButton m_small;
  CKCTRLPBitmapButton m_bitmap;
  CKCTRLPBitmapButton m_leftBitmap;
  std::vector<Command> m_commands;
};

// The commands seen of one control.
std::vector<Command> CommandsOf(const ButtonsDialog& dialog, int id);

// Makes the window the foreground one, as a user's click on it would.
void BringToFront(HWND window);

// The real cursor over a point of the window while it lives, for hover
// tests (the system reports the mouse gone from a window it is not over);
// afterwards it is parked away from every test dialog.
class RealCursorOver {
public:
  RealCursorOver(HWND window, POINT client);
  ~RealCursorOver();
  RealCursorOver(const RealCursorOver&) = delete;
  RealCursorOver& operator=(const RealCursorOver&) = delete;
};
