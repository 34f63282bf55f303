// One bank-game player: the safe with its sliding doors, the bags still to collect, the throwing pointer,
// and for a computer player the small grab, throw and pause cycle that drives that pointer.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/bankdividend/bankdividend_pointer.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/fe/feng_dynamic_object.h"
#include "game/minigames/fe/feng_object.h"

class cFEngObjectBag;

class cMGComponentBankDividendPerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "BankDividendPerPlayer_KPW_169.fng";
    static constexpr const char* kPointerPackage = "BankDividendPointer_KPW_169.fng";
    static constexpr float kDoorSeconds = 1.0f;
    static constexpr float kDoorClosedX = 56.0f;
    // Taking positions as centres, a closed door 128 wide at 56 has its outer edge at 56 + 64 =
    // 120. Opening ends there with width 0, so that edge stays put while the door shrinks towards
    // it.
    static constexpr float kDoorOpenX = 120.0f;
    static constexpr float kDoorZ = -5.0f;
    static constexpr FEVector2 kDoorSize{128.0f, 256.0f};
    static constexpr float kReachedSquared = 0.5f;  // a computer's pointer this close has arrived
    static constexpr std::uint32_t kGrabTries = 15;

    // Each AI state is one member function, called with Enter once, with Update while it is
    // current, and with Exit once. Switch through ChangeAIState, or the button work in the exit
    // steps is lost.
    enum eStateAction : std::int32_t { eState_Enter = 0, eState_Update = 1, eState_Exit = 2 };
    using StateFn = void (cMGComponentBankDividendPerPlayer::*)(eStateAction);

    void Create() override;
    void Destroy() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void AlwaysUpdate(const cTime* time) override;
    void OnMinigameStart() override;
    using cMiniGameComponentFEPackage::Init;
    virtual void Init(std::uint32_t player, eMiniGameWealth wealth, FEVector3 position, cFEngObjectBag* allBags,
                      std::uint32_t numAllBags, cFEngObjectBag* ownBags, std::uint32_t numOwnBags);

    void ActivatePointer();
    [[nodiscard]] bool IsBagInSafe(const cFEngObjectBag* bag) const;
    void CollectedBag(cFEngObjectBag* bag);
    void OnGameFinished();
    void OpenSafeDoors();
    void CloseSafeDoors();
    static void PlaySafeDoorsSFX();

    void AIStateGrabBag(eStateAction action);
    void AIStateThrowBag(eStateAction action);
    void AIStateDelayStateTransition(eStateAction action);
    [[nodiscard]] cFEngObjectBag* FindBagToGrab() const;
    void ChangeAIState(StateFn state);

    [[nodiscard]] FEVector3 RootPosition() const;

    cMGComponentBankDividendPointer mPointerComponent;
    cFEngDynamicImage mSafeDoorLeft;
    cFEngDynamicImage mSafeDoorRight;
    cFEngVFX m_CollectVFX;
    eMiniGameWealth meWealth = eMiniGameWealth_Poor;
    // Not owned: the bags come from the caller of Init and must outlive the round.
    cFEngObjectBag* mpaBags = nullptr;
    float mrSumCollectedBagAreas = 0.0f;
    StateFn mfpAIState = nullptr;
    StateFn mfpDelayedAIState = nullptr;
    // Has a meaning only while the delay state runs, together with mfpDelayedAIState.
    cTime mDelayAIStateTransitionTime{0};
    // Null when the last search hit no idle bag.
    cFEngObjectBag* mpBagAITarget = nullptr;
    cFEngObjectBag* mpaBagsForThisPlayer = nullptr;
    // Slots given, slots in use and bags still to collect, each no larger than the one before.
    // IsBagInSafe checks against the first, the AI picks within the second, and CollectedBag
    // lowers the third.
    std::uint32_t muMaxNumBagsForThisPlayer = 0;
    std::uint32_t muNumBagsForThisPlayer = 0;
    std::uint32_t muNumBagsLeftToCollect = 0;
    std::uint32_t muPlayerIndex = 0;
    cTime mLastBagCollectedTime{0};
    bool mbIsAI = false;
    // Set by OnGameFinished and cleared by Init; while it is set, the AI stands still and
    // IsBagInSafe answers false.
    bool mbIsGameOver = false;

private:
    [[nodiscard]] bool PointerReachedTarget() const;
    [[nodiscard]] cTime GameTime() const;
    void RestartCollectEffect();
};
