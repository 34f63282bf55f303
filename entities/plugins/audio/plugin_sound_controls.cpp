/*
 * Hashes seed names at Init and passes the hashes on when a caller asks: PluginSfx plays through
 * an emitter it owns, PluginAmbience through one borrowed from the ambience manager, and the
 * mixer, music and reverb plug-ins call their handler and keep nothing. Tweak only stores values,
 * so a change takes effect at the next Play, Apply or SetLevel. The mixer, reverb, music and
 * ambience services are looked up on each request, which does nothing when they are absent. Sfx
 * and music ids come from MainHash, the others from audio::helper::MakeHash.
 */
#include "entities/plugins/audio/plugin_sound_controls.h"

#include "entities/hybrid_system/start_up_types.h"

#include <cstring>

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_values.h"

namespace {

// The hash of the audio module itself (sfx and music); 0xFFFFFFFF without it.
std::uint32_t MainHash(const char* name) {
    // Callers store the result, so an id taken while gAudioMain is null stays 0xFFFFFFFF until
    // Init or Tweak hashes the name again.
    return KRELL::Framework::gAudioMain != nullptr ? KRELL::Framework::gAudioMain->MakeHash(name) : 0xFFFFFFFFu;
}

}  // namespace

// ---- PluginSfx ----

void PluginSfx::Init(HybridPluginSeed* seed) {
    const auto* sfx = static_cast<const PluginSeedSfx*>(seed);
    // Each instance has its own handle on the one static mailbox; DeInit undoes Create and Init in
    // reverse order.
    mMailBoxHandle.Create();
    (void)mMailBoxHandle.Init(&mMailBox, true, false);
    mPlayMsgId = MainHash(sfx->mpPlayMsgName);
    mStopMsgId = MainHash(sfx->mpStopMsgName);
    mCategoryId = MainHash(sfx->mpCatName);
    mEventId = MainHash(sfx->mpEventName);
    mpEmitter = nullptr;
}

void PluginSfx::Play() {
    // The emitter is created on the first Play and then reused, so a plug-in has one emitter at
    // most. On reuse the category is attached again, since Tweak may have changed mCategoryId in
    // between.
    if (mpEmitter == nullptr) {
        mpEmitter = audio::helper::CreateSFXEmitter(mCategoryId);
        if (mpEmitter == nullptr) {
            return;
        }
    } else {
        mpEmitter->AttachResource({mCategoryId});
    }
    mpEmitter->PlayEvent(mEventId);
    // This plug-in has no SimUpdate, so the position is set here and afterwards only when a caller
    // runs UpdatePosition.
    UpdatePosition();
}

// Halts the sound but keeps the emitter for the next Play; DeInit is what releases it.
void PluginSfx::Stop() {
    if (mpEmitter != nullptr) {
        mpEmitter->Stop();
    }
}

void PluginSfx::UpdatePosition() {
    if (mpEmitter != nullptr) {
        mpEmitter->SetPos(mpHybrid->mPosition.wa);
    }
}

void PluginSfx::DeInit() {
    audio::helper::RemoveEmitter(mpEmitter);
    mpEmitter = nullptr;
    (void)mMailBoxHandle.Deinit();
    mMailBoxHandle.Destroy();
}

void PluginSfx::Tweak(std::uint32_t attribute, const void* value) {
    const std::uint32_t hash = MainHash(static_cast<const char*>(value));
    // The order must follow the ids in gPluginSfxMetaTags: attribute 2, "CategoryName", writes
    // mCategoryId. The check below keeps larger ids from indexing past the four entries. The value
    // is hashed before that check, so it must be a string for any attribute.
    std::uint32_t* const targets[] = {&mPlayMsgId, &mStopMsgId, &mCategoryId, &mEventId};
    if (attribute < 4) {
        *targets[attribute] = hash;
    }
}

// ---- PluginMixer ----

void HybridPluginSeedMixer_Init(HybridPluginSeed* seed) {
    // Defaults for a mixer seed, given to the registry through gPluginMixerInfo. Enable starts at
    // 1, so a mute event that leaves it unset passes true to Mutefader.
    auto* mixer = static_cast<PluginSeedMixer*>(seed);
    mixer->mName = nullptr;
    mixer->mEventType = 0;
    mixer->mTime = 0;
    mixer->mVolume = 0.0f;
    mixer->mEnable = 1;
}

void PluginMixer::Init(HybridPluginSeed* seed) {
    const auto* mixer = static_cast<const PluginSeedMixer*>(seed);
    mNameId = audio::helper::MakeHash(mixer->mName);
    mTypeId = mixer->mEventType;
    mTime = mixer->mTime;
    mVolume = mixer->mVolume;
    // Any nonzero word counts as enabled.
    mEnable = mixer->mEnable != 0;
}

void PluginMixer::Apply() {
    // The handler is fetched anew on each call rather than stored, so Apply can be called before
    // audio exists and simply does nothing.
    audio::MixerHandler* mixer =
        KRELL::Framework::gAudioMain != nullptr ? KRELL::Framework::gAudioMain->GetMixerHandler() : nullptr;
    if (mixer == nullptr) {
        return;
    }
    // The snapshot calls take a signed time, while SetFader gets mTime as it is. Type 3 with mTime
    // 500, for example, ends in SetSnapshot(mNameId, 500).
    const auto time = static_cast<int>(mTime);
    // Each type reads only some of the fields: volume matters to type 0 alone and enable to type 1
    // alone, while mute and solo ignore the time.
    switch (mTypeId) {
        case 0:
            mixer->SetFader(mNameId, mVolume, mTime);
            break;
        case 1:
            mixer->Mutefader(mNameId, mEnable);
            break;
        case 2:
            mixer->SoloFader(static_cast<int>(mNameId));
            break;
        case 3:
            mixer->SetSnapshot(mNameId, time);
            break;
        case 4:
            mixer->HoldSnapshot(mNameId, time);
            break;
        case 5:
            mixer->ReleaseSnapshot(mNameId, time);
            break;
        default:
            break;
    }
}

// Only stores the value; the mixer hears of it at the next Apply. The case numbers must match the
// ids in gPluginMixerMetaTags.
void PluginMixer::Tweak(std::uint32_t attribute, const void* value) {
    switch (attribute) {
        case 0:
            mNameId = audio::helper::MakeHash(static_cast<const char*>(value));
            break;
        case 1:
            mTypeId = TweakWord(value);
            break;
        case 2:
            mTime = TweakWord(value);
            break;
        case 3:
            mVolume = TweakFloat(value);
            break;
        case 4:
            mEnable = TweakWord(value) != 0;  // the whole word, as Init reads it
            break;
        default:
            break;
    }
}

// ---- PluginMusic ----

void PluginMusic::Init(HybridPluginSeed* seed) {
    const auto* music = static_cast<const PluginSeedMusic*>(seed);
    mMpfNameId = MainHash(music->mMpfName);
    mEventId = MainHash(music->mEvent);
}

void PluginMusic::Play() {
    // The conductor gets both hashes and returns nothing that is kept here, so the plug-in holds
    // no state about the music it started.
    if (gAudioManager.mpMusicConductor != nullptr) {
        gAudioManager.mpMusicConductor->PlayMusicEvent(mMpfNameId, mEventId);
    }
}

void PluginMusic::Tweak(std::uint32_t attribute, const void* value) {
    if (attribute == 0) {
        mMpfNameId = MainHash(static_cast<const char*>(value));
    } else if (attribute == 1) {
        mEventId = MainHash(static_cast<const char*>(value));
    }
}

// ---- PluginAmbience ----

void PluginAmbience::Init(HybridPluginSeed* seed) {
    const auto* ambience = static_cast<const PluginSeedAmbience*>(seed);
    mCategory = audio::helper::MakeHash(ambience->mCategory);
    mEvent = audio::helper::MakeHash(ambience->mEvent);
    // Only the pointer is dropped, as the emitter belongs to the ambience manager.
    mpEmitter = nullptr;
}

void PluginAmbience::Play(bool flag, AudioPriority::EAudioPriority priority) {
    if (gAudioManager.mpAmbienceManager == nullptr) {
        return;
    }
    // The manager picks the emitter and may return null, for which the later methods test. The
    // result replaces the pointer from an earlier Play without stopping that sound.
    mpEmitter = gAudioManager.mpAmbienceManager->Play(mCategory, mEvent, priority, flag, mpHybrid->mPosition.wa);
    if (mpEmitter != nullptr) {
        mpEmitter->SetPos(mpHybrid->mPosition.wa);
    }
}

void PluginAmbience::SimUpdate(const cTime&) {
    if (mpEmitter == nullptr) {
        return;
    }
    // Follows the hybrid while the sound plays. Once it ends the pointer must be dropped, or later
    // ticks would move an emitter the manager may have put to other use.
    if (mpEmitter->IsPlaying()) {
        mpEmitter->SetPos(mpHybrid->mPosition.wa);
    } else {
        mpEmitter = nullptr;  // the ambience manager's slot, not ours to release
    }
}

// Leaves mpEmitter set; the next SimUpdate clears it once the emitter no longer reports playing.
void PluginAmbience::Stop() {
    if (mpEmitter != nullptr) {
        mpEmitter->Stop();
    }
}

void PluginAmbience::Tweak(std::uint32_t attribute, const void* value) {
    if (attribute == 0) {
        mCategory = audio::helper::MakeHash(static_cast<const char*>(value));
    } else if (attribute == 1) {
        mEvent = audio::helper::MakeHash(static_cast<const char*>(value));
    }
}

// ---- PluginReverb ----

void PluginReverb::Init(HybridPluginSeed* seed) {
    const auto* reverb = static_cast<const PluginSeedReverb*>(seed);
    mSoftware = audio::helper::MakeHash(reverb->mSoftware);
    mHardware = reverb->mHardware;
    mNGDecay = reverb->mNGDecay;
    mNGRoomSize = reverb->mNGRoomSize;
    mNGBrightness = reverb->mNGBrightness;
}

void PluginReverb::SetLevel(float level) {
    audio::ReverbHandler* reverb =
        KRELL::Framework::gAudioMain != nullptr ? KRELL::Framework::gAudioMain->GetReverbHandler() : nullptr;
    if (reverb != nullptr) {
        // The software reverb is chosen by name hash and the hardware one by its number from the
        // seed; both get the same level.
        reverb->UseSWReverb(static_cast<int>(mSoftware), level);
        reverb->UseHWReverb(static_cast<int>(mHardware), level);
    }
}

// Only stores; a new software or hardware choice reaches the handler at the next SetLevel.
void PluginReverb::Tweak(std::uint32_t attribute, const void* value) {
    switch (attribute) {
        case 0:
            mSoftware = audio::helper::MakeHash(static_cast<const char*>(value));
            break;
        case 1:
            mHardware = TweakWord(value);
            break;
        case 2:
            mNGDecay = TweakFloat(value);
            break;
        case 3:
            mNGRoomSize = TweakFloat(value);
            break;
        case 4:
            mNGBrightness = TweakFloat(value);
            break;
        default:
            break;
    }
}

// ---- registration ----

namespace {

HybridAttributeEntry gPluginSfxMetaTags[] = {
    AttrString(0, "PlayMessage", SeedOffset(&PluginSeedSfx::mpPlayMsgName)),
    AttrString(1, "StopMessage", SeedOffset(&PluginSeedSfx::mpStopMsgName)),
    AttrString(2, "CategoryName", SeedOffset(&PluginSeedSfx::mpCatName)),
    AttrString(3, "EventName", SeedOffset(&PluginSeedSfx::mpEventName)),
    AttrEnd(),
};
HybridAttributeTable gPluginSfxAttributeTable(gPluginSfxMetaTags);
HybridPluginInfo gPluginSfxInfo("PluginSfx", &PluginSfx::mBaseID, PluginSfx::kEnum, sizeof(PluginSfx),
                                sizeof(PluginSeedSfx), &gPluginSfxAttributeTable, nullptr);

// Volume is a float registered as a U32 entry, as both fill one 32-bit word; Tweak reads it back
// with TweakFloat.
HybridAttributeEntry gPluginMixerMetaTags[] = {
    AttrString(0, "Fader/Snapshot Name", SeedOffset(&PluginSeedMixer::mName)),
    AttrU32(1, "EventType", SeedOffset(&PluginSeedMixer::mEventType)),
    AttrU32(2, "Time", SeedOffset(&PluginSeedMixer::mTime)),
    AttrU32(3, "Volume", SeedOffset(&PluginSeedMixer::mVolume)),
    AttrU32(4, "Enable", SeedOffset(&PluginSeedMixer::mEnable)),
    AttrEnd(),
};
HybridAttributeTable gPluginMixerAttributeTable(gPluginMixerMetaTags);
HybridPluginInfo gPluginMixerInfo("PluginMixer", &PluginMixer::mBaseID, PluginMixer::kEnum, sizeof(PluginMixer),
                                  sizeof(PluginSeedMixer), &gPluginMixerAttributeTable, &HybridPluginSeedMixer_Init);

HybridAttributeEntry gPluginMusicMetaTags[] = {
    AttrString(0, "MpfName", SeedOffset(&PluginSeedMusic::mMpfName)),
    AttrString(1, "EventName", SeedOffset(&PluginSeedMusic::mEvent)),
    AttrEnd(),
};
HybridAttributeTable gPluginMusicAttributeTable(gPluginMusicMetaTags);
}  // namespace

// The function-local static is built on the first call, so start-up code elsewhere and the
// reference below share one registration, whichever runs first. The function sits outside the
// unnamed namespace so that other files can call it.
HybridPluginInfo& PluginMusicRegistration() {
    static HybridPluginInfo info("PluginMusic", &PluginMusic::mBaseID, PluginMusic::kEnum, sizeof(PluginMusic),
                                 sizeof(PluginSeedMusic), &gPluginMusicAttributeTable, nullptr);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridPluginInfo& gPluginMusicInfo = PluginMusicRegistration();

HybridAttributeEntry gPluginAmbienceMetaTags[] = {
    AttrString(0, "CatName", SeedOffset(&PluginSeedAmbience::mCategory)),
    AttrString(1, "EventName", SeedOffset(&PluginSeedAmbience::mEvent)),
    AttrEnd(),
};
HybridAttributeTable gPluginAmbienceAttributeTable(gPluginAmbienceMetaTags);
}  // namespace

// Registered once on first call, in the same way as PluginMusicRegistration.
HybridPluginInfo& PluginAmbienceRegistration() {
    static HybridPluginInfo info("PluginAmbience", &PluginAmbience::mBaseID, PluginAmbience::kEnum,
                                 sizeof(PluginAmbience), sizeof(PluginSeedAmbience), &gPluginAmbienceAttributeTable,
                                 nullptr);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridPluginInfo& gPluginAmbienceInfo = PluginAmbienceRegistration();

// The three NG values are floats in U32 entries, like the mixer's volume.
HybridAttributeEntry gPluginReverbMetaTags[] = {
    AttrString(0, "SoftwareName", SeedOffset(&PluginSeedReverb::mSoftware)),
    AttrU32(1, "HardwareType", SeedOffset(&PluginSeedReverb::mHardware)),
    AttrU32(2, "NG Decay", SeedOffset(&PluginSeedReverb::mNGDecay)),
    AttrU32(3, "NG Room Size", SeedOffset(&PluginSeedReverb::mNGRoomSize)),
    AttrU32(4, "NG Brightness", SeedOffset(&PluginSeedReverb::mNGBrightness)),
    AttrEnd(),
};
HybridAttributeTable gPluginReverbAttributeTable(gPluginReverbMetaTags);
HybridPluginInfo gPluginReverbInfo("PluginReverb", &PluginReverb::mBaseID, PluginReverb::kEnum, sizeof(PluginReverb),
                                   sizeof(PluginSeedReverb), &gPluginReverbAttributeTable, nullptr);

}  // namespace
