// printf-style message boxes that come to the front, and the one seam that
// every message box and modal prompt of the module goes through, so that a
// test can answer them without a window ever showing.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <vector>

#include "framework/CString.h"

// Callers pass translated texts; a text from outside goes in through "%s".
void MessageBoxWarning(const char* caption, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
void MessageBoxInfo(const char* caption, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
// True only when the user chose Yes.
bool MessageBoxYesNo(const char* caption, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

struct PromptRecord {
  HWND owner = nullptr;
  CString caption;
  CString text;
  UINT flags = 0;
};

// Answers a prompt with an IDOK/IDYES/... code instead of showing it.
using ModalPromptHandler = std::function<int(const PromptRecord&)>;

// Shows a message box, or hands it to the installed handler.
int ShowModalPrompt(HWND owner, const char* caption, const char* text, UINT flags);
// Installs a handler (empty: show real boxes again); returns the previous one.
ModalPromptHandler SetModalPromptHandler(ModalPromptHandler handler);
bool HasModalPromptHandler();

// For tests: answers every prompt of its lifetime, on any thread, and
// records them.
class PromptAnswerScope {
public:
  explicit PromptAnswerScope(int answer = IDOK);
  explicit PromptAnswerScope(std::function<int(const PromptRecord&)> answerer);
  ~PromptAnswerScope();
  PromptAnswerScope(const PromptAnswerScope&) = delete;
  PromptAnswerScope& operator=(const PromptAnswerScope&) = delete;

  void SetAnswer(int answer);
  std::vector<PromptRecord> Prompts() const;
  size_t Count() const;
  // The last prompt; an empty record when there was none.
  PromptRecord Last() const;

private:
  int Answer(const PromptRecord& prompt);

  mutable std::mutex m_lock;
  std::function<int(const PromptRecord&)> m_answerer;
  int m_answer;
  std::vector<PromptRecord> m_prompts;
  ModalPromptHandler m_previous;
};
