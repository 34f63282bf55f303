// The board's scene tokens as the token move action drives them. The board module fills these; with none
// installed a token is at its target at once.
#pragma once
#include <cstdint>

struct sSceneTokenMover {
    void (*move)(std::int32_t token, std::int32_t position, bool backwards) = nullptr;
    bool (*isAtTarget)(std::int32_t token) = nullptr;
};
inline sSceneTokenMover gSceneTokenMover;
