// Hand-built archive bytes for the serialization tests: words little-endian as the tools wrote them.
#pragma once
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace serialization_test {

class Bytes {
public:
    Bytes& Raw(std::initializer_list<std::uint8_t> bytes) {
        mBytes.insert(mBytes.end(), bytes);
        return *this;
    }
    Bytes& Tag(const char (&tag)[5]) {
        mBytes.insert(mBytes.end(), tag, tag + 4);
        return *this;
    }
    Bytes& Word(std::uint32_t w) {
        return Raw({static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w >> 16),
                    static_cast<std::uint8_t>(w >> 24)});
    }
    Bytes& Float(float f) { return Word(std::bit_cast<std::uint32_t>(f)); }
    // "BNRY", the version as its bytes stand (most significant first), "LTLE".
    Bytes& Header(std::uint32_t version = 2) {
        Tag("BNRY");
        Raw({static_cast<std::uint8_t>(version >> 24), static_cast<std::uint8_t>(version >> 16),
             static_cast<std::uint8_t>(version >> 8), static_cast<std::uint8_t>(version)});
        return Tag("LTLE");
    }

    [[nodiscard]] const std::vector<std::uint8_t>& Get() const { return mBytes; }
    [[nodiscard]] std::uint32_t Size() const { return static_cast<std::uint32_t>(mBytes.size()); }

private:
    std::vector<std::uint8_t> mBytes;
};

}  // namespace serialization_test
