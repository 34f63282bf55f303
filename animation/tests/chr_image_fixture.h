// Character and bank images assembled word by word for the image and data-manager tests.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/formats/rcb_writer.h"

namespace image_test {

// Big-endian images assembled word by word; pointer fields are listed for the relocation table.
using ImageBuilder = Tools::RelocatedImage;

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
// That bank with another clip of 4 frames and 2 bones (the motion's compression word given), its record
// `skew` bytes (a multiple of 4) past a 16-byte boundary and its data on the first 16-byte boundary at
// least 64 bytes after the record.
std::vector<std::uint8_t> BankImageWithClip(const std::vector<std::uint8_t>& clip, std::uint32_t compression,
                                            std::uint32_t skew);

}  // namespace image_test
