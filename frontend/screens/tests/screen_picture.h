// What screen tests need to look at the picture: a region that exists before the front end starts (the
// interface takes its size then), the demo disc's front-end swatches arriving through the asset manager and
// the disc's own font; then one frame of the running packages, rasterised by the host.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/os_report.h"
#include "render/shader/tests/texture_test_memory.h"

namespace KRELL {
class FontDataManager;
}

namespace ScreenTest {

class ScreenPicture {
public:
    static constexpr std::uint32_t kWidth = 640;
    static constexpr std::uint32_t kHeight = 480;

    ScreenPicture();
    ~ScreenPicture();
    ScreenPicture(const ScreenPicture&) = delete;
    ScreenPicture& operator=(const ScreenPicture&) = delete;

    // Before the front end starts.
    [[nodiscard]] testing::AssertionResult Open();
    // After the front end has gone.
    void Close();
    // Draws the running packages, ends the frame and rasterises it: once a test.
    [[nodiscard]] Host::GXPicture Draw();

private:
    Host::ReportCapture mReport;  // the renderer's traces stay out of the test output
    texture_test::TextureTestMemory mMemory;
    std::unique_ptr<KRELL::FontDataManager> mFonts;
    std::array<std::vector<std::uint8_t>, 2> mFont;
    // The white swatch, the backdrop's shade and the deed pictures, each in its block, aligned as a disc
    // stream aligns textures.
    struct Swatch {
        std::vector<std::uint8_t> block;
        std::span<std::uint8_t> bytes;
        cVoskFileIdentifier id;
    };
    std::vector<Swatch> mSwatches;
    long mRegion = -1;
    float mSavedAspect = 0.0f;
    bool mOpen = false;
    bool mFrameOpen = false;
};

}  // namespace ScreenTest
