// The program-wide translator, which defers every text to the host, and the
// program-wide last-error text.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdarg>

#include "framework/CString.h"

class CComboBox;
class CListCtrl;
class CMenu;
class CTabCtrl;
class CWnd;

typedef void(__stdcall* TranslateCallback)(const char* text, char* out, UINT outSize);

class TextTranslator {
public:
  // The host always gets a zero-filled buffer of this size.
  static constexpr UINT kBufferSize = 2024;

  constexpr TextTranslator() = default;

  // Null turns translation off again.
  void SetCallback(TranslateCallback callback);
  bool IsActive() const;
  // A null or empty text gives ""; without a callback the text itself.
  CString Translate(const char* text) const;

private:
  // Set on the interface thread, read on the capture worker too.
  std::atomic<TranslateCallback> m_callback{nullptr};
};

extern TextTranslator TheTextTranslator;

bool IsTranslationActive();
CString Translate(const char* text);

// Formats the translation of a literal format with the arguments. A
// translation is used as the format only when its conversions (%% aside)
// are the literal's, in the same order; otherwise the literal is used, so a
// host text can never make printf read arguments that were not passed.
CString FormatTranslated(const char* literal, ...) __attribute__((format(gnu_printf, 1, 2)));
CString FormatTranslatedV(const char* literal, va_list args);

// Whether format may stand in for literal under the rule above.
bool HasSameConversions(const char* literal, const char* format);

// The walkers do nothing while translation is off, and ignore null.
//
// Translates the text of a window and, depth first in z-order, of its
// children. A combo box, tab control or list control with an object of its
// own gets its own walker instead, and its children are not visited.
void TranslateWindowTree(CWnd* window);
// Every item, keeping its data and the selection. A combo box whose items
// hold no strings (owner-drawn without CBS_HASSTRINGS) is left alone.
void TranslateComboBox(CComboBox* comboBox);
void TranslateTabCtrl(CTabCtrl* tabCtrl);
void TranslateListCtrlColumns(CListCtrl* listCtrl);
void TranslateMenu(CMenu* menu);
// Translates the items of a menu, and of its submenus when recurse is set.
// The TAB before an accelerator reaches the host as a backslash and a 't',
// and that pair in the translation comes back as a TAB.
void TranslateMenuTree(HMENU menu, bool recurse);
// Null-safe.
void DeleteAllMenuItems(HMENU menu);

// Stores code and the translated, formatted message as the last error.
void SetLastErrorText(UINT code, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
// Stores an already translated and formatted text; the code stays as it was.
void AssignLastErrorText(const char* text);
// Copies taken under the lock: the capture worker sets and reads them too.
CString GetLastErrorText();
UINT GetLastErrorCode();
