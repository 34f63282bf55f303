// What the presenter reads of the board's squares: each square's world matrix, its height scale, the
// presenter's offset on it and its kind. The board's tile entities answer by default; a caller (a test, or
// the scene tiles once they carry the offsets) may install its own source.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"

namespace Vant {

struct sMrVantSquare {
    cMatrix world{};
    float yScale = 1.0f;
    cVector offset{0.0f, 0.0f, 0.0f, 0.0f};  // the presenter's offset on the square, in its frame
    bool corner = false;                     // go, jail, free parking or go-to-jail
};

// False when there is no such square.
inline bool (*gpMrVantSquare)(std::int32_t index, sMrVantSquare& out) = nullptr;

// The square at a board position (any integer, taken modulo 40); an identity square at the origin when the
// board has none there.
[[nodiscard]] sMrVantSquare GetMrVantSquare(std::int32_t index);
// The camera entity name of a square ("BoardCam%d"), from the board when one is installed.
[[nodiscard]] const char* GetMrVantCameraName(std::int32_t index);

}  // namespace Vant
