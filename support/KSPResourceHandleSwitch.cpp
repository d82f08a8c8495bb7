/*
 * Swaps the resource handle in the current module state on construction and restores the saved one
 * on destruction.
 */
#include "support/KSPResourceHandleSwitch.h"

CKSPResourceHandleSwitch::CKSPResourceHandleSwitch(HINSTANCE resources)
    : m_state(AfxGetModuleState()), m_saved(m_state->m_hCurrentResourceHandle) {
  m_state->m_hCurrentResourceHandle = resources;
}

CKSPResourceHandleSwitch::~CKSPResourceHandleSwitch() { m_state->m_hCurrentResourceHandle = m_saved; }
