// One share-game player: the call markers, the pointer a human calls with, the call itself and the score.
// A computer player calls at random when the window opens.
#pragma once
#include <cstdint>

#include "game/minigames/base/minigame_base.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/saleofstock/saleofstock_pointer.h"
#include "game/minigames/saleofstock/saleofstock_rules.h"

class cFEngButton;

class cMGComponentSaleOfStockPerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "SaleOfStockPerPlayer.fng";
    static constexpr const char* kPointerPackage = "SaleOfStockPointer.fng";

    void Create() override;
    void Destroy() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    using cMiniGameComponentFEPackage::Init;
    virtual void Init(std::uint32_t playerIndex, eMiniGameWealth wealth, cFEngButton* button);

    // Shows the pointer to a human player only.
    void ActivatePointer();
    void ProcessStockDay(eStock result, std::uint32_t day);
    void SetCanBid(bool canBid);
    void SetBid(eStockBid bid);

    cMGComponentSaleOfStockPointer mPointerComponent;
    cFEngImage mArrowUp;
    cFEngImage mArrowDown;
    std::uint32_t muPlayerIndex = 0;
    eMiniGameWealth meWealth = eMiniGameWealth_Poor;
    eStockBid meCurrentBid = eStockBid_None;
    bool mbWasCorrectThisRound = false;
    std::int16_t mn16PlayerScore = 0;
    bool mbIsAIPlayer = true;
    bool mbCanBid = false;
    bool mbBidLocked = false;
};
