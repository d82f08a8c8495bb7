// Stand-in for the imaging program that loads the capture extension.
#include <windows.h>
#include <cstdio>

int main() {
  HMODULE module = LoadLibraryA("Sevrin.QVDLL");
  if (!module) {
    std::fprintf(stderr, "cannot load Sevrin.QVDLL (error %lu)\n", GetLastError());
    return 1;
  }
  using Getter = UINT(__stdcall*)(char*, UINT);
  auto name = reinterpret_cast<Getter>(GetProcAddress(module, "QVDLLGetDescriptiveName"));
  if (!name) {
    std::fprintf(stderr, "missing export QVDLLGetDescriptiveName\n");
    return 1;
  }
  char text[256] = {};
  name(text, sizeof text);
  std::printf("QVDLLGetDescriptiveName: %s\n", text);
  FreeLibrary(module);
  return 0;
}
