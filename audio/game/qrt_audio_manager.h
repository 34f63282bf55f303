// Sounds that character animations carry (footsteps, slides): the animation event handler posts each to the
// "qrtaudio" mailbox; once a step the manager plays them on 30 emitters at the character, footsteps remapped to
// the surface or object under the character, and to their non-player variant for characters not the player's.
#pragma once
#include <array>
#include <cstdint>

#include "animation/qrt_audio_mail_message.h"
#include "audio/game/cat_type_remapper.h"
#include "audio/game/qrt_audio_mailbox.h"

namespace audio {
class IEmitter;
}

// Our names for the footstep categories, by the ground they are heard on.
namespace QRTFootsteps {
inline constexpr const char* kStone = "footsteps_stone";
inline constexpr const char* kWood = "footsteps_wood";
inline constexpr const char* kCarpet = "footsteps_carpet";
inline constexpr const char* kLedge = "footsteps_ledge";
inline constexpr const char* kForest = "footsteps_forest";
inline constexpr const char* kGravel = "footsteps_gravel";
inline constexpr const char* kTiles = "footsteps_tiles";
inline constexpr const char* kSwamp = "footsteps_swamp";
inline constexpr const char* kParquet = "footsteps_parquet";
inline constexpr const char* kMetal = "footsteps_metal";
inline constexpr const char* kStairs = "footsteps_stairs";
inline constexpr const char* kSlide = "footsteps_slide";
inline constexpr const char* kPipeSlide = "pipe_slide";
inline constexpr const char* kPipeSlideIron = "pipe_slide_iron";
}  // namespace QRTFootsteps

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
