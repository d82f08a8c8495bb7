/*
 * Gives the translator a lookup in a table of entries. The callback carries no context, so the
 * table is shared by the whole file and only one TranslationTable may live at a time.
 */
#include "DialogsFixture.h"

#include <cstring>

#include "support/Translator.h"

namespace {
std::map<std::string, std::string> activeTable;
}

TranslationTable::TranslationTable(std::map<std::string, std::string> entries) {
  activeTable = std::move(entries);
  TheTextTranslator.SetCallback(&Lookup);
}

TranslationTable::~TranslationTable() {
  TheTextTranslator.SetCallback(nullptr);
  activeTable.clear();
}

void __stdcall TranslationTable::Lookup(const char* text, char* out, UINT outSize) {
  auto found = activeTable.find(text ? text : "");
  const std::string& result = found == activeTable.end() ? std::string(text ? text : "") : found->second;
  // Cuts a long text to outSize - 1 characters and terminates it.
  lstrcpynA(out, result.c_str(), static_cast<int>(outSize));
}

ParentWindow::ParentWindow() : dialogTemplate("Filters", 300, 200) {
  dialog.Open(dialogTemplate, 700, 160);
}
