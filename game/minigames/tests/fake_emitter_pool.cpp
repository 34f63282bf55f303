#include "game/minigames/tests/fake_emitter_pool.h"

#include "audio/game/entity_audio.h"

namespace {

class FakeEmitter : public audio::IEmitter {
public:
    void SetPos(const cVector&) override {}
    void PlayEvent(std::uint32_t) override {
        mPlaying = true;
        ++mPlays;
    }
    void Stop() override { mPlaying = false; }
    [[nodiscard]] bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId&) override {}

    bool mPlaying = false;
    int mPlays = 0;
};

}  // namespace

struct FakeEmitterPool::State : EmitterPool {
    audio::IEmitter* CreateSFXEmitter(std::uint32_t) override {
        emitters.push_back(std::make_unique<FakeEmitter>());
        return emitters.back().get();
    }
    void RemoveEmitter(audio::IEmitter*) override { ++removed; }

    std::vector<std::unique_ptr<FakeEmitter>> emitters;
    int removed = 0;
    EmitterPool* previous = nullptr;
};

FakeEmitterPool::FakeEmitterPool() : mState(std::make_unique<State>()) {
    mState->previous = gAudioManager.mpEmitters;
    gAudioManager.mpEmitters = mState.get();
}

FakeEmitterPool::~FakeEmitterPool() {
    gAudioManager.mpEmitters = mState->previous;
}

int FakeEmitterPool::Created() const {
    return static_cast<int>(mState->emitters.size());
}
int FakeEmitterPool::Removed() const {
    return mState->removed;
}
int FakeEmitterPool::Plays(int emitter) const {
    return mState->emitters[static_cast<std::size_t>(emitter)]->mPlays;
}
void FakeEmitterPool::Finish(int emitter) {
    mState->emitters[static_cast<std::size_t>(emitter)]->mPlaying = false;
}
