#include "platform/gx/frame_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/png_image.h"

namespace frame_capture_test {

class FrameCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        Host::ResetGX();
        std::filesystem::remove_all(directory);
        static_cast<void>(GXInit(memory.data(), static_cast<std::uint32_t>(memory.size())));
    }
    void TearDown() override {
        Host::StopFrameCapture();
        Host::ResetGX();
        std::filesystem::remove_all(directory);
    }
    // One display copy of an 8 x 8 picture, cleared afterwards to the next colour.
    static void Frame(GXColor next) {
        GXSetCopyClear(next, 0xFFFFFF);
        GXSetDispCopySrc(0, 0, 8, 8);
        GXCopyDisp(nullptr, true);
    }
    [[nodiscard]] std::string File(int n) const { return directory + "/frame_00000" + std::to_string(n) + ".png"; }

    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1 << 16);
    // Each test gets its own directory: test runners start the cases of this file side by side.
    std::string directory = testing::TempDir() + "vantor_frames_" +
                            testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                            std::to_string(::getpid());
};

TEST_F(FrameCaptureTest, EveryNthDisplayCopyIsWrittenAsAPicture) {
    ASSERT_TRUE(Host::StartFrameCapture(directory + "/", 2));
    Frame({255, 0, 0, 255});  // frame 0 shows the cleared start (black), then red
    Frame({0, 255, 0, 255});  // frame 1 shows red
    Frame({0, 0, 255, 255});  // frame 2 shows green
    GXFlush();
    Host::GXRunGpu();
    EXPECT_EQ(Host::CapturedFrames(), 3u);
    EXPECT_EQ(Host::WrittenFrames(), 2u);
    Host::GXPicture picture;
    ASSERT_TRUE(Host::ReadPng(File(0), picture));
    EXPECT_EQ(picture.width, 8u);
    EXPECT_EQ(picture.At(3, 3), (Host::GXRgba{0, 0, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(File(1)));
    ASSERT_TRUE(Host::ReadPng(File(2), picture));
    EXPECT_EQ(picture.At(3, 3), (Host::GXRgba{0, 255, 0, 255}));

    // Stopped: the GPU runs on and nothing more is written.
    Host::StopFrameCapture();
    Frame({0, 0, 0, 255});
    GXFlush();
    Host::GXRunGpu();
    EXPECT_FALSE(std::filesystem::exists(File(3)));
}

TEST_F(FrameCaptureTest, ADirectoryThatCannotBeMadeIsRefused) {
    std::filesystem::create_directories(directory);
    std::ofstream(directory + "/file") << "x";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Host::StartFrameCapture(directory + "/file/frames", 1));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write frames"), std::string::npos);
    GXFlush();
    EXPECT_EQ(Host::CapturedFrames(), 0u);
}

}  // namespace frame_capture_test
