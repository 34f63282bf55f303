// Sounds that character animations carry (footsteps, slides): the animation event handler posts each to the
// "qrtaudio" mailbox; once a step the manager plays them on 30 emitters at the character, footsteps remapped to
// the surface or object under the character, and to their non-player variant for characters not the player's.
#pragma once
#include <array>
#include <cstdint>

#include "animation/qrt_audio_mail_message.h"
#include "audio/game/cat_type_remapper.h"
#include "audio/game/footstep_categories.h"
#include "audio/game/qrt_audio_mailbox.h"

namespace audio {
class IEmitter;
}

struct QRTAudioEmitter {
    audio::IEmitter* mpEmitter = nullptr;
    std::uint32_t mCharacterId = 0;
    std::uint32_t mEventId = 0;
};

class QRTAudioManagerImpl {
public:
    static constexpr int kEmitters = 30;

    QRTAudioManagerImpl() = default;
    QRTAudioManagerImpl(const QRTAudioManagerImpl&) = delete;
    QRTAudioManagerImpl& operator=(const QRTAudioManagerImpl&) = delete;
    ~QRTAudioManagerImpl() { DeInit(); }

    void Init();
    void DeInit();
    // Plays every request waiting in the mailbox, oldest first; messages of other classes are dropped.
    void SimUpdate();
    void Trigger(cQRTAudioMailMessage& message);
    void DoRemappings(cQRTAudioMailMessage& message);
    [[nodiscard]] QRTAudioEmitter* GetFreeEmitter();
    [[nodiscard]] const QRTAudioEmitter& Slot(int i) const { return mEmitterPool[static_cast<std::size_t>(i)]; }

private:
    cMailboxHandle mhMailbox;
    std::array<QRTAudioEmitter, kEmitters> mEmitterPool{};
    audio::CatMultiTypeRemapper mSurfaceRemapper;
    bool mbInitialised = false;
};
