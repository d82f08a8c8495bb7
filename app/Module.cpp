// The module's entry point and its program-wide objects.
//
// The objects below are constructed in this order when the module is loaded,
// and destroyed in reverse order after ExitInstance. Program-wide objects of
// other files need no order: they are constant-initialised or built on first use.
#include "app/SevrinApp.h"

CSevrinApp theApp;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return AfxDllMain(instance, reason, reserved);
}
