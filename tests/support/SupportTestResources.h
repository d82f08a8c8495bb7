#pragma once

// Two 16 x 16 images side by side, framed in the mask colour magenta.
#define IDB_TWO_IMAGES 101
