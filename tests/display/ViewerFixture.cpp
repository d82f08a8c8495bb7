/*
 * Implements the viewer tests' host window, their test images and their screen capture. Open
 * builds the host and its viewer and directs notifications to the host, whose WindowProc stores
 * them in notes for TakeNotes, CountOf and Last to query. The image makers give pixels predictable
 * colours, so a test can tell from ShownClient which part of an image is on screen.
 */
#include "ViewerFixture.h"

#include "support/NamedWindowClass.h"

namespace {

constexpr const char* kHostClass = "SevrinViewerTestHost";

}  // namespace

// The windows go while notes and onNote still exist, since a notification sent during destruction
// would use them. Either handle may already be null.
ViewerHost::~ViewerHost() {
  if (viewer.m_hWnd) viewer.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

bool ViewerHost::Open(int width, int height, bool toolBars, int left, int top) {
  CString className = EnsureNamedWindowClass(kHostClass, 0, ::LoadCursorA(nullptr, IDC_ARROW));
  // A popup without border or caption is all client area, so the frame can use the wanted client
  // size directly.
  RECT frame{left, top, left + width, top + height};
  if (!CreateEx(WS_EX_TOOLWINDOW, className, "Viewer", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, frame, nullptr, 0))
    return false;
  viewer.SetToolBarOptions(toolBars, true, CKIPImageViewerControl::kAllTools, CKIPImageViewerControl::kAllTools);
  if (!viewer.Create(CRect(0, 0, width, height), this, 1, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0)) return false;
  viewer.SetNotifyTarget(this, kViewerNotify);
  SetForegroundWindow();
  viewer.SetFocus();
  return true;
}

bool ViewerHost::OpenShowing(int width, int height, CKIPImage* image, bool toolBars) {
  if (!Open(width, height, toolBars)) return false;
  viewer.SetImage(image, nullptr, true, false);
  ::UpdateWindow(viewer.m_hWnd);
  uikit::PumpPending();
  // Painting and pumping come first, so the notes they cause are dropped too and a test starts
  // with an empty list.
  TakeNotes();
  return true;
}

LRESULT ViewerHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kViewerNotify) {
    // Stored before the callback runs, so onNote already finds the current note through CountOf or
    // Last.
    notes.push_back({wParam, lParam});
    if (onNote) onNote(wParam, lParam);
    return wParam == CKIPImageViewerControl::kNotifyCopyQuery ? copyAnswer : 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

std::vector<ViewerNote> ViewerHost::TakeNotes() {
  std::vector<ViewerNote> taken;
  taken.swap(notes);
  return taken;
}

int ViewerHost::CountOf(WPARAM code) const {
  int count = 0;
  for (const ViewerNote& note : notes) count += note.code == code;
  return count;
}

ViewerNote ViewerHost::Last(WPARAM code) const {
  for (auto note = notes.rbegin(); note != notes.rend(); ++note) {
    if (note->code == code) return *note;
  }
  // A real note with lParam -1 looks the same; CountOf tells the two apart.
  return ViewerNote{code, -1};
}

std::unique_ptr<CKIPImage> MakeGreyImage(int width, int height, const std::function<BYTE(int, int)>& value) {
  auto image = std::make_unique<CKIPImage>();
  if (!image->Create("grey", width, height, 96, 96, 8)) return nullptr;
  PaletteArray ramp = AllocatePalette(256);
  // Entry i is grey level i, so a pixel's byte is also the brightness shown.
  for (int i = 0; i < 256; ++i) ramp[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  image->SetPalette(256, std::move(ramp));
  image->UpdateColorTable();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image->GetRow(y)[x] = value(x, y);
  }
  return image;
}

// Red and green hold the low eight bits of x and y, blue the next four bits of each, so colours
// are unique up to 4096 x 4096. For (300, 520) that is 44, 8 and 1 + 2 * 16 = 33.
COLORREF CoordinateColour(int x, int y) {
  return RGB(x & 0xFF, y & 0xFF, ((x >> 8) & 0xF) | (((y >> 8) & 0xF) << 4));
}

std::unique_ptr<CKIPImage> MakeCoordinateImage(int width, int height) {
  auto image = std::make_unique<CKIPImage>();
  if (!image->Create("coordinates", width, height, 96, 96, 24)) return nullptr;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image->SetPixelColorRef(x, y, CoordinateColour(x, y));
  }
  return image;
}

std::unique_ptr<CKIPImage> MakeFramedImage(int width, int height, COLORREF body, COLORREF lastColumn,
                                           COLORREF lastRow) {
  auto image = std::make_unique<CKIPImage>();
  if (!image->Create("framed", width, height, 96, 96, 24)) return nullptr;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The row is tested first, so the bottom-right pixel gets lastRow.
      image->SetPixelColorRef(x, y, y == height - 1 ? lastRow : x == width - 1 ? lastColumn : body);
    }
  }
  return image;
}

void PumpLikeHost() {
  MSG msg;
  // The limit ends the loop even if handling messages keeps producing new ones.
  for (int n = 0; n < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (msg.message == WM_QUIT) {
      // PeekMessageA has removed the quit message, so it is posted again for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (AfxPreTranslateMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void PostMouse(HWND window, UINT message, POINT client, WPARAM keys) {
  // The move carries no button flags, because the button is not yet down when the pointer arrives.
  PostMessageA(window, WM_MOUSEMOVE, keys & ~(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), MAKELPARAM(client.x, client.y));
  PostMessageA(window, message, keys, MAKELPARAM(client.x, client.y));
}

uikit::Picture ShownClient(HWND window) {
  uikit::Picture picture;
  RECT client{};
  GetClientRect(window, &client);
  int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return picture;
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  // The negative height makes the rows run top-down, and 32-bit rows have no padding, so pixel (x,
  // y) is at y * width + x.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, section);
  BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
  // GDI may batch the blit; it must be finished before bits is read directly.
  GdiFlush();
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  const auto* words = static_cast<const DWORD*>(bits);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    DWORD w = words[i];
    // The bitmap stores 0x00RRGGBB while COLORREF has red lowest, so 0x00FF8000 becomes RGB(255,
    // 128, 0).
    picture.pixels[i] = RGB((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF);
  }
  // A bitmap cannot be deleted while it is selected into a device context.
  SelectObject(memory, previous);
  DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(window, source);
  return picture;
}

void SaveShownScreen(HWND window, const std::string& state) {
  uikit::Picture picture = ShownClient(window);
  EXPECT_TRUE(uikit::WritePng(uikit::ScreenPath(uikit::CurrentTestName(), state), picture.width, picture.height,
                              picture.pixels));
}
