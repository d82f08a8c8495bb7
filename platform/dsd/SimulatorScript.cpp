/*
 * Turns the script text into a SimulatorScript. SplitEntries cuts the text and resolves the
 * escapes, then ParseSimulatorScript divides each entry at its first '=' and stores the value over
 * the default, so a later entry for the same key wins. Nothing is reported as an error: an entry
 * without '=' is skipped and a value that is no number counts as 0.
 */
#include "dsd/SimulatorScript.h"

#include <cstdlib>
#include <vector>

namespace dsd {

namespace {

// "info=a\;b;seed=7" gives "info=a;b" and "seed=7". A backslash before any other character is
// kept, and carriage returns are dropped so that CRLF text parses alike.
std::vector<std::string> SplitEntries(const std::string& text) {
  // Starts with one empty entry so that back() is valid from the first character.
  std::vector<std::string> entries(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ';' || text[i + 1] == 'n')) {
      entries.back() += text[i + 1] == ';' ? ';' : '\n';
      ++i;
    } else if (c == ';' || c == '\n') {
      entries.emplace_back();
    } else if (c != '\r') {
      entries.back() += c;
    }
  }
  return entries;
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  // Blank text must leave here, as substr throws when it starts at npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Base 0 accepts prefixes: "0x10" is 16 and "010" is octal 8.
long long Number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 0); }

}  // namespace

// The names are matched exactly: "fail.activate=11" is stored under "activate" and makes Activate
// answer 11 without queuing a scan.
int32_t SimulatorScript::CodeFor(const std::string& method) const {
  auto found = failures.find(method);
  return found == failures.end() ? 1 : found->second;
}

SimulatorScript ParseSimulatorScript(const std::string& text) {
  SimulatorScript script;
  for (const std::string& entry : SplitEntries(text)) {
    size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trim(entry.substr(0, equals));
    // Kept untrimmed for info and description, where blanks belong to the text; the other keys use
    // the trimmed form.
    std::string value = entry.substr(equals + 1);
    std::string trimmed = Trim(value);
    if (key == "plate") script.plateDelayMs = static_cast<int>(Number(trimmed));
    else if (key == "next") script.nextPlateDelayMs = static_cast<int>(Number(trimmed));
    else if (key == "plates") script.plateCount = static_cast<int>(Number(trimmed));
    else if (key == "disconnect") script.disconnectDelayMs = static_cast<int>(Number(trimmed));
    else if (key == "reconnect") script.reconnectDelayMs = static_cast<int>(Number(trimmed));
    else if (key == "scan") script.scanDelayMs = static_cast<int>(Number(trimmed));
    else if (key == "width") script.width = static_cast<int>(Number(trimmed));
    else if (key == "height") script.height = static_cast<int>(Number(trimmed));
    else if (key == "bits") script.bits = static_cast<int>(Number(trimmed));
    else if (key == "pixelh") script.pixelH = trimmed;
    else if (key == "pixelv") script.pixelV = trimmed;
    else if (key == "format") {
      // A separate flag, because 0 is also a word the script may ask for.
      script.hasFormatWord = true;
      script.formatWord = static_cast<uint32_t>(Number(trimmed));
    } else if (key == "reportwidth") script.reportWidth = trimmed;
    else if (key == "reportheight") script.reportHeight = trimmed;
    else if (key == "info") {
      script.hasInfo = true;
      script.info = value;
    } else if (key == "filebytes") script.fileBytes = Number(trimmed);
    else if (key == "bmp") script.corruptBmp = trimmed == "corrupt";
    else if (key == "result") script.scanResult = static_cast<int32_t>(Number(trimmed));
    else if (key.rfind("fail.", 0) == 0) script.failures[key.substr(5)] = static_cast<int32_t>(Number(trimmed));
    else if (key == "version") script.version = static_cast<uint32_t>(Number(trimmed));
    else if (key == "description") script.description = value;
    else if (key == "seed") script.seed = static_cast<uint32_t>(Number(trimmed));
  }
  return script;
}

}  // namespace dsd
