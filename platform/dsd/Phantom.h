// The synthetic intra-oral picture of the simulated scanner: a tooth with
// crown, pulp and two roots, a step wedge along the bottom, line pairs at the
// right, mild noise and a solid marker in the top-left corner. Nothing in it
// is symmetric, so a turn or mirror that went wrong shows at once.
#pragma once

#include <cstdint>
#include <vector>

namespace dsd {

// Side of the corner marker in pixels for an image of that size.
int MarkerSize(int width, int height);

// width x height samples of 0..maxValue, picture rows top first.
std::vector<uint16_t> RenderPhantom(int width, int height, uint16_t maxValue, uint32_t seed);

}  // namespace dsd
