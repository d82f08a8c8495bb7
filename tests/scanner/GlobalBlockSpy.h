// Counts the global memory blocks the code of this executable allocates
// and frees, by taking its import-table entries of GlobalAlloc,
// GlobalReAlloc and GlobalFree while it lives. Other modules (the system,
// the control stand-in) keep their own entries and are not counted.
#pragma once

#include <windows.h>

#include <cstddef>

class GlobalBlockSpy {
public:
  GlobalBlockSpy();
  ~GlobalBlockSpy();
  GlobalBlockSpy(const GlobalBlockSpy&) = delete;
  GlobalBlockSpy& operator=(const GlobalBlockSpy&) = delete;

  // Blocks allocated since the spy began and not freed yet.
  static size_t Live();
  // Whether the entries were found (a failure is a test failure in the fixture).
  bool Installed() const { return m_installed; }

private:
  bool m_installed = false;
};
