// The two questions before the player set-up: whether the players share one remote or each hold their
// own (classic games only), and how many of them play. The choice maps players 2 to 4 onto remotes; both
// screens follow remotes connected or removed while they show.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"

// Resets the player set-up to its first seat; the player set-up fills it in when it is linked.
inline void (*gpResetPlayerSetupSeat)() = nullptr;

class cFeHowManyControllers : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "HowManyControllers.fng";

    static constexpr std::uint32_t kMsgSingle = FEHashUpper("SELECTSINGLE");
    static constexpr std::uint32_t kMsgMultiple = FEHashUpper("SELECTMULTIPLE");
    static constexpr std::uint32_t kMsgBack = FEHashUpper("BACKBUTTON_PRESSED");
    static constexpr std::uint32_t kButtonSingle = FEHashUpper("BUTTONSINGLE");
    static constexpr std::uint32_t kButtonMultiple = FEHashUpper("BUTTONMULTIPLE");

    // Controllers seen at the last check; both screens compare it with the connected count.
    static inline std::uint32_t mControllerCount = 0;

    explicit cFeHowManyControllers(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override;
    void UpdateButtons();

    // Quick-play games skip the controller question.
    [[nodiscard]] static bool IsSkippable();
};

class cFeChoosePlayersKPW : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "choose_players_KPW.fng";

    static constexpr std::uint32_t kMsgSelect[4] = {FEHashUpper("SELECT1PLAYER"), FEHashUpper("SELECT2PLAYER"),
                                                    FEHashUpper("SELECT3PLAYER"), FEHashUpper("SELECT4PLAYER")};
    static constexpr std::uint32_t kMsgBack = FEHashUpper("BACKBUTTON_PRESSED");
    static constexpr std::uint32_t kChoice[4] = {FEHashUpper("CHOOSE_PLAYER_1"), FEHashUpper("CHOOSE_PLAYER_2"),
                                                 FEHashUpper("CHOOSE_PLAYER_3"), FEHashUpper("CHOOSE_PLAYER_4")};
    static constexpr std::uint32_t kBackButton = FEHashUpper("BACKBUTTONBODY");
    static constexpr std::uint32_t kTitle = 0x4ADA36CFu;
    static constexpr float kTitleHeight = 50.0f;

    // The number of human players chosen, 1 to 4; 0 while nothing valid was chosen.
    static inline std::uint32_t mPlayerCount = 0;

    explicit cFeChoosePlayersKPW(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override;
    void UpdateButtons();

private:
    void Choose(std::uint32_t players);
    void Enable(std::uint32_t button);
    void Disable(std::uint32_t button);
};

// True, with the new count stored, when the connected controllers differ from the last check.
bool UpdatePlayerControllers();

[[nodiscard]] cFeMenuScreen* CreateHowManyControllersScreen(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreateChoosePlayersKPWScreen(const ScreenConstructorData& data);
