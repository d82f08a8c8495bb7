// The dialogs' background that the application object registers at
// start-up from the module's own texture bitmap, and the gradients it lets
// backgrounds make.
#include <gtest/gtest.h>

#include "app/SevrinApp.h"
#include "framework/Afx.h"
#include "support/KSPBackground.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "uikit/UiKit.h"

namespace {

using Manager = CKSPBackgroundBitmapManager;
using uikit::ColorNear;

// A frameless top-level window that erases with a background, as a dialog
// with the background flag does.
class BackgroundWindow : public CWnd {
public:
  bool Create(const RECT& rect) {
    static const char* name = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = ::DefWindowProcA;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "AppTestBackground";
      RegisterClassA(&wc);
      return "AppTestBackground";
    }();
    return CreateEx(WS_EX_TOPMOST, name, "", WS_POPUP | WS_VISIBLE, rect, nullptr, 0);
  }
  BOOL OnEraseBkgnd(CDC* dc) override {
    if (background) background->PaintClipBox(this, dc);
    else Manager::PaintDefaultBackground(this, dc);
    return TRUE;
  }
  void Repaint() { ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

  CKSPBackground* background = nullptr;
};

// The application object with its resources taken from the module file,
// as they are when the host loads it.
class DialogBackgroundTest : public testing::Test {
protected:
  void SetUp() override {
    module = ::LoadLibraryExA("Sevrin.QVDLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    ASSERT_TRUE(application.InitInstance());
  }
  void TearDown() override {
    application.ExitInstance();
    AfxSetResourceHandle(previous);
    if (module) ::FreeLibrary(module);
  }

  HMODULE module = nullptr;
  HINSTANCE previous = nullptr;
  CSevrinApp application;
};

TEST_F(DialogBackgroundTest, TiledSilverTextureUntilUnload) {
  CKSPBackground* background = Manager::FindBackground(1, 0);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(Manager::FindBackground(Manager::kDefaultId1, Manager::kDefaultId2), background);
  EXPECT_EQ(background->m_mode, UINT(CKSPBackground::kModeTiled));
  EXPECT_EQ(background->m_mirrored, 0);
  EXPECT_EQ(background->GetColor(), COLORREF(0xC0C0C0));
  const _KSPBackgroundBitmapManagerBitmap* entry = Manager::GetBitmapEntry(background->m_bitmapIndex);
  ASSERT_NE(entry, nullptr) << "bitmap 136 is in the module's resources";
  EXPECT_EQ(entry->resourceId, 136u);
  EXPECT_EQ(entry->info.bmWidth, 64);
  EXPECT_EQ(entry->info.bmHeight, 64);

  BackgroundWindow window;
  ASSERT_TRUE(window.Create(CRect(30, 30, 30 + 300, 30 + 200)));
  window.Repaint();
  const uikit::Picture picture = uikit::CaptureClient(window);
  ASSERT_FALSE(picture.Empty());
  // A faint texture around silver that repeats every 64 pixels.
  int differing = 0;
  for (int y = 0; y < 200 - 64; y += 5)
    for (int x = 0; x < 300 - 64; x += 5) {
      const COLORREF here = picture.At(x, y);
      ASSERT_TRUE(ColorNear(here, 0xC0C0C0, 12)) << x << "," << y;
      ASSERT_EQ(picture.At(x + 64, y), here) << x << "," << y;
      ASSERT_EQ(picture.At(x, y + 64), here) << x << "," << y;
      if (here != picture.At(x + 1, y)) ++differing;
    }
  EXPECT_GT(differing, 100) << "a texture, not a flat colour";
  uikit::SaveScreen(window, "tiled");

  application.ExitInstance();
  EXPECT_EQ(Manager::FindBackground(1, 0), nullptr);
  EXPECT_EQ(Manager::GetBitmapCount(), 0);
  ASSERT_TRUE(application.InitInstance());
}

TEST_F(DialogBackgroundTest, GradientsComeFromTheImageLibrary) {
  // The information box's caption gradient: dark blue at the top-left to
  // slate blue at the bottom-right.
  CKSPBackground gradient;
  gradient.SetGradient(0x400000, 0x8E2323, 3);
  ASSERT_NE(gradient.m_gradient, nullptr);
  CKSPBackground copy;
  copy.CopyFrom(&gradient);
  ASSERT_NE(copy.m_gradient, nullptr);
  EXPECT_NE(copy.m_gradient.get(), gradient.m_gradient.get());

  BackgroundWindow window;
  window.background = &copy;
  ASSERT_TRUE(window.Create(CRect(30, 260, 30 + 240, 260 + 120)));
  window.Repaint();
  const uikit::Picture picture = uikit::CaptureClient(window);
  ASSERT_FALSE(picture.Empty());
  EXPECT_TRUE(uikit::PixelNear(picture, POINT{0, 0}, 0x400000, 4));
  EXPECT_TRUE(uikit::PixelNear(picture, POINT{239, 119}, 0x8E2323, 6));
  EXPECT_TRUE(uikit::PixelNear(picture, POINT{120, 60}, RGB(0x11, 0x11, 0x67), 4)) << "half way";
  uikit::SaveScreen(window, "gradient");
}

}  // namespace
