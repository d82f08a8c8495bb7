// Guards each run of an input: a fault (access violation, stack overflow,
// abort) or a run longer than the time-out saves the input to
// build/fuzz/crashes/<target>-<hash>.bin, reports it and ends the process.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "FuzzTarget.h"

namespace fuzz {

// Exit codes of a finding that ends the process.
constexpr int kExitCrash = 2;
constexpr int kExitHang = 3;

// folder: where findings go; the crashes and findings subfolders are made.
void InstallRunGuard(const std::string& folder, DWORD timeoutMs);
// The input about to run, and how many runs the target has had.
void BeginRun(const char* target, const Bytes& input, uint64_t runs);
void EndRun();

// Saves an input that broke a promise without crashing; its path.
std::string SaveFinding(const char* target, const Bytes& input);
std::string HashName(const Bytes& input);

}  // namespace fuzz
