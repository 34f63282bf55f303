// cBound: an axis-aligned box given by its two corners.
#pragma once
#include "foundation/maths/vector.h"

class alignas(16) cBound {
public:
    // The midpoint (w 0); an empty or inverted box has the zero vector as its centre.
    [[nodiscard]] cVector center() const {
        if (min.x <= max.x && min.y <= max.y && min.z <= max.z) {
            return (min + max) * 0.5f;
        }
        return VectorZero;
    }

    cVector min;
    cVector max;
};
