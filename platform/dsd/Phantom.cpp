#include "dsd/Phantom.h"

#include <algorithm>
#include <cmath>

namespace dsd {

namespace {

// Brightness on a 0..1 scale before noise and scaling.
constexpr double kBackground = 0.18;
constexpr double kBone = 0.42;
constexpr double kDentine = 0.62;
constexpr double kEnamel = 0.78;
constexpr double kPulp = 0.34;
// Everything but the marker stays below this, noise included.
constexpr double kCeiling = 0.84;

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

// A root tapering from its top width to a point at its tip.
bool InRoot(double x, double y, double topX, double topY, double tipX, double tipY, double halfWidth) {
  if (y < topY || y > tipY) return false;
  double t = (y - topY) / (tipY - topY);
  double centre = topX + (tipX - topX) * t;
  return std::fabs(x - centre) <= halfWidth * (1.0 - t * 0.85);
}

double ToothLevel(double u, double v) {
  // u, v in 0..1 of the picture; the crown sits up and to the left of centre.
  const double cx = 0.44, cy = 0.34;
  if (InEllipse(u, v, cx, cy + 0.01, 0.085, 0.09)) return kPulp;
  if (InRoot(u, v, cx - 0.05, cy + 0.05, cx - 0.09, 0.80, 0.018)) return kPulp * 0.95;
  if (InEllipse(u, v, cx, cy, 0.17, 0.15)) {
    // Enamel cap: the upper rim of the crown.
    return InEllipse(u, v, cx, cy + 0.035, 0.145, 0.13) ? kDentine : kEnamel;
  }
  if (InRoot(u, v, cx - 0.06, cy + 0.08, cx - 0.10, 0.82, 0.06)) return kDentine;
  if (InRoot(u, v, cx + 0.07, cy + 0.08, cx + 0.09, 0.72, 0.05)) return kDentine;
  return -1.0;
}

double WedgeLevel(double u, double v) {
  // Eight steps, darkest at the left, in a band above the bottom edge.
  if (v < 0.88 || v > 0.96 || u < 0.08 || u > 0.72) return -1.0;
  int step = std::min(7, static_cast<int>((u - 0.08) / 0.08));
  return 0.10 + step * 0.09;
}

double LinePairLevel(double u, double v, int width) {
  // Groups of bars, finer from top to bottom, in a column at the right.
  if (u < 0.80 || u > 0.94 || v < 0.15 || v > 0.75) return -1.0;
  int group = static_cast<int>((v - 0.15) / 0.15);  // 0..3
  int period = std::max(2, (8 >> group) * std::max(1, width / 400));
  int x = static_cast<int>(u * width);
  return (x / (period / 2 > 0 ? period / 2 : 1)) % 2 ? 0.70 : 0.22;
}

}  // namespace

int MarkerSize(int width, int height) { return std::max(4, std::min(width, height) / 12); }

std::vector<uint16_t> RenderPhantom(int width, int height, uint16_t maxValue, uint32_t seed) {
  std::vector<uint16_t> samples(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
  const int marker = MarkerSize(width, height);
  uint32_t noise = seed ? seed : 1;
  for (int y = 0; y < height; ++y) {
    double v = (y + 0.5) / height;
    for (int x = 0; x < width; ++x) {
      double u = (x + 0.5) / width;
      noise = noise * 1664525u + 1013904223u;
      double level;
      if (x < marker && y < marker) {
        level = 1.0;  // the marker, the one full-scale spot
      } else {
        level = kBackground;
        if (InEllipse(u, v, 0.45, 1.05, 0.60, 0.42)) level = kBone;  // jaw bone below the crown
        double part = ToothLevel(u, v);
        if (part >= 0) level = part;
        part = WedgeLevel(u, v);
        if (part >= 0) level = part;
        part = LinePairLevel(u, v, width);
        if (part >= 0) level = part;
        level += ((noise >> 16) / 65535.0 - 0.5) * 0.04;
        level = std::clamp(level, 0.0, kCeiling);
      }
      samples[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(std::lround(level * maxValue));
    }
  }
  return samples;
}

}  // namespace dsd
