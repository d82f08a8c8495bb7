/*
 * Checks that message boxes and pop-up menus get their answers from a Prompts object instead of a
 * person. Answers are set before the call that prompts, come back as that call's result, and the
 * prompts shown can then be read from Boxes or Menus. The object's lifetime is the scope: its end
 * reports answers never used, and after it a guard fails any prompt that comes. Menu bars take
 * another path, where PickMenuCommand and PickMenuPath make the window receive the command.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "RecordingWindow.h"
#include "UiKitTestResources.h"
#include "support/MessageBoxes.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

TEST(MessageBoxPrompts, AnsweredInOrderThenByTheStandingAnswer) {
  Prompts prompts;
  // Queued answers go first, one per box: Yes makes the first call true, No the second false. The
  // third finds the queue empty and takes the standing OK.
  prompts.AnswerNextBox(IDYES).AnswerNextBox(IDNO).AnswerEveryBox(IDOK);
  EXPECT_TRUE(MessageBoxYesNo("Delete", "Delete %d images?", 3));
  EXPECT_FALSE(MessageBoxYesNo("Delete", "Really?"));
  MessageBoxInfo("Done", "All %s.", "saved");
  ASSERT_EQ(prompts.Boxes().size(), 3u);
  EXPECT_EQ(prompts.Boxes()[0].text, "Delete 3 images?");
  EXPECT_EQ(prompts.Boxes()[2].caption, "Done");
}

TEST(MessageBoxPrompts, WhatAUserCouldNotAnswerFailsAndIsCancelled) {
  {
    Prompts prompts;
    // Starts as true, so false afterwards proves that the unanswered box was closed as a refusal.
    bool yes = true;
    EXPECT_NONFATAL_FAILURE(yes = MessageBoxYesNo("Overwrite", "Overwrite the file?"),
                            "nobody answered the message box \"Overwrite\": \"Overwrite the file?\"");
    EXPECT_FALSE(yes) << "closed as No";
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ShowModalPrompt(nullptr, "c", "t", MB_OKCANCEL), IDCANCEL),
                            "nobody answered");
    // IDYES is 6, and a warning box has no Yes button. The bad answer is used up by the failure:
    // left over, it would be reported at the end of this block, outside the macro.
    prompts.AnswerNextBox(IDYES);
    EXPECT_NONFATAL_FAILURE(MessageBoxWarning("Error", "Failed."), "answer 6 is not a button of the message box");
  }
  // The inner braces put the destructor of Prompts inside the macro, which is where the unused
  // answer (IDOK is 1) is reported.
  EXPECT_NONFATAL_FAILURE(
      {
        Prompts prompts;
        prompts.AnswerNextBox(IDOK);
      },
      "answer 1 was set for a message box that never came");
  // The scope took its handler away: the guard answers again.
  EXPECT_NONFATAL_FAILURE(MessageBoxInfo("After", "the scope"), "no Prompts scope");
}

TEST(MessageBoxPrompts, FromAWorkerThread) {
  Prompts prompts;
  // Set before the worker starts, so the box cannot come first. The function sees the record and
  // decides: caption "Scanner" gives Retry, another caption Cancel.
  prompts.AnswerBoxesWith([](const PromptRecord& box) { return box.caption == "Scanner" ? IDRETRY : IDCANCEL; });
  int answer = 0;
  WorkerThread worker([&] { answer = ShowModalPrompt(nullptr, "Scanner", "No plate.", MB_RETRYCANCEL); });
  EXPECT_TRUE(prompts.WaitForBoxes(1));
  // The worker writes answer after its box is closed, so it is read once the thread has ended.
  EXPECT_TRUE(worker.WaitEnd());
  EXPECT_EQ(answer, IDRETRY);
}

// gtest builds a new fixture for each test, so each starts with a new window.
class PopupMenus : public testing::Test {
protected:
  // A right click opens the window's pop-up menu through the seam.
  UINT RightClickMenu() {
    // Comparing the count before and after tells a new result from an old one. If no menu came the
    // answer is ~0u, which cannot be confused with 0, the result of a dismissed menu.
    size_t before = window.MenuResults().size();
    RightClickAt(window.m_hWnd, {100, 100});
    auto results = window.MenuResults();
    return results.size() > before ? results.back() : ~0u;
  }
  RecordingWindow window;
};

TEST_F(PopupMenus, ChosenByCommandOrTextAndRecorded) {
  Prompts prompts;
  // Three kinds of answer, used in this order by the three right clicks below.
  prompts.ChooseNextMenu(kCopyCommand).ChooseNextMenu("Deep").DismissNextMenu();
  EXPECT_EQ(RightClickMenu(), kCopyCommand);
  EXPECT_EQ(RightClickMenu(), kDeepCommand) << "found in the submenu by its text";
  EXPECT_EQ(RightClickMenu(), 0u);

  ASSERT_EQ(prompts.Menus().size(), 3u);
  const PopupMenuRecord menu = prompts.Menus()[0];
  EXPECT_EQ(menu.owner, window.m_hWnd);
  EXPECT_EQ(menu.flags, UINT(TPM_RETURNCMD | TPM_RIGHTBUTTON));
  POINT screen{100, 100};
  // The click was given in client coordinates, while the record holds the screen position.
  ClientToScreen(window.m_hWnd, &screen);
  EXPECT_EQ(menu.at.x, screen.x) << "where the context menu was asked for";
  ASSERT_EQ(menu.items.size(), 4u);
  EXPECT_EQ(menu.items[0].text, "&Copy\tCtrl+C");
  EXPECT_TRUE(menu.items[1].separator);
  EXPECT_FALSE(menu.items[2].Enabled());
  ASSERT_EQ(menu.items[3].items.size(), 1u);
  EXPECT_EQ(menu.items[3].items[0].id, kDeepCommand);
}

TEST_F(PopupMenus, AChoiceAUserCouldNotMakeFails) {
  Prompts prompts;
  prompts.ChooseNextMenu(kDeleteCommand);
  // Starts non-zero, so the 0 below must come from the failed choice.
  UINT chosen = 1;
  EXPECT_NONFATAL_FAILURE(chosen = RightClickMenu(), "(it is greyed)");
  EXPECT_EQ(chosen, 0u);
  prompts.ChooseNextMenu("Paste");
  EXPECT_NONFATAL_FAILURE(chosen = RightClickMenu(), "cannot choose \"Paste\"");
  EXPECT_EQ(chosen, 0u);
  // Both queued choices were used up by their failures, so this menu finds no answer.
  EXPECT_NONFATAL_FAILURE(chosen = RightClickMenu(), "nobody answered the pop-up menu");
  EXPECT_EQ(chosen, 0u);
}

TEST(PopupMenuSeam, WithoutReturnCommandTheCommandGoesToTheOwner) {
  RecordingWindow window;
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 41, "Forty-one");
  Prompts prompts;
  prompts.ChooseNextMenu(41u);
  // Without TPM_RETURNCMD a non-zero result means success, not the command id.
  EXPECT_NE(TrackPopupMenuCommand(menu, TPM_LEFTALIGN, 0, 0, window.m_hWnd), 0u);
  // The command reaches the owner as a message, so the queue is emptied before the recorded
  // commands are read.
  PumpPending();
  EXPECT_EQ(window.Commands(), std::vector<UINT>{41});
}

TEST(WindowMenus, PickedAfterTheWindowUpdatesThem) {
  RecordingWindow window;
  EXPECT_TRUE(PickMenuCommand(window.m_hWnd, ID_FILE_OPEN));
  // "View" finds the item whose text is "&View", so the mnemonic mark may be left out of a path.
  EXPECT_TRUE(PickMenuPath(window.m_hWnd, {"View", "&Zoom"}));
  EXPECT_EQ(window.Commands(), (std::vector<UINT>{ID_FILE_OPEN, ID_VIEW_ZOOM}));

  window.AllowZoom(false);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(PickMenuCommand(window.m_hWnd, ID_VIEW_ZOOM)), "it is greyed");
  EXPECT_NONFATAL_FAILURE(PickMenuCommand(window.m_hWnd, ID_FILE_GRAYED), "it is greyed");
  EXPECT_NONFATAL_FAILURE(PickMenuCommand(window.m_hWnd, 9999), "has no command 9999");
  EXPECT_NONFATAL_FAILURE(PickMenuPath(window.m_hWnd, {"File", "Close"}), "no command at \"File > Close\"");
  // Still the two picks from the start: none of the four refused ones sent a command.
  EXPECT_EQ(window.Commands().size(), 2u);
  auto bar = MenuBarItems(window.m_hWnd);
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_EQ(bar[1].text, "&View");
  EXPECT_FALSE(bar[1].items[0].Enabled()) << "as the last opening left it";
}

}  // namespace

namespace {

TEST(PromptGuard, WithoutAScopeAPromptFailsInsteadOfWaiting) {
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(MessageBoxYesNo("Quit", "Quit now?")),
                          "message box \"Quit\": \"Quit now?\" came with no Prompts scope to answer it");
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 5, "Five");
  // Nothing is chosen, so the result is 0, and the message lists the menu's items to show which
  // one came.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(TrackPopupMenuCommand(menu, TPM_RETURNCMD, 0, 0, nullptr), 0u),
                          "pop-up menu at (0, 0) with\n  \"Five\" id 5\ncame with no Prompts scope");
}

}  // namespace
