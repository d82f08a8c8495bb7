/*
 * Opens real modal dialogs and operates them from test code while a message loop runs, on the
 * test's own thread or on a worker. RunWhileModal takes the call that shows the dialog and a
 * callback that gets its window; the callback normally closes the dialog, and results are compared
 * after the call has returned. WorkerThread splits the same path into steps: start, wait for the
 * window, drive it across threads, close it, WaitEnd, then read what the worker wrote. The failing
 * cases wrap these helpers in gtest's expected-failure macros, so the helper's own failure message
 * becomes the thing tested.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "PatientDialog.h"
#include "UiKitTestResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

TEST(ModalDialog, DrivenLikeAUser) {
  PatientDialog dialog;
  // Set before DoModal, so the name box must already show it when the driver reads it.
  dialog.m_name = "Rex";
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [](HWND box) {
                  EXPECT_EQ(Text(box), "Patient");
                  EXPECT_EQ(Text(box, IDC_NAME), "Rex") << "inputs are shown";
                  EXPECT_EQ(Items(box, IDC_KIND), (std::vector<std::string>{"Human", "Canine", "Feline"}));
                  SaveScreen(box, "opened");
                  SetText(box, IDC_NAME, "Rex Major");
                  SetCheck(box, IDC_ACTIVE, BST_CHECKED);
                  SelectText(box, IDC_KIND, "Canine");
                  // Position 2 here has to come back as m_tooth == 2 once OK is pressed.
                  Select(box, IDC_TEETH, 2);
                  EXPECT_EQ(Selection(box, IDC_TEETH), 2);
                  EXPECT_TRUE(IsChecked(box, IDC_ACTIVE));
                  SaveScreen(box, "filled");
                  // Closing comes last: the members below are compared after DoModal has returned.
                  Click(box, IDOK);
                });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_name, "Rex Major");
  EXPECT_TRUE(dialog.m_active);
  EXPECT_EQ(dialog.m_kind, "Canine");
  EXPECT_EQ(dialog.m_tooth, 2);
  // One setting by the driver must count as one change. A helper that changed the control without
  // notifying the dialog would leave 0, one that notified twice would give 2.
  EXPECT_EQ(dialog.m_nameChanges, 1);
  EXPECT_EQ(dialog.m_kindChanges, 1);
  EXPECT_EQ(dialog.m_toothChanges, 1);
}

}  // namespace

namespace {

// Keys go through the dialog's own loop: Tab moves on, Escape cancels.
TEST(ModalDialog, KeysGoThroughTheDialogLoop) {
  PatientDialog dialog;
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [](HWND box) {
                  // The starting point is set explicitly, because the keys below go to whatever
                  // has the focus.
                  Focus(box, IDC_NAME);
                  EXPECT_EQ(FocusOf(box), Control(box, IDC_NAME));
                  TypeAtFocus(box, "Ann");
                  // Moving on with Tab is the work of a dialog's message loop, not of the edit
                  // control, so the focus changes only if the key passes through that loop.
                  PressKeyAtFocus(box, VK_TAB);
                  EXPECT_EQ(FocusOf(box), Control(box, IDC_ACTIVE));
                  PressKeyAtFocus(box, VK_SPACE);
                  EXPECT_TRUE(IsChecked(box, IDC_ACTIVE)) << "space toggles the focused box";
                  SaveScreen(box, "keyed");
                  // The dialog manager turns Escape into IDCANCEL, so "Ann", typed but not
                  // confirmed, must not reach m_name.
                  PressKeyAtFocus(box, VK_ESCAPE);
                });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dialog.m_name, "") << "cancelled: nothing taken";
}

TEST(ModalDialog, AUserCannotClickADisabledButton) {
  PatientDialog dialog;
  RunWhileModal([&] { dialog.DoModal(); },
                [](HWND box) {
                  EXPECT_FALSE(IsEnabled(box, IDC_DISABLED));
                  // The ON_ALL_THREADS form accepts a failure reported from whichever thread; the
                  // plain form looks at the current thread alone.
                  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(Click(box, IDC_DISABLED), "it is disabled");
                  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(Click(box, 4242), "no control 4242");
                  // Neither refused click may have closed the dialog, so this one has to end
                  // DoModal.
                  Click(box, IDCANCEL);
                });
}

TEST(ModalDialog, ADialogThatNeverComesFailsWithoutHanging) {
  using namespace std::chrono_literals;
  // The call shows nothing and returns.
  bool driven = false;
  // An empty call returns at once, so the expected message speaks of the early return and not of
  // the 300 ms running out.
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      RunWhileModal([] {}, [&](HWND) { driven = true; }, Match::Dialog().Title("Patient"), 300ms),
      "came before the call that should show it returned");
  // The call shows another dialog than the one awaited: after the time-out
  // the test fails and the dialog shown is cancelled.
  PatientDialog other;
  // Starts at 0 so that IDCANCEL afterwards shows that DoModal really returned and how.
  INT_PTR result = 0;
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      RunWhileModal([&] { result = other.DoModal(); }, [&](HWND) { driven = true; },
                    Match::Dialog().Title("Preferences"), 300ms),
      "timed out after 300 ms waiting for a visible top-level window of class \"#32770\" titled \"Preferences\"");
  // Both runs share this flag: the driver must not be called unless the awaited dialog came.
  EXPECT_FALSE(driven);
  EXPECT_EQ(result, IDCANCEL);
}

TEST(ModalDialog, ADialogLeftOpenIsClosedEvenWhenItRefusesCancel) {
  using namespace std::chrono_literals;
  // With OnCancel empty, neither Cancel nor Escape ends the dialog, and the driver below does
  // nothing either. RunWhileModal has to find another way out, or the test would hang.
  struct Stubborn : PatientDialog {
    void OnCancel() override {}
  } dialog;
  INT_PTR result = 0;
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      RunWhileModal([&] { result = dialog.DoModal(); }, [](HWND) {}, Match::Dialog(), 300ms),
      "ms after the test drove it; it is cancelled");
  (void)result;  // what a loop ended by WM_QUIT gives is the system's
  // Looks for WM_QUIT without taking it. One left in the queue would end the next message loop run
  // on this thread, possibly in a later test.
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "no quit is left for the test";
}

TEST(WorkerDialog, DrivenFromTheTestThread) {
  PatientDialog dialog;
  INT_PTR result = 0;
  // The worker writes to this test's locals by reference, so result and the dialog's members are
  // read after WaitEnd has reported the end.
  WorkerThread worker([&] { result = dialog.DoModal(); });
  HWND box = worker.WaitForWindow(Match::Dialog().Title("Patient"));
  ASSERT_NE(box, nullptr);
  // For a pop-up window GetParent gives the owner, so null means the worker's dialog has none.
  EXPECT_EQ(GetParent(box), nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(box, nullptr), worker.Id());
  SetText(box, IDC_NAME, "Worker");
  SelectText(box, IDC_KIND, "Feline");
  SaveScreen(box, "filled");
  Click(box, IDOK);
  EXPECT_TRUE(worker.WaitEnd());
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_thread, worker.Id());
  EXPECT_EQ(dialog.m_name, "Worker");
  EXPECT_EQ(dialog.m_kind, "Feline");
}

TEST(WorkerDialog, WorkRunsOnTheThreadThatOwnsTheDialog) {
  PatientDialog dialog;
  WorkerThread worker([&] { dialog.DoModal(); });
  HWND box = worker.WaitForWindow(Match::Dialog().Title("Patient"));
  ASSERT_NE(box, nullptr);
  DWORD ranOn = 0;
  CWnd* object = nullptr;
  // MFC keeps its map from handle to object per thread, so FromHandlePermanent finds the dialog
  // only when it runs on the thread that owns it. The locals are read right after, so the call
  // must have completed when it returns.
  EXPECT_TRUE(RunOnWindowThread(box, [&] {
    ranOn = GetCurrentThreadId();
    object = CWnd::FromHandlePermanent(box);
  }));
  EXPECT_EQ(ranOn, worker.Id());
  EXPECT_EQ(object, &dialog) << "the window's object is found on its own thread";
  Click(box, IDCANCEL);
  EXPECT_TRUE(worker.WaitEnd());
  // The handle is stale by now: the call has to return false and must not run the function.
  EXPECT_FALSE(RunOnWindowThread(box, [] { ADD_FAILURE() << "ran for a window that is gone"; }));
}

TEST(WorkerDialog, AWorkerThatDoesNotEndFailsAndIsEnded) {
  using namespace std::chrono_literals;
  PatientDialog dialog;
  INT_PTR result = 0;
  WorkerThread worker([&] { result = dialog.DoModal(); });
  ASSERT_NE(worker.WaitForWindow(), nullptr);
  // The macro wants exactly one failure. WaitEnd supplies it, and the inner EXPECT_FALSE would add
  // a second if WaitEnd returned true. Nobody clicks anything, so 200 ms must run out.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(worker.WaitEnd(200ms)), "did not end within 200 ms; its windows:");
  EXPECT_TRUE(worker.Ended());
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace

namespace {

// A prompt and a second dialog that the dialog opens while it is driven.
TEST(ModalDialog, PromptsAndNestedDialogsOnTheWay) {
  // The answer is queued before the click that brings up the box, since the box is shown and
  // answered while that click is handled.
  Prompts prompts;
  prompts.AnswerNextBox(IDOK);
  PatientDialog dialog;
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [&](HWND box) {
                  // The name is still empty, so OK leads to the warning instead of closing the
                  // dialog.
                  Click(box, IDOK);
                  // A failed ASSERT leaves this lambda, not the whole test.
                  ASSERT_EQ(prompts.Boxes().size(), 1u);
                  EXPECT_EQ(prompts.Boxes()[0].text, "Enter a name.");
                  EXPECT_TRUE(IsWindow(box)) << "the warning keeps the dialog open";

                  Click(box, IDC_MORE);
                  // Matching by owner tells the second dialog from the first, which is a dialog
                  // too.
                  HWND more = WaitFor(Match::Dialog().Owner(box));
                  ASSERT_NE(more, nullptr);
                  EXPECT_FALSE(IsWindowEnabled(box)) << "the owner waits under the second dialog";
                  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(SetText(box, IDC_NAME, "x"), "its window is disabled");
                  SetText(more, IDC_NAME, "Second");
                  SaveScreen(more, "nested");
                  Click(more, IDOK);
                  // The first dialog is disabled while the second is up, and SetText refuses a
                  // disabled window, so the second must be gone before the next step.
                  EXPECT_TRUE(WaitGone(more));

                  SetText(box, IDC_NAME, "First");
                  Click(box, IDOK);
                });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_name, "First");
  EXPECT_EQ(dialog.m_more, "Second");
}

}  // namespace

namespace {

// Here the call that shows the modal dialog is itself a click, on a modeless dialog of the test
// thread. The match asks for that window as owner, because the frame is a dialog as well.
TEST(ModalDialog, OpenedByAClickOnAWindowOfThisThread) {
  PatientDialog frame;
  ASSERT_TRUE(frame.Create(IDD_PATIENT));
  RunWhileModal([&] { Click(frame.m_hWnd, IDC_MORE); },
                [](HWND more) {
                  SetText(more, IDC_NAME, "Opened");
                  Click(more, IDOK);
                },
                Match::Dialog().Owner(frame.m_hWnd));
  EXPECT_EQ(frame.m_more, "Opened");
  // A modeless dialog is not ended by the nested one closing, so it is destroyed by hand.
  frame.DestroyWindow();
}

}  // namespace
