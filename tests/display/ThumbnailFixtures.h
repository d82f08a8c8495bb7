// What the thumbnail tests share: a top-level window that keeps what the
// control posts it, a control in it, and test images.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/KIPThumbnailCtrl.h"
#include "display/ThumbnailLoaderGate.h"
#include "support/NamedWindowClass.h"
#include "uikit/UiKit.h"

namespace thumbs {

constexpr UINT kNotifyMessage = 0x401;
constexpr UINT kControlId = 24002;

struct Posted {
  WPARAM code;
  LPARAM value;
};

// A plain top-level window; keeps every notification of the control.
class HostWindow : public CWnd {
public:
  HostWindow(int x, int y, int width, int height, const char* title = "Thumbnails") {
    EnsureNamedWindowClass("ThumbnailTestHost", CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    CreateEx(0, "ThumbnailTestHost", title, WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width,
             height, nullptr, nullptr);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kNotifyMessage) {
      posted.push_back({wParam, lParam});
      if (wParam == kThumbnailFilesDropped) {
        droppedFiles = DragQueryFileA(reinterpret_cast<HDROP>(lParam), 0xFFFFFFFF, nullptr, 0);
        char first[MAX_PATH] = {};
        DragQueryFileA(reinterpret_cast<HDROP>(lParam), 0, first, MAX_PATH);
        firstDroppedFile = first;
        DragFinish(reinterpret_cast<HDROP>(lParam));
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // The codes posted so far, and forgets them. The kit moves the mouse
  // before each press, so hovers are left out unless asked for.
  std::vector<Posted> Take(bool withHovers = false) {
    uikit::PumpPending();
    std::vector<Posted> taken;
    for (const Posted& p : std::exchange(posted, {}))
      if (withHovers || p.code != kThumbnailHovered) taken.push_back(p);
    return taken;
  }

  std::vector<Posted> posted;
  UINT droppedFiles = 0;
  std::string firstDroppedFile;
};

inline bool operator==(const Posted& a, const Posted& b) { return a.code == b.code && a.value == b.value; }
inline std::ostream& operator<<(std::ostream& out, const Posted& p) {
  return out << "{0x" << std::hex << p.code << std::dec << ", " << p.value << "}";
}

// A 24-bit picture: a diagonal gradient tinted by hue, with a dark square
// in the top-left corner so that orientation shows.
inline std::unique_ptr<CKIPImage> MakeTestImage(UINT width, UINT height, int hue) {
  auto image = std::make_unique<CKIPImage>();
  if (!image->CreateSized(width, height, 24)) return nullptr;
  const BYTE red = BYTE(80 + (hue * 53) % 170), green = BYTE(80 + (hue * 97) % 170), blue = BYTE(80 + (hue * 31) % 170);
  for (UINT y = 0; y < height; ++y) {
    BYTE* row = image->GetRow(y);
    for (UINT x = 0; x < width; ++x) {
      const bool corner = x < width / 4 && y < height / 4;
      const int shade = corner ? 0 : static_cast<int>((x + y) * 255 / (width + height));
      row[3 * x + 0] = BYTE(corner ? 20 : (blue + shade) / 2);
      row[3 * x + 1] = BYTE(corner ? 20 : (green + shade) / 2);
      row[3 * x + 2] = BYTE(corner ? 20 : (red + shade) / 2);
    }
  }
  return image;
}

inline std::vector<std::unique_ptr<CKIPImage>> MakeTestImages(int count, UINT width, UINT height) {
  std::vector<std::unique_ptr<CKIPImage>> images;
  for (int i = 0; i < count; ++i) images.push_back(MakeTestImage(width, height, i));
  return images;
}

inline bool AllLoaded(const CKIPThumbnailCtrl& control) {
  for (int i = 0; i < control.GetEntryCount(); ++i)
    if (!control.GetEntry(i)->m_loaded || control.GetEntry(i)->IsLoaderRunning()) return false;
  return true;
}

inline bool WaitForLoadersToEnd() {
  return uikit::WaitUntil([] { return CountRunningThumbnailLoaders() == 0; }, "every loader thread ends");
}

// The control in a host window, laid out as a grid of the given shape.
struct ControlInWindow {
  ControlInWindow(BOOL vertical, UINT columns, UINT rows, int width = 520, int height = 400, UINT size = 128)
      : host(40, 40, width + 20, height + 40), control(std::make_unique<CKIPThumbnailCtrl>(vertical, columns, rows, TRUE, size)) {
    control->SetNotifyMessage(kNotifyMessage);
    EXPECT_TRUE(control->Create(WS_VISIBLE, CRect(5, 5, 5 + width, 5 + height), &host, kControlId));
  }
  ~ControlInWindow() {
    if (control && control->m_hWnd) control->DestroyWindow();
    control.reset();
    WaitForLoadersToEnd();
  }
  HWND Button(int entry) const {
    CKIPThumbnailButton* button = control->GetButtonOfEntry(entry);
    return button ? button->m_hWnd : nullptr;
  }
  POINT CentreOf(int entry) const { return uikit::Centre(uikit::ClientRect(Button(entry))); }

  HostWindow host;
  std::unique_ptr<CKIPThumbnailCtrl> control;
};

}  // namespace thumbs
