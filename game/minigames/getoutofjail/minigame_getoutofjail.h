// The jail break: every player saws through the bars of his own cell against a 30-second limit that is
// not shown. Who escapes first places first; the caught are placed by the sawing they had left.
#pragma once
#include <cstdint>

#include "game/minigames/common/timer.h"
#include "game/minigames/fe/feng_animated_image.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/getoutofjail/getoutofjail_cockroach.h"
#include "game/minigames/getoutofjail/getoutofjail_per_player.h"

// Ties four per-player components, one cockroach shared by all and a timer into the framework's
// lifecycle hooks. Per-player state lies in arrays of four under one player index, which the
// accessors check before use. The component pointers start null and the flags false, so nothing is
// owned or finished until the hooks have run.
class cMiniGameGetOutOfJail : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "GetOutOfJail.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_GetOutofJail_KPW_.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_GetOutofJail_KPW_.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_GetOutofJail.fng";
    // Screen x of the four cells, 300 apart and symmetric about the centre; the 4:3 set below
    // squeezes them to about 220 apart.
    static constexpr float kPerPlayerPositions169[4] = {-450.0f, -150.0f, 150.0f, 450.0f};
    static constexpr float kPerPlayerPositions43[4] = {-330.5f, -111.0f, 110.5f, 329.5f};
    static constexpr float kTimeLimit = 30.0f;
    static constexpr float kAlarmSeconds = 5.0f;
    // Lies between 4:3 (about 1.33) and 16:9 (about 1.78), so it tells the two layouts apart.
    static constexpr float kWideAspect = 1.7f;

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void AlwaysUpdate(const cTime* time) override;
    void OnMinigameIntroScreenDisappear() override {}
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    // Null for an index of 4 or more and for a slot not filled, so callers must check the result.
    [[nodiscard]] cMGComponentGetOutOfJailPerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? m_pGetOutOfJailPerPlayerComponent[player] : nullptr;
    }
    // An index out of range also answers false, the same as a player still sawing.
    [[nodiscard]] bool HasPlayerFinished(const std::uint32_t player) const {
        return player < 4 && m_HasPlayerFinished[player];
    }
    [[nodiscard]] const GetOutOfJail::cCockroach& Cockroach() const { return m_Cockroach; }

    cFEngImage m_Overlays[2];  // wide, 4:3
    cFEngImage m_Underlays[2];
    cFEngAnimatedImage m_CockroachImage;
    GetOutOfJail::cCockroach m_Cockroach;
    cMGComponentGetOutOfJailPerPlayer* m_pGetOutOfJailPerPlayerComponent[4] = {};
    cMGComponentTimer* m_pTimerComponent = nullptr;
    bool m_HasPlayerFinished[4] = {};
    bool m_CountdownAlarmPlayed = false;
    bool m_FirstBarBroken = false;

private:
    [[nodiscard]] bool IsWide() const;
    [[nodiscard]] float CellX(std::uint32_t player) const;
    void DoResults(std::uint32_t player);
    void SetCockroachState(GetOutOfJail::CockroachState state);
    void UpdateCockroach(const cTime* time);
    void DrawCockroach();
};
