/*
 * Checks the order in which the switch to the front end's camera calls its two services. Both
 * fakes append to one shared list, so the recorded sequence shows the world acting before the
 * board.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/service.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/tests/rules_test_board.h"
#include "world/world_services.h"

namespace {

std::vector<std::string> gCameraCalls;

class CameraWorld final : public iWorldServices {
public:
    int RunCommandString(const char*) override { return 0; }
    void SwitchToFEngCamera() override { gCameraCalls.emplace_back("world shot"); }
};

class CameraBoard final : public rules_test::FakeBoardScene {
public:
    void LeaveCameraForFrontEnd() override { gCameraCalls.emplace_back("board leaves"); }
};

TEST(VantorFEngCamera, TheWorldSwitchesToTheShotThenTheBoardLetsGoOfItsCamera) {
    gCameraCalls.clear();
    VantorFEng::SwitchToFEngCamera();  // neither service: nothing
    EXPECT_TRUE(gCameraCalls.empty());
    CameraWorld world;
    CameraBoard board;
    // Installed after the empty check above, and declared after the fakes so that the slots go out
    // of scope before the objects they refer to.
    ScopedService<iWorldServices> worldSlot(&world);
    ScopedService<iBoardSceneServices> boardSlot(&board);
    VantorFEng::SwitchToFEngCamera();
    EXPECT_EQ(gCameraCalls, (std::vector<std::string>{"world shot", "board leaves"}));
}

}  // namespace
