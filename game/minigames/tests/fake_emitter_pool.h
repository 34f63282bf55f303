// An emitter pool whose emitters play until a test finishes them, installed for the life of the object.
#pragma once
#include <memory>
#include <vector>

class FakeEmitterPool {
public:
    FakeEmitterPool();
    ~FakeEmitterPool();
    FakeEmitterPool(const FakeEmitterPool&) = delete;
    FakeEmitterPool& operator=(const FakeEmitterPool&) = delete;

    [[nodiscard]] int Created() const;
    [[nodiscard]] int Removed() const;
    [[nodiscard]] int Plays(int emitter) const;  // in creation order
    void Finish(int emitter);

private:
    struct State;
    std::unique_ptr<State> mState;
};
