// One byte of flags, cleared at construction.
#pragma once
#include <cstdint>

struct Flags8 {
    std::uint8_t mFlags = 0;
};
