#include "LiveCounts.h"

#include <mutex>
#include <set>

namespace fuzz {

namespace {

std::mutex g_lock;
std::set<HGDIOBJ>& Live() {
  static std::set<HGDIOBJ> live;
  return live;
}

void Track(HGDIOBJ object) {
  if (!object) return;
  std::lock_guard<std::mutex> guard(g_lock);
  Live().insert(object);
}

void Untrack(HGDIOBJ object) {
  std::lock_guard<std::mutex> guard(g_lock);
  Live().erase(object);
}

// One creator routed through the counter; Id keeps creators of the same
// signature apart.
template <int Id, class R, class... A>
struct Creator {
  static inline R(WINAPI* original)(A...) = nullptr;
  static R WINAPI Call(A... a) {
    R object = original(a...);
    Track(object);
    return object;
  }
};

template <int Id, class H>
struct Deleter {
  static inline BOOL(WINAPI* original)(H) = nullptr;
  static BOOL WINAPI Call(H object) {
    BOOL deleted = original(object);
    if (deleted) Untrack(object);
    return deleted;
  }
};

struct Route {
  const char* name;
  void* replacement;
  void** original;
};

template <class T>
Route MakeRoute(const char* name) {
  return {name, reinterpret_cast<void*>(&T::Call), reinterpret_cast<void**>(&T::original)};
}

using DibSection = Creator<0, HBITMAP, HDC, const BITMAPINFO*, UINT, VOID**, HANDLE, DWORD>;
using Bitmap = Creator<1, HBITMAP, int, int, UINT, UINT, const VOID*>;
using CompatibleBitmap = Creator<2, HBITMAP, HDC, int, int>;
using DibBitmap = Creator<3, HBITMAP, HDC, const BITMAPINFOHEADER*, DWORD, const VOID*, const BITMAPINFO*, UINT>;
using Palette = Creator<4, HPALETTE, const LOGPALETTE*>;
using CompatibleDc = Creator<5, HDC, HDC>;
using SolidBrush = Creator<6, HBRUSH, COLORREF>;
using Pen = Creator<7, HPEN, int, int, COLORREF>;
using FontIndirect = Creator<8, HFONT, const LOGFONTA*>;
using RectRegion = Creator<9, HRGN, int, int, int, int>;
using ObjectDeleter = Deleter<0, HGDIOBJ>;
using DcDeleter = Deleter<1, HDC>;

// Replaces the entries of this program's import address table that point
// at the routed functions.
int PatchImports(const Route* routes, size_t count) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!directory.VirtualAddress) return 0;
  HMODULE gdi = GetModuleHandleA("gdi32.dll");
  if (!gdi) return 0;
  int patched = 0;
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); import->Name;
       ++import) {
    for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk); thunk->u1.Function; ++thunk) {
      for (size_t i = 0; i < count; ++i) {
        void* target = reinterpret_cast<void*>(GetProcAddress(gdi, routes[i].name));
        if (!target || reinterpret_cast<void*>(thunk->u1.Function) != target) continue;
        *routes[i].original = target;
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
  const DWORD count = GetProcessHeaps(64, heaps);
  size_t total = 0;
  for (DWORD i = 0; i < count && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    HeapUnlock(heaps[i]);
  }
  return total;
}

}  // namespace

bool InstallGdiCounting() {
  static const Route routes[] = {
      MakeRoute<DibSection>("CreateDIBSection"),     MakeRoute<Bitmap>("CreateBitmap"),
      MakeRoute<CompatibleBitmap>("CreateCompatibleBitmap"), MakeRoute<DibBitmap>("CreateDIBitmap"),
      MakeRoute<Palette>("CreatePalette"),           MakeRoute<CompatibleDc>("CreateCompatibleDC"),
      MakeRoute<SolidBrush>("CreateSolidBrush"),     MakeRoute<Pen>("CreatePen"),
      MakeRoute<FontIndirect>("CreateFontIndirectA"), MakeRoute<RectRegion>("CreateRectRgn"),
      MakeRoute<ObjectDeleter>("DeleteObject"),      MakeRoute<DcDeleter>("DeleteDC"),
  };
  return PatchImports(routes, std::size(routes)) > 0;
}

LiveCounts MeasureLive(bool withHeap) {
  LiveCounts counts;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    counts.gdiObjects = static_cast<long>(Live().size());
  }
  DWORD handles = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &handles)) counts.handles = handles;
  if (withHeap) counts.heapBytes = HeapBytesInUse();
  return counts;
}

}  // namespace fuzz
