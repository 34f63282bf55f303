// Speech data sets for tests: written by vantor-sound's writer from a source text (or given as bytes), copied
// into console memory as the asset manager would hold them, and a playback double whose emitters the test
// starts and ends.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/game/vorble2_manager.h"
#include "framework/clocks/clocks.h"
#include "framework/flow/game_state.h"
#include "framework/random/random_number.h"
#include "platform/os/os_arena.h"
#include "tools/sound/speech_data_set_writer.h"

namespace SpeechTest {

inline std::vector<std::uint8_t> Written(const std::string& source) {
    Tools::SpeechDataSetSource parsed;
    std::string error;
    EXPECT_TRUE(Tools::ParseSpeechDataSet(source, "test.txt", parsed, error)) << error;
    return Tools::WriteSpeechDataSet(parsed);
}

// Slots of console memory for images, taken once from the top of MEM2's arena.
inline std::uint8_t* ImageSlot(std::size_t i) {
    constexpr std::uint32_t kSlot = 0x4000;
    constexpr std::size_t kSlots = 12;
    static auto* const pool = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kSlot * kSlots, 32));
    EXPECT_LT(i, kSlots);
    return pool + kSlot * (i % kSlots);
}

inline void* Loaded(const std::vector<std::uint8_t>& bytes, std::size_t slot) {
    std::uint8_t* at = ImageSlot(slot);
    std::memcpy(at, bytes.data(), bytes.size());
    return at;
}

inline std::uint32_t Id(const char* name) {
    return Vorble2ExternalLinkage::MakeAudioHash(name);
}

inline void SetTimeMs(std::uint32_t ms) {
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(static_cast<std::int32_t>(ms * 3));
}

class FakeSpeechEmitter final : public iSpeechEmitter {
public:
    bool IsPlaying() override { return mPlaying; }
    void Stop(int fadeMs) override {
        mStops.push_back(fadeMs);
        if (fadeMs <= 0) {
            mPlaying = false;
        }
    }
    std::int32_t GetStreamCurrentTime() override { return mTime; }

    bool mPlaying = true;
    std::int32_t mTime = 0;
    std::vector<int> mStops;
    std::uint32_t mId = 0;
};

class FakeSpeechPlayback final : public iVorble2Playback {
public:
    iSpeechEmitter* PlaySpeechEvent(Vorble2Element& element, const Vorble2Format::BriselPatch*, const char* bank,
                                    std::int32_t bankId) override {
        mBanks.push_back(std::string(bank) + ":" + std::to_string(bankId));
        return Start(element.m_Id);
    }
    iSpeechEmitter* PlayEmoteEvent(std::uint32_t category, std::uint32_t id, std::uint8_t) override {
        mCategory = category;
        return Start(id);
    }
    std::int32_t BankExists(const char*) override { return 1; }
    bool IsCutscenePlaying() override { return mCutscene; }

    FakeSpeechEmitter* Start(std::uint32_t id) {
        mEmitters.push_back(std::make_unique<FakeSpeechEmitter>());
        mEmitters.back()->mId = id;
        return mEmitters.back().get();
    }
    // The emitter of the last start of that line.
    FakeSpeechEmitter* Of(std::uint32_t id) {
        for (auto it = mEmitters.rbegin(); it != mEmitters.rend(); ++it) {
            if ((*it)->mId == id) {
                return it->get();
            }
        }
        return nullptr;
    }
    std::vector<std::uint32_t> Started() const {
        std::vector<std::uint32_t> ids;
        for (const auto& e : mEmitters) {
            ids.push_back(e->mId);
        }
        return ids;
    }

    std::vector<std::unique_ptr<FakeSpeechEmitter>> mEmitters;
    std::vector<std::string> mBanks;
    std::uint32_t mCategory = 0;
    bool mCutscene = false;
};

// A manager of its own, the simulation clock at 1000 ms, a seeded cosmetic stream and no pause.
class SpeechFixture : public testing::Test {
protected:
    void SetUp() override {
        mSavedClock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        SetTimeMs(1000);
        Random().m_NonCriticalRand.SetSeed(12345);
        GameState::ResetPauseFlags();
        mManager.SetPlayback(&mPlayback);
    }
    void TearDown() override {
        mManager.Clear();
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = mSavedClock;
        GameState::ResetPauseFlags();
    }

    Vorble2DataSet* Register(const std::string& source, const char* file = "sets\\test.vrl") {
        const std::size_t slot = static_cast<std::size_t>(mManager.GetDataSetCount());
        const std::vector<std::uint8_t> bytes = Written(source);
        mManager.AddDataSet(file, Loaded(bytes, slot), static_cast<std::uint32_t>(bytes.size()));
        return mManager.GetDataSet(mManager.GetDataSetCount() - 1);
    }

    // The cosmetic stream's service lives on: it is reached through its instance pointer.
    static RandomNumberManager& Random() {
        static RandomNumberManager random;
        return random;
    }

    cTime mSavedClock;
    FakeSpeechPlayback mPlayback;
    Vorble2Manager mManager;
};

}  // namespace SpeechTest
