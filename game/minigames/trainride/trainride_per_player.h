// One driver's strip of the railway: its scenery, station and mile signs, the train with its smoke and
// sparks, the four ticks of the stops made, its remote (or a recorded run) and the ride itself, tick by
// tick, until the fourth stop or the loss.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/common/control_prompts.h"
#include "game/minigames/common/player_flash.h"
#include "game/minigames/common/rumble.h"
#include "game/minigames/common/side_scrolling.h"
#include "game/minigames/fe/feng_dynamic_object.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/helpers/sfx_handle.h"
#include "game/minigames/trainride/trainride_input.h"
#include "game/minigames/trainride/trainride_rules.h"

class cMGComponentTrainRidePerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "TrainRidePerPlayer.fng";
    static constexpr const char* kFlashPackage = "MG_Player_Flash_Sideways_Scrollers.fng";
    // Indexed by player. Init, the start, the end and Deinit must all use the same name to reach
    // the same stream.
    static constexpr const char* kapacStreamNames[4] = {"TrainRide_Player0", "TrainRide_Player1", "TrainRide_Player2",
                                                        "TrainRide_Player3"};
    // Indexed by the drawn number in mgauPlaybackStreamIndexForPlayer, not by the player.
    static constexpr const char* kapacPlaybackStreamNames[4] = {"TrainRide_Fastest", "TrainRide_Fast",
                                                                "TrainRide_Medium", "TrainRide_Slow"};
    static constexpr const char* kWealthName = "Wealth";
    static constexpr const char* kBrakedName = "HasBreaked";
    // Which recording each computer player replays: four different ones.
    static std::uint32_t mgauPlaybackStreamIndexForPlayer[4];

    // Update drives the train only in kPlaying; Win and Lose each leave that state, and Create
    // restores it.
    enum : std::int32_t { kLost = -1, kPlaying = 0, kWon = 1 };

    void Create() override;
    void Destroy() override;
    using cMiniGameComponentFEPackage::Init;
    // Call it after Create. Only the low two bits of player are used, and a wealth outside the
    // classes is taken as poor.
    void Init(std::uint32_t player, eMiniGameWealth wealth);
    void Deinit() override;
    void Update(const cTime* time) override;
    void AlwaysUpdate(const cTime* time) override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;
    // Called by Update on the fourth counted stop.
    void Win();
    // The strip never calls this itself. It does not look at the current state, so call it only
    // while WonPlayingLost gives kPlaying, or it would replace a win.
    void Lose();

    [[nodiscard]] std::int32_t WonPlayingLost() const { return mnWonPlayingLost; }
    // Has a meaning only once WonPlayingLost is no longer kPlaying.
    [[nodiscard]] const cTime& FinishTime() const { return mFinishTime; }

    cMGComponentSideScrollingBG mSideScrollingSkyComponent;
    cMGComponentSideScrollingBG mSideScrollingBuildingsComponent;
    cMGComponentSideScrollingBG mSideScrollingGroundComponent;
    cMGComponentSideScrollingBG mSideScrollingRailComponent;
    cMGComponentSideScrollingObject mSideScrollingStationComponent;
    // Ordered as the train meets them, with index 0 farthest from the station.
    cMGComponentSideScrollingObject mSideScrollingMileSignsComponent[5];
    cMGComponentSideScrollingBGObjects mSideScrollingSmallSignsComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingTrafficLightComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingWaterTowerComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingTriangleSignsComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingCrossSignsComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingCloudsComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingTreesComponent;
    cMGComponentSideScrollingBGObjects mSideScrollingHillsComponent;
    // The three fence rows start 80 units apart and share a spacing of 800, so their pieces stand
    // in groups of three.
    cMGComponentSideScrollingBGObjects mSideScrollingFence1Component;
    cMGComponentSideScrollingBGObjects mSideScrollingFence2Component;
    cMGComponentSideScrollingBGObjects mSideScrollingFence3Component;
    cMGComponentTrainRideInput mInputComponent;
    cMGComponentPlayerFlash mPlayerFlashComponent;
    cMGComponentRumble mRumbleComponent;
    cMGComponentControlPrompts mControlPromptsComponent;
    // Indexed by the number of the stop, less one.
    cFEngDynamicImage maTicks[TrainRide::kNumStops];
    cFEngObject mPlayerObject;
    cFEngVFX mSmokeVFX;
    cFEngVFX mSparkVFX;
    cSFXHandle mSFXChuggaHandle;
    cTime mFinishTime{0};
    TrainRide::cTrain mTrain;  // scroll position, distance, speed, sections passed and stops made
    std::int32_t mnWonPlayingLost = kPlaying;
    std::uint32_t muPlayerIndex = 0;
    // The class that sets braking strength and station size in each step. It is registered with
    // the tracker, so a recording can replace it.
    eMiniGameWealth meWealth = eMiniGameWealth_Average;
    // The brake state of the current tick, not a memory of having braked at some time.
    // ReadControls writes it for a human, the tracker for a replayed run.
    bool mbHasBraked = false;
    // Set in Init for a player who is not human; it decides where ReadControls takes the brake
    // from.
    bool mbTrackedVariablePlayback = false;
    // Lets ReadControls notice the tick on which braking begins.
    bool mbWasBrakingLastFrame = false;

private:
    void InitScenery();
    void InitFigures();
    void InitTicks();
    [[nodiscard]] TrainRide::cControls ReadControls();
    void RunEffects();
    void RunNoise();
    void Scroll(bool sectionPassed);
    // The flag passed as running must be the one that belongs to the effect, since it alone
    // decides whether anything is done.
    void SetEffect(cFEngVFX& effect, bool& running, bool on);

    eMiniGameWealth meOwnWealth = eMiniGameWealth_Average;  // the wealth before any recording
    // These two mirror what SetEffect last did and should be changed through it, except for the
    // forced start in Init.
    bool mbSmokeRunning = false;
    bool mbSparksRunning = false;
};
