/*
 * Stands in for the user when a test raises a message box or a pop-up menu. A Prompts scope swaps
 * in one handler for boxes and one for menus and puts the previous ones back when it ends, so
 * nested scopes must end in the reverse of the order they began. Each prompt is recorded under
 * m_lock, then takes the front of its queue or, when that is empty, the standing answer; a queued
 * answer is checked against what the prompt offers. Outside a scope, while a test runs, the
 * handlers of a test event listener fail the test and close the prompt.
 */
#include "uikit/kit/UiPrompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace uikit {
namespace {

std::string DescribeBox(const PromptRecord& prompt) {
  return std::string("message box \"") + prompt.caption.GetString() + "\": \"" + prompt.text.GetString() + "\"";
}

void ListItems(std::ostringstream& text, const std::vector<MenuItemRecord>& items, int depth) {
  for (const MenuItemRecord& item : items) {
    // Two spaces at the top level and two more for each level below: depth 1 is indented by 4.
    text << std::string(2 * depth + 2, ' ');
    if (item.separator) {
      text << "----\n";
      continue;
    }
    text << "\"" << item.text.GetString() << "\"";
    // Id 0 is left out of the text, so an item without a command shows its caption alone.
    if (item.id) text << " id " << item.id;
    if (!item.Enabled()) text << " greyed";
    if (item.Checked()) text << " checked";
    text << "\n";
    ListItems(text, item.items, depth + 1);
  }
}

std::string DescribeMenu(const PopupMenuRecord& menu) {
  std::ostringstream text;
  text << "pop-up menu at (" << menu.at.x << ", " << menu.at.y << ") with\n";
  ListItems(text, menu.items, 0);
  return text.str();
}

// Depth first, in menu order, so the first of several equal captions wins. An item with id 0
// cannot match itself, but its sub-items are still searched. Both sides go through PlainMenuText:
// "&Open\tCtrl+O" is found by "Open" and by "&Open".
const MenuItemRecord* FindByText(const std::vector<MenuItemRecord>& items, const std::string& text) {
  for (const MenuItemRecord& item : items) {
    if (!item.separator && item.id && PlainMenuText(item.text) == PlainMenuText(text.c_str())) return &item;
    if (const MenuItemRecord* inner = FindByText(item.items, text)) return inner;
  }
  return nullptr;
}

// What closing the box without a choice gives: Cancel where there is one.
int ClosingAnswer(UINT flags) {
  std::vector<int> buttons = BoxButtons(flags);
  // The order matters where a box has more than one of these: OK/Cancel gives IDCANCEL, not IDOK.
  // Yes/No has no Cancel and gives IDNO.
  for (int preferred : {IDCANCEL, IDNO, IDOK}) {
    if (std::find(buttons.begin(), buttons.end(), preferred) != buttons.end()) return preferred;
  }
  // Reached by Abort/Retry/Ignore, which has none of the three and gives IDABORT. BoxButtons
  // returns at least one button, so front() is valid.
  return buttons.front();
}

// Answers for the duration of each test what no Prompts scope answers.
class PromptGuard : public testing::EmptyTestEventListener {
public:
  void OnTestStart(const testing::TestInfo&) override {
    // The setter hands back the handler it replaces; OnTestEnd needs it. A Prompts scope opened
    // inside the test replaces this handler in turn and restores it in its destructor.
    m_previousBoxes = SetModalPromptHandler([](const PromptRecord& prompt) {
      ADD_FAILURE() << "uikit: a " << DescribeBox(prompt) << " came with no Prompts scope to answer it; it is closed";
      return ClosingAnswer(prompt.flags);
    });
    m_previousMenus = SetPopupMenuHandler([](const PopupMenuRecord& menu) -> UINT {
      ADD_FAILURE() << "uikit: a " << DescribeMenu(menu) << "came with no Prompts scope to answer it; it is closed";
      // 0 stands for a menu closed without a choice, as it does in AnswerMenu.
      return 0;
    });
  }
  void OnTestEnd(const testing::TestInfo&) override {
    SetModalPromptHandler(std::move(m_previousBoxes));
    SetPopupMenuHandler(std::move(m_previousMenus));
  }

private:
  ModalPromptHandler m_previousBoxes;
  PopupMenuHandler m_previousMenus;
};

}  // namespace

bool InstallPromptGuard() {
  // The static runs its initialiser once however often this is called, so one listener is
  // appended. The bool result lets a namespace-scope constant trigger the installation before
  // main.
  static const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new PromptGuard);  // the listener list owns it
    return true;
  }();
  return installed;
}

std::vector<int> BoxButtons(UINT flags) {
  // The low bits alone name the button set; icon and default-button flags are masked off. MB_YESNO
  // | MB_ICONQUESTION is 0x24, which leaves 4, MB_YESNO.
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
      return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    // MB_OK, and also a type not listed above, counts as a box with a single OK button.
    default:
      return {IDOK};
  }
}

const MenuItemRecord* FindMenuItem(const std::vector<MenuItemRecord>& items, UINT command) {
  for (const MenuItemRecord& item : items) {
    // An item that opens a submenu is passed over even if its id equals the command, and the
    // search goes on inside it. Separators are skipped too, since their id could equal the command
    // looked for.
    if (!item.separator && item.id == command && item.items.empty()) return &item;
    if (const MenuItemRecord* inner = FindMenuItem(item.items, command)) return inner;
  }
  return nullptr;
}

// A single ampersand marks the access key and is dropped; a doubled one stands for a literal
// ampersand. "Save && E&xit\tAlt+F4" becomes "Save & Exit". Null gives an empty string.
std::string PlainMenuText(const char* text) {
  std::string plain;
  for (const char* c = text; c && *c && *c != '\t'; ++c) {
    if (*c == '&') {
      // At a trailing ampersand c[1] is the terminator, so it is dropped and the loop ends on the
      // next step.
      if (c[1] != '&') continue;
      ++c;
    }
    plain += *c;
  }
  return plain;
}

Prompts::Prompts(std::source_location where) : m_where(where) {
  // Both handlers hold this, so the scope must stay at its address until the destructor has taken
  // them out again.
  m_previousBoxes = SetModalPromptHandler([this](const PromptRecord& prompt) { return AnswerBox(prompt); });
  m_previousMenus = SetPopupMenuHandler([this](const PopupMenuRecord& menu) { return AnswerMenu(menu); });
}

Prompts::~Prompts() {
  // The handlers go back before the leftovers are reported. Each leftover fails at the line that
  // queued it, which is why the queues keep a source location.
  SetModalPromptHandler(std::move(m_previousBoxes));
  SetPopupMenuHandler(std::move(m_previousMenus));
  for (const BoxAnswer& left : m_boxAnswers) {
    ADD_FAILURE_AT(left.where.file_name(), left.where.line())
        << "uikit: answer " << left.answer << " was set for a message box that never came";
  }
  for (const MenuChoice& left : m_menuChoices) {
    ADD_FAILURE_AT(left.where.file_name(), left.where.line())
        << "uikit: a choice was set for a pop-up menu that never came";
  }
}

Prompts& Prompts::AnswerNextBox(int answer, std::source_location where) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_boxAnswers.push_back({answer, where});
  return *this;
}

// 0 means no standing answer: AnswerBox then reports the box as unanswered.
Prompts& Prompts::AnswerEveryBox(int answer) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_everyBox = answer;
  return *this;
}

// Takes precedence over AnswerEveryBox, but a queued answer still goes first. The result must be a
// button of the box.
Prompts& Prompts::AnswerBoxesWith(std::function<int(const PromptRecord&)> answerer) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_boxAnswerer = std::move(answerer);
  return *this;
}

Prompts& Prompts::ChooseNextMenu(UINT command, std::source_location where) {
  std::lock_guard<std::mutex> hold(m_lock);
  MenuChoice choice;
  choice.command = command;
  choice.where = where;
  m_menuChoices.push_back(choice);
  return *this;
}

Prompts& Prompts::ChooseNextMenu(const std::string& itemText, std::source_location where) {
  std::lock_guard<std::mutex> hold(m_lock);
  MenuChoice choice;
  choice.text = itemText;
  // Tells this choice from a dismissal, since command stays 0 in both.
  choice.byText = true;
  choice.where = where;
  m_menuChoices.push_back(choice);
  return *this;
}

// A dismissal is queued as command 0, which AnswerMenu returns before it looks for an item.
Prompts& Prompts::DismissNextMenu(std::source_location where) { return ChooseNextMenu(0u, where); }

Prompts& Prompts::AnswerMenusWith(std::function<UINT(const PopupMenuRecord&)> answerer) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_menuAnswerer = std::move(answerer);
  return *this;
}

std::vector<PromptRecord> Prompts::Boxes() const {
  // The lock covers the copy, so the caller can read the result while prompts on other threads add
  // to m_boxes.
  std::lock_guard<std::mutex> hold(m_lock);
  return m_boxes;
}

std::vector<PopupMenuRecord> Prompts::Menus() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_menus;
}

bool Prompts::WaitForBoxes(size_t count, Milliseconds timeout, std::source_location where) {
  // Boxes() locks and unlocks on each check, so m_lock is free while WaitUntil pumps and AnswerBox
  // can record the box being waited for.
  return WaitUntil([&] { return Boxes().size() >= count; }, std::to_string(count) + " message box(es) came", timeout,
                   where);
}

bool Prompts::WaitForMenus(size_t count, Milliseconds timeout, std::source_location where) {
  return WaitUntil([&] { return Menus().size() >= count; }, std::to_string(count) + " pop-up menu(s) came", timeout,
                   where);
}

int Prompts::AnswerBox(const PromptRecord& prompt) {
  std::function<int(const PromptRecord&)> answerer;
  int answer = 0;
  // A failure points at the line that queued the answer, or at the scope itself when a standing
  // answer or none was used.
  std::source_location where = m_where;
  {
    // The lock ends with this block, before the answerer runs. The mutex is not recursive, so an
    // answerer that calls Boxes() or queues another answer would otherwise lock it twice.
    std::lock_guard<std::mutex> hold(m_lock);
    m_boxes.push_back(prompt);
    if (!m_boxAnswers.empty()) {
      answer = m_boxAnswers.front().answer;
      where = m_boxAnswers.front().where;
      m_boxAnswers.pop_front();
    } else if (m_boxAnswerer) {
      answerer = m_boxAnswerer;
    } else {
      answer = m_everyBox;
    }
  }
  if (answerer) answer = answerer(prompt);
  // No button has id 0, so it can mark a box that got no answer, including one whose answerer
  // returned 0.
  if (answer == 0) {
    ADD_FAILURE_AT(where.file_name(), where.line()) << "uikit: nobody answered the " << DescribeBox(prompt);
    return ClosingAnswer(prompt.flags);
  }
  std::vector<int> buttons = BoxButtons(prompt.flags);
  // IDYES for an OK/Cancel box fails here, and the box is closed with IDCANCEL.
  if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "uikit: answer " << answer << " is not a button of the " << DescribeBox(prompt);
    return ClosingAnswer(prompt.flags);
  }
  return answer;
}

UINT Prompts::AnswerMenu(const PopupMenuRecord& menu) {
  std::function<UINT(const PopupMenuRecord&)> answerer;
  MenuChoice choice;
  bool queued = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Recorded before a choice is looked for, so Menus() and WaitForMenus count a menu that nobody
    // answers as well.
    m_menus.push_back(menu);
    if (!m_menuChoices.empty()) {
      choice = m_menuChoices.front();
      m_menuChoices.pop_front();
      queued = true;
    } else {
      answerer = m_menuAnswerer;
    }
  }
  if (!queued && !answerer) {
    ADD_FAILURE_AT(m_where.file_name(), m_where.line()) << "uikit: nobody answered the " << DescribeMenu(menu);
    return 0;
  }
  if (!queued) return answerer(menu);

  const MenuItemRecord* item = nullptr;
  // Text is tested first because a choice by text leaves command at 0 and would otherwise pass for
  // a dismissal.
  if (choice.byText) {
    item = FindByText(menu.items, choice.text);
  } else if (choice.command == 0) {
    return 0;  // dismissed
  } else {
    item = FindMenuItem(menu.items, choice.command);
  }
  if (!item || !item->Enabled()) {
    ADD_FAILURE_AT(choice.where.file_name(), choice.where.line())
        << "uikit: a user cannot choose "
        << (choice.byText ? "\"" + choice.text + "\"" : "command " + std::to_string(choice.command)) << " in the "
        << DescribeMenu(menu) << (item ? "(it is greyed)" : "(no such item)");
    return 0;
  }
  // The item's own id, since a choice by text carries no command.
  return item->id;
}

}  // namespace uikit
