/*
 * Reads escaped pairs of literal and translation into a map and looks them up by exact literal.
 * LoadFromFile fills a fresh map and swaps it in at the end, so a bad line leaves the former
 * entries in place.
 */
#include "host/TranslationTable.h"

#include <fstream>

namespace host {

namespace {

bool Unescape(const std::string& in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      *out += in[i];
      continue;
    }
    // A lone backslash at the end has nothing to escape.
    if (++i == in.size()) return false;
    switch (in[i]) {
      case 't': *out += '\t'; break;
      case 'n': *out += '\n'; break;
      case '\\': *out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

bool TranslationTable::LoadFromFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  std::map<std::string, std::string> entries;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Binary mode keeps the carriage return of a CRLF line ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first raw TAB splits the line. The literal must not be empty, but the translation may
    // be.
    size_t tab = line.find('\t');
    std::string literal, translation;
    if (tab == std::string::npos || tab == 0 || !Unescape(line.substr(0, tab), &literal) ||
        !Unescape(line.substr(tab + 1), &translation)) {
      *error = path + ":" + std::to_string(number) + ": expected literal<TAB>translation";
      return false;
    }
    // A repeated literal keeps its last translation.
    entries[literal] = translation;
  }
  m_entries.swap(entries);
  return true;
}

const std::string* TranslationTable::Find(const std::string& literal) const {
  auto it = m_entries.find(literal);
  return it == m_entries.end() ? nullptr : &it->second;
}

}  // namespace host
