// One host session with the extension: load it, hand it the main window,
// folders and callbacks, and ask it what it is.
#pragma once

#include "host/HostWindow.h"
#include "host/ModuleLoader.h"

#include <ostream>
#include <string>

namespace host {

struct HostSettings {
  std::string modulePath = "Sevrin.QVDLL";
  std::string storageFolder;     // empty: the host's own folder
  std::string storageName = "SevrinHost";
  std::string installFolder;     // empty: the host's own folder
  std::string translationFile;   // empty: every text comes back as it is
};

class HostSession {
public:
  HostSession() = default;
  ~HostSession() { Close(); }
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  bool Open(const HostSettings& settings);
  void Close();

  const QvdllExports& Api() const { return m_module.Exports(); }
  HWND MainWindow() const { return m_window.Handle(); }
  const std::string& Error() const { return m_error; }

  // Asks for the length first, then fetches the whole text.
  static std::string ReadString(StringGetter getter);
  std::string ErrorMessage() const { return ReadString(Api().GetErrorMessage); }

  // Calls every export that answers without a capture and prints the answers.
  void WriteReport(std::ostream& out) const;

private:
  ModuleLoader m_module;
  HostWindow m_window;
  std::string m_error;
};

// The folder of the running program, without a trailing backslash.
std::string ProgramFolder();

}  // namespace host
