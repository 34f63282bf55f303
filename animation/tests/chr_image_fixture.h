// Character and bank images assembled word by word for the image and data-manager tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace image_test {


// Big-endian images assembled word by word; pointer fields are listed for the relocation table.
class ImageBuilder {
public:
    std::uint32_t Here() const { return static_cast<std::uint32_t>(mBytes.size()); }
    std::uint32_t U32(std::uint32_t v) {
        const std::uint32_t at = Here();
        for (int i = 0; i < 4; ++i) {
            mBytes.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
        }
        return at;
    }
    std::uint32_t F32(float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    std::uint32_t Ptr(std::uint32_t target = 0) {
        mRelocs.push_back(Here());
        return U32(target);
    }
    std::uint32_t Bytes(std::initializer_list<std::uint8_t> bytes) {
        const std::uint32_t at = Here();
        mBytes.insert(mBytes.end(), bytes);
        return at;
    }
    std::uint32_t String(const char* text) {
        const std::uint32_t at = Here();
        mBytes.insert(mBytes.end(), text, text + std::strlen(text) + 1);
        while (mBytes.size() % 4 != 0) {
            mBytes.push_back(0);
        }
        return at;
    }
    void Align(std::uint32_t to) {
        while (mBytes.size() % to != 0) {
            mBytes.push_back(0);
        }
    }
    void Set(std::uint32_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            mBytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        }
    }
    std::vector<std::uint8_t> Finish(std::vector<std::uint32_t> extraRelocs = {}) {
        Align(4);
        Set(0, Here());
        for (const std::uint32_t r : mRelocs) {
            U32(r);
        }
        for (const std::uint32_t r : extraRelocs) {
            U32(r);
        }
        U32(0);
        return mBytes;
    }
    std::vector<std::uint32_t>& Relocs() { return mRelocs; }

private:
    std::vector<std::uint8_t> mBytes;
    std::vector<std::uint32_t> mRelocs;
};

// Offsets of records a test may spoil.
struct BankParts {
    std::uint32_t sequence = 0;
    std::uint32_t motion = 0;
    std::uint32_t rule = 0;
    std::uint32_t event = 0;
    std::uint32_t rateNode = 0;
};

// A character of two bones in one skeleton, one filter over both, one pose adjustment; spoil gets the
// builder and the offset of the pose delta's bone before the relocation table is written.
std::vector<std::uint8_t> CharacterImage(const std::function<void(ImageBuilder&, std::uint32_t)>& spoil = {},
                                         std::uint32_t typeId = 0x1234,
                                         const std::vector<std::uint32_t>& containers = {});
// A bank of character type 0x1234: its state plays an uncompressed motion of 4 frames through a sequence
// and a frame rate of 2; one rule into it with a condition; one event on the motion.
std::vector<std::uint8_t> BankImage(const std::function<void(ImageBuilder&, const BankParts&)>& spoil = {},
                                    const char* stateName = "Walk", std::uint32_t containerId = 0x55);

}  // namespace image_test
