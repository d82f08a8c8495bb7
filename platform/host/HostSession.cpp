/*
 * Brings the extension up and down for one host and prints what its exports answer. Open loads the
 * module, creates the window and then hands over the window, translations, callbacks and folders;
 * Close releases the module and then the window. The getters share a two-call protocol, size first
 * and text second, which ReadString wraps. WriteReport calls straight through the export pointers,
 * so it needs a session whose Open returned true.
 */
#include "host/HostSession.h"

#include "host/HostCallbacks.h"
#include "host/HostDrain.h"
#include "host/TranslationTable.h"

#include <vector>

namespace host {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // GetModuleFileNameA returns the buffer size when the path was cut short and 0 when it failed.
  // Both give an empty string here, and so "." as the folder.
  std::string folder(path, n < MAX_PATH ? n : 0);
  size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

bool HostSession::Open(const HostSettings& settings) {
  Close();
  m_error.clear();
  TranslationTable table;
  // The translations are read before anything is loaded, so a bad file leaves nothing to undo.
  if (!settings.translationFile.empty() && !table.LoadFromFile(settings.translationFile, &m_error)) return false;
  if (!m_module.Load(settings.modulePath)) {
    m_error = m_module.Error();
    return false;
  }
  if (!m_window.Create("Sevrin Host")) {
    // The message is built before Unload, because FreeLibrary can replace the last error.
    m_error = "cannot create the host window (error " + std::to_string(GetLastError()) + ")";
    m_module.Unload();
    return false;
  }
  const std::string own = ProgramFolder();
  const std::string storage = settings.storageFolder.empty() ? own : settings.storageFolder;
  const std::string install = settings.installFolder.empty() ? own : settings.installFolder;

  const QvdllExports& api = m_module.Exports();
  api.SetMainWindow(m_window.Handle());
  UseTranslations(table);
  api.SetTranslateCallback(TranslateFromTable);
  api.SetSafetyCacheCallback(RecordSafetyCache);
  api.SetSafetyCacheDeleteCallback(RecordSafetyCacheDelete);
  api.SetAdvancedImageDisplayCallback(RecordAdvancedImageDisplay);
  api.SetCreateDisplayImageCallback(RecordCreateDisplayImage);
  api.SetSaveAsYouGoCallback(RecordSaveAsYouGo);
  api.SetImageExtensionDirectory(install.c_str());
  api.SetStorageDirectory(storage.c_str(), settings.storageName.c_str());
  return true;
}

void HostSession::Close() {
  // The module goes first, so any code it runs on unloading still finds the window it was given.
  m_module.Unload();
  m_window.Destroy();
}

std::string HostSession::ReadString(StringGetter getter) {
  UINT size = getter(nullptr, 0);
  if (size == 0) return {};
  std::vector<char> buffer(size, 0);
  getter(buffer.data(), size);
  // The size counts the terminator, so a size of 5 holds four characters. Writing the last byte
  // again keeps the string inside the buffer even when the getter filled all of it.
  buffer.back() = 0;
  return buffer.data();
}

void HostSession::WriteReport(std::ostream& out) const {
  const QvdllExports& api = Api();
  auto text = [&](const char* name, StringGetter getter) {
    UINT size = getter(nullptr, 0);
    out << name << ": " << Quoted(ReadString(getter)) << " (size " << size << ")\n";
  };
  // A query that fails may say why in the error message.
  auto why = [&](bool failed) {
    std::string reason = failed ? ErrorMessage() : std::string();
    if (!reason.empty()) out << "    error message: " << Quoted(reason) << "\n";
  };
  out << "QVDLLGetType: " << api.GetType() << "\n";
  text("QVDLLGetDescriptiveName", api.GetDescriptiveName);
  text("QVDLLGetTypeDescription", api.GetTypeDescription);
  text("QVDLLGetDescription", api.GetDescription);
  text("QVDLLGetExendedVersionInformation", api.GetExendedVersionInformation);
  text("QVDLLGetSupportedModalities", api.GetSupportedModalities);
  // A size of 1 is only the terminator, so 0 and 1 both mean an empty answer, and the error
  // message is then asked for.
  why(api.GetSupportedModalities(nullptr, 0) <= 1);
  text("QVDLLGetSupportedClassUIDs", api.GetSupportedClassUIDs);
  why(api.GetSupportedClassUIDs(nullptr, 0) <= 1);
  for (const char* code : {"IO", "CR", "MR"}) {
    BOOL yes = api.SupportsModality(code);
    out << "QVDLLSupportsModality(" << Quoted(code) << "): " << yes << "\n";
  }
  const char* intraOral = "1.2.840.10008.5.1.4.1.1.1.3";
  BOOL yes = api.SupportsImageClassUID(intraOral);
  out << "QVDLLSupportsImageClassUID(" << Quoted(intraOral) << "): " << yes << "\n";
  // Drained as a host does: the count, the next image until none is left, the purge.
  DrainResult drained = DrainCapturedImages(api, "", "");
  out << "QVDLLGetNumberOfCapturedImages: " << drained.reportedCount << "\n";
  out << "QVDLLGetNextImage: " << drained.received << " dataset(s), then an empty handle\n";
  out << "QVDLLPurgeImages\n";
  out << "QVDLLGetErrorMessage: " << Quoted(ErrorMessage()) << "\n";
}

}  // namespace host
