// The game's sound-name hash: one answer with the audio module, another without it.
#include <gtest/gtest.h>

#include "framework/services/game_audio_services.h"

namespace {

// Counts the calls and passes them to the base class, so the hashes are real; mCalls is mutable
// because MakeHash is const.
class HashingAudioMain final : public KRELL::Framework::AudioMain {
public:
    std::uint32_t MakeHash(const char* name) const override {
        ++mCalls;
        return AudioMain::MakeHash(name);
    }
    mutable int mCalls = 0;
};

TEST(AudioHelperTest, MakeHashAsksTheAudioModuleAndIsAllOnesWithoutIt) {
    ASSERT_EQ(KRELL::Framework::gAudioMain, nullptr);
    EXPECT_EQ(audio::helper::MakeHash("Classic-Auction-NewBid"), 0xFFFFFFFFu);
    EXPECT_EQ(audio::helper::MakeHash(nullptr), 0xFFFFFFFFu);

    HashingAudioMain module;
    KRELL::Framework::gAudioMain = &module;
    // With a module null hashes to 0, not to the all ones it gave above, and "a" and "A" agree
    // because case is folded.
    const struct {
        const char* name;
        std::uint32_t hash;
    } cases[] = {{nullptr, 0u}, {"", 0x811C9DC5u}, {"a", 0x050C5D7Eu}, {"A", 0x050C5D7Eu}};
    for (const auto& c : cases) {
        EXPECT_EQ(audio::helper::MakeHash(c.name), c.hash) << (c.name != nullptr ? c.name : "(null)");
        EXPECT_EQ(audio::SoundNameHash(c.name), c.hash);
    }
    // Four cases, four calls: SoundNameHash works its hash out without the module.
    EXPECT_EQ(module.mCalls, 4);
    // The module is a local, so the global must not outlive it.
    KRELL::Framework::gAudioMain = nullptr;
}

// Known at compile time, for the tables of names.
static_assert(audio::SoundNameHash("Environment-Mute") == audio::SoundNameHash("environment-mute"));

}  // namespace
