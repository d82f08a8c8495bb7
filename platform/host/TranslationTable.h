// The host's translations: English literal to its translation.
#pragma once

#include <map>
#include <string>

namespace host {

class TranslationTable {
public:
  // One entry a line: the literal, a TAB, the translation. Empty lines and
  // lines starting with '#' are skipped; "\t", "\n" and "\\" stand for a TAB,
  // a line break and a backslash. Any other line is an error.
  bool LoadFromFile(const std::string& path, std::string* error);

  void Add(const std::string& literal, const std::string& translation) { m_entries[literal] = translation; }
  const std::string* Find(const std::string& literal) const;
  size_t Size() const { return m_entries.size(); }

private:
  std::map<std::string, std::string> m_entries;
};

}  // namespace host
