// The results screen: per player a success or failure picture where the player finished, then a stamp
// with the player's place, shrinking into place; and the four end-state components it owns.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/fe/feng_dynamic_object.h"

class cMGComponentEndStates : public cMiniGameComponentFEPackage {
public:
    static constexpr std::uint32_t kSuccessBackground = 0xED2701F7u;
    static constexpr std::uint32_t kSuccessForeground = 0x661D8132u;
    static constexpr std::uint32_t kFailureBackground = 0x1B18D286u;
    static constexpr std::uint32_t kFailureForeground = 0x940F51C1u;

    using cMiniGameComponentFEPackage::Create;
    void Create(const char* name);  // pushed for no controller
    void Init() override;
    void Update(const cTime* time) override;
    void Deinit() override;

    void SetPlayerSucceeded(const FEVector3& position);
    void SetPlayerFailed(const FEVector3& position);
    void FadeOutEndState();

    cFEngDynamicImage mSuccessBackground;
    cFEngDynamicImage mSuccessForeground;
    cFEngDynamicImage mFailureBackground;
    cFEngDynamicImage mFailureForeground;
    std::uint8_t mu8NothingSuccessFail = 0;  // 0 nothing shown, 1 success, 2 failure

private:
    void ShowPair(cFEngDynamicImage& background, cFEngDynamicImage& foreground, const FEVector3& position);
};

enum eTimelineResultState : std::int32_t {
    eTimelineResultState_None = 0,
    eTimelineResultState_ShowEndState = 1,
    eTimelineResultState_ShowResults = 2,
    eTimelineResultState_FadeOutEndState = 3,
};

class cMGComponentResultsScreen : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "ResultsScreen_KPW_.fng";
    static constexpr std::uint32_t kaStampHashes[4] = {0x17888D57u, 0x456EFC8Au, 0xCCA68F20u, 0xEE33906Bu};
    static constexpr std::uint32_t kaPlaceHashes[4] = {0x4F17u, 0x52A3u, 0x5768u, 0x5BEFu};  // 1ST to 4TH

    using cMiniGameComponentFEPackage::Create;
    // Pushes the results package and the four end states (appended behind this screen).
    void Create(const char* endStatesName);
    void Init() override;
    void Deinit() override;
    void Destroy() override;
    void AlwaysUpdate(const cTime* time) override;

    // Shows the player's picture now, stamps the place 0.8 s later, and records the result in the game.
    void ShowResult(const FEVector3& position, std::uint32_t player, std::uint32_t place, bool success);

    cMGComponentEndStates maEndStatesComponent[4];
    cTime maResultsTime[4] = {cTime(0), cTime(0), cTime(0), cTime(0)};
    eTimelineResultState maeTimelineResultState[4] = {};
    cFEngDynamicImage maResultsBackground[4];
    cFEngDynamicImage maResultsNumbers[4];  // by place
    FEVector3 maPositions[4];
    std::uint8_t mau8PlayerPositionMap[4] = {};
    bool mabActive[4] = {};
    std::uint8_t mu8CurrentStampIndex = 0;

private:
    void Stamp(cFEngDynamicImage& image, const FEVector3& position) const;
};
