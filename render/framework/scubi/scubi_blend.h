// Float access for the interpolators. Values may sit at any byte offset of a buffer, so they are moved
// by copying.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace scubi {

[[nodiscard]] inline float LoadF(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

inline void StoreF(std::uint8_t* p, float f) {
    std::memcpy(p, &f, sizeof f);
}

[[nodiscard]] inline std::uint32_t LoadU(const void* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// out[i] = a[i] + t * (b[i] - a[i]) for the first `floats` floats.
inline void Blend(const std::uint8_t* a, const std::uint8_t* b, float t, std::uint8_t* out, std::size_t floats) {
    for (std::size_t i = 0; i < floats; ++i) {
        const float fa = LoadF(a + 4 * i);
        StoreF(out + 4 * i, fa + t * (LoadF(b + 4 * i) - fa));
    }
}

}  // namespace scubi
