// The module's entry point and its application object.
//
// Program-wide objects are constructed in the order of support/InitOrder.h, or
// need no order: constant-initialised, or built on first use.
#include "support/InitOrder.h"
#include "app/SevrinApp.h"

CSevrinApp theApp SEVRIN_INIT_ORDER(kInitOrderApplication);

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH) theApp.processTerminating = reserved != nullptr;
  return AfxDllMain(instance, reason, reserved);
}
