// What the tests of the dialog base and the run-time dialogs share: a
// translation table as the host's callback while it lives, and a parent
// window placed clear of other tests' windows.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "InMemoryDialog.h"

class TranslationTable {
public:
  explicit TranslationTable(std::map<std::string, std::string> entries);
  ~TranslationTable();
  TranslationTable(const TranslationTable&) = delete;
  TranslationTable& operator=(const TranslationTable&) = delete;

private:
  static void __stdcall Lookup(const char* text, char* out, UINT outSize);
};

// A modeless dialog that stands for the window a prompt is opened over.
struct ParentWindow {
  ParentWindow();
  DialogTemplate dialogTemplate;
  TestDialog dialog;
};
