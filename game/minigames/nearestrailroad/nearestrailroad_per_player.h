// One player's strip of the rail-car race: ten layers of scenery, the station, the player's car worked by
// the presenter, money bags for the class, sparks, sweat and a warning when the wheels spin, and the car
// itself, pumped by the remote (or by a computer's recording) to the station.
#pragma once
#include <cstdint>

#include "game/minigames/base/minigame_base.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/common/player_flash.h"
#include "game/minigames/common/rumble.h"
#include "game/minigames/common/side_scrolling.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/helpers/sfx_handle.h"
#include "game/minigames/nearestrailroad/nearestrailroad_input.h"
#include "game/minigames/nearestrailroad/nearestrailroad_rules.h"

class cMGComponentNearestRailroadPerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "NearestRailroadPerPlayer.fng";
    static constexpr const char* kFlashPackage = "MG_Player_Flash_Sideways_Scrollers.fng";
    static constexpr const char* kapacStreamNames[4] = {"NearestRailroad_Player0", "NearestRailroad_Player1",
                                                        "NearestRailroad_Player2", "NearestRailroad_Player3"};
    static constexpr float mXPOSPlayerFlash_Wide = 160.0f;
    static constexpr float mXPOSPlayerFlash_Standard = 146.0f;
    static constexpr std::uint32_t kNumLayers = 10;
    static constexpr std::uint32_t kSpritesPerLayer = 4;

    void Create() override;
    void Destroy() override;
    using cMiniGameComponentFEPackage::Init;
    void Init(std::uint32_t playerIndex, eMiniGameWealth wealth);
    void Deinit() override;
    void PreUpdate(const cTime* time) override;
    void Update(const cTime* time) override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    void SetupHeaderVariables(eMiniGameWealth wealth) { m_Wealth = wealth; }
    // The name of the recording a computer player replays.
    [[nodiscard]] const char* Recording() const { return kapacStreamNames[m_Recording & 3]; }
    [[nodiscard]] float GetScrollingBGOffset() const;
    [[nodiscard]] bool IsCompleted() const { return m_Car.m_IsCompleted; }
    [[nodiscard]] const NearestRailroad::cRailCar& Car() const { return m_Car; }

    cMGComponentRumble m_RumbleComponent;
    cMGComponentNearestRailroadInput m_InputComponent;
    cMGComponentSideScrollingBG m_Layers[kNumLayers];  // ground, sky, hills, trees, fence, poles, rails, front
    cMGComponentPlayerFlash mPlayerFlashComponent;
    cSFXHandle m_SFXChuggaHandle;
    cFEngImage m_Station;
    cFEngImage m_MoneyTruck[4];
    cFEngImage m_Shadow;
    cFEngImage m_Wheels[4];
    cFEngImage m_MrVantor[3][3];  // by strain, then lever position
    cFEngImage m_MoneyBags[3];
    cFEngVFX m_SparksVFX[2];
    cFEngVFX m_SweatVFX;
    cFEngImage m_SpinOutBar;
    cFEngImage m_TextBox;
    cFEngString m_SweatString;
    std::uint32_t m_PlayerIndex = 0;
    std::int32_t m_Wealth = eMiniGameWealth_Poor;          // the player's class: a computer's too, whatever it replays
    std::int32_t m_RecordedWealth = eMiniGameWealth_Poor;  // the class a recording was made by, kept unused
    std::uint32_t m_Recording = 0;        // which of the recordings a computer player replays, set before Init
    float m_InputPumpingPower = 0.0f;     // this step's inputs, recorded for a computer
    std::uint8_t m_InputIsHeadingUp = 1;  // a byte, as recorded: any value but 0 is up
    bool m_CopyTrackedDataToVariables = false;
    NearestRailroad::cRailCar m_Car;
    cTime m_LastSwitchTime{0};
    bool m_IsCurrentlyHeadingUp = true;
    bool m_AreSparksOn = false;
    bool m_IsSweatOn = false;
    bool m_IsRumbling = false;
    float m_RumbleStrength = 0.0f;
    float m_BarHeight = 0.0f;
    std::int32_t m_StrainLevel = 0;
    std::int32_t m_LeverColumn = 1;

private:
    void FindObjects();
    void PlaceElements();
    void PlaceRoadObstacle(const cFEngObject& image, const FEVector3& at) const;
    void PlayBarChangeSound(bool wasHeadingUp) const;
    void ShowPresenter(std::int32_t strain, std::int32_t column);
    void SetRumbling(bool on, float strength);
    void StopEffects();
};
