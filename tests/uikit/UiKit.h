// The UI test kit: what dialog and control tests use to act as a user would.
//
//   #include "uikit/UiKit.h"
//   using namespace uikit;
//
//   // A modal dialog opened by the code under test, driven from a second
//   // thread while DoModal runs here; results are read after it returns.
//   CMyDlg dialog;
//   RunWhileModal([&] { EXPECT_EQ(dialog.DoModal(), IDOK); },
//                 [](HWND box) {
//                   SetText(box, IDC_NAME, "Rex");
//                   SetCheck(box, IDC_ACTIVE, BST_CHECKED);
//                   SelectText(box, IDC_KIND, "Canine");
//                   SaveScreen(box, "filled");         // build/screens/<test>_filled.png
//                   Click(box, IDOK);
//                 });
//   EXPECT_EQ(dialog.m_name, "Rex");
//
//   // Windows: Find(Match::TopLevel().Class("X").Title("T")), WaitFor(match),
//   // WaitGone(hwnd), WaitUntil(condition, "what"); a time-out is a test
//   // failure naming what was awaited, never a hang. Match::ChildOf(parent),
//   // .Id(n), .Thread(id) (also windows of worker threads), Match::Dialog().
//   // Controls by id: Text, SetText, CheckState, SetCheck, Selection, Select,
//   // SelectText, Items, IsEnabled, IsVisible, Focus, FocusOf, RectInParent.
//   // Setting a control a user could not reach (missing, disabled, hidden)
//   // fails the test.
//   // Input: Click(dialog, id), ClickAt(hwnd, point), DoubleClickAt,
//   // RightClickAt, Drag(hwnd, from, to), Wheel, Type(hwnd, "text"),
//   // PressKey(hwnd, 'A', kControl), TypeAtFocus(dialog, "text"),
//   // PressKeyAtFocus(dialog, VK_TAB).
//   // Menus: PickMenuCommand(frame, ID_...), PickMenuPath(frame, {"File",
//   // "Open..."}) for window menus; pop-up menus (TrackPopupMenuCommand in
//   // support/PopupMenus.h) and message boxes (ShowModalPrompt) are answered
//   // through a Prompts scope:
//   //   Prompts prompts;  prompts.AnswerNextBox(IDYES).ChooseNextMenu(ID_DELETE);
//   // A prompt nobody answered fails the test and is cancelled, also outside
//   // any scope; an answer no prompt took fails it when the scope ends.
//   // Worker threads: WorkerThread worker([&] { dialog.DoModal(); });
//   //   HWND box = worker.WaitForWindow(); ...; worker.WaitEnd();
//   // Pictures: SaveScreen(hwnd, "state"), Capture/CaptureClient and
//   // PixelNear(picture, point, RGB(...), tolerance).
//
// Calls that act on a window of another thread return once that thread has
// taken the input (Settle); on the calling thread they pump its queue.
// Tests that include this kit, or show windows, run one at a time.
#pragma once

#include "uikit/kit/PngFile.h"
#include "uikit/kit/UiControls.h"
#include "uikit/kit/UiInput.h"
#include "uikit/kit/UiMenus.h"
#include "uikit/kit/UiModal.h"
#include "uikit/kit/UiPrompts.h"
#include "uikit/kit/UiScreens.h"
#include "uikit/kit/UiWindows.h"
