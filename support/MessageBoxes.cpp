/*
 * Formats message texts and passes them to ShowModalPrompt, which calls the installed handler or,
 * without one, shows a real box. The handler is a single slot shared by all threads and guarded by
 * handlerLock. PromptAnswerScope puts itself into that slot when constructed and puts the earlier
 * handler back when destroyed, so nested scopes must end in the reverse order of their creation.
 */
#include "support/MessageBoxes.h"

#include <cstdarg>
#include <utility>

namespace {

std::mutex handlerLock;
ModalPromptHandler installedHandler;

const UINT kBoxFlags = MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;

int ShowFormatted(const char* caption, UINT flags, const char* format, va_list args) {
  CString text = format ? FormatStringV(format, args) : CString();
  return ShowModalPrompt(nullptr, caption, text, kBoxFlags | flags);
}

}  // namespace

int ShowModalPrompt(HWND owner, const char* caption, const char* text, UINT flags) {
  ModalPromptHandler handler;
  {
    std::lock_guard<std::mutex> hold(handlerLock);
    // A copy is taken so that the handler runs with the lock released; it can then show another
    // prompt or replace the handler without a deadlock.
    handler = installedHandler;
  }
  if (handler) {
    PromptRecord prompt;
    prompt.owner = owner;
    prompt.caption = caption;
    prompt.text = text;
    prompt.flags = flags;
    return handler(prompt);
  }
  return MessageBoxA(owner, text ? text : "", caption ? caption : "", flags);
}

ModalPromptHandler SetModalPromptHandler(ModalPromptHandler handler) {
  std::lock_guard<std::mutex> hold(handlerLock);
  return std::exchange(installedHandler, std::move(handler));
}

bool HasModalPromptHandler() {
  std::lock_guard<std::mutex> hold(handlerLock);
  return static_cast<bool>(installedHandler);
}

void MessageBoxWarning(const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowFormatted(caption, MB_ICONEXCLAMATION | MB_OK, format, args);
  va_end(args);
}

void MessageBoxInfo(const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowFormatted(caption, MB_ICONINFORMATION | MB_OK, format, args);
  va_end(args);
}

bool MessageBoxYesNo(const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int answer = ShowFormatted(caption, MB_ICONQUESTION | MB_YESNO, format, args);
  va_end(args);
  // Any code but IDYES counts as No, including the IDOK that a PromptAnswerScope gives by default.
  return answer == IDYES;
}

PromptAnswerScope::PromptAnswerScope(int answer) : m_answer(answer) {
  // The handler keeps a plain pointer to this scope, so the scope has to outlive every prompt it
  // is still answering.
  m_previous = SetModalPromptHandler([this](const PromptRecord& prompt) { return Answer(prompt); });
}

// An empty answerer is allowed: Answer then falls back to m_answer, which starts as IDOK.
PromptAnswerScope::PromptAnswerScope(std::function<int(const PromptRecord&)> answerer)
    : m_answerer(std::move(answerer)), m_answer(IDOK) {
  m_previous = SetModalPromptHandler([this](const PromptRecord& prompt) { return Answer(prompt); });
}

PromptAnswerScope::~PromptAnswerScope() { SetModalPromptHandler(std::move(m_previous)); }

// Has no effect on the result while the scope has an answerer, which takes precedence.
void PromptAnswerScope::SetAnswer(int answer) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_answer = answer;
}

std::vector<PromptRecord> PromptAnswerScope::Prompts() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_prompts;
}

size_t PromptAnswerScope::Count() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_prompts.size();
}

PromptRecord PromptAnswerScope::Last() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_prompts.empty() ? PromptRecord() : m_prompts.back();
}

int PromptAnswerScope::Answer(const PromptRecord& prompt) {
  std::function<int(const PromptRecord&)> answerer;
  int answer;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Recorded before the answer is worked out, so an answerer that calls Count or Last already
    // sees this prompt. It can do so because it runs after m_lock is released.
    m_prompts.push_back(prompt);
    answerer = m_answerer;
    answer = m_answer;
  }
  return answerer ? answerer(prompt) : answer;
}
