// The board choice: a carousel of the nine board themes, two always open and the others unlocked one
// passport level at a time. Accepting writes the theme into the game being set up (in a classic game
// with fresh house rules and starting cash) and goes on through the loading screen; until the players
// have opened the passport, and whenever a new passport level waits to be seen, only the passport is
// offered. A board whose streams are not on the disc stays locked whatever the passport says: it shows
// the locked picture, cannot be accepted, and its name line says it is not on the disc.
#pragma once
#include <cstdint>

#include "framework/commands/cli_command.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/vantor_profile.h"

// Opens the passport from the board choice; the passport screens fill it in when they are linked.
inline void (*gpSwitchToPassportScreen)() = nullptr;

// Every board counts as unlocked.
inline bool gbUnlockAllBoards = false;

// Sets gbUnlockAllBoards from the command's boolean argument; always 0.
std::int32_t CLICheckUnlockBoardsCallback(KRELL::Modules::CLI::CLIContext context, std::int32_t count,
                                          KRELL::Modules::CLI::CCLICallBackArg* arg);

class cFeChooseBoard : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "SelectBoard.fng";
    static constexpr const char* kLoadingPackage = "Loading.fng";
    static constexpr const char* kClassicBackPackage = "vant_KPW_Tellus_splash.fng";
    static constexpr const char* kQuickPlayBackPackage = "vant_KPW_richest_mode_select.fng";

    static constexpr std::uint32_t kMsgNext = FEHashUpper("NEXTBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgChooseNext = FEHashUpper("CHOOSENEXTBOARD");
    static constexpr std::uint32_t kMsgChoosePrev = FEHashUpper("CHOOSEPREVBOARD");
    static constexpr std::uint32_t kMsgPassport = 0xE409D2F0u;
    static constexpr std::uint32_t kMsgBack = FEHashUpper("BACKBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgForcePassportOnly = FEHashUpper("FORCEPASSPORTONLY");

    static constexpr std::uint32_t kPassportHighlight = 0xF1B6F17Du;
    static constexpr std::uint32_t kBoardButton = 0xAB1ED156u;
    static constexpr std::uint32_t kPassportButton = FEHashUpper("BTNPASSPORT");
    static constexpr std::uint32_t kPrevButton = FEHashUpper("BTNCHOOSEPREV");
    static constexpr std::uint32_t kNextArrowButton = FEHashUpper("BTNCHOOSENEXT");
    static constexpr std::uint32_t kNextButton = FEHashUpper("NEXTBUTTONBODY");
    static constexpr std::uint32_t kNextGroup = FEHashUpper("NEXTBUTTONGROUP");
    static constexpr std::uint32_t kBackButton = FEHashUpper("BACKBUTTONBODY");
    static constexpr std::uint32_t kBoardName = FEHashUpper("STRBOARDNAME");
    static constexpr std::uint32_t kLockedImage = FEHashUpper("LOCKED");
    static constexpr std::uint32_t kBoardFlag = 0x00002000u;  // the engine's option-bar flag
    // What the name line says of a board that is not on the disc, and after a board failed to load.
    static constexpr const char* kNotOnDiscKey = "BoardNotOnDisc";
    static constexpr const char* kLoadFailedKey = "BoardLoadFailed";

    static constexpr std::uint32_t kNumBoards = 9;
    // The carousel's slots: the centre, then three to the left and three to the right.
    static constexpr std::uint32_t kSlotCentre = FEHashUpper("IMGBOARD");
    static constexpr std::uint32_t kSlotsLeft[3] = {FEHashUpper("IMGBOARDLEFT1"), FEHashUpper("IMGBOARDLEFT2"),
                                                    FEHashUpper("IMGBOARDLEFT3")};
    static constexpr std::uint32_t kSlotsRight[3] = {FEHashUpper("IMGBOARDRIGHT1"), FEHashUpper("IMGBOARDRIGHT2"),
                                                     FEHashUpper("IMGBOARDRIGHT3")};

    struct BoardSelectInfo {
        cVantorProfile::LoadData::eTheme mTheme;
        const char* mcpaLocalisedStrName;
        std::uint32_t muBoardImgHash;
        bool mAvailable;
        cVantorProfile::PassportLevel mUnlockLevel;
    };
    static const BoardSelectInfo mscaBoards[kNumBoards];

    explicit cFeChooseBoard(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~cFeChooseBoard() override;
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override;
    void DpadModeChanged(bool dpad) override;

    [[nodiscard]] static bool IsBoardUnlocked(const BoardSelectInfo& board);
    // Whether the streams a game on the board loads first (its theme, environment, pieces and property
    // values) are on the disc.
    [[nodiscard]] static bool IsBoardOnDisc(const BoardSelectInfo& board);
    // Unlocked and on the disc: the board can be accepted.
    [[nodiscard]] static bool IsBoardPlayable(const BoardSelectInfo& board) {
        return IsBoardUnlocked(board) && IsBoardOnDisc(board);
    }
    // Set by the loading screen when the chosen board's theme could not be loaded; the name line says so
    // until the carousel moves.
    static inline bool sm_bLoadFailedNotice = false;
    void ChooseNextTheme();
    void ChoosePrevTheme();
    // Shows carousel row board in the slot, or the locked picture while it is locked; a board outside the
    // carousel leaves the slot as it is.
    void ReplaceBoardImage(std::uint32_t slot, std::uint32_t board);
    void UpdateBoard();

    [[nodiscard]] std::uint32_t CurrentThemeIdx() const { return m_uCurrentThemeIdx; }

private:
    void Accept();
    void Back();

    std::uint32_t m_uCurrentThemeIdx = 1;  // the classic board
    bool m_bMovedOn = false;               // the command line's board has been taken on
};

[[nodiscard]] cFeMenuScreen* CreateChooseBoardScreen(const ScreenConstructorData& data);
