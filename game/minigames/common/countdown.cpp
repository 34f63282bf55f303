/*
 * Runs the count as two separate tracks, a four-frame image animation and a timeline whose
 * callback plays speech. Init starts both on the mini-game clock and Update hands both the same
 * time, so neither waits for the other. The timeline is a plain member, so its Create, Init,
 * Deinit and Destroy are called by hand beside those of the package.
 */
#include "game/minigames/common/countdown.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/fe/minigame_fe_link.h"

namespace {

// The frames "3", "2", "1" and "GO".
constexpr std::uint32_t kFrameHashes[4] = {FEHashUpper("3"), FEHashUpper("2"), FEHashUpper("1"), FEHashUpper("GO")};
static_assert(kFrameHashes[0] == 0x12 && kFrameHashes[1] == 0x11 && kFrameHashes[2] == 0x10 &&
              kFrameHashes[3] == 0x535);

}  // namespace

void cMGComponentCountDown::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    mTimelineComponent.Create();
}

void cMGComponentCountDown::Destroy() {
    mTimelineComponent.Destroy();
    cMiniGameComponentFEPackage::Destroy();
}

void cMGComponentCountDown::Init(const eCountdownType type) {
    cMiniGameComponentFEPackage::Init();
    FEObject* frames[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Slot order is display order, so the hash table must keep the order of the count.
        frames[i] = GetFEngObject(kFrameHashes[i]);
    }
    mCountDownObject.Init(frames, 4);
    mCountDownObject.mAnimationStartTime = GetMiniGameFEngTime();
    mCountDownObject.mrAnimationDuration = kDuration;
    mCountDownObject.mbLooping = false;
    // The timeline keeps a pointer to these events, which works because they are namespace-scope
    // constants.
    const MGCountDownComponent::cVoiceTimeline voices = MGCountDownComponent::GetVoiceTimeline(type);
    mTimelineComponent.Init(voices.mpEvents, voices.muCount, &TimelineSoundEvent_PlaySpeech);
    mTimelineComponent.Start();
}

void cMGComponentCountDown::Deinit() {
    mCountDownObject.SetVisible(false);
    mCountDownObject.Deinit();
    mTimelineComponent.Deinit();
    cMiniGameComponentFEPackage::Deinit();
}

void cMGComponentCountDown::Update(const cTime* now) {
    mTimelineComponent.PreUpdate(now);
    mCountDownObject.Update(now);
}

void cMGComponentCountDown::TimelineSoundEvent_PlaySpeech(const cTimelineEvent* event) {
    // Each count cuts off whatever is still being said, and the mix is not ducked under it.
    gAudioInterface.EmergencyStop();
    // The cast relies on mpData pointing to an AudioHash, which the event's type cannot check.
    gAudioInterface.PlaySpeechWithoutDuck(static_cast<const BrimboAudio::AudioHash*>(event->mpData), nullptr);
}
