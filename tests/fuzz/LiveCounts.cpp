/*
 * Keeps a set of live handles for each kind and reports how many there are. InstallCounting
 * redirects import slots to the Call functions of Creator and Deleter, which run the real function
 * through its saved pointer and then insert or erase the handle. MeasureLive reads the set sizes
 * and adds CRT descriptors and, on request, heap bytes. Objects made before InstallCounting are
 * not in the sets, so what tells of a leak is the difference between two measurements.
 */
#include "LiveCounts.h"

#include <io.h>

#include <mutex>
#include <set>

namespace fuzz {

namespace {

// kKinds is the number of kinds and sizes the array of sets, so a new kind goes before it.
enum Kind { kGdi, kKernel, kKinds };

// Guards both sets, as routed calls can come from several threads; callers of Live hold it for as
// long as they use the reference.
std::mutex g_lock;
std::set<void*>& Live(Kind kind) {
  static std::set<void*> live[kKinds];
  return live[kind];
}

// Null and INVALID_HANDLE_VALUE are the two ways the routed creators report failure, CreateFile
// and FindFirstFile using the second; neither is an object to count.
template <Kind K>
void Track(void* object) {
  if (!object || object == INVALID_HANDLE_VALUE) return;
  std::lock_guard<std::mutex> guard(g_lock);
  Live(K).insert(object);
}

// Erasing an unknown handle does nothing, so closing one that came from a creator without a route
// does not upset the count.
template <Kind K>
void Untrack(void* object) {
  std::lock_guard<std::mutex> guard(g_lock);
  Live(K).erase(object);
}

// One creator routed through the counter; Id keeps creators of the same
// signature apart.
template <Kind K, int Id, class R, class... A>
struct Creator {
  static inline R(WINAPI* original)(A...) = nullptr;
  static R WINAPI Call(A... a) {
    R object = original(a...);
    Track<K>(object);
    return object;
  }
};

// A refused delete leaves the object in the set, because it still exists.
template <Kind K, int Id, class H>
struct Deleter {
  static inline BOOL(WINAPI* original)(H) = nullptr;
  static BOOL WINAPI Call(H object) {
    BOOL deleted = original(object);
    if (deleted) Untrack<K>(object);
    return deleted;
  }
};

// CRT descriptors in use: the buffered file opens through the CRT, whose
// own calls into the system pass no table of ours.
unsigned long OpenDescriptors() {
  // Descriptors 0 to 2 are the standard streams and are left out. For a closed descriptor
  // _get_osfhandle returns -1.
  unsigned long open = 0;
  for (int fd = 3; fd < 2048; ++fd)
    if (_get_osfhandle(fd) != -1) ++open;
  return open;
}

// One import to divert: where to look the function up, what to put in its slot, and where to keep
// the real address.
struct Route {
  const char* module;
  const char* name;
  void* replacement;
  void** original;
};

// The casts drop the signatures, so the compiler cannot notice an alias whose parameters differ
// from those of the named function; such a mismatch would break the call at run time.
template <class T>
Route MakeRoute(const char* module, const char* name) {
  return {module, name, reinterpret_cast<void*>(&T::Call), reinterpret_cast<void**>(&T::original)};
}

using DibSection = Creator<kGdi, 0, HBITMAP, HDC, const BITMAPINFO*, UINT, VOID**, HANDLE, DWORD>;
using Bitmap = Creator<kGdi, 1, HBITMAP, int, int, UINT, UINT, const VOID*>;
using CompatibleBitmap = Creator<kGdi, 2, HBITMAP, HDC, int, int>;
using DibBitmap =
    Creator<kGdi, 3, HBITMAP, HDC, const BITMAPINFOHEADER*, DWORD, const VOID*, const BITMAPINFO*, UINT>;
using Palette = Creator<kGdi, 4, HPALETTE, const LOGPALETTE*>;
using CompatibleDc = Creator<kGdi, 5, HDC, HDC>;
using SolidBrush = Creator<kGdi, 6, HBRUSH, COLORREF>;
using Pen = Creator<kGdi, 7, HPEN, int, int, COLORREF>;
using FontIndirect = Creator<kGdi, 8, HFONT, const LOGFONTA*>;
using RectRegion = Creator<kGdi, 9, HRGN, int, int, int, int>;
using ObjectDeleter = Deleter<kGdi, 0, HGDIOBJ>;
using DcDeleter = Deleter<kGdi, 1, HDC>;
using FileA = Creator<kKernel, 0, HANDLE, LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE>;
using FileW = Creator<kKernel, 1, HANDLE, LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE>;
using EventA = Creator<kKernel, 2, HANDLE, LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR>;
using Thread = Creator<kKernel, 3, HANDLE, LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD>;
using MappingA = Creator<kKernel, 4, HANDLE, HANDLE, LPSECURITY_ATTRIBUTES, DWORD, DWORD, DWORD, LPCSTR>;
using FindFirstA = Creator<kKernel, 5, HANDLE, LPCSTR, LPWIN32_FIND_DATAA>;
using HandleCloser = Deleter<kKernel, 0, HANDLE>;
using FindCloser = Deleter<kKernel, 1, HANDLE>;

// Replaces the entries of this program's import address table that point
// at the routed functions.
int PatchImports(const Route* routes, size_t count) {
  // The module handle of the program is its load address, and the offsets in its headers are
  // relative to that. Only the program's own table is walked, so calls made inside other DLLs keep
  // going to the real functions.
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!directory.VirtualAddress) return 0;
  int patched = 0;
  // An entry with a Name of 0 ends the list of DLLs, and a null slot ends each DLL's list of
  // functions.
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); import->Name;
       ++import) {
    for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk); thunk->u1.Function; ++thunk) {
      for (size_t i = 0; i < count; ++i) {
        // Slots are matched by address rather than by import name. GetModuleHandleA loads nothing,
        // so a module that is not loaded is passed over. A patched slot holds the replacement and
        // matches no route any more, which is why a second InstallCounting would find nothing and
        // return false.
        HMODULE module = GetModuleHandleA(routes[i].module);
        void* target = module ? reinterpret_cast<void*>(GetProcAddress(module, routes[i].name)) : nullptr;
        if (!target || reinterpret_cast<void*>(thunk->u1.Function) != target) continue;
        *routes[i].original = target;
        // The real address is stored before the slot changes, so a call through the new slot never
        // meets a null original. The page may be read-only, so it is opened for the write and then
        // given its old protection back.
        DWORD old = 0;
        if (!VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE, &old)) continue;
        thunk->u1.Function = reinterpret_cast<uintptr_t>(routes[i].replacement);
        VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, old, &old);
        ++patched;
      }
    }
  }
  return patched;
}

size_t HeapBytesInUse() {
  HANDLE heaps[64];
  // The return value is the number of heaps in the process, which can exceed the 64 that fit;
  // hence the second bound in the loop.
  const DWORD count = GetProcessHeaps(64, heaps);
  size_t total = 0;
  for (DWORD i = 0; i < count && i < 64; ++i) {
    // The lock keeps other threads from changing the heap during the walk. A heap that cannot be
    // locked adds nothing to the total.
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    HeapUnlock(heaps[i]);
  }
  return total;
}

}  // namespace

// One patched slot is enough for true; listed functions that the program does not import are
// simply not found. The table is static, but PatchImports needs it only during the call.
bool InstallCounting() {
  static const Route routes[] = {
      MakeRoute<DibSection>("gdi32.dll", "CreateDIBSection"),
      MakeRoute<Bitmap>("gdi32.dll", "CreateBitmap"),
      MakeRoute<CompatibleBitmap>("gdi32.dll", "CreateCompatibleBitmap"),
      MakeRoute<DibBitmap>("gdi32.dll", "CreateDIBitmap"),
      MakeRoute<Palette>("gdi32.dll", "CreatePalette"),
      MakeRoute<CompatibleDc>("gdi32.dll", "CreateCompatibleDC"),
      MakeRoute<SolidBrush>("gdi32.dll", "CreateSolidBrush"),
      MakeRoute<Pen>("gdi32.dll", "CreatePen"),
      MakeRoute<FontIndirect>("gdi32.dll", "CreateFontIndirectA"),
      MakeRoute<RectRegion>("gdi32.dll", "CreateRectRgn"),
      MakeRoute<ObjectDeleter>("gdi32.dll", "DeleteObject"),
      MakeRoute<DcDeleter>("gdi32.dll", "DeleteDC"),
      MakeRoute<FileA>("kernel32.dll", "CreateFileA"),
      MakeRoute<FileW>("kernel32.dll", "CreateFileW"),
      MakeRoute<EventA>("kernel32.dll", "CreateEventA"),
      MakeRoute<Thread>("kernel32.dll", "CreateThread"),
      MakeRoute<MappingA>("kernel32.dll", "CreateFileMappingA"),
      MakeRoute<FindFirstA>("kernel32.dll", "FindFirstFileA"),
      MakeRoute<HandleCloser>("kernel32.dll", "CloseHandle"),
      MakeRoute<FindCloser>("kernel32.dll", "FindClose"),
  };
  return PatchImports(routes, std::size(routes)) > 0;
}

LiveCounts MeasureLive(bool withHeap) {
  LiveCounts counts;
  {
    // Held just for the two sizes, which are thus taken at the same moment; the descriptor scan
    // and the heap walk run without it.
    std::lock_guard<std::mutex> guard(g_lock);
    counts.gdiObjects = static_cast<long>(Live(kGdi).size());
    counts.handles = static_cast<unsigned long>(Live(kKernel).size());
  }
  counts.handles += OpenDescriptors();
  if (withHeap) counts.heapBytes = HeapBytesInUse();
  return counts;
}

}  // namespace fuzz
