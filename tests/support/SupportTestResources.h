#pragma once

// Two 16 x 16 images side by side, framed in the mask colour magenta.
#define IDB_TWO_IMAGES 101
// 16 x 16 quadrants, red and green above, blue and yellow below, with a
// magenta key square over the centre (6..9 on both axes).
#define IDB_QUADRANTS 102
