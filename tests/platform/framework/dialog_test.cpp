/*
 * Drives real dialogs without a user. A shared base class starts a short timer at initialisation,
 * and its message calls a script that posts input, draws or ends the dialog from inside the
 * running message loop. The code given to EndDialog comes back from DoModal, so the returned
 * number tells which path was taken. Later tests vary where the template comes from (a resource,
 * another module, memory) and which thread or loop runs the dialog.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestResources.h"
#include "framework/Afx.h"

namespace {

constexpr UINT_PTR kSafetyTimer = 99;  // no test ever waits on a dialog
// Differs from the -1 that DoModal returns for a missing template and from the results the tests
// expect, so a timeout shows up as a failed comparison.
constexpr int kTimedOut = -2;

// A dialog that runs a script from a timer once it is up, and gives up
// after a few seconds whatever happens.
class ScriptedDialog : public CDialog {
public:
  using CDialog::CDialog;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(kSafetyTimer, 5000);
    // The script waits for a timer message, so it runs from the message loop and not inside
    // initialisation. With startScript false the safety timer is still set, and the test itself
    // must end the dialog.
    if (startScript) SetTimer(1, 20);
    return TRUE;
  }
  void OnTimer(UINT_PTR id) override {
    if (id == kSafetyTimer) {
      EndDialog(kTimedOut);
    } else if (id == 1) {
      // Window timers repeat until killed. Killing this one before the script keeps a script that
      // pumps messages, or leaves the dialog open, from being entered again.
      KillTimer(1);
      Script();
    } else {
      CDialog::OnTimer(id);
    }
  }
  virtual void Script() {}

  bool startScript = true;
};

TEST(ModalDialog, PostedCommandEndsItWithTheHandlersCode) {
  struct Dialog : ScriptedDialog {
    Dialog() : ScriptedDialog(IDD_CONTROLS) {}
    BOOL OnInitDialog() override {
      edit.SubclassDlgItem(IDC_EDIT, this);
      combo.SubclassDlgItem(IDC_COMBO, this);
      edit.SetWindowText("typed");
      combo.AddString("first");
      combo.SetCurSel(0);
      return ScriptedDialog::OnInitDialog();
    }
    void Script() override {
      // Posting lets Script return first, so the command arrives through the dialog's own loop.
      // The wParam and lParam carry the id, notification and control handle as a real button click
      // would.
      PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CUSTOM, BN_CLICKED), LPARAM(GetDlgItem(IDC_CUSTOM)));
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
      if (LOWORD(wParam) == IDC_CUSTOM) {
        // The texts are copied while the controls still exist; once DoModal returns, the window
        // and the adopted controls have null handles.
        text = edit.GetWindowText();
        selected = combo.GetLBText(combo.GetCurSel());
        EndDialog(42);
        return TRUE;
      }
      return ScriptedDialog::OnCommand(wParam, lParam);
    }
    CEdit edit;
    CComboBox combo;
    CString text, selected;
  } dialog;
  EXPECT_EQ(dialog.DoModal(), 42);
  EXPECT_EQ(dialog.text, "typed");
  EXPECT_EQ(dialog.selected, "first");
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_EQ(dialog.edit.m_hWnd, nullptr) << "adopted controls are let go with their window";
}

TEST(ModalDialog, DataExchangeBindsTheMemberControls) {
  struct Dialog : ScriptedDialog {
    Dialog() : ScriptedDialog(IDD_CONTROLS) {}
    void DoDataExchange(CDataExchange* dx) override {
      ++exchanges;
      // Holds the direction of the latest exchange, so after a successful OK it is TRUE, for
      // saving out of the controls.
      saved = dx->m_bSaveAndValidate;
      DDX_Control(dx, IDC_LIST, list);
      DDX_Control(dx, IDC_TAB, tab);
      if (withMissing) DDX_Control(dx, 4242, missing);
    }
    BOOL OnInitDialog() override {
      ScriptedDialog::OnInitDialog();
      // Evaluated after the base call because that call runs the exchange that attaches list and
      // tab; before it neither member has a window.
      boundAtInit = CWnd::FromHandlePermanent(GetDlgItem(IDC_LIST)) == &list && tab.GetItemCount() == 0;
      list.AddString("x");
      return TRUE;
    }
    void Script() override {
      OnOK();
      // The result stays -1 until something ends the dialog. A refused OK therefore leads to 77,
      // which cannot be confused with IDOK or the timeout's -2.
      if (m_nModalResult == -1) EndDialog(77);  // OK refused to end it
    }
    CListBox list;
    CTabCtrl tab;
    CWnd missing;
    bool withMissing = false;
    bool boundAtInit = false;
    int exchanges = 0;
    BOOL saved = TRUE;
  };
  Dialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.boundAtInit);
  EXPECT_EQ(dialog.exchanges, 2) << "into the controls at init, out of them at OK";
  EXPECT_TRUE(dialog.saved);

  // A control the template lacks fails the exchange: OK does not end it.
  Dialog broken;
  broken.withMissing = true;
  EXPECT_EQ(broken.DoModal(), 77);
}

TEST(ModalDialog, KeysGoThroughTheDialogLoop) {
  struct Dialog : ScriptedDialog {
    Dialog(UINT key) : ScriptedDialog(IDD_CONTROLS), key(key) {}
    void Script() override {
      // GetFocus returns null when no window of this thread has the keyboard focus; the key then
      // goes to the dialog itself, and the loop's key handling still sees it.
      HWND focus = ::GetFocus();
      ::PostMessageA(focus ? focus : m_hWnd, WM_KEYDOWN, key, 1);
    }
    UINT key;
  };
  Dialog escape(VK_ESCAPE);
  EXPECT_EQ(escape.DoModal(), IDCANCEL);
  Dialog enter(VK_RETURN);
  EXPECT_EQ(enter.DoModal(), IDOK) << "Enter presses the default button";
}

TEST(ModalDialog, PreTranslateMessageSeesTheLoopsMessages) {
  struct Dialog : ScriptedDialog {
    Dialog() : ScriptedDialog(IDD_CONTROLS) {}
    // The key is addressed to the child edit control, so the test shows that the dialog gets to
    // look at messages for its children before they are dispatched.
    void Script() override { ::PostMessageA(GetDlgItem(IDC_EDIT), WM_KEYDOWN, VK_F5, 1); }
    BOOL PreTranslateMessage(MSG* msg) override {
      if (msg->message == WM_KEYDOWN && msg->wParam == VK_F5) {
        EndDialog(5);
        return TRUE;
      }
      return FALSE;
    }
  } dialog;
  EXPECT_EQ(dialog.DoModal(), 5);
}

TEST(ModalDialog, OwnerDrawnControlDrawsItself) {
  struct Button : CButton {
    void DrawItem(LPDRAWITEMSTRUCT item) override {
      ++draws;
      FillRect(item->hDC, &item->rcItem, HBRUSH(GetStockObject(BLACK_BRUSH)));
    }
    int draws = 0;
  };
  struct Dialog : ScriptedDialog {
    Dialog() : ScriptedDialog(IDD_CONTROLS) {}
    BOOL OnInitDialog() override {
      button.SubclassDlgItem(IDC_OWNERDRAW, this);
      return ScriptedDialog::OnInitDialog();
    }
    // Counts draw requests that reach the dialog's own handler. The expected 0 means the attached
    // button handled them first through its DrawItem.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item) override {
      ++parentDraws;
      CDialog::OnDrawItem(id, item);
    }
    void Script() override {
      // Painted now, whether or not the dialog loop has shown it yet.
      ShowWindow(SW_SHOWNORMAL);
      // RDW_UPDATENOW paints before the call returns and RDW_ALLCHILDREN includes the button. With
      // plain invalidation, EndDialog could close the window before any drawing took place.
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      EndDialog(IDOK);
    }
    Button button;
    int parentDraws = 0;
  } dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_GE(dialog.button.draws, 1);
  EXPECT_EQ(dialog.parentDraws, 0);
}

TEST(ModalDialog, RunsOnAWorkerThreadWithoutParent) {
  // Starts unsignalled and is manual-reset. These variables are static because the captureless
  // thread function and the local dialog class cannot use the test's automatic variables.
  static CEvent up(FALSE, TRUE);
  static HWND shown;
  static INT_PTR result;
  struct Dialog : ScriptedDialog {
    Dialog() : ScriptedDialog(IDD_CONTROLS) { startScript = false; }
    BOOL OnInitDialog() override {
      // Stored before the event is set, so the waiting thread reads a valid handle once Lock
      // succeeds.
      shown = m_hWnd;
      up.SetEvent();
      return ScriptedDialog::OnInitDialog();
    }
  };
  auto thread = AfxBeginThread(
      [](LPVOID) -> UINT {
        Dialog dialog;
        result = dialog.DoModal();
        return 0;
      },
      nullptr);
  ASSERT_TRUE(thread);
  ASSERT_TRUE(up.Lock(10000));
  EXPECT_EQ(GetParent(shown), nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(shown), nullptr) << "the map answers for this thread's windows only";
  // The window exists already, so the message can wait in the worker's queue even if
  // initialisation has not finished. BN_CLICKED is 0, which leaves wParam equal to IDOK.
  PostMessageA(shown, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  // Read after the wait on the thread has succeeded, so the worker's write to result is complete.
  EXPECT_EQ(result, IDOK);
}

TEST(ModalDialog, TemplatesComeFromTheCurrentResourceModule) {
  ScriptedDialog missing(IDD_PROBE_ONLY);
  EXPECT_EQ(missing.DoModal(), -1) << "not in this module";

  HMODULE probe = LoadLibraryA("framework_probe.dll");
  ASSERT_NE(probe, nullptr);
  {
    HINSTANCE saved = AfxGetResourceHandle();
    AfxSetResourceHandle(probe);
    struct Dialog : ScriptedDialog {
      Dialog() : ScriptedDialog(IDD_PROBE_ONLY) {}
      void Script() override { EndDialog(IDOK); }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Not in the probe either: the instance module is searched next.
    struct Ending : ScriptedDialog {
      Ending() : ScriptedDialog(IDD_CONTROLS) {}
      void Script() override { EndDialog(3); }
    } fallback;
    EXPECT_EQ(fallback.DoModal(), 3);
    // Restored before FreeLibrary, so the module state is not left pointing at a module that may
    // be unloaded.
    AfxSetResourceHandle(saved);
  }
  FreeLibrary(probe);
}

// A dialog template built in memory: header, no menu, default class, title.
struct MemoryTemplate {
  // DLGTEMPLATE must start on a four-byte boundary. It takes 18 bytes, or nine words, so words 9,
  // 10 and 11 are the menu, class and title, and their zeros mean none, default and empty.
  alignas(4) WORD words[64] = {};
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words); }
  // The style must not include DS_SETFONT, since the system would then expect font data after the
  // title and none is written here.
  MemoryTemplate(DWORD style, short cx, short cy) {
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words);
    header->style = style;
    header->cdit = 0;
    header->cx = cx;
    header->cy = cy;
    // menu, class and title words follow, all zero
  }
};

TEST(ModalDialog, IndirectTemplate) {
  MemoryTemplate memory(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 100, 50);
  struct Dialog : ScriptedDialog {
    void Script() override { EndDialog(IDOK); }
  } dialog;
  ASSERT_TRUE(dialog.InitModalIndirect(memory.get()));
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST(ModelessDialog, CreatedThenRunModallyUntilEndDialog) {
  struct Dialog : ScriptedDialog {
    Dialog() { startScript = false; }
    void Script() override { OnCancel(); }
  } dialog;
  MemoryTemplate memory(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 100, 50);
  ASSERT_TRUE(dialog.CreateIndirect(memory.get()));
  ASSERT_NE(dialog.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
  // The template style lacks WS_VISIBLE, so the window stays hidden until MLF_SHOWONIDLE lets the
  // loop show it when the queue is empty.
  EXPECT_FALSE(dialog.IsWindowVisible());
  // Starts the script by hand, since the constructor turned off the automatic start; OnCancel then
  // ends the loop with IDCANCEL.
  dialog.SetTimer(1, 20);
  EXPECT_EQ(dialog.RunModalLoop(MLF_SHOWONIDLE), IDCANCEL);
  EXPECT_TRUE(dialog.IsWindow()) << "the loop ends; the window stays until destroyed";
  // Copied so that the last check asks the system about the window itself, whatever the object's
  // member holds after destruction.
  HWND handle = dialog.m_hWnd;
  dialog.DestroyWindow();
  EXPECT_FALSE(IsWindow(handle));
}

TEST(ModelessDialog, FromResourceTemplate) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_CONTROLS));
  EXPECT_NE(dialog.GetDlgItem(IDC_LISTVIEW), nullptr);
  CListCtrl list;
  ASSERT_TRUE(list.SubclassDlgItem(IDC_LISTVIEW, &dialog));
  list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
  list.InsertColumn(1, "Value", LVCFMT_LEFT, 80);
  EXPECT_EQ(list.InsertItem(0, "a"), 0);
  EXPECT_TRUE(list.SetItemText(0, 1, "b"));
  list.SetItemData(0, 1234);
  EXPECT_EQ(list.GetItemText(0, 1), "b");
  EXPECT_EQ(list.GetItemData(0), 1234u);
  // The list view copies no more text than the buffer it is given, so reading back all 700
  // characters shows that the wrapper is not held to a short fixed buffer.
  CString longText('x', 700);
  list.SetItemText(0, 0, longText);
  EXPECT_EQ(list.GetItemText(0, 0).GetLength(), 700);
  EXPECT_FALSE(dialog.Create(IDD_CONTROLS)) << "already has a window";
  EXPECT_FALSE(CDialog().Create(IDD_PROBE_ONLY)) << "no such template here";
}

}  // namespace
