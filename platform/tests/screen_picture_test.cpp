/*
 * Makes two small display copies and checks that the last frame shown can be had again as a
 * picture, as a PNG file and as PNG bytes in memory. The clear of a copy comes after the copying,
 * so the colour given to one Frame call is what the next one shows. The fixture resets the
 * graphics state before and after the test, which therefore starts with nothing shown.
 */
#include "platform/gx/screen_picture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/png_image.h"

namespace screen_picture_test {

class ScreenPictureTest : public testing::Test {
protected:
    void SetUp() override {
        Host::ResetGX();
        // The memory handed over is a member of the fixture, so it lives until TearDown has reset
        // the graphics state.
        static_cast<void>(GXInit(memory.data(), static_cast<std::uint32_t>(memory.size())));
    }
    void TearDown() override {
        Host::ResetGX();
        std::filesystem::remove(path);
    }
    // One display copy of an 8 x 8 picture, cleared afterwards to the next colour.
    static void Frame(GXColor next) {
        GXSetCopyClear(next, 0xFFFFFF);
        GXSetDispCopySrc(0, 0, 8, 8);
        GXCopyDisp(nullptr, true);
        GXFlush();
        Host::GXRunGpu();
    }

    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1 << 16);
    // The test's name and the process id keep runs side by side from sharing, or removing, one
    // another's file.
    std::string path = testing::TempDir() + "vantor_screen_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(::getpid()) + ".png";
};

TEST_F(ScreenPictureTest, TheLastShownFrameIsDrawnAgainWithTheClearItInherited) {
    Host::GXPicture picture;
    EXPECT_FALSE(Host::ScreenPicture(picture)) << "nothing shown yet";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Host::WriteScreenPng(path));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing has been shown"), std::string::npos);

    Frame({255, 0, 0, 255});  // shows the black start, then clears to red
    Frame({0, 255, 0, 255});  // shows red
    ASSERT_TRUE(Host::ScreenPicture(picture));
    EXPECT_EQ(picture.width, 8u);
    EXPECT_EQ(picture.At(3, 3), (Host::GXRgba{255, 0, 0, 255}));

    ASSERT_TRUE(Host::WriteScreenPng(path));
    Host::GXPicture read;
    ASSERT_TRUE(Host::ReadPng(path, read));
    // PNG loses nothing, so the bytes read back must match exactly.
    EXPECT_EQ(read.rgba, picture.rgba);

    std::vector<std::uint8_t> png;
    ASSERT_TRUE(Host::EncodeScreenPng(png));
    ASSERT_GT(png.size(), 8u);
    // A PNG starts with an eight-byte signature whose second byte is 'P'.
    EXPECT_EQ(png[1], 'P');

    Host::ResetGX();
    EXPECT_FALSE(Host::EncodeScreenPng(png)) << "a reset forgets the screen";
}

}  // namespace screen_picture_test
