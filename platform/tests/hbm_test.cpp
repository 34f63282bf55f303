#include <gtest/gtest.h>

#include <string>

#include "platform/hbm/hbm.h"
#include "platform/hbm/hbm_host.h"

namespace {

struct HbmTest : ::testing::Test {
    void SetUp() override { Host::Hbm::Reset(); }
    void TearDown() override { Host::Hbm::Reset(); }

    // Creates the menu over a configuration text and counts the frames until it answers.
    static int FramesToAnswer(const std::string& config, std::int32_t& answer) {
        char memory[64];
        HBMDataInfo info;
        info.mem = memory;
        info.configBuf = config.data();
        info.configBufSize = static_cast<std::uint32_t>(config.size());
        HBMCreate(&info);
        HBMInit();
        // The cap lies well above the default wait of 60 frames, so a menu that stays silent gives
        // -1 instead of a hang.
        for (int frame = 1; frame <= 1000; ++frame) {
            if (HBMCalc(nullptr) != HBM_SELECT_NULL) {
                answer = HBMGetSelectBtnNum();
                return frame;
            }
        }
        return -1;
    }
};

TEST_F(HbmTest, AnswersTheConfiguredButtonAfterTheConfiguredFrames) {
    struct Case {
        std::string config;
        int frames;
        std::int32_t answer;
    };
    // Each key falls back by itself: an overlong wait becomes 60 while select=1 beside it still
    // counts. A last line without a newline is read too.
    const Case cases[] = {
        {"select=1\nframes=5\n", 5, 1},       {"frames=3\r\nselect=2", 3, 2}, {"", 60, 0},  // defaults
        {"select=9\nframes=x\n", 60, 0},       // out of range, not a number
        {"frames=99999999\nselect=1", 60, 1},  // too long to be a wait
        {"xselect=1\nframes=2", 2, 0},         // keys start their line
    };
    for (const Case& c : cases) {
        // No case expects -5, so an answer left unwritten shows up.
        std::int32_t answer = -5;
        EXPECT_EQ(FramesToAnswer(c.config, answer), c.frames) << c.config;
        EXPECT_EQ(answer, c.answer) << c.config;
    }
}

TEST_F(HbmTest, HostAnswerWinsAndNothingRunsWithoutCreation) {
    HBMCreate(nullptr);
    EXPECT_FALSE(Host::Hbm::IsCreated());
    EXPECT_EQ(HBMCalc(nullptr), HBM_SELECT_NULL);
    Host::Hbm::SetAnswer(2, 1);
    std::int32_t answer = -5;
    EXPECT_EQ(FramesToAnswer("select=1\nframes=5\n", answer), 1);
    EXPECT_EQ(answer, 2);
    HBMDraw();
    EXPECT_EQ(Host::Hbm::Draws(), 1);
    HBMDelete();
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_NULL);
}

}  // namespace
