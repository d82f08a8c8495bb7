/*
 * Gives access to the command line and environment as 8-bit text and seeds the C random numbers.
 * The command line is split once under a lock and cached until Parse or Clear replaces it. The
 * environment is a snapshot taken at construction or by Load, so later changes to the process's
 * variables do not show in it.
 */
#include "support/KSPProcess.h"

#include "support/InitOrder.h"

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

// In the order the module builds them at load.
CKSPCommandLine CommandLine SEVRIN_INIT_ORDER(kInitOrderCommandLine);
CKSPRandom Random SEVRIN_INIT_ORDER(kInitOrderRandom);

namespace {

struct LocalFreeDeleter {
  // CommandLineToArgvW returns the pointers and strings as one block, released by a single
  // LocalFree.
  void operator()(LPWSTR* p) const { LocalFree(p); }
};

}  // namespace

const char* CKSPCommandLine::GetArgument(int index) {
  std::lock_guard<std::mutex> guard(m_lock);
  // A failed parse leaves m_parsed false, so the next call tries again.
  if (!m_parsed && !ParseLocked(GetCommandLineW())) return nullptr;
  if (index < 0 || index >= static_cast<int>(m_arguments.size())) return nullptr;
  // The pointer leads into the stored string and ends with the next Parse or Clear; the lock does
  // not protect it after return.
  return m_arguments[index].c_str();
}

int CKSPCommandLine::GetCount() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_parsed) ParseLocked(GetCommandLineW());
  return static_cast<int>(m_arguments.size());
}

bool CKSPCommandLine::Parse(const wchar_t* line) {
  std::lock_guard<std::mutex> guard(m_lock);
  return ParseLocked(line);
}

void CKSPCommandLine::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_arguments.clear();
  m_parsed = false;
}

// The caller must hold m_lock. The mutex is not recursive, so the public methods call this and not
// Parse.
bool CKSPCommandLine::ParseLocked(const wchar_t* line) {
  m_arguments.clear();
  m_parsed = false;
  if (!line) return false;
  int count = 0;
  std::unique_ptr<LPWSTR, LocalFreeDeleter> wide(CommandLineToArgvW(line, &count));
  if (!wide) return false;
  for (int i = 0; i < count; ++i) {
    // The length -1 makes the size include the terminator: "abc" needs 4 bytes, and the resize
    // below brings the text back to 3.
    int size = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, wide.get()[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size : 1, '\0');
    if (size > 0)
      WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, wide.get()[i], -1, text.data(), size, nullptr, nullptr);
    text.resize(std::strlen(text.c_str()));
    // An argument that fails to convert goes in as empty text, so later indexes do not shift.
    m_arguments.push_back(std::move(text));
  }
  m_parsed = true;
  return true;
}

void CKSPEnvironment::Load() {
  Clear();
  LPCH block = GetEnvironmentStringsA();
  if (!block) return;
  // The block is a run of zero-terminated strings closed by an empty one.
  for (const char* entry = block; *entry; entry += std::strlen(entry) + 1) {
    const char* equals = std::strchr(entry, '=');
    if (!equals || equals == entry) continue;
    auto item = std::make_unique<CKSPEnvironmentEntry>();
    item->name = CString(entry, static_cast<int>(equals - entry));
    item->value = equals + 1;
    m_entries.push_back(std::move(item));
  }
  FreeEnvironmentStringsA(block);
}

const char* CKSPEnvironment::Lookup(const char* name) const {
  if (!name) return nullptr;
  for (const auto& entry : m_entries)
    if (entry->name == name) return entry->value;
  return nullptr;
}

CString GetEnvironmentValue(const char* name) {
  CKSPEnvironment environment;
  const char* value = environment.Lookup(name);
  // The copy is made before the local snapshot, which owns the text behind value, is destroyed.
  return value ? CString(value) : CString();
}

void CKSPRandom::Seed() { std::srand(static_cast<unsigned>(static_cast<uint64_t>(_time64(nullptr)))); }
