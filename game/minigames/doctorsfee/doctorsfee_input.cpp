/*
 * Adds a hold-to-fix reticule, a buzz and hit-or-miss pictures to the pointer. The pointer
 * callbacks mostly set flags: whether a wanted organ is under the pointer, and whether Accept is
 * held. Update turns the flags into a hold timer, sounds and rumble, and Render shows the timer as
 * filled quarters at the pointer's position. mMaxFixBtnInUseTime must be above zero for the timer
 * to advance, and HideReticule suspends both Update's extra work and Render's.
 */
#include "game/minigames/doctorsfee/doctorsfee_input.h"

#include <string_view>

#include "audio/game/audio_interface.h"
#include "framework/clocks/dispatcher.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "game/minigames/doctorsfee/doctorsfee_sounds.h"
#include "game/minigames/fe/minigame_fe_link.h"
#include "game/minigames/framework/minigame_framework.h"
#include "render/framework/render_framework.h"

namespace DoctorsFee {
namespace {

// The first index is the player; the second is 0 for a wide display and 1 for a 4:3 one, as
// StreamName picks them.
constexpr const char* kaaStreamNames[4][2] = {
    {"DoctorsFee_Player0_16_9", "DoctorsFee_Player0_4_3"},
    {"DoctorsFee_Player1_16_9", "DoctorsFee_Player1_4_3"},
    {"DoctorsFee_Player2_16_9", "DoctorsFee_Player2_4_3"},
    {"DoctorsFee_Player3_16_9", "DoctorsFee_Player3_4_3"},
};

// Builds a section's name during compilation and hashes it. Names count players from 1 but
// quarters from 0. The longest name has 16 characters, and the zero-filled buffer supplies the
// terminator.
constexpr std::uint32_t SectionHash(const std::uint32_t player, const bool full, const std::uint32_t quarter) {
    char name[24] = {};
    std::uint32_t n = 0;
    for (const char c : std::string_view("Reticule")) {
        name[n++] = c;
    }
    name[n++] = static_cast<char>('1' + player);
    name[n++] = '_';
    for (const char c : std::string_view(full ? "Full" : "Blank")) {
        name[n++] = c;
    }
    name[n] = static_cast<char>('0' + quarter);
    return FEHashUpper(name);
}
static_assert(SectionHash(2, true, 1) == FEHashUpper("Reticule3_Full1"));
static_assert(SectionHash(0, false, 3) == FEHashUpper("Reticule1_Blank3"));

constexpr std::uint32_t kauReticuleHashes[4] = {FEHashUpper("Reticule1"), FEHashUpper("Reticule2"),
                                                FEHashUpper("Reticule3"), FEHashUpper("Reticule4")};
constexpr std::uint32_t kCrossHash = FEHashUpper("Cross");
constexpr std::uint32_t kWhiteFlashHash = FEHashUpper("WhiteFlash");

// Hides every picture and text of the package but one; groups stay, so that the one kept still shows.
class HideAllBut final : public FEObjectCallback {
public:
    explicit HideAllBut(const FEObject* keep) : mpKeep(keep) {}
    bool Callback(FEObject* object) override {
        if (object != mpKeep && object->Type != FE_Group) {
            HideFEngObject(object);
        }
        return true;
    }

private:
    const FEObject* mpKeep;
};

// Sets a colour given in the range 0 to 1, passing the channels in the order z, y, x, w. Values
// are truncated, so 0.5 becomes 127, and are not clamped here. A null object is ignored.
void SetColourNow(FEObject* object, const cVector& colour) {
    const auto channel = [](const float v) { return static_cast<std::int32_t>(v * 255.0f); };
    if (object != nullptr) {
        object->SetColor(FEColor{channel(colour.z), channel(colour.y), channel(colour.x), channel(colour.w)}, false);
    }
}

}  // namespace
}  // namespace DoctorsFee

const char* cMGComponentDoctorsFeeInput::StreamName(const std::uint32_t player, const bool wide) {
    // The mask keeps the row within the table: player 5 would use row 1.
    return DoctorsFee::kaaStreamNames[player & 3][wide ? 0 : 1];
}

bool cMGComponentDoctorsFeeInput::IsWideDisplay() {
    return cRenderFrameWork::GetMe()->GetDisplayAspect() > kWideAspect;
}

void cMGComponentDoctorsFeeInput::Create(const char* package) {
    cMGComponentPointer::Create(package, 0);
    mFixBtnInUse = mFixBtnInUseTimeEnabled = mOverOrganToFix = mOverOrganCheck = false;
    mFlashing = mFlashVisible = false;
    mFixBtnInUseTime = 0.0f;
    mRumbleComponent.Create();
    // Registering the rumble lets the component list update it; its Init, Deinit and Destroy are
    // still called by hand in this class.
    AddComponent(&mRumbleComponent);
    mMaxFixBtnInUseTime = 0.0f;
    mRumbling = false;
    ClearSelectableObjects();
}

// The result is null when there is no package, so code using these objects tests them before
// touching them.
FEObject* cMGComponentDoctorsFeeInput::FindPackageObject(const std::uint32_t hash) const {
    return mpFEPackage != nullptr ? mpFEPackage->FindObjectByHash(hash) : nullptr;
}

// The flash takes both its start and its elapsed time from here, so the two are on the same clock.
// Without a game, or without a time from it, the front end's mini-game time is used.
cTime cMGComponentDoctorsFeeInput::GameTime() const {
    const cTime* time = _mpGameBase != nullptr ? _mpGameBase->GetMiniGameTime() : nullptr;
    return time != nullptr ? *time : GetMiniGameFEngTime();
}

void cMGComponentDoctorsFeeInput::Init(const std::uint32_t player, cSelectableObject* objects,
                                       const std::uint32_t stride, const std::uint32_t count,
                                       const ESelectionType selectionType) {
    // The recording is chosen by display shape when Init runs, so a later change of shape does not
    // switch it.
    cMGComponentPointer::Init(player, objects, stride, count, selectionType, StreamName(player, IsWideDisplay()));
    const std::uint32_t own = player & 3;
    ReticuleObjects& r = mReticuleObjects;
    r.mGroup.Init(FindPackageObject(DoctorsFee::kauReticuleHashes[own]));
    for (std::uint32_t q = 0; q < 4; ++q) {
        r.maBlankSections[q].Init(FindPackageObject(DoctorsFee::SectionHash(own, false, q)));
        r.maFullSections[q].Init(FindPackageObject(DoctorsFee::SectionHash(own, true, q)));
    }
    mRumbleComponent.Init(player);
    mCross.Init(FindPackageObject(DoctorsFee::kCrossHash));
    mWhiteFlash.Init(FindPackageObject(DoctorsFee::kWhiteFlashHash));
    HideReticule();
    // This has to follow HideReticule, which clears the flag. The pictures stay hidden until
    // Render shows them.
    mReticuleVisible = true;
}

void cMGComponentDoctorsFeeInput::Deinit() {
    cMGComponentPointer::Deinit();
    mReticuleObjects.mGroup.Deinit();
    for (std::uint32_t q = 0; q < 4; ++q) {
        mReticuleObjects.maBlankSections[q].Deinit();
        mReticuleObjects.maFullSections[q].Deinit();
    }
    mRumbleComponent.Deinit();
    mCross.Deinit();
    mWhiteFlash.Deinit();
}

void cMGComponentDoctorsFeeInput::Destroy() {
    cMGComponentPointer::Destroy();
    mRumbleComponent.Destroy();
}

// Takes the first free slot of two. A third organ is dropped silently, and adding the same one
// twice uses both slots.
void cMGComponentDoctorsFeeInput::AddSelectableObject(cSelectableObject* organ) {
    for (cSelectableObject*& slot : mpSelectableObjects) {
        if (slot == nullptr) {
            slot = organ;
            return;
        }
    }
}

void cMGComponentDoctorsFeeInput::ClearSelectableObjects() {
    mpSelectableObjects[0] = mpSelectableObjects[1] = nullptr;
}

bool cMGComponentDoctorsFeeInput::IsOrganToFix(const cSelectableObject* object) const {
    // The null test matters because free slots are null too, and a null object would match them.
    return object != nullptr && (object == mpSelectableObjects[0] || object == mpSelectableObjects[1]);
}

void cMGComponentDoctorsFeeInput::OnPointerOver(cSelectableObject* object) {
    // Assigned rather than only set, so moving onto an object that is not wanted clears the flag.
    mOverOrganToFix = IsOrganToFix(object);
    mOverOrganCheck = mOverOrganToFix;
}

void cMGComponentDoctorsFeeInput::OnPointerOut(cSelectableObject* object) {
    // Leaving some other object does not clear the flag, so a late exit from a neighbour cannot
    // cancel the organ now under the pointer.
    if (IsOrganToFix(object)) {
        mOverOrganToFix = false;
    }
    mOverOrganCheck = mOverOrganToFix;
}

void cMGComponentDoctorsFeeInput::OnPointerBtnDown(cSelectableObject* /*object*/, const EPointerButton button,
                                                   const bool changed) {
    if (button != EPB_Accept) {
        return;
    }
    // A repeated event for a held button keeps this true, but only a changed press enables the
    // timer. After ResetFixBtnInUseTime the player therefore has to let go and press again.
    mFixBtnInUse = true;
    if (changed) {
        mFixBtnInUseTimeEnabled = true;
        mPositionLocked = true;  // the window stays where the press began
    }
}

void cMGComponentDoctorsFeeInput::OnPointerBtnUp(cSelectableObject* /*object*/, const EPointerButton button,
                                                 const bool changed) {
    if (button != EPB_Accept || !changed) {
        return;
    }
    mFixBtnInUse = false;
    mFixBtnInUseTimeEnabled = false;
    mFixBtnInUseTime = 0.0f;
    mRumbleComponent.Disable();
    mPositionLocked = false;
}

// Cancels the current hold without waiting for the release. mFixBtnInUse is left alone because the
// button may still be down, and mOverOrganCheck is left so that UpdateBuzz does not take this for
// leaving the organ.
void cMGComponentDoctorsFeeInput::ResetFixBtnInUseTime(const bool clearOver) {
    mFixBtnInUseTimeEnabled = false;
    mFixBtnInUseTime = 0.0f;
    mRumbleComponent.Disable();
    if (clearOver) {
        mOverOrganToFix = false;
    }
    mPositionLocked = false;
}

void cMGComponentDoctorsFeeInput::HideReticule() {
    if (mpFEPackage != nullptr) {
        DoctorsFee::HideAllBut hide(mRootGroupWrapper.GetObject());
        (void)mpFEPackage->ForAllObjects(hide);
    }
    // The motor is stopped here because Update returns early while the reticule is hidden and
    // would not reach UpdateBuzz.
    mRumbleComponent.Disable();
    mReticuleVisible = false;
}

// Advances the hold and plays a sound on crossing 0, 0.25, 0.5 and 0.75 seconds. Comparing the old
// and new times makes each sound play once per hold: a step from 0.24 to 0.26 plays the second. A
// step across two marks plays just the earlier one. The marks are in seconds while Render's
// quarters are fractions of the maximum, so they coincide when the maximum is 1.
void cMGComponentDoctorsFeeInput::UpdateFixTimer() {
    using namespace Sounds::SFX::Minigame::DoctorsFee;
    if (!mFixBtnInUse || !mFixBtnInUseTimeEnabled) {
        return;
    }
    const float t0 = mFixBtnInUseTime;
    float t = t0 + KRELL::Clocks::Dispatcher::GetSimRate();
    // Once held at the maximum, the old and new times are equal and no mark is crossed again.
    t = t > mMaxFixBtnInUseTime ? mMaxFixBtnInUseTime : t;
    mFixBtnInUseTime = t;
    if (t0 <= 0.0f && 0.0f < t) {
        gAudioInterface.PlaySFX(&g_Viewfinder1, false);
    } else if (t0 < 0.25f && 0.25f <= t) {
        gAudioInterface.PlaySFX(&g_Viewfinder2, false);
    } else if (t0 < 0.5f && 0.5f <= t) {
        gAudioInterface.PlaySFX(&g_Viewfinder3, false);
    } else if (t0 < 0.75f && 0.75f <= t) {
        gAudioInterface.PlaySFX(&g_Viewfinder4, false);
    }
}

// Gives one buzz for each stay over a wanted organ. mRumbling stays true after the buzz has timed
// out, which keeps it from starting again until the pointer leaves and clears it.
void cMGComponentDoctorsFeeInput::UpdateBuzz() {
    if (!mOverOrganCheck) {
        mRumbling = false;
        mRumbleTimer.Stop();
        mRumbleComponent.Disable();
        mOverOrganToFix = false;
        return;
    }
    if (!mRumbling) {
        mRumbling = true;
        mRumbleTimer.Start(kBuzzSeconds);
        mRumbleComponent.Enable(kBuzzPulse);
    }
    if (mRumbleTimer.IsRunning()) {
        (void)mRumbleTimer.Update();
        if (mRumbleTimer.m_Time <= 0.0f) {
            mRumbleTimer.Stop();
            mRumbleComponent.Disable();
        }
    }
}

void cMGComponentDoctorsFeeInput::UpdateFlash() {
    if (!mFlashing) {
        return;
    }
    // Ticks are turned into seconds, the unit of kFlashSeconds.
    const float e = static_cast<float>((GameTime() - m_FlashTime).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
    // mFlashing stays set after the time is up, so later updates keep the flash hidden.
    mFlashVisible = e <= kFlashSeconds;
    FEObject* flash = mWhiteFlash.GetObject();
    if (flash == nullptr) {
        return;
    }
    SetFEngObjectVisible(flash, mFlashVisible);
    if (mFlashVisible) {
        // The fade runs at one unit a second, so 0.25 seconds in the alpha is 0.75. A negative
        // elapsed time counts as 0, which keeps alpha from rising above 1.
        const float alpha = 1.0f - (e < 0.0f ? 0.0f : e);
        DoctorsFee::SetColourNow(flash, cVector(1.0f, 1.0f, 1.0f, alpha));
    }
}

void cMGComponentDoctorsFeeInput::Update(const cTime* time) {
    cMGComponentPointer::Update(time);
    if (!mReticuleVisible) {
        return;
    }
    UpdateFixTimer();
    UpdateBuzz();
    mCross.Update(time);
    UpdateFlash();
}

void cMGComponentDoctorsFeeInput::Render() {
    cMGComponentPointer::Render();
    const auto* game = static_cast<const cMiniGameFramework*>(_mpGameBase);
    // The base class has already rendered by now; just the reticule waits until the framework is
    // past its intro. The null test also covers the cast pointer before its state is read.
    if (!mReticuleVisible || game == nullptr || game->meMiniGameFrameworkState <= eMiniGameFrameworkState_Intro) {
        return;
    }
    const FEVector3 at = ImagePosition();
    ReticuleObjects& r = mReticuleObjects;
    if (FEObject* group = r.mGroup.GetObject()) {
        ShowFEngObject(group);
        group->SetPosition(at, false);
    }
    for (FEObject* feedback : {mCross.GetObject(), mWhiteFlash.GetObject()}) {
        if (feedback != nullptr) {
            // The feedback pictures follow the pointer in x and y but keep their own depth, so
            // their layering does not change.
            const FEVector3 own = feedback->GetPosition();
            feedback->SetPosition(FEVector3{at.x, at.y, own.z}, false);
        }
    }
    if (FEObject* cross = mCross.GetObject()) {
        ShowFEngObject(cross);  // transparent unless a cross is animating
    }
    bool full[4] = {};
    const bool counting = mFixBtnInUse && mFixBtnInUseTimeEnabled && mFixBtnInUseTime > 0.0f;
    if (counting) {
        // A maximum of zero counts as complete instead of dividing by zero. At 0.6 of the maximum,
        // quarters 1, 3 and 2 are full and quarter 0 is still blank.
        const float p = mMaxFixBtnInUseTime > 0.0f ? mFixBtnInUseTime / mMaxFixBtnInUseTime : 1.0f;
        // The quarters fill in the order 1, 3, 2, 0.
        full[1] = true;
        full[3] = p >= 0.25f;
        full[2] = p >= 0.5f;
        full[0] = p >= 0.75f;
    }
    for (std::uint32_t q = 0; q < 4; ++q) {
        // Blank and full are set as opposites, so a quarter shows one of its two pictures and
        // returns to blank when the hold ends.
        SetFEngObjectVisible(r.maBlankSections[q].GetObject(), !full[q]);
        SetFEngObjectVisible(r.maFullSections[q].GetObject(), full[q]);
    }
}

// Shows success as a white flash, first making any cross transparent so that the two do not
// overlap. UpdateFlash does the fading; calling this again during a flash restarts it.
void cMGComponentDoctorsFeeInput::DrawTick() {
    mCross.mStartColour = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    DoctorsFee::SetColourNow(mCross.GetObject(), mCross.mStartColour);
    if (FEObject* flash = mWhiteFlash.GetObject()) {
        ShowFEngObject(flash);
        flash->SetSize(kFlashSize, false);
    }
    mFlashing = true;
    m_FlashTime = GameTime();
}

// Shows a miss as a cross that changes size while fading out, together with a shake. The start
// colour and size are also applied to the object directly, so it looks right before the
// animation's first update.
void cMGComponentDoctorsFeeInput::DrawCross() {
    FEObject* cross = mCross.GetObject();
    mCross.mStartColour = cVector(1.0f, 1.0f, 1.0f, 1.0f);
    DoctorsFee::SetColourNow(cross, mCross.mStartColour);
    // The end colour has zero alpha, which is why Render can leave the cross shown afterwards.
    mCross.mEndColour = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mCross.mStartSize = kCrossStartSize;
    if (cross != nullptr) {
        cross->SetSize(FEVector3{kCrossStartSize.x, kCrossStartSize.y, 1.0f}, false);
    }
    mCross.mEndSize = kCrossEndSize;
    // The flags limit the animation to colour and size; the position is left to Render, which
    // moves the cross with the pointer.
    mCross.mx8Flags = cFEngDynamicObject::kColour | cFEngDynamicObject::kSize;
    mCross.Animate(kCrossSeconds, nullptr);
    Shake(kShakeSeconds);
}

// Makes the cross transparent at once. A flash begun by DrawTick is not touched and runs out
// through UpdateFlash.
void cMGComponentDoctorsFeeInput::HideTickAndCross() {
    mCross.mStartColour = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    DoctorsFee::SetColourNow(mCross.GetObject(), mCross.mStartColour);
}
