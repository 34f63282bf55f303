// The end of a game: names the wealthiest player, shows the winner's token, plays the theme's victory
// music and a sparkle loop, and lets the presenter perform in front of a fixed camera while every other
// animated entity of the board stands still. The package's finishing message pops the screen and leaves
// the game.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"

namespace Vant {
class cVNBasePlayer;
}

class cPayOff_Screen : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "Payoff_Screen.fng";
    static constexpr std::int32_t kTokens = 30;
    static constexpr std::uint32_t kWinnerText = FEHashUpper("WinnerText");
    static constexpr std::uint32_t kMsgPayoffFinished = FEHashUpper("PayoffFinished");
    static constexpr const char* kPresenterEntity = "Vantor_MrVant";
    static constexpr const char* kWideCamera = "GUICam";
    static constexpr const char* kNarrowCamera = "GUICam43";

    explicit cPayOff_Screen(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~cPayOff_Screen() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void UpdateStrings() override {}

    // The player with the most total wealth, the earlier on a tie; null when there are no players.
    [[nodiscard]] static const Vant::cVNBasePlayer* FindWealthiestPlayer();
    // Names the winner and shows the winner's token; nothing for no winner.
    void ShowWinner(const Vant::cVNBasePlayer* winner);
    // Payoff_Piece_1 for token 0 .. Payoff_Piece_30 for token 29.
    [[nodiscard]] static std::uint32_t PieceHash(std::int32_t token);

    char16_t m_WinnerText[128] = {};
};

[[nodiscard]] cFeMenuScreen* CreatePayoffScreen(const ScreenConstructorData& data);
