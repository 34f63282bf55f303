// One player's jail cell: its bars, the saw turned across them with A and driven by the remote's sawing
// motion (or a computer's recording, which brings its own bars), the bars falling away, sparks, rumble and
// stroke sounds.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/common/control_prompts.h"
#include "game/minigames/common/rumble.h"
#include "game/minigames/fe/feng_dynamic_object.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/getoutofjail/getoutofjail_rules.h"
#include "game/minigames/getoutofjail/getoutofjail_saw_input.h"

class cMGComponentGetOutOfJailPerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "GetOutOfJailPerPlayer.fng";
    static constexpr const char* kapacStreamNames[4] = {"GetOutOfJail_Player0", "GetOutOfJail_Player1",
                                                        "GetOutOfJail_Player2", "GetOutOfJail_Player3"};
    // By wealth, richest first; a player replays one of six, the recording name followed by 0 to 5.
    static constexpr const char* kapacRecordingNames[4] = {"GetOutOfJail_Richest", "GetOutOfJail_Rich",
                                                           "GetOutOfJail_Average", "GetOutOfJail_Poor"};
    static constexpr std::uint32_t kRecordingsPerWealth = 6;
    // Above the cell, between the money pile and the bars, so the saw never crosses it.
    static constexpr FEVector3 kPromptOffset{0.0f, -60.0f, 52.0f};
    static constexpr FEVector3 kMoneyPosition{10.0f, -180.0f, 55.0f};
    static constexpr float kFallSeconds = 0.8f;
    static constexpr float kFallDistance = 400.0f;

    // Which of the six recordings of its wealth each player replays: four different ones, redrawn by
    // every cell's Create, so two players of one wealth never replay the same.
    static std::uint32_t _gauGOOJPlaybackStreamIndexForPlayer[4];

    void Create() override;
    void Destroy() override;
    using cMiniGameComponentFEPackage::Init;
    void Init(std::uint32_t player, eMiniGameWealth wealth);
    void Deinit() override;
    void PreUpdate(const cTime* time) override;
    void Update(const cTime* time) override;
    void AlwaysUpdate(const cTime* time) override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    [[nodiscard]] float GetSawingLeft() const { return m_Saw.SawingLeft(m_Layout); }
    // The game catches the player: no more sawing.
    void TimeRanOut();
    [[nodiscard]] bool IsCompleted() const { return m_Saw.mIsCompleted; }
    [[nodiscard]] bool HasCutABar() const { return m_Saw.mHasCutABar; }
    [[nodiscard]] bool HasEscaped() const { return m_Saw.mFilingDone >= m_Layout.TotalFiling(); }
    [[nodiscard]] const GetOutOfJail::cBarLayout& Layout() const { return m_Layout; }
    [[nodiscard]] const GetOutOfJail::cSaw& Saw() const { return m_Saw; }
    [[nodiscard]] const char* PlaybackFile() const { return m_PlaybackFile; }

    cMGComponentWiiSawInput m_SawInputComponent;
    cMGComponentRumble m_RumbleComponent;
    cMGComponentControlPrompts m_ControlPromptsComponents[2];  // flip the saw; saw
    cFEngImage m_FileSprite[4];
    cFEngImage m_BarsSprite[GetOutOfJail::kMaxBars];
    cFEngImage m_StubSprite[GetOutOfJail::kMaxBars];
    cFEngImage m_MoneySprite[4];
    cFEngImage m_CutBarSpriteH;
    cFEngImage m_CutBarSpriteV;
    cFEngDynamicImage m_FallingBarSpriteH;
    cFEngDynamicImage m_FallingBarSpriteV;
    cFEngVFX m_SparksVFX;
    char m_PlaybackFile[64] = "Bad_filename";

    GetOutOfJail::cBarLayout m_Layout;  // the recording's header variables
    bool m_CopyTrackedDataToVariables = false;
    GetOutOfJail::cSaw m_Saw;
    GetOutOfJail::cSparks m_Sparks;
    float m_InputSawingSpeed = 0.0f;
    float m_InputSawingMagnitude = 0.0f;
    std::uint8_t m_InputSawFlipped = 0;  // a byte: a recording may hold any value
    std::uint32_t m_PlayerIndex = 0;
    float m_TimeLeftOnCompletion = 0.0f;  // written by the game
    bool m_ForwardSoundPlaying = false;
    bool m_BackSoundPlaying = false;
    const BrimboAudio::AudioEventDefinition* m_SawSounds[2] = {};  // forward, backward

private:
    void FindObjects();
    void RegisterWithTracker(const char* stream);
    // A recorded layout that cannot be played is replaced by the generated one.
    void CheckRecordedLayout(bool report);
    void ShowBars();
    void StartSawingFX(float speed, bool forward);
    void StopSawingFX(bool immediately);
    void DropBar(std::int32_t bar);
    void DrawFile();
    void HidePrompts();

    GetOutOfJail::cBarLayout m_GeneratedLayout;
};
