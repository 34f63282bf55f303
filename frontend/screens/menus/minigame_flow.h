// The two menus of a mini-games-only session: how many play (one remote each, so the counts follow the
// remotes connected) and which game (a carousel of the twelve that wraps; a locked game cannot start).
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/services/minigame_services.h"

class cFeSelectNumPlayers : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "SelectNumPlayers.fng";
    static constexpr std::uint32_t kMsgChosen[4] = {0xDEB9229Du, 0x2BB35F5Eu, 0x78AD9C1Fu, 0xC5A7D8E0u};
    static constexpr std::uint32_t kMsgBack = 0xB18AB9C1u;
    static constexpr std::uint32_t kCountButtons[4] = {0xCDFDFEBCu, 0xCDFDFEBDu, 0xCDFDFEBEu, 0xCDFDFEBFu};
    static constexpr std::uint32_t kBackButton = 0xE9F4A61Au;
    static constexpr std::uint32_t kMsgEnable = 0x59A1F566u;  // to the object: drawn usable
    static constexpr std::uint32_t kMsgDisable = 0x36819D93u;

    explicit cFeSelectNumPlayers(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    // Sets the count buttons for the remotes connected, when their number changed.
    void UpdateButtons();
    void SetButtonEnabled(std::uint32_t hash, bool enable);

    std::int32_t mCurrentNumberControllers = -1;

private:
    void Choose(std::int32_t players);
};

struct MinigameInfo {
    std::uint32_t image;  // name hash of the game's picture object
    eMiniGame id;
    const char* name;  // string key of the title
};

inline constexpr std::uint32_t kMiniGames = 12;
inline constexpr MinigameInfo gMinigameInfo[kMiniGames] = {
    {0x76187BFFu, eMiniGame_GoToJail, "MiniGame_Title_GoToJail"},
    {0x23FF7528u, eMiniGame_TrainRide, "MiniGame_Title_TakeARideReading"},
    {0xFAD57A43u, eMiniGame_GoToHospital, "MiniGame_Title_GoToHospital"},
    {0x586AA549u, eMiniGame_BankDividend, "MiniGame_Title_BankPaysYouDividends"},
    {0x3B6809F3u, eMiniGame_GetOutOfJail, "MiniGame_Title_GetOutOfJail"},
    {0xC97C0F9Au, eMiniGame_ElectedChairperson, "MiniGame_Title_ElectedChairperson"},
    {0x0C25D031u, eMiniGame_AdvanceToGo, "MiniGame_Title_AdvanceToGo"},
    {0xEB636606u, eMiniGame_NearestRailroad, "MiniGame_Title_AdvanceToNearestRailroad"},
    {0x008D24BBu, eMiniGame_SchoolTax, "MiniGame_Title_PaySchoolTax"},
    {0x2F6EA854u, eMiniGame_DoctorsFee, "MiniGame_Title_DoctorsFee"},
    {0xD9ACD204u, eMiniGame_SaleOfStock, "MiniGame_Title_SaleOfStock"},
    {0x4CDD1081u, eMiniGame_ChristmasFund, "MiniGame_Title_ChristmasFundMatures"},
};

class cFeSelectMiniGame : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "SelectMiniGame.fng";
    static constexpr std::uint32_t kMsgPlay = 0xE3DAD28Fu;
    static constexpr std::uint32_t kMsgNext = 0xB1583347u;
    static constexpr std::uint32_t kMsgPrevious = 0xE7C0B3A5u;
    static constexpr std::uint32_t kMsgBack = 0xB18AB9C1u;
    static constexpr std::uint32_t kLockedImage = 0xFB83BED8u;
    static constexpr std::uint32_t kCentre = 0xBC029064u;
    static constexpr std::uint32_t kLeft[3] = {0x62E6C020u, 0x62E6C021u, 0x62E6C022u};   // 1, 2, 3 back
    static constexpr std::uint32_t kRight[3] = {0xCE0677F3u, 0xCE0677F4u, 0xCE0677F5u};  // 1, 2, 3 on
    static constexpr std::uint32_t kPlayButton = 0xA2AC87E8u;
    static constexpr std::uint32_t kPlayPrompt = 0xF899D327u;
    static constexpr std::uint32_t kBackButton = 0xE9F4A61Au;
    static constexpr std::uint32_t kTitle = 0xBF43C9C0u;
    static constexpr std::uint32_t kCarousel = 0xAB1ED156u;  // the d-pad's stand-in for the arrows
    static constexpr std::uint32_t kArrows[2] = {0x2F5009E3u, 0x2F515781u};
    static constexpr std::uint32_t kCarouselFlag = 0x00002000u;

    explicit cFeSelectMiniGame(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override;
    void DpadModeChanged(bool dpadActive) override;
    void ChoosePrev();
    void ChooseNext();
    void UpdateImages();
    // The target shows the picture of the game at that carousel position (or the locked picture).
    void ReplaceImage(std::uint32_t target, std::uint32_t position);
    [[nodiscard]] static bool IsUnlocked(std::uint32_t position);

    std::uint32_t m_uCurrentIdx = 0;
};

[[nodiscard]] cFeMenuScreen* CreateSelectNumPlayersScreen(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreateSelectMiniGameScreen(const ScreenConstructorData& data);
