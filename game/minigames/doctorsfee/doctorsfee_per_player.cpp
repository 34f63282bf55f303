/*
 * Runs one player's turn by driving three child components: the pointer, the corner highlight and
 * the button prompt. Create, Init, Deinit and Destroy pass each stage to the children, and
 * AddOrganToFix then sets the search going. While the button is held, Update turns the pointer's
 * hold time into the time left, and the caller settles the attempt with FinishFixingOrgan or
 * TryFixingAgain. The count in muNumOrgansToFix ties it together: at zero FinishFixingOrgan goes
 * on to ForceFinish, which stamps the finish time.
 */
#include "game/minigames/doctorsfee/doctorsfee_per_player.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/minigames/doctorsfee/doctorsfee_sounds.h"
#include "game/minigames/fe/minigame_fe_link.h"

void cMGComponentDoctorsFeePerPlayer::Create() {
    cMiniGameComponent::Create();
    mPointer.Create(kPointerPackage);
    mPlayerFlashComponent.Create(kFlashPackage);
    mControlPromptsComponent.Create(eMiniGameControlPrompts_PressA);
    AddComponent(&mPointer);
    AddComponent(&mPlayerFlashComponent);
    AddComponent(&mControlPromptsComponent);
    muNumOrgansToFix = 0;
    mpOrganToFix = nullptr;
    m_pFoundOrganSFX = nullptr;
    mTimeTillOrganFixed = kFixSeconds;
}

void cMGComponentDoctorsFeePerPlayer::Destroy() {
    mPointer.Destroy();
    mPlayerFlashComponent.Destroy();
    mControlPromptsComponent.Destroy();
    cMiniGameComponent::Destroy();
}

void cMGComponentDoctorsFeePerPlayer::Deinit() {
    mPointer.Deinit();
    mPlayerFlashComponent.Deinit();
    mControlPromptsComponent.Deinit();
    cMiniGameComponent::Deinit();
}

void cMGComponentDoctorsFeePerPlayer::Init(const std::uint32_t player, const eMiniGameWealth wealth,
                                           const FEVector3& cornerPosition, cSelectableObject* organs,
                                           const std::uint32_t stride, const std::uint32_t count,
                                           const std::uint32_t numOrgans) {
    cMiniGameComponent::Init();
    muPlayerIndex = player;
    meWealth = wealth;
    mPointer.Init(player, organs, stride, count, cMGComponentPointer::EST_NearestZ);
    // The pointer gets the same limit that Update subtracts from, so its hold and the countdown
    // end together.
    mPointer.mMaxFixBtnInUseTime = kFixSeconds;
    mPlayerFlashComponent.Init(cornerPosition, static_cast<std::int32_t>(player), true, true);
    // The prompt starts at the pointer's image, so the pointer has to be initialised first.
    mControlPromptsComponent.Init(mPointer.ImagePosition());
    muNumOrgansToFix = numOrgans;
}

// Falls back on the front end's clock when there is no game or the game has no time to give.
cTime cMGComponentDoctorsFeePerPlayer::GameTime() const {
    const cTime* time = _mpGameBase != nullptr ? _mpGameBase->GetMiniGameTime() : nullptr;
    return time != nullptr ? *time : GetMiniGameFEngTime();
}

// A hold of 0.25 s leaves 0.75 s. After a release the last value stays until FinishFixingOrgan or
// TryFixingAgain restores the full second.
void cMGComponentDoctorsFeePerPlayer::Update(const cTime* /*time*/) {
    if (mPointer.mFixBtnInUse) {
        mTimeTillOrganFixed = kFixSeconds - mPointer.mFixBtnInUseTime;
    }
}

void cMGComponentDoctorsFeePerPlayer::Render() {
    if (mPointer.mOverOrganToFix && muNumOrgansToFix > 0 && !mPointer.mFixBtnInUse) {
        if (FEObject* prompt = mControlPromptsComponent.mRootGroupWrapper.GetObject()) {
            prompt->SetPosition(mPointer.ImagePosition(), false);
        }
        mControlPromptsComponent.ShowPrompt();
    } else {
        mControlPromptsComponent.HidePrompt();
    }
}

// The test before the decrement keeps the unsigned count from wrapping round at zero. The found
// sound is played from the value the last AddOrganToFix stored, and null means none.
void cMGComponentDoctorsFeePerPlayer::FinishFixingOrgan() {
    mTimeTillOrganFixed = kFixSeconds;
    if (muNumOrgansToFix > 0) {
        --muNumOrgansToFix;
    }
    mPointer.ResetFixBtnInUseTime(true);
    mpOrganToFix = nullptr;
    mPointer.DrawTick();
    gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::DoctorsFee::g_XRayFlash, false);
    if (m_pFoundOrganSFX != nullptr) {
        gAudioInterface.PlaySFX(m_pFoundOrganSFX, false);
    }
    if (muNumOrgansToFix == 0) {
        ForceFinish();
    }
}

// The count and mpOrganToFix are left alone, so the player goes on looking for the same organ.
void cMGComponentDoctorsFeePerPlayer::TryFixingAgain() {
    mTimeTillOrganFixed = kFixSeconds;
    mPointer.ResetFixBtnInUseTime(false);
    gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::DoctorsFee::g_WrongPlace, false);
    mPointer.DrawCross();
}

// Zeroing the count also keeps Render from showing the prompt and takes the player's window out of
// the X-ray. Each call stamps the time afresh.
void cMGComponentDoctorsFeePerPlayer::ForceFinish() {
    muNumOrgansToFix = 0;
    mFinishTime = GameTime();
    mPointer.HideReticule();
    mPointer.HideTickAndCross();
    mControlPromptsComponent.HidePrompt();
}

void cMGComponentDoctorsFeePerPlayer::ResetOrgansToFix() {
    mPointer.ClearSelectableObjects();
}

// For a pair such as the two eyes, a second call replaces mpOrganToFix and the sound, while the
// pointer has room for two objects.
void cMGComponentDoctorsFeePerPlayer::AddOrganToFix(cSelectableObject* organ,
                                                    const BrimboAudio::AudioEventDefinition* sound) {
    mpOrganToFix = organ;
    m_pFoundOrganSFX = sound;
    mPointer.AddSelectableObject(organ);
}
