#include "game/minigames/helpers/sfx_handle.h"

#include "entities/entity_audio.h"
#include "foundation/hash/fnv.h"

void cSFXHandle::Play(const float pitch) {
    if (mpEvent == nullptr) {
        return;
    }
    if (mpEmitter == nullptr) {
        mpEmitter = audio::helper::CreateSFXEmitter(mpCategory != nullptr ? Hash::Fnv1Folded(mpCategory) : 0);
        if (mpEmitter == nullptr) {
            return;
        }
        mpEmitter->PlayEvent(Hash::Fnv1Folded(mpEvent));
    } else if (!mpEmitter->IsPlaying()) {
        mpEmitter->PlayEvent(Hash::Fnv1Folded(mpEvent));
    }
    mpEmitter->SetPitch(pitch);
}

void cSFXHandle::Stop() {
    if (mpEmitter != nullptr) {
        mpEmitter->Stop();
        audio::helper::RemoveEmitter(mpEmitter);
        mpEmitter = nullptr;
    }
}
