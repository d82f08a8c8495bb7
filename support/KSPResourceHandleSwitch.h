// Makes a module's resources current for a scope, so that dialog templates,
// bitmaps and cursors of an exported call load from this module.
#pragma once

#include <windows.h>

#include "framework/ModuleState.h"

class CKSPResourceHandleSwitch {
public:
  explicit CKSPResourceHandleSwitch(HINSTANCE resources);
  ~CKSPResourceHandleSwitch();
  CKSPResourceHandleSwitch(const CKSPResourceHandleSwitch&) = delete;
  CKSPResourceHandleSwitch& operator=(const CKSPResourceHandleSwitch&) = delete;

private:
  // The state switched, so the handle goes back there even if the scope
  // ends under another current state.
  AFX_MODULE_STATE* m_state;
  HINSTANCE m_saved;
};
