/*
 * Prepares the global state the selection dialog tests depend on and writes progression files for
 * them. The suite setup supplies a background and the teeth definitions; each test then starts
 * from reset settings and a temporary folder of its own, which a ProgressionFolderScope receives.
 * Write and WriteUnreadable note every file they make, and TearDown deletes those files and the
 * folder.
 */
#include "SelectionDialogFixture.h"

#include <cstdio>

#include "app/AppSettings.h"
#include "app/ConfigurationTEETHDEF.h"
#include "dental/TeethDefinitionSet.h"
#include "support/KSPBackground.h"
#include "support/KSPBackgroundBitmapManager.h"

namespace {

void Append(std::vector<unsigned char>& bytes, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  bytes.insert(bytes.end(), p, p + size);
}

void AppendU32(std::vector<unsigned char>& bytes, std::uint32_t value) { Append(bytes, &value, sizeof value); }

void AppendText(std::vector<unsigned char>& bytes, const std::string& text) {
  // The byte count comes first and no terminator follows: "ab" is stored as 2, 0, 0, 0, 'a', 'b'.
  AppendU32(bytes, static_cast<std::uint32_t>(text.size()));
  Append(bytes, text.data(), text.size());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  // A failed assertion leaves only this function; the caller carries on and still returns its
  // path.
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace

_KSPToothProgressionEntry TeethEntry(std::uint64_t permanent, std::uint64_t deciduous, std::uint32_t flags) {
  _KSPToothProgressionEntry entry;
  entry.teeth.permanentMask = permanent;
  entry.teeth.deciduousMask = deciduous;
  entry.flags = flags;
  return entry;
}

void SelectionDialogTest::SetUpTestSuite() {
  // The manager outlives a suite, so the background is added only when an earlier suite hasn't
  // done so.
  if (!CKSPBackgroundBitmapManager::FindBackground(1, 0)) {
    CKSPBackground* background = CKSPBackgroundBitmapManager::AddBackground(1, 0);
    background->SetBitmap(136);
    background->SetTiled(false);
    background->SetColor(0xC0C0C0);
  }
  // Being static, the load runs once per process; later suites check the same stored result.
  static const bool loaded = TheTeethDefinitionSet.LoadFromFile(GetTeethDefinitionFilePath());
  ASSERT_TRUE(loaded);
}

void SelectionDialogTest::SetUp() {
  TheAppSettings.showLayouts = 1;
  TheAppSettings.progressionMRU.RemoveAll();
  TheAppSettings.selectProgressionDlgRect = {};
  TheAppSettings.selectTeethDlgRect = {};
  TeethConfiguration.m_teethSet = TeethSet{};
  TeethConfiguration.m_permanentShown = 1;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id keeps test processes that run at the same time out of each other's folder.
  m_folder = std::string(temp) + "SevrinSelection" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(m_folder.c_str(), nullptr);
  m_scope = std::make_unique<ProgressionFolderScope>(m_folder.c_str());
}

void SelectionDialogTest::TearDown() {
  // The scope ends while its folder still exists. The files go next, because RemoveDirectoryA
  // removes only an empty folder.
  m_scope.reset();
  for (const std::string& file : m_files) DeleteFileA(file.c_str());
  RemoveDirectoryA(m_folder.c_str());
}

std::string SelectionDialogTest::Write(const ProgressionFile& progression) {
  std::vector<unsigned char> bytes;
  // Two header values, the name, the description and the entry count precede the entries, in that
  // order.
  AppendU32(bytes, 0x29859BBD);
  AppendU32(bytes, 1);
  AppendText(bytes, progression.name);
  AppendText(bytes, progression.description);
  AppendU32(bytes, static_cast<std::uint32_t>(progression.entries.size()));
  // Entries are written as they lie in memory, padding included, so the file follows the layout of
  // the struct in this build.
  for (const _KSPToothProgressionEntry& entry : progression.entries) Append(bytes, &entry, sizeof entry);
  const std::string path = m_folder + "\\" + progression.file + ".Progression";
  WriteBytes(path, bytes);
  m_files.push_back(path);
  return path;
}

std::string SelectionDialogTest::WriteUnreadable(const std::string& file) {
  const std::string path = m_folder + "\\" + file + ".Progression";
  // Three bytes are fewer than the first 4-byte value that Write puts in a file, so not even that
  // can be read whole.
  WriteBytes(path, {1, 2, 3});
  m_files.push_back(path);
  return path;
}
