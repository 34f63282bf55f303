// The disc's main menu: the edition game and the richest game are separate programs of the disc, so
// choosing one shuts the console's services down in order and launches it; the mini-games and the
// credits stay in this program.
#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/maths/time.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"

struct DVDFileInfo;

class cFeGameSelectKPW : public cFeMenuScreen {
public:
    static constexpr const char* kOwnExecutable = "/vantor.dol";
    static constexpr std::int32_t kLaunchDelayMs = 1200;
    // Passes of the launch check, 5 ms apart, before a headless run gives up on an unreadable disc.
    static constexpr int kHeadlessLaunchCheckPasses = 400;

    static constexpr std::uint32_t kMsgClassic = FEHashUpper("SELECT_CLASSIC_GAME");
    static constexpr std::uint32_t kMsgRichest = FEHashUpper("SELECT_RICHEST_GAME");
    static constexpr std::uint32_t kMsgMiniGames = FEHashUpper("SELECT_MINI_GAMES");
    static constexpr std::uint32_t kMsgCredits = FEHashUpper("SELECTOPTIONS");
    static constexpr std::uint32_t kMsgCarShow = FEHashUpper("CARSHOW");
    static constexpr std::uint32_t kMsgOldManShow = FEHashUpper("OLDMANSHOW");
    static constexpr std::uint32_t kMsgMoneyShow1 = FEHashUpper("MONEYSHOW1");
    static constexpr std::uint32_t kMsgMoneyShow2 = FEHashUpper("MONEYSHOW2");
    static constexpr std::uint32_t kMsgPlayLoop = FEHashUpper("PLAYLOOP");
    static constexpr std::uint32_t kMsgPlayLoop1 = FEHashUpper("PLAYLOOP1");
    static constexpr std::uint32_t kMsgEditionChosen = 0x38C6ED88u;
    static constexpr std::uint32_t kMsgRichestChosen = 0x4B5BD697u;

    static constexpr std::uint32_t kTellusButton = FEHashUpper("GAME_SELECT_TELLUS");
    static constexpr std::uint32_t kRichestButton = FEHashUpper("GAME_SELECT_RICHEST");
    static constexpr std::uint32_t kMiniGamesButton = FEHashUpper("GAME_SELECT_MINIGAMES");
    static constexpr std::uint32_t kCreditsButton = FEHashUpper("SELECTOPTIONS");
    static constexpr std::uint32_t kInactive = FEHashUpper("INACTIVE");

    static inline bool sbEnableTellus = true;
    static inline bool sbEnableRichest = true;
    static inline bool sbEnableMinigames = true;

    explicit cFeGameSelectKPW(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Update() override;
    void UpdateStrings() override {}

    // Reads the first bytes of this program's executable until one read succeeds. Where a person plays
    // it waits for a readable disc; headless it gives up after a bounded wait (false).
    static bool LaunchCheck();
    static void VantReadCallback(std::int32_t result, DVDFileInfo* file);

    std::int32_t m_Flagofbutton = 0;
    cTime m_StateActivatedTime{0};
    cTime m_StateSetCurrentButtonTime{0};
    std::int32_t StateActivatedDuration = 0;

    // Written by the disc's worker when a read completes.
    static inline std::atomic<bool> sIsReadError{true};
    static inline std::atomic<bool> sIsBegin{false};

private:
    void Launch();
    void MakeInactive(std::uint32_t button);
};

[[nodiscard]] cFeMenuScreen* CreateGameSelectKPW(const ScreenConstructorData& data);
