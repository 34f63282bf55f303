#include <gtest/gtest.h>

#include <cstring>

#include "input/tests/input_test_support.h"

namespace {

using Host::Wpad::Command;
using Host::Wpad::Sample;

using PadManagerTest = InputTest;

TEST_F(PadManagerTest, ConnectSwitchesThePointerSensorAndDataFormatByKind) {
    Host::Wpad::Connect(0, WPAD_DEV_CORE);
    EXPECT_EQ(Host::Wpad::DpdLog(), (std::vector<Command>{{0, WPAD_DPD_OFF}}));  // nothing more until it completes
    while (Host::Wpad::RunCallbacks() > 0) {
    }
    EXPECT_EQ(Host::Wpad::DpdLog(), (std::vector<Command>{{0, WPAD_DPD_OFF}, {0, WPAD_DPD_EXP}}));
    EXPECT_EQ(Host::Wpad::DataFormatLog(), (std::vector<Command>{{0, WPAD_FMT_CORE_ACC_DPD}}));
    EXPECT_EQ(PlatformPadManager::GetPadType(0), 0u);

    Plug(1, WPAD_DEV_FREESTYLE);
    EXPECT_EQ(Host::Wpad::DataFormatLog().back(), (Command{1, WPAD_FMT_FREESTYLE_ACC_DPD}));

    // A Classic Controller keeps the sensor off unless the pointer was wanted before it connected.
    Host::Wpad::ClearLogs();
    Plug(2, WPAD_DEV_CLASSIC);
    EXPECT_EQ(Host::Wpad::DpdLog(), (std::vector<Command>{{2, WPAD_DPD_OFF}}));
    Host::Wpad::ClearLogs();
    PlatformPadManager::SetPointerActive(3, true);
    Plug(3, WPAD_DEV_CLASSIC);
    EXPECT_TRUE(Host::Wpad::DpdLog().empty());

    // A failed completion ends the chain silently.
    Host::Wpad::ClearLogs();
    Host::Wpad::Disconnect(0);
    EXPECT_EQ(PlatformPadManager::GetPadType(0), PlatformPadManager::kTypeDisconnected);
    EXPECT_FALSE(PlatformPadManager::PadConnected(0));
    Host::Wpad::SetCompletionResult(0, WPAD_ERR_BUSY);
    Plug(0, WPAD_DEV_CORE);
    EXPECT_EQ(Host::Wpad::DpdLog(), (std::vector<Command>{{0, WPAD_DPD_OFF}}));
    EXPECT_TRUE(Host::Wpad::DataFormatLog().empty());
}

TEST_F(PadManagerTest, NunchukRecordIsClampedScaledAndBigEndian) {
    Plug(0, WPAD_DEV_FREESTYLE);
    Sample s;
    s.buttons = WPAD_BUTTON_A | WPAD_BUTTON_UP;
    s.acc[0] = 1.0f;     // 128 counts
    s.acc[1] = 4.0f;     // +512: the one reading that saturates
    s.acc[2] = -5.0f;    // clamped to -512
    s.fsAcc[0] = -0.5f;  // -64 counts
    s.stick[0] = 1.0f;   // pushed fully right: the circle clamp keeps 75
    s.stick[1] = 0.0f;
    Host::Wpad::PushSample(0, s);
    ASSERT_EQ(PlatformPadManager::Update(), 1);
    const PadDataRecord* r = PlatformPadManager::GetPadData(0);
    ASSERT_NE(r, nullptr);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(r);
    EXPECT_EQ(bytes[0], 0x08);  // A in the high byte
    EXPECT_EQ(bytes[1], 0x08);  // up in the low byte
    EXPECT_EQ(r->accX.Get(), 128 * 64);
    EXPECT_EQ(r->accY.Get(), 32767);
    EXPECT_EQ(r->accZ.Get(), -32768);
    EXPECT_EQ(r->fsAccX.Get(), -64 * 64);
    EXPECT_EQ(r->fsStickX, 127);  // 75 x 1.7 = 127.5 truncates
    EXPECT_EQ(r->fsStickY, 0);
    EXPECT_EQ(r->obj[0].x.Get(), 0);

    s.stick[0] = 0.0f;
    s.stick[1] = 0.5f;  // up comes out negative
    Host::Wpad::PushSample(0, s);
    PlatformPadManager::Update();
    EXPECT_EQ(r->fsStickY, -85);

    // A bare remote passes no motion or stick.
    Plug(1, WPAD_DEV_CORE);
    Host::Wpad::PushSample(1, s);
    PlatformPadManager::Update();
    EXPECT_EQ(PlatformPadManager::GetPadData(1)->accY.Get(), 0);
    EXPECT_EQ(PlatformPadManager::GetPadData(1)->button.Get(), WPAD_BUTTON_A | WPAD_BUTTON_UP);
}

TEST_F(PadManagerTest, BadSamplesAreDroppedAndFramesWithoutReadsKeepTheRecords) {
    Plug(0, WPAD_DEV_CORE);
    Plug(1, WPAD_DEV_CORE);
    Sample good = Buttons(WPAD_BUTTON_B);
    Sample bad = Buttons(WPAD_BUTTON_A);
    bad.err = WPAD_ERR_TRANSFER;
    Host::Wpad::PushSample(0, good);
    Host::Wpad::PushSample(0, bad);  // newest, dropped
    Host::Wpad::PushSample(1, good);
    PlatformPadManager::Update();
    std::int32_t count = -1;
    std::int32_t first = -1;
    ASSERT_NE(PlatformPadManager::GetKPADStatus(0, count, first), nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(PlatformPadManager::GetPadData(0)->button.Get(), WPAD_BUTTON_B);

    // A frame without samples keeps the last record and processed sample.
    PlatformPadManager::Update();
    EXPECT_EQ(PlatformPadManager::GetKPADStatus(0, count, first)[0].hold, WPAD_BUTTON_B);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(PlatformPadManager::GetPadData(0)->button.Get(), WPAD_BUTTON_B);

    // The home menu stops reads: records keep the last frame.
    PlatformPadManager::m_EnablePadReads = false;
    Host::Wpad::PushSample(0, Buttons(WPAD_BUTTON_1));
    EXPECT_EQ(PlatformPadManager::Update(), 0);
    EXPECT_EQ(PlatformPadManager::GetPadData(0)->button.Get(), WPAD_BUTTON_B);
    PlatformPadManager::m_EnablePadReads = true;

    EXPECT_EQ(PlatformPadManager::GetPadData(4), nullptr);
    EXPECT_EQ(PlatformPadManager::GetPadType(4), 255u);
    EXPECT_FALSE(PlatformPadManager::PadConnected(4));
}

// A headless run's script plugs its remote in before the game starts its input: the remote must still be
// read, and its press must reach the menus (with no channel read, every frame counts as failed).
TEST_F(PadManagerTest, ARemotePluggedInBeforeStartUpIsReadAndItsPressReachesTheMenus) {
    Host::Wpad::Reset();
    PlatformPadManager::ResetForTests();
    Host::Wpad::Connect(0, WPAD_DEV_CORE);
    InputManager::Init();
    EXPECT_EQ(PlatformPadManager::GetPadType(0), PlatformPadManager::kTypeCore);
    EXPECT_EQ(PlatformPadManager::GetPadType(1), PlatformPadManager::kTypeNotFound);

    Step(0, Buttons(WPAD_BUTTON_A));
    EXPECT_TRUE(PlatformPadManager::PadConnected(0));
    ASSERT_NE(PlatformPadManager::GetPadData(0), nullptr);
    EXPECT_EQ(PlatformPadManager::GetPadData(0)->button.Get(), WPAD_BUTTON_A);
    EXPECT_TRUE(InputManager::DetectMenuInputButtonPress(0));
}

TEST_F(PadManagerTest, PointerIsAveragedUntilItJumpsAndBlendedWithTheLastOutput) {
    Plug(0, WPAD_DEV_CORE);
    const auto at = [](float x, float y, std::int8_t marks) {
        Sample s;
        s.pos[0] = x;
        s.pos[1] = y;
        s.dpdValid = marks;
        s.horizon[0] = 0.0f;
        s.horizon[1] = 1.0f;
        Host::Wpad::PushSample(0, s);
        PlatformPadManager::Update();
    };
    std::int32_t x = -7;
    std::int32_t y = -7;
    float rot = -7.0f;
    at(0.0f, 0.0f, 1);  // raw (320, 224); one mark is no pointer
    EXPECT_FALSE(PlatformPadManager::GetWiiCursorPosition(0, &x, &y, &rot));
    EXPECT_EQ(x, -7);
    EXPECT_EQ(PlatformPadManager::GetPointerInfo(0).m_CursorPositionX, 224);  // 0.7 x 320 (the zeros are too far)

    at(0.0f, 0.0f, 2);  // averaged with the first: 320; blended 0.7 x 320 + 0.3 x 224
    ASSERT_TRUE(PlatformPadManager::GetWiiCursorPosition(0, &x, &y, &rot));
    EXPECT_EQ(x, 291);
    EXPECT_FLOAT_EQ(rot, 0.0f);  // atan2(0, 1)

    at(0.05f, 0.0f, 2);  // raw 336: within 20 of the two before, so the average is (336 + 320 + 320) / 3
    EXPECT_TRUE(PlatformPadManager::GetWiiCursorPosition(0, &x, nullptr, nullptr));
    EXPECT_EQ(x, static_cast<std::int32_t>(0.7f * (976.0f / 3.0f) + 0.3f * 291.0f));

    at(0.5f, 0.0f, 2);  // raw 480: a jump restarts the average at the new position
    const std::int32_t before = x;
    EXPECT_TRUE(PlatformPadManager::GetWiiCursorPosition(0, &x, nullptr, nullptr));
    EXPECT_EQ(x, static_cast<std::int32_t>(0.7f * 480.0f + 0.3f * static_cast<float>(before)));
    float nx = 0.0f;
    EXPECT_TRUE(PlatformPadManager::GetWiiCursorPositionNormalised(0, &nx, nullptr, nullptr));
    EXPECT_FLOAT_EQ(nx, static_cast<float>(x) / 640.0f);
}

TEST_F(PadManagerTest, MotorCommandsAreSentOnlyOnStateChanges) {
    Plug(0, WPAD_DEV_CORE);
    using M = PlatformPadManager;
    M::StartMotor(0);
    M::StartMotor(0);
    M::StopMotor(0);
    M::StopMotor(0);
    M::StartMotor(0);
    M::HardStopMotor(0);
    M::HardStopMotor(0);
    M::HardStopMotor(0);
    EXPECT_EQ(Host::Wpad::MotorLog(), (std::vector<Command>{{0, WPAD_MOTOR_RUMBLE},
                                                            {0, WPAD_MOTOR_STOP},
                                                            {0, WPAD_MOTOR_RUMBLE},
                                                            {0, WPAD_MOTOR_STOP},
                                                            {0, WPAD_MOTOR_STOP}}));
    EXPECT_EQ(M::GetMotorState(0), M::eOff);
}

std::vector<std::pair<int, int>> gHeard;
void Listener(std::int32_t chan, std::int32_t reason) {
    gHeard.emplace_back(chan, reason);
}
void OtherListener(std::int32_t, std::int32_t) {}

TEST_F(PadManagerTest, OneConnectListenerHearsOfRemotesAlreadyThereAndLaterEvents) {
    gHeard.clear();
    Plug(2, WPAD_DEV_CORE);
    ASSERT_TRUE(PlatformPadManager::RegisterConnectCallback(Listener));
    EXPECT_FALSE(PlatformPadManager::RegisterConnectCallback(OtherListener));
    Plug(1, WPAD_DEV_FREESTYLE);
    Host::Wpad::Disconnect(2);
    EXPECT_EQ(gHeard, (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}, {2, -1}}));

    EXPECT_EQ(PlatformPadManager::GetPadInfo(1), 0);
    EXPECT_EQ(PlatformPadManager::GetPadInfoResult(1), -1);  // pending
    Host::Wpad::RunCallbacks();
    EXPECT_EQ(PlatformPadManager::GetPadInfoResult(1), 0);
    EXPECT_EQ(PlatformPadManager::GetPadInfoRecord(1).attach, 1);
}

// A whole game disconnects the unmapped remotes at every go: the log keeps only the newest.
TEST(RemoteLogTest, KeepsTheNewestEntriesOnly) {
    Host::Wpad::ClearLogs();
    for (std::size_t i = 0; i < Host::Wpad::kLogLimit + 3; ++i) {
        WPADDisconnect(static_cast<std::int32_t>(i % 4));
    }
    const std::vector<std::int32_t> log = Host::Wpad::DisconnectLog();
    EXPECT_EQ(log.size(), Host::Wpad::kLogLimit);
    EXPECT_EQ(log.back(), static_cast<std::int32_t>((Host::Wpad::kLogLimit + 2) % 4));
    Host::Wpad::ClearLogs();
    EXPECT_TRUE(Host::Wpad::DisconnectLog().empty());
}

}  // namespace
