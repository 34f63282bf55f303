// A queued speech line as its progress notifications name it.
#pragma once
#include <cstdint>

class Vorble2Element {
public:
    std::uint32_t m_Id = 0;  // the line's hash
};
