// The settings file, byte for byte, and what a damaged one loads as.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SettingsBytes.h"
#include "app/AppSettings.h"
#include "common/ScratchFolder.h"
#include "support/KSPPaths.h"
#include "support/Translator.h"

namespace {

// Fixture for the one global TheAppSettings. Its values outlive a test, so SetUp and TearDown both
// put the defaults back. In between, the record points at this test's own folder under the name
// "Clinic".
class SettingsFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The reset has to come first: it leaves storageFolder and storageName pointing at its own
    // temporary file, and the two lines after it aim them at this test's folder.
    ResetToDefaults();
    TheAppSettings.storageFolder = folder.Path().c_str();
    TheAppSettings.storageName = "Clinic";
  }
  void TearDown() override {
    ResetToDefaults();
    // With an empty folder Save fails instead of writing, so nothing after this test can save into
    // the folder it used.
    TheAppSettings.storageFolder.Empty();
    TheAppSettings.storageName.Empty();
  }
  // Goes through Load because that is the way the record is filled, and the file must really
  // exist, since Load keeps the current values when it can open nothing. On return the record
  // still names this local folder and "d", so a caller that goes on to save or load must set both
  // members again.
  static void ResetToDefaults() {
    // A file of the defaults, read back, is the default record.
    ScratchFolder defaults;
    // The file name is the storage name followed by a fixed ending, so the "d" set below leads to
    // exactly this file.
    std::string path = defaults.File("d_Sevrin_QVDLL.DAT");
    ScratchFolder::Write(path, Join(DefaultFields()));
    TheAppSettings.storageFolder = defaults.Path().c_str();
    TheAppSettings.storageName = "d";
    TheAppSettings.Load();
  }
  std::string FilePath() const { return folder.File("Clinic_Sevrin_QVDLL.DAT"); }
  Bytes SavedBytes() {
    // A failed save is recorded but does not stop the helper, so the caller then compares whatever
    // bytes the file held before.
    EXPECT_TRUE(TheAppSettings.Save());
    return ScratchFolder::Read(FilePath());
  }
  ScratchFolder folder;
};

TEST_F(SettingsFileTest, FileNameFromTheStorageFolderAndName) {
  EXPECT_EQ(TheAppSettings.GetFileName(), CString(FilePath().c_str()));
}

TEST_F(SettingsFileTest, DefaultsMakeThe388ByteFile) {
  Bytes saved = SavedBytes();
  // The length is pinned apart from the content, so a field added both to DefaultFields and to
  // Save still shows up here.
  EXPECT_EQ(saved.size(), 388u);
  EXPECT_EQ(saved, Join(DefaultFields()));
}

TEST_F(SettingsFileTest, EveryFieldLoadsAndIsWrittenBackByteForByte) {
  Bytes fixture = Join(SampleFields());
  ScratchFolder::Write(FilePath(), fixture);
  TheAppSettings.Load();
  const AppSettings& s = TheAppSettings;
  EXPECT_EQ(s.selectTeethDlgRect.right, 300);
  EXPECT_EQ(s.reservedRect2.left, -5);
  EXPECT_EQ(s.scannerWindowRect.bottom, 800);
  EXPECT_EQ(s.legacyTeethSet.chartType, 3u);
  // Bits 31 and 0 of a 64-bit mask. Read through a signed 32-bit value it would come back as
  // 0xFFFFFFFF80000001.
  EXPECT_EQ(s.legacyTeethSet.permanentMask, 0x80000001ull);
  EXPECT_EQ(s.legacyTeethSet.deciduousNumbering, 2u);
  EXPECT_EQ(s.permanentShown, 0u);
  EXPECT_EQ(s.playAudibleIndicators, 0u);
  EXPECT_EQ(s.ioCaptureMotif, 2);
  ASSERT_EQ(s.progressionMRU.GetCount(), 2);
  EXPECT_EQ(s.progressionMRU.GetEntry(1), "Full mouth");
  EXPECT_EQ(s.progressionCaptureDlgRect.top, 42);
  EXPECT_EQ(s.captureDepth, 1u);
  EXPECT_EQ(s.modalities.GetCount(), 3);
  EXPECT_EQ(s.modalities.IsModalityEnabled("CR"), 0u);  // a disabled CR stays disabled
  // The flag is kept as the number in the file, 7 and not 1; otherwise the byte comparison at the
  // end could not hold.
  EXPECT_EQ(s.modalities.IsModalityEnabled("IO"), 7u);
  EXPECT_EQ(s.filtersDialogOption, 0u);
  EXPECT_EQ(s.reservedRect3.right, 53);
  EXPECT_EQ(s.deviceShared, 0u);
  EXPECT_EQ(s.showPreview, 1u);
  EXPECT_EQ(s.previewSeconds, 9u);
  EXPECT_EQ(s.saveAsYouGo, 1u);
  // Saves over the file just loaded. The checks above name single members, and this comparison
  // covers the remaining bytes.
  EXPECT_EQ(SavedBytes(), fixture);
}

// "whole" counts the fields that lie complete in the cut file, and "boundary" is the offset where
// the next one starts. With whole 3 and extra 1 the file holds fields 0 to 2 and one byte of field
// 3, so a save must give the sample's fields 0 to 2 and the defaults from 3 to 24. This needs
// fields longer than 3 bytes, or an extra of 3 would complete one.
TEST_F(SettingsFileTest, TruncatedFilesKeepWhatWasWholeAndDefaultTheRest) {
  std::vector<Bytes> sample = SampleFields(), defaults = DefaultFields();
  Bytes fixture = Join(sample);
  size_t boundary = 0;
  for (size_t whole = 0; whole <= 25; ++whole) {
    // At the boundary and a little inside the next field.
    for (size_t extra : {0, 1, 3}) {
      size_t length = boundary + extra;
      // With all 25 fields whole only extra 0 is left, the undamaged file. The other end, whole 0
      // with extra 0, is an empty file and gives nothing but defaults.
      if (length > fixture.size() || (whole == 25 && extra)) continue;
      SCOPED_TRACE("length " + std::to_string(length));
      ScratchFolder::Write(FilePath(), Bytes(fixture.begin(), fixture.begin() + length));
      TheAppSettings.Load();
      EXPECT_EQ(SavedBytes(), Join(sample, 0, whole) + Join(defaults, whole, 25));
      // Without the reset, a sample value left from this round could pass for one loaded in the
      // next. The reset also moves folder and name away, so both are set again.
      ResetToDefaults();
      TheAppSettings.storageFolder = folder.Path().c_str();
      TheAppSettings.storageName = "Clinic";
    }
    // The last field has index 24; the guard keeps the final round from reading past the vector.
    if (whole < 25) boundary += sample[whole].size();
  }
}

TEST_F(SettingsFileTest, ShortFileOfHundredBytes) {
  Bytes fixture = Join(SampleFields());
  ScratchFolder::Write(FilePath(), Bytes(fixture.begin(), fixture.begin() + 100));
  TheAppSettings.Load();
  // The cut at 100 bytes lies behind this rectangle, so it keeps the sample's value.
  EXPECT_EQ(TheAppSettings.scannerWindowRect.right, 900);
  EXPECT_EQ(TheAppSettings.legacyTeethSet.cbSize, 40u);
  // The tooth record is not taken in part: chartType is the default 0, not the sample's 3, and the
  // fields after it are defaults too.
  EXPECT_EQ(TheAppSettings.legacyTeethSet.chartType, 0u);
  EXPECT_EQ(TheAppSettings.permanentShown, 1u);
  EXPECT_EQ(TheAppSettings.ioCaptureMotif, -1);
  EXPECT_EQ(TheAppSettings.previewSeconds, 4u);
  EXPECT_TRUE(TheAppSettings.modalities.IsCREnabled());
}

TEST_F(SettingsFileTest, DamagedListsGiveDefaultsFromThereOn) {
  std::vector<Bytes> sample = SampleFields(), defaults = DefaultFields();
  std::string code64(64, 'M');
  // "expectedField" is what a save writes in place of the damaged bytes. "stops" tells whether the
  // fields behind it are lost as well.
  struct Case { const char* what; size_t field; Bytes bytes; Bytes expectedField; bool stops; };
  // Field 12 is the recently used list and field 15 the modality list. A string of 65,536 bytes,
  // or a count the data cannot fill, ends the reading there. A list that is readable but odd is
  // put right and reading goes on: a count of 0 is saved as one enabled CR, and a code of 64
  // characters comes back with 63, leaving room for the terminator.
  const Case cases[] = {
      {"MRU string of 65,536 bytes", 12, U32(1) + U32(0x10000) + Bytes(0x10000, 'x'), defaults[12], true},
      {"MRU count far beyond the data", 12, U32(0x7FFFFFFF) + Str("one"), defaults[12], true},
      {"modality count far beyond the data", 15, U32(0xFFFFFFFF) + Modality("PX", 1), defaults[15], true},
      {"modality count 0 takes CR", 15, U32(0), U32(1) + Modality("CR", 1), false},
      {"only IO: CR joins, enabled", 15, U32(1) + Modality("IO", 1), U32(2) + Modality("IO", 1) + Modality("CR", 1), false},
      {"64-byte code, no terminator", 15, U32(2) + Modality(code64.c_str(), 1) + Modality("CR", 1),
       U32(2) + Modality(code64.substr(0, 63).c_str(), 1) + Modality("CR", 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Bytes> fields = sample;
    // One field is replaced and the others stay as in the sample, so a default found behind it can
    // only come from the reader giving up.
    fields[c.field] = c.bytes;
    ScratchFolder::Write(FilePath(), Join(fields));
    TheAppSettings.Load();
    // A list that fails leaves nothing after it readable.
    Bytes expected = Join(sample, 0, c.field) + c.expectedField +
                     (c.stops ? Join(defaults, c.field + 1, 25) : Join(sample, c.field + 1, 25));
    EXPECT_EQ(SavedBytes(), expected);
    ResetToDefaults();
    TheAppSettings.storageFolder = folder.Path().c_str();
    TheAppSettings.storageName = "Clinic";
  }
}

TEST_F(SettingsFileTest, AFileThatCannotBeOpenedKeepsTheValues) {
  // 7 differs from the default of 4, so a load that fell back to defaults would be noticed.
  TheAppSettings.previewSeconds = 7;
  TheAppSettings.Load();  // no file at all
  EXPECT_EQ(TheAppSettings.previewSeconds, 7u);
  EXPECT_EQ(TheAppSettings.modalities.GetCount(), 2);
  ScratchFolder::Write(FilePath(), Join(DefaultFields()));
  // Share mode 0 refuses every other open while the handle lives. The file is present and valid
  // with 4 in it, yet Load cannot read it and the 7 stays.
  HANDLE held = CreateFileA(FilePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TheAppSettings.Load();
  CloseHandle(held);
  EXPECT_EQ(TheAppSettings.previewSeconds, 7u);
}

TEST_F(SettingsFileTest, FailedSavesLeaveTheLastGoodFile) {
  Bytes good = Join(SampleFields());
  ScratchFolder::Write(FilePath(), good);
  TheAppSettings.Load();
  // An entry the reader could never take back fails the write half way.
  TheAppSettings.progressionMRU.Add(std::string(0x10000, 'p').c_str());
  EXPECT_FALSE(TheAppSettings.Save());
  EXPECT_EQ(GetLastErrorText(), CString(("Unable to save the file '" + FilePath() + "'.").c_str()));
  EXPECT_EQ(ScratchFolder::Read(FilePath()), good);
  // The folder holds the settings file alone, so the broken-off write left no partial file beside
  // it.
  EXPECT_EQ(folder.List().size(), 1u);

  // The oversized entry goes first, so the next failure can only come from the open handle.
  TheAppSettings.progressionMRU.Remove(std::string(0x10000, 'p').c_str());
  HANDLE held = CreateFileA(FilePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(TheAppSettings.Save());
  CloseHandle(held);
  EXPECT_EQ(ScratchFolder::Read(FilePath()), good);
  // The same record saves once the handle is closed, which shows that a failed save does not block
  // later ones.
  EXPECT_TRUE(TheAppSettings.Save());

  TheAppSettings.storageFolder.Empty();
  EXPECT_FALSE(TheAppSettings.Save());  // never at the root of the drive
  // The last good save wrote 9, so a 6 that survives Load shows that no file was read with the
  // folder empty.
  TheAppSettings.previewSeconds = 6;
  TheAppSettings.Load();
  EXPECT_EQ(TheAppSettings.previewSeconds, 6u);
}

TEST(ModulePaths, FilesBesideTheModule) {
  char own[1024] = {};
  GetModuleFileNameA(nullptr, own, sizeof own);
  std::string folder(own);
  // Cut at the last backslash, leaving the program's folder without a trailing separator.
  folder.resize(folder.rfind('\\'));
  EXPECT_EQ(GetTeethDefinitionFilePath(), CString((folder + "\\Bin\\KSP_TeethDefinition.TDF").c_str()));
  EXPECT_EQ(GetBodyChartDefinitionFilePath(), CString((folder + "\\Bin\\KSP_BodyChartDefinition.TDF").c_str()));
  EXPECT_EQ(GetBinFolderPath(), CString((folder + "\\Bin").c_str()));
  char computer[256] = {};
  DWORD size = sizeof computer;
  GetComputerNameA(computer, &size);
  std::string filters = folder + "\\Filters";
  // Must be asked before GetFilterListFilePath, because that call creates the folder.
  bool existed = FolderExists(filters.c_str());
  EXPECT_EQ(GetFilterListFilePath(), CString((filters + "\\" + computer + "_FILTER_Sevrin_QVDLL.DAT").c_str()));
  EXPECT_TRUE(FolderExists(filters.c_str()));  // made when missing
  // Removed only if this test caused it to be made; RemoveDirectoryA also refuses a folder that
  // has something in it.
  if (!existed) RemoveDirectoryA(filters.c_str());
}

}  // namespace
