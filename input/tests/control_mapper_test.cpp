#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input/mapping/control_mapper.h"
#include "input/mapping/remapper.h"
#include "input/pad/device_desc.h"

namespace {

using namespace DeviceDesc;
using Preset::Map;

// One controller whose description and data the test writes by hand.
class FakeRemapper final : public IRemapper {
public:
    std::vector<std::uint32_t> desc;
    std::vector<std::uint8_t> data;
    std::uint8_t type = 1;
    void Init(cPlatformInput*) override {}
    void Update() override {}
    std::uint8_t ControllerCount() override { return 1; }
    std::uint8_t ControllerDeviceType(std::uint8_t c) override { return c == 0 ? type : 0; }
    std::uint32_t ControllerDeviceDescCount(std::uint8_t) override { return static_cast<std::uint32_t>(desc.size()); }
    const std::uint32_t* ControllerDeviceDesc(std::uint8_t) override { return desc.data(); }
    const std::uint8_t* ControllerDeviceData(std::uint8_t) override { return data.data(); }
    std::uint8_t ControllerIndexToDeviceIndex(std::uint8_t c) override { return c; }
    std::uint8_t DeviceIndexToControllerIndex(std::uint8_t d) override { return d; }
};

constexpr std::uint16_t kItems = 10;
const std::uint8_t kTypes[kItems + 1] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};

struct MapperTest : ::testing::Test {
    FakeRemapper remapper;
    std::uint8_t buffer[2 * kItems * 2 + 2 * (kItems / 8 + 1) + 2] = {};
    void Run(const std::uint32_t* presets, std::uint8_t preset = 0) {
        cControlMapper mapper(&remapper, kTypes, presets, buffer, 2, kItems);
        mapper.PresetIndex(0) = preset;
        mapper.Update();
        for (std::uint16_t i = 0; i < kItems; ++i) {
            values[i] = mapper.Value(0, i);
            written[i] = mapper.Written(0, i);
            EXPECT_FALSE(mapper.Written(1, i));  // no device: nothing written
        }
    }
    std::uint16_t values[kItems] = {};
    bool written[kItems] = {};
};

TEST_F(MapperTest, ConvertsEachStorageWithFlipAndInvert) {
    remapper.desc = {kU16 | 1, kS16 | 2, kU8 | 3, kS8 | 4, kS8 | 5, kS16 | kInvert | 6, kU8 | 7};
    remapper.data = {0x12, 0x34, 0x80, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x10};
    //              u16 0x1234 | s16 -32768 | u8 2 | s8 0 | s8 0 | s16 0 flipped | u8 16
    const std::uint32_t presets[] = {Map(1, 2),       Map(2, 3), Map(3, 4),       Map(4, 5),
                                     Map(5, 6, true), Map(6, 7), Map(7, 8, true), Preset::kEnd};
    Run(presets);
    EXPECT_EQ(values[2], 0x1234);
    EXPECT_EQ(values[3], 0x0000);  // -32768
    EXPECT_EQ(values[4], 2 * 257);
    EXPECT_EQ(values[5], 0x7F00);           // a stick at rest sits just below the centre
    EXPECT_EQ(values[6], 0xFFFF - 0x7F00);  // the preset's invert
    EXPECT_EQ(values[7], 0xFFFF - 0x8000);  // the descriptor's flip
    EXPECT_EQ(values[8], 0xFFFF - 16 * 257);
    EXPECT_FALSE(written[9]);
}

TEST_F(MapperTest, BitsMarkWrittenAndPartBytesAreSkippedBeforeWiderElements) {
    // Three bits, then a 16-bit value: the rest of the bit byte is skipped.
    remapper.desc = {kBit | 1, kBit | 2, kBit | 3, kU16 | 4};
    remapper.data = {0b00000101, 0xAB, 0xCD};
    const std::uint32_t presets[] = {Map(1, 0), Map(2, 1), Map(3, 2), Map(4, 3), Preset::kEnd};
    Run(presets);
    EXPECT_EQ(values[0], 0xFFFF);
    EXPECT_EQ(values[1], 0);
    EXPECT_TRUE(written[1]);  // an unpressed bit still marks its item written
    EXPECT_EQ(values[2], 0xFFFF);
    EXPECT_EQ(values[3], 0xABCD);
}

TEST_F(MapperTest, MergesKeepTheLargerOrTheFartherFromCentreWithTiesToTheLater) {
    remapper.desc = {kBit | 1, kU8 | 2, kCentred | kU16 | 3, kCentred | kU16 | 4, kCentred | kU16 | 5, kU8 | 6};
    remapper.data = {0x00, 0x40, 0x00, 0x00, 0xFF, 0xFE, 0x90, 0x00, 0x10};
    const std::uint32_t presets[] = {
        Map(1, 2),   Map(2, 2),  // an unpressed bit, then an analogue byte: merged against 0
        Map(3, 3),   Map(4, 3),  // 0x0000 then 0xFFFE: both 0x7FFF from centre, the later wins
        Map(3, 4),   Map(5, 4),  // 0x0000 stays: farther than 0x9000
        Map(2, 5),   Map(6, 5),  // larger of 0x40 x 257 and 0x10 x 257
        Preset::kEnd};
    Run(presets);
    EXPECT_EQ(values[2], 0x40 * 257);
    EXPECT_EQ(values[3], 0xFFFE);
    EXPECT_EQ(values[4], 0x0000);
    EXPECT_EQ(values[5], 0x40 * 257);
}

TEST_F(MapperTest, PresetsSelectIncludeAndFallBackToTheLast) {
    remapper.desc = {kU8 | 1};
    remapper.data = {0x01};
    const std::uint32_t presets[] = {Map(1, 2), Preset::kSeparator,                      // 0
                                     Map(1, 3), Preset::Include(0), Preset::kSeparator,  // 1 includes 0
                                     Map(1, 4), Preset::kEnd};                           // 2
    Run(presets, 1);
    EXPECT_EQ(values[3], 257);
    EXPECT_EQ(values[2], 257);
    EXPECT_FALSE(written[4]);
    Run(presets, 9);
    EXPECT_EQ(values[4], 257);
    EXPECT_FALSE(written[2]);
}

TEST_F(MapperTest, IncludeLoopsEndAndBitOrAnalogueOverlapsFollowTheItemType) {
    // The same control as a bit and as an analogue byte: a digital item takes only the bit, an
    // analogue item only the byte.
    remapper.desc = {kBit | 1, kAnalogueByte | 1};
    remapper.data = {0x01, 0x20};
    const std::uint32_t presets[] = {Map(1, 0), Map(1, 2), Preset::Include(0), Preset::kEnd};
    Run(presets);
    EXPECT_EQ(values[0], 0xFFFF);
    EXPECT_EQ(values[2], 0x20 * 257);
}

TEST(MapperDeathTest, TooLongAPresetTableStopsTheProgram) {
    std::vector<std::uint32_t> presets(Preset::kMaxWords + 1, Map(1, 0));
    presets.push_back(Preset::kEnd);
    FakeRemapper remapper;
    std::uint8_t buffer[64] = {};
    EXPECT_DEATH(cControlMapper(&remapper, kTypes, presets.data(), buffer, 1, kItems), "");
}

}  // namespace
