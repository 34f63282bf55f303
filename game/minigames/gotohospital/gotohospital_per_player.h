// One runner's strip of the ambulance chase: its scenery and hospital, the running, tumbling, diving and
// lying figure, the ambulance with its door open and shut, its input, the opening scene in which the
// figure tumbles out, and the chase itself, tick by tick, until the catch or the loss.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/common/control_prompts.h"
#include "game/minigames/common/player_flash.h"
#include "game/minigames/common/side_scrolling.h"
#include "game/minigames/fe/feng_animated_image.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/gotohospital/gotohospital_input.h"
#include "game/minigames/gotohospital/gotohospital_rules.h"
#include "game/minigames/gotojail/gotojail_rules.h"

enum EAnimState : std::int32_t {
    EAS_None = 0,
    EAS_InAmbulance = 1,
    EAS_FallingOut = 2,
    EAS_ChasingAmbulance = 3,
    EAS_CatchingAmbulance = 4,
    EAS_FinishedCatchingAmbulance = 5,
    EAS_LostAmbulance = 6,
    EAS_Finished = 7,
};

class cMGComponentGoToHospitalPerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "GoToHospitalPerPlayer_KPW_169.fng";
    static constexpr const char* kFlashPackage = "MG_Player_Flash_Sideways_Scrollers.fng";

    enum : std::int32_t { kLost = -1, kRunning = 0, kWon = 1 };

    void Create() override;
    void Destroy() override;
    using cMiniGameComponentFEPackage::Init;
    void Init(std::uint32_t player, eMiniGameWealth wealth);
    void Deinit() override;
    // The chase, in the framework's playing state.
    void Update(const cTime* time) override;
    // The opening scene, in every framework state.
    void AlwaysUpdate(const cTime* time) override;
    void OnLose();

    cMGComponentSideScrollingBG mSideScrollingSkyComponent;
    cMGComponentSideScrollingBG mSideScrollingCityComponent;
    cMGComponentSideScrollingBG mSideScrollingRoadComponent;
    cMGComponentSideScrollingObject mSideScrollingSafehouseComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingPolesComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingHydrantsComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingNearHillsComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingFarHillsComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingClouds1Component;
    cMGComponentSideScrollingBGObjects mSideScrollingClouds2Component;
    cMGComponentSideScrollingBGObjects mSideScrollingFence1Component;
    cMGComponentSideScrollingBGObjects mSideScrollingFence2Component;
    cMGComponentSideScrollingBGObjects mSideScrollingFence3Component;
    cMGComponentSideScrollingBGObjects mSideScrollingTreesComponent;
    cMGComponentGoToHospitalInput mInputComponent;
    cMGComponentPlayerFlash mPlayerFlashComponent;
    cMGComponentControlPrompts mControlPromptsComponent;
    cFEngAnimatedImage mPlayerObject;
    cFEngImage mPlayerLegsObject;
    cFEngImage mPlayerDownObject;
    cFEngAnimatedImage mAmbulanceOpen;
    cFEngAnimatedImage mAmbulanceClosed;
    cTime mFinishTime{0};
    float mrWorldX = 0.0f;
    GoToJail::cRunner mRunner;  // the distance run, its speed and acceleration, and the shaking
    GoToHospital::cAmbulance mAmbulance;
    std::int32_t mnWonPlayingLost = kRunning;
    FEVector3 mStartRescaleSize;
    GoToHospital::cTumble mTumble;
    bool m_PlayedIntroFallOver = false;
    std::uint32_t muPlayerIndex = 0;
    eMiniGameWealth meWealth = eMiniGameWealth_Average;
    EAnimState mAnimState = EAS_None;
    float mTimeTillNextAnimState = 0.0f;

private:
    void InitScenery();
    void InitFigures();
    void OpeningScene(float step, float p, float a);
    void Chase(float p, float a);
    void Scroll();
    void PlaceX(cFEngObject& object, float x) const;
    [[nodiscard]] const char* PairName(const char* rich, const char* poor) const;
};
