// Stand-in for the imaging program that loads the capture extension.
//
//   SevrinHost [--module <file>] [--storage <folder>] [--name <storage name>]
//              [--install <folder>] [--translations <file>] [--demo --out <folder>]
//
// Loads the module, sets it up as a host does and prints what it answers.
// With --demo the transcript is also written to <folder>\transcript.txt.
#include "host/HostSession.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: SevrinHost [--module <file>] [--storage <folder>] [--name <storage name>]\n"
               "                  [--install <folder>] [--translations <file>] [--demo --out <folder>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The transcript and the console get the same bytes.
  _setmode(_fileno(stdout), _O_BINARY);
  host::HostSettings settings;
  bool demo = false;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* target) {
      if (i + 1 >= argc) return false;
      *target = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--demo") demo = true;
    else if (arg == "--out") ok = value(&out);
    else if (arg == "--module") ok = value(&settings.modulePath);
    else if (arg == "--storage") ok = value(&settings.storageFolder);
    else if (arg == "--name") ok = value(&settings.storageName);
    else if (arg == "--install") ok = value(&settings.installFolder);
    else if (arg == "--translations") ok = value(&settings.translationFile);
    else ok = false;
    if (!ok) return Usage();
  }
  if (demo && out.empty()) return Usage();
  if (demo && settings.storageFolder.empty()) settings.storageFolder = out;

  host::HostSession session;
  if (!session.Open(settings)) {
    std::fprintf(stderr, "SevrinHost: %s\n", session.Error().c_str());
    return 1;
  }
  std::ostringstream report;
  report << "Loaded " << settings.modulePath << " and resolved its 27 exports.\n";
  session.WriteReport(report);
  session.Close();
  report << "Unloaded " << settings.modulePath << ".\n";
  std::cout << report.str();

  if (demo) {
    std::string path = out + "\\transcript.txt";
    std::ofstream file(path, std::ios::binary);
    file << report.str();
    if (!file.flush()) {
      std::fprintf(stderr, "SevrinHost: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
