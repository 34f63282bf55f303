// A big-endian 32-bit console address inside an image: what a relocated pointer field holds.
#pragma once
#include <cstdint>

#include "foundation/image/byte_order.h"

namespace Image {

using ConsoleAddress = std::uint32_t;

template <class T>
class Ptr32 {
public:
    using element_type = T;

    constexpr Ptr32() = default;
    constexpr explicit Ptr32(ConsoleAddress address) : mAddress(address) {}

    [[nodiscard]] constexpr ConsoleAddress Address() const { return mAddress.Get(); }
    [[nodiscard]] constexpr bool IsNull() const { return Address() == 0; }
    constexpr void SetAddress(ConsoleAddress address) { mAddress.Set(address); }

private:
    BeU32 mAddress;
};

static_assert(sizeof(Ptr32<int>) == 4 && alignof(Ptr32<int>) == 1);

// The alignment a record needs at its console address: its own kAlignment when it declares one,
// otherwise the largest power of two up to 4 that divides its size.
template <class T>
[[nodiscard]] constexpr std::uint32_t RecordAlignment() {
    if constexpr (requires { T::kAlignment; }) {
        return T::kAlignment;
    } else {
        constexpr std::uint32_t size = sizeof(T);
        return size % 4 == 0 ? 4 : (size % 2 == 0 ? 2 : 1);
    }
}

}  // namespace Image
