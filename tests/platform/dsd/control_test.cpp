// The control stand-in over real COM: created by class identifier through the
// registry, called by dispatch identifier, its events through its connection
// point into a framework window.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/ScratchFolder.h"
#include "dsd/DsdIds.h"
#include "dsd/Phantom.h"
#include "framework/Afx.h"
#include "scanner/CDsd.h"

namespace {

// A value of -1 marks an event that did not carry exactly one VT_I4 argument.
struct Event {
  UINT controlId;
  DISPID id;
  long value;
};

class EventHost : public CWnd {
public:
  BOOL OnControlEvent(UINT controlId, DISPID event, DISPPARAMS* params) override {
    long value = params->cArgs == 1 && V_VT(&params->rgvarg[0]) == VT_I4 ? V_I4(&params->rgvarg[0]) : -1;
    events.push_back({controlId, event, value});
    return TRUE;
  }
  std::vector<Event> events;
};

// Pumps until the host has seen count events or the time (generous by default) has passed.
bool WaitForEvents(EventHost& host, size_t count, DWORD timeoutMs = 20000) {
  // Unsigned subtraction keeps the elapsed time right even when the tick count wraps round to
  // zero.
  DWORD start = GetTickCount();
  while (host.events.size() < count && GetTickCount() - start < timeoutMs) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // No handles are waited for, only new messages. The 20 ms limit brings the loop back to check
    // the time when the queue stays empty.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  // The count is read again, so an event that came in the last round is accepted even if the time
  // has run out. More events than asked for also pass, which is why some tests check the exact
  // number afterwards.
  return host.events.size() >= count;
}

// Binary mode keeps the byte count exact for the size checks. A file that cannot be opened gives
// an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

class DsdControlTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(AfxOleInit()); }
  // The host comes first because it is the control's parent and receives its events. The tests
  // start with no events recorded, so their indexes count from the control's creation.
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(control.Create(nullptr, nullptr, 0, CRect(0, 0, 100, 100), &host, CDsd::ControlId))
        << "the control stand-in is not registered: 0x" << std::hex << GetLastError();
  }
  // The control goes first, while its parent window still exists.
  void TearDown() override {
    control.DestroyWindow();
    host.DestroyWindow();
  }
  // The type string tells InvokeHelper to read one string from the variable arguments. A failed
  // ASSERT here leaves only this helper, not the test that called it.
  void SetScript(const char* script) {
    static const BYTE text[] = VTS_BSTR;
    long ok = 0;
    ASSERT_EQ(control.InvokeHelper(dsd::kDispSetScript, DISPATCH_METHOD, VT_I4, &ok, text, script), S_OK);
  }
  CString CallLog() {
    CString log;
    control.InvokeHelper(dsd::kDispGetCallLog, DISPATCH_METHOD, VT_BSTR, &log, nullptr);
    return log;
  }
  // A code of 1 lets the next call run. Any other code stops the chain and is returned, so a
  // Configure that answers 4 gives 4 and SetImageFile is not called.
  long Open(const std::string& folder, const std::string& file) {
    long code = control.Configure(4, 0, folder.c_str());
    if (code == 1) code = control.SetImageFile(file.c_str());
    if (code == 1) code = control.SetOpenMode(2);
    return code;
  }

  EventHost host;
  CDsd control;
  ScratchFolder folder;
};

TEST_F(DsdControlTest, OpensThroughItsMethodsAndReportsPlateThenImage) {
  SetScript("plate=30;scan=30;width=40;height=30;bits=12;pixelh=0.04;pixelv=0.05");
  const std::string file = folder.Path() + "\\Dxr.BMP";
  ASSERT_EQ(Open(folder.Path(), file), 1);
  ASSERT_TRUE(WaitForEvents(host, 2));
  EXPECT_EQ(host.events[0].controlId, CDsd::ControlId);
  EXPECT_EQ(host.events[0].id, CDsd::EventHardwareStatus);
  EXPECT_EQ(host.events[0].value, 7) << "hardware initialized";
  EXPECT_EQ(host.events[1].value, 12) << "plate inserted";

  // The return code only says that the scan was accepted. The outcome comes later as an event, so
  // the file is not read before the third event is in.
  EXPECT_EQ(control.Activate(8192), 1);
  ASSERT_TRUE(WaitForEvents(host, 3));
  EXPECT_EQ(host.events[2].id, CDsd::EventImageDone);
  EXPECT_EQ(host.events[2].value, 1);
  EXPECT_EQ(ReadFile(file).size(), 40u * 30u * 2u) << "raw samples, no header";
  // The high word holds the bit depth and the low word the file kind: 12 * 65536 + 1 = 786433. The
  // eight-bit test below expects 2 in the low word for a BMP.
  EXPECT_EQ(static_cast<unsigned long>(control.GetImageFormat()), (12ul << 16) | 1ul);
  CString info = control.GetImageInfo();
  EXPECT_NE(info.Find("IMAGEWIDTH=40"), -1) << info.GetString();
  EXPECT_NE(info.Find("IMAGEHEIGHT=30"), -1);
  EXPECT_NE(info.Find("PIXELSIZEV=0.05"), -1);
  EXPECT_EQ(control.EndTransfer(), 1);
  EXPECT_EQ(control.CloseScanner(), 1);
  EXPECT_EQ(control.CloseScanner(), 6) << "closing a closed scanner";

  CString log = CallLog();
  EXPECT_NE(log.Find(("Configure(4,0," + folder.Path() + ")").c_str()), -1) << log.GetString();
  EXPECT_NE(log.Find("SetOpenMode(2)"), -1);
  EXPECT_NE(log.Find("Activate(8192)"), -1);
}

TEST_F(DsdControlTest, EightBitPlatesAreGreyBmpFiles) {
  // With plate=-1 no plate event comes, so the image event is the second one, right after the
  // status event from opening.
  SetScript("plate=-1;scan=0;width=33;height=20;bits=8");
  const std::string file = folder.Path() + "\\Dxr.BMP";
  ASSERT_EQ(Open(folder.Path(), file), 1);
  ASSERT_EQ(control.Activate(8192), 1);
  ASSERT_TRUE(WaitForEvents(host, 2));
  EXPECT_EQ(control.GetImageFormat() & 0xFFFF, 2);
  std::string bytes = ReadFile(file);
  // A row of 33 one-byte pixels is padded to 36, and the palette takes 256 * 4 = 1024 bytes, so
  // the file has 1078 + 720 = 1798 bytes.
  ASSERT_EQ(bytes.size(), 14u + 40u + 1024u + 36u * 20u) << "rows padded to four bytes";
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  // Bottom row first: the marker (full scale) is in the last file row.
  const size_t lastRow = 14 + 40 + 1024 + 36 * 19;
  // Offset 1078 + 684 = 1762 is the top left pixel of the picture. Offset 1078, checked next, is
  // the bottom left one, outside the marker.
  EXPECT_EQ(static_cast<unsigned char>(bytes[lastRow]), 255);
  EXPECT_LT(static_cast<unsigned char>(bytes[14 + 40 + 1024]), 255);
}

TEST_F(DsdControlTest, ScriptedCodesFailuresAndDisconnects) {
  SetScript("plate=-1;disconnect=0;fail.configure=4;version=0x01020304;description=Test scanner");
  EXPECT_EQ(control.Configure(4, 0, folder.Path().c_str()), 4);
  EXPECT_EQ(control.GetVersion(), 0x01020304);
  EXPECT_EQ(control.GetDescription(), "Test scanner");
  // A new script replaces the old one whole: the failure code 4 set above no longer applies, so
  // the real folder check can answer with 5.
  SetScript("plate=-1;disconnect=0");
  EXPECT_EQ(control.Configure(4, 0, (folder.Path() + "\\missing").c_str()), 5) << "no such target folder";
  ASSERT_EQ(Open(folder.Path(), folder.Path() + "\\Dxr.BMP"), 1);
  ASSERT_TRUE(WaitForEvents(host, 2));
  EXPECT_EQ(host.events[1].value, 8) << "hardware disconnected";
  EXPECT_EQ(control.Activate(8192), 8) << "not connected";
  EXPECT_EQ(control.ShowSetup(0), 1);
}

TEST_F(DsdControlTest, AScanErrorComesAsTheImageDoneValueWithoutAFile) {
  SetScript("plate=-1;scan=0;result=13");
  const std::string file = folder.Path() + "\\Dxr.BMP";
  ASSERT_EQ(Open(folder.Path(), file), 1);
  // The scripted result does not change what Activate returns. A host has to look at the value of
  // the image event to learn of the error.
  ASSERT_EQ(control.Activate(8192), 1);
  ASSERT_TRUE(WaitForEvents(host, 2));
  EXPECT_EQ(host.events[1].id, CDsd::EventImageDone);
  EXPECT_EQ(host.events[1].value, 13);
  EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DsdControlTest, ReconnectedHardwareScansAgain) {
  SetScript("plate=-1;disconnect=0;reconnect=40;scan=0");
  ASSERT_EQ(Open(folder.Path(), folder.Path() + "\\Dxr.BMP"), 1);
  // The three events are the status from opening, the disconnect and the reconnect.
  ASSERT_TRUE(WaitForEvents(host, 3));
  EXPECT_EQ(host.events[2].value, 9) << "hardware connected";
  EXPECT_EQ(control.Activate(8192), 1);
}

TEST_F(DsdControlTest, TheNextPlateComesAfterEachEndedTransfer) {
  SetScript("plate=0;next=20;scan=0;width=8;height=8");
  ASSERT_EQ(Open(folder.Path(), folder.Path() + "\\Dxr.BMP"), 1);
  ASSERT_TRUE(WaitForEvents(host, 2));
  ASSERT_EQ(control.Activate(8192), 1);
  ASSERT_TRUE(WaitForEvents(host, 3));
  EXPECT_EQ(host.events.size(), 3u) << "no plate before the transfer ends";
  EXPECT_EQ(control.EndTransfer(), 1);
  ASSERT_TRUE(WaitForEvents(host, 4));
  EXPECT_EQ(host.events[3].id, CDsd::EventHardwareStatus);
  EXPECT_EQ(host.events[3].value, 12) << "plate inserted";
  EXPECT_EQ(control.CloseScanner(), 1);
  // Ending a transfer after closing still returns 1, but must not start the wait for another
  // plate.
  EXPECT_EQ(control.EndTransfer(), 1);
  // Four events are in, so this passes only by waiting out the full 200 ms.
  EXPECT_FALSE(WaitForEvents(host, 5, 200)) << "a closed scanner takes no plate";
}

TEST_F(DsdControlTest, AnOperatorWithAFewPlatesPutsInNoneAfterTheLast) {
  // Two plates make five events: one status, then plate and image twice. A sixth could only be a
  // third plate.
  SetScript("plate=0;next=20;plates=2;scan=0;width=8;height=8");
  ASSERT_EQ(Open(folder.Path(), folder.Path() + "\\Dxr.BMP"), 1);
  ASSERT_TRUE(WaitForEvents(host, 2));
  ASSERT_EQ(control.Activate(8192), 1);
  ASSERT_TRUE(WaitForEvents(host, 3));
  EXPECT_EQ(control.EndTransfer(), 1);
  ASSERT_TRUE(WaitForEvents(host, 4)) << "the second plate";
  ASSERT_EQ(control.Activate(8192), 1);
  ASSERT_TRUE(WaitForEvents(host, 5));
  EXPECT_EQ(control.EndTransfer(), 1);
  EXPECT_FALSE(WaitForEvents(host, 6, 200)) << "no third plate";
}

TEST_F(DsdControlTest, AHostThatMakesTheControlItselfScriptsItThroughTheEnvironment) {
  // The script is read while the control is being created, so the variable can be cleared straight
  // after Create. The backslash before the semicolon keeps it as text instead of letting it end
  // the entry.
  SetEnvironmentVariableA(dsd::kScriptVariable, "description=From the environment\\; really");
  CDsd second;
  ASSERT_TRUE(second.Create(nullptr, nullptr, 0, CRect(0, 0, 100, 100), &host, CDsd::ControlId + 1));
  SetEnvironmentVariableA(dsd::kScriptVariable, nullptr);
  EXPECT_EQ(second.GetDescription(), "From the environment; really");
  EXPECT_EQ(control.GetDescription(), "Sevrin simulated phosphor-plate scanner") << "made before";
}

TEST(DsdPhantom, OnlyTheTopLeftMarkerReachesFullScale) {
  const int w = 60, h = 48;
  // Samples lie row by row, so pixel (x, y) is at y * w + x. The two checks below take opposite
  // corners of the m by m marker; outside it, samples must stay under 4095 * 0.9 = 3685.5.
  std::vector<uint16_t> p = dsd::RenderPhantom(w, h, 4095, 7);
  const int m = dsd::MarkerSize(w, h);
  EXPECT_EQ(p[0], 4095);
  EXPECT_EQ(p[(m - 1) * w + (m - 1)], 4095);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x >= m || y >= m) ASSERT_LT(p[y * w + x], 4095 * 0.9) << x << "," << y;
}

}  // namespace
