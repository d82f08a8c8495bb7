/*
 * Opens the clipboard, optionally empties it and hands over the DIB, with two scope objects
 * undoing the opening and the helper window on each way out.
 */
#include "support/ClipboardDib.h"

#include "support/Translator.h"

namespace {

// A message-only window for the duration of one clipboard use.
class HiddenOwner {
public:
  HiddenOwner()
      : m_window(CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                                 nullptr)) {}
  ~HiddenOwner() {
    if (m_window) DestroyWindow(m_window);
  }
  HiddenOwner(const HiddenOwner&) = delete;
  HiddenOwner& operator=(const HiddenOwner&) = delete;
  HWND Get() const { return m_window; }

private:
  HWND m_window;
};

struct OpenClipboardScope {
  bool open;
  explicit OpenClipboardScope(HWND owner) : open(OpenClipboard(owner) != FALSE) {}
  ~OpenClipboardScope() {
    if (open) CloseClipboard();
  }
};

}  // namespace

bool CopyDibToClipboard(HGLOBAL packedDib, bool emptyFirst, HWND owner) {
  if (!packedDib) {
    AssignLastErrorText(Translate("A NULL image object was specified."));
    return false;
  }
  // Declared before the clipboard scope and so destroyed after it: the clipboard is closed while
  // its owner window still exists. The data is set outright, not rendered on demand, so it
  // outlasts the window.
  HiddenOwner hidden;
  OpenClipboardScope clipboard(owner ? owner : hidden.Get());
  if (!clipboard.open) {
    AssignLastErrorText(Translate("The system clipboard could not be opened. It is locked by another application"));
    return false;
  }
  if (emptyFirst && !EmptyClipboard()) {
    AssignLastErrorText(Translate("The sytem clipboard could not be emptied"));
    return false;
  }
  // On success the handle belongs to the system and must no longer be freed here or by the caller.
  if (!SetClipboardData(CF_DIB, packedDib)) {
    GlobalFree(packedDib);
    AssignLastErrorText(Translate("The data could not be copied to the clipboard"));
    return false;
  }
  return true;
}
