/*
 * Compares the lookups for command line, host folder, environment, machine, user and volume serial
 * with answers taken directly from Windows or with fixed tables, and also checks version texts and
 * the shell launcher's errors. The client name and the serial text keep their first answer for the
 * process, so the IdentityTest fixture resets that shared state before and after its tests. A test
 * therefore sets its variable, pin or stub volume source first and asks second. The version and
 * launcher tests run without the fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/ScratchFolder.h"
#include "support/KSPPaths.h"
#include "support/KSPProcess.h"
#include "support/KSPShellExecutor.h"
#include "support/Translator.h"
#include "support/VersionText.h"
#include "support/WorkstationIdentity.h"

namespace {

// The expected machine name comes straight from Windows, bypassing the cached and pinned values.
// The zeroed buffer turns a failed call into an empty string.
CString ComputerName() {
  char buffer[256] = {};
  DWORD size = sizeof buffer;
  GetComputerNameA(buffer, &size);
  return buffer;
}

class IdentityTest : public ::testing::Test {
protected:
  void SetUp() override { ResetWorkstationIdentityCaches(); }
  void TearDown() override {
    // A null value deletes the variable. The environment belongs to the process, so a client name
    // left here would make later tests look like remote sessions.
    SetEnvironmentVariableA("CLIENTNAME", nullptr);
    SetVolumeInformationSource(nullptr);
    ResetWorkstationIdentityCaches();
  }
};

TEST_F(IdentityTest, CommandLineArgumentsAsMultibyteText) {
  CKSPCommandLine line;
  ASSERT_TRUE(line.Parse(L"\"C:\\Program Files\\Host\\host.exe\" -x \"two words\""));
  EXPECT_EQ(line.GetCount(), 3);
  EXPECT_STREQ(line.GetArgument(0), "C:\\Program Files\\Host\\host.exe");
  EXPECT_STREQ(line.GetArgument(2), "two words");
  // An index equal to the count and a negative one both give null, so callers can probe without
  // checking the count first.
  EXPECT_EQ(line.GetArgument(3), nullptr);
  EXPECT_EQ(line.GetArgument(-1), nullptr);
  // The process's own line: argument 0 is this program.
  EXPECT_NE(CommandLine.GetArgument(0), nullptr);
}

TEST_F(IdentityTest, HostProgramFolderFromArgumentZero) {
  CString ownName, ownFolder;
  char own[1024] = {};
  GetModuleFileNameA(nullptr, own, sizeof own);
  SplitFileName(own, &ownName, &ownFolder);
  struct Case { const char* argument; CString folder; CString name; };
  const Case cases[] = {
      {"C:\\Prog\\.\\Host\\host.exe", "C:\\Prog\\Host", "host.exe"},
      {"\\\\srv\\share\\host.exe", "\\\\srv\\share", "host.exe"},
      // Bare or relative: the process's own file, never the drive root.
      {"host.exe", ownFolder, ownName},
      {".\\bin\\host.exe", ownFolder, ownName},
      {"\\bin\\host.exe", ownFolder, ownName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    CString name;
    EXPECT_EQ(ComputeHostProgramFolder(c.argument, &name), c.folder);
    EXPECT_EQ(name, c.name);
  }
  EXPECT_EQ(GetHostProgramFolder(), ownFolder);
  EXPECT_EQ(GetHostProgramFileName(), ownName);
}

TEST_F(IdentityTest, ModuleFolderIsThisFilesFolder) {
  char own[1024] = {};
  GetModuleFileNameA(nullptr, own, sizeof own);
  EXPECT_EQ(GetModuleFilePath(), own);
  CString name, folder;
  SplitFileName(own, &name, &folder);
  EXPECT_EQ(GetModuleFolder(), folder);
  EXPECT_FALSE(EndsWithBackslash(GetModuleFolder()));
}

TEST_F(IdentityTest, EnvironmentTable) {
  // The value holds an equals sign, so the entry must be split at the first one:
  // SEVRIN_TEST_VALUE=a=b gives a=b.
  SetEnvironmentVariableA("SEVRIN_TEST_VALUE", "a=b");
  CKSPEnvironment environment;
  EXPECT_STREQ(environment.Lookup("SEVRIN_TEST_VALUE"), "a=b");
  EXPECT_EQ(environment.Lookup("sevrin_test_value"), nullptr);  // names compare exactly
  EXPECT_EQ(GetEnvironmentValue("SEVRIN_TEST_VALUE"), "a=b");
  EXPECT_EQ(GetEnvironmentValue("SEVRIN_NOT_SET"), "");
  SetEnvironmentVariableA("SEVRIN_TEST_VALUE", nullptr);
}

TEST_F(IdentityTest, ConsoleSessionHasNoRemoteClient) {
  SetEnvironmentVariableA("CLIENTNAME", "console");
  // Clearing the text first proves that the message checked at the end was left by this test's
  // calls. Only its first 12 characters are compared.
  AssignLastErrorText("");
  EXPECT_EQ(GetRemoteClientName(), "");
  EXPECT_EQ(GetWorkstationName(), ComputerName());
  EXPECT_EQ(GetWorkstationNameEx(true), ComputerName());
  // The session's registry holds no client name; the read's text stays.
  EXPECT_EQ(GetLastErrorText().Left(12), "Unable to op");
}

TEST_F(IdentityTest, RemoteSessionNamesTheClientOnlyWhenAsked) {
  SetEnvironmentVariableA("CLIENTNAME", "THIN-CLIENT-7");
  EXPECT_EQ(GetRemoteClientName(), "THIN-CLIENT-7");
  EXPECT_EQ(GetWorkstationName(), ComputerName());
  EXPECT_FALSE(GetWorkstationName().IsEmpty());
  EXPECT_EQ(GetWorkstationNameEx(true), "THIN-CLIENT-7");
  SetEnvironmentVariableA("CLIENTNAME", "OTHER");
  EXPECT_EQ(GetRemoteClientName(), "THIN-CLIENT-7");  // kept for the process
}

TEST_F(IdentityTest, PinnedValuesStandInForTheSystems) {
  PinHostProgramFolder("C:\\Clinic\\Host");
  PinComputerName("XRAY-ROOM-2");
  EXPECT_EQ(GetHostProgramFolder(), "C:\\Clinic\\Host");
  EXPECT_EQ(GetWorkstationName(), "XRAY-ROOM-2");
  PinComputerName(nullptr);
  EXPECT_EQ(GetWorkstationName(), ComputerName());
}

TEST_F(IdentityTest, UserName) {
  char buffer[256] = {};
  DWORD size = sizeof buffer;
  GetUserNameA(buffer, &size);
  EXPECT_EQ(GetUserLoginName(), buffer);
}

// The serial has two leading zero digits, so the short form ABCDEF and the eight-digit form
// 00ABCDEF differ and the test can tell which was made.
bool SerialABCDEF(const char*, CString* label, DWORD* serial) {
  *label = "DISK";
  *serial = 0x00ABCDEF;
  return true;
}
bool SerialZero(const char*, CString* label, DWORD* serial) {
  label->Empty();
  *serial = 0;
  return true;
}

TEST_F(IdentityTest, VolumeSerialTextKeepsTheFirstForm) {
  SetVolumeInformationSource(SerialABCDEF);
  EXPECT_EQ(GetVolumeSerialText(false), "ABCDEF");
  // The text of the first call is cached, whichever form it asked for, so asking for the padded
  // form still gives ABCDEF until the reset.
  EXPECT_EQ(GetVolumeSerialText(true), "ABCDEF");
  ResetWorkstationIdentityCaches();
  EXPECT_EQ(GetVolumeSerialText(true), "00ABCDEF");
  EXPECT_EQ(GetVolumeSerial("C:\\Windows"), 0x00ABCDEFu);
}

TEST_F(IdentityTest, RealVolumeSerialUnderThisSystem) {
  CString label;
  // Starting at 1 shows in the failure branch that the helper itself writes 0.
  DWORD serial = 1;
  const bool ok = GetVolumeLabelAndSerial("C:", &label, &serial);
  char directLabel[MAX_PATH + 1] = {};
  DWORD direct = 0;
  const bool directOk =
      GetVolumeInformationA("C:\\", directLabel, sizeof directLabel, &direct, nullptr, nullptr, nullptr, 0) != FALSE;
  ASSERT_EQ(ok, directOk);
  if (ok) {
    EXPECT_EQ(serial, direct);
    EXPECT_EQ(label, directLabel);
    // A volume without a serial falls back to the serial of a file on it.
    EXPECT_EQ(GetVolumeSerial("C:\\"), direct ? direct : GetVolumeSerialFromFileInfo("C:\\"));
  } else {
    EXPECT_EQ(serial, 0u);
    EXPECT_TRUE(label.IsEmpty());
    EXPECT_EQ(GetVolumeSerial("C:\\"), 0u);
  }
}

TEST_F(IdentityTest, SerialZeroFallsBackToFileInformation) {
  ScratchFolder folder;
  CreateDirectoryA(folder.File("only_folders").c_str(), nullptr);
  DWORD expected = 0;
  {
    // A folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS, and access 0 is enough to read
    // its information. If opening fails, expected stays 0.
    HANDLE h = CreateFileA(folder.Path().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info)) expected = info.dwVolumeSerialNumber;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // Only folders: a probe file is made, asked and removed.
  EXPECT_EQ(GetVolumeSerialFromFolderFiles(folder.Path().c_str()), expected);
  EXPECT_EQ(folder.List().size(), 1u);
  // Someone else's probe file stays as it is.
  ScratchFolder::Write(folder.File("~~GRAB~~.~~~"), {'m', 'i', 'n', 'e'});
  EXPECT_EQ(GetVolumeSerialFromFolderFiles(folder.Path().c_str()), expected);
  EXPECT_EQ(ScratchFolder::Read(folder.File("~~GRAB~~.~~~")).size(), 4u);
  SetVolumeInformationSource(SerialZero);
  GetVolumeSerial("C:\\");  // takes the fallback path without failing
}

TEST(VersionText, NumbersFromProductVersionTexts) {
  // Three parts put the last one fourth, so 1.2.3 gives 1, 2, 0, 3. A leading word counts as 0, so
  // Wine 8.0 moves 8 to second place.
  struct Case { const char* text; UINT n[4]; };
  const Case cases[] = {
      {"1.2.3", {1, 2, 0, 3}},
      {"1,2,3,4 beta", {1, 2, 3, 4}},
      {"7", {7, 0, 0, 0}},
      {"5.2", {5, 2, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"Wine 8.0", {0, 8, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Filling with 9 shows that all four numbers are written, even for the empty text.
    UINT n[4] = {9, 9, 9, 9};
    EXPECT_TRUE(ParseVersionNumbers(c.text, n));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(n[i], c.n[i]) << i;
  }
  // %v and %s give the long form and %d the dotted one; %V1, %v2 and %3 pick single numbers.
  // Letter case doesn't matter, as %D and %V4 show.
  EXPECT_EQ(FormatVersionText("%v - %d", 1, 2, 3, 4), "Version 1 (1.2.3.4) - 1.2.3.4");
  EXPECT_EQ(FormatVersionText("%s", 1, 2, 0, 3), "Version 1 (1.2.0.3)");
  EXPECT_EQ(FormatVersionText("%V1.%v2.%3.%V4 %D", 1, 2, 3, 4), "1.2.3.4 1.2.3.4");
}

TEST(VersionText, ModuleFilesWithAndWithoutAVersion) {
  // The module's own resource says 1.0.0.0; a test program has none.
  EXPECT_EQ(GetModuleVersionText("Sevrin.QVDLL"), "Version 1 (1.0.0.0)");
  char own[1024] = {};
  GetModuleFileNameA(nullptr, own, sizeof own);
  EXPECT_EQ(GetModuleVersionText(own), "<Unknown Version>");
  UINT n[4];
  EXPECT_FALSE(GetFileVersionNumbers("no such file.dll", n));
}

TEST(ShellExecutor, RefusedLaunchesNameTheirReason) {
  CKSPShellExecutor shell;
  ScratchFolder folder;
  std::string missing = folder.File("missing.exe");
  EXPECT_EQ(shell.Open(missing.c_str(), nullptr, nullptr, SW_HIDE, 0), 0u);
  EXPECT_EQ(shell.GetErrorCode(), 2u);
  EXPECT_EQ(GetLastErrorCode(), 0x10000000u);
  EXPECT_EQ(GetLastErrorText(), CString(("Unable to find the file '" + missing + "'").c_str()));

  // 29 and 1234 share the last code 0xF0000001 and differ only in text; a number without its own
  // message is quoted with the file name.
  struct Case { UINT code; UINT lastCode; const char* text; };
  const Case cases[] = {
      {3, 0x10000001, "Unable to find the path 'f.exe'"},
      {31, 0xF0000000, "No file association was found"},
      {29, 0xF0000001, "Unable to start application"},
      {1234, 0xF0000001, "Unable to start the file 'f.exe' (error 1234)."},
  };
  for (const Case& c : cases) {
    shell.SetErrorCode(c.code);
    shell.ReportError("f.exe");
    EXPECT_EQ(GetLastErrorCode(), c.lastCode);
    EXPECT_EQ(GetLastErrorText(), c.text);
  }
}

TEST(ShellExecutor, WaitsForTheProcessItStarted) {
  CKSPShellExecutor shell;
  EXPECT_EQ(shell.Open("cmd.exe", "/c exit 0", nullptr, SW_HIDE, 30000), 1u);
}

}  // namespace
