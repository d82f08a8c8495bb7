/*
 * Counts the global memory blocks that are live by redirecting the executable's own imports of
 * GlobalAlloc, GlobalReAlloc and GlobalFree to functions that note each handle and then call the
 * real ones. Calls that other modules make through their own import tables are not seen. The set
 * of handles and the saved addresses are shared by the whole process, so one spy at a time can be
 * active. The destructor puts the real addresses back.
 */
#include "GlobalBlockSpy.h"

#include <cstring>
#include <mutex>
#include <set>

namespace {

using AllocFn = HGLOBAL(WINAPI*)(UINT, SIZE_T);
using ReAllocFn = HGLOBAL(WINAPI*)(HGLOBAL, SIZE_T, UINT);
using FreeFn = HGLOBAL(WINAPI*)(HGLOBAL);

std::mutex lock;
std::set<HGLOBAL> live;
AllocFn realAlloc = nullptr;
ReAllocFn realReAlloc = nullptr;
FreeFn realFree = nullptr;

HGLOBAL WINAPI SpyAlloc(UINT flags, SIZE_T size) {
  HGLOBAL block = realAlloc(flags, size);
  if (block) {
    std::lock_guard<std::mutex> guard(lock);
    live.insert(block);
  }
  return block;
}

HGLOBAL WINAPI SpyReAlloc(HGLOBAL block, SIZE_T size, UINT flags) {
  HGLOBAL moved = realReAlloc(block, size, flags);
  // On failure the old block stays valid and remains counted; an unchanged handle needs no update.
  if (moved && moved != block) {
    std::lock_guard<std::mutex> guard(lock);
    // A block that was not in the set, such as one allocated before the spy, stays uncounted under
    // its new handle.
    if (live.erase(block)) live.insert(moved);
  }
  return moved;
}

HGLOBAL WINAPI SpyFree(HGLOBAL block) {
  {
    std::lock_guard<std::mutex> guard(lock);
    // Erased before the real free: afterwards another thread could be given the same handle, and a
    // late erase would remove that new block's entry.
    live.erase(block);
  }
  return realFree(block);
}

// The import-table slot of kernel32's function in this executable.
void** FindImportSlot(const char* name) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!directory.VirtualAddress) return nullptr;
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); import->Name;
       ++import) {
    if (_stricmp(reinterpret_cast<const char*>(base + import->Name), "kernel32.dll") != 0) continue;
    // The two arrays run in parallel: the first still holds the import names, while the loader has
    // filled the second with the addresses that calls go through.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal has no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

bool Replace(const char* name, void* with, void** original) {
  void** slot = FindImportSlot(name);
  if (!slot) return false;
  DWORD old = 0;
  // The page may be read-only, so it is made writable for the one store and then given its former
  // protection again.
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return false;
  // Saved before the slot changes, because the replacement calls through this pointer as soon as
  // it can be reached.
  if (original) *original = *slot;
  *slot = with;
  VirtualProtect(slot, sizeof *slot, old, &old);
  return true;
}

}  // namespace

GlobalBlockSpy::GlobalBlockSpy() {
  {
    std::lock_guard<std::mutex> guard(lock);
    // Drops handles left from an earlier spy, so the count starts at zero.
    live.clear();
  }
  // An executable that never reallocates has no entry for it.
  Replace("GlobalReAlloc", reinterpret_cast<void*>(&SpyReAlloc), reinterpret_cast<void**>(&realReAlloc));
  // Both are required, since a count without frees or without allocations would mean nothing.
  m_installed = Replace("GlobalAlloc", reinterpret_cast<void*>(&SpyAlloc), reinterpret_cast<void**>(&realAlloc)) &&
                Replace("GlobalFree", reinterpret_cast<void*>(&SpyFree), reinterpret_cast<void**>(&realFree));
}

GlobalBlockSpy::~GlobalBlockSpy() {
  // A null pointer means that slot was not replaced, so there is nothing to put back.
  if (realAlloc) Replace("GlobalAlloc", reinterpret_cast<void*>(realAlloc), nullptr);
  if (realReAlloc) Replace("GlobalReAlloc", reinterpret_cast<void*>(realReAlloc), nullptr);
  if (realFree) Replace("GlobalFree", reinterpret_cast<void*>(realFree), nullptr);
  realAlloc = nullptr;
  realReAlloc = nullptr;
  realFree = nullptr;
}

size_t GlobalBlockSpy::Live() {
  std::lock_guard<std::mutex> guard(lock);
  return live.size();
}
