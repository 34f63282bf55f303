// Which screen frames the board game: the camera the board is seen from and the front-end package over it
// (player corners, the dice-roll screen, the podium, the monthly scores). The scene event manager asks for
// screens by number; Classic games use screen 1 only.
#pragma once
#include <cstdint>
#include "game/scene/game_mode.h"

#include "foundation/maths/matrix.h"

class FEPackage;

namespace Vant {

enum eVNQPScreens : std::uint32_t {
    eQPS_None = 0,
    eQPS_DiceRollScreen = 1,
    eQPS_Podium = 2,
    eQPS_Board = 3,
    eQPS_LeaderBoard = 4,
    eQPS_MiniGames = 5,
    eQPS_NumScreens = 6,
};

class cVNGameSceneCamera {
public:
    static constexpr std::uint32_t kNoScreen = 0xFFFFFFFFu;

    bool Init(eVNGameMode mode);
    // Pops the podium package when one is pushed.
    void Deinit();
    void Update() {}
    [[nodiscard]] bool GetCameraZoomSetting() const { return m_camera_zoomed_in; }
    // A cut of the board camera to the named camera entity; the flag and the time are not used.
    void ChangeCamera(const char* name, bool flag, float time);
    // Nothing when that screen is already shown.
    void SwitchToScreen(std::uint32_t screen);

    eVNGameMode m_eActiveGameMode = eVNGM_Classic;
    std::uint16_t m_uCamIdx = 0;
    char* m_pcCurCamName = nullptr;
    bool m_camera_zoomed_in = false;
    std::uint32_t m_eCurrentScreen = kNoScreen;
    bool m_MovingToTarget = false;
    cMatrix m_CurrentPos{};
    cMatrix m_gTargetPos{};
    float m_CurrentFOV = 0.0f;
    float m_TargetFOV = 0.0f;
    FEPackage* m_pPushedPkg = nullptr;
    cVector m_LastPosition{0.0f, 0.0f, 0.0f, 0.0f};

private:
    void SwitchToClassicScreen(std::uint32_t screen);
    void SwitchToQuickPlayScreen(std::uint32_t screen);
    void PopPushedPackage();
};

// The player-corner package's loaded call-back on the podium screen: pushes the podium over it.
void PlayerCornerPackageLoadedCallback(FEPackage* package, void* camera);

extern cVNGameSceneCamera gVNGameSceneCamera;

}  // namespace Vant
