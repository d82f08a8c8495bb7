// OLE start-up for the module, tracked per thread as the class library does.
#pragma once

#include <windows.h>

// OleInitialize on the calling thread; TRUE when OLE is usable on it.
BOOL AfxOleInit();
// Lets windows of this module host ActiveX controls (CWnd::CreateControl).
void AfxEnableControlContainer();
// Whether AfxOleInit succeeded on the calling thread.
bool AfxOleIsInitialized();

namespace afx {
// Undoes AfxOleInit when the module is unloaded on the thread that did it.
void OleTermForUnload();
}  // namespace afx
