/*
 * Runs one player's strip from setup to result. Create pushes the package, registers the parts and
 * resets the ride; Init then binds the package's objects, the sounds and the tracked variables. At
 * the start a human's stream simply begins, while a computer player's is first pointed at a
 * recorded run. Each Update turns the tilt or the recorded brake flag into controls, lets mTrain
 * step, and passes the resulting events on to ticks, sounds, effects and scrolling. Win or Lose
 * ends that loop, and Deinit releases what Init bound.
 */
#include "game/minigames/trainride/trainride_per_player.h"

#include <cstdio>
#include <initializer_list>

#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/fe/minigame_fe_link.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/helpers/unique_random_list.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "game/minigames/trainride/trainride_sounds.h"
#include "input/input_manager.h"
#include "input/speaker/wiimote_speaker.h"

// Shared by all strips and drawn again in every Create, so the last strip created settles the
// order. It is read in OnMinigameStart, by which time all strips need to have been created for the
// four recordings to stay distinct.
std::uint32_t cMGComponentTrainRidePerPlayer::mgauPlaybackStreamIndexForPlayer[4] = {0, 1, 2, 3};

namespace {

using namespace TrainRide;

// Only y and z last: Scroll rewrites x from the train's speed on every tick.
constexpr FEVector3 kTrainPosition{0.0f, 111.0f, 80.0f};
constexpr FEVector3 kPromptOffset{0.0f, 100.0f, 40.0f};
constexpr float kFlashY = 81.0f;
constexpr float kFlashZ = 30.0f;
constexpr float kBrakeRumblePulse = 0.015f;
constexpr float kTickSeconds = 0.4f;
// Comes to 0.5.
constexpr float kHornVolume = 0x8000 / 65536.0f;
// The noise pitch runs from just above 20 when creeping to 20 + 0.8 * 100 = 100 at top speed.
constexpr float kNoisePitchBase = 20.0f;
constexpr float kNoisePitchGain = 0.8f;
// The inverse of kMaxSpeed, so that speed times this gain lies between 0 and 1. A change of the
// top speed needs a matching change here.
constexpr float kEffectGain = 0.01f;
constexpr FEVector2 kTickStartSize{128.0f, 128.0f};
constexpr FEVector2 kTickEndSize{32.0f, 32.0f};

// Without a sound service the call does nothing, so callers need no check of their own.
void Play(const BrimboAudio::AudioEventDefinition& sound) {
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->PlaySFX(&sound, false);
    }
}

// The objects name<first> .. name<first + count - 1> of the package.
void Lookup(const cMiniGameComponentFEPackage& package, const char* name, FEObject** out, const std::uint32_t count,
            const std::uint32_t first = 0) {
    // The array at out must have room for count entries. With the name FENCE, first 2 and count 2,
    // it receives FENCE2 and FENCE3.
    for (std::uint32_t i = 0; i < count; ++i) {
        char full[32];
        std::snprintf(full, sizeof(full), "%s%u", name, first + i);
        out[i] = package.GetFEngObject(FEHashUpper(full));
    }
}

// Checks the object's type before the cast. A null result tells the callers that there is no real
// effect to start, stop or scale.
FEEffect* AsEffect(const cFEngVFX& effect) {
    FEObject* object = effect.GetObject();
    return object != nullptr && object->Type == FE_Effect ? static_cast<FEEffect*>(object) : nullptr;
}

void Scale(const cFEngVFX& effect, const float value) {
    if (FEEffect* fx = AsEffect(effect)) {
        cPyraFX::ScalerUpdate(fx->m_PyraEffect.mpScaler, value, GetMiniGameFEngTime());
    }
}

}  // namespace

void cMGComponentTrainRidePerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    for (cMiniGameComponent* scenery : std::initializer_list<cMiniGameComponent*>{
             &mSideScrollingSkyComponent, &mSideScrollingBuildingsComponent, &mSideScrollingGroundComponent,
             &mSideScrollingRailComponent, &mSideScrollingStationComponent, &mSideScrollingSmallSignsComponent,
             &mSideScrollingTrafficLightComponent, &mSideScrollingWaterTowerComponent,
             &mSideScrollingTriangleSignsComponent, &mSideScrollingCrossSignsComponent, &mSideScrollingCloudsComponent,
             &mSideScrollingTreesComponent, &mSideScrollingHillsComponent, &mSideScrollingFence1Component,
             &mSideScrollingFence2Component, &mSideScrollingFence3Component, &mInputComponent}) {
        scenery->Create();
    }
    // The flash and the prompts take arguments of their own in Create, and the mile signs form an
    // array, so these stay out of the list above.
    mPlayerFlashComponent.Create(kFlashPackage);
    mRumbleComponent.Create();
    mControlPromptsComponent.Create(eMiniGameControlPrompts_TrainAccelerate);
    for (cMGComponentSideScrollingObject& sign : mSideScrollingMileSignsComponent) {
        sign.Create();
        AddComponent(&sign);
    }
    for (cMiniGameComponent* component :
         std::initializer_list<cMiniGameComponent*>{&mSideScrollingSkyComponent,
                                                    &mSideScrollingBuildingsComponent,
                                                    &mSideScrollingGroundComponent,
                                                    &mSideScrollingRailComponent,
                                                    &mSideScrollingStationComponent,
                                                    &mInputComponent,
                                                    &mSideScrollingSmallSignsComponent,
                                                    &mSideScrollingTrafficLightComponent,
                                                    &mSideScrollingWaterTowerComponent,
                                                    &mSideScrollingTriangleSignsComponent,
                                                    &mSideScrollingCrossSignsComponent,
                                                    &mSideScrollingCloudsComponent,
                                                    &mSideScrollingTreesComponent,
                                                    &mSideScrollingHillsComponent,
                                                    &mSideScrollingFence1Component,
                                                    &mSideScrollingFence2Component,
                                                    &mSideScrollingFence3Component,
                                                    &mPlayerFlashComponent,
                                                    &mRumbleComponent,
                                                    &mControlPromptsComponent}) {
        AddComponent(component);
    }
    // The ride is reset here and not in Init, so a new ride needs a fresh Create; Init alone would
    // carry on with the old distance, stops and result.
    mTrain = cTrain{};
    mnWonPlayingLost = kPlaying;
    mbHasBraked = false;
    mbWasBrakingLastFrame = false;
    (void)GetUniqueRandomList(mgauPlaybackStreamIndexForPlayer, 4, 0, 3);
}

void cMGComponentTrainRidePerPlayer::Destroy() {
    mControlPromptsComponent.Destroy();
    mPlayerFlashComponent.Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

void cMGComponentTrainRidePerPlayer::Init(const std::uint32_t player, const eMiniGameWealth wealth) {
    cMiniGameComponentFEPackage::Init();
    // Keeps the index within 0..3, the range of the name tables and of the shared playback list.
    muPlayerIndex = player & 3;
    // Wealth later indexes the tables of braking factors and station sizes, so a value outside the
    // classes is replaced before anything uses it.
    meWealth = IsWealth(wealth) ? wealth : eMiniGameWealth_Poor;
    // Starting a recording may overwrite meWealth; this copy is what OnMinigameStart falls back
    // on.
    meOwnWealth = meWealth;
    mInputComponent.Init(muPlayerIndex);
    mRumbleComponent.Init(muPlayerIndex);
    // Odd and even players get different track sounds, so strips next to each other in player
    // order do not share one.
    const BrimboAudio::AudioEventDefinition& noise = (muPlayerIndex & 1) != 0
                                                         ? Sounds::SFX::Minigame::TrainRide::g_Tracks
                                                         : Sounds::SFX::Minigame::TrainRide::g_Tracks2;
    mSFXChuggaHandle.Set(noise.mCategory.mName, noise.mEvent.mName);

    const float w = GetMiniGameScreenWidth();
    // The flash sits a fixed distance in from half the screen width: at a width of 960 that is 480
    // - 146 = 334, before the root's offset is added.
    const float a = w > 960.0f ? 160.0f : 146.0f;
    // A missing root group counts as no offset. The flash and the control prompt both have this
    // offset added to their positions by hand.
    const FEVector3 root = mpRootGroup != nullptr ? mpRootGroup->GetPosition() : FEVector3{};
    mPlayerFlashComponent.Init(FEVector3{0.5f * w - a + root.x, kFlashY + root.y, kFlashZ + root.z},
                               static_cast<std::int32_t>(muPlayerIndex), false, true);
    InitScenery();
    InitFigures();

    const char* stream = kapacStreamNames[muPlayerIndex];
    // The tracker is given the addresses of meWealth and mbHasBraked, so the stream must be freed
    // in Deinit before this object goes away. Wealth belongs to the stream's header, while the
    // brake flag is recorded as the ride runs.
    gVariableTracker.AddHeaderVariable(&meWealth, sizeof(meWealth), kWealthName, stream, 4);
    gVariableTracker.SetIsRecordedVariable(&mbHasBraked, sizeof(mbHasBraked), kBrakedName, stream, 1,
                                           eTrackedValue::Bool);
    // Without a game base nobody counts as human, and the strip replays a recording.
    mbTrackedVariablePlayback = _mpGameBase == nullptr || !_mpGameBase->IsPlayerHuman(muPlayerIndex);

    InitTicks();
    mControlPromptsComponent.Init(
        FEVector3{kPromptOffset.x + root.x, kPromptOffset.y + root.y, kPromptOffset.z + root.z});
    mSmokeVFX.Init(GetFEngObject(FEHashUpper("SMOKEVFX")));
    mSparkVFX.Init(GetFEngObject(FEHashUpper("SPARKVFX")));
    // SetEffect ignores a call that changes nothing. Claiming that both effects run makes the two
    // calls below really stop them, whatever state the package left them in.
    mbSmokeRunning = true;
    mbSparksRunning = true;
    SetEffect(mSmokeVFX, mbSmokeRunning, false);
    SetEffect(mSparkVFX, mbSparksRunning, false);
}

void cMGComponentTrainRidePerPlayer::InitScenery() {
    // Reused for every lookup in this method. The largest request is six, and a row of more than
    // eight would overrun it.
    FEObject* objects[8] = {};
    Lookup(*this, "SKY", objects, 6);
    mSideScrollingSkyComponent.Init(FEVector3{0.0f, 56.0f, 96.0f}, objects, 6, 256, 0.0f, false, 0.0f);
    Lookup(*this, "BUILDINGS", objects, 6);
    mSideScrollingBuildingsComponent.Init(FEVector3{0.0f, 56.0f, 95.0f}, objects, 6, 256, 0.2f, false, 0.0f);
    Lookup(*this, "GROUND", objects, 6);
    mSideScrollingGroundComponent.Init(FEVector3{0.0f, 128.0f, 94.5f}, objects, 6, 256, 1.0f, false, 0.0f);
    Lookup(*this, "RAIL", objects, 4);
    mSideScrollingRailComponent.Init(FEVector3{0.0f, 147.0f, 94.0f}, objects, 4, 512, 1.0f, false, 0.0f);

    // The two middle classes share STATION2. The choice is made once, from the wealth settled in
    // Init, and is not repeated when a recording brings another class.
    const char* station = meWealth == eMiniGameWealth_Richest ? "STATION1"
                          : meWealth == eMiniGameWealth_Poor  ? "STATION3"
                                                              : "STATION2";
    mSideScrollingStationComponent.Init(FEVector3{StationX(0), 96.0f, 85.0f}, GetFEngObject(FEHashUpper(station)),
                                        1.0f);

    // The factor rises as z falls: clouds at z 100 have 0.1, hills at 94.5 have 0.3, fences at
    // 86.5 have 1.0 and traffic lights at 77.5 have 1.1. Keep that order when adding a row, or the
    // layers lose their parallax depth.
    const struct {
        cMGComponentSideScrollingBGObjects* row;
        const char* name;
        std::uint32_t first;
        std::uint32_t count;
        FEVector3 position;
        std::uint32_t spacing;
        float factor;
    } rows[] = {
        {&mSideScrollingSmallSignsComponent, "SMALLSIGN", 0, 3, {-100.0f, 88.0f, 94.0f}, 512, 0.4f},
        {&mSideScrollingTrafficLightComponent, "TRAFFICLIGHT", 0, 2, {300.0f, 107.0f, 77.5f}, 1607, 1.1f},
        {&mSideScrollingTriangleSignsComponent, "TRIANGLESIGN", 0, 2, {345.0f, 100.0f, 77.5f}, 1972, 1.1f},
        {&mSideScrollingWaterTowerComponent, "WATERTOWER", 0, 2, {50.0f, 78.0f, 88.5f}, 1420, 0.6f},
        {&mSideScrollingCrossSignsComponent, "CROSSSIGN", 0, 2, {124.0f, 79.0f, 87.5f}, 1213, 0.8f},
        {&mSideScrollingCloudsComponent, "CLOUDS", 0, 3, {0.0f, 23.0f, 100.0f}, 615, 0.1f},
        {&mSideScrollingTreesComponent, "TREE", 0, 6, {124.0f, 78.0f, 87.0f}, 480, 0.9f},
        {&mSideScrollingHillsComponent, "HILL", 0, 6, {0.0f, 102.0f, 94.5f}, 256, 0.3f},
        {&mSideScrollingFence1Component, "FENCE", 0, 2, {124.0f, 108.0f, 86.5f}, 800, 1.0f},
        {&mSideScrollingFence2Component, "FENCE", 2, 2, {204.0f, 108.0f, 86.5f}, 800, 1.0f},
        {&mSideScrollingFence3Component, "FENCE", 4, 2, {284.0f, 108.0f, 86.5f}, 800, 1.0f},
    };
    for (const auto& r : rows) {
        Lookup(*this, r.name, objects, r.count, r.first);
        r.row->Init(r.position, objects, r.count, r.spacing, r.factor);
    }
    // The numbers count down towards the station: k = 0 places MILE5, the first sign met, and k =
    // 4 places MILE1, the last one before the station.
    for (std::uint32_t k = 0; k < 5; ++k) {
        Lookup(*this, "MILE", objects, 1, 5 - k);
        mSideScrollingMileSignsComponent[k].Init(FEVector3{MileSignX(k, 0), 79.0f, 81.0f}, objects[0], 1.0f);
    }
}

// Relies on Init having forced meWealth into its range. The subtraction is unsigned, so a value
// above 3 would wrap round and show all three bags.
void cMGComponentTrainRidePerPlayer::InitFigures() {
    // The money bags tell the class: three for the richest, none for the poor.
    const std::uint32_t bags = 3 - static_cast<std::uint32_t>(meWealth);
    for (std::uint32_t b = 0; b < 3; ++b) {
        char name[8];
        std::snprintf(name, sizeof(name), "BAG%u", b);
        SetFEngObjectVisible(GetFEngObject(FEHashUpper(name)), b < bags);
    }
    // The package holds a train for each player; all but this player's own are hidden.
    for (std::uint32_t t = 0; t < 4; ++t) {
        char name[8];
        std::snprintf(name, sizeof(name), "TRAIN%u", t);
        SetFEngObjectVisible(GetFEngObject(FEHashUpper(name)), t == muPlayerIndex);
    }
    mPlayerObject.Init(GetFEngObject(FEHashUpper("TRAIN")));
    mPlayerObject.GetObject()->SetPosition(kTrainPosition, false);
}

// A tick starts large and fully transparent, then shrinks from 128 to 32 while fading in once
// Update animates it for a counted stop.
void cMGComponentTrainRidePerPlayer::InitTicks() {
    for (std::uint32_t k = 0; k < kNumStops; ++k) {
        char name[8];
        std::snprintf(name, sizeof(name), "TICK%u", k);
        cFEngDynamicImage& tick = maTicks[k];
        tick.Init(GetFEngObject(FEHashUpper(name)));
        tick.mStartSize = kTickStartSize;
        tick.mEndSize = kTickEndSize;
        tick.mStartColour = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        tick.mEndColour = cVector(1.0f, 1.0f, 1.0f, 1.0f);
        // The start size and colour are also applied at once, so that the tick is unseen until its
        // animation begins.
        tick.GetObject()->SetSize(FEVector3{kTickStartSize.x, kTickStartSize.y, 0.0f}, false);
        tick.GetObject()->SetColor(FEColor(PackFEngColour(tick.mStartColour)), false);
        // Selects size and colour as the properties to animate.
        tick.mx8Flags = cFEngDynamicObject::kSize | cFEngDynamicObject::kColour;
    }
}

void cMGComponentTrainRidePerPlayer::Deinit() {
    mSFXChuggaHandle.Stop();
    mInputComponent.Deinit();
    mRumbleComponent.Deinit();
    mControlPromptsComponent.Deinit();
    mPlayerFlashComponent.Deinit();
    for (cFEngDynamicImage& tick : maTicks) {
        tick.Deinit();
    }
    mPlayerObject.Deinit();
    mSmokeVFX.Deinit();
    mSparkVFX.Deinit();
    // Ends the tracker's hold on the members registered in Init, under the same stream name.
    gVariableTracker.FreeStream(kapacStreamNames[muPlayerIndex]);
    cMiniGameComponentFEPackage::Deinit();
}

void cMGComponentTrainRidePerPlayer::OnMinigameStart() {
    const char* stream = kapacStreamNames[muPlayerIndex];
    if (mbTrackedVariablePlayback) {
        // The file has to be chosen before the stream is started below. If the list holds 0 for
        // this player, the run replayed is TrainRide_Fastest.
        gVariableTracker.SetPlaybackFile(stream,
                                         kapacPlaybackStreamNames[mgauPlaybackStreamIndexForPlayer[muPlayerIndex] & 3]);
    }
    gVariableTracker.StartPlaybackRecord(stream);
    // The recording brings its driver's class; one that names none is not used.
    if (!IsWealth(meWealth)) {
        meWealth = meOwnWealth;
    }
}

void cMGComponentTrainRidePerPlayer::OnMinigameEnd() {
    gVariableTracker.StopPlaybackRecord(kapacStreamNames[muPlayerIndex]);
}

// For a replayed run the tracker supplies mbHasBraked and this method only reads it; for a human
// it writes the flag from the tilt, which is what the tracker records. In both cases the
// comparison with the previous tick plays the brake sound once per braking and not on every tick.
cControls cMGComponentTrainRidePerPlayer::ReadControls() {
    if (mbTrackedVariablePlayback) {
        if (mbHasBraked && !mbWasBrakingLastFrame) {
            Play(Sounds::SFX::Minigame::TrainRide::g_Brake);
        }
        // The recording holds the brake but no throttle, so a replayed train runs at full throttle
        // whenever it is not braking.
        return {1.0f, mbHasBraked};
    }
    const cControls controls = ReadTilt(mInputComponent.mvDirection);
    if (controls.mbBraking) {
        if (!mbWasBrakingLastFrame) {
            Play(Sounds::SFX::Minigame::TrainRide::g_Brake);
        }
        mbHasBraked = true;
        mRumbleComponent.Enable(kBrakeRumblePulse);
    } else {
        mbHasBraked = false;
        mRumbleComponent.Disable();
    }
    // The horn has no effect on the ride. The index is checked before the input lookup because a
    // player without a controller has a value outside 0..3.
    const std::int32_t c = mInputComponent.muInputIndex;
    if (c >= 0 && c < 4 && InputManager::IsControllerIndexMapped(c) &&
        InputManager::GetControllerGameInput(static_cast<std::uint8_t>(c)).AcceptPressed) {
        if (WiimoteSpeaker* speaker = WiimoteSpeaker::Instance()) {
            speaker->PlaySampleUnique(Sounds::Wiimote::Minigame::g_TrainHorn.mHash, c, kHornVolume, 0);
        }
    }
    return controls;
}

// The order matters: the controls are read first, the train steps with them, and effects, noise
// and scrolling then show the new speed and position.
void cMGComponentTrainRidePerPlayer::Update(const cTime* /*time*/) {
    // Once the ride is won or lost, the train and its scenery stand still.
    if (mnWonPlayingLost != kPlaying) {
        return;
    }
    const cControls controls = ReadControls();
    const cTrainEvents events = mTrain.Step(controls, meWealth);
    // The prompt asks for acceleration, so the first tick without braking dismisses it.
    if (!controls.mbBraking) {
        mControlPromptsComponent.HidePrompt();
    }
    // With the brake held at rest, Step reports a stop on every tick. This switches off the rumble
    // that ReadControls has just enabled, so a standing train does not shake the remote.
    if (events.mbStopped) {
        mSFXChuggaHandle.Stop();
        mRumbleComponent.Disable();
    }
    // Step has already raised the count, so the first stop animates tick 0 and the fourth tick 3.
    // No fifth can follow, since the fourth ends the ride.
    if (events.mbStopCounted) {
        maTicks[mTrain.mu8NumStationsStoppedAt - 1].Animate(kTickSeconds, nullptr);
        Play(Sounds::SFX::Minigame::TrainRide::g_SuccessfullStop);
    }
    // The rest of this tick still runs, so the final position is drawn. The speed is zero by then,
    // and RunEffects therefore leaves the sparks off that Win has stopped.
    if (events.mbFinished) {
        Win();
    }
    RunEffects();
    RunNoise();
    Scroll(events.mbSectionPassed);
    // Must come after ReadControls, which compares this value with the new brake state.
    mbWasBrakingLastFrame = mbHasBraked;
}

// Acts only when the state changes, so RunEffects may call it on every tick without restarting a
// running effect. An object that is not an effect is shown or hidden instead.
void cMGComponentTrainRidePerPlayer::SetEffect(cFEngVFX& effect, bool& running, const bool on) {
    if (running == on) {
        return;
    }
    running = on;
    if (FEEffect* fx = AsEffect(effect)) {
        on ? fx->Start(GetMiniGameFEngTime()) : fx->Stop(GetMiniGameFEngTime());
    } else {
        SetFEngObjectVisible(effect.GetObject(), on);
    }
}

// Smoke and sparks exclude each other: smoke while driving, sparks while braking, and neither when
// the train stands with the brake held.
void cMGComponentTrainRidePerPlayer::RunEffects() {
    const float v = mTrain.mrVelocity;
    if (!mbHasBraked) {
        SetEffect(mSparkVFX, mbSparksRunning, false);
        SetEffect(mSmokeVFX, mbSmokeRunning, true);
    } else {
        SetEffect(mSmokeVFX, mbSmokeRunning, false);
        SetEffect(mSparkVFX, mbSparksRunning, v > 0.0f);
    }
    if (mbSparksRunning) {
        // Sparks grow as the train slows: at speed 75 their scale is 0.25, at speed 20 it is 0.8.
        // Smoke does the reverse, with 0.75 and 0.2.
        Scale(mSparkVFX, 1.0f - kEffectGain * v);
    }
    if (mbSmokeRunning) {
        Scale(mSmokeVFX, kEffectGain * v);
    }
}

void cMGComponentTrainRidePerPlayer::RunNoise() {
    const float v = mTrain.mrVelocity;
    if (v <= 0.0f) {
        mSFXChuggaHandle.Stop();
        return;
    }
    // The cast drops the fraction, so the pitch moves in whole steps: speed 37 gives 49.6 and
    // plays at 49.
    mSFXChuggaHandle.Play(static_cast<float>(static_cast<std::int32_t>(kNoisePitchBase + kNoisePitchGain * v)));
}

// Hands the scroll position to every scenery part, so a new part must be added to these lists or
// it will not follow the ride.
void cMGComponentTrainRidePerPlayer::Scroll(const bool sectionPassed) {
    // One station and one set of mile signs serve the whole route. After a section is passed they
    // move on to the next; the station goes from -4000 to -10000 the first time.
    if (sectionPassed) {
        const std::uint32_t passed = mTrain.mu16NumStationsPassed;
        mSideScrollingStationComponent.mvPosition.x = StationX(passed);
        for (std::uint32_t k = 0; k < 5; ++k) {
            mSideScrollingMileSignsComponent[k].mvPosition.x = MileSignX(k, passed);
        }
    }
    // Places along the route are negative, as StationX shows, hence the change of sign.
    const float world = -mTrain.mrWorldX;
    for (cMGComponentSideScrollingBG* strip : {&mSideScrollingSkyComponent, &mSideScrollingBuildingsComponent,
                                               &mSideScrollingGroundComponent, &mSideScrollingRailComponent}) {
        strip->mrWorldPos = world;
    }
    for (cMGComponentSideScrollingBGObjects* row :
         {&mSideScrollingSmallSignsComponent, &mSideScrollingTrafficLightComponent, &mSideScrollingWaterTowerComponent,
          &mSideScrollingTriangleSignsComponent, &mSideScrollingCrossSignsComponent, &mSideScrollingCloudsComponent,
          &mSideScrollingTreesComponent, &mSideScrollingHillsComponent, &mSideScrollingFence1Component,
          &mSideScrollingFence2Component, &mSideScrollingFence3Component}) {
        row->mrWorldX = world;
    }
    mSideScrollingStationComponent.mrWorldX = world;
    for (cMGComponentSideScrollingObject& sign : mSideScrollingMileSignsComponent) {
        sign.mrWorldX = world;
    }
    FEObject* train = mPlayerObject.GetObject();
    const FEVector3 at = train->GetPosition();
    // Distance and scroll position differ by the last step, so x is the negated speed: 0 at rest
    // and -100 at top speed.
    train->SetPosition(FEVector3{-(mTrain.mrPlayerX - mTrain.mrWorldX), at.y, at.z}, false);
}

// The ticks are advanced here because Update returns early after a win, and the fourth tick only
// starts its animation on the winning tick.
void cMGComponentTrainRidePerPlayer::AlwaysUpdate(const cTime* time) {
    for (cFEngDynamicImage& tick : maTicks) {
        tick.Update(time);
    }
}

// The track noise needs no stop here, as Update has already silenced it for the halt that won the
// ride.
void cMGComponentTrainRidePerPlayer::Win() {
    mnWonPlayingLost = kWon;
    mFinishTime = GetMiniGameFEngTime();
    SetEffect(mSparkVFX, mbSparksRunning, false);
    mRumbleComponent.Disable();
    mControlPromptsComponent.HidePrompt();
    Play(Sounds::SFX::Minigame::g_Safe);
}

// Can strike while the train is moving, so unlike Win it has to silence the track noise itself.
void cMGComponentTrainRidePerPlayer::Lose() {
    mnWonPlayingLost = kLost;
    mFinishTime = GetMiniGameFEngTime();
    SetEffect(mSparkVFX, mbSparksRunning, false);
    mRumbleComponent.Disable();
    mSFXChuggaHandle.Stop();
    Play(Sounds::SFX::Minigame::TrainRide::g_Delayed);
}
