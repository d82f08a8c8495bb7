// What the tooth charts and the progress strip share in painting.
#pragma once

#include "framework/CDC.h"

// Narrows an off-screen DC to what the target DC shows (a paint DC: its
// update region), so that a small change draws little.
void ClipToTarget(CDC& memory, const CDC& target);
