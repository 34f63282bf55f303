// cPlane: a plane as a normal and an offset. Copies move all four floats of the normal and the offset.
#pragma once
#include "foundation/maths/vector.h"

class alignas(16) cPlane {
public:
    cVector normal;
    float offset;
};
