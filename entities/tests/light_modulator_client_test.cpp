/*
 * Tests how a TGA image in memory becomes a light modulator known to the cLights singleton. OnLoad
 * checks the header and the size, points the modulator at the texels and marks the lights as
 * changed; OnUnLoad withdraws it. The texels are not copied, so the image has to outlive the
 * loaded client.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "entities/light_modulator_client.h"
#include "platform/os/os_report.h"
#include "render/framework/lights/lights.h"
#include "tools/formats/modulation_image_writer.h"

namespace {

class LightModulatorClientTest : public ::testing::Test {
protected:
    void SetUp() override { cLights::Singleton.PreInit(nullptr); }
    void TearDown() override { cLights::Singleton.PreInit(nullptr); }

    // 2 x 2: top row red, green; bottom row blue, white.
    static std::vector<std::uint8_t> Image(bool topDown) {
        return Tools::WriteModulationImage({{255, 0, 0, 10}, {0, 255, 0, 20}, {0, 0, 255, 30}, {255, 255, 255, 40}}, 2,
                                           2, topDown);
    }
    Host::ReportCapture capture;

    // Rows count from the top however they are stored. In a bottom-up image of width 2 the pitch
    // is -8 and modmap points at the last stored row, so y = 1 steps back 8 bytes. The signed cast
    // keeps that product negative.
    static const std::uint8_t* Texel(const cLightModulator& m, int x, int y) {
        return m.modmap + static_cast<std::ptrdiff_t>(y) * m.pitch + x * 4;
    }
};

TEST_F(LightModulatorClientTest, EitherRowOrderGivesTheSameMapFromTheTop) {
    for (const bool topDown : {true, false}) {
        const std::vector<std::uint8_t> image = Image(topDown);
        cPluginLightModulatorClient client;
        // Cleared in each round, so that the check below proves this load set it and not the
        // previous one.
        cLights::Singleton.has_changed = false;
        ASSERT_TRUE(client.OnLoad(image.data(), static_cast<std::uint32_t>(image.size()), "mod.tga")) << topDown;
        const cLightModulator& m = *client.GetModulator();
        EXPECT_TRUE(cLights::Singleton.has_changed);
        EXPECT_EQ(m.width, 2);
        EXPECT_EQ(m.height, 2);
        EXPECT_EQ(m.pitch, topDown ? 8 : -8);
        // The scale is 2/255, so a full byte of 255 doubles the light and about half of that
        // leaves it unchanged.
        EXPECT_FLOAT_EQ(m.mod_scale * 255.0f, 2.0f);
        // Texels are stored blue, green, red, alpha, which puts red at index 2 and blue at index
        // 0.
        EXPECT_EQ(Texel(m, 0, 0)[2], 255) << "top left is red";
        EXPECT_EQ(Texel(m, 1, 0)[1], 255) << "top right is green";
        EXPECT_EQ(Texel(m, 0, 1)[0], 255) << "bottom left is blue";
        EXPECT_EQ(Texel(m, 1, 1)[3], 40);
        client.OnUnLoad();
        EXPECT_EQ(cLights::Singleton.light_modulators, 0u);
        EXPECT_EQ(client.GetModulator(), nullptr);
    }
}

TEST_F(LightModulatorClientTest, AHandMadeOneTexelImageIsRead) {
    // An 18-byte header, then one texel. It says type 2 (uncompressed true colour), 1 x 1, 32
    // bits, and 0x28 stands for 8 alpha bits plus rows from the top.
    const std::uint8_t bytes[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x28, 0x11, 0x22, 0x33, 0x44};
    cPluginLightModulatorClient client;
    ASSERT_TRUE(client.OnLoad(bytes, sizeof bytes, "one.tga"));
    EXPECT_EQ(client.GetModulator()->modmap, bytes + 18);
    EXPECT_EQ(client.GetModulator()->modmap[2], 0x33);
}

TEST_F(LightModulatorClientTest, BadImagesAreRefusedAndLeaveNoModulator) {
    const std::vector<std::uint8_t> good = Image(false);
    // Copies the good image and changes a single header byte, so each case fails for one reason
    // only.
    const auto with = [&good](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bad = good;
        bad[at] = value;
        return bad;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
    };
    // Height 3 needs 2 * 3 * 4 = 24 bytes of texels where 16 are stored. Setting the high byte of
    // the width gives 0xFF02 = 65282 texels, or 261128 bytes a row.
    const Case cases[] = {
        {"colour map", with(1, 1)},
        {"compressed", with(2, 10)},
        {"24 bits", with(16, 24)},
        {"zero width", with(12, 0)},
        {"texels overrun the asset", with(14, 3)},
        {"width past 16 bits of texels", with(13, 0xFF)},
    };
    for (const Case& c : cases) {
        cPluginLightModulatorClient client;
        EXPECT_FALSE(client.OnLoad(c.image.data(), static_cast<std::uint32_t>(c.image.size()), "bad.tga")) << c.what;
        EXPECT_EQ(client.GetModulator(), nullptr) << c.what;
    }
    EXPECT_NE(capture.Text().find("bad.tga: 2 x 3 texels at offset 18 run past the end"), std::string::npos)
        << capture.Text();
    // Tries each shorter length, from empty to one byte short, so cuts inside the header and
    // inside the texels are both covered.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        cPluginLightModulatorClient client;
        EXPECT_FALSE(client.OnLoad(cut.data(), static_cast<std::uint32_t>(n), "cut.tga")) << n;
    }
    EXPECT_EQ(cLights::Singleton.light_modulators, 0u);
}

}  // namespace
