/*
 * Plays and draws one seat's strip: rail car, presenter, scenery, effects and sounds. PreUpdate
 * fills the pumping power and direction, from the remote for a human or from a recording for a
 * computer player. Update feeds them to m_Car, then shows the strain and moves the pictures. The
 * two input fields are registered with the variable tracker, so recording and replay go through
 * the same variables. Create comes first, then Init, which finds the pictures and registers the
 * fields before OnMinigameStart starts the stream.
 */
#include "game/minigames/nearestrailroad/nearestrailroad_per_player.h"

#include <cstdio>
#include <initializer_list>
#include <numbers>

#include "audio/game/audio_interface.h"
#include "effects/pyra_instance.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/minigames/fe/minigame_fe_link.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/nearestrailroad/nearestrailroad_sounds.h"
#include "game/minigames/tracker/variable_tracker.h"

namespace {

using namespace NearestRailroad;
namespace RailSfx = Sounds::SFX::Minigame::NearestRailroad;

// One scenery layer: the name pattern of its sprites, its depth, the sprite size and how strongly
// it follows the car's travel. A larger z lies further back. The modifiers give the depth effect:
// the sky at 0.01 hardly moves, the ground at 1.0 keeps pace and the foreground at 1.25 runs ahead
// of it.
struct cLayerInfo {
    const char* mFormat;
    float mZ;
    std::uint32_t mSize;
    float mDistanceModifier;
};
// Back to front.
constexpr cLayerInfo kLayers[cMGComponentNearestRailroadPerPlayer::kNumLayers] = {
    {"Ground%u", 99.0f, 512, 1.0f},      {"Sky%u", 99.0f, 512, 0.01f},     {"FarHill%u", 98.0f, 384, 0.05f},
    {"MidHill%u", 97.0f, 512, 0.12f},    {"NearHill%u", 96.0f, 512, 0.2f}, {"TreeLine%u", 95.0f, 512, 0.35f},
    {"Fence%u", 94.0f, 512, 0.5f},       {"Pole%u", 93.0f, 512, 0.75f},    {"Rail_%u", 60.0f, 512, 1.0f},
    {"Foreground%u", 50.0f, 512, 1.25f},
};

// The x is a distance along the track, not a screen position; PlaceRoadObstacle converts it.
constexpr FEVector3 kStationAt{kStation, -15.0f, 92.0f};
// Between the rails at 60 and the foreground at 50, so the car stands on the rails and the
// foreground passes in front of it.
constexpr float kTruckZ = 55.0f;
constexpr float kFlashZ = 30.0f;
constexpr float kRumblePulse = 0.45f;
constexpr FEVector3 kTextBoxSize{200.0f, 63.5f, 0.0f};
constexpr float kStartX = 250.0f;
constexpr float kTravelX = 550.0f;  // the car's drift to the left over the whole track

constexpr const BrimboAudio::AudioEventDefinition* kaUp[4] = {&RailSfx::g_Player1_Up, &RailSfx::g_Player2_Up,
                                                              &RailSfx::g_Player3_Up, &RailSfx::g_Player4_Up};
constexpr const BrimboAudio::AudioEventDefinition* kaDown[4] = {&RailSfx::g_Player1_Down, &RailSfx::g_Player2_Down,
                                                                &RailSfx::g_Player3_Down, &RailSfx::g_Player4_Down};

// Finds a picture by its numbered name: "Presenter%u_%u" with 1 and 2 looks up Presenter1_2. A
// pattern with a single number ignores b. A name must fit in 31 characters, or it is cut and a
// different hash is looked up.
FEObject* Named(const cMiniGameComponentFEPackage& package, const char* format, const std::uint32_t a,
                const std::uint32_t b = 0) {
    char full[32];
    std::snprintf(full, sizeof(full), format, a, b);
    return package.GetFEngObject(FEHashUpper(full));
}

// Checks the type before the cast, so an object that is missing or not an effect gives null.
FEEffect* AsEffect(const cFEngVFX& effect) {
    FEObject* object = effect.GetObject();
    return object != nullptr && object->Type == FE_Effect ? static_cast<FEEffect*>(object) : nullptr;
}

// An object that is not an effect is shown or hidden instead, so callers need not know which kind
// the package holds.
void RunEffect(const cFEngVFX& effect, const bool on) {
    if (FEEffect* fx = AsEffect(effect)) {
        on ? fx->Start(GetMiniGameFEngTime()) : fx->Stop(GetMiniGameFEngTime());
    } else {
        SetFEngObjectVisible(effect.GetObject(), on);
    }
}

void Offset(const cFEngObject& object, const FEVector3& from, const FEVector3& by) {
    if (FEObject* o = object.GetObject()) {
        o->SetPosition(FEVector3{from.x + by.x, from.y + by.y, from.z + by.z}, false);
    }
}

}  // namespace

// The sub-components are members of the strip, so they are created and destroyed with it and never
// allocated separately.
void cMGComponentNearestRailroadPerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    m_RumbleComponent.Create();
    m_InputComponent.Create();
    mPlayerFlashComponent.Create(kFlashPackage);
    AddComponent(&m_RumbleComponent);
    AddComponent(&m_InputComponent);
    AddComponent(&mPlayerFlashComponent);
    for (cMGComponentSideScrollingBG& layer : m_Layers) {
        layer.Create();
        AddComponent(&layer);
    }
    m_PlayerIndex = 0;
}

void cMGComponentNearestRailroadPerPlayer::Destroy() {
    m_RumbleComponent.Destroy();
    m_InputComponent.Destroy();
    mPlayerFlashComponent.Destroy();
    for (cMGComponentSideScrollingBG& layer : m_Layers) {
        layer.Destroy();
    }
    cMiniGameComponentFEPackage::Destroy();
}

// Seat 0 gets about 628 and seat 3 about 2513.
float cMGComponentNearestRailroadPerPlayer::GetScrollingBGOffset() const {
    // Each strip shows its own stretch of scenery.
    return 200.0f * std::numbers::pi_v<float> * static_cast<float>(m_PlayerIndex + 1);
}

// Prepares the strip for a race. The root group must already be in place, as the player flash is
// positioned from it.
void cMGComponentNearestRailroadPerPlayer::Init(const std::uint32_t playerIndex, const eMiniGameWealth wealth) {
    cMiniGameComponentFEPackage::Init();
    // Keeps the index within 0 to 3, as it picks from tables of four.
    m_PlayerIndex = playerIndex & 3;
    // A value that is no real class races as poor.
    const std::int32_t own = IsWealth(wealth) ? wealth : eMiniGameWealth_Poor;

    const float width = GetMiniGameScreenWidth();
    const float inset = width > 960.0f ? mXPOSPlayerFlash_Wide : mXPOSPlayerFlash_Standard;
    const FEVector3 root = mpRootGroup != nullptr ? mpRootGroup->GetPosition() : FEVector3{};
    // Puts the flash near the strip's right end: half the screen width from the root, less the
    // inset for the screen's shape.
    mPlayerFlashComponent.Init(FEVector3{root.x + 0.5f * width - inset, root.y, root.z + kFlashZ},
                               static_cast<std::int32_t>(m_PlayerIndex), false, true);
    m_RumbleComponent.Init(m_PlayerIndex);
    m_InputComponent.Init(m_PlayerIndex);
    // Neighbouring strips use different clack sounds: seats 0 and 2 the second, seats 1 and 3 the
    // first.
    const BrimboAudio::AudioEventDefinition& clacks =
        (m_PlayerIndex & 1) != 0 ? RailSfx::g_Clacks1 : RailSfx::g_Clacks2;
    m_SFXChuggaHandle.Set(clacks.mCategory.mName, clacks.mEvent.mName);
    // Must come before the visibility calls below, which need the pictures it looks up.
    FindObjects();

    m_Wealth = own;
    for (std::uint32_t i = 0; i < 4; ++i) {
        SetFEngObjectVisible(m_MoneyTruck[i].GetObject(), i == m_PlayerIndex);
    }

    m_Car = cRailCar{};
    // The input starts as heading up with no power, in step with m_IsCurrentlyHeadingUp, so the
    // first Update does not take the starting direction for a change.
    m_InputPumpingPower = 0.0f;
    m_InputIsHeadingUp = 1;
    m_LastSwitchTime = cTime(0);
    m_IsCurrentlyHeadingUp = true;
    m_AreSparksOn = false;
    m_IsSweatOn = false;
    m_IsRumbling = false;
    m_RumbleStrength = 0.0f;
    m_BarHeight = 0.0f;

    const char* stream = kapacStreamNames[m_PlayerIndex];
    // The recording's class is read into a field of its own: a computer player races with the handicap
    // of its own class, not that of whoever made the recording it replays.
    gVariableTracker.AddHeaderVariable(&m_RecordedWealth, 4, "Wealth", stream, 4);
    // The tracker gets the address and byte size of each field, 4 for the power and 1 for the
    // direction. If either field changes type, its sizes here must change too.
    gVariableTracker.SetIsRecordedVariable(&m_InputPumpingPower, 4, "InputPumpingPower", stream, 4,
                                           eTrackedValue::Float);
    gVariableTracker.SetIsRecordedVariable(&m_InputIsHeadingUp, 1, "InputIsHeadingUp", stream, 1);
    // A seat that no human plays, or a strip with no game, is driven by the recording.
    m_CopyTrackedDataToVariables = _mpGameBase == nullptr || !_mpGameBase->IsPlayerHuman(m_PlayerIndex);
    if (m_CopyTrackedDataToVariables) {
        // Comes after the header variable is registered, so that there is a field to copy the
        // recording's header into.
        gVariableTracker.CopyDataToHeaderVariables(stream, Recording());
    }
    SetupHeaderVariables(static_cast<eMiniGameWealth>(own));
    // One picture of bags tells the player's class: none for the poor.
    for (std::int32_t b = 0; b < 3; ++b) {
        // Class 0 shows bag 2 and class 2 shows bag 0; a result outside 0 to 2 shows none.
        SetFEngObjectVisible(m_MoneyBags[b].GetObject(), b == 2 - own);
    }
    ShowPresenter(0, 1);
    // Places the pictures once now, so the strip is right before the first Update.
    PlaceElements();
}

void cMGComponentNearestRailroadPerPlayer::FindObjects() {
    for (std::uint32_t l = 0; l < kNumLayers; ++l) {
        FEObject* sprites[kSpritesPerLayer] = {};
        for (std::uint32_t s = 0; s < kSpritesPerLayer; ++s) {
            sprites[s] = Named(*this, kLayers[l].mFormat, s);
        }
        // The layer starts at the same world position that PlaceElements computes for a camera
        // distance of 0, so the scenery does not jump at the first placement.
        m_Layers[l].Init(FEVector3{0.0f, 0.0f, kLayers[l].mZ}, sprites, kSpritesPerLayer, kLayers[l].mSize,
                         kLayers[l].mDistanceModifier, false, -GetScrollingBGOffset());
    }
    m_Station.Init(GetFEngObject(FEHashUpper("Station")));
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_MoneyTruck[i].Init(Named(*this, "Player_%u", i));
        m_Wheels[i].Init(Named(*this, "Wheel%u", i));
    }
    m_Shadow.Init(GetFEngObject(FEHashUpper("SHADOW")));
    for (std::uint32_t s = 0; s < 3; ++s) {
        for (std::uint32_t c = 0; c < 3; ++c) {
            m_MrVantor[s][c].Init(Named(*this, "Presenter%u_%u", s, c));
        }
        m_MoneyBags[s].Init(Named(*this, "MoneyBag%u", s));
    }
    m_SparksVFX[0].Init(GetFEngObject(FEHashUpper("Sparks0")));
    m_SparksVFX[1].Init(GetFEngObject(FEHashUpper("Sparks1")));
    m_SweatVFX.Init(GetFEngObject(FEHashUpper("Sweat")));
    m_SpinOutBar.Init(GetFEngObject(FEHashUpper("SpinOutBar")));
    m_TextBox.Init(GetFEngObject(FEHashUpper("TextBox")));
    m_SweatString.Init(GetFEngObject(FEHashUpper("TEXT")));
    // Puts the effects and their on flags in the same state, whatever the package starts with.
    StopEffects();
    m_SpinOutBar.Hide();
    if (FEObject* box = m_TextBox.GetObject()) {
        box->SetSize(kTextBoxSize, false);
    }
    m_TextBox.Hide();
    m_SweatString.Hide();
}

void cMGComponentNearestRailroadPerPlayer::Deinit() {
    m_SFXChuggaHandle.Stop();
    m_RumbleComponent.Deinit();
    m_InputComponent.Deinit();
    mPlayerFlashComponent.Deinit();
    for (cMGComponentSideScrollingBG& layer : m_Layers) {
        layer.Deinit();
    }
    // Frees the stream by the seat's name, so m_PlayerIndex must still be the one Init registered
    // it under.
    gVariableTracker.FreeStream(kapacStreamNames[m_PlayerIndex]);
    cMiniGameComponentFEPackage::Deinit();
}

// Brings the input fields and the lever up to date before Update uses them. A replay goes from the
// fields to the input component, a human's input from the component to the fields, where it can be
// recorded.
void cMGComponentNearestRailroadPerPlayer::PreUpdate(const cTime* time) {
    if (m_CopyTrackedDataToVariables) {
        // A recording's values are outside data: an unusable power would stall the race's order.
        m_InputPumpingPower = PlayablePower(m_InputPumpingPower);
        m_InputComponent.PushbackIsHeadingUp(m_InputIsHeadingUp != 0, time);
    }
    // Read after a replayed direction has been pushed, so the lever follows the change in the same
    // step.
    m_BarHeight = m_InputComponent.GetBarHeight(time);
    if (!m_CopyTrackedDataToVariables) {
        m_InputPumpingPower = m_InputComponent.GetPumpingPower(time);
        m_InputIsHeadingUp = m_InputComponent.m_IsHeadingUp ? 1 : 0;
    }
}

void cMGComponentNearestRailroadPerPlayer::Update(const cTime* time) {
    const cTime now = time != nullptr ? *time : cTime(0);
    m_SpinOutBar.Hide();
    // Taken before Step, so the warnings, rumble and effects show the strain of the car as this
    // step found it.
    const cStrain strain = m_Car.Strain(m_InputPumpingPower, m_Wealth);
    SetFEngObjectVisible(m_TextBox.GetObject(), strain.mShowWarning);
    SetFEngObjectVisible(m_SweatString.GetObject(), strain.mShowWarning);
    SetRumbling(strain.mRumble, strain.mRumbleStrength);

    const bool headingUp = m_InputIsHeadingUp != 0;
    // Lever sounds are played only while driving. The old direction is passed before it is
    // overwritten, so the sound is that of the stroke just ended.
    if (m_Car.m_CarState == eCS_Driving && headingUp != m_IsCurrentlyHeadingUp) {
        m_LastSwitchTime = now;
        PlayBarChangeSound(m_IsCurrentlyHeadingUp);
        m_IsCurrentlyHeadingUp = headingUp;
    }
    const float effective = m_Car.Step(m_InputPumpingPower, m_Wealth);

    // Picks the lever picture: a height of -0.7 gives column 0, 0.2 gives the middle column and
    // 0.8 gives column 2. Exactly -0.5 or 0.5 is still the middle.
    ShowPresenter(strain.mStrain, m_BarHeight < -0.5f ? 0 : (m_BarHeight > 0.5f ? 2 : 1));
    const bool sparks = strain.mSparks > 0;
    // The effects are switched only when the state changes; starting them in every step would
    // begin them anew each time.
    if (sparks != m_AreSparksOn) {
        m_AreSparksOn = sparks;
        RunEffect(m_SparksVFX[0], sparks);
        RunEffect(m_SparksVFX[1], sparks);
    }
    const bool sweat = strain.mStrain > 0;
    if (sweat != m_IsSweatOn) {
        m_IsSweatOn = sweat;
        RunEffect(m_SweatVFX, sweat);
    }
    // Unlike the switch above, the scale is passed on in every step, so the sweat follows the
    // strain while it is on.
    if (m_IsSweatOn) {
        if (FEEffect* fx = AsEffect(m_SweatVFX)) {
            cPyraFX::ScalerUpdate(fx->m_PyraEffect.mpScaler, strain.mSweatScale, GetMiniGameFEngTime());
        }
    }
    PlaceElements();
    if (effective > 0.0f) {
        // The parameter is a whole percentage of the first top speed, with fractions cut off: half
        // that speed gives 50. The test above also keeps negative values out of the unsigned
        // conversion.
        m_SFXChuggaHandle.Play(static_cast<float>(static_cast<std::uint32_t>(100.0f * effective / kTopSpeeds[0])));
    } else {
        m_SFXChuggaHandle.Stop();
    }
}

// Can be called in every step. The pulse and the brake sound start only on the change to on, and
// the strength stored is the one from that moment.
void cMGComponentNearestRailroadPerPlayer::SetRumbling(const bool on, const float strength) {
    if (on) {
        if (!m_IsRumbling) {
            m_RumbleComponent.Enable(kRumblePulse);
            m_IsRumbling = true;
            m_RumbleStrength = strength;
            gAudioInterface.PlaySFX(&RailSfx::g_Brakes, true);
        }
        return;
    }
    m_RumbleComponent.Disable();
    // The brake sound is stopped only if this strip had started it.
    if (m_IsRumbling) {
        gAudioInterface.StopSFX(&RailSfx::g_Brakes);
    }
    m_IsRumbling = false;
    m_RumbleStrength = 0.0f;
}

// Shows one of the nine poses, row by strain and column by lever, and hides the rest. A strain or
// column outside 0 to 2 hides them all.
void cMGComponentNearestRailroadPerPlayer::ShowPresenter(const std::int32_t strain, const std::int32_t column) {
    m_StrainLevel = strain;
    m_LeverColumn = column;
    for (std::int32_t s = 0; s < 3; ++s) {
        for (std::int32_t c = 0; c < 3; ++c) {
            SetFEngObjectVisible(m_MrVantor[s][c].GetObject(), s == strain && c == column);
        }
    }
}

void cMGComponentNearestRailroadPerPlayer::PlayBarChangeSound(const bool wasHeadingUp) const {
    gAudioInterface.PlaySFX(wasHeadingUp ? kaUp[m_PlayerIndex & 3] : kaDown[m_PlayerIndex & 3], false);
}

// Converts a track distance to a screen x relative to the camera; things further ahead stand
// further left. An object level with the camera is at 250 at the start, at -25 halfway and at 250
// - 550 = -300 when the camera reaches the station.
void cMGComponentNearestRailroadPerPlayer::PlaceRoadObstacle(const cFEngObject& image, const FEVector3& at) const {
    const float view = m_Car.m_CameraDistance;
    if (FEObject* object = image.GetObject()) {
        object->SetPosition(FEVector3{view - at.x + kStartX - kTravelX * view / kStation, at.y, at.z}, false);
    }
}

void cMGComponentNearestRailroadPerPlayer::PlaceElements() {
    PlaceRoadObstacle(m_Station, kStationAt);
    // The truck is placed first because the pictures below take their position from it. If it is
    // missing, they gather around the origin.
    const cFEngImage& truck = m_MoneyTruck[m_PlayerIndex];
    PlaceRoadObstacle(truck, FEVector3{m_Car.m_DistanceTravelled, 0.0f, kTruckZ});
    const FEVector3 at = truck.GetObject() != nullptr ? truck.GetObject()->GetPosition() : FEVector3{};
    Offset(m_Shadow, at, FEVector3{0.0f, 0.0f, 1.0f});
    for (std::uint32_t w = 0; w < 4; ++w) {
        // A smaller z is nearer, so wheels 0 and 1 are drawn in front of the truck and wheels 2
        // and 3 behind it. The other offsets work the same way: the presenter is at 54, the bags
        // at 53 and the text at 51, in front of its box at 52.
        Offset(m_Wheels[w], at, FEVector3{0.0f, 0.0f, w < 2 ? -1.0f : 1.0f});
    }
    for (const auto& row : m_MrVantor) {
        for (const cFEngImage& pose : row) {
            Offset(pose, at, FEVector3{0.0f, 0.0f, -1.0f});
        }
    }
    for (const cFEngImage& bag : m_MoneyBags) {
        Offset(bag, at, FEVector3{0.0f, 0.0f, -2.0f});
    }
    Offset(m_SparksVFX[0], at, FEVector3{-50.0f, 75.0f, -2.0f});
    Offset(m_SparksVFX[1], at, FEVector3{50.0f, 75.0f, -2.0f});
    Offset(m_SweatVFX, at, FEVector3{-60.0f, -30.0f, -2.0f});
    Offset(m_TextBox, at, FEVector3{-200.0f, 0.0f, -3.0f});
    Offset(m_SweatString, at, FEVector3{-200.0f, 0.0f, -4.0f});
    // Runs negative as the car advances: seat 0 with the camera at 100 gives about -728. All
    // layers get the same position and differ by the modifier set in FindObjects.
    const float world = -m_Car.m_CameraDistance - GetScrollingBGOffset();
    for (cMGComponentSideScrollingBG& layer : m_Layers) {
        layer.mrWorldPos = world;
    }
}

// Clears the flags along with the effects, so the next Update sees a real change when strain
// returns.
void cMGComponentNearestRailroadPerPlayer::StopEffects() {
    RunEffect(m_SparksVFX[0], false);
    RunEffect(m_SparksVFX[1], false);
    RunEffect(m_SweatVFX, false);
    m_AreSparksOn = false;
    m_IsSweatOn = false;
}

void cMGComponentNearestRailroadPerPlayer::OnMinigameStart() {
    const char* stream = kapacStreamNames[m_PlayerIndex];
    if (m_CopyTrackedDataToVariables) {
        // The recording must be chosen before the stream is started below.
        gVariableTracker.SetPlaybackFile(stream, Recording());
    }
    gVariableTracker.StartPlaybackRecord(stream);
}

// The race can end while the car is rolling or braking, so the rumble, sounds and effects are
// switched off here and do not wait for another Update.
void cMGComponentNearestRailroadPerPlayer::OnMinigameEnd() {
    gVariableTracker.StopPlaybackRecord(kapacStreamNames[m_PlayerIndex]);
    SetRumbling(false, 0.0f);
    m_SFXChuggaHandle.Stop();
    StopEffects();
}
