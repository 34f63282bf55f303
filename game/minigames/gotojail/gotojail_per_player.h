// One runner's strip of the street: its scenery layers, obstacles, running figure, shadow and policeman,
// its input, and the chase itself, tick by tick, until the runner escapes or is caught.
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
#include "game/minigames/gotojail/gotojail_input.h"
#include "game/minigames/gotojail/gotojail_obstacle.h"
#include "game/minigames/gotojail/gotojail_rules.h"

class cMGComponentGoToJailPerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "GoToJailPerPlayer_KPW_169.fng";
    static constexpr const char* kFlashPackage = "MG_Player_Flash_Sideways_Scrollers.fng";
    static constexpr const char* kacVariableTrackerVariableNames[GoToJail::kMaxObstacles] = {
        "Obstacle0", "Obstacle1", "Obstacle2", "Obstacle3", "Obstacle4",
        "Obstacle5", "Obstacle6", "Obstacle7", "Obstacle8", "Obstacle9"};

    enum : std::int32_t { kCaught = -1, kPlaying = 0, kEscaped = 1 };

    void Create() override;
    void Destroy() override;
    using cMiniGameComponentFEPackage::Init;
    void Init(std::uint32_t player, eMiniGameWealth wealth);
    void Deinit() override;
    void Update(const cTime* time) override;

    [[nodiscard]] std::int32_t WonPlayingLost() const { return mnWonPlayingLost; }
    [[nodiscard]] const cTime& FinishTime() const { return mFinishTime; }
    [[nodiscard]] std::uint32_t NumObstacles() const { return muNumObstacles; }
    [[nodiscard]] const cMGComponentGoToJailObstacle& Obstacle(const std::uint32_t i) const { return maObstacles[i]; }

    cMGComponentSideScrollingBG mSideScrollingBGSkyComponent;
    cMGComponentSideScrollingBG mSideScrollingBGTopComponent;
    cMGComponentSideScrollingBG mSideScrollingBGBottomComponent;
    cMGComponentSideScrollingObject mSideScrollingSafehouseComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingHillsComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingFencesComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingWallsComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingGratesComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingLampsComponent;
    cMGComponentControlPrompts mControlPromptsComponent;
    cMGComponentGoToJailInput mInputComponent;
    cMGComponentPlayerFlash mPlayerFlashComponent;
    cMGComponentGoToJailObstacle maObstacles[GoToJail::kMaxObstacles];
    cFEngAnimatedImage mPlayerObject;
    cFEngAnimatedImage mStumblingObject;
    cFEngAnimatedImage mJailerObject;
    cFEngImage mPlayerShadow;

    GoToJail::cRunner mRunner;  // distance run, height, their speeds, the shaking
    GoToJail::cJailer mJailer;
    cTime mFinishTime{0};
    cTime mPlayerHitTime{0};
    float mrWorldX = 0.0f;
    float mrWinX = GoToJail::kWinX;
    float mrOneOverScaleFactor = GoToJail::kOneOverScaleFactor;
    std::int32_t mnWonPlayingLost = kPlaying;
    std::uint32_t muPlayerIndex = 0;
    eMiniGameWealth meWealth = eMiniGameWealth_Average;
    bool mbPlayerIsHit = false;

private:
    void InitScenery();
    void InitFigures();
    void InitObstacles();
    // A recorded run brings its own layout; one that is off the route is not used.
    void CheckRecordedLayout();
    void Stumble(bool hit, const cTime& clock);
    void Scroll();
    void Draw();
    void AnimateRunner(const cTime* time);

    float mafGeneratedRoute[GoToJail::kMaxObstacles] = {};
    std::uint32_t muNumObstacles = 0;
    bool mbLayoutChecked = false;
};
