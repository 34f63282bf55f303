// The trading player select: a human player who chose to trade picks the partner over the board, by
// pointing at a player's screen corner or by selecting one of that player's properties (which goes on the
// wish list). It then hands over to the accounts screen in trading mode, or in the quick-play game to
// the edition's trade screen; a cancellation returns to the accounts screen.
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"

class FEObject;
class cVNTile;

namespace Vant {
class cVNBasePlayer;
}

class cFePropertyTradingPlayerSelect final : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "TradingPlayerSelect.fng";
    static constexpr std::uint32_t kPanel = 0xC22B07B4u;
    static constexpr std::uint32_t kMsgCancel = 0x050C5E9Bu;
    static constexpr int kMaxProperties = 28;

    struct sPlayerChoiceInfo {
        std::int32_t m_NumPlayers = 0;
        Vant::cVNBasePlayer* m_pPlayers[4] = {};
    };

    explicit cFePropertyTradingPlayerSelect(const ScreenConstructorData& data);
    ~cFePropertyTradingPlayerSelect() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void UpdateStrings() override {}

    // The seat passed to the computer: the screen closes as if cancelled.
    static void ResignShutdown() { msbResignShutdown = true; }
    // The board camera zoomed in or out: the panel hides while zoomed in.
    static void OnZoomChanged(bool zoomedIn) {
        msZoomedIn = zoomedIn;
        msZoomInChanged = true;
    }

    [[nodiscard]] const sPlayerChoiceInfo& Choices() const { return mPlayersInfo; }
    [[nodiscard]] std::int32_t PlayerChosen() const { return mPlayerChosen; }

    static inline bool msbResignShutdown = false;
    static inline bool msZoomedIn = false;
    static inline bool msZoomInChanged = false;

private:
    // The player picked this update by corner or by tile, or -1.
    [[nodiscard]] std::int32_t PlayerSelected();
    [[nodiscard]] std::int32_t CheckForTileSelect();
    // The board position selected, or -1; starts the tile selection when it is not running.
    [[nodiscard]] std::int32_t DoTileSelecting();
    void HandOver();

    sPlayerChoiceInfo mPlayersInfo;
    cVNTile* m_pProperties[kMaxProperties] = {};
    std::int32_t mPlayerChosen = -1;
    std::int32_t mPropertyChosen = -1;
    FEObject* m_pGroup = nullptr;
    bool mbShutdownPending = false;
};

[[nodiscard]] cFeMenuScreen* CreateTradingPlayerSelectScreen(const ScreenConstructorData& data);
