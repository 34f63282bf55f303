/*
 * Replaces the global audio module with a fake for as long as a FakeEmitterPool lives, so that
 * code asking for a sound emitter gets one that only notes its plays. An emitter counts as playing
 * from PlayEvent until Stop or until the test calls Finish. The module found at construction is
 * put back at destruction, so pools that overlap must end in the reverse order of their making.
 */
#include "game/minigames/tests/fake_emitter_pool.h"

#include "entities/entity_audio.h"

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

struct FakeEmitterPool::State : audio::SFXHandler, KRELL::Framework::AudioMain {
    audio::SFXHandler* GetSFXHandler() override { return this; }
    audio::IEmitter* CreateSFXEmitter(int&) override {
        // Each emitter is allocated by itself, so pointers already handed out stay good when the
        // vector grows.
        emitters.push_back(std::make_unique<FakeEmitter>());
        return emitters.back().get();
    }
    // Only counts. The emitter is kept, so creation indices do not shift and a test can still read
    // its plays.
    void RemoveEmitter(audio::IEmitter*) override { ++removed; }

    std::vector<std::unique_ptr<FakeEmitter>> emitters;
    int removed = 0;
    KRELL::Framework::AudioMain* previous = nullptr;
};

// Stands in as the audio module, whose sound-effect handler the helpers reach.
FakeEmitterPool::FakeEmitterPool() : mState(std::make_unique<State>()) {
    mState->previous = KRELL::Framework::gAudioMain;
    KRELL::Framework::gAudioMain = mState.get();
}

FakeEmitterPool::~FakeEmitterPool() {
    KRELL::Framework::gAudioMain = mState->previous;
}

int FakeEmitterPool::Created() const {
    return static_cast<int>(mState->emitters.size());
}
int FakeEmitterPool::Removed() const {
    return mState->removed;
}
int FakeEmitterPool::Plays(int emitter) const {
    // The index must be below Created(), as it is not checked.
    return mState->emitters[static_cast<std::size_t>(emitter)]->mPlays;
}
void FakeEmitterPool::Finish(int emitter) {
    mState->emitters[static_cast<std::size_t>(emitter)]->mPlaying = false;
}
