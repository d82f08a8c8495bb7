// SevrinFuzz: runs the readers of outside input on mutated seeds.
//
//   SevrinFuzz [--seconds S | --runs N] [--seed N] [--timeout S] [--out FOLDER] [TARGET...]
//   SevrinFuzz --replay FILE TARGET      (prints the last-error text after the run)
//   SevrinFuzz --write-seeds FOLDER [TARGET...]
//   SevrinFuzz --list
//   SevrinFuzz --harness-fault KIND   (the harness's own check: overread, write, hang,
//                                     leak, handle, descriptor, throw)
//
// Prints one line per target, "fuzz <target> <runs> runs, <result>", and
// ends non-zero when any target found anything. A crash or a hang ends the
// process at once with the input saved under FOLDER\crashes; inputs that
// broke a promise without crashing go to FOLDER\findings.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "LiveCounts.h"
#include "Mutator.h"
#include "RunGuard.h"
#include "common/ScratchFolder.h"
#include "support/MessageBoxes.h"
#include "support/Translator.h"

namespace fuzz {

namespace {

constexpr size_t kMaxInputSize = 512 * 1024;
// The heap is walked on every this many runs: a walk costs more than most runs.
constexpr uint64_t kHeapEvery = 16;
// Limits only the lines printed for one target. Further findings are still saved and counted.
constexpr size_t kMaxReported = 5;

// A zero in seconds or runs means that limit is off. With both set, whichever is reached first
// ends the pass.
struct Options {
  double seconds = 0;
  uint64_t runs = 0;
  uint64_t seed = 1;
  DWORD timeoutMs = 10000;
  std::string out;
  std::string replay;
  std::string harnessFault;
  std::string seedFolder;
  bool list = false;
  std::vector<std::string> targets;
};

// Two path levels are cut from the program's own path: C:\build\bin\SevrinFuzz.exe becomes
// C:\build\bin, then C:\build, and the result is C:\build\fuzz.
std::string DefaultOutFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  folder = folder.substr(0, folder.find_last_of('\\'));  // build\bin
  return folder.substr(0, folder.find_last_of('\\')) + "\\fuzz";
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but comes last matches no branch and, as it starts with a dash,
    // ends in the error below.
    const bool hasValue = i + 1 < argc;
    if (arg == "--list") {
      options->list = true;
    } else if (arg == "--seconds" && hasValue) {
      options->seconds = std::atof(argv[++i]);
    } else if (arg == "--runs" && hasValue) {
      options->runs = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && hasValue) {
      options->seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--timeout" && hasValue) {
      // Given in seconds with fractions allowed, kept in milliseconds: 0.5 becomes 500.
      options->timeoutMs = static_cast<DWORD>(std::atof(argv[++i]) * 1000);
    } else if (arg == "--out" && hasValue) {
      options->out = argv[++i];
    } else if (arg == "--write-seeds" && hasValue) {
      options->seedFolder = argv[++i];
    } else if (arg == "--harness-fault" && hasValue) {
      options->harnessFault = argv[++i];
    } else if (arg == "--replay" && hasValue) {
      options->replay = argv[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      options->targets.push_back(arg);
    } else {
      std::fprintf(stderr, "unknown or incomplete option: %s\n", arg.c_str());
      return false;
    }
  }
  if (options->out.empty()) options->out = DefaultOutFolder();
  // Pass loops until a limit stops it, so without this default a command line with neither limit
  // would never end.
  if (!options->seconds && !options->runs) options->runs = 1000;
  return true;
}

// Growth in any one of the three counts is enough. Both measurements must be taken with the same
// heap setting, as Check does, or the heap figures cannot be compared.
bool Grew(const LiveCounts& before, const LiveCounts& after) {
  return after.gdiObjects > before.gdiObjects || after.handles > before.handles || after.heapBytes > before.heapBytes;
}

class TargetRunner {
public:
  TargetRunner(FuzzTarget& target, const Options& options) : m_target(target), m_options(options) {}

  // Runs the pass; true when nothing was found.
  bool Pass(const std::vector<Bytes>& seeds) {
    const Mutator mutator(seeds, m_target.IsText(), kMaxInputSize);
    const DWORD start = GetTickCount();
    for (uint64_t run = 0;; ++run) {
      if (m_options.runs && run >= m_options.runs) break;
      // The unsigned difference stays right when the tick counter wraps during a pass. Time is
      // looked at only between runs, so the last run may go past the limit.
      if (m_options.seconds && (GetTickCount() - start) / 1000.0 >= m_options.seconds) break;
      // The seeds go first, unchanged and in order; with 30 seeds, run 30 is the first mutated
      // one. A mutated input is asked for by seed and run number, so both matter when a run is to
      // be repeated.
      const Bytes input = run < seeds.size() ? seeds[run] : mutator.Make(m_options.seed, run);
      // Run 0 is among those with a heap walk, then 16, 32 and so on. A pass of a single run
      // therefore still checks the heap.
      Check(input, run % kHeapEvery == 0);
      m_runs = run + 1;
    }
    return Report();
  }

  bool Replay(const Bytes& input) {
    Check(input, true);
    m_runs = 1;
    return Report();
  }

private:
  void RunOnce(const Bytes& input, Findings* findings) {
    // During a run m_runs is still the zero-based number of that run, because Pass raises it only
    // afterwards. EndRun is reached after a caught exception too, so each BeginRun is closed
    // before the next.
    BeginRun(m_target.Name(), input, m_runs);
    try {
      m_target.Run(input, findings);
    } catch (const std::exception& e) {
      findings->Add(std::string("an exception left the reader: ") + e.what());
    } catch (...) {
      findings->Add("an exception left the reader");
    }
    EndRun();
  }

  void Check(const Bytes& input, bool withHeap) {
    Findings findings;
    const LiveCounts before = MeasureLive(withHeap);
    RunOnce(input, &findings);
    LiveCounts after = MeasureLive(withHeap);
    // Something stayed: it is a leak only when it stays again on each repeat
    // of the same input (first uses fill caches once).
    if (Grew(before, after)) {
      bool leaks = true;
      // A leak needs growth in the first run and in both repeats. Handle counts of 100, 101, 101
      // are a cache being filled and end the loop early; 100, 101, 102, 103 are reported as one
      // handle per run.
      for (int repeat = 0; repeat < 2 && leaks; ++repeat) {
        const LiveCounts last = after;
        // What the repeats find is dropped, and an accepted input is counted once. Its texts may
        // add heap bytes in the first repeat, but the second replaces them with its own, which is
        // one more reason to judge by the second.
        Findings ignored;
        RunOnce(input, &ignored);
        after = MeasureLive(withHeap);
        leaks = Grew(last, after);
        if (leaks && repeat == 1) {
          char text[160];
          std::snprintf(text, sizeof text, "each run leaves %ld GDI objects, %ld handles and %ld heap bytes behind",
                        after.gdiObjects - last.gdiObjects, static_cast<long>(after.handles - last.handles),
                        static_cast<long>(after.heapBytes - last.heapBytes));
          findings.Add(text);
        }
      }
    }
    if (findings.WasAccepted()) ++m_accepted;
    for (const std::string& item : findings.Items()) {
      // Findings are told apart by their text, so only the first input for each text is saved.
      // Leak texts contain amounts, so leaving 1 handle and leaving 2 handles are separate
      // findings.
      if (m_seen.count(item)) continue;
      m_seen[item] = SaveFinding(m_target.Name(), input);
      if (m_seen.size() <= kMaxReported)
        std::fprintf(stderr, "finding: %s: %s (input %s)\n", m_target.Name(), item.c_str(), m_seen[item].c_str());
    }
  }

  bool Report() {
    if (m_seen.empty()) {
      std::printf("fuzz %s %llu runs, %llu accepted, no findings\n", m_target.Name(),
                  static_cast<unsigned long long>(m_runs), static_cast<unsigned long long>(m_accepted));
    } else {
      // The map is sorted by text, so the finding shown is the first in that order, which need not
      // be the first one met.
      std::printf("fuzz %s %llu runs, %llu accepted, %u findings, first: %s\n", m_target.Name(),
                  static_cast<unsigned long long>(m_runs), static_cast<unsigned long long>(m_accepted),
                  static_cast<unsigned>(m_seen.size()), m_seen.begin()->first.c_str());
    }
    // A later target may end the process abruptly, and lines still buffered then would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    return m_seen.empty();
  }

  // Both are references, so the target and the options must outlive the runner. In Main they do.
  FuzzTarget& m_target;
  const Options& m_options;
  uint64_t m_runs = 0;
  uint64_t m_accepted = 0;
  std::map<std::string, std::string> m_seen;  // finding -> saved input
};

// A target that breaks one promise on purpose, so that a check of the
// harness sees each kind of finding caught.
class HarnessFaultTarget : public FuzzTarget {
public:
  explicit HarnessFaultTarget(std::string kind) : m_name("harness_" + kind), m_kind(std::move(kind)) {}
  const char* Name() const override { return m_name.c_str(); }
  bool Prepare(const std::string&) override { return true; }
  // The seed is not empty, because the write fault needs a first byte to change.
  std::vector<Bytes> Seeds() override { return {Bytes{1, 2, 3}}; }
  void Run(const Bytes& input, Findings*) override {
    GuardedBytes guarded(input);
    if (m_kind == "overread") {
      // The index equals the size, so this reads the first byte of the inaccessible page.
      volatile uint8_t past = guarded.Data()[guarded.Size()];
      (void)past;
    } else if (m_kind == "write") {
      const_cast<uint8_t*>(guarded.Data())[0] = 0;
    } else if (m_kind == "hang") {
      Sleep(INFINITE);
    } else if (m_kind == "leak") {
      // The handle is dropped, so one more brush stays behind on each call. Check runs the input
      // three times in all, which is what it takes to report a leak.
      CreateSolidBrush(RGB(1, 2, 3));
    } else if (m_kind == "handle") {
      CreateEventA(nullptr, TRUE, FALSE, nullptr);
    } else if (m_kind == "descriptor") {
      char self[MAX_PATH] = {};
      GetModuleFileNameA(nullptr, self, MAX_PATH);
      _open(self, _O_RDONLY | _O_BINARY);
    } else if (m_kind == "throw") {
      throw std::runtime_error("thrown on purpose");
    }
  }

private:
  // Members are initialised in the order declared here. The name must stay before the kind, since
  // it is built from the constructor's argument before that argument is moved from.
  std::string m_name;
  std::string m_kind;
};

// Returns 0 when all went well, 1 when a target had a finding, failed its set-up or had no seeds,
// and 64 for a wrong command line.
int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 64;
  std::vector<std::unique_ptr<FuzzTarget>> targets;
  if (options.harnessFault.empty()) {
    targets = MakeTargets();
  } else {
    targets.push_back(std::make_unique<HarnessFaultTarget>(options.harnessFault));
    // One run of the single seed is enough to show a fault, so the limits from the command line
    // are overridden.
    options.runs = 1;
    options.seconds = 0;
  }
  if (options.list) {
    for (const auto& target : targets) std::printf("%s\n", target->Name());
    return 0;
  }
  std::vector<FuzzTarget*> chosen;
  for (const auto& target : targets) {
    bool wanted = options.targets.empty();
    for (const std::string& name : options.targets) wanted = wanted || name == target->Name();
    if (wanted) chosen.push_back(target.get());
  }
  // Checked separately, because a misspelt name would otherwise just select nothing and the run
  // would look successful.
  for (const std::string& name : options.targets) {
    bool known = false;
    for (const auto& target : targets) known = known || name == target->Name();
    if (!known) {
      std::fprintf(stderr, "unknown target: %s\n", name.c_str());
      return 64;
    }
  }
  if (!options.replay.empty() && chosen.size() != 1) {
    std::fprintf(stderr, "--replay takes exactly one target\n");
    return 64;
  }

  // The guard and the counting are installed before the first Prepare, so they are in place before
  // any target code runs.
  InstallRunGuard(options.out, options.timeoutMs);
  if (!InstallCounting()) std::fprintf(stderr, "warning: GDI objects and handles are not counted\n");
  // No prompt may wait for a user; a target that asks answers its own.
  SetModalPromptHandler([](const PromptRecord&) { return IDNO; });

  bool clean = true;
  for (FuzzTarget* target : chosen) {
    ScratchFolder scratch;
    if (!target->Prepare(scratch.Path())) {
      std::printf("fuzz %s 0 runs, the set-up failed\n", target->Name());
      clean = false;
      continue;
    }
    TargetRunner runner(*target, options);
    if (!options.replay.empty()) {
      // The call stands to the left of the && so that it is made even when an earlier target has
      // already cleared the flag. The same holds for Pass below.
      clean = runner.Replay(ReadFileBytes(options.replay)) && clean;
      std::fprintf(stderr, "last-error text: %s\n", GetLastErrorText().GetString());
      continue;
    }
    const std::vector<Bytes> seeds = target->Seeds();
    // A pass without seeds would test nothing, so it counts as a failure and not as a quiet
    // success.
    if (seeds.empty()) {
      std::printf("fuzz %s 0 runs, no seeds\n", target->Name());
      clean = false;
      continue;
    }
    if (!options.seedFolder.empty()) {
      // The result is ignored because the folder may already exist. Only the last level of the
      // path is created.
      CreateDirectoryA(options.seedFolder.c_str(), nullptr);
      for (size_t i = 0; i < seeds.size(); ++i)
        WriteFileBytes(options.seedFolder + "\\" + target->Name() + "-" + std::to_string(i) + ".bin", seeds[i]);
      continue;
    }
    clean = runner.Pass(seeds) && clean;
  }
  return clean ? 0 : 1;
}

}  // namespace

std::vector<std::unique_ptr<FuzzTarget>> MakeTargets() {
  std::vector<std::unique_ptr<FuzzTarget>> targets;
  AddImageTargets(&targets);
  AddSettingsTargets(&targets);
  AddDentalTargets(&targets);
  AddScannerTargets(&targets);
  AddDicomTargets(&targets);
  return targets;
}

}  // namespace fuzz

int main(int argc, char** argv) { return fuzz::Main(argc, argv); }
