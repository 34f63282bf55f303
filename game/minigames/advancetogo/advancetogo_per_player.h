// One player's strip of the truck race: the road scrolling towards the player, his truck steered by the
// remote (or by a computer's recording, which brings its own road), the obstacles drawn from a pool of
// images, warnings of the next row, the start lights, sparks, scrape and engine sounds.
#pragma once
#include <cstdint>

#include "game/minigames/advancetogo/advancetogo_rules.h"
#include "game/minigames/advancetogo/advancetogo_steer_input.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/common/rumble.h"
#include "game/minigames/common/side_scrolling.h"
#include "game/minigames/fe/feng_object.h"

class cMGComponentAdvanceToGoPerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "AdvanceToGoPerPlayer.fng";
    static constexpr const char* kapacStreamNames[4] = {"AdvanceToGo_Player0", "AdvanceToGo_Player1",
                                                        "AdvanceToGo_Player2", "AdvanceToGo_Player3"};
    static constexpr const char* kapacWealthNames[4] = {"AdvanceToGo_Richest", "AdvanceToGo_Rich",
                                                        "AdvanceToGo_Average", "AdvanceToGo_Poor"};
    static constexpr std::uint32_t kNumStreamsPerWealth = 6;
    static constexpr std::uint32_t kRoadSprites = 4;
    static constexpr std::uint32_t kScenerySprites = 3;

    // Which of the six recordings of its wealth each player replays: four different ones.
    static std::uint32_t _gauATGPlaybackStreamIndexForPlayer[4];

    void Create() override;
    void Destroy() override;
    using cMiniGameComponentFEPackage::Init;
    void Init(std::uint32_t playerIndex, eMiniGameWealth wealth);
    void Deinit() override;
    void PreUpdate(const cTime* time) override;
    void Update(const cTime* time) override;
    void AlwaysUpdate(const cTime* time) override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    [[nodiscard]] const AdvanceToGo::cTruck& Truck() const { return m_Truck; }
    [[nodiscard]] bool IsCompleted() const { return m_Truck.m_IsCompleted; }
    [[nodiscard]] const char* PlaybackFile() const { return m_PlaybackFile; }
    [[nodiscard]] AdvanceToGo::SparksState Sparks() const { return m_SparksState; }

    cMGComponentRumble m_RumbleComponent;
    cMGComponentSteerInput m_SteerInputComponent;
    cMGComponentSideScrollingBG m_ScrollingRoad;
    cMGComponentSideScrollingBG m_ScrollingRoadBack;
    cFEngImage m_MoneyTruck[4];
    cFEngImage m_ChequerLines[2];  // start, finish
    cFEngImage m_Obstacles[AdvanceToGo::kNumImages];
    cFEngImage m_WarningSigns[2];
    cFEngImage m_TrafficLights[3];
    cFEngImage m_TrafficLightsGroup;
    cFEngVFX mExhaustVfx;
    cFEngVFX mSparksLeftVfx;
    cFEngVFX mSparksRightVfx;
    std::uint32_t m_PlayerIndex = 0;
    std::int32_t m_PlayerPosition = 0;  // written by the game each step, 0 leading
    char m_PlaybackFile[64] = "Bad_filename";
    std::int32_t m_Wealth = eMiniGameWealth_Poor;  // the recording's header variables
    AdvanceToGo::cObstacleRow m_ObstacleBlueprints[AdvanceToGo::kNumRows];
    float m_InputSteering = 0.0f;
    bool m_CopyTrackedDataToVariables = false;
    AdvanceToGo::cImagePool m_Pool;
    AdvanceToGo::cTruck m_Truck;
    AdvanceToGo::SparksState m_SparksState = AdvanceToGo::eSS_NoSparks;
    cTime m_WarningArriveTime{0};
    bool m_AreWarningsVisible = false;
    bool m_TrafficLightSFXPlayed[2] = {};
    bool m_Scraping = false;

private:
    void FindObjects();
    void RegisterWithTracker(const char* stream);
    // A recorded road that cannot be driven is replaced by the generated one.
    void CheckRecordedLayout(bool report);
    void PlaceElements();
    void PlaceRoadObstacle(const cFEngImage& image, const FEVector3& at) const;
    void UpdateWarnings(const cTime& now);
    void SetSparks(AdvanceToGo::SparksState state);
    // A press of A sounds the horn of the race position on the player's remote.
    void SoundHorn() const;
    void StartDrivingSound() const;
    void StopDrivingSound() const;

    std::int32_t m_GeneratedWealth = eMiniGameWealth_Poor;
    AdvanceToGo::cObstacleRow m_GeneratedBlueprints[AdvanceToGo::kNumRows];
};
