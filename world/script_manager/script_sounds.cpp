// One-shot sound effects that may follow a hybrid, and the one streaming sound.
#include "entities/entity_audio.h"
#include "entities/hybrid_system/hybrid.h"
#include "foundation/maths/float_convert.h"
#include "world/script_manager/script_manager.h"

namespace {

// Refuses PlaySoundEffect's own -1 for a sound that did not start, so a script may pass that
// result straight on to the calls that take an index.
[[nodiscard]] bool SoundIndexValid(std::int32_t index) {
    return index >= 0 && index < static_cast<std::int32_t>(ScriptManager::kAudioEmitterCount);
}

// The offset, moved to the followed hybrid when one is bound.
[[nodiscard]] cVector SoundPosition(const cVector& offset, const Hybrid* follow) {
    // wa is the position row of the hybrid's matrix. Its rotation is not applied, so the offset
    // stays along the world axes when the hybrid turns.
    return follow != nullptr ? offset + follow->mPosition.wa : offset;
}

}  // namespace

void ScriptManager::ClearSoundRecords() {
    for (ScriptRecords::AudioEmitterInfo& sound : m_AudioEmitterInfos) {
        // The test is on the pointer and not on the state, because StopSoundEffect and
        // UpdateAudioEmitters free a record but leave its emitter in place for the next sound.
        if (sound.m_pEmitter != nullptr) {
            sound.m_pEmitter->Stop();
            audio::helper::RemoveEmitter(sound.m_pEmitter);
            // With the pointer null, the next PlaySoundEffect on this record creates an emitter. A
            // stale pointer would have it attach a resource to one already removed.
            sound.m_pEmitter = nullptr;
        }
        sound.m_FollowEntity.UnRegister();
        sound.m_State = ScriptRecords::eAES_NONE;
    }
    m_StreamingEmitterInfo.m_FollowEntity.UnRegister();
    m_StreamingEmitterInfo.m_State = ScriptRecords::eAES_NONE;
}

std::int32_t ScriptManager::PlaySoundEffect(const char* category, const char* event, Hybrid* follow,
                                            const cVector& offset) {
    return PlaySoundEffect(audio::helper::MakeHash(category), audio::helper::MakeHash(event), follow, offset);
}

// Takes the first free record and returns its place in m_AudioEmitterInfos. That index belongs to
// the caller only while the sound lasts: once the record is free again, a later sound can get the
// same number.
std::int32_t ScriptManager::PlaySoundEffect(std::uint32_t category, std::uint32_t event, Hybrid* follow,
                                            const cVector& offset) {
    for (std::uint32_t i = 0; i < kAudioEmitterCount; ++i) {
        ScriptRecords::AudioEmitterInfo& sound = m_AudioEmitterInfos[i];
        if (sound.m_State != ScriptRecords::eAES_NONE) {
            continue;
        }
        if (sound.m_pEmitter == nullptr) {
            sound.m_pEmitter = audio::helper::CreateSFXEmitter(category);
        } else {
            // The record was used before and kept its emitter, so only the category's resource is
            // changed.
            sound.m_pEmitter->AttachResource(audio::ResourceId{category});
        }
        // Without an emitter the record stays free, and its index would later stop another caller's
        // sound: nothing was started.
        if (sound.m_pEmitter == nullptr) {
            return -1;
        }
        sound.m_pEmitter->Stop();
        // The position is set before the event starts, so the sound does not begin at the place of
        // the record's previous one.
        sound.m_pEmitter->SetPos(SoundPosition(offset, follow));
        sound.m_pEmitter->PlayEvent(event);
        // Keeps the bare offset, not the placed position, because UpdateAudioEmitters adds the
        // hybrid's current position each time. An offset of y 2 on a hybrid at x 10 plays at (10,
        // 2, 0), and at (12, 2, 0) once the hybrid stands at x 12.
        sound.m_Position = offset;
        sound.m_FollowEntity.Register(follow);
        sound.m_State = ScriptRecords::eAES_PLAYING;
        return static_cast<std::int32_t>(i);
    }
    // All records are busy: no running sound is cut off to make room for the new one.
    return -1;
}

void ScriptManager::StopSoundEffect(std::int32_t index) {
    if (!SoundIndexValid(index)) {
        return;
    }
    ScriptRecords::AudioEmitterInfo& sound = m_AudioEmitterInfos[static_cast<std::size_t>(index)];
    // A record that is already free is left alone, so stopping twice does nothing more. The
    // emitter is stopped but kept for the next PlaySoundEffect.
    if (sound.m_State == ScriptRecords::eAES_PLAYING && sound.m_pEmitter != nullptr) {
        sound.m_pEmitter->Stop();
        sound.m_State = ScriptRecords::eAES_NONE;
        sound.m_FollowEntity.UnRegister();
    }
}

bool ScriptManager::IsSoundEffectPlaying(std::int32_t index) const {
    if (!SoundIndexValid(index)) {
        return false;
    }
    const ScriptRecords::AudioEmitterInfo& sound = m_AudioEmitterInfos[static_cast<std::size_t>(index)];
    // Asks the emitter and not the record's state, so a sound that has run out reads as ended even
    // before UpdateAudioEmitters frees its record.
    return sound.m_pEmitter != nullptr && sound.m_pEmitter->IsPlaying();
}

void ScriptManager::SetSoundEffectVolumeAndPitch(std::int32_t index, float volume, std::int32_t pitch) {
    if (!SoundIndexValid(index)) {
        return;
    }
    ScriptRecords::AudioEmitterInfo& sound = m_AudioEmitterInfos[static_cast<std::size_t>(index)];
    if (sound.m_State != ScriptRecords::eAES_PLAYING || sound.m_pEmitter == nullptr) {
        return;
    }
    // A negative volume leaves the volume as it is, so a caller can change the pitch alone. The
    // fraction of a percent is cut off, not rounded: 0.256 becomes 25.
    if (volume >= 0.0f) {
        sound.m_pEmitter->SetVolume(static_cast<float>(TruncateToInt32(volume * 100.0f)));  // whole percent
    }
    // Values below -998 leave the pitch as it is: -999 changes nothing, while -998 is still set.
    if (pitch >= -998) {
        sound.m_pEmitter->SetPitch(static_cast<float>(pitch));
    }
}

bool ScriptManager::PlayStreamingSound(const char* category, const char* event, Hybrid* follow, const cVector& offset) {
    ScriptRecords::AudioStreamingEmitterInfo& stream = m_StreamingEmitterInfo;
    // There is one streaming record, so a second request is refused while the first plays; it does
    // not replace it.
    if (stream.m_State != ScriptRecords::eAES_NONE) {
        return false;
    }
    stream.m_Category = audio::helper::MakeHash(category);
    stream.m_Event = audio::helper::MakeHash(event);
    stream.m_Position = offset;
    stream.m_FollowEntity.Register(follow);
    AmbienceManager* ambience = gAudioManager.mpAmbienceManager;
    // When the stream does not start, only the follow reference has to be undone. The state is
    // still eAES_NONE, so the hashes and offset already written are not used by
    // UpdateAudioEmitters.
    if (ambience == nullptr || ambience->Play(stream.m_Category, stream.m_Event, AudioPriority::ePriorityLow, true,
                                              SoundPosition(offset, follow)) == nullptr) {
        stream.m_FollowEntity.UnRegister();
        return false;
    }
    stream.m_State = ScriptRecords::eAES_PLAYING;
    return true;
}

void ScriptManager::StopStreamingSound(const char* category, const char* event) {
    ScriptRecords::AudioStreamingEmitterInfo& stream = m_StreamingEmitterInfo;
    if (stream.m_State != ScriptRecords::eAES_PLAYING) {
        return;
    }
    stream.m_Category = audio::helper::MakeHash(category);
    stream.m_Event = audio::helper::MakeHash(event);
    stream.m_State = ScriptRecords::eAES_NONE;
    stream.m_FollowEntity.UnRegister();
    if (AmbienceManager* ambience = gAudioManager.mpAmbienceManager) {
        ambience->StopStream(stream.m_Category, stream.m_Event);
    }
}

void ScriptManager::UpdateAudioEmitters(const cTime& /*now*/) {
    for (ScriptRecords::AudioEmitterInfo& sound : m_AudioEmitterInfos) {
        if (sound.m_State != ScriptRecords::eAES_PLAYING || sound.m_pEmitter == nullptr) {
            continue;
        }
        // The sound ended by itself. Freeing the record here is what lets PlaySoundEffect hand its
        // index out again.
        if (!sound.m_pEmitter->IsPlaying()) {
            sound.m_State = ScriptRecords::eAES_NONE;
            sound.m_FollowEntity.UnRegister();
            continue;
        }
        // For a sound that follows nothing, the stored offset is itself the world position.
        sound.m_pEmitter->SetPos(SoundPosition(sound.m_Position, sound.m_FollowEntity.GetHybrid()));
    }
    ScriptRecords::AudioStreamingEmitterInfo& stream = m_StreamingEmitterInfo;
    if (stream.m_State != ScriptRecords::eAES_PLAYING) {
        return;
    }
    AmbienceManager* ambience = gAudioManager.mpAmbienceManager;
    // A false result is taken to mean that the stream is over, which frees the record for the next
    // PlayStreamingSound. With no ambience manager the record stays as it is.
    if (ambience != nullptr &&
        !ambience->SetEmitterPosition(stream.m_Category, stream.m_Event,
                                      SoundPosition(stream.m_Position, stream.m_FollowEntity.GetHybrid()))) {
        stream.m_State = ScriptRecords::eAES_NONE;
        stream.m_FollowEntity.UnRegister();
    }
}
