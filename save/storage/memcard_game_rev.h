// The console's layer of the game's memory-card interface: the save banner (two comment lines, eight
// icon frames and the banner image from the "ICO" assets), the save information, the creation of the
// library, the reset hook that holds a reset back while data is written, and the exit to the console's
// menu.
#pragma once
#include <cstdint>

#include "save/storage/memcard_banner.h"
#include "save/storage/memcard_game_requests.h"

namespace KRELL::MEMCARD {

// The library facade the reset hook reads, and the save banner's frame count.
extern MemvoIface::MemcardInterface* pRMC;
extern int gNumBannerIcons;

class GameInterfaceREV : public GameInterfaceOldAPI {
public:
    static constexpr std::size_t kCommentBytes = 64;

    GameInterfaceREV() = default;
    ~GameInterfaceREV() override = default;

    void BootupCheckDone(CardStatus status, BootupCheckResults results) override;
    // Both leave for the console's menu and never return.
    void ReturnToMenuScreen(TaskResult result, CardStatus status) override;
    void Platform_ExitToCardManager(BootupCheckResults results) override;
    void SaveDone(const char* entryName) override { GameInterfaceOldAPI::SaveDone(entryName); }
    void LoadDone(const char* entryName) override { GameInterfaceOldAPI::LoadDone(entryName); }
    void TASK_Load(bool useHeaderBuffer, bool useBodyBuffer) override {
        GameInterfaceOldAPI::TASK_Load(useHeaderBuffer, useBodyBuffer);
    }
    // Creates the library facade once per process; a second interface reuses it.
    void CreateMemcardInstance(Memvo::SystemInterface& system, SInitParams& params) override;
    void Platform_InitSaveInfos() override;
    void Platform_InitDirectoryInfos(SInitParams& params) override;
    void Platform_UpdateSaveInfo() override {}
    [[nodiscard]] virtual const MemvoIface::REVSaveBanner* SaveBanner() const { return &m_Banner.mSaveBanner; }

    // The reset button's can-reset hook: false while the library writes.
    static bool CanResetCallback();

    SaveBannerSource m_Banner;  // icon frames, banner image and the banner that names them
    char m_pIPLComment1[kCommentBytes] = {};
    char m_pIPLComment2[kCommentBytes] = {};
    std::uint32_t m_TitleId = 0;
};

// The layer the game's own interface derives from.
class GameInterfaceCommon : public GameInterfaceREV {};

}  // namespace KRELL::MEMCARD
