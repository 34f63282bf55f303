// Fields of on-disc records. Each holds its bytes in the file's own byte order and converts on access,
// so a field can never be read in the wrong order or swapped twice. Alignment 1: records are overlays
// of image bytes, never host-aligned structs.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace Image {

// Keeps a number as a plain byte array and joins or splits it with shifts, so the host's own byte
// order never matters. Get and Set carry the value through the unsigned type that FieldBits picks,
// the integer's own width or 32 bits for float. A bit cast then moves between pattern and value
// without changing a bit, and the conversion and assignment operators let a field stand in
// expressions like a number.
template <class T>
struct FieldBits {
    using type = std::make_unsigned_t<T>;
};
// std::make_unsigned does not accept float, so its bit pattern type is named by hand.
template <>
struct FieldBits<float> {
    using type = std::uint32_t;
};

template <class T, std::endian Order>
class Field {
    static_assert(std::is_integral_v<T> || std::is_same_v<T, float>);

public:
    using value_type = T;
    static constexpr std::endian kOrder = Order;

    constexpr Field() = default;
    constexpr explicit Field(T value) { Set(value); }

    [[nodiscard]] constexpr T Get() const {
        using Bits = typename FieldBits<T>::type;
        Bits bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            // For four bytes the shifts run 24, 16, 8, 0 in big order and 0, 8, 16, 24 in little
            // order.
            const std::size_t shift = Order == std::endian::big ? (sizeof(T) - 1 - i) * 8 : i * 8;
            // Types narrower than int are promoted by the shift and the OR, hence the casts back
            // to Bits.
            bits = static_cast<Bits>(bits | static_cast<Bits>(static_cast<Bits>(mBytes[i]) << shift));
        }
        return std::bit_cast<T>(bits);
    }

    constexpr void Set(T value) {
        using Bits = typename FieldBits<T>::type;
        const auto bits = std::bit_cast<Bits>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            const std::size_t shift = Order == std::endian::big ? (sizeof(T) - 1 - i) * 8 : i * 8;
            mBytes[i] = static_cast<std::uint8_t>(bits >> shift);
        }
    }

    constexpr operator T() const { return Get(); }  // NOLINT(google-explicit-constructor): fields read as values
    constexpr Field& operator=(T value) {
        Set(value);
        return *this;
    }

    [[nodiscard]] constexpr const std::array<std::uint8_t, sizeof(T)>& Bytes() const { return mBytes; }

private:
    std::array<std::uint8_t, sizeof(T)> mBytes{};
};

using BeU8 = std::uint8_t;
using BeI8 = std::int8_t;
using BeU16 = Field<std::uint16_t, std::endian::big>;
using BeI16 = Field<std::int16_t, std::endian::big>;
using BeU32 = Field<std::uint32_t, std::endian::big>;
using BeI32 = Field<std::int32_t, std::endian::big>;
using BeU64 = Field<std::uint64_t, std::endian::big>;
using BeF32 = Field<float, std::endian::big>;
using LeU16 = Field<std::uint16_t, std::endian::little>;
using LeI16 = Field<std::int16_t, std::endian::little>;
using LeU32 = Field<std::uint32_t, std::endian::little>;
using LeI32 = Field<std::int32_t, std::endian::little>;
using LeF32 = Field<float, std::endian::little>;

// Overlays rely on this: padding or a stricter alignment would move the fields that follow in a
// record.
static_assert(sizeof(BeU32) == 4 && alignof(BeU32) == 1);
static_assert(sizeof(BeF32) == 4 && alignof(BeF32) == 1);
static_assert(sizeof(BeU16) == 2 && alignof(BeU16) == 1);

}  // namespace Image
