// The screens between the game select and a game: the Classic game's splash (accept asks about a saved
// game or starts a fresh one), the richest mode's splash and the Classic game's intro, which fades to black with the
// loading indicator, plays the leaving music and then loads the game.
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"

inline constexpr std::uint32_t kMsgSplashBack = 0xB18AB9C1u;
inline constexpr std::uint32_t kMsgSplashAccept = 0xE3DAD28Fu;
inline constexpr std::uint32_t kSplashInitialButton = 0xA2AC87E8u;
inline constexpr const char* kSplashBackPackage = "game_select_KPW_16_9.fng";

class cFeXKSplash : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "vant_KPW_Tellus_splash.fng";
    static constexpr const char* kAcceptPackage = "SelectBoard.fng";

    explicit cFeXKSplash(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override {}
};

class cFeRichestSplash : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "vant_KPW_Richlist_splash.fng";
    static constexpr const char* kAcceptPackage = "vant_KPW_richest_mode_select.fng";

    explicit cFeRichestSplash(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override {}
};

class cFeXKIntroFMV : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "XKIntroFMV.fng";

    explicit cFeXKIntroFMV(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void Initialize() override;
    void Update() override;
    void UpdateStrings() override {}

    bool m_MovieStarted = false;
    bool m_MusicFinished = false;
    bool m_SkipArmed = false;  // an update without a skip has gone by
};

// The package the boot flow ends on: the opening splash, or, the first time in a run the game select
// launched into an edition, that edition's splash (the Tellus one with the Classic game type,
// the richest game's with the quick-play one).
[[nodiscard]] const char* BootEndPackage(const char* openingSplash);

[[nodiscard]] cFeMenuScreen* CreateXKSplash(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreateRichestSplash(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreateXKIntroFMV(const ScreenConstructorData& data);
