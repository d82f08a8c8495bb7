// How a captured image is turned: by the sensor orientation of its
// progression entry or layout tile, else by the orientation map, else by the
// built-in rule on the selected teeth.
#pragma once

#include <cstdint>
#include <optional>

#include "framework/CString.h"

struct _KSPToothProgressionEntry;
class CKSPToothProgression;
class CKIPImage;
class CKIPImage16Bit;

// "<module>\Bin\Sensor_Orientation_Map.Progression".
CString GetSensorOrientationMapPath();
// For tests: another map file while one lives; the map is emptied on both ends.
class OrientationMapPathScope {
public:
  explicit OrientationMapPathScope(const char* path);
  ~OrientationMapPathScope();
  OrientationMapPathScope(const OrientationMapPathScope&) = delete;
  OrientationMapPathScope& operator=(const OrientationMapPathScope&) = delete;
};
// The map, loaded on first need on the interface thread.
CKSPToothProgression& OrientationMapProgression();

// Negative angles come up by 360; above 360 down by 360 (360 stays).
int NormalizeAngle(int angle);
// By the teeth of the human Universal numbering (bits 0-31 of each mask).
int BuiltInRotationAngle(uint64_t permanentMask, uint64_t deciduousMask);
// 90, 180, 270 or 0 for orientation Right, Up, Left and anything else; the
// tile's orientation wins over the entry's.
int SelectRotationAngle(const _KSPToothProgressionEntry* entry, std::optional<uint32_t> tileOrientation, uint64_t permanentMask,
                        uint64_t deciduousMask);

// Turns the image in place by the selected angle plus the base angle. The
// result is the angle turned by (90, 180 or 270), 0 when no turn is asked,
// and kOrientFailed when the turn could not be made (the image is then
// unchanged).
constexpr int kOrientFailed = -1;
int OrientCapturedImage(const _KSPToothProgressionEntry* entry, std::optional<uint32_t> tileOrientation, CKIPImage** image,
                        uint64_t permanentMask, uint64_t deciduousMask, int baseAngle);
int OrientCapturedImage16(const _KSPToothProgressionEntry* entry, std::optional<uint32_t> tileOrientation, CKIPImage16Bit** image,
                          uint64_t permanentMask, uint64_t deciduousMask, int baseAngle);
