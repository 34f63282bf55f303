// The title screen: plays the intro movie, waits for the chapter's texts and the board theme, fades in,
// shows its start message half a second later and, on start, hands control to controller 0 and moves to
// the game select whose layout fits the disc and the TV's aspect.
#pragma once
#include <cstdint>

#include "audio/game/opening_movie_flag.h"
#include "foundation/maths/time.h"
#include "frontend/screens/fe_menu_screen.h"

// The package's sub-panel: 0 closed, 1 or 2 the option highlighted.
inline std::int32_t m_flagMask = 0;

class cFeOpeningSplashKPW : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "vant_KPW_splash.fng";
    static constexpr std::uint32_t kMsgStart = 0x7395910Du;
    static constexpr std::uint32_t kMsgSubPanelToggle = 0xE647B310u;
    static constexpr std::uint32_t kMsgLeft = 0x9120409Eu;
    static constexpr std::uint32_t kMsgRight = 0xB5971BF1u;
    static constexpr std::uint32_t kInitialButton = 0x2A3868D7u;
    static constexpr std::uint32_t kStartMessage = 0x2A421FAEu;
    static constexpr std::uint32_t kOptions[3] = {0xABFB9719u, 0xABFB971Au, 0xABFB971Bu};
    static constexpr std::uint32_t kMembers[3] = {0x63238495u, 0xD5DBC728u, 0x626C501Bu};
    static constexpr std::uint32_t kFrame = 0x66E02FA9u;
    static constexpr std::uint32_t kArrows = 0xC31853FCu;

    explicit cFeOpeningSplashKPW(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Update() override;

    // The game-select package for a disc's four-character game code and the TV's aspect.
    [[nodiscard]] static const char* GameSelectPackage(const char gameCode[4], bool wide);

    cTime mStartPressedTime{0};
    cTime mMovieStartTime{0};
    std::int32_t mStartControllerIdx = -1;
    std::int32_t m_PreviousMenuPreset = 0;
    bool mActive = false;
    bool mPlayIntroAnim = false;
    bool m_WaitingForThemeToLoad = false;
    bool m_WaitOneMoreUpdate = false;
    bool m_StartPressedFlag = false;
    bool m_HidingStartMessage = false;

private:
    void Start();
    void ToggleSubPanel();
    void MoveSubPanel(bool left);
    void ApplyScript(std::uint32_t object, std::uint32_t script) const;
};

[[nodiscard]] cFeMenuScreen* CreateOpeningSplashKPW(const ScreenConstructorData& data);
