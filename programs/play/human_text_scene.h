// The text view of the board for games with human seats: the choice dialogs a human seat is shown are
// printed with the keys that answer them, and the keys of controller 0 (the terminal's, or a script's)
// answer the dialogs, the auction and the accounts screen. Every human seat shares controller 0.
//
//   A, B, 1          the first, second and third button of a dialog
//   A, B             in an auction: bid, pass
//   Left, Right      in the accounts: the previous or next own property
//   A, B, 1          in the accounts: build a house there, mortgage or unmortgage it, leave
//   A, B             on a trade offer made to the seat: accept, refuse
#pragma once
#include <cstdint>
#include <vector>

#include "game/scene/least/text_board_scene.h"

class cVNTile;
class cVNPropertyTile;

namespace Vant {

class cVNTextHumanScene final : public cVNTextBoardScene {
public:
    void DisplayChoiceDialog(Vant::cVNBasePlayer* focus, std::int32_t titleBar, std::uint32_t message,
                             const char* const* buttons, std::int32_t numButtons, std::uint32_t numParams,
                             const Param* const* params) override;
    [[nodiscard]] bool IsModalDialogUp() const override { return mDialogButtons > 0; }
    std::int32_t GetChoicePopupResult() override;
    void StartTileSelection(Vant::cVNPlayerState* player, std::int32_t targetPlayer, std::int32_t count,
                            cVNTile* const* properties, bool showAllPropInfo) override;
    std::int32_t TakeTileSelectionResult() override;
    [[nodiscard]] bool IsTileSelectionActive() const override { return mSelecting; }
    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool showStamp,
                      bool flag) override;

    // Reads controller 0's game record once a simulation step, after the rules have run.
    void ReadKeys();

private:
    // A change asked of a property in the accounts, told once the rules have made it or let it be.
    struct PendingChange {
        cVNPropertyTile* property = nullptr;
        bool mortgaged = false;
        std::int32_t buildings = 0;
        std::int32_t money = 0;
        std::int32_t steps = 0;
    };

    void Answer(std::int32_t choice);
    void ShowSelected();
    void Leave();
    void TellChange();
    void PrintTradeOffer() const;

    std::int32_t mDialogButtons = 0;  // buttons of the open dialog; 0 when none is open
    std::int32_t mChoice = kNoChoice;
    bool mSelecting = false;
    std::int32_t mSelection = -1;
    std::vector<cVNTile*> mProperties;
    std::size_t mIndex = 0;
    PendingChange mPending;
};

}  // namespace Vant
