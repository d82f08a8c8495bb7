// What the capture's selection dialogs need around them in a test: the
// dialogs' background and the Bin folder's tooth definitions as the module
// registers and loads them, settings and tooth configuration at their
// defaults, and a folder of progression files of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgressionSlots.h"
#include "dental/KSPToothProgressionEntry.h"

struct ProgressionFile {
  std::string file;  // without the folder and extension
  std::string name;
  std::string description;
  std::vector<_KSPToothProgressionEntry> entries;
};

class SelectionDialogTest : public testing::Test {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Writes <folder>\<file>.Progression; the full path.
  std::string Write(const ProgressionFile& progression);
  // A file with the extension that no reader accepts.
  std::string WriteUnreadable(const std::string& file);
  std::string Folder() const { return m_folder; }

private:
  std::string m_folder;
  std::vector<std::string> m_files;
  std::unique_ptr<ProgressionFolderScope> m_scope;
};

// An entry of one single shot of the teeth.
_KSPToothProgressionEntry TeethEntry(std::uint64_t permanent, std::uint64_t deciduous, std::uint32_t flags = 0);
