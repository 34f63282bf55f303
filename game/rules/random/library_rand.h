// The C library's generator as the quick-play dealer draws from it: a game may not call the host's,
// so this is a seeded copy of the classic portable one (values 0 to 32767), reseeded at each game's
// start so that a game replays from its seed.
#pragma once
#include <cstdint>

namespace Vant {

class cLibraryRandom {
public:
    static constexpr std::int32_t kMax = 32767;

    void Seed(std::uint32_t seed) { m_Next = seed; }
    std::int32_t Next() {
        m_Next = m_Next * 1103515245u + 12345u;
        return static_cast<std::int32_t>((m_Next / 65536u) % 32768u);
    }
    // Uniform enough for the dealer's shuffles: in [0, range) for a range of 1 to 32768.
    std::int32_t Below(std::int32_t range) { return range > 0 ? Next() % range : 0; }

private:
    std::uint32_t m_Next = 1;
};

inline cLibraryRandom g_LibraryRandom;

}  // namespace Vant
