/*
 * Translates the texts of live windows in place. TranslateWindowTree starts a recursive walk that
 * hands combo boxes, tab controls and list controls to their own routines and treats other windows
 * by their caption and children. Those routines can also be called directly, so each repeats the
 * checks for active translation and an existing window. Each reads a text from the control,
 * translates it and writes it back at the same index.
 */
#include <array>
#include <cstring>
#include <vector>

#include "framework/CMenu.h"
#include "framework/CWnd.h"
#include "framework/CommonControls.h"
#include "framework/Controls.h"
#include "support/Translator.h"

namespace {

const int kWindowTextSize = 2048;
const int kTabTextSize = 1024;
const int kColumnTextSize = 256;

// Copies a translation into a fixed buffer, cut to fit with its terminator.
template <size_t N>
void CopyCut(std::array<char, N>& buffer, const CString& text) {
  // The zero fill supplies the terminator when strncpy stops at N - 1 characters.
  buffer.fill('\0');
  std::strncpy(buffer.data(), text, N - 1);
}

bool HoldsNoStrings(HWND comboBox) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(comboBox, GWL_STYLE));
  return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0 && (style & CBS_HASSTRINGS) == 0;
}

void TranslateWindowText(HWND window) {
  std::array<char, kWindowTextSize> text{};
  GetWindowTextA(window, text.data(), kWindowTextSize);
  text.back() = '\0';
  if (text[0] != '\0') SetWindowTextA(window, Translate(text.data()));
}

void WalkWindow(HWND window) {
  // A window without a framework object gives null here; the casts below then give null too, and
  // it is handled as a plain window.
  CWnd* object = CWnd::FromHandlePermanent(window);
  // Each of these returns ends the walk at this control: its own window text and its child windows
  // are not touched.
  if (auto* comboBox = dynamic_cast<CComboBox*>(object)) return TranslateComboBox(comboBox);
  if (auto* tabCtrl = dynamic_cast<CTabCtrl*>(object)) return TranslateTabCtrl(tabCtrl);
  if (auto* listCtrl = dynamic_cast<CListCtrl*>(object)) return TranslateListCtrlColumns(listCtrl);
  TranslateWindowText(window);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    WalkWindow(child);
}

}  // namespace

void TranslateWindowTree(CWnd* window) {
  if (!IsTranslationActive() || window == nullptr || window->m_hWnd == nullptr) return;
  WalkWindow(window->m_hWnd);
}

void TranslateComboBox(CComboBox* comboBox) {
  if (!IsTranslationActive() || comboBox == nullptr || comboBox->m_hWnd == nullptr) return;
  // Such items are the owner's records: reading one as text reads past it,
  // and deleting it makes the owner free the record.
  if (HoldsNoStrings(comboBox->m_hWnd)) return;
  const int count = comboBox->GetCount();
  const int selection = comboBox->GetCurSel();
  for (int index = 0; index < count; ++index) {
    // The length excludes the terminator, so a text of 3 characters gets a buffer of 4.
    const LRESULT length = comboBox->SendMessage(CB_GETLBTEXTLEN, index);
    if (length == CB_ERR) continue;
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    comboBox->SendMessage(CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.back() = '\0';
    // The item data goes away with the deleted item, so it is read first and attached again to the
    // new one.
    const DWORD_PTR data = comboBox->GetItemData(index);
    comboBox->DeleteString(index);
    // Inserting at the index just freed keeps order and count, so the loop bound stays right.
    comboBox->InsertString(index, Translate(text.data()));
    comboBox->SetItemData(index, data);
  }
  // Deleting the selected item drops the selection, so the index read before the loop is set
  // again.
  if (selection != CB_ERR) comboBox->SetCurSel(selection);
}

void TranslateTabCtrl(CTabCtrl* tabCtrl) {
  if (!IsTranslationActive() || tabCtrl == nullptr || tabCtrl->m_hWnd == nullptr) return;
  const int count = tabCtrl->GetItemCount();
  for (int index = 0; index < count; ++index) {
    std::array<char, kTabTextSize> text{};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    item.cchTextMax = kTabTextSize - 1;
    if (!tabCtrl->SendMessage(TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item))) continue;
    text.back() = '\0';
    // The translation is already held in a CString when CopyCut clears the buffer, so one buffer
    // can serve for reading and writing.
    CopyCut(text, Translate(text.data()));
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    tabCtrl->SendMessage(TCM_SETITEMA, index, reinterpret_cast<LPARAM>(&item));
  }
}

void TranslateListCtrlColumns(CListCtrl* listCtrl) {
  if (!IsTranslationActive() || listCtrl == nullptr || listCtrl->m_hWnd == nullptr) return;
  std::array<char, kColumnTextSize> text{};
  for (int column = 0;; ++column) {
    LVCOLUMNA heading{};
    heading.mask = LVCF_TEXT;
    heading.pszText = text.data();
    heading.cchTextMax = kColumnTextSize - 1;
    // No column count is asked for; the first index without a column makes the message fail and
    // ends the loop.
    if (!listCtrl->SendMessage(LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&heading))) break;
    text.back() = '\0';
    CopyCut(text, Translate(text.data()));
    heading.mask = LVCF_TEXT;
    heading.pszText = text.data();
    listCtrl->SendMessage(LVM_SETCOLUMNA, column, reinterpret_cast<LPARAM>(&heading));
    // The buffer is shared by all columns, so it is cleared before the next heading is read.
    text.fill('\0');
  }
}

void TranslateMenu(CMenu* menu) {
  if (menu == nullptr) return;
  TranslateMenuTree(menu->GetSafeHmenu(), true);
}
