// Answers to the prompts that would block a test: message boxes (the
// ShowModalPrompt seam) and pop-up menus (the TrackPopupMenuCommand seam),
// on whatever thread they come. While a Prompts scope lives it answers
// them all: with the answers the test queued, in order, or with a standing
// answer. A prompt with no answer fails the test and is cancelled; an
// answer queued for a prompt that never came fails it when the scope ends.
// A choice that a user could not make (a button the box lacks, a menu
// command that is missing or greyed) fails the test too.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <source_location>
#include <string>
#include <vector>

#include "support/MessageBoxes.h"
#include "support/PopupMenus.h"
#include "uikit/kit/UiWindows.h"

namespace uikit {

class Prompts {
public:
  explicit Prompts(std::source_location where = std::source_location::current());
  ~Prompts();
  Prompts(const Prompts&) = delete;
  Prompts& operator=(const Prompts&) = delete;

  // Message boxes: the next one, in order (IDOK, IDYES, ...).
  Prompts& AnswerNextBox(int answer, std::source_location where = std::source_location::current());
  // Every box without a queued answer.
  Prompts& AnswerEveryBox(int answer);
  Prompts& AnswerBoxesWith(std::function<int(const PromptRecord&)> answerer);

  // Pop-up menus: the next one, in order, by command id or by item text
  // (ampersands and what follows a tab ignored), or dismissed.
  Prompts& ChooseNextMenu(UINT command, std::source_location where = std::source_location::current());
  Prompts& ChooseNextMenu(const std::string& itemText, std::source_location where = std::source_location::current());
  Prompts& DismissNextMenu(std::source_location where = std::source_location::current());
  Prompts& AnswerMenusWith(std::function<UINT(const PopupMenuRecord&)> answerer);

  std::vector<PromptRecord> Boxes() const;
  std::vector<PopupMenuRecord> Menus() const;
  // Waits (pumping) until count boxes or menus have come.
  bool WaitForBoxes(size_t count, Milliseconds timeout = kTimeout,
                    std::source_location where = std::source_location::current());
  bool WaitForMenus(size_t count, Milliseconds timeout = kTimeout,
                    std::source_location where = std::source_location::current());

private:
  struct MenuChoice {
    UINT command = 0;
    std::string text;
    bool byText = false;
    std::source_location where;
  };
  struct BoxAnswer {
    int answer;
    std::source_location where;
  };

  int AnswerBox(const PromptRecord& prompt);
  UINT AnswerMenu(const PopupMenuRecord& menu);

  mutable std::mutex m_lock;
  std::source_location m_where;
  std::deque<BoxAnswer> m_boxAnswers;
  int m_everyBox = 0;
  std::function<int(const PromptRecord&)> m_boxAnswerer;
  std::deque<MenuChoice> m_menuChoices;
  std::function<UINT(const PopupMenuRecord&)> m_menuAnswerer;
  std::vector<PromptRecord> m_boxes;
  std::vector<PopupMenuRecord> m_menus;
  ModalPromptHandler m_previousBoxes;
  PopupMenuHandler m_previousMenus;
};

// Installed, once, by every test executable that uses the kit: outside a
// Prompts scope a message box or pop-up menu fails the test and is
// cancelled, instead of waiting for a user who never comes.
bool InstallPromptGuard();

// The buttons a message box of these flags has (IDOK, IDCANCEL, ...).
std::vector<int> BoxButtons(UINT flags);
// The item of a command anywhere in the menu, or null.
const MenuItemRecord* FindMenuItem(const std::vector<MenuItemRecord>& items, UINT command);
// An item's text without ampersands and without what follows a tab.
std::string PlainMenuText(const char* text);

}  // namespace uikit
