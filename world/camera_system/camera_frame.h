// Camera frames: a shot's view matrix holds the side axis, up axis, viewing direction and position in its
// rows; a camera entity's transform holds the same frame with the first and third rows negated.
#pragma once
#include "foundation/maths/matrix.h"

// Between the two conventions, either way: the first and third rows negated.
[[nodiscard]] inline cMatrix FlipCameraFrame(const cMatrix& m) {
    cMatrix out = m;
    out.xa = cVector(-m.xa.x, -m.xa.y, -m.xa.z, -m.xa.w);
    out.za = cVector(-m.za.x, -m.za.y, -m.za.z, -m.za.w);
    return out;
}
