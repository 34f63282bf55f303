#include "game/minigames/helpers/sfx_slots.h"

#include "audio/game/entity_audio.h"
#include "foundation/hash/fnv.h"

cMiniGameSfxSlots gMiniGameSfxSlots;

bool cMiniGameSfxSlots::Play(const char* category, const char* event) {
    const std::uint32_t categoryHash = category != nullptr ? Hash::Fnv1Folded(category) : 0;
    for (std::uint32_t i = 0; i < kNumSlots; ++i) {
        audio::IEmitter*& emitter = mapEmitters[i];
        if (emitter != nullptr && emitter->IsPlaying()) {
            continue;
        }
        // An emitter serves one category: a slot moving to another gets a fresh one.
        if (emitter != nullptr && mauCategory[i] != categoryHash) {
            audio::helper::RemoveEmitter(emitter);
            emitter = nullptr;
        }
        if (emitter == nullptr) {
            emitter = audio::helper::CreateSFXEmitter(categoryHash);
            mauCategory[i] = categoryHash;
        }
        if (emitter != nullptr) {
            emitter->Stop();
            emitter->PlayEvent(event != nullptr ? Hash::Fnv1Folded(event) : 0);
        }
        return true;
    }
    return false;
}

void cMiniGameSfxSlots::Reset() {
    for (audio::IEmitter*& emitter : mapEmitters) {
        audio::helper::RemoveEmitter(emitter);
        emitter = nullptr;
    }
}
