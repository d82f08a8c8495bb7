// A fresh folder under the temporary folder, removed with its content when
// the test ends.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

class ScratchFolder {
public:
  // CreateDirectoryA fails when the name exists, so success proves the folder is new and ends the
  // loop. After 1000 failures m_path stays empty.
  ScratchFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    // Shared by the objects of the process, so two folders made within one tick still get
    // different names.
    static LONG counter = 0;
    for (int attempt = 0; attempt < 1000 && m_path.empty(); ++attempt) {
      char name[MAX_PATH];
      std::snprintf(name, sizeof name, "%ssevrin_%lu_%lu_%ld", base, GetCurrentProcessId(), GetTickCount(),
                    InterlockedIncrement(&counter));
      if (CreateDirectoryA(name, nullptr)) m_path = name;
    }
  }
  ~ScratchFolder() { RemoveTree(m_path); }
  // Two objects with one path would each remove the folder, the first while the other still used
  // it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "\\" + name; }

  static void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // Nothing is reported when the file cannot be opened; an empty vector still makes an empty
    // file.
    if (!f) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  static std::vector<unsigned char> Read(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    // An unopened file and an empty one both give an empty vector; Exists tells a missing one
    // apart.
    if (!f) return bytes;
    unsigned char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    return bytes;
  }
  static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  // Names of the entries of the folder, "." and ".." left out.
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((m_path + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      std::string n = data.cFileName;
      if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
  }

private:
  static void RemoveTree(const std::string& path) {
    // An empty path would turn the pattern below into "\*", the root of the current drive.
    if (path.empty()) return;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string n = data.cFileName;
        // Following "." would recurse without end, and ".." would climb out of the folder.
        if (n == "." || n == "..") continue;
        std::string child = path + "\\" + n;
        // DeleteFileA refuses read-only files, so the attribute is cleared first.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
        else DeleteFileA(child.c_str());
      } while (FindNextFileA(find, &data));
      FindClose(find);
    }
    // Works only on an empty folder, hence the children first.
    RemoveDirectoryA(path.c_str());
  }

  std::string m_path;
};
