/*
 * Loads a library and fills a table of function pointers from its export names. ExportSlots pairs
 * each name with the address of one table member, and Load writes the resolved addresses through
 * those pairs. The filled table becomes the loader's own only after the last name resolved, and
 * Unload clears it together with the module handle.
 */
#include "host/ModuleLoader.h"

namespace host {

std::vector<ExportSlot> ExportSlots(QvdllExports& e) {
  // The members have different function types, so their addresses are cast to one pointer type
  // that a single loop can fill. The slots point into e, which must outlive the returned vector.
  auto slot = [](auto& member) { return reinterpret_cast<FARPROC*>(&member); };
  return {
      {"QVDLLCaptureEndoSeriesFrom", slot(e.CaptureEndoSeriesFrom)},
      {"QVDLLCaptureImages", slot(e.CaptureImages)},
      {"QVDLLCaptureImagesEX", slot(e.CaptureImagesEX)},
      {"QVDLLCaptureImagesInto", slot(e.CaptureImagesInto)},
      {"QVDLLDisplayOptions", slot(e.DisplayOptions)},
      {"QVDLLGetDescription", slot(e.GetDescription)},
      {"QVDLLGetDescriptiveName", slot(e.GetDescriptiveName)},
      {"QVDLLGetErrorMessage", slot(e.GetErrorMessage)},
      {"QVDLLGetExendedVersionInformation", slot(e.GetExendedVersionInformation)},
      {"QVDLLGetNextImage", slot(e.GetNextImage)},
      {"QVDLLGetNumberOfCapturedImages", slot(e.GetNumberOfCapturedImages)},
      {"QVDLLGetSupportedClassUIDs", slot(e.GetSupportedClassUIDs)},
      {"QVDLLGetSupportedModalities", slot(e.GetSupportedModalities)},
      {"QVDLLGetType", slot(e.GetType)},
      {"QVDLLGetTypeDescription", slot(e.GetTypeDescription)},
      {"QVDLLPurgeImages", slot(e.PurgeImages)},
      {"QVDLLSetAdvancedImageDisplayCallback", slot(e.SetAdvancedImageDisplayCallback)},
      {"QVDLLSetCreateDisplayImageCallback", slot(e.SetCreateDisplayImageCallback)},
      {"QVDLLSetImageExtensionDirectory", slot(e.SetImageExtensionDirectory)},
      {"QVDLLSetMainWindow", slot(e.SetMainWindow)},
      {"QVDLLSetSafetyCacheCallback", slot(e.SetSafetyCacheCallback)},
      {"QVDLLSetSafetyCacheDeleteCallback", slot(e.SetSafetyCacheDeleteCallback)},
      {"QVDLLSetSaveAsYouGoCallback", slot(e.SetSaveAsYouGoCallback)},
      {"QVDLLSetStorageDirectory", slot(e.SetStorageDirectory)},
      {"QVDLLSetTranslateCallback", slot(e.SetTranslateCallback)},
      {"QVDLLSupportsImageClassUID", slot(e.SupportsImageClassUID)},
      {"QVDLLSupportsModality", slot(e.SupportsModality)},
  };
}

bool ModuleLoader::Load(const std::string& path) {
  // The former module is released even if the new one then fails to load.
  Unload();
  m_error.clear();
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    m_error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  QvdllExports exports = {};
  std::string missing;
  for (const ExportSlot& s : ExportSlots(exports)) {
    *s.slot = GetProcAddress(module, s.name);
    // The loop goes on after a miss, so the error lists all the absent names at once, joined as
    // "A, B".
    if (!*s.slot) missing += (missing.empty() ? "" : ", ") + std::string(s.name);
  }
  if (!missing.empty()) {
    FreeLibrary(module);
    m_error = path + " lacks the exports " + missing;
    return false;
  }
  m_module = module;
  m_exports = exports;
  return true;
}

void ModuleLoader::Unload() {
  if (!m_module) return;
  FreeLibrary(m_module);
  m_module = nullptr;
  // The old addresses may point into unmapped memory after FreeLibrary, so they are reset to null.
  m_exports = {};
}

}  // namespace host
