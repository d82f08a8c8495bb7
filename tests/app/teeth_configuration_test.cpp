// The tooth configuration file and its fallbacks to the settings record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/ConfigurationTEETHDEF.h"
#include "common/ScratchFolder.h"
#include "support/WorkstationIdentity.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Lowest byte first, independent of the compiler's layout: 0x12345 becomes 45 23 01 00.
Bytes U32(uint32_t v) { return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)}; }
// The low half goes first, so 0x8000000000000001 starts with 01 and ends with 80.
Bytes U64(uint64_t v) { Bytes b = U32(uint32_t(v)), h = U32(uint32_t(v >> 32)); b.insert(b.end(), h.begin(), h.end()); return b; }
Bytes operator+(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
// Builds the 40-byte tooth record, whose first word is its own size. The two padding words put the
// 64-bit masks at offsets 16 and 32. They can be set to show what happens to stray bytes there.
Bytes Teeth(uint32_t chart, uint32_t pn, uint64_t pm, uint32_t dn, uint64_t dm, uint32_t pad = 0) {
  return U32(40) + U32(chart) + U32(pn) + U32(pad) + U64(pm) + U32(dn) + U32(pad) + U64(dm);
}

// The configuration of a folder of the test's own.
class TestConfiguration : public CConfigurationTEETHDEF {
public:
  explicit TestConfiguration(std::string path) : m_path(std::move(path)) {}
  // Loading and saving ask for the name through this virtual method, so the override alone moves
  // them into the scratch folder.
  CString GetFileName() const override { return m_path.c_str(); }

private:
  std::string m_path;
};

// The configuration falls back to the global settings record, so the fixture fills that with
// recognisable values, above all chart type 2 and deciduous mask 0xF0, and restores the old ones
// afterwards.
class TeethConfigurationTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved = TheAppSettings.legacyTeethSet;
    savedShown = TheAppSettings.permanentShown;
    TheAppSettings.legacyTeethSet = TeethSet(2, 1, 0x0F, 3, 0xF0);
    TheAppSettings.permanentShown = 0;
  }
  void TearDown() override {
    TheAppSettings.legacyTeethSet = saved;
    TheAppSettings.permanentShown = savedShown;
  }
  std::string Path() const { return folder.File("ConfigurationTEETHDEF.DAT"); }
  ScratchFolder folder;
  TeethSet saved;
  UINT savedShown = 1;
};

TEST_F(TeethConfigurationTest, FileNameInTheHostProgramFolder) {
  EXPECT_EQ(TeethConfiguration.GetFileName(), GetHostProgramFolder() + "\\ConfigurationTEETHDEF.DAT");
}

TEST_F(TeethConfigurationTest, FullFileLoadsAndIsWrittenBackByteForByte) {
  // 40 bytes of teeth and a 4-byte flag make 44. The permanent mask has bits 63 and 0 set, so
  // losing either half would show.
  Bytes fixture = Teeth(3, 2, 0x8000000000000001ull, 1, 0x12345ull) + U32(0);
  ASSERT_EQ(fixture.size(), kTeethConfigurationFileSize);
  ScratchFolder::Write(Path(), fixture);
  TestConfiguration config(Path());
  ASSERT_TRUE(config.ReloadIfChanged());
  EXPECT_EQ(config.m_teethSet.chartType, 3u);
  EXPECT_EQ(config.m_teethSet.permanentMask, 0x8000000000000001ull);
  EXPECT_EQ(config.m_teethSet.deciduousMask, 0x12345ull);
  EXPECT_EQ(config.m_permanentShown, 0u);
  EXPECT_TRUE(config.SaveIfChanged());  // unchanged: nothing written
  // Emptied behind the object's back, so the bytes read later can only come from the next save.
  ScratchFolder::Write(Path(), {});
  config.m_permanentShown = 1;
  // The value it already has; the flag set above is the only real change and is enough to write
  // the whole file.
  config.m_teethSet.permanentMask = 0x8000000000000001ull;
  ASSERT_TRUE(config.SaveIfChanged());
  EXPECT_EQ(ScratchFolder::Read(Path()), Teeth(3, 2, 0x8000000000000001ull, 1, 0x12345ull) + U32(1));
}

TEST_F(TeethConfigurationTest, ShortFilesFallBackToTheSettingsRecord) {
  struct Case { const char* what; Bytes bytes; uint32_t chart; uint32_t shown; };
  // The teeth and the flag fall back separately. At 40 bytes the teeth are whole and only the flag
  // comes from the settings. At 39 both do. At 42 the flag has two of its four bytes, 1 and 0, and
  // is still taken as 0 from the settings.
  const Case cases[] = {
      {"exactly 40 bytes", Teeth(4, 0, 1, 0, 2), 4, 0},
      {"39 bytes", Bytes(39, 1), 2, 0},
      {"42 bytes", Teeth(1, 0, 0, 0, 0) + Bytes{1, 0}, 1, 0},
      {"empty", Bytes{}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder::Write(Path(), c.bytes);
    TestConfiguration config(Path());
    EXPECT_TRUE(config.Load());
    EXPECT_EQ(config.m_teethSet.chartType, c.chart);
    EXPECT_EQ(config.m_permanentShown, c.shown);
    // Chart type 2 appears only in the fallback, so these are the cases where the other members
    // must come from there too.
    if (c.chart == 2) {
      EXPECT_EQ(config.m_teethSet.deciduousMask, 0xF0ull);
    }
    // Nothing is written back until a value changes.
    EXPECT_TRUE(config.SaveIfChanged());
    EXPECT_EQ(ScratchFolder::Read(Path()), c.bytes);
  }
}

TEST_F(TeethConfigurationTest, MissingFileLoadsFromTheSettingsAndIsReadAgainLater) {
  TestConfiguration config(Path());
  // A missing file counts as a successful load from the settings, and it is not created by being
  // looked for.
  EXPECT_TRUE(config.ReloadIfChanged());
  EXPECT_EQ(config.m_teethSet.permanentNumbering, 1u);
  EXPECT_FALSE(ScratchFolder::Exists(Path()));
  ScratchFolder::Write(Path(), Teeth(1, 0, 0, 0, 0) + U32(1));
  // The earlier fallback does not settle the matter: once the file appears, it is read.
  EXPECT_TRUE(config.ReloadIfChanged());
  EXPECT_EQ(config.m_teethSet.chartType, 1u);
  EXPECT_EQ(config.m_permanentShown, 1u);
}

TEST_F(TeethConfigurationTest, ChangesThatCountAndPaddingThatDoesNotStick) {
  ScratchFolder::Write(Path(), Teeth(0, 0, 0, 0, 0, 0xDEADBEEF) + U32(1));
  TestConfiguration config(Path());
  ASSERT_TRUE(config.Load());
  EXPECT_EQ(config.m_teethSet.permanentPadding, 0u);  // stray bytes from the file are dropped
  EXPECT_TRUE(config.SaveIfChanged());
  // The padding was cleared on loading, but that is no change to save, so the file keeps its stray
  // bytes until a real change rewrites it.
  EXPECT_EQ(ScratchFolder::Read(Path()), Teeth(0, 0, 0, 0, 0, 0xDEADBEEF) + U32(1));

  config.m_permanentShown = 0;  // only the dentition shown
  ASSERT_TRUE(config.SaveIfChanged());
  EXPECT_EQ(ScratchFolder::Read(Path()), Teeth(0, 0, 0, 0, 0) + U32(0));

  config.m_teethSet.deciduousPadding = 1;  // the padding words count too, and are written as 0
  ScratchFolder::Write(Path(), {});
  ASSERT_TRUE(config.SaveIfChanged());
  EXPECT_EQ(ScratchFolder::Read(Path()), Teeth(0, 0, 0, 0, 0) + U32(0));
}

TEST_F(TeethConfigurationTest, AFailedSaveIsTriedAgain) {
  ScratchFolder::Write(Path(), Teeth(0, 0, 0, 0, 0) + U32(1));
  TestConfiguration config(Path());
  ASSERT_TRUE(config.Load());
  config.m_teethSet.chartType = 3;
  // Share mode 0 keeps the save from replacing the file while the handle is open.
  HANDLE held = CreateFileA(Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(config.SaveIfChanged());
  CloseHandle(held);
  // The remembered state must stay at what the file holds. Had it moved to 3, the next
  // SaveIfChanged would see no difference and the change would be lost.
  EXPECT_EQ(config.m_savedTeethSet.chartType, 0u);
  EXPECT_EQ(ScratchFolder::Read(Path()), Teeth(0, 0, 0, 0, 0) + U32(1));
  EXPECT_TRUE(config.SaveIfChanged());
  EXPECT_EQ(ScratchFolder::Read(Path()), Teeth(3, 0, 0, 0, 0) + U32(1));
  // Our own save is not read back as another writer's change.
  config.m_teethSet.permanentMask = 0xFF;
  // The mask 0xFF is not saved yet. Reading the file again here would put back 0.
  EXPECT_TRUE(config.ReloadIfChanged());
  EXPECT_EQ(config.m_teethSet.permanentMask, 0xFFull);
}

TEST_F(TeethConfigurationTest, ALockedFileIsNotReplacedByDefaults) {
  ScratchFolder::Write(Path(), Teeth(4, 0, 0, 0, 0) + U32(1));
  TestConfiguration config(Path());
  // Three values tell the outcomes apart: 1 is untouched, 2 would be the fallback and 4 is the
  // file.
  config.m_teethSet.chartType = 1;
  HANDLE held = CreateFileA(Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(config.ReloadIfChanged());
  CloseHandle(held);
  EXPECT_EQ(config.m_teethSet.chartType, 1u);
  // The failed attempt is not remembered as a reading of this file, so the next call loads it
  // although it has not changed since.
  EXPECT_TRUE(config.ReloadIfChanged());
  EXPECT_EQ(config.m_teethSet.chartType, 4u);
}

}  // namespace
