// Loads a capture extension and resolves its exports by name, as a host does.
#pragma once

#include "host/QvdllExports.h"

#include <string>

namespace host {

class ModuleLoader {
public:
  ModuleLoader() = default;
  ~ModuleLoader() { Unload(); }
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;

  // All or nothing: when the file does not load or any export is missing,
  // nothing stays loaded and Error() names what went wrong.
  bool Load(const std::string& path);
  void Unload();

  bool IsLoaded() const { return m_module != nullptr; }
  HMODULE Handle() const { return m_module; }
  const QvdllExports& Exports() const { return m_exports; }
  const std::string& Error() const { return m_error; }

private:
  HMODULE m_module = nullptr;
  QvdllExports m_exports = {};
  std::string m_error;
};

}  // namespace host
