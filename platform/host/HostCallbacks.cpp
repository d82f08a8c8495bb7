/*
 * Stands in for the host side of the callbacks and keeps a log of every call. One process-wide
 * Recorder holds the log, the translation table and the save answer, and its mutex guards them
 * all. The setters prepare the answers, the callbacks append entries, and RecordedCalls returns a
 * copy for inspection. Image pointers are logged as plain addresses: nothing here reads through
 * them or owns them.
 */
#include "host/HostCallbacks.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace host {

namespace {

struct Recorder {
  std::mutex lock;
  TranslationTable table;
  std::vector<CallbackCall> calls;
  BYTE saveAsYouGoAnswer = 0;
};

Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

void Record(CallbackKind kind, const void* pointer, UINT value = 0) {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> hold(r.lock);
  // Only translate calls carry a text and a buffer state, so those fields stay empty and false
  // here.
  r.calls.push_back({kind, {}, pointer, value, false});
}

}  // namespace

const char* CallbackKindName(CallbackKind kind) {
  switch (kind) {
    case CallbackKind::Translate: return "translate";
    case CallbackKind::SafetyCache: return "safety cache";
    case CallbackKind::SafetyCacheDelete: return "safety-cache delete";
    case CallbackKind::AdvancedImageDisplay: return "advanced image display";
    case CallbackKind::CreateDisplayImage: return "create display image";
    case CallbackKind::SaveAsYouGo: return "save as you go";
  }
  return "?";
}

void UseTranslations(const TranslationTable& table) {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> hold(r.lock);
  r.table = table;
}

std::vector<CallbackCall> RecordedCalls() {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.calls;
}

std::vector<CallbackCall> RecordedCalls(CallbackKind kind) {
  // The overload without arguments takes the lock and copies; filtering then works on that copy
  // with the lock already released.
  std::vector<CallbackCall> all = RecordedCalls(), some;
  std::copy_if(all.begin(), all.end(), std::back_inserter(some), [&](const CallbackCall& c) { return c.kind == kind; });
  return some;
}

void ClearRecordedCalls() {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> hold(r.lock);
  r.calls.clear();
}

void SetSaveAsYouGoAnswer(BYTE answer) {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> hold(r.lock);
  r.saveAsYouGoAnswer = answer;
}

void __stdcall TranslateFromTable(const char* text, char* out, UINT outSize) {
  if (!out || outSize == 0) return;
  std::string literal = text ? text : "";
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> hold(r.lock);
  // Must be looked at before the answer is copied, which overwrites the buffer.
  bool zeroed = std::all_of(out, out + outSize, [](char c) { return c == 0; });
  // A null text is logged as an empty string with a null pointer, which tells it apart from a real
  // empty string.
  r.calls.push_back({CallbackKind::Translate, literal, text, outSize, zeroed});
  // The lock is still held while the answer is read, so UseTranslations cannot replace the table
  // meanwhile.
  const std::string* found = r.table.Find(literal);
  const std::string& answer = found ? *found : literal;
  // Cuts the answer to leave room for the terminator: with outSize 8, the nine characters of
  // "Calibrate" become "Calibra" and out[7] is the zero.
  size_t n = std::min<size_t>(answer.size(), outSize - 1);
  std::memcpy(out, answer.data(), n);
  out[n] = 0;
}

void __stdcall RecordSafetyCache(void* image) { Record(CallbackKind::SafetyCache, image); }
void __stdcall RecordSafetyCacheDelete(void* image) { Record(CallbackKind::SafetyCacheDelete, image); }
void __stdcall RecordAdvancedImageDisplay(void* image) { Record(CallbackKind::AdvancedImageDisplay, image); }

HGLOBAL __stdcall RecordCreateDisplayImage(HGLOBAL packedDib, UINT reserved) {
  Record(CallbackKind::CreateDisplayImage, packedDib, reserved);
  return nullptr;
}

BYTE __stdcall RecordSaveAsYouGo(void* image) {
  // Record takes and releases the lock itself. It has to run before the lock below, since
  // std::mutex is not recursive and a nested call would deadlock.
  Record(CallbackKind::SaveAsYouGo, image);
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.saveAsYouGoAnswer;
}

}  // namespace host
