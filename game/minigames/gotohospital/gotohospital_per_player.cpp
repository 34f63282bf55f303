/*
 * Builds one player's strip, looks its pictures up by hashed name and steps it through the states
 * of mAnimState. AlwaysUpdate handles the opening, from EAS_InAmbulance to EAS_ChasingAmbulance;
 * Update takes over there and runs to EAS_Finished. In EAS_None, which Create sets, neither path
 * moves anything. Runner and ambulance keep world distances that grow along the route, and both
 * are drawn relative to mrWorldX with the sign turned, so further ahead means a smaller screen x.
 */
#include "game/minigames/gotohospital/gotohospital_per_player.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <numbers>

#include "audio/game/audio_interface.h"
#include "framework/clocks/dispatcher.h"
#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/fe/minigame_fe_link.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/gotohospital/gotohospital_sounds.h"

namespace {

using namespace GoToHospital;

constexpr float kFiguresY = 90.0f;
constexpr float kFiguresZ = 80.0f;
constexpr float kLandedY = 110.0f;
constexpr float kLyingY = 120.0f;
constexpr float kLyingZ = 78.0f;
// The x is negated because screen x runs against world x.
constexpr FEVector3 kAmbulancePosition{-kStartAmbulanceX, 77.0f, 79.0f};
constexpr float kAmbulanceLoopSeconds = 1.0f;
// Equals what cTumble::Scale gives with two seconds left, the low end of its range.
constexpr float kFallStartScale = 0.75f;
constexpr float kCatchSeconds = 0.25f;
// A world distance: past it the ambulance still coasts but its picture is no longer moved.
constexpr float kFinishedDriveLimit = 3000.0f;
constexpr float kFlashY = 81.0f;
constexpr float kFlashZ = 30.0f;
constexpr FEVector3 kPromptPosition{0.0f, 90.0f, 80.0f};

void Play(const BrimboAudio::AudioEventDefinition& sound) {
    gAudioInterface.PlaySFX(&sound, false);
}

// The objects name<first> .. name<first + count - 1> of the package.
void Lookup(const cMiniGameComponentFEPackage& package, const char* name, FEObject** out, const std::uint32_t count,
            const std::uint32_t first) {
    for (std::uint32_t i = 0; i < count; ++i) {
        // The longest name used, TELEGRAPH_POLE4, takes 15 characters. A name over 31 would be cut
        // short and hash to a different object.
        char full[32];
        std::snprintf(full, sizeof(full), "%s%u", name, first + i);
        out[i] = package.GetFEngObject(FEHashUpper(full));
    }
}

FEObject* Named(const cMiniGameComponentFEPackage& package, const char* name) {
    return package.GetFEngObject(FEHashUpper(name));
}

}  // namespace

void cMGComponentGoToHospitalPerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    // Only parts whose Create takes no argument are listed; the flash and the prompts need one and
    // are created on their own below. Every part is created before the first is added.
    const std::initializer_list<cMiniGameComponent*> parts = {
        &mSideScrollingSkyComponent,      &mSideScrollingCityComponent,     &mSideScrollingSafehouseComponent,
        &mSideScrollingPolesComponent,    &mSideScrollingHydrantsComponent, &mSideScrollingNearHillsComponent,
        &mSideScrollingFarHillsComponent, &mSideScrollingClouds1Component,  &mSideScrollingClouds2Component,
        &mSideScrollingFence1Component,   &mSideScrollingFence2Component,   &mSideScrollingFence3Component,
        &mSideScrollingTreesComponent,    &mSideScrollingRoadComponent,     &mInputComponent};
    for (cMiniGameComponent* part : parts) {
        part->Create();
    }
    mControlPromptsComponent.Create(eMiniGameControlPrompts_SawMotion);
    mPlayerFlashComponent.Create(kFlashPackage);
    for (cMiniGameComponent* part : parts) {
        AddComponent(part);
    }
    AddComponent(&mPlayerFlashComponent);
    AddComponent(&mControlPromptsComponent);
    // The round's state is reset here and not in Init, so an Init without a new Create would keep
    // the old result, positions and animation state.
    mrWorldX = 0.0f;
    mRunner = GoToJail::cRunner{};
    mAmbulance = cAmbulance{};
    mnWonPlayingLost = kRunning;
    mTumble = cTumble{};
    m_PlayedIntroFallOver = false;
    mAnimState = EAS_None;
    mTimeTillNextAnimState = 0.0f;
}

void cMGComponentGoToHospitalPerPlayer::Destroy() {
    mPlayerFlashComponent.Destroy();
    mControlPromptsComponent.Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

void cMGComponentGoToHospitalPerPlayer::Init(const std::uint32_t player, const eMiniGameWealth wealth) {
    // Wraps the index into 0..3 (5 becomes 1), which the input's tables of four names rely on.
    muPlayerIndex = player & 3;
    // Anything outside the known range becomes Poor, because meWealth later indexes the top speed
    // table and forms the runner's picture names.
    meWealth = (wealth >= eMiniGameWealth_Richest && wealth <= eMiniGameWealth_Poor) ? wealth : eMiniGameWealth_Poor;
    cMiniGameComponentFEPackage::Init();
    mInputComponent.Init(muPlayerIndex);
    InitScenery();
    InitFigures();

    const float w = GetMiniGameScreenWidth();
    // The flash sits a fixed distance inside half the screen width: at a width of 960 its x is 480
    // - 146 = 334, at 1280 it is 640 - 160 = 480, each before the root group's offset.
    const float a = w > 960.0f ? 160.0f : 146.0f;
    const FEVector3 root = mpRootGroup != nullptr ? mpRootGroup->GetPosition() : FEVector3{};
    mPlayerFlashComponent.Init(FEVector3{0.5f * w - a + root.x, kFlashY + root.y, kFlashZ + root.z},
                               static_cast<std::int32_t>(muPlayerIndex), false, true);

    FEObject* frames[2] = {Named(*this, "AMBULANCE_SHUT0"), Named(*this, "AMBULANCE_SHUT1")};
    mAmbulanceClosed.Init(frames, 2);
    frames[0] = Named(*this, "AMBULANCE_OPEN0");
    frames[1] = Named(*this, "AMBULANCE_OPEN1");
    mAmbulanceOpen.Init(frames, 2);
    mAmbulanceClosed.SetPosition(kAmbulancePosition);
    mAmbulanceOpen.SetPosition(kAmbulancePosition);
    // Two pictures stand for one ambulance. The shut one shows first; they swap when the runner
    // falls out, when he is aboard again and when he loses.
    mAmbulanceClosed.SetVisible(true);
    mAmbulanceClosed.SetAnimationDuration(kAmbulanceLoopSeconds, true);
    mAmbulanceOpen.SetAnimationDuration(0.0f, true);
    mAmbulanceOpen.SetVisible(false);
    mTimeTillNextAnimState = 0.0f;

    mControlPromptsComponent.Init(kPromptPosition);  // the chase shows no prompt
    mAmbulance.mrVelocity = kIntroAmbulanceSpeed;
}

void cMGComponentGoToHospitalPerPlayer::InitScenery() {
    // Eight is the largest count asked for below. Lookup does not check the size, so a longer row
    // needs a larger array here.
    FEObject* objects[8] = {};
    Lookup(*this, "SKY", objects, 4, 0);
    // Four pieces of 512 make 2048, the same length as the eight of 256 used for the city and the
    // road.
    mSideScrollingSkyComponent.Init(FEVector3{0.0f, 82.0f, 98.0f}, objects, 4, 512, 0.0f, false, 0.0f);
    Lookup(*this, "BG", objects, 8, 0);
    mSideScrollingCityComponent.Init(FEVector3{0.0f, 82.0f, 98.0f}, objects, 8, 256, 0.2f, false, 0.0f);
    Lookup(*this, "ROAD", objects, 8, 0);
    mSideScrollingRoadComponent.Init(FEVector3{0.0f, 82.0f, 97.0f}, objects, 8, 256, 1.0f, false, 0.0f);

    // Factors rise with nearness, from 0.3 for the far hills to 0.6 for poles and fences, against
    // 0 for the sky and 1 for the road. The three fence rows start at 0, 80 and 160 with a spacing
    // of 384, which gives groups of three pieces with a gap after each.
    const struct {
        cMGComponentSideScrollingBGObjects* row;
        const char* name;
        std::uint32_t first;
        std::uint32_t count;
        FEVector3 position;
        std::uint32_t spacing;
        float factor;
    } rows[] = {
        {&mSideScrollingPolesComponent, "TELEGRAPH_POLE", 1, 4, {80.0f, 57.0f, 85.0f}, 384, 0.6f},
        {&mSideScrollingHydrantsComponent, "FIRE_HYDRANT", 1, 4, {260.0f, 89.0f, 85.0f}, 384, 0.6f},
        {&mSideScrollingNearHillsComponent, "NEARHILL", 0, 4, {0.0f, 56.0f, 95.0f}, 400, 0.4f},
        {&mSideScrollingFarHillsComponent, "FARHILL", 0, 8, {0.0f, 70.0f, 96.0f}, 180, 0.3f},
        {&mSideScrollingFence1Component, "PICKET_FENCE", 1, 4, {0.0f, 80.0f, 90.0f}, 384, 0.6f},
        {&mSideScrollingFence2Component, "PICKET_FENCE", 5, 4, {80.0f, 80.0f, 90.0f}, 384, 0.6f},
        {&mSideScrollingFence3Component, "PICKET_FENCE", 9, 4, {160.0f, 80.0f, 90.0f}, 384, 0.6f},
        {&mSideScrollingTreesComponent, "TREE", 1, 4, {160.0f, 45.0f, 91.0f}, 384, 0.5f},
    };
    for (const auto& r : rows) {
        Lookup(*this, r.name, objects, r.count, r.first);
        r.row->Init(r.position, objects, r.count, r.spacing, r.factor);
    }
    // The clouds' images come in an order of their own.
    const char* clouds1[] = {"CLOUD01", "CLOUD04", "CLOUD02", "CLOUD03"};
    const char* clouds2[] = {"CLOUD08", "CLOUD05", "CLOUD07", "CLOUD06"};
    // One pass fills both cloud rows: the first four slots go to the first row, the last four to
    // the second, which is handed objects + 4.
    for (std::uint32_t i = 0; i < 4; ++i) {
        objects[i] = Named(*this, clouds1[i]);
        objects[4 + i] = Named(*this, clouds2[i]);
    }
    mSideScrollingClouds1Component.Init(FEVector3{0.0f, 28.0f, 195.0f}, objects, 4, 340, 0.025f);
    mSideScrollingClouds2Component.Init(FEVector3{100.0f, 36.0f, 195.0f}, objects + 4, 4, 340, 0.04f);
    // Negated like the ambulance, so the building stands at world distance kHospitalX.
    mSideScrollingSafehouseComponent.Init(FEVector3{-kHospitalX, 84.0f, 75.0f}, Named(*this, "SAFEHOUSE"), 1.0f);
}

// Tumbling and lying have just two pictures each, so the wealth levels are split in two; lower
// enum values are richer. The running figure has its own frames for each level.
const char* cMGComponentGoToHospitalPerPlayer::PairName(const char* rich, const char* poor) const {
    return meWealth <= eMiniGameWealth_Rich ? rich : poor;
}

void cMGComponentGoToHospitalPerPlayer::InitFigures() {
    FEObject* frames[4] = {};
    for (std::uint32_t f = 0; f < 4; ++f) {
        // Room for names such as RUNNER2_3, nine characters and the terminator.
        char name[16];
        std::snprintf(name, sizeof(name), "RUNNER%u_%u", static_cast<std::uint32_t>(meWealth), f);
        frames[f] = Named(*this, name);
    }
    mPlayerObject.Init(frames, 4);
    mPlayerDownObject.Init(Named(*this, PairName("TUMBLE_RICH", "TUMBLE_POOR")));
    mPlayerLegsObject.Init(Named(*this, "AMBULANCE_JUMP"));
    const FEVector3 figures{0.0f, kFiguresY, kFiguresZ};
    mPlayerObject.SetPosition(figures);
    mPlayerDownObject.GetObject()->SetPosition(figures, false);
    mPlayerLegsObject.GetObject()->SetPosition(figures, false);
    // All three figures start hidden: the tumbling one appears when the door opens, the runner
    // after the fall, the jumping one at the catch.
    mPlayerLegsObject.Hide();
    mPlayerDownObject.Hide();
    mPlayerObject.SetVisible(false);
}

// The parts go first and the base last, the reverse of Init, which starts with the base.
void cMGComponentGoToHospitalPerPlayer::Deinit() {
    mPlayerFlashComponent.Deinit();
    mInputComponent.Deinit();
    mControlPromptsComponent.Deinit();
    mPlayerObject.Deinit();
    mPlayerLegsObject.Deinit();
    mPlayerDownObject.Deinit();
    mAmbulanceOpen.Deinit();
    mAmbulanceClosed.Deinit();
    cMiniGameComponentFEPackage::Deinit();
}

// Changes x alone. Height and depth are read back and kept, since they differ between figures.
void cMGComponentGoToHospitalPerPlayer::PlaceX(cFEngObject& object, const float x) const {
    FEObject* o = object.GetObject();
    const FEVector3 at = o->GetPosition();
    o->SetPosition(FEVector3{x, at.y, at.z}, false);
}

void cMGComponentGoToHospitalPerPlayer::AlwaysUpdate(const cTime* time) {
    // Placements follow the previous update's positions.
    const float p = -(mRunner.mrX - mrWorldX);
    // With the world at 500 and the ambulance at 700 this gives -200, that is 200 ahead of the
    // view.
    const float a = -(mAmbulance.mrX - mrWorldX);
    OpeningScene(KRELL::Clocks::Dispatcher::GetSimRate(), p, a);
    mPlayerObject.Update(time);
    mAmbulanceOpen.Update(time);
    mAmbulanceClosed.Update(time);
}

void cMGComponentGoToHospitalPerPlayer::OpeningScene(const float step, const float p, const float a) {
    switch (mAnimState) {
        case EAS_InAmbulance:
            mAmbulance.Coast();
            mAmbulanceClosed.SetPositionX(a);
            // Holds the runner at world 0 while the ambulance drives up, so the door opens exactly
            // where he is to start.
            mRunner.mrX = 0.0f;
            if (mAmbulance.mrX >= 0.0f) {
                mAmbulanceClosed.SetVisible(false);
                mAmbulanceClosed.SetAnimationDuration(0.0f, true);
                mAmbulanceOpen.SetAnimationDuration(kAmbulanceLoopSeconds, true);
                mAmbulanceOpen.SetVisible(true);
                mAmbulanceOpen.SetPositionX(a);
                Play(Sounds::SFX::Minigame::GoToHospital::g_DoorOpen);
                PlaceX(mPlayerDownObject, p);
                mPlayerDownObject.Show();
                mTimeTillNextAnimState = kFallSeconds;
                // The full size is saved before the figure is shrunk. Later ticks scale this saved
                // size; scaling the current one would compound from tick to tick.
                mStartRescaleSize = mPlayerDownObject.GetObject()->GetSize();
                mPlayerDownObject.GetObject()->SetSize(
                    FEVector3{kFallStartScale * mStartRescaleSize.x, kFallStartScale * mStartRescaleSize.y,
                              kFallStartScale * mStartRescaleSize.z},
                    false);
                mAnimState = EAS_FallingOut;
            }
            break;
        case EAS_FallingOut: {
            mAmbulance.Coast();
            mAmbulanceOpen.SetPositionX(a);
            // Turn answers true just once, on the tick that ends the last spin, so the landing
            // sound and the drop to kLandedY happen once. Strip 0 alone plays the sound, so the
            // strips do not repeat it over each other.
            if (mTumble.Turn(step)) {
                if (muPlayerIndex == 0 && !m_PlayedIntroFallOver) {
                    m_PlayedIntroFallOver = true;
                    Play(Sounds::SFX::Minigame::GoToHospital::g_BodyFallIntro);
                }
                mPlayerDownObject.GetObject()->SetPosition(FEVector3{mRunner.mrX, kLandedY, kFiguresZ}, false);
            }
            // The tumble counts in degrees, the image wants radians.
            mPlayerDownObject.SetRotation(mTumble.mrAngle * std::numbers::pi_v<float> / 180.0f, false);
            const float scale = mTumble.Scale(mTimeTillNextAnimState);
            mPlayerDownObject.GetObject()->SetSize(
                FEVector3{scale * mStartRescaleSize.x, scale * mStartRescaleSize.y, scale * mStartRescaleSize.z},
                false);
            mTimeTillNextAnimState -= step;
            // The fall ends by the clock, not by the tumble's spins. From here on OpeningScene
            // does nothing more, and the strip stands still until Update runs the chase.
            if (mTimeTillNextAnimState <= 0.0f) {
                mPlayerObject.SetVisible(true);
                mPlayerDownObject.Hide();
                mPlayerObject.SetPositionX(p);
                mAnimState = EAS_ChasingAmbulance;
            }
            break;
        }
        default:
            break;
    }
}

void cMGComponentGoToHospitalPerPlayer::Update(const cTime* time) {
    const float p = -(mRunner.mrX - mrWorldX);
    const float a = -(mAmbulance.mrX - mrWorldX);
    Chase(p, a);
    mPlayerObject.Update(time);
    mAmbulanceOpen.Update(time);
    mAmbulanceClosed.Update(time);
}

void cMGComponentGoToHospitalPerPlayer::Chase(const float p, const float a) {
    switch (mAnimState) {
        case EAS_ChasingAmbulance: {
            // Init's check on the wealth keeps this index in range.
            const float maxSpeed = karGTHPlayerMaxSpeed[meWealth];
            mRunner.Shake(mInputComponent.mvDelta);
            (void)mRunner.Step(false, maxSpeed);
            // Drive needs the runner's new position, because the ambulance's top speed falls as he
            // gets further; so it comes after Step.
            mAmbulance.Drive(mRunner.mrX);
            Scroll();
            mPlayerObject.SetPositionX(p);
            mAmbulanceOpen.SetPositionX(a);
            // The shut ambulance is hidden but still moved along, because OnLose shows it without
            // placing it.
            mAmbulanceClosed.SetPositionX(a);
            // The catch is tested before the hospital, so a runner who reaches the door on the
            // very tick the ambulance arrives still wins.
            if (mAmbulance.Catches(mRunner.mrX)) {
                PlaceX(mPlayerLegsObject, p);
                mPlayerLegsObject.Show();
                mPlayerObject.SetVisible(false);
                mPlayerObject.SetAnimationDuration(0.0f, true);
                mTimeTillNextAnimState = kCatchSeconds;
                mAnimState = EAS_CatchingAmbulance;
            } else if (mAmbulance.ReachedHospital()) {
                OnLose();
            } else {
                mPlayerObject.SetAnimationDuration(RunLoopSeconds(mRunner.mrVelocityX, maxSpeed), true);
            }
            break;
        }
        case EAS_CatchingAmbulance:
            mAmbulance.Coast();
            // Carries the runner along at the ambulance's speed, so the jumping figure keeps its
            // distance to the door. Scroll is not called in this state: the view stands and both
            // move ahead across it.
            mRunner.mrX += mAmbulance.mrVelocity;
            mTimeTillNextAnimState -= KRELL::Clocks::Dispatcher::GetSimRate();
            PlaceX(mPlayerLegsObject, p);
            mAmbulanceOpen.SetPositionX(a);
            if (mTimeTillNextAnimState <= 0.0f) {
                mPlayerLegsObject.Hide();
                mAmbulanceOpen.SetVisible(false);
                mAmbulanceOpen.SetAnimationDuration(0.0f, true);
                mAmbulanceClosed.SetAnimationDuration(kAmbulanceLoopSeconds, true);
                mAmbulanceClosed.SetVisible(true);
                // The shut picture was not moved during the jump, so it is placed where the open
                // one stands before the state changes.
                mAmbulanceClosed.SetPositionX(a);
                Play(Sounds::SFX::Minigame::GoToHospital::g_DoorClose);
                mAnimState = EAS_FinishedCatchingAmbulance;
            }
            break;
        case EAS_FinishedCatchingAmbulance:
            // This state lasts one tick, so result and time are stamped once. The winner's time
            // therefore includes the quarter second of the jump.
            mnWonPlayingLost = kWon;
            mFinishTime = GetMiniGameFEngTime();
            mAnimState = EAS_Finished;
            break;
        case EAS_LostAmbulance:
            // The loss, too, is recorded on the tick after OnLose; until then mnWonPlayingLost
            // still says kRunning.
            mnWonPlayingLost = kLost;
            mFinishTime = GetMiniGameFEngTime();
            mAnimState = EAS_Finished;
            break;
        case EAS_Finished:
            mAmbulance.Coast();
            // The view no longer scrolls, so the ambulance drives on out of it; past the limit its
            // picture is left where it is.
            if (mAmbulance.mrX < kFinishedDriveLimit) {
                mAmbulanceClosed.SetPositionX(a);
            }
            break;
        default:
            break;
    }
}

void cMGComponentGoToHospitalPerPlayer::Scroll() {
    // The view trails the runner by one tick of speed, so he is drawn further ahead the faster he
    // goes: at 500 with speed 12 the world is 488 and his screen x is -12. At the scroll limit the
    // view stops and he runs on across it towards the hospital.
    mrWorldX = std::min(mRunner.mrX - mRunner.mrVelocityX, ScrollLimit(GetMiniGameScreenWidth()));
    const float world = -mrWorldX;
    for (cMGComponentSideScrollingBG* strip :
         {&mSideScrollingSkyComponent, &mSideScrollingCityComponent, &mSideScrollingRoadComponent}) {
        // Strips and rows name this field differently, hence two loops; both take the negated
        // world position.
        strip->mrWorldPos = world;
    }
    for (cMGComponentSideScrollingBGObjects* row :
         {&mSideScrollingPolesComponent, &mSideScrollingHydrantsComponent, &mSideScrollingNearHillsComponent,
          &mSideScrollingFarHillsComponent, &mSideScrollingClouds1Component, &mSideScrollingClouds2Component,
          &mSideScrollingFence1Component, &mSideScrollingFence2Component, &mSideScrollingFence3Component,
          &mSideScrollingTreesComponent}) {
        row->mrWorldX = world;
    }
    mSideScrollingSafehouseComponent.mrWorldX = world;
}

void cMGComponentGoToHospitalPerPlayer::OnLose() {
    // The object that showed the tumble is given the lying picture, so the tumble cannot be shown
    // again until InitFigures has run.
    mPlayerDownObject.Init(Named(*this, PairName("LYING_RICH", "LYING_POOR")));
    // Worked out afresh, since Step and Scroll have already moved runner and view on this tick.
    mPlayerDownObject.GetObject()->SetPosition(FEVector3{-(mRunner.mrX - mrWorldX), kLyingY, kLyingZ}, false);
    mPlayerDownObject.Show();
    Play(Sounds::SFX::Minigame::GoToHospital::g_BodyFall);
    mPlayerObject.SetVisible(false);
    mPlayerObject.SetAnimationDuration(0.0f, true);
    mAmbulanceOpen.SetVisible(false);
    mAmbulanceOpen.SetAnimationDuration(0.0f, true);
    mAmbulanceClosed.SetVisible(true);
    // Leaves the result to the next Update, which stamps it with the time.
    mAnimState = EAS_LostAmbulance;
    mControlPromptsComponent.HidePrompt();
}
