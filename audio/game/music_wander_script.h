// The level script that gives the wander music its events: sixteen crossings between named areas, each with its
// replay delay and the condition that lets it play. Their chapter bits are not this game's, so none ever sounds.
#pragma once
#include <cstdint>

#include "entities/hybrids/scripts/script_base.h"
#include "entities/hybrids/scripts/script_ids.h"

class cHybridScriptWanderMusicActions final : public cHybridScriptBase {
public:
    static constexpr std::int32_t kScriptId = ScriptId::WANDER_MUSIC_GLOBAL;
    static constexpr std::uint16_t kChapterBits = 0x406;  // chapters 2, 4 and 7
    static constexpr std::size_t kEventCount = 16;
    static inline std::uint32_t mBaseID = 0;

    struct WanderEvent {
        const char* mEvent;
        const char* mLocation;
        const char* mPrevLocation;  // "NULL": from anywhere
        std::uint32_t mReplayDelayMs;
        bool (*mCriteria)();
    };
    static const WanderEvent kEvents[kEventCount];

    // The events go to the audio manager's conductor when there is one; the script starts either way.
    bool Init(HybridSeed* seed) override;
    [[nodiscard]] std::int32_t GetScriptId() const override { return kScriptId; }

    // Each condition holds whenever it is asked.
    static bool QuayIsQuiet() { return true; }
    static bool MillIsTurning() { return true; }
    static bool OrchardInBloom() { return true; }
    static bool MarketIsOpen() { return true; }
    static bool BellTowerRang() { return true; }
    static bool CanalIsCalm() { return true; }
    static bool FairgroundIsLit() { return true; }
    static bool ObservatoryIsOpen() { return true; }
    static bool FoundryIsHot() { return true; }
    static bool GardensAreTended() { return true; }
    static bool ViaductIsClear() { return true; }
    static bool LighthouseIsLit() { return true; }
    static bool ArcadeIsBusy() { return true; }
    static bool CommonIsEmpty() { return true; }
};
