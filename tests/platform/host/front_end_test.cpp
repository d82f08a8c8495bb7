// SevrinHost.exe as scripts/demo runs it: exit code, transcript and messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

struct HostRun {
  // Stays at this value when the pipe or the process could not be created, which sets it apart
  // from the host's own codes 0, 1 and 2.
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;
};

// Runs the host to its end and returns its exit code with everything it printed. Standard output
// and error share one pipe, so messages appear among the normal output in the order written.
HostRun RunHost(const std::string& arguments) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  HostRun run;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  // The child needs only the write end, so the read end is taken out of inheritance.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  std::string command = "SevrinHost.exe " + arguments;
  BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  // The parent's copy must be closed before reading, since ReadFile reports the end of the pipe
  // only when no write handle is left.
  CloseHandle(writeEnd);
  if (started) {
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got) run.output.append(chunk, got);
    // Waiting comes after the pipe is drained; the other way round, a child filling the pipe would
    // block while the parent waited for it.
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  return run;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(FrontEnd, DemoPrintsTheAnswersAndWritesTheTranscript) {
  CreateDirectoryA("host_demo", nullptr);
  // Removes the transcript of an earlier run, so the comparison at the end can only succeed with
  // one written now.
  DeleteFileA("host_demo\\transcript.txt");
  std::ofstream("host_demo\\table.txt", std::ios::binary) << "Digital X-ray Image Capture\tCapture numerique\n";

  HostRun run = RunHost("--demo --out host_demo --translations host_demo\\table.txt");
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("QVDLLGetType: 2"), std::string::npos) << run.output;
  // The size counts the terminator: 20 characters and one more byte.
  EXPECT_NE(run.output.find("QVDLLGetDescriptiveName: \"Sevrin Digital X-ray\" (size 21)"), std::string::npos);
  EXPECT_NE(run.output.find("QVDLLGetTypeDescription: \"Capture numerique\""), std::string::npos);
  EXPECT_EQ(ReadFileText("host_demo\\transcript.txt"), run.output);
}

TEST(FrontEnd, FailsLoudly) {
  HostRun missing = RunHost("--module NoSuchModule.QVDLL");
  EXPECT_EQ(missing.exitCode, 1u);
  EXPECT_NE(missing.output.find("cannot load NoSuchModule.QVDLL"), std::string::npos) << missing.output;

  // This library loads on any Windows system but is not a module, so the run gets past loading and
  // fails at the export check.
  HostRun lacking = RunHost("--module kernel32.dll");
  EXPECT_EQ(lacking.exitCode, 1u);
  EXPECT_NE(lacking.output.find("lacks the exports"), std::string::npos) << lacking.output;

  // Exit code 2 stands for arguments that cannot be used, here a demo without its output directory
  // and an unknown option; code 1 is for a run that fails later.
  EXPECT_EQ(RunHost("--demo").exitCode, 2u);
  EXPECT_EQ(RunHost("--bogus").exitCode, 2u);
  HostRun badTable = RunHost("--translations no_such_table.txt");
  EXPECT_EQ(badTable.exitCode, 1u);
  EXPECT_NE(badTable.output.find("no_such_table.txt"), std::string::npos) << badTable.output;
}
