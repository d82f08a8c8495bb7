/*
 * Turns a crash or a hang into one line on standard error, a saved input and an exit code.
 * InstallRunGuard goes first and sets the folder, the handlers and the watchdog thread; after that
 * BeginRun and EndRun bracket each run. They share g_run with the handlers, which all finish in
 * EndWithFinding and so end the process. SaveFinding is for runs that did come back, and lets the
 * process go on.
 */
#include "RunGuard.h"

#include <csignal>
#include <cstdio>
#include <exception>

#include "FuzzSupport.h"

namespace fuzz {

namespace {

// Filled before each run, so that the handlers touch no heap: a fault may
// have left it broken.
struct CurrentRun {
  char target[64] = {};
  char path[MAX_PATH] = {};
  // Borrowed from the vector given to BeginRun, which must stay alive and unchanged until EndRun,
  // because a handler may write it out at any moment in between.
  const uint8_t* data = nullptr;
  DWORD size = 0;
  uint64_t runs = 0;
  volatile LONG running = 0;
  volatile DWORD started = 0;
};

CurrentRun g_run;
char g_folder[MAX_PATH] = {};
DWORD g_timeoutMs = 10000;
// Set to 1 by the first thread that reports, and never cleared.
volatile LONG g_ending = 0;

// Goes straight to the system instead of through stdio, whose locks and buffers the faulting
// thread may have left in any state.
void WriteError(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
}

void SaveCurrentInput() {
  HANDLE file = CreateFileA(g_run.path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without a file the report is still written.
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (g_run.size) WriteFile(file, g_run.data, g_run.size, &written, nullptr);
  CloseHandle(file);
}

// Reports the run that did not come back and ends the process; only the
// first of several threads that get here reports.
[[noreturn]] void EndWithFinding(const char* what, int exitCode) {
  // The exchange returns the old value, so exactly one thread sees 0 and goes on. The others wait
  // here until the process is terminated.
  if (InterlockedExchange(&g_ending, 1) != 0) {
    for (;;) Sleep(1000);
  }
  // Static to spare the stack, which may be what ran out; only one thread gets this far, so it is
  // not shared.
  static char line[512];
  if (g_run.running) {
    SaveCurrentInput();
    // The count passed to BeginRun leaves out the current run, hence the 1: with 41 passed, the
    // line says 42 runs.
    wsprintfA(line, "fuzz %s %lu runs, %s; input saved to %s\n", g_run.target,
              static_cast<unsigned long>(g_run.runs + 1), what, g_run.path);
  } else {
    wsprintfA(line, "fuzz %s %lu runs, %s outside a run\n", g_run.target, static_cast<unsigned long>(g_run.runs),
              what);
  }
  WriteError(line);
  // Ends the process without running destructors or exit handlers, which might trip over the
  // damage. The loop below keeps the promise not to return.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
  for (;;) Sleep(1000);
}

bool IsFatal(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case 0xC0000374:  // heap corruption
    case 0xC0000409:  // stack buffer overrun
      return true;
    default:
      return false;
  }
}

// A vectored handler sees an exception before any frame gets to handle it, so codes that programs
// raise and catch in normal work, such as C++ throws, must be passed on. Those that IsFatal lists
// end the process even if the reader would have caught them.
LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  if (!IsFatal(code)) return EXCEPTION_CONTINUE_SEARCH;
  static char what[128];
  // For an access violation the first parameter tells a read (0) from a write and the second is
  // the address touched.
  if (code == EXCEPTION_ACCESS_VIOLATION && info->ExceptionRecord->NumberParameters >= 2) {
    wsprintfA(what, "crash: access violation %s address %08lx at %08lx",
              info->ExceptionRecord->ExceptionInformation[0] ? "writing" : "reading",
              static_cast<unsigned long>(info->ExceptionRecord->ExceptionInformation[1]),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress)));
  } else {
    wsprintfA(what, "crash: exception %08lx at %08lx", static_cast<unsigned long>(code),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress)));
  }
  EndWithFinding(what, kExitCrash);
}

// Catches what OnException passed on and no frame handled.
LONG CALLBACK OnUnhandled(EXCEPTION_POINTERS* info) {
  static char what[96];
  wsprintfA(what, "crash: unhandled exception %08lx", static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
  EndWithFinding(what, kExitCrash);
}

void OnAbort(int) { EndWithFinding("crash: abort", kExitCrash); }

void OnTerminate() { EndWithFinding("crash: an exception left the reader unhandled", kExitCrash); }

DWORD WINAPI Watchdog(void*) {
  for (;;) {
    Sleep(100);
    // Unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
    // reading of 0x10 are 32 ms apart. With a look every 100 ms, a hang is noticed a little after
    // the limit.
    if (g_run.running && GetTickCount() - g_run.started > g_timeoutMs) {
      static char what[96];
      wsprintfA(what, "hang: the run took longer than %lu s", static_cast<unsigned long>(g_timeoutMs / 1000));
      EndWithFinding(what, kExitHang);
    }
  }
}

// CreateDirectoryA makes one level at a time, so the parent comes first. Its failure is ignored,
// as the folder normally exists already.
std::string Subfolder(const char* name) {
  std::string path = std::string(g_folder) + "\\" + name;
  CreateDirectoryA(g_folder, nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

}  // namespace

// Sixteen hex digits, padded with zeros. The name depends on the content alone, so the same input
// for the same target lands in the same file again.
std::string HashName(const Bytes& input) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(HashBytes(input)));
  return text;
}

void InstallRunGuard(const std::string& folder, DWORD timeoutMs) {
  // Copied into a fixed array and cut to fit, which also ends it with a null.
  lstrcpynA(g_folder, folder.c_str(), MAX_PATH);
  g_timeoutMs = timeoutMs;
  Subfolder("crashes");
  // The 1 puts the handler at the front of the list of vectored handlers.
  AddVectoredExceptionHandler(1, OnException);
  SetUnhandledExceptionFilter(OnUnhandled);
  std::signal(SIGABRT, OnAbort);
  std::set_terminate(OnTerminate);
  // Keeps the system from showing error boxes, which would wait for a click with nobody there.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  // Closing the handle does not stop the thread; it watches until the process ends.
  CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
}

void BeginRun(const char* target, const Bytes& input, uint64_t runs) {
  lstrcpynA(g_run.target, target, sizeof g_run.target);
  // Built here, while the heap is still whole, and copied into the fixed array for the handlers.
  const std::string path = Subfolder("crashes") + "\\" + target + "-" + HashName(input) + ".bin";
  lstrcpynA(g_run.path, path.c_str(), MAX_PATH);
  g_run.data = input.data();
  g_run.size = static_cast<DWORD>(input.size());
  g_run.runs = runs;
  g_run.started = GetTickCount();
  // Comes last, once the other fields are complete. Raised earlier, it would let the watchdog
  // measure from the previous run's start and report a hang that never was.
  InterlockedExchange(&g_run.running, 1);
}

// Only the flag is lowered; the old pointer stays in g_run but is not read while the flag is 0, so
// the input may now be released.
void EndRun() { InterlockedExchange(&g_run.running, 0); }

std::string SaveFinding(const char* target, const Bytes& input) {
  const std::string path = Subfolder("findings") + "\\" + target + "-" + HashName(input) + ".bin";
  WriteFileBytes(path, input);
  return path;
}

}  // namespace fuzz
