/*
 * Plays one runner's strip: a street with obstacles, a jailer behind and a safehouse at the end.
 * Init fixes the player, wealth and finish line first, because obstacles, scenery and figures are
 * built from them. Each Update moves the runner and then the jailer, tests the obstacles, applies
 * a stumble, scrolls the street, draws the figures and last decides between escape and capture.
 * Runner and jailer count distance upwards, while the scene runs towards negative x, so positions
 * change sign on their way to the screen.
 */
#include "game/minigames/gotojail/gotojail_per_player.h"

#include <algorithm>
#include <cstdio>

#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/fe/minigame_fe_link.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/gotojail/gotojail_sounds.h"
#include "game/minigames/tracker/variable_tracker.h"

namespace {

using namespace GoToJail;

constexpr float kRunnerZ = 80.0f;
constexpr float kShadowY = 146.0f;
// A larger z lies further back, as with the sky at 99, so the shadow sits just behind the runner's
// 80.
constexpr float kShadowZ = 80.1f;
constexpr float kFiguresY = 87.0f;
constexpr FEVector3 kJailerPosition{300.0f, 77.0f, 82.5f};
constexpr float kJailerLoopSeconds = 1.0f;
constexpr float kStumbleLoopSeconds = 0.5f;
constexpr std::int32_t kStumbleTicks = 3000;  // one second of the game clock
constexpr float kStumbleDrag = 0.333f;
constexpr float kCaughtReach = 80.0f;
constexpr FEVector3 kUnusedObstacle{0.0f, 40.0f, -200.0f};
constexpr FEVector3 kPromptOffset{180.0f, 100.0f, 40.0f};
constexpr float kFlashY = 81.0f;
constexpr float kFlashZ = 30.0f;

// Without a sound service the call is silently dropped, so the race can run without audio.
void Play(const BrimboAudio::AudioEventDefinition& sound) {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->PlaySFX(&sound, false);
    }
}

// The objects name0 .. name(count - 1) of the package.
template <std::size_t N>
void Lookup(cMiniGameComponentFEPackage& package, const char* name, FEObject* (&out)[N], const std::uint32_t count) {
    // Stops at the smaller of count and the array's size. Entries past count keep their old
    // values.
    for (std::uint32_t i = 0; i < count && i < N; ++i) {
        char full[32];
        std::snprintf(full, sizeof(full), "%s%u", name, i);
        out[i] = package.GetFEngObject(FEHashUpper(full));
    }
}

// The format must take exactly two unsigned numbers: "RUNNER%u_%u" with 1 and 3 looks up
// RUNNER1_3.
FEObject* Named(cMiniGameComponentFEPackage& package, const char* format, const std::uint32_t a,
                const std::uint32_t b) {
    char full[32];
    std::snprintf(full, sizeof(full), format, a, b);
    return package.GetFEngObject(FEHashUpper(full));
}

}  // namespace

void cMGComponentGoToJailPerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    for (cMiniGameComponent* scenery : std::initializer_list<cMiniGameComponent*>{
             &mSideScrollingBGSkyComponent, &mSideScrollingBGTopComponent, &mSideScrollingBGBottomComponent,
             &mSideScrollingSafehouseComponent, &mSideScrollingHillsComponent, &mSideScrollingFencesComponent,
             &mSideScrollingWallsComponent, &mSideScrollingGratesComponent, &mSideScrollingLampsComponent,
             &mInputComponent}) {
        scenery->Create();
    }
    mControlPromptsComponent.Create(eMiniGameControlPrompts_Run);
    mPlayerFlashComponent.Create(kFlashPackage);
    for (cMGComponentGoToJailObstacle& obstacle : maObstacles) {
        obstacle.Create();
        AddComponent(&obstacle);
    }
    for (cMiniGameComponent* component : std::initializer_list<cMiniGameComponent*>{
             &mSideScrollingBGSkyComponent, &mSideScrollingBGTopComponent, &mSideScrollingBGBottomComponent,
             &mSideScrollingSafehouseComponent, &mSideScrollingHillsComponent, &mSideScrollingGratesComponent,
             &mSideScrollingLampsComponent, &mSideScrollingWallsComponent, &mSideScrollingFencesComponent,
             &mInputComponent, &mControlPromptsComponent, &mPlayerFlashComponent}) {
        AddComponent(component);
    }
    // The state of the race is reset here; Init does not touch these fields.
    mRunner = cRunner{};
    mJailer = cJailer{};
    mrWorldX = 0.0f;
    mnWonPlayingLost = kPlaying;
    mbPlayerIsHit = false;
    mbLayoutChecked = false;
}

void cMGComponentGoToJailPerPlayer::Destroy() {
    mPlayerFlashComponent.Destroy();
    mControlPromptsComponent.Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

// The order matters: the obstacles need the wealth and mrWinX, the safehouse needs mrWinX, and the
// figures need the wealth. The root group's position is read here too, so it has to be set
// beforehand.
void cMGComponentGoToJailPerPlayer::Init(const std::uint32_t player, const eMiniGameWealth wealth) {
    cMiniGameComponentFEPackage::Init();
    muPlayerIndex = player & 3;
    // The wealth indexes the speed and obstacle tables, so a value out of range is taken as poor.
    meWealth = (wealth >= eMiniGameWealth_Richest && wealth <= eMiniGameWealth_Poor) ? wealth : eMiniGameWealth_Poor;
    // The finish line is 2800 scaled: a factor of 0.5 would put it at 1400.
    mrWinX = 2800.0f * mrOneOverScaleFactor;
    mInputComponent.Init(muPlayerIndex);
    InitObstacles();
    InitScenery();
    InitFigures();

    const float w = GetMiniGameScreenWidth();
    const float a = w > 960.0f ? 160.0f : 146.0f;
    // The flash and the prompts are given positions with the root's added in; a strip without a
    // root group counts as standing at the origin. At a width of 960 the flash's x is 480 - 146 =
    // 334 plus the root's.
    const FEVector3 root = mpRootGroup != nullptr ? mpRootGroup->GetPosition() : FEVector3{};
    mPlayerFlashComponent.Init(FEVector3{0.5f * w - a + root.x, kFlashY + root.y, kFlashZ + root.z},
                               static_cast<std::int32_t>(muPlayerIndex), false, true);
    mControlPromptsComponent.Init(
        FEVector3{kPromptOffset.x + root.x, kPromptOffset.y + root.y, kPromptOffset.z + root.z});
}

// Lays out the street and offers each position to the tracker as part of the recording's header.
// The generated route is kept in mafGeneratedRoute, so that CheckRecordedLayout can go back to it.
void cMGComponentGoToJailPerPlayer::InitObstacles() {
    muNumObstacles = kuNumObstaclesForPlayerWealth[meWealth];
    PlaceObstacles(mrWinX, muNumObstacles, mafGeneratedRoute);
    const char* stream = cMGComponentGoToJailInput::kapacStreamNames[muPlayerIndex];
    for (std::uint32_t k = 0; k < muNumObstacles; ++k) {
        maObstacles[k].Init(muPlayerIndex, FEVector3{mafGeneratedRoute[k], 0.0f, kObstacleZ}, this);
        gVariableTracker.AddHeaderVariable(&maObstacles[k].mvPosition, sizeof(maObstacles[k].mvPosition),
                                           kacVariableTrackerVariableNames[k], stream, 4, eTrackedValue::Float);
    }
    // The spare obstacles are initialised as well, then hidden. Deinit releases all kMaxObstacles,
    // and one that had never claimed a kind would free kind 0, which another may hold.
    for (std::uint32_t k = muNumObstacles; k < kMaxObstacles; ++k) {
        maObstacles[k].Init(muPlayerIndex, kUnusedObstacle, this);
        HideFEngObject(maObstacles[k].GetGroup());
    }
    for (std::uint32_t k = 0; k < muNumObstacles; ++k) {
        // Without a time this only places the obstacle and leaves the hit image's animation alone.
        maObstacles[k].PostUpdate(nullptr);
    }
}

void cMGComponentGoToJailPerPlayer::InitScenery() {
    // One array serves all the rows. Each Init is given the same count as the Lookup before it, so
    // entries left over from a longer row are not used.
    FEObject* objects[8] = {};
    Lookup(*this, "BACKGROUNDSKY", objects, 6);
    mSideScrollingBGSkyComponent.Init(FEVector3{0.0f, 8.0f, 99.0f}, objects, 6, 512, 0.0f, false, 0.0f);
    Lookup(*this, "CITY", objects, 8);
    mSideScrollingBGTopComponent.Init(FEVector3{0.0f, 8.0f, 95.0f}, objects, 8, 256, 0.2f, false, 0.0f);
    Lookup(*this, "BGBOTTOM", objects, 8);
    mSideScrollingBGBottomComponent.Init(FEVector3{0.0f, 136.0f, 95.0f}, objects, 8, 256, 1.0f, false, 0.0f);
    Lookup(*this, "HILL", objects, 6);
    mSideScrollingHillsComponent.Init(FEVector3{0.0f, 62.0f, 94.0f}, objects, 6, 256, 0.3f);
    Lookup(*this, "GRATE", objects, 4);
    mSideScrollingGratesComponent.Init(FEVector3{0.0f, 100.0f, 89.0f}, objects, 4, 400, 0.7f);
    Lookup(*this, "LAMP", objects, 6);
    mSideScrollingLampsComponent.Init(FEVector3{0.0f, 67.0f, 85.0f}, objects, 6, 300, 0.9f);
    Lookup(*this, "FENCE", objects, 8);
    // The fences start at 112.5, half their spacing of 225.
    mSideScrollingFencesComponent.Init(FEVector3{112.5f, 66.0f, 91.0f}, objects, 8, 225, 0.7f);
    Lookup(*this, "WALL", objects, 4);
    mSideScrollingWallsComponent.Init(FEVector3{0.0f, 70.0f, 90.0f}, objects, 4, 450, 0.7f);
    // The finish line is mrWinX along the run, which is -mrWinX in the scene.
    mSideScrollingSafehouseComponent.Init(FEVector3{-mrWinX, 84.0f, 75.0f}, GetFEngObject(FEHashUpper("SAFEHOUSE")),
                                          1.0f);
}

void cMGComponentGoToJailPerPlayer::InitFigures() {
    FEObject* frames[4] = {};
    for (std::uint32_t f = 0; f < 4; ++f) {
        // The wealth picks the figure, the second number the frame: four frames for running, two
        // for stumbling.
        frames[f] = Named(*this, "RUNNER%u_%u", static_cast<std::uint32_t>(meWealth), f);
    }
    mPlayerObject.Init(frames, 4);
    for (std::uint32_t f = 0; f < 2; ++f) {
        frames[f] = Named(*this, "STUMBLE%u_%u", static_cast<std::uint32_t>(meWealth), f);
    }
    mStumblingObject.Init(frames, 2);
    const FEVector3 figures{0.0f, kFiguresY, kRunnerZ};
    mPlayerObject.SetPosition(figures);
    mStumblingObject.SetPosition(figures);
    // Both figures stand at the same place, and only one of them may be visible; Stumble swaps
    // them.
    mStumblingObject.SetVisible(false);
    mPlayerShadow.Init(GetFEngObject(FEHashUpper("SHADOW")));
    mPlayerShadow.GetObject()->SetPosition(FEVector3{0.0f, kShadowY, kShadowZ}, false);

    frames[0] = GetFEngObject(FEHashUpper("POLICE0"));
    frames[1] = GetFEngObject(FEHashUpper("POLICE1"));
    mJailerObject.Init(frames, 2);
    mJailerObject.SetAnimationDuration(kJailerLoopSeconds, true);
    mJailerObject.SetPosition(kJailerPosition);
}

void cMGComponentGoToJailPerPlayer::Deinit() {
    for (std::uint32_t k = 0; k < kMaxObstacles; ++k) {
        // Goes over the spares too, since they hold kinds as well. muPlayerIndex must still be the
        // one set by Init.
        maObstacles[k].Deinit(muPlayerIndex);
    }
    mInputComponent.Deinit();
    mControlPromptsComponent.Deinit();
    mPlayerFlashComponent.Deinit();
    mPlayerObject.Deinit();
    mStumblingObject.Deinit();
    mJailerObject.Deinit();
    mPlayerShadow.Deinit();
    cMiniGameComponentFEPackage::Deinit();
}

// Checks the obstacle positions once, on the first Update, because a recording's header may have
// replaced them since Init. One position off the route rejects the whole layout, so that recorded
// and generated obstacles are not mixed.
void cMGComponentGoToJailPerPlayer::CheckRecordedLayout() {
    mbLayoutChecked = true;
    bool valid = true;
    for (std::uint32_t k = 0; k < muNumObstacles; ++k) {
        valid = valid && IsRoutePosition(mrWinX, cVector(maObstacles[k].mvPosition.x, maObstacles[k].mvPosition.y,
                                                         maObstacles[k].mvPosition.z));
    }
    if (valid) {
        return;
    }
    for (std::uint32_t k = 0; k < muNumObstacles; ++k) {
        maObstacles[k].mvPosition = FEVector3{mafGeneratedRoute[k], kObstacleY, kObstacleZ};
    }
}

void cMGComponentGoToJailPerPlayer::Update(const cTime* time) {
    // Once the race is decided the strip stands still: neither movement nor animation goes on.
    if (mnWonPlayingLost != kPlaying) {
        return;
    }
    if (!mbLayoutChecked) {
        CheckRecordedLayout();
    }
    const float maxSpeed = karPlayerMaxSpeed[meWealth];
    // Shaking counts only on the ground; in the air it does not reach the runner.
    if (mRunner.OnGround()) {
        mRunner.Shake(mInputComponent.mvDelta);
    }
    const cRunnerEvents events = mRunner.Step(mInputComponent.mbJump, maxSpeed);
    if (events.mbJumped) {
        Play(Sounds::SFX::Minigame::GoToJail::g_Jump);
    }
    if (events.mbLanded) {
        Play(Sounds::SFX::Minigame::GoToJail::g_Land);
    }
    // The jailer steps after the runner and so reacts to where he is now.
    mJailer.Step(mRunner, mrWinX);

    // The x is negated to match the obstacles' scene positions. Height is taken off y, since up is
    // the smaller y.
    const FEVector3 seen{-mRunner.mrX, kRunnerY - mRunner.mrHeight, kRunnerZ};
    bool hit = false;
    // Stops at the first hit, so at most one obstacle reacts in an update.
    for (std::uint32_t k = 0; k < muNumObstacles && !hit; ++k) {
        hit = maObstacles[k].DidHitPlayer(seen);
    }
    if (hit) {
        Play(Sounds::SFX::Minigame::GoToJail::g_Bins);
    }
    Stumble(hit, KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
    // Scroll must come after the stumble has pulled the runner back and before Draw, which places
    // the figures relative to mrWorldX.
    Scroll();
    Draw();

    // Escape is tested first and wins a tie: with the line at 2800, a runner at 2801 is safe even
    // from a jailer at 2730, whose reach extends to 2810.
    if (mRunner.mrX > mrWinX) {
        mnWonPlayingLost = kEscaped;
        mFinishTime = GetMiniGameFEngTime();
        Play(Sounds::SFX::Minigame::g_Safe);
    } else if (mJailer.mrX + kCaughtReach >= mRunner.mrX) {
        mnWonPlayingLost = kCaught;
        mFinishTime = GetMiniGameFEngTime();
        Play(Sounds::SFX::Minigame::g_Caught);
    }
    AnimateRunner(time);
}

// Starts a stumble on a hit and carries on one already begun. A hit during a stumble does not
// restart its time, so a long overlap with one obstacle does not stretch it.
void cMGComponentGoToJailPerPlayer::Stumble(const bool hit, const cTime& clock) {
    if (hit && !mbPlayerIsHit) {
        mbPlayerIsHit = true;
        mPlayerHitTime = clock;
        mPlayerObject.SetVisible(false);
        mStumblingObject.SetVisible(true);
        mStumblingObject.SetAnimationDuration(kStumbleLoopSeconds, true);
    }
    if (!mbPlayerIsHit) {
        return;
    }
    // Takes back about a third of the velocity in each update of the stumble: at a velocity of 6
    // the runner loses about 2. The velocity itself is unchanged.
    mRunner.mrX -= kStumbleDrag * mRunner.mrVelocityX;
    // At exactly 3000 ticks he still stumbles; the first update beyond that brings the running
    // figure back.
    if ((clock - mPlayerHitTime).mTicks > kStumbleTicks) {
        mbPlayerIsHit = false;
        mStumblingObject.SetVisible(false);
        mPlayerObject.SetVisible(true);
    }
}

void cMGComponentGoToJailPerPlayer::Scroll() {
    // The view trails the runner by his velocity, so he is drawn further ahead the faster he runs:
    // at 500 with a velocity of 6 the view is at 494 and he stands at x -6. Once the limit holds
    // the view, he runs on across the screen.
    mrWorldX = std::min(mRunner.mrX - mRunner.mrVelocityX, ScrollLimit(mrWinX, GetMiniGameScreenWidth()));
    const float world = -mrWorldX;
    mSideScrollingBGSkyComponent.mrWorldPos = world;
    mSideScrollingBGTopComponent.mrWorldPos = world;
    mSideScrollingBGBottomComponent.mrWorldPos = world;
    // These rows take the scroll in mrWorldX, the three backgrounds above in mrWorldPos; both get
    // the same negated value.
    for (cMGComponentSideScrollingBGObjects* row :
         {&mSideScrollingHillsComponent, &mSideScrollingFencesComponent, &mSideScrollingWallsComponent,
          &mSideScrollingGratesComponent, &mSideScrollingLampsComponent}) {
        row->mrWorldX = world;
    }
    mSideScrollingSafehouseComponent.mrWorldX = world;
    for (std::uint32_t k = 0; k < muNumObstacles; ++k) {
        maObstacles[k].mrWorldX = world;
    }
}

void cMGComponentGoToJailPerPlayer::Draw() {
    const FEVector3 figure{-(mRunner.mrX - mrWorldX), kFiguresY - mRunner.mrHeight, kRunnerZ};
    mPlayerObject.SetPosition(figure);
    mStumblingObject.SetPosition(figure);
    // The shadow follows the runner's x but keeps its own y, so it stays on the street during a
    // jump.
    mPlayerShadow.GetObject()->SetPosition(FEVector3{figure.x, kShadowY, kShadowZ}, false);
    mJailerObject.SetPositionX(-(mJailer.mrX - mrWorldX));
}

// Shortens the running loop as speed rises. With a top speed of 100 the scale is 16.8: a velocity
// of 4.2 gives 2 - 2 * 0.25 = 1.5 seconds, 8.4 gives 1 second. Standing still passes 0.
void cMGComponentGoToJailPerPlayer::AnimateRunner(const cTime* time) {
    const float v = mRunner.mrVelocityX;
    float duration = 0.0f;
    if (v != 0.0f) {
        const float ratio = std::max(0.0f, v / (0.168f * karPlayerMaxSpeed[meWealth]));
        duration = 2.0f - 2.0f * ratio;
        // Above 16.8 in that example the formula turns negative, so the loop is set to a tenth of
        // a second.
        if (duration < 0.0f) {
            duration = 0.1f;
        }
    }
    mPlayerObject.SetAnimationDuration(duration, true);
    if (mRunner.OnGround()) {
        mPlayerObject.Update(time);
    } else {
        // In the air the legs are held on the first frame instead of running on.
        mPlayerObject.SetFrame(0);
    }
    mStumblingObject.Update(time);
    mJailerObject.Update(time);
}
