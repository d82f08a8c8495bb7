/*
 * Turns a captured image upright for its teeth, with one template serving both the 8-bit and
 * 16-bit image classes. An orientation is chosen from the layout tile, the progression entry or
 * the shared map, made an angle, added to the caller's base angle and carried out by one of three
 * turn functions. The map is a single static object filled on first need, and a path override can
 * point it at another file.
 */
#include "scanner/SensorOrientation.h"

#include <memory>

#include "dental/KSPToothProgression.h"
#include "dental/KSPToothProgressionEntry.h"
#include "imaging/GeometryOperations.h"
#include "imaging/GeometryOperations16.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "support/WorkstationIdentity.h"

namespace {

// Both ends count. The shifted one is 64 bits wide, so bit 31 doesn't turn negative and spread
// into the upper half of the mask.
bool AnyBit(uint64_t mask, int first, int last) {
  for (int bit = first; bit <= last; ++bit)
    if (mask & (uint64_t{1} << bit)) return true;
  return false;
}

int AngleForOrientation(uint32_t orientation) {
  switch (orientation) {
    case SensorOrientationRight: return 90;
    case SensorOrientationLeft: return 270;
    case SensorOrientationUp: return 180;
    default: return 0;
  }
}

template <class Image>
int Orient(const _KSPToothProgressionEntry* entry, std::optional<uint32_t> tileOrientation, Image** image, uint64_t permanentMask,
           uint64_t deciduousMask, int baseAngle, Image* (*turn90)(const Image*, ImageProgressCallback),
           Image* (*turn180)(const Image*, ImageProgressCallback),
           Image* (*turn270)(const Image*, ImageProgressCallback)) {
  if (!image || !*image) return 0;
  // Left with a base angle of 180 gives 450, which becomes 90. A sum of 360 stays 360, matches no
  // turn below and so counts as no turn.
  int angle = NormalizeAngle(SelectRotationAngle(entry, tileOrientation, permanentMask, deciduousMask) + baseAngle);
  Image* (*turn)(const Image*, ImageProgressCallback) = angle == 90    ? turn90
                                                       : angle == 180 ? turn180
                                                       : angle == 270 ? turn270
                                                                      : nullptr;
  if (!turn) return 0;
  Image* turned = turn(*image, nullptr);
  if (!turned) return kOrientFailed;
  // The old image is freed only once the new one exists, so a failed turn leaves the caller's
  // pointer valid. After success, other copies of the old pointer dangle.
  delete *image;
  *image = turned;
  return angle;
}

CString& MapPathOverride() {
  static CString path;
  return path;
}

}  // namespace

// Emptying the map makes the next selection load from the new path. There is one override, so the
// end of an inner scope brings back the standard path, not the outer scope's.
OrientationMapPathScope::OrientationMapPathScope(const char* path) {
  MapPathOverride() = path ? path : "";
  OrientationMapProgression().Clear();
}

OrientationMapPathScope::~OrientationMapPathScope() {
  MapPathOverride().Empty();
  OrientationMapProgression().Clear();
}

CString GetSensorOrientationMapPath() {
  if (!MapPathOverride().IsEmpty()) return MapPathOverride();
  CString path;
  path.Format("%s\\Bin\\%s", GetModuleFolder().GetString(), "Sensor_Orientation_Map.Progression");
  return path;
}

CKSPToothProgression& OrientationMapProgression() {
  static CKSPToothProgression map;
  return map;
}

int NormalizeAngle(int angle) {
  while (angle < 0) angle += 360;
  while (angle > 360) angle -= 360;
  return angle;
}

// The first matching group wins: permanent bits 2 and 8 together give 90, bit 8 alone 180.
// Permanent bits 20-27 and deciduous bits 13-16 are in no group and give 0.
int BuiltInRotationAngle(uint64_t permanentMask, uint64_t deciduousMask) {
  if (AnyBit(permanentMask, 0, 3) || AnyBit(permanentMask, 28, 31) || AnyBit(deciduousMask, 0, 2) ||
      AnyBit(deciduousMask, 17, 19))
    return 90;
  if (AnyBit(permanentMask, 12, 19) || AnyBit(deciduousMask, 7, 12)) return 270;
  if (AnyBit(permanentMask, 4, 11) || AnyBit(deciduousMask, 3, 6)) return 180;
  return 0;
}

int SelectRotationAngle(const _KSPToothProgressionEntry* entry, std::optional<uint32_t> tileOrientation, uint64_t permanentMask,
                        uint64_t deciduousMask) {
  uint32_t orientation = entry ? entry->sensorOrientation : SensorOrientationDefault;
  // A tile set to the default orientation also replaces the entry's, and so leads to the map.
  if (tileOrientation) orientation = *tileOrientation;
  if (orientation == SensorOrientationDefault) {
    CKSPToothProgression& map = OrientationMapProgression();
    // As long as the map has no entries, each call that gets here tries the file again.
    if (map.m_entries.GetSize() == 0) {
      // A map whose text associations were cut still holds its entries and
      // is used; only a map that gave nothing falls back to the rule.
      bool loaded = map.LoadFromFile(GetSensorOrientationMapPath());
      if (!loaded && map.m_entries.GetSize() == 0) return BuiltInRotationAngle(permanentMask, deciduousMask);
    }
    orientation = map.GetOrientationForMasks(permanentMask, deciduousMask);
  }
  return AngleForOrientation(orientation);
}

int OrientCapturedImage(const _KSPToothProgressionEntry* entry, std::optional<uint32_t> tileOrientation, CKIPImage** image,
                        uint64_t permanentMask, uint64_t deciduousMask, int baseAngle) {
  return Orient<CKIPImage>(entry, tileOrientation, image, permanentMask, deciduousMask, baseAngle, Rotate90, Rotate180,
                           Rotate90CounterClockwise);
}

int OrientCapturedImage16(const _KSPToothProgressionEntry* entry, std::optional<uint32_t> tileOrientation, CKIPImage16Bit** image,
                          uint64_t permanentMask, uint64_t deciduousMask, int baseAngle) {
  return Orient<CKIPImage16Bit>(entry, tileOrientation, image, permanentMask, deciduousMask, baseAngle, Rotate90Image16,
                                Rotate180Image16, Rotate90CounterClockwiseImage16);
}
