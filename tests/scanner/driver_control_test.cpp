// Opening, closing and setting up the scanner through the control stand-in
// over COM, with the return codes the scanner may answer.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScannerFixture.h"
#include "scanner/DsdStatusText.h"
#include "support/KSPRegistry.h"
#include "support/MessageBoxes.h"
#include "support/Translator.h"

namespace {

using DriverControl = ScannerTest;

TEST_F(DriverControl, OpenConfiguresTheWorkFolderAndImageFileInOrder) {
  SetScript("plate=-1");
  ASSERT_TRUE(driver->Open(&control)) << GetLastErrorText().GetString();
  // The log has one line for each call, so this comparison fixes the arguments as well as the
  // order.
  const CString expected = "Configure(4,0," + driver->GetWorkFolder() + ")\nSetImageFile(" +
                           driver->GetImageFilePath() + ")\nSetOpenMode(2)\n";
  EXPECT_EQ(CallLog(), expected);
  EXPECT_TRUE(driver->GetImageFilePath().Find("\\Dxr.BMP") > 0);
  // Opening does not fetch the description or the image information; both stay empty until
  // something asks for them.
  EXPECT_TRUE(driver->GetDescriptionText().IsEmpty());
  EXPECT_TRUE(driver->GetImageInfoText().IsEmpty());
}

TEST_F(DriverControl, EachStepOfTheOpenFailsWithItsCode) {
  struct Case {
    const char* script;
    long code;
    // A failed call is logged too, so the count includes the step that failed and shows that
    // nothing was called after it.
    int calls;  // the failing step is the last one made
  } cases[] = {
      {"fail.configure=4", 4, 1},
      {"fail.setimagefile=2", 2, 2},
      {"fail.setopenmode=7", 7, 3},
      {"fail.setopenmode=99", 99, 3},
  };
  for (const Case& c : cases) {
    SetScript(std::string("plate=-1;") + c.script);
    // The log grows over all rounds, so each round looks only at what was added after this point.
    const int before = CallLog().GetLength();
    EXPECT_FALSE(driver->Open(&control)) << c.script;
    EXPECT_EQ(GetLastErrorText(), DsdStatusText(c.code)) << c.script;
    const CString calls = CallLog().Mid(before);
    EXPECT_EQ(std::count(calls.GetString(), calls.GetString() + calls.GetLength(), '\n'), c.calls)
        << calls.GetString();
  }
  // A code without a text of its own is reported with its number; the hardware texts have a gap at
  // 10 and use one fixed sentence.
  EXPECT_EQ(DsdStatusText(99), "Unknown error (99).");
  EXPECT_EQ(DsdStatusText(19), "A scanned plate is ready to be removed from the scanner.");
  EXPECT_EQ(DsdHardwareStatusText(12), "Plate inserted");
  EXPECT_EQ(DsdHardwareStatusText(10), "Unknown status reported by hardware");
}

TEST_F(DriverControl, CloseCountsNotOpenedAsClosed) {
  struct Case {
    const char* script;
    // Compared only when closing fails. 1 is success and 6, not opened, counts as closed, but 0 is
    // a failure like the other codes.
    long code;
    bool closed;
  } cases[] = {{"", 6, true}, {"fail.close=6", 6, true}, {"fail.close=13", 13, false}, {"fail.close=0", 0, false}};
  for (const Case& c : cases) {
    SetScript(std::string("plate=-1;") + c.script);
    AssignLastErrorText("");
    EXPECT_EQ(driver->Close(&control), c.closed) << c.script;
    if (!c.closed) EXPECT_EQ(GetLastErrorText(), DsdStatusText(c.code)) << c.script;
  }
  SetScript("plate=-1");
  ASSERT_TRUE(driver->Open(&control));
  EXPECT_TRUE(driver->Close(&control)) << "an open scanner closes with 1";
  EXPECT_NE(CallLog().Find("CloseScanner()"), -1);
  // A control that was never created has nothing to close, so this succeeds and leaves no error
  // text, unlike the other calls without a window.
  CDsd noWindow;
  AssignLastErrorText("");
  EXPECT_TRUE(driver->Close(&noWindow));
  EXPECT_TRUE(GetLastErrorText().IsEmpty());
}

TEST_F(DriverControl, SetupIgnoresTheConfigureResultAndReportsTheDisplays) {
  // Both steps fail, and the text is that of the display: unlike Open, Setup goes on after a
  // failed Configure.
  SetScript("plate=-1;fail.configure=4;fail.setup=10");
  EXPECT_FALSE(driver->Setup(&control));
  EXPECT_EQ(GetLastErrorText(), DsdStatusText(10));
  SetScript("plate=-1;fail.configure=4");
  EXPECT_TRUE(driver->Setup(&control));
  EXPECT_NE(CallLog().Find("ShowSetup(0)"), -1);
}

TEST_F(DriverControl, AdvancedSetupAsksFirst) {
  SetScript("plate=-1;fail.advancedsetup=15");
  {
    // The block ends this scope before the next one starts, so only one canned answer is in force
    // at a time.
    PromptAnswerScope no(IDNO);
    AssignLastErrorText("");
    EXPECT_FALSE(driver->AdvancedSetup(&control));
    // Declining returns false without an error text, which is how a caller can tell it from a
    // failure.
    EXPECT_TRUE(GetLastErrorText().IsEmpty());
    EXPECT_EQ(CallLog().Find("ShowAdvancedSetup"), -1) << "No calls nothing";
    ASSERT_EQ(no.Count(), 1u);
    EXPECT_EQ(no.Last().caption, "Advanced Options Warning");
  }
  // Agreeing reaches the control, and only then does the scripted code 15 come back.
  PromptAnswerScope yes(IDYES);
  EXPECT_FALSE(driver->AdvancedSetup(&control));
  EXPECT_EQ(GetLastErrorText(), DsdStatusText(15));
  EXPECT_NE(CallLog().Find("ShowAdvancedSetup(0)"), -1);
}

TEST_F(DriverControl, VersionWordAndDescription) {
  struct Case {
    // Each byte is one number. In 0x02050103 the high word gives 2.5 and the low word 1.3. A low
    // word of 0 drops the scanner part, as in 0x0A140000, where 0x0A is 10 and 0x14 is 20.
    // 0xFF00000B has its top bit set and must still read as 255, so the word is unsigned.
    const char* version;
    const char* text;
  } cases[] = {
      {"0x02050103", "DSD Version 2.5 / Scanner Version 1.3"},
      {"0x0A140000", "DSD Version 10.20"},
      {"0xFF00000B", "DSD Version 255.0 / Scanner Version 0.11"},
  };
  for (const Case& c : cases) {
    SetScript(std::string("plate=-1;description=Plate scanner 7;version=") + c.version);
    EXPECT_EQ(driver->GetVersionText(&control), c.text) << c.version;
  }
  EXPECT_EQ(driver->GetDescription(&control), "Plate scanner 7");
}

TEST_F(DriverControl, ActivationCodes) {
  SetScript("plate=-1");
  // Activating needs an opened scanner; before that the answer is 6, the same code Close treats as
  // already closed.
  EXPECT_FALSE(driver->Activate(&control)) << "not opened";
  EXPECT_EQ(GetLastErrorText(), DsdStatusText(6));
  ASSERT_TRUE(driver->Open(&control));
  EXPECT_TRUE(driver->Activate(&control));
  EXPECT_NE(CallLog().Find("Activate(8192)"), -1);
}

TEST_F(DriverControl, WithoutAControlEveryCallFailsWithTheInstallText) {
  // Both ways of having no control are used below: an object without a window and a null pointer.
  CDsd noWindow;
  const CString text = Translate(
      "The Dorarer control could not be instanciated.  Please be sure that the Dorarer ActiveX control is properly "
      "installed on this computer and then retry the operation.");
  auto expectText = [&](const char* what) { EXPECT_EQ(GetLastErrorText(), text) << what; };
  EXPECT_FALSE(driver->Open(&noWindow));
  expectText("open");
  EXPECT_FALSE(driver->Setup(nullptr));
  expectText("setup");
  EXPECT_FALSE(driver->Activate(&noWindow));
  expectText("activate");
  EXPECT_TRUE(driver->GetVersionText(&noWindow).IsEmpty());
  expectText("version");
  EXPECT_TRUE(driver->GetDescription(nullptr).IsEmpty());
  expectText("description");
  // A failed download is a null handle, and the version and description calls answer with empty
  // text.
  EXPECT_EQ(driver->Download(nullptr, &noWindow, 0, 0), nullptr);
  expectText("download");
}

TEST_F(DriverControl, OpenWritesTheDriverValueOnlyWhenItCannotBeRead) {
  const char key[] = "SOFTWARE\\Dorarer\\Dsd\\PP";
  // Starts from a missing value. The result is not checked, since there may be nothing to delete.
  RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, key, "NOP");
  SetScript("plate=-1");
  ASSERT_TRUE(driver->Open(&control));
  DWORD value = 0;
  ASSERT_TRUE(RegistryReadDword(HKEY_LOCAL_MACHINE, key, "NOP", &value));
  EXPECT_EQ(value, 1u);

  // 0 differs from the 1 that Open writes, so a needless rewrite would show.
  ASSERT_TRUE(RegistryWriteDword(HKEY_LOCAL_MACHINE, key, "NOP", 0));
  ASSERT_TRUE(driver->Open(&control));
  ASSERT_TRUE(RegistryReadDword(HKEY_LOCAL_MACHINE, key, "NOP", &value));
  EXPECT_EQ(value, 0u) << "a readable value stays";

  // A value of the wrong type cannot be read as a DWORD: rewritten.
  HKEY handle = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE, &handle), ERROR_SUCCESS);
  // The two bytes are the letter and its terminating zero.
  RegSetValueExA(handle, "NOP", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
  RegCloseKey(handle);
  ASSERT_TRUE(driver->Open(&control));
  ASSERT_TRUE(RegistryReadDword(HKEY_LOCAL_MACHINE, key, "NOP", &value));
  EXPECT_EQ(value, 1u);
}

TEST_F(DriverControl, HardwareEventsReachTheHostWithTheControlId) {
  SetScript("plate=0;disconnect=40");
  ASSERT_TRUE(driver->Open(&control));
  // Waiting for both states also guarantees that the event list is not empty when its first entry
  // is read below.
  ASSERT_TRUE(WaitForEvent(CDsd::EventHardwareStatus, 12));
  ASSERT_TRUE(WaitForEvent(CDsd::EventHardwareStatus, 8));
  for (const ControlEvent& event : host.events) EXPECT_EQ(event.controlId, CDsd::ControlId);
  EXPECT_EQ(host.events.front().value, 7);
}

}  // namespace
