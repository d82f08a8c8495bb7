// What the module knows of the process it runs in: the host's command line,
// the environment block, and the seed of the C run-time random numbers.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/CString.h"

class CKSPCommandLine {
public:
  CKSPCommandLine() = default;
  ~CKSPCommandLine() { Clear(); }
  CKSPCommandLine(const CKSPCommandLine&) = delete;
  CKSPCommandLine& operator=(const CKSPCommandLine&) = delete;

  // Argument index as multibyte text (0 is the host program as started);
  // null when the line cannot be had or index is out of range. The
  // process's line is parsed on first use.
  const char* GetArgument(int index);
  int GetCount();
  // Parses line in place of the process's own.
  bool Parse(const wchar_t* line);
  void Clear();

private:
  bool ParseLocked(const wchar_t* line);

  std::mutex m_lock;
  bool m_parsed = false;
  std::vector<std::string> m_arguments;
};

extern CKSPCommandLine CommandLine;

struct CKSPEnvironmentEntry {
  CString name;
  CString value;
};

class CKSPEnvironment {
public:
  CKSPEnvironment() { Load(); }
  virtual ~CKSPEnvironment() { Clear(); }

  // One entry per "name=value" string of the block; strings that start
  // with "=" or hold none are skipped.
  void Load();
  // The value of the first entry whose name matches, case included.
  const char* Lookup(const char* name) const;
  void Clear() { m_entries.clear(); }
  int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
  std::vector<std::unique_ptr<CKSPEnvironmentEntry>> m_entries;
};

CString GetEnvironmentValue(const char* name);

class CKSPRandom {
public:
  CKSPRandom() { Seed(); }
  virtual ~CKSPRandom() = default;
  // srand with the current time in seconds.
  static void Seed();
};

extern CKSPRandom Random;
