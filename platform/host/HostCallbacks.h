// The callbacks a host hands to the extension. The translate callback answers
// from a table; the others record what they receive so a host (or a test) can
// see what the extension handed over.
#pragma once

#include "host/QvdllExports.h"
#include "host/TranslationTable.h"

#include <string>
#include <vector>

namespace host {

enum class CallbackKind { Translate, SafetyCache, SafetyCacheDelete, AdvancedImageDisplay, CreateDisplayImage, SaveAsYouGo };
const char* CallbackKindName(CallbackKind kind);

struct CallbackCall {
  CallbackKind kind;
  std::string text;         // translate: the literal asked for
  const void* pointer;      // the image or packed DIB handed over
  UINT value;               // translate: outSize; create display image: reserved
  bool bufferWasZeroed;     // translate: the buffer held only zero bytes on entry
};

// Thread-safe: the extension may translate on its capture worker thread.
void UseTranslations(const TranslationTable& table);
std::vector<CallbackCall> RecordedCalls();
std::vector<CallbackCall> RecordedCalls(CallbackKind kind);
void ClearRecordedCalls();
// What the save-as-you-go callback answers: non-zero means "the host stored it".
void SetSaveAsYouGoAnswer(BYTE answer);

// A text the table does not know comes back as it is.
void __stdcall TranslateFromTable(const char* text, char* out, UINT outSize);
void __stdcall RecordSafetyCache(void* image);
void __stdcall RecordSafetyCacheDelete(void* image);
void __stdcall RecordAdvancedImageDisplay(void* image);
// Records the DIB and returns no display image of its own.
HGLOBAL __stdcall RecordCreateDisplayImage(HGLOBAL packedDib, UINT reserved);
BYTE __stdcall RecordSaveAsYouGo(void* image);

}  // namespace host
