// The way from the richest mode's splash into a quick-play game: the mode select (a saved game of the
// mode is asked about, else the mode's slot starts afresh), the mode's description, and the intro that
// plays the leaving music and the tutorial movie before the game loads.
#pragma once
#include <cstdint>

#include "frontend/screens/dialog_base.h"
#include "frontend/screens/fe_menu_screen.h"

inline constexpr std::uint32_t kMsgRichestBack = 0xB18AB9C1u;
inline constexpr std::uint32_t kMsgRichestContinue = 0xE3DAD28Fu;

class cFeSelectRichestMode : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "vant_KPW_richest_mode_select.fng";
    static constexpr const char* kBackPackage = "vant_KPW_Richlist_splash.fng";
    static constexpr std::uint32_t kMsgModes[3] = {0x2FDDA8E1u, 0x2DAB2352u, 0xD45F67CAu};  // by mode
    static constexpr std::uint32_t kInitialButton = 0x0D76B64Cu;

    explicit cFeSelectRichestMode(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;

private:
    void Choose(std::int32_t mode);
};

class cFeRichestSplashCombined : public cFeMenuScreen, public IScalableDialogCallback {
public:
    static constexpr const char* kPackage = "RichestSplashCombined.fng";
    static constexpr const char* kContinuePackage = "SelectBoard.fng";
    static constexpr std::uint32_t kTitle = 0x03C458C1u;
    static constexpr std::uint32_t kDescription = 0x446044E3u;
    static constexpr std::uint32_t kInitialButton = 0xA2AC87E8u;
    // The picture pair of each mode, by mode.
    static constexpr std::uint32_t kPictures[3][2] = {
        {0x1A071DCFu, 0x1A071DD0u}, {0xAF578158u, 0xAF578159u}, {0x490F5325u, 0x490F5326u}};
    static constexpr const char* kTitleKeys[3] = {"SuperFast", "Fast", "Strategic"};
    static constexpr const char* kDescriptionKeys[3] = {"SuperFastDescription", "FastDescription",
                                                        "StrategicDescription"};

    explicit cFeRichestSplashCombined(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;

    void OnUpdate(DialogBase*) override {}
    bool OnClosing(DialogBase*, DialogResult::Enum) override { return true; }
    void OnClose(DialogBase*, DialogResult::Enum) override {}
};

class cFeQVEditionIntroKPW : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "vant_KPW_intro.fng";
    static constexpr const char* kMovie = "VantorRichestTutorialIntro";

    explicit cFeQVEditionIntroKPW(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void Initialize() override;
    void Update() override;
    void UpdateStrings() override {}

    bool m_MovieStarted = false;
    bool m_MusicFinished = false;
    bool m_SkipArmed = false;  // an update without a skip has gone by
};

[[nodiscard]] cFeMenuScreen* CreateSelectRichestModeScreen(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreateRichestSplashCombinedScreen(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreateQVEditionIntroKPWScreen(const ScreenConstructorData& data);
