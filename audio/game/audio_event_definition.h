// How the game names a sound: by the sound-name hash of its names, kept beside the hash for recordings and the
// sound pack.
#pragma once
#include <cstdint>

#include "framework/services/game_audio_services.h"

namespace BrimboAudio {

// The sound-name hash of a name, with the name kept beside it for the recordings and the sound pack.
struct AudioHash {
    constexpr explicit AudioHash(const char* name) : mHash(audio::SoundNameHash(name)), mName(name) {}
    std::uint32_t mHash;
    const char* mName;
};

// A game sound: which category (bank or music project) serves it, and which event of it plays. The interface
// tells sounds apart by the address of their definition, never by hash: two definitions with equal names are
// two sounds.
struct AudioEventDefinition {
    constexpr AudioEventDefinition(const char* category, const char* event) : mCategory(category), mEvent(event) {}
    AudioEventDefinition(const AudioEventDefinition&) = delete;
    AudioEventDefinition& operator=(const AudioEventDefinition&) = delete;
    AudioHash mCategory;
    AudioHash mEvent;
};

}  // namespace BrimboAudio
