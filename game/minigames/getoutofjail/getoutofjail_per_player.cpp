/*
 * Runs one player's cell, from input to sprites, sounds and rumble. PreUpdate fills three input
 * variables from the pad for a human player; for the others a tracker recording supplies them, and
 * Update treats both alike. The inputs go to m_Saw, whose returned step and filing progress decide
 * which sprites, prompts and effects show. The tracker also writes into m_Layout, so the layout is
 * checked after a recording's header is copied and replaced if it cannot be played. Init must
 * follow Create, and OnMinigameStart must follow Init.
 */
#include "game/minigames/getoutofjail/getoutofjail_per_player.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "audio/game/audio_interface.h"
#include "foundation/maths/rand_table.h"
#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/getoutofjail/getoutofjail_sounds.h"
#include "game/minigames/helpers/unique_random_list.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "input/input_manager.h"
#include "platform/os/os_report.h"

namespace {

using namespace GetOutOfJail;
namespace CellSfx = Sounds::SFX::Minigame::GetOutOfJail;

constexpr float kWobble = 3.14159265f / 54.0f;  // radians of an unset saw's wobble per unit of stroke
constexpr float kSparksZ = 70.0f;
constexpr float kFallDepth = -15.0f;
constexpr float kRumblePerSpeed = 0.015f;

// One row per player, with the forward stroke first and the back stroke second, the order
// m_SawSounds keeps.
constexpr const BrimboAudio::AudioEventDefinition* kaSawSounds[4][2] = {
    {&CellSfx::g_BarSawForward1, &CellSfx::g_BarSawBack1},
    {&CellSfx::g_BarSawForward2, &CellSfx::g_BarSawBack2},
    {&CellSfx::g_BarSawForward3, &CellSfx::g_BarSawBack3},
    {&CellSfx::g_BarSawForward4, &CellSfx::g_BarSawBack4},
};

// Builds a numbered name such as "Bar3" and looks it up by its hash. Names longer than 31
// characters would be cut short.
FEObject* Named(const cMiniGameComponentFEPackage& package, const char* format, const std::uint32_t n) {
    char full[32];
    std::snprintf(full, sizeof(full), format, n);
    return package.GetFEngObject(FEHashUpper(full));
}

// The image must already hold an object, since it is used without a check.
void Place(const cFEngObject& image, const FEVector3& position) {
    image.GetObject()->SetPosition(position, false);
}

FEVector3 Plus(const FEVector3& a, const FEVector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

}  // namespace

// Shared by the players' components and redrawn by Create, so the components should be created
// before the first Init; a redraw in between could give two players the same recording number.
std::uint32_t cMGComponentGetOutOfJailPerPlayer::_gauGOOJPlaybackStreamIndexForPlayer[4] = {0, 1, 2, 3};

void cMGComponentGetOutOfJailPerPlayer::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    m_SawInputComponent.Create();
    m_RumbleComponent.Create();
    m_ControlPromptsComponents[0].Create(eMiniGameControlPrompts_FlipSaw);
    m_ControlPromptsComponents[1].Create(eMiniGameControlPrompts_SawMotion);
    for (cMiniGameComponent* component :
         std::initializer_list<cMiniGameComponent*>{&m_SawInputComponent, &m_RumbleComponent,
                                                    &m_ControlPromptsComponents[0], &m_ControlPromptsComponents[1]}) {
        AddComponent(component);
    }
    m_Layout = cBarLayout{};
    m_Saw = cSaw{};
    m_Sparks = cSparks{};
    (void)GetUniqueRandomList(_gauGOOJPlaybackStreamIndexForPlayer, 4, 0, kRecordingsPerWealth - 1);
    // Stands until Init builds the name from the wealth and the recording number.
    std::snprintf(m_PlaybackFile, sizeof(m_PlaybackFile), "%s", "Bad_filename");
}

void cMGComponentGetOutOfJailPerPlayer::Destroy() {
    m_SawInputComponent.Destroy();
    m_RumbleComponent.Destroy();
    m_ControlPromptsComponents[0].Destroy();
    m_ControlPromptsComponents[1].Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

void cMGComponentGetOutOfJailPerPlayer::Init(const std::uint32_t player, const eMiniGameWealth wealth) {
    cMiniGameComponentFEPackage::Init();
    // Keeps the index inside the four-entry tables: 5 becomes 1.
    m_PlayerIndex = player & 3;
    // A wealth out of range counts as Poor, because it indexes the recording names below.
    const eMiniGameWealth checkedWealth =
        wealth >= eMiniGameWealth_Richest && wealth <= eMiniGameWealth_Poor ? wealth : eMiniGameWealth_Poor;
    m_SawInputComponent.Init(m_PlayerIndex);
    m_RumbleComponent.Init(m_PlayerIndex);
    const FEVector3 root = mpRootGroup != nullptr ? mpRootGroup->GetPosition() : FEVector3{};
    for (cMGComponentControlPrompts& prompt : m_ControlPromptsComponents) {
        prompt.Init(Plus(root, kPromptOffset));
    }
    FindObjects();

    const char* stream = kapacStreamNames[m_PlayerIndex];
    // Must come before the recording's header is copied, since the copy lands in the variables
    // registered here.
    RegisterWithTracker(stream);
    std::snprintf(m_PlaybackFile, sizeof(m_PlaybackFile), "%s%u", kapacRecordingNames[checkedWealth],
                  _gauGOOJPlaybackStreamIndexForPlayer[m_PlayerIndex]);

    // Without a game base the player counts as not human and is driven by a recording.
    const bool human = _mpGameBase != nullptr && _mpGameBase->IsPlayerHuman(m_PlayerIndex);
    m_CopyTrackedDataToVariables = !human;
    // Kept apart from m_Layout, which the header copy overwrites, as the fallback for a recording
    // that fails the check.
    m_GeneratedLayout = GenerateLayout(checkedWealth);
    m_Layout = m_GeneratedLayout;
    if (m_CopyTrackedDataToVariables) {
        gVariableTracker.CopyDataToHeaderVariables(stream, m_PlaybackFile);
        CheckRecordedLayout(true);
    }
    ShowBars();

    m_Saw = cSaw{};
    // The saw starts from the final layout, so this waits until a recorded header has been copied
    // and checked.
    m_Saw.Start(m_Layout);
    m_InputSawingSpeed = 0.0f;
    m_InputSawingMagnitude = 0.0f;
    m_InputSawFlipped = 0;
    m_TimeLeftOnCompletion = 0.0f;
    m_ForwardSoundPlaying = false;
    m_BackSoundPlaying = false;
    m_Sparks = cSparks{};
    m_SawSounds[0] = kaSawSounds[m_PlayerIndex][0];
    m_SawSounds[1] = kaSawSounds[m_PlayerIndex][1];
}

void cMGComponentGetOutOfJailPerPlayer::FindObjects() {
    // The package numbers its objects from 1, the arrays count from 0.
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_FileSprite[i].Init(Named(*this, "Saw%u", i + 1));
        m_MoneySprite[i].Init(Named(*this, "Bag%u", i + 1));
    }
    for (std::uint32_t i = 0; i < kMaxBars; ++i) {
        m_BarsSprite[i].Init(Named(*this, "Bar%u", i + 1));
        m_StubSprite[i].Init(Named(*this, "BarStub%u", i + 1));
    }
    m_CutBarSpriteH.Init(GetFEngObject(FEHashUpper("CutBarH")));
    m_CutBarSpriteV.Init(GetFEngObject(FEHashUpper("CutBarV")));
    m_FallingBarSpriteH.Init(GetFEngObject(FEHashUpper("BrokenBarH")));
    m_FallingBarSpriteV.Init(GetFEngObject(FEHashUpper("BrokenBarV")));
    m_SparksVFX.Init(GetFEngObject(FEHashUpper("Sparks")));
    m_SparksVFX.Hide();
}

// Header variables describe the cell; the recorded ones are the sawing inputs followed during
// play. The tracker is given addresses inside this object, so the object must stay in place until
// Deinit frees the stream, and a new layout has to be assigned into m_Layout itself.
void cMGComponentGetOutOfJailPerPlayer::RegisterWithTracker(const char* stream) {
    static constexpr const char* kIsBarVerticalNames[kMaxBars] = {"IsBarVertical[0]", "IsBarVertical[1]",
                                                                  "IsBarVertical[2]", "IsBarVertical[3]",
                                                                  "IsBarVertical[4]", "IsBarVertical[5]"};
    gVariableTracker.AddHeaderVariable(&m_Layout.mWealth, 4, "Wealth", stream, 4);
    gVariableTracker.AddHeaderVariable(&m_Layout.mBarsToFile, 4, "BarsToFile", stream, 4);
    gVariableTracker.AddHeaderVariable(&m_Layout.mVerticalBars, 4, "VerticalBars", stream, 4);
    gVariableTracker.AddHeaderVariable(&m_Layout.mHorizontalBars, 4, "HorizontalBars", stream, 4);
    for (std::int32_t i = 0; i < kMaxBars; ++i) {
        gVariableTracker.AddHeaderVariable(&m_Layout.mIsBarVertical[i], 1, kIsBarVerticalNames[i], stream, 1);
    }
    gVariableTracker.AddHeaderVariable(m_Layout.mBarID, sizeof(m_Layout.mBarID), "BarID", stream, 4);
    gVariableTracker.AddHeaderVariable(m_Layout.mBarSpriteToUse, sizeof(m_Layout.mBarSpriteToUse), "BarSpriteToUse",
                                       stream, 4);
    gVariableTracker.SetIsRecordedVariable(&m_InputSawingSpeed, 4, "InputSawingSpeed", stream, 4, eTrackedValue::Float);
    gVariableTracker.SetIsRecordedVariable(&m_InputSawingMagnitude, 4, "InputSawingMagnitude", stream, 4,
                                           eTrackedValue::Float);
    gVariableTracker.SetIsRecordedVariable(&m_InputSawFlipped, 1, "InputSawFlipped", stream, 1);
}

// Falls back to the generated layout if the copied one cannot be played. Init asks for the report
// and OnMinigameStart does not, so the same recording is not reported twice.
void cMGComponentGetOutOfJailPerPlayer::CheckRecordedLayout(const bool report) {
    if (IsValidLayout(m_Layout)) {
        return;
    }
    if (report) {
        OSReport("GetOutOfJail: the bars of recording \"%s\" cannot be played; player %u gets a generated cell\n",
                 m_PlaybackFile, m_PlayerIndex);
    }
    m_Layout = m_GeneratedLayout;
}

void cMGComponentGetOutOfJailPerPlayer::ShowBars() {
    for (const cFEngImage& file : m_FileSprite) {
        file.Hide();
    }
    for (std::int32_t i = 0; i < kMaxBars; ++i) {
        // Bar i is drawn by the sprite named in this table, not by sprite i. Entries past
        // mBarsToFile are read too, to hide their sprites, so the whole table must hold valid
        // indices.
        const std::int32_t s = m_Layout.mBarSpriteToUse[i];
        SetFEngObjectVisible(m_BarsSprite[s].GetObject(), i < m_Layout.mBarsToFile);
        m_StubSprite[s].Hide();
        Place(m_BarsSprite[s], GetBarPos(m_Layout, i));
        Place(m_StubSprite[s], GetBarPos(m_Layout, i));
    }
    m_CutBarSpriteH.Hide();
    m_CutBarSpriteV.Hide();
    HideFEngObject(m_FallingBarSpriteH.GetObject());
    HideFEngObject(m_FallingBarSpriteV.GetObject());
    for (std::int32_t i = 0; i < 4; ++i) {
        Place(m_MoneySprite[i], kMoneyPosition);
        // The four bags share one position, and the one whose index equals the wealth shows.
        SetFEngObjectVisible(m_MoneySprite[i].GetObject(), i == m_Layout.mWealth);
    }
}

void cMGComponentGetOutOfJailPerPlayer::Deinit() {
    m_SawInputComponent.Deinit();
    m_RumbleComponent.Deinit();
    m_ControlPromptsComponents[0].Deinit();
    m_ControlPromptsComponents[1].Deinit();
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_FileSprite[i].Deinit();
        m_MoneySprite[i].Deinit();
    }
    for (std::int32_t i = 0; i < kMaxBars; ++i) {
        m_BarsSprite[i].Deinit();
        m_StubSprite[i].Deinit();
    }
    m_CutBarSpriteH.Deinit();
    m_CutBarSpriteV.Deinit();
    m_FallingBarSpriteH.Deinit();
    m_FallingBarSpriteV.Deinit();
    m_SparksVFX.Deinit();
    // Ends the tracker's use of the addresses registered in Init.
    gVariableTracker.FreeStream(kapacStreamNames[m_PlayerIndex]);
    cMiniGameComponentFEPackage::Deinit();
}

void cMGComponentGetOutOfJailPerPlayer::PreUpdate(const cTime* /*time*/) {
    // In playback the inputs come from the recording; reading the pad here would overwrite them.
    if (m_CopyTrackedDataToVariables) {
        return;
    }
    m_InputSawingSpeed = m_SawInputComponent.m_Speed;
    m_InputSawingMagnitude = m_SawInputComponent.m_Magnitude;
    const std::int32_t controller =
        InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(m_PlayerIndex));
    if (controller >= 0 && controller < 4) {
        const sLocalGameInput& input = InputManager::GetControllerGameInput(static_cast<std::uint8_t>(controller));
        // Needs the button both down and newly pressed, so holding it does not keep flipping the
        // saw.
        m_InputSawFlipped = input.Accept && input.AcceptPressed ? 1 : 0;
    }
}

void cMGComponentGetOutOfJailPerPlayer::Update(const cTime* /*time*/) {
    // The bar and the completed flag are read before the saw moves on, so the update that finishes
    // a bar still settles that bar's cut sprite, and the one that finishes the last bar still runs
    // its prompts and effects.
    const std::int32_t bar = m_Saw.CurrentBar();
    const bool wasCompleted = m_Saw.mIsCompleted;
    const cSawStep step =
        m_Saw.Update(m_Layout, cSawInputs{m_InputSawingSpeed, m_InputSawingMagnitude, m_InputSawFlipped != 0});

    // Skipped once the saw was complete beforehand, so nothing restarts the effects TimeRanOut has
    // stopped.
    if (!wasCompleted) {
        step.mShowFlipPrompt ? m_ControlPromptsComponents[0].ShowPrompt() : m_ControlPromptsComponents[0].HidePrompt();
        step.mShowSawPrompt ? m_ControlPromptsComponents[1].ShowPrompt() : m_ControlPromptsComponents[1].HidePrompt();
        switch (step.mFx) {
            case cSawStep::eFx_Start:
                StartSawingFX(m_InputSawingSpeed, step.mForward);
                break;
            case cSawStep::eFx_Stop:
                StopSawingFX(false);
                break;
            case cSawStep::eFx_StopNow:
                StopSawingFX(true);
                break;
            case cSawStep::eFx_None:
                break;
        }
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        SetFEngObjectVisible(m_FileSprite[i].GetObject(), i == m_PlayerIndex && !m_Saw.mIsCompleted);
    }
    // A negative mCutBar means that no bar came through in this step.
    if (step.mCutBar >= 0) {
        DropBar(step.mCutBar);
    }
    Place(m_SparksVFX, FEVector3{m_Saw.mTargetSawPosition.x, m_Saw.mTargetSawPosition.y, kSparksZ});

    const float filing = m_Saw.mFilingDone;
    if (bar >= 0 && bar < m_Layout.mBarsToFile) {
        Place(m_CutBarSpriteH, GetBarPos(m_Layout, bar));
        Place(m_CutBarSpriteV, GetBarPos(m_Layout, bar));
        m_CutBarSpriteH.Hide();
        m_CutBarSpriteV.Hide();
        const float barF = static_cast<float>(bar);
        // The half-cut sprite shows during the second half of a bar's filing: for bar 2, from 2.5
        // up to but not including 3 times kFilingPerBar.
        if (kFilingPerBar * (barF + 0.5f) <= filing && filing < kFilingPerBar * (barF + 1.0f)) {
            (m_Layout.IsVertical(bar) ? m_CutBarSpriteV : m_CutBarSpriteH).Show();
        }
    }
    for (std::int32_t i = 0; i < kMaxBars; ++i) {
        const std::int32_t s = m_Layout.mBarSpriteToUse[i];
        const float iF = static_cast<float>(i);
        const bool inPlay = i < m_Layout.mBarsToFile;
        // The whole bar shows up to half its filing and the stub from the full amount. Bar 0 at
        // 0.7 of kFilingPerBar shows neither, as the cut sprite stands in for it.
        SetFEngObjectVisible(m_BarsSprite[s].GetObject(), inPlay && filing < kFilingPerBar * (iF + 0.5f));
        SetFEngObjectVisible(m_StubSprite[s].GetObject(), inPlay && filing >= kFilingPerBar * (iF + 1.0f));
    }
    DrawFile();
}

void cMGComponentGetOutOfJailPerPlayer::DropBar(const std::int32_t bar) {
    gAudioInterface.PlaySFX(&CellSfx::g_BarSnap, false);
    const bool positive = NextRand01() >= 0.5f;
    // A turn of 2 to 4 in either direction, so the pieces do not fall alike.
    const float spin = (2.0f + 2.0f * NextRand01()) * (positive ? 1.0f : -1.0f);
    // There is one falling sprite per orientation, so the next bar of the same orientation takes
    // it over and restarts it.
    cFEngDynamicImage& falling = m_Layout.IsVertical(bar) ? m_FallingBarSpriteV : m_FallingBarSpriteH;
    const FEVector3 pos = GetBarPos(m_Layout, bar);
    ShowFEngObject(falling.GetObject());
    // Both ends get the same z shift, so the piece keeps its depth while y alone changes.
    falling.mStartPosition = FEVector3{pos.x, pos.y, pos.z + kFallDepth};
    falling.mEndPosition = FEVector3{pos.x, pos.y + kFallDistance, pos.z + kFallDepth};
    falling.mrStartRotation = 0.0f;
    falling.mrEndRotation = spin;
    falling.mx8Flags = cFEngDynamicObject::kPosition | cFEngDynamicObject::kRotation;
    falling.Animate(kFallSeconds, nullptr);
}

void cMGComponentGetOutOfJailPerPlayer::DrawFile() {
    const FEVector3& angle = m_Saw.mLastFrameAngle;
    const FEVector3& at = m_Saw.mLastSawPosition;
    const float offset = m_Saw.mFilePosition;
    const cFEngImage& file = m_FileSprite[m_PlayerIndex];
    // The file slides along the saw's direction by mFilePosition, measured from the last saw
    // position.
    Place(file, FEVector3{at.x + offset * angle.x, at.y + offset * angle.y, at.z});
    const float length = std::sqrt(angle.x * angle.x + angle.y * angle.y);
    // Rounding could push the ratio just past 1, where acos has no result, hence the clamp. A
    // direction of zero length gives no rotation.
    float rotation = length > 0.0f ? std::acos(std::fmin(1.0f, std::fmax(-1.0f, angle.x / length))) : 0.0f;
    // acos does not see the sign of y, so this test and the next set the sign: (0.6, 0.8) gives
    // -0.93, while (-0.6, 0.8) is negated twice and stays 2.21.
    if (angle.y > 0.0f) {
        rotation = -rotation;
    }
    if (angle.x < 0.0f) {
        rotation = -rotation;
    }
    // The wobble belongs to a saw that is in place but not yet locked at its angle. A magnitude
    // that is not finite counts as 0, which keeps it out of the rotation.
    if (m_Saw.mSawAngleState != eSAS_LOCKED && m_Saw.mSawPositionState == eSPS_IN_PLACE) {
        rotation += kWobble * (std::isfinite(m_InputSawingMagnitude) ? m_InputSawingMagnitude : 0.0f);
    }
    m_FileSprite[m_PlayerIndex].SetRotation(rotation, false);
}

void cMGComponentGetOutOfJailPerPlayer::StartSawingFX(const float speed, const bool forward) {
    m_Sparks.Start();
    // Set again on each call, so the rumble follows the speed: 20 gives 0.3.
    m_RumbleComponent.Enable(kRumblePerSpeed * speed);
    bool& playing = forward ? m_ForwardSoundPlaying : m_BackSoundPlaying;
    bool& other = forward ? m_BackSoundPlaying : m_ForwardSoundPlaying;
    // The opposite stroke's sound is stopped first, and a sound already playing is not started
    // again, so repeated calls within one stroke leave it running.
    if (other) {
        gAudioInterface.StopSFX(m_SawSounds[forward ? 1 : 0]);
        other = false;
    }
    if (!playing) {
        gAudioInterface.PlaySFX(m_SawSounds[forward ? 0 : 1], false);
        playing = true;
    }
    m_SparksVFX.Show();
}

void cMGComponentGetOutOfJailPerPlayer::StopSawingFX(const bool immediately) {
    // m_Sparks decides whether the effects may end; while it returns false, rumble, sound and
    // sparks go on together.
    if (!m_Sparks.Stop(immediately)) {
        return;
    }
    m_RumbleComponent.Disable();
    if (m_ForwardSoundPlaying) {
        gAudioInterface.StopSFX(m_SawSounds[0]);
        m_ForwardSoundPlaying = false;
    }
    if (m_BackSoundPlaying) {
        gAudioInterface.StopSFX(m_SawSounds[1]);
        m_BackSoundPlaying = false;
    }
    m_SparksVFX.Hide();
}

void cMGComponentGetOutOfJailPerPlayer::HidePrompts() {
    m_ControlPromptsComponents[0].HidePrompt();
    m_ControlPromptsComponents[1].HidePrompt();
}

void cMGComponentGetOutOfJailPerPlayer::TimeRanOut() {
    // A player who had already finished keeps the time left.
    if (!m_Saw.mIsCompleted) {
        m_TimeLeftOnCompletion = 0.0f;
    }
    // Later updates then skip the prompts and effects and keep the file hidden.
    m_Saw.mIsCompleted = true;
    m_FileSprite[m_PlayerIndex].Hide();
    StopSawingFX(true);
    HidePrompts();
}

// Kept apart from Update, so a falling bar's animation does not depend on the saw's progress.
void cMGComponentGetOutOfJailPerPlayer::AlwaysUpdate(const cTime* time) {
    m_FallingBarSpriteH.Update(time);
    m_FallingBarSpriteV.Update(time);
}

void cMGComponentGetOutOfJailPerPlayer::OnMinigameStart() {
    const char* stream = kapacStreamNames[m_PlayerIndex];
    if (!m_CopyTrackedDataToVariables) {
        gVariableTracker.StartPlaybackRecord(stream);
        return;
    }
    // The file is chosen before the stream starts; a human player's stream above starts without
    // one.
    gVariableTracker.SetPlaybackFile(stream, m_PlaybackFile);
    const cBarLayout before = m_Layout;
    gVariableTracker.StartPlaybackRecord(stream);
    // Starting a recording copies its header again; the sawing has not begun, so the cell may still change.
    CheckRecordedLayout(false);
    // m_Saw was started with the old bars in Init, so a changed layout needs the saw restarted as
    // well as the sprites redrawn.
    if (!(m_Layout == before)) {
        ShowBars();
        m_Saw.Start(m_Layout);
    }
}

void cMGComponentGetOutOfJailPerPlayer::OnMinigameEnd() {
    // Ends the stream OnMinigameStart began, for human and recorded players alike.
    gVariableTracker.StopPlaybackRecord(kapacStreamNames[m_PlayerIndex]);
}
