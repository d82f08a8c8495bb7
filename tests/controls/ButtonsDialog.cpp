/*
 * Opens a dialog of styled buttons and logs what they send. Open creates the window, which runs
 * OnInitDialog: controls from the template are subclassed and styled, three more are created, and
 * the log is emptied. From then on OnCommand logs each command before acting on it, and CommandsOf
 * picks out those of one control. BringToFront and RealCursorOver arrange the foreground window
 * and the mouse for tests that depend on them.
 */
#include "ButtonsDialog.h"

#include "ControlsTestResources.h"
#include "controls/ControlStyling.h"
#include "resources/ControlResources.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

// Below the dialogs, which sit clear of the corner where most windows of
// other tests appear.
constexpr POINT kCursorPark{650, 1015};

}  // namespace

ButtonsDialog::ButtonsDialog() : CDialog(IDD_BUTTONS) {}

ButtonsDialog::~ButtonsDialog() {
  // Members are destroyed after this body, so the control windows go while the objects attached to
  // them still exist.
  if (m_hWnd) DestroyWindow();
}

bool ButtonsDialog::Open(POINT at) {
  if (!Create(IDD_BUTTONS)) return false;
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
  UpdateWindow();
  BringToFront(m_hWnd);
  return true;
}

BOOL ButtonsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Runs before the three buttons below exist; those translate their own captions at creation.
  TranslateWindowTree(this);
  m_help.SubclassDlgItem(IDC_HELP_BUTTON, this);
  m_arrow.SubclassDlgItem(IDC_ARROW_BUTTON, this);
  m_check.SubclassDlgItem(IDC_CHECK, this);
  m_multiline.SubclassDlgItem(IDC_MULTILINE_CHECK, this);
  m_flat.SubclassDlgItem(IDC_FLAT_CHECK, this);
  StyleHelpButton(&m_help, IDB_BUTTON_OK, 0xC0C0C0,
                  Translate("Accepts the changes and returns to the previous screen."));
  StyleHelpButton(&m_arrow, IDB_BUTTON_CANCEL, 0xC0C0C0,
                  Translate("Changes the characteristics of the tooth control."));
  m_arrow.ShowDropArrow(TRUE);
  for (CKCTRLPCheckBox* box : {&m_check, &m_multiline, &m_flat}) StyleCheckBox(box);

  RECT small{20, 170, 120, 214};
  m_small.Create(Translate("Zoom"), BS_PUSHBUTTON | BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP, small, this,
                 IDC_SMALL_BUTTON);
  m_small.LoadBitmapById(IDB_BUTTON_OK, RGB(255, 255, 255));
  m_small.SetFont(GetFont(), FALSE);
  RECT bitmap{140, 170, 280, 210};
  m_bitmap.Create(Translate("Close"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, bitmap, this, IDC_BITMAP_BUTTON);
  m_bitmap.LoadBitmapById(IDB_BUTTON_CANCEL, RGB(255, 255, 255));
  m_bitmap.SetFont(GetFont(), FALSE);
  RECT left{300, 170, 440, 210};
  m_leftBitmap.Create(Translate("Close"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, left, this,
                      IDC_LEFT_BITMAP_BUTTON);
  m_leftBitmap.LoadBitmapById(IDB_BUTTON_CANCEL, RGB(255, 255, 255));
  m_leftBitmap.SetFont(GetFont(), FALSE);
  // Same size, caption and picture as m_bitmap, 140 by 40; the centring and the background set it
  // apart.
  m_leftBitmap.m_bCenterContent = FALSE;
  m_leftBitmap.m_background.SetColor(0xE0E0E0);
  m_commands.clear();
  // Away from the controls under test, as a user leaves it after a click.
  ::SetFocus(GetDlgItem(IDC_PLAIN));
  // FALSE keeps the focus set above; TRUE would let the dialog manager give it to the first tab
  // stop.
  return FALSE;
}

BOOL ButtonsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  m_commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
  if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) return TRUE;  // stays open
  return CDialog::OnCommand(wParam, lParam);
}

std::vector<Command> CommandsOf(const ButtonsDialog& dialog, int id) {
  std::vector<Command> seen;
  for (const Command& c : dialog.m_commands) {
    if (c.id == id) seen.push_back(c);
  }
  return seen;
}

void BringToFront(HWND window) {
  // Asked again until it holds: another program may take the front meanwhile.
  uikit::WaitUntil(
      [&] {
        // Looks before it asks, so a request counts only once a later round finds the window in
        // front.
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return false;
      },
      "the dialog in the foreground");
}

RealCursorOver::RealCursorOver(HWND window, POINT client) { uikit::MoveCursorTo(window, client); }

// Goes to the fixed parking point, not back to where the cursor was.
RealCursorOver::~RealCursorOver() { SetCursorPos(kCursorPark.x, kCursorPark.y); }
