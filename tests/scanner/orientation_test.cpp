// The turn of a capture by entry, tile, orientation map and teeth, checked
// on the phantom: its corner marker must end where the rule puts it.
#include <gtest/gtest.h>

#include "ScannerFixture.h"
#include "dental/KSPToothProgression.h"
#include "dental/KSPToothProgressionEntry.h"
#include "dental/ProgressionBytes.h"
#include "filters/FilterList.h"
#include "scanner/SensorOrientation.h"
#include "support/Translator.h"

namespace {

// Each case captures a phantom plate with a marker in its top-left corner and checks the corner
// where the marker ends. The turn comes from the tile if there is one, then from the entry, then
// from the orientation map, and from built-in tooth rules when no map loads. Teeth are passed as
// bit masks, with tooth 1 in bit 0 and tooth 32 in bit 31. The later tests call the angle rules
// directly. The loaded map is shared, so the test that loads the installed one clears it before
// and after.
constexpr uint64_t Tooth(int universalNumber) { return uint64_t{1} << (universalNumber - 1); }
// Deciduous teeth use a mask of their own, with A in bit 0 and T in bit 19.
constexpr uint64_t Letter(char letter) { return uint64_t{1} << (letter - 'A'); }

// Missing and Empty are different cases: a map that does not load leaves the choice to the tooth
// rules, while one that loads without entries gives 0 for every tooth.
enum class Map { Missing, Empty, LeftForTooth8, Installed };

struct Case {
  const char* name;
  // An entry whose orientation is 0 does not decide, so the map and the teeth are asked as if
  // there were no entry.
  int entry;  // -1 none
  int tile;   // -1 none
  Map map;
  uint64_t permanent;
  uint64_t deciduous;
  Corner marker;  // where the top-left marker of the plate ends
};

// The download adds a base angle of -90 to the angle chosen. So 90 leaves the marker at the top
// left, 180 becomes a quarter turn clockwise, 270 a half turn, and 0 a quarter turn
// counter-clockwise.
const Case kCases[] = {
    {"entry Right: no net turn", 4, -1, Map::Missing, 0, 0, Corner::TopLeft},
    {"entry Left: half turn", 3, -1, Map::Missing, 0, 0, Corner::BottomRight},
    {"entry Up: clockwise", 1, -1, Map::Missing, 0, 0, Corner::TopRight},
    {"entry Down: counter-clockwise", 2, -1, Map::Missing, 0, 0, Corner::BottomLeft},
    {"unknown orientation: counter-clockwise", 9, -1, Map::Missing, 0, 0, Corner::BottomLeft},
    {"the tile wins over the entry", 4, 2, Map::Missing, 0, 0, Corner::BottomLeft},
    {"a tile alone", -1, 4, Map::Missing, 0, 0, Corner::TopLeft},
    {"map says Left for tooth 8", 0, -1, Map::LeftForTooth8, Tooth(8), 0, Corner::BottomRight},
    {"map without the teeth: 0", 0, -1, Map::LeftForTooth8, Tooth(30), 0, Corner::BottomLeft},
    {"no map, teeth 8 and 9: 180", -1, -1, Map::Missing, Tooth(8) | Tooth(9), 0, Corner::TopRight},
    {"no map, teeth 24 and 25: 0", -1, -1, Map::Missing, Tooth(24) | Tooth(25), 0, Corner::BottomLeft},
    {"no map, tooth 1: 90", 0, -1, Map::Missing, Tooth(1), 0, Corner::TopLeft},
    {"no map, tooth 14: 270", -1, -1, Map::Missing, Tooth(14), 0, Corner::BottomRight},
    {"no map, deciduous T: 90", -1, -1, Map::Missing, 0, Letter('T'), Corner::TopLeft},
    {"no map, deciduous K: 270", -1, -1, Map::Missing, 0, Letter('K'), Corner::BottomRight},
    {"no map, deciduous E: 180", -1, -1, Map::Missing, 0, Letter('E'), Corner::TopRight},
    {"an empty map that loads: 0 for every tooth", -1, -1, Map::Empty, Tooth(1), 0, Corner::BottomLeft},
};

class Orientation : public ScannerTest, public ::testing::WithParamInterface<int> {};

// The missing file has its own name, which is never written, so it stays missing although all
// cases share one folder.
std::string MapFile(const ScratchFolder& folder, Map map) {
  const std::string path = folder.File(map == Map::Missing ? "missing.Progression" : "map.Progression");
  ProgressionBytes bytes;
  if (map == Map::Empty) bytes.Header(1, "map", "", 0);
  // The last header argument is the number of entries that follow.
  if (map == Map::LeftForTooth8) bytes.Header(1, "map", "", 1).Entry(MakeEntry(0, Tooth(8), 0, SensorOrientationLeft));
  if (map != Map::Missing) ScratchFolder::Write(path, bytes.Bytes());
  return path;
}

TEST_P(Orientation, TheMarkerEndsWhereTheRuleSays) {
  ActiveFilterList.RemoveAll();
  ScratchFolder folder;
  for (const Case& c : kCases) {
    // Held by pointer because the path is overridden only for some kinds of map; the override ends
    // with each round.
    std::unique_ptr<OrientationMapPathScope> map;
    if (c.map != Map::Installed) map = std::make_unique<OrientationMapPathScope>(MapFile(folder, c.map).c_str());
    _KSPToothProgressionEntry entry;
    // For -1 the cast yields a huge number, but the window then gets no entry and it is not used.
    entry.sensorOrientation = static_cast<uint32_t>(c.entry);
    RecordingWindow window;
    window.entry = c.entry >= 0 ? &entry : nullptr;
    if (c.tile >= 0) window.tileOrientation = static_cast<uint32_t>(c.tile);
    const int width = 48, height = 32;
    DibHandle dib(Capture("width=48;height=32;bits=" + std::to_string(GetParam()), &window, c.permanent, c.deciduous));
    ASSERT_TRUE(dib) << c.name << ": " << GetLastErrorText().GetString();
    DibPicture picture = ReadDib(dib.Get());
    EXPECT_EQ(MarkerCorner(picture, false), c.marker) << c.name << " at " << GetParam() << " bits, found "
                                                      << CornerName(MarkerCorner(picture, false));
    // The marker reaches these two corners only by a quarter turn, which makes the 48 x 32 plate
    // 32 wide. The unequal sides are what make this visible.
    const bool quarter = c.marker == Corner::TopRight || c.marker == Corner::BottomLeft;
    EXPECT_EQ(picture.width, quarter ? height : width) << c.name;
  }
}

// Runs the whole table at both depths, since 8-bit and 12-bit images are downloaded in different
// formats.
INSTANTIATE_TEST_SUITE_P(BothDepths, Orientation, ::testing::Values(8, 12));

TEST(OrientationRules, AnglesAndTheirNormalisation) {
  EXPECT_EQ(NormalizeAngle(-90), 270);
  // The result can be 0 to 360 with both ends included; other angles move by whole turns, so -450
  // + 720 is 270.
  EXPECT_EQ(NormalizeAngle(360), 360) << "360 stays";
  EXPECT_EQ(NormalizeAngle(450), 90);
  EXPECT_EQ(NormalizeAngle(-450), 270);
  // Tooth 14 alone gives 270, so the order of the rules matters when teeth of several groups are
  // marked.
  EXPECT_EQ(BuiltInRotationAngle(Tooth(32) | Tooth(14), 0), 90) << "the first rule that matches";
  EXPECT_EQ(BuiltInRotationAngle(uint64_t{1} << 40, 0), 0) << "bits above 31 are not looked at";
  EXPECT_EQ(BuiltInRotationAngle(0, 0), 0);
}

TEST(OrientationRules, TheInstalledMapIsFoundBesideTheModule) {
  // An empty map forces the next selection to load it from disk.
  OrientationMapProgression().Clear();
  const CString tail = "\\Bin\\Sensor_Orientation_Map.Progression";
  EXPECT_EQ(GetSensorOrientationMapPath().Right(tail.GetLength()), tail);
  // Without an entry or a tile the choice falls to the map, which triggers the load.
  SelectRotationAngle(nullptr, std::nullopt, Tooth(8), 0);
  EXPECT_GT(OrientationMapProgression().m_entries.GetSize(), 0) << "loaded from Bin on first need";
  OrientationMapProgression().Clear();
}

TEST(OrientationRules, NoImageNoTurn) {
  CKIPImage* none = nullptr;
  // A pointer to no image and no pointer at all both answer 0, not the 270 that -90 would
  // normalise to.
  EXPECT_EQ(OrientCapturedImage(nullptr, std::nullopt, &none, 0, 0, -90), 0);
  EXPECT_EQ(OrientCapturedImage(nullptr, std::nullopt, nullptr, 0, 0, -90), 0);
}

}  // namespace
