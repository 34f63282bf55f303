/*
 * Exercises the camera manager, its director, the front-end shot, the shot state and the camera
 * shake against a game clock that the tests set by hand. Test shots join the manager as they are
 * built and leave as they are destroyed. A test fills in a shot's public state, activates it by
 * name through the director and ticks, which moves the clock and runs the manager's Process;
 * results are then read from the manager, the CameraMan statics or a recording service. The clock
 * and the CameraMan data are static, so setup zeroes the one and teardown resets the other.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entities/camera_shot_services.h"
#include "entities/hybrid_system/game_camera_services.h"
#include "foundation/core/service.h"
#include "framework/clocks/clocks.h"
#include "framework/services/level_stream_services.h"
#include "render/framework/camera_man.h"
#include "render/framework/tests/scubi_fixture.h"
#include "tests/support/quiet_level_streams.h"
#include "world/camera_system/camera_manager.h"
#include "world/camera_system/fe_camera_shot.h"

namespace {

// A shot whose lifetime is its registration. UpdateShotState hands back m_State as it stands, so
// the values a test writes there are the ones the manager works with.
class TestShot final : public CameraShotBase {
public:
    explicit TestShot(const char* name, std::vector<std::string>* log = nullptr) : mLog(log) { Init(name, true); }
    ~TestShot() override { DeInit(); }
    CameraShotState& UpdateShotState() override {
        ++mUpdates;
        return m_State;
    }
    void EnterShot() override { Note("enter "); }
    void ExitShot() override { Note("exit "); }

    int mUpdates = 0;

private:
    // The verb carries its own trailing space, so "enter " and a shot named A give the entry
    // "enter A". Without a log nothing is recorded.
    void Note(const char* what) {
        if (mLog != nullptr) {
            mLog->push_back(what + std::string(GetName()));
        }
    }
    // Not owned. In the fixture it points at a member declared after the shots, which would be
    // destroyed before them if TearDown did not clear the shots first.
    std::vector<std::string>* mLog;
};

// Records where the camera manager tells the zone streamer the camera is.
class RecordingStreams final : public QuietLevelStreams {
public:
    void SetTrackedPosition(const cVector& position) override { mTracked = position; }
    // Starts away from the origin, so that a zero read later proves the manager wrote it.
    cVector mTracked{9.0f, 9.0f, 9.0f};
};

class CameraManagerTest : public ScubiTest {
protected:
    void SetUp() override {
        ScubiTest::SetUp();
        // The clock is static and keeps the last test's time; it goes back to 0 before the manager
        // exists to read it.
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime{0};
        mManager = std::make_unique<CameraManager>();
        mManager->Initialise();
    }
    void TearDown() override {
        // Shots go before the manager, so that each one's DeInit still finds the manager it
        // registered with.
        mShots.clear();
        mManager.reset();
        CameraMan::Reset();
        ScubiTest::TearDown();
    }
    TestShot& Add(const char* name) {
        // Held by pointer, so the references handed out stay good while the vector grows.
        mShots.push_back(std::make_unique<TestShot>(name, &mLog));
        return *mShots.back();
    }
    CameraDirector& Director() { return *mManager->GetDirector(); }
    // Moves the clock before Process, so that the manager sees new time on each call. At 3000
    // ticks a second the default of 50 is one sixtieth of a second.
    void Tick(int ticks = 50) {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] =
            KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] + cTime{ticks};
        mManager->Process(false);
    }

    std::unique_ptr<CameraManager> mManager;
    std::vector<std::unique_ptr<TestShot>> mShots;
    std::vector<std::string> mLog;
};

TEST_F(CameraManagerTest, ShotsRegisterByUniqueNameUpToAHundred) {
    TestShot& a = Add("A");
    Add("B");
    // Refused because the name is taken: the count stays at 2 and the lookup still gives the first
    // A.
    TestShot duplicate("A");
    EXPECT_EQ(mManager->GetNumActiveShots(), 2);
    EXPECT_EQ(mManager->GetShotByName("A"), &a);
    EXPECT_EQ(mManager->GetShotByName("a"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(mManager->GetShotByName(nullptr), nullptr);

    // Starts at 2 because A and B are already in; the 98 shots S2 to S99 bring the count to
    // exactly 100, and the next one is refused.
    for (int i = 2; i < CameraManager::kMaxShots; ++i) {
        Add(("S" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(mManager->GetNumActiveShots(), 100);
    TestShot extra("Extra");
    EXPECT_EQ(mManager->GetShotByName("Extra"), nullptr);
    EXPECT_EQ(mManager->GetNumActiveShots(), 100);
}

// The shots reach the manager through a slot that goes with it: a shot left after the manager is destroyed
// leaves without calling into it.
TEST_F(CameraManagerTest, TheShotsSlotGoesWithTheManager) {
    EXPECT_EQ(Service<iCameraShotServices>::Get(), mManager.get());
    Add("A");
    mManager.reset();
    EXPECT_EQ(Service<iCameraShotServices>::Get(), nullptr);
    mShots.clear();
}

TEST_F(CameraManagerTest, CleaningForgetsEveryShotAndTheTimerAndTheDirectorStartsAgain) {
    TestShot& a = Add("A");
    Director().ActivateShot("A", 0.0f, 0, 0);
    Tick();
    ASSERT_EQ(Director().GetCurrentShot(), &a);
    // Clean drops the registrations only. The object a is still alive in mShots, which is why the
    // lookup by name matters here.
    mManager->Clean();
    EXPECT_EQ(mManager->GetNumActiveShots(), 0);
    EXPECT_EQ(mManager->GetShotByName("A"), nullptr);
    EXPECT_EQ(Director().GetCurrentShot(), nullptr);
    EXPECT_EQ(mManager->GetLastTimerValue(), 0xFFFFFFFFu);
    EXPECT_EQ(mManager->GetTimeStep(), 0.0f);
    // The array is kept: a hundred shots fit again, numbered from 0.
    for (int i = 0; i < CameraManager::kMaxShots; ++i) {
        Add(("S" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(mManager->GetNumActiveShots(), 100);
    // mShots now holds 101 objects, the forgotten A first, so the last one is the hundredth
    // registered since Clean and has ID 99.
    EXPECT_EQ(mShots.back()->m_ID, 99);
}

TEST_F(CameraManagerTest, UnregisteringMovesLaterShotsDownAndKeepsTheirIds) {
    Add("A");
    TestShot& b = Add("B");
    Add("C");
    mShots.erase(mShots.begin());
    // GetShotByID goes by place in the array and not by m_ID. With A gone, B sits at place 0
    // though its m_ID is still 1, C moves to place 1, and place 2 is past the end.
    EXPECT_EQ(mManager->GetShotByID(0), &b);
    EXPECT_EQ(b.m_ID, 1);
    EXPECT_EQ(mManager->GetShotByID(2), nullptr);
    EXPECT_EQ(mManager->GetShotByID(-1), nullptr);
}

TEST_F(CameraManagerTest, TheFrontEndShotIsRegisteredOnceAndTakesOverAtOnce) {
    TestShot& board = Add("Board");
    Director().ActivateShot("Board", 0.0f, 0);
    FEngCameraShot::SwitchTo();
    FEngCameraShot::SwitchTo();
    EXPECT_EQ(mManager->GetNumActiveShots(), 2);
    EXPECT_EQ(mManager->GetShotByName("FEng"), &FEngCameraShot::Instance());
    EXPECT_EQ(Director().GetCurrentShot(), &FEngCameraShot::Instance());
    // The view matrix flag is set by UpdateShotState and not by the switch itself. No tick has run
    // yet, so the flag is still false until the next line calls the update.
    EXPECT_FALSE(FEngCameraShot::Instance().m_State.m_UseViewMatrix);
    EXPECT_TRUE(FEngCameraShot::Instance().UpdateShotState().m_UseViewMatrix);
    // One exit of Board, although SwitchTo was called twice: the second call changed nothing. The
    // front-end shot does not write to this log.
    EXPECT_EQ(mLog, (std::vector<std::string>{"enter Board", "exit Board"}));
    FEngCameraShot::Instance().DeInit();  // the shot outlives this manager
    EXPECT_EQ(mManager->GetShotByID(0), &board);
}

TEST_F(CameraManagerTest, DeactivatingTheCurrentShotFallsBackToTheLastOneStillOn) {
    TestShot& a = Add("A");
    TestShot& b = Add("B");
    Director().ActivateShot("A", 0.0f, 0);
    // Puts 50 ticks between the two activations, so that their times differ.
    Tick();
    Director().ActivateShot("B", 1.0f, 5);
    Director().ActivateShot("B", 1.0f, 5);  // already current: nothing
    Director().ActivateShot("Nobody", 1.0f, 5);
    EXPECT_EQ(Director().GetCurrentShot(), &b);
    Director().DeactivateShot("B");
    EXPECT_EQ(Director().GetCurrentShot(), &a);
    EXPECT_FALSE(b.m_IsOn);
    // Repeating B and asking for an unknown name leave no entries. A was exited when B took over
    // but stayed on, which lets the fallback enter it again.
    const std::vector<std::string> expected{"enter A", "exit A", "enter B", "exit B", "enter A"};
    EXPECT_EQ(mLog, expected);
}

TEST_F(CameraManagerTest, TheFallbackPrefersTheLaterShotWithinAMillisecond) {
    TestShot& a = Add("A");
    TestShot& b = Add("B");
    a.m_IsOn = b.m_IsOn = true;
    struct Case {
        int aOn, bOn;
        const CameraShotBase* expected;
    };
    // Three ticks are one millisecond. A lead of 2 ticks for A counts as a tie, which the later
    // shot B wins; a lead of 3 is enough for A; in the last case B is plainly newer.
    for (const Case& c : {Case{2, 0, &b}, Case{3, 0, &a}, Case{0, 5, &b}}) {
        a.m_OnTime = cTime{c.aOn};
        b.m_OnTime = cTime{c.bOn};
        EXPECT_EQ(Director().FindMostRecentlyActivatedShotThatIsOn(), c.expected) << c.aOn << " " << c.bOn;
    }
    b.m_IsOn = false;
    EXPECT_EQ(Director().FindMostRecentlyActivatedShotThatIsOn(), &a);
}

// The manager alternates between two camera slots, and a cut shows as a change of the live one.
// The slot goes 0, 0, then 1 for the new shot, 0 for the skip request, and stays at 0 once that
// request is used up.
TEST_F(CameraManagerTest, AChangeOfShotOrASkipRequestIsACutOnTheOtherSlot) {
    Add("A");
    TestShot& b = Add("B");
    Director().ActivateShot("A", 0.0f, 0);
    Tick();
    EXPECT_EQ(mManager->GetLiveBridgeCam(), 0) << "the first shot rendered is no cut";
    Tick();
    EXPECT_EQ(mManager->GetLiveBridgeCam(), 0);
    Director().ActivateShot("B", 0.0f, 0);
    Tick();
    EXPECT_EQ(mManager->GetLiveBridgeCam(), 1);
    EXPECT_EQ(CameraMan::mSelections[0].mpCamNew, &CameraMan::mCameras[mManager->GetBridgeCam(1)]);
    b.m_SkipRenderInterpolation = true;
    Tick();
    EXPECT_EQ(mManager->GetLiveBridgeCam(), 0);
    EXPECT_FALSE(b.m_SkipRenderInterpolation) << "the request is used once";
    Tick();
    EXPECT_EQ(mManager->GetLiveBridgeCam(), 0);
}

TEST_F(CameraManagerTest, ClipPlanesAreClampedAndTheShotStateReachesTheUpdate) {
    TestShot& a = Add("A");
    a.m_State.m_Position = cVector(0.0f, 10.0f, 0.0f);
    a.m_State.m_TargetPosition = cVector(0.0f, 10.0f, 20.0f);
    // Both planes lie outside the limits for shots: 0.01 is raised to 0.1 and 200000 is lowered to
    // 100000.
    a.m_State.m_NearClipDistance = 0.01f;
    a.m_State.m_FarClipDistance = 200000.0f;
    a.m_State.m_Fov = 40.0f;
    a.m_State.m_WorldIndex = 3;
    a.m_State.m_FocusDistance = 7.0f;
    Director().ActivateShot("A", 0.0f, 0);
    Tick();
    const sCameraUpdate& u = mManager->GetLastCameraUpdate();
    EXPECT_FLOAT_EQ(u.Near, 0.1f);
    EXPECT_FLOAT_EQ(u.Far, 100000.0f);
    EXPECT_FLOAT_EQ(u.FovV, 40.0f);
    EXPECT_EQ(u.Index, 3u);
    EXPECT_FLOAT_EQ(u.FocusDistance, 7.0f);
    EXPECT_FLOAT_EQ(u.Pos.y, 10.0f);
    EXPECT_NEAR(u.Dir.z, 1.0f, 1e-6f);
    EXPECT_EQ(u.Pos.w, 0.0f);

    sCameraUpdate without;
    cMatrix m;
    m.BuildIdentity();
    // The null shot takes the path without clamping, with the same plane values as above for
    // comparison.
    mManager->BuildCameraUpdate(m, nullptr, 50.0f, 0.01f, 200000.0f, without);
    EXPECT_FLOAT_EQ(without.Near, 0.01f) << "only a shot's planes are clamped";
    EXPECT_FLOAT_EQ(without.Far, 200000.0f);
}

TEST_F(CameraManagerTest, TheStreamerFollowsTheShotAndIsZeroWithoutOne) {
    RecordingStreams streams;
    ScopedService<iLevelStreamServices> installed(&streams);
    Tick();
    EXPECT_EQ(streams.mTracked.SquaredLength(), 0.0f);

    TestShot& a = Add("A");
    a.m_State.m_Position = cVector(1.0f, 2.0f, 3.0f);
    a.m_State.m_TargetPosition = cVector(1.0f, 2.0f, 4.0f);
    a.m_State.m_StreamingPosition = cVector(50.0f, 0.0f, 0.0f);
    Director().ActivateShot("A", 0.0f, 0);
    Tick();
    EXPECT_FLOAT_EQ(streams.mTracked.z, 3.0f);
    // The streaming position was set before the first tick with the shot and had no effect; it
    // replaces the camera position only when this flag is on.
    a.m_State.m_UseStreamingPosition = true;
    Tick();
    EXPECT_FLOAT_EQ(streams.mTracked.x, 50.0f);
}

TEST_F(CameraManagerTest, TheHybridManagerSeesTheCurrentShot) {
    const iGameCameraServices* camera = Service<iGameCameraServices>::Get();
    ASSERT_NE(camera, nullptr);
    GameCameraShot shot;
    EXPECT_FALSE(camera->CurrentShot(shot));
    TestShot& a = Add("A");
    a.m_State.m_Position = cVector(1.0f, 2.0f, 3.0f);
    a.m_State.m_TargetPosition = cVector(1.0f, 2.0f, 9.0f);
    a.m_State.m_Fov = 50.0f;
    a.m_State.m_FarClipDistance = 700.0f;
    Director().ActivateShot("A", 0.0f, 0);
    // No tick comes between activation and this call, so the service must build the view from the
    // shot itself and not from the last processed update.
    ASSERT_TRUE(camera->CurrentShot(shot));
    EXPECT_FLOAT_EQ(shot.view.GetAxisW().z, 3.0f);
    EXPECT_NEAR(shot.view.GetAxisZ().z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(shot.fovDegrees, 50.0f);
    EXPECT_FLOAT_EQ(shot.farClip, 700.0f);
}

TEST_F(CameraManagerTest, ShotsUpdatingAlwaysAreUpdatedWhenNotCurrent) {
    TestShot& a = Add("A");
    TestShot& b = Add("B");
    b.m_UpdateAlways = true;
    Director().ActivateShot("A", 0.0f, 0);
    Tick();
    Tick();
    EXPECT_EQ(a.mUpdates, 2);
    EXPECT_EQ(b.mUpdates, 2);
}

TEST(CameraShotState, ADegenerateTargetLooksAlongZAndRollTurnsAboutTheViewAxis) {
    CameraShotState s;
    s.m_Position = cVector(5.0f, 0.0f, 0.0f);
    // Position and target coincide, so there is no direction to normalise; the matrix falls back
    // to looking along +Z.
    s.m_TargetPosition = s.m_Position;
    cMatrix m;
    s.BuildViewMatrix(m);
    EXPECT_NEAR(m.GetAxisZ().z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m.GetAxisW().x, 5.0f);
    EXPECT_FLOAT_EQ(m.GetAxisW().w, 1.0f);

    s.m_Roll = 90.0f;
    s.BuildViewMatrix(m);
    EXPECT_NEAR(m.GetAxisZ().z, 1.0f, 1e-6f) << "roll keeps the view direction";
    EXPECT_NEAR(std::abs(m.GetAxisX().y), 1.0f, 1e-6f) << "and turns the right axis a quarter turn";

    // From here the stored matrix wins over position, target and roll, so the translation's z of 3
    // comes through.
    s.m_UseViewMatrix = true;
    s.m_ViewMatrix.BuildTranslation(cVector(1.0f, 2.0f, 3.0f));
    s.BuildViewMatrix(m);
    EXPECT_FLOAT_EQ(m.GetAxisW().z, 3.0f);
}

TEST(CameraShake, SustainsThenDecaysThenEnds) {
    CameraShake shake;
    shake.Process(0.1f);
    EXPECT_FLOAT_EQ(shake.m_ShakeScaleFactor, 1.0f);
    shake.m_Active = true;
    shake.m_Type = CameraShake::kCosineAlongDirection;
    shake.m_Direction = cVector(0.0f, 1.0f, 0.0f);
    shake.m_Magnitude = 2.0f;
    shake.m_SustainPeriod = 1.0f;
    shake.m_DecayPeriod = 2.0f;
    struct Step {
        float dt;
        float scale;
        bool active;
    };
    // Sustain lasts to 1 s and decay to 3 s. At 2 s the shake is halfway through its decay, so the
    // scale is 1 - 1/2 = 0.5; at 3 s it ends and the scale returns to 1.
    for (const Step& step :
         {Step{0.5f, 1.0f, true}, Step{0.5f, 1.0f, true}, Step{1.0f, 0.5f, true}, Step{1.0f, 1.0f, false}}) {
        shake.Process(step.dt);
        EXPECT_FLOAT_EQ(shake.m_ShakeScaleFactor, step.scale) << shake.m_Time;
        EXPECT_EQ(shake.m_Active, step.active) << shake.m_Time;
    }
    cVector position(0.0f, 0.0f, 0.0f);
    cVector target(0.0f, 0.0f, 0.0f);
    // At time 0 the cosine is 1, so the position moves by the full magnitude of 2 along +Y, while
    // the target stays put because m_ShakeTarget is false.
    shake.m_Time = 0.0f;
    shake.m_ShakeTarget = false;
    shake.Apply(position, target);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(target.y, 0.0f);
    // A type that is not handled writes a zero displacement, overwriting the 2 that Apply left in
    // position.
    shake.m_Type = 7;
    shake.CalculateShakeDisplacement(1.0f, position);
    EXPECT_EQ(position.SquaredLength(), 0.0f);
}

}  // namespace
