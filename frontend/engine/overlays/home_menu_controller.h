// Runs the console's HOME-button menu from inside the game: watches HOME on the four controllers,
// refuses the menu while its files are missing or the game has banned it (showing a "not available"
// icon instead), freezes the game, its sound, movies, rumble and some render modules while the menu is
// open and restores them when the player returns. Also draws that icon over the disc-error screen.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "assets/manager/asset_manager.h"
#include "audio/game/home_menu_services.h"
#include "foundation/maths/time.h"
#include "frontend/engine/overlays/fade_screen.h"
#include "frontend/engine/screen/screen.h"
#include "frontend/engine/ui/ui_component.h"
#include "frontend/engine/ui/ui_component_bitmap.h"
#include "platform/hbm/hbm.h"

namespace FE {

// Holds where one loaded data file lies.
class WiiHomeMenuAssetClient : public cVoskAssetClient {
public:
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* /*id*/) override {
        mpData = data;
        mSize = size;
    }
    void OnRelocate(void* data, std::uint32_t size, cVoskFileIdentifier* id) override { OnLoad(data, size, id); }
    void OnUnLoad(void* /*data*/, std::uint32_t /*size*/, cVoskFileIdentifier* /*id*/) override {
        mpData = nullptr;
        mSize = 0;
    }
};

class WiiHomeMenuController : public ISharedObject {
public:
    enum EState : std::int32_t {
        eState_Inactive = 0,
        eState_FadingDown = 1,
        eState_HomeMenuActive = 2,
        eState_FadingUp = 3,
        eState_DisplayHomeMenuBlocked = 4,
    };
    // The data files, in the order of Asset().
    enum EAsset : int {
        kConfigTxt,
        kHomeCsv,
        kHomeBtnIcon,
        kHomeButtonSe,
        kSpeakerSe,
        kHomeBtn,  // then the six language layouts
        kBanBmp = kHomeBtn + 7,
        kAssetCount,
    };
    static constexpr std::uint32_t kBufferSize = 524288;
    static constexpr std::uint32_t kSoundBufferSize = 100096;
    static constexpr std::uint16_t kHomeButton = 0x8000;
    static constexpr float kBlockedIconSeconds = 1.5f;
    // The ban icon as the disc-error screen draws it: a 54-byte header, then 56 rows of 56 pixels.
    static constexpr int kBanIconSide = 56;
    static constexpr int kBanIconStride = 168;
    static constexpr std::uint32_t kBanBmpHeader = 54;
    static constexpr std::uint32_t kBanBmpSize = kBanBmpHeader + kBanIconSide * kBanIconStride;

    void Initialise() override;
    void DeInitialise() override;
    int Process(Screen* screen, int layer) override;
    void Render(Screen* screen, int layer) override;

    void BanFor(float seconds, bool hideIcon);
    void BanFor(float seconds, float iconHiddenSeconds);
    // True once per press of HOME on any controller.
    [[nodiscard]] bool AsyncHBMButtonPressed();

    [[nodiscard]] EState State() const { return m_State; }
    [[nodiscard]] WiiHomeMenuAssetClient& Asset(int which) { return m_Assets[static_cast<std::size_t>(which)]; }
    [[nodiscard]] static const char* AssetFileName(int which);
    // The ban picture's pixels when the file is loaded and large enough to hold them, else null.
    [[nodiscard]] const std::uint8_t* BanIconPixels() const;
    // The disc-error screen's icon: its fade state (0 hidden, 3 fading in, 4 holding, 1 fading out) and
    // alpha after the last call.
    [[nodiscard]] int BanIconState() const { return m_BanIconState; }
    [[nodiscard]] float BanIconAlpha() const { return m_BanIconAlpha; }
    // One frame of the icon over the disc-error screen at a time in milliseconds; false when there is
    // no picture to draw.
    bool DrawBanIcon(std::uint32_t nowMs);

    static void SetServices(HomeMenuServices* services) { (void)Service<HomeMenuServices>::Install(services); }
    [[nodiscard]] static HomeMenuServices* Services() { return Service<HomeMenuServices>::Get(); }

    static inline bool ms_bRenderMenu = false;
    static inline bool ms_bPrevPointerState[4] = {};

private:
    void UpdateStateMachine();
    [[nodiscard]] static bool HomeHeld();
    [[nodiscard]] bool TestActivateNow();
    [[nodiscard]] bool TestDoNotActivateNow() const;
    [[nodiscard]] bool TestDoNotDisplayBannedIcon() const;
    [[nodiscard]] bool TestReturnNow();
    void ConstructControllerData();
    void ActivateHomeMenu();
    void DeactivateHomeMenu();
    void PauseGame();
    void UnPauseGame();
    [[nodiscard]] static float SecondsSince(const cTime& start);

    EState m_State = eState_Inactive;
    FadeScreen m_FadeScreen;
    bool m_IsLoading = false;
    bool m_IsEjectDisc = false;
    cTime m_DisplayBannedStartTime{0};
    UIComponentBitmap m_HomeMenuBannedImage;
    UIComponentGroup m_RootGroup;
    cTime m_ManualBanStartTime{0};
    float m_ManualBanTimeSeconds = 0.0f;
    cTime m_DoNotDisplayBannedIconDuringManualBanStartTime{0};
    float m_DoNotDisplayBannedIconDuringManualBanTimeSeconds = 0.0f;
    bool m_DoNotDisplayBannedIconDuringManualBan = false;
    bool m_iPausedTheAudio = false;
    bool m_bPausedTheCutsceneAudio = false;
    bool m_bPausedTheMovie = false;
    std::array<WiiHomeMenuAssetClient, kAssetCount> m_Assets{};
    HBMDataInfo m_hbInfo;
    HBMControllerData m_ControllerData;
    std::array<std::array<KPADStatus, 16>, 4> m_Samples{};
    std::uint8_t* m_Buffer = nullptr;
    std::uint8_t* m_SoundBuffer = nullptr;
    bool mOldMaxDisplayRateEnable = false;
    int mOldMaxDisplayRate = 2;
    HomeMenuModuleState mOldModuleStates;
    bool m_ActivateLatch = false;
    bool m_AsyncLatch = false;
    int m_BanIconState = 0;
    float m_BanIconAlpha = 0.0f;
    std::uint32_t m_BanIconTime = 0;
};

extern WiiHomeMenuController gWiiHomeMenuController;

// The disc-error handler's draw callback: reads the pads and draws the ban icon into the external frame
// buffer when HOME is pressed. 0 when there is nothing to draw.
int DrawBanIconCallback(long unused);
int DummyHBMSoundCallback(int event, int num);
void DrawWiiHomeMenu();

}  // namespace FE
