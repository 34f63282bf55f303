/*
 * Runs one player's strip of the race from set-up to finish. Init finds the package's objects,
 * registers the layout and steering with the tracker, then settles which road is used: a generated
 * one, or for a player who is not human the one from a recording. Each step PreUpdate supplies the
 * steering, Update moves m_Truck and derives sounds, sparks, positions and warnings from it, and
 * AlwaysUpdate sets the start lights from the framework's state. The generated road is kept beside
 * the live one, since starting playback writes the recorded header again. OnMinigameStart and
 * OnMinigameEnd bracket the tracker stream, which Deinit frees.
 */
#include "game/minigames/advancetogo/advancetogo_per_player.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/advancetogo/advancetogo_sounds.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/helpers/unique_random_list.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "input/input_manager.h"
#include "input/speaker/wiimote_speaker.h"
#include "platform/os/os_report.h"

namespace {

using namespace AdvanceToGo;
namespace TruckSfx = Sounds::SFX::Minigame::AdvanceToGo;

constexpr float kTruckZ = 55.0f;
constexpr float kLineZ = 79.0f;
constexpr float kObstacleZ = 60.0f;
// The y is a distance along the road, not a screen height: PlaceRoadObstacle puts the group at y
// 100 while the camera distance is 0.
constexpr FEVector3 kLightsAt{65.0f, 100.0f, 53.0f};
constexpr float kWarningY = -260.0f;
constexpr float kWarningZ = 53.0f;
constexpr float kLightsFirst = 1.5f;
constexpr float kLightsSecond = 3.0f;
constexpr float kHornVolume = 0.5f;  // half the speaker's range

constexpr const BrimboAudio::AudioEventDefinition* kaCars[4] = {&TruckSfx::g_Car1, &TruckSfx::g_Car2, &TruckSfx::g_Car3,
                                                                &TruckSfx::g_Car4};
// Indexed by the hit kind that the truck's step reports, so the order must follow the obstacle
// kinds.
constexpr const BrimboAudio::AudioEventDefinition* kaHits[kNumKinds] = {&TruckSfx::g_Skid, &TruckSfx::g_Barrel,
                                                                        &TruckSfx::g_Drain};

FEObject* NamedObject(const cMiniGameComponentFEPackage& package, const char* format, const std::uint32_t a,
                      const std::uint32_t b = 0) {
    // Both numbers are always passed; a format with one %u ignores the second. A name that does
    // not fit 32 characters with its terminator is cut and would hash differently.
    char full[32];
    std::snprintf(full, sizeof(full), format, a, b);
    return package.GetFEngObject(FEHashUpper(full));
}

// The tracker keeps the pointers to the names it is given: these live as long as the program.
struct cBlueprintNames {
    char dist[kNumRows][48];
    char type[kNumRows][48];
    cBlueprintNames() {
        for (std::int32_t n = 0; n < kNumRows; ++n) {
            // Width 2 pads with a space, so row 3 is named "ObstacleBlueprints[
            // 3].m_ObstacleDist".
            std::snprintf(dist[n], sizeof(dist[n]), "ObstacleBlueprints[%2d].m_ObstacleDist", n);
            std::snprintf(type[n], sizeof(type[n]), "ObstacleBlueprints[%2d].m_ObstacleType", n);
        }
    }
};
const cBlueprintNames& BlueprintNames() {
    static const cBlueprintNames names;
    return names;
}

void Copy(const cObstacleRow* from, cObstacleRow* to) {
    std::copy(from, from + kNumRows, to);
}

}  // namespace

// Shared by the strips and drawn again in each Create, so every strip must be created before the
// first Init reads it, or two players could end up with the same recording.
std::uint32_t cMGComponentAdvanceToGoPerPlayer::_gauATGPlaybackStreamIndexForPlayer[4] = {0, 1, 2, 3};

void cMGComponentAdvanceToGoPerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    for (cMiniGameComponent* child : std::initializer_list<cMiniGameComponent*>{
             &m_RumbleComponent, &m_SteerInputComponent, &m_ScrollingRoad, &m_ScrollingRoadBack}) {
        child->Create();
        AddComponent(child);
    }
    m_PlayerIndex = 0;
    m_PlayerPosition = 0;
    (void)GetUniqueRandomList(_gauATGPlaybackStreamIndexForPlayer, 4, 0, kNumStreamsPerWealth - 1);
    std::snprintf(m_PlaybackFile, sizeof(m_PlaybackFile), "%s", "Bad_filename");
}

void cMGComponentAdvanceToGoPerPlayer::Destroy() {
    m_RumbleComponent.Destroy();
    m_SteerInputComponent.Destroy();
    m_ScrollingRoad.Destroy();
    m_ScrollingRoadBack.Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

void cMGComponentAdvanceToGoPerPlayer::Init(const std::uint32_t playerIndex, const eMiniGameWealth wealth) {
    cMiniGameComponentFEPackage::Init();
    // Keeps the index inside the four-entry tables: 5 becomes 1.
    m_PlayerIndex = playerIndex & 3;
    // Anything outside the four wealth levels counts as poor, since the value indexes
    // kapacWealthNames below.
    const std::int32_t checkedWealth =
        wealth >= eMiniGameWealth_Richest && wealth <= eMiniGameWealth_Poor ? wealth : eMiniGameWealth_Poor;
    m_RumbleComponent.Init(m_PlayerIndex);
    m_SteerInputComponent.Init(m_PlayerIndex);
    // Needs m_PlayerIndex, because the exhaust and sparks are looked up by player.
    FindObjects();

    const char* stream = kapacStreamNames[m_PlayerIndex];
    // Comes before the header copy further down, which fills the variables registered here.
    RegisterWithTracker(stream);
    ResetRows(m_ObstacleBlueprints);
    // For a poor player whose table entry is 3 this gives "AdvanceToGo_Poor3".
    std::snprintf(m_PlaybackFile, sizeof(m_PlaybackFile), "%s%u", kapacWealthNames[checkedWealth],
                  _gauATGPlaybackStreamIndexForPlayer[m_PlayerIndex]);

    // Without a game to ask, the strip counts as not human and plays a recording.
    const bool human = _mpGameBase != nullptr && _mpGameBase->IsPlayerHuman(m_PlayerIndex);
    m_CopyTrackedDataToVariables = !human;
    m_GeneratedWealth = checkedWealth;
    // A road is generated for every player, also one who replays a recording, so that
    // CheckRecordedLayout has something to fall back on.
    CreateObstacleLayout(checkedWealth, m_GeneratedBlueprints);
    m_Wealth = m_GeneratedWealth;
    Copy(m_GeneratedBlueprints, m_ObstacleBlueprints);
    if (m_CopyTrackedDataToVariables) {
        gVariableTracker.CopyDataToHeaderVariables(stream, m_PlaybackFile);
        CheckRecordedLayout(true);
    }

    for (std::uint32_t i = 0; i < 4; ++i) {
        SetFEngObjectVisible(m_MoneyTruck[i].GetObject(), i == m_PlayerIndex);
    }
    m_Pool.Reset(m_ObstacleBlueprints);
    for (const cFEngImage& image : m_Obstacles) {
        image.Hide();
    }
    m_WarningSigns[0].Hide();
    m_WarningSigns[1].Hide();

    m_Truck = cTruck{};
    m_InputSteering = 0.0f;
    m_SparksState = eSS_NoSparks;
    m_Scraping = false;
    m_WarningArriveTime = cTime(0);
    m_AreWarningsVisible = false;
    m_TrafficLightSFXPlayed[0] = false;
    m_TrafficLightSFXPlayed[1] = false;
    // Last, since it reads the truck, the pool and the layout set up above.
    PlaceElements();
}

void cMGComponentAdvanceToGoPerPlayer::FindObjects() {
    FEObject* sprites[kRoadSprites] = {};
    for (std::uint32_t i = 0; i < kRoadSprites; ++i) {
        sprites[i] = NamedObject(*this, "Road%u", i);
    }
    m_ScrollingRoad.Init(FEVector3{0.0f, 0.0f, 80.0f}, sprites, kRoadSprites, 512, 1.0f, true, 0.0f);
    for (std::uint32_t i = 0; i < kScenerySprites; ++i) {
        sprites[i] = NamedObject(*this, "Scenery%u", i);
    }
    m_ScrollingRoadBack.Init(FEVector3{0.0f, 256.0f, 90.0f}, sprites, kScenerySprites, 512, 1.0f, true, 0.0f);

    for (std::uint32_t i = 0; i < 4; ++i) {
        m_MoneyTruck[i].Init(NamedObject(*this, "MoneyTruck%u", i + 1));
    }
    m_ChequerLines[0].Init(GetFEngObject(FEHashUpper("Go_1")));
    m_ChequerLines[1].Init(GetFEngObject(FEHashUpper("Go_2")));
    for (std::uint32_t kind = 0; kind < kNumKinds; ++kind) {
        for (std::uint32_t instance = 0; instance < kImagesPerKind; ++instance) {
            // Kinds count from 1 in the names and instances from 0, so kind 1, instance 0 is
            // "Obstacle2_0" and sits at index kImagesPerKind. Images of a kind lie together in the
            // array.
            m_Obstacles[kind * kImagesPerKind + instance].Init(NamedObject(*this, "Obstacle%u_%u", kind + 1, instance));
        }
    }
    m_WarningSigns[0].Init(GetFEngObject(FEHashUpper("WARNING_1")));
    m_WarningSigns[1].Init(GetFEngObject(FEHashUpper("WARNING_2")));
    for (std::uint32_t i = 0; i < 3; ++i) {
        m_TrafficLights[i].Init(NamedObject(*this, "TrafficLight%u", i + 1));
    }
    // The first light is left as it is; AlwaysUpdate shows one of the other two as the start
    // nears.
    m_TrafficLights[1].Hide();
    m_TrafficLights[2].Hide();
    m_TrafficLightsGroup.Init(GetFEngObject(FEHashUpper("TrafficLights")));
    mExhaustVfx.Init(NamedObject(*this, "Exhaust%u", m_PlayerIndex + 1));
    mSparksLeftVfx.Init(NamedObject(*this, "SparksLeft%u", m_PlayerIndex + 1));
    mSparksRightVfx.Init(NamedObject(*this, "SparksRight%u", m_PlayerIndex + 1));
    mExhaustVfx.Hide();
    mSparksLeftVfx.Hide();
    mSparksRightVfx.Hide();
}

// Ties this object's members to the stream by address, so they must stay in place until Deinit
// frees it. Wealth and layout are header variables, which a recording can overwrite; the steering
// is registered as a recorded variable.
void cMGComponentAdvanceToGoPerPlayer::RegisterWithTracker(const char* stream) {
    const cBlueprintNames& names = BlueprintNames();
    gVariableTracker.AddHeaderVariable(&m_Wealth, 4, "Wealth", stream, 4);
    for (std::int32_t n = 0; n < kNumRows; ++n) {
        gVariableTracker.AddHeaderVariable(&m_ObstacleBlueprints[n].m_ObstacleDist, 4, names.dist[n], stream, 4,
                                           eTrackedValue::Float);
    }
    for (std::int32_t n = 0; n < kNumRows; ++n) {
        gVariableTracker.AddHeaderVariable(m_ObstacleBlueprints[n].m_ObstacleType,
                                           sizeof(m_ObstacleBlueprints[n].m_ObstacleType), names.type[n], stream, 4);
    }
    gVariableTracker.SetIsRecordedVariable(&m_InputSteering, 4, "InputSteering", stream, 4, eTrackedValue::Float);
}

// Wealth and rows are judged as a pair, so both go back to the generated ones together; keeping
// one would mix two roads.
void cMGComponentAdvanceToGoPerPlayer::CheckRecordedLayout(const bool report) {
    if (IsValidLayout(m_Wealth, m_ObstacleBlueprints)) {
        return;
    }
    if (report) {
        OSReport("AdvanceToGo: the road of recording \"%s\" cannot be driven; player %u gets a generated road\n",
                 m_PlaybackFile, m_PlayerIndex);
    }
    m_Wealth = m_GeneratedWealth;
    Copy(m_GeneratedBlueprints, m_ObstacleBlueprints);
}

void cMGComponentAdvanceToGoPerPlayer::Deinit() {
    m_RumbleComponent.Deinit();
    m_SteerInputComponent.Deinit();
    m_ScrollingRoad.Deinit();
    m_ScrollingRoadBack.Deinit();
    gVariableTracker.FreeStream(kapacStreamNames[m_PlayerIndex]);
    cMiniGameComponentFEPackage::Deinit();
}

void cMGComponentAdvanceToGoPerPlayer::PreUpdate(const cTime* /*time*/) {
    // For a replayed player the tracker supplies m_InputSteering, and reading the remote here
    // would overwrite it.
    if (!m_CopyTrackedDataToVariables) {
        m_InputSteering = m_SteerInputComponent.m_SteeringAmount;
    }
}

void cMGComponentAdvanceToGoPerPlayer::Update(const cTime* time) {
    const cTime now = time != nullptr ? *time : cTime(0);
    const cTruckStep step = m_Truck.Step(m_ObstacleBlueprints, m_Wealth, m_InputSteering, now);
    // A negative kind means no hit. The engine sound and exhaust stop here and come back when the
    // spin ends.
    if (step.mHitKind >= 0) {
        gAudioInterface.PlaySFX(kaHits[step.mHitKind], false);
        StopDrivingSound();
        mExhaustVfx.Hide();
    }
    if (step.mSpinEnded) {
        StartDrivingSound();
        mExhaustVfx.Show();
    }
    SetSparks(m_Truck.Sparks());
    SoundHorn();
    PlaceElements();
    UpdateWarnings(now);
}

void cMGComponentAdvanceToGoPerPlayer::PlaceRoadObstacle(const cFEngImage& image, const FEVector3& at) const {
    const float view = m_Truck.m_CameraDistance;
    // Road distance becomes screen y: what lies further ahead gets a smaller y. At camera distance
    // 0 an object 300 along the road lands at 0 - 300 + 200 = -100. The last term slides the
    // camera's own point on the road from y 200 at the start to y 100 at the finish line.
    const float y = view - at.y + 200.0f - 100.0f * view / kFinishLine;
    image.GetObject()->SetPosition(FEVector3{at.x, y, at.z}, false);
    SetFEngObjectVisible(image.GetObject(), -kVisibleBand < y && y < kVisibleBand);
}

void cMGComponentAdvanceToGoPerPlayer::PlaceElements() {
    cFEngImage& truck = m_MoneyTruck[m_PlayerIndex];
    PlaceRoadObstacle(truck, FEVector3{kTruckScale * m_Truck.m_XPos, m_Truck.m_DistanceTravelled, kTruckZ});
    truck.SetRotation(m_Truck.mRotation, false);
    PlaceRoadObstacle(m_ChequerLines[0], FEVector3{0.0f, 0.0f, kLineZ});
    PlaceRoadObstacle(m_ChequerLines[1], FEVector3{0.0f, kFinishLine, kLineZ});
    PlaceRoadObstacle(m_TrafficLightsGroup, kLightsAt);

    m_Pool.Update(m_ObstacleBlueprints, m_Truck.m_CameraDistance);
    for (std::int32_t i = 0; i < kNumImages; ++i) {
        const std::int32_t row = m_Pool.m_ObstacleBlueprintRow[i];
        if (row < 0) {
            m_Obstacles[i].Hide();
            continue;
        }
        PlaceRoadObstacle(m_Obstacles[i], FEVector3{LaneCentre(m_Pool.m_ObstacleBlueprintLane[i]),
                                                    m_ObstacleBlueprints[row].m_ObstacleDist, kObstacleZ});
    }
    m_ScrollingRoad.mrWorldPos = -m_Truck.m_CameraDistance;
    m_ScrollingRoadBack.mrWorldPos = -m_Truck.m_CameraDistance;
}

void cMGComponentAdvanceToGoPerPlayer::UpdateWarnings(const cTime& now) {
    const bool due = IsWarningDue(m_ObstacleBlueprints, m_Truck);
    // Stamped when a warning begins, not while it lasts, so that each one blinks from the start of
    // its pattern.
    if (due && !m_AreWarningsVisible) {
        m_WarningArriveTime = now;
    }
    m_AreWarningsVisible = due;
    std::uint32_t used = 0;
    if (due && IsWarningLit(static_cast<float>((now - m_WarningArriveTime).mTicks) / 3000.0f)) {
        const cObstacleRow& row = m_ObstacleBlueprints[NextRow(m_ObstacleBlueprints, m_Truck.m_DistanceTravelled)];
        // Lanes are taken from 0 upwards and there are two signs, so a third blocked lane would go
        // unmarked.
        for (std::int32_t lane = 0; lane < kNumLanes && used < 2; ++lane) {
            if (row.m_ObstacleType[lane] == -1) {
                continue;
            }
            m_WarningSigns[used].GetObject()->SetPosition(FEVector3{LaneCentre(lane), kWarningY, kWarningZ}, false);
            m_WarningSigns[used].Show();
            ++used;
        }
    }
    for (; used < 2; ++used) {
        m_WarningSigns[used].Hide();
    }
}

void cMGComponentAdvanceToGoPerPlayer::SetSparks(const SparksState state) {
    // Update calls this every step, so an unchanged state returns early and the effects are
    // touched just when it changes.
    if (state == m_SparksState) {
        return;
    }
    m_SparksState = state;
    if (state == eSS_NoSparks) {
        mSparksLeftVfx.Hide();
        mSparksRightVfx.Hide();
        // Guards the stop, so that the scrape is ended just when this strip started one.
        if (m_Scraping) {
            gAudioInterface.StopSFX(&TruckSfx::g_Scrape);
            m_Scraping = false;
        }
        return;
    }
    SetFEngObjectVisible(mSparksLeftVfx.GetObject(), state == eSS_Left);
    SetFEngObjectVisible(mSparksRightVfx.GetObject(), state == eSS_Right);
    // A scrape already sounding goes on.
    if (!m_Scraping) {
        gAudioInterface.PlaySFX(&TruckSfx::g_Scrape, false);
        m_Scraping = true;
    }
}

void cMGComponentAdvanceToGoPerPlayer::SoundHorn() const {
    const bool racing = m_Truck.m_CarState == eCS_Driving || m_Truck.m_CarState == eCS_SpinningOutClockwise ||
                        m_Truck.m_CarState == eCS_SpinningOutAnticlockwise;
    const std::int32_t controller =
        InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(m_PlayerIndex));
    // The range is checked before the cast to a byte, which would turn -1 into 255. AcceptPressed
    // is read last, once the index is known to lie in 0-3.
    if (!racing || controller < 0 || controller >= 4 ||
        !InputManager::GetControllerGameInput(static_cast<std::uint8_t>(controller)).AcceptPressed) {
        return;
    }
    if (WiimoteSpeaker* speaker = WiimoteSpeaker::Instance()) {
        speaker->PlaySampleUnique(WiimoteSpeaker::HashName(HornSampleFor(m_PlayerPosition)), controller, kHornVolume,
                                  0);
    }
}

void cMGComponentAdvanceToGoPerPlayer::StartDrivingSound() const {
    gAudioInterface.PlaySFX(kaCars[m_PlayerIndex & 3], true);
}

void cMGComponentAdvanceToGoPerPlayer::StopDrivingSound() const {
    gAudioInterface.StopSFX(kaCars[m_PlayerIndex & 3]);
}

void cMGComponentAdvanceToGoPerPlayer::AlwaysUpdate(const cTime* /*time*/) {
    // If the game is not a cMiniGameFramework the phase stays -1 and both switched lights are
    // hidden.
    const auto* game = dynamic_cast<const cMiniGameFramework*>(_mpGameBase);
    std::int32_t phase = -1;
    if (game != nullptr) {
        const float t = static_cast<float>((game->mMiniGameTime - game->mMiniGameStartTime).mTicks) / 3000.0f;
        switch (game->meMiniGameFrameworkState) {
            case eMiniGameFrameworkState_CountDown:
                // Ticks are divided by 3000 and compared with 1.5 and 3: below 4500 ticks neither
                // light shows, from 4500 the second does, and from 9000 the third.
                phase = t < kLightsFirst ? -1 : (t < kLightsSecond ? 0 : 1);
                break;
            case eMiniGameFrameworkState_Update:
            case eMiniGameFrameworkState_WaitForExit:
                phase = 1;
                break;
            default:
                break;
        }
    }
    SetFEngObjectVisible(m_TrafficLights[1].GetObject(), phase == 0);
    SetFEngObjectVisible(m_TrafficLights[2].GetObject(), phase == 1);
    // The light sounds come once per phase, from the first strip only.
    if (phase >= 0 && m_PlayerIndex == 0 && !m_TrafficLightSFXPlayed[phase]) {
        gAudioInterface.PlaySFX(&TruckSfx::g_TrafficLights1, false);
        gAudioInterface.PlaySFX(&TruckSfx::g_TrafficLights2, false);
        m_TrafficLightSFXPlayed[phase] = true;
    }
}

void cMGComponentAdvanceToGoPerPlayer::OnMinigameStart() {
    const char* stream = kapacStreamNames[m_PlayerIndex];
    if (m_CopyTrackedDataToVariables) {
        // The file must be chosen before the stream starts.
        gVariableTracker.SetPlaybackFile(stream, m_PlaybackFile);
    }
    gVariableTracker.StartPlaybackRecord(stream);
    if (m_CopyTrackedDataToVariables) {
        // Starting a recording copies its header again.
        CheckRecordedLayout(false);
        // The check may have put the generated road back, so the pool and positions are rebuilt
        // from whichever road is now live.
        m_Pool.Reset(m_ObstacleBlueprints);
        PlaceElements();
    }
    StartDrivingSound();
    mExhaustVfx.Show();
}

void cMGComponentAdvanceToGoPerPlayer::OnMinigameEnd() {
    gVariableTracker.StopPlaybackRecord(kapacStreamNames[m_PlayerIndex]);
    StopDrivingSound();
    // Also stops the scrape if one is sounding.
    SetSparks(eSS_NoSparks);
    mExhaustVfx.Hide();
    // Leaves the states in which SoundHorn answers a press.
    m_Truck.m_CarState = eCS_GameOver;
}
