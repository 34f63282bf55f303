/*
 * Runs the screen on which the players pick a board from a carousel that wraps round at both ends.
 * NotificationMessage turns button messages into calls: the arrows move m_uCurrentThemeIdx and
 * UpdateBoard redraws the name, the pictures and the next button from it. Accept writes the chosen
 * theme into the load options and leaves by way of the loading screen; Back does the same with the
 * first board's theme. The profile's passport decides which boards are unlocked and can take over
 * the whole screen until it has been viewed. The load-failure notice and the loading screen's data
 * are static, so they outlive this object and are reset by hand.
 */
#include "frontend/screens/setup/choose_board.h"

#include <set>
#include <string>

#include "assets/stream/stream_file_name.h"
#include "audio/game/audio_interface.h"
#include "entities/presentation/string_manager_services.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/loading_screen.h"
#include "frontend/screens/setup/controllers.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_packages.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_report.h"
#include "save/save_services.h"

namespace {

using LoadData = cVantorProfile::LoadData;
using Level = cVantorProfile::PassportLevel;

constexpr std::uint32_t kScriptHighlight = FEHashUpper("HIGHLIGHT");
constexpr std::uint32_t kScriptUnhighlight = FEHashUpper("UNHIGHLIGHT");

// The passport fields of the profile; a fresh meta-game without one.
const cVantorProfile::MetaGame& Passport() {
    static const cVantorProfile::MetaGame kFresh{};
    iSaveServices* save = Service<iSaveServices>::Get();
    const cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    return profile != nullptr ? profile->mMetaGame : kFresh;
}

// The passport level of the stamps held, by the meta-game's own thresholds.
std::int32_t PassportLevel() {
    const std::int32_t stamps = Passport().mNumStamps;
    std::int32_t level = cVantorProfile::NO_PASSPORT;
    // The last step whose threshold is met wins, so the steps must be listed in rising order. If
    // they needed 2, 4 and 6 stamps, 5 stamps would pass the first two and give the second one's
    // level; meeting none leaves NO_PASSPORT.
    for (const cVantorProfile::MetaGame::PassportStampInfo& step : cVantorProfile::MetaGame::mscaPassportStampInfos) {
        if (stamps >= step.mStampsNeeded) {
            level = step.mLevel;
        }
    }
    return level;
}

// Until the passport has been opened once, and while a level waits to be seen, only the passport is offered.
bool PassportForced() {
    const cVantorProfile::MetaGame& passport = Passport();
    // The second test compares levels: if level 2 was the last one viewed and the stamps now give
    // level 3, the passport is forced again.
    return passport.mUsedPassport == 0 || passport.mLastViewedPassportLevel < PassportLevel();
}

// Whether the disc holds the package of that kind and variant, under the name the stream system reads. A
// board whose theme is on the disc but not another of its packages has lost a file: it is named once, as
// the board is then not offered.
bool PackageOnDisc(const char* kind, const char* variant, const bool themeOnDisc = false) {
    char fileName[VantorPackages::kFileNameSize];
    std::string discName;
    const bool named =
        VantorPackages::PackageFileName(fileName, kind, variant, nullptr) && SOV::StreamDiscName(fileName, discName);
    // DVDConvertPathToEntrynum gives a negative number for a path that the disc does not hold.
    if (named && DVDConvertPathToEntrynum(discName.c_str()) >= 0) {
        return true;
    }
    // Static, because the check runs again whenever the carousel is redrawn: a missing name is
    // logged the first time it is inserted and then stays quiet for the rest of the run.
    static std::set<std::string> sReported;
    if (themeOnDisc && named && sReported.insert(discName).second) {
        OSReport("cFeChooseBoard: %s is missing from the disc; its board is not offered\n", discName.c_str());
    }
    return false;
}

// Accepts null, so the result of FindObject can be passed in directly even if the package lacks
// the object.
void RunScript(FEObject* object, const std::uint32_t script) {
    if (object != nullptr) {
        object->SetScript(script, false);
    }
}

}  // namespace

// The order of the rows is the order of the carousel, and two positions have a meaning elsewhere:
// Back restores the theme of row 0 and Initialize opens on row 1. The rows with NO_PASSPORT are
// open from the start, as that is the level PassportLevel gives when no threshold is met.
const cFeChooseBoard::BoardSelectInfo cFeChooseBoard::mscaBoards[kNumBoards] = {
    {LoadData::THEME_TELLUS, "BoardName_Tellus", FEHashUpper("TELLUS"), true, cVantorProfile::NO_PASSPORT},
    {LoadData::THEME_CLASSIC, "BoardName_Classic", FEHashUpper("CLASSIC"), true, cVantorProfile::NO_PASSPORT},
    {LoadData::THEME_RUZUZ, "BoardName_RuZuz", FEHashUpper("RUZUZ"), true, cVantorProfile::FIRST_PASSPORT},
    {LoadData::THEME_SWEET, "BoardName_Sweet", FEHashUpper("SWEET"), true, Level{2}},
    {LoadData::THEME_CHEESE, "BoardName_Cheese", FEHashUpper("CHEESE"), true, Level{3}},
    {LoadData::THEME_JUNGLE, "BoardName_Jungle", FEHashUpper("JUNGLE"), true, Level{4}},
    {LoadData::THEME_ICE, "BoardName_Ice", FEHashUpper("ICE"), true, Level{5}},
    {LoadData::THEME_DECO, "BoardName_Deco", FEHashUpper("DECO"), true, Level{6}},
    {LoadData::THEME_CARDBOARD, "BoardName_Cardboard", FEHashUpper("CARDBOARD"), true,
     cVantorProfile::SEVENTH_PASSPORT},
};

// Copies the argument's value, so the command can turn the flag off as well as on; without an
// argument the flag keeps its value. It lifts only the passport condition in IsBoardUnlocked, and
// IsBoardOnDisc does not look at it.
std::int32_t CLICheckUnlockBoardsCallback(KRELL::Modules::CLI::CLIContext, std::int32_t,
                                          KRELL::Modules::CLI::CCLICallBackArg* arg) {
    if (arg != nullptr) {
        gbUnlockAllBoards = arg->Bool();
    }
    return 0;
}

cFeChooseBoard::~cFeChooseBoard() {
    // Initialize starts this loop when the passport is forced, and it would play on after the
    // screen is gone. The stop is requested whether or not the loop was started.
    gAudioInterface.StopSFX(&Sounds::SFX::GUI::g_RenewLoop);
}

bool cFeChooseBoard::IsBoardUnlocked(const BoardSelectInfo& board) {
    return gbUnlockAllBoards || board.mUnlockLevel <= PassportLevel();
}

bool cFeChooseBoard::IsBoardOnDisc(const BoardSelectInfo& board) {
    const char* theme = VantorPackages::ThemeStreamName(board.mTheme);
    char property[32];
    // The theme is checked first and without the flag, so a board that is wholly absent is not
    // logged. The later checks pass true because they are reached only once the theme was found.
    // The chain stops at the first missing package, so a single pass names at most one.
    // PropertyVariant has to fill the buffer before the last check reads it.
    return theme != nullptr && PackageOnDisc("THEME", theme) && PackageOnDisc("ENV", theme, true) &&
           PackageOnDisc("PIECES", theme, true) && VantorPackages::PropertyVariant(property, board.mTheme, 0) &&
           PackageOnDisc("PROPERTY", property, true);
}

void cFeChooseBoard::ChooseNextTheme() {
    // The notice takes precedence over the board's name in UpdateStrings, so it has to go before
    // the redraw or the new board's name would not appear.
    sm_bLoadFailedNotice = false;
    m_uCurrentThemeIdx = (m_uCurrentThemeIdx + 1) % kNumBoards;
    UpdateBoard();
    gAudioInterface.PlaySFX(&Sounds::SFX::Frontend::g_Carousel, false);
}

void cFeChooseBoard::ChoosePrevTheme() {
    sm_bLoadFailedNotice = false;
    // Adding kNumBoards - 1 steps back without taking the unsigned index below zero: with nine
    // boards, index 0 becomes 8 % 9 = 8 and index 3 becomes 11 % 9 = 2.
    m_uCurrentThemeIdx = (m_uCurrentThemeIdx + kNumBoards - 1) % kNumBoards;
    UpdateBoard();
    gAudioInterface.PlaySFX(&Sounds::SFX::Frontend::g_Carousel, false);
}

void cFeChooseBoard::ReplaceBoardImage(const std::uint32_t slot, const std::uint32_t board) {
    FEObject* target = FindObject(slot);
    FEInterface* fe = gFEngManager.mpFEInterface;
    if (target == nullptr || fe == nullptr || board >= kNumBoards) {
        return;
    }
    const BoardSelectInfo& row = mscaBoards[board];
    // The board pictures and the locked picture are objects of this screen's own package; the slot
    // takes over the image of one of them. The casts are unchecked, so the hashes passed in must
    // name image objects.
    const FEObject* source = FindObject(IsBoardPlayable(row) ? row.muBoardImgHash : kLockedImage);
    fe->CopyImageHandle(static_cast<FEImage*>(target), static_cast<const FEImage*>(source));
}

void cFeChooseBoard::UpdateStrings() {
    FEString* name = FindString(kBoardName);
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    if (name == nullptr || strings == nullptr || m_uCurrentThemeIdx >= kNumBoards) {
        return;
    }
    const BoardSelectInfo& board = mscaBoards[m_uCurrentThemeIdx];
    // The notice comes first, then a board missing from the disc, then the name. A board that is
    // only locked still shows its name.
    const char* key = sm_bLoadFailedNotice    ? kLoadFailedKey
                      : !IsBoardOnDisc(board) ? kNotOnDiscKey
                                              : board.mcpaLocalisedStrName;
    // If the key has no string, the name object keeps the text it had.
    if (const char16_t* text = strings->GetString(key)) {
        SetObjectString(name, text);
    }
}

void cFeChooseBoard::UpdateBoard() {
    UpdateStrings();
    const std::uint32_t p = m_uCurrentThemeIdx;
    ReplaceBoardImage(kSlotCentre, p);
    // k counts outwards from the centre. With nine boards and index 1 centred, the left slots get
    // 0, 8 and 7 and the right slots 2, 3 and 4.
    for (std::uint32_t k = 0; k < 3; ++k) {
        ReplaceBoardImage(kSlotsLeft[k], (p + kNumBoards - 1 - k) % kNumBoards);
        ReplaceBoardImage(kSlotsRight[k], (p + 1 + k) % kNumBoards);
    }
    if (!IsBoardPlayable(mscaBoards[p % kNumBoards])) {
        const FEPackage* package = GetPackage();
        const FEObject* next = FindObject(kNextButton);
        // The selection moves to the back button before the next button is hidden, or it would
        // stay on a button that can no longer be used.
        if (package != nullptr && next != nullptr && package->GetCurrentButton() == next) {
            SetInitialButton(kBackButton);
        }
        IgnoreAndHideObject(kNextButton);
        IgnoreAndHideObject(kNextGroup);
    } else {
        UnIgnoreAndUnHideObject(kNextButton);
        UnIgnoreAndUnHideObject(kNextGroup);
    }
}

void cFeChooseBoard::Initialize() {
    cFeMenuScreen::Initialize();
    m_uCurrentThemeIdx = 1;
    // Has to come before the passport handling, because for a playable board it shows the next
    // button and its group, which a forced passport then hides.
    UpdateBoard();
    // Narrower than PassportForced: the message goes out only when a new level waits, not when the
    // passport has simply never been opened.
    if (Passport().mLastViewedPassportLevel < PassportLevel()) {
        if (FEngine* engine = gFEngManager.mpFEngine; engine != nullptr) {
            engine->QueueMessage(kMsgForcePassportOnly, nullptr, GetPackage(), nullptr, FEMsgTarget::kPackageObjects,
                                 0);
        }
    }
    FEObject* board = FindObject(kBoardButton);
    if (PassportForced()) {
        RunScript(FindObject(kPassportHighlight), kScriptHighlight);
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_RenewLoop, false);
        IgnoreAndHideObject(board);
        for (const std::uint32_t hash : {kNextGroup, kNextButton, kPrevButton, kNextArrowButton}) {
            IgnoreAndHideObject(hash);
        }
        SetInitialButton(kPassportButton);
    } else {
        IgnoreAndHideObject(kPassportHighlight);
        SetInitialButton(kBoardButton);
    }
    if (board != nullptr) {
        board->Flags |= kBoardFlag;
    }
    const FEInterface* fe = gFEngManager.mpFEInterface;
    // Comes last, so that in pointer mode its choice of initial button replaces the board button
    // set above. With a forced passport it returns at once and the passport button stays selected.
    DpadModeChanged(fe != nullptr && fe->GetDpadModeActive());
}

// The arrows are clicked with the pointer; the board button is steered with the d-pad.
void cFeChooseBoard::DpadModeChanged(const bool dpad) {
    // Going on would make the arrows that Initialize hid respond again and move the selection off
    // the passport button.
    if (PassportForced()) {
        return;
    }
    if (!dpad) {
        IgnoreObject(kBoardButton);
        UnIgnoreObject(kPrevButton);
        UnIgnoreObject(kNextArrowButton);
        // The next button is hidden while a locked board is centred, the one the screen opens on included.
        SetInitialButton(IsBoardPlayable(mscaBoards[m_uCurrentThemeIdx % kNumBoards]) ? kNextButton : kBackButton);
    } else {
        // The arrows drop their highlight before they are ignored, so neither stays lit while the
        // d-pad is in use.
        RunScript(FindObject(kPrevButton), kScriptUnhighlight);
        RunScript(FindObject(kNextArrowButton), kScriptUnhighlight);
        UnIgnoreObject(kBoardButton);
        IgnoreObject(kPrevButton);
        IgnoreObject(kNextArrowButton);
        SetInitialButton(kBoardButton);
    }
}

void cFeChooseBoard::Accept() {
    const char* next =
        cFeHowManyControllers::IsSkippable() ? cFeChoosePlayersKPW::kPackage : cFeHowManyControllers::kPackage;
    if (gbAutoSetTheme) {
        // Every message is an accept here, the updates and the goodbye before the switch too: move on once,
        // or each of them would load the next screen again.
        if (!m_bMovedOn) {
            m_bMovedOn = true;
            VantorFEng::SwitchPackage(next);
        }
        return;
    }
    const LoadData::eTheme theme = mscaBoards[m_uCurrentThemeIdx].mTheme;
    // The options pointer can be null; the theme is then not recorded, but the switch of screens
    // still happens.
    if (LoadData* options = gVantor.GetProfileLoadOptions(); options != nullptr) {
        options->SetTheme(theme);
    }
    if (gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_Classic) {
        cVantorProfile::ClassicGameSlot* slot = gVantor.GetClassicGameSlot();
        cVNBoardSaveData* save = gVantor.GetProfileSaveData();
        if (slot != nullptr) {
            slot->mHouseRules.SetDefaults(theme);  // the defaults in the scale of the board just chosen
            if (save != nullptr) {
                for (cVNBoardSaveData::cPlayerInfo& player : save->m_pPlayers) {
                    // Read after SetDefaults, so each player starts with the cash of the new
                    // board's scale and not with that of a board picked earlier.
                    player.m_Money = slot->mHouseRules.mStartCash;
                }
            }
        }
    }
    sm_bLoadFailedNotice = false;
    // Cleared before the target is set, since clearing afterwards could wipe it. The loading
    // screen then has the package to go on to.
    LoadingScreen::sm_DialogData.Clear();
    LoadingScreen::sm_DialogData.m_SwitchToPackage = next;
    VantorFEng::SwitchPackage(kLoadingPackage);
}

void cFeChooseBoard::Back() {
    sm_bLoadFailedNotice = false;
    if (LoadData* options = gVantor.GetProfileLoadOptions(); options != nullptr) {
        // Leaving puts the theme of the first row back, so a choice made on an earlier visit does
        // not linger in the options.
        options->SetTheme(mscaBoards[0].mTheme);
    }
    LoadingScreen::sm_DialogData.Clear();
    LoadingScreen::sm_DialogData.m_SwitchToPackage =
        gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_Classic ? kClassicBackPackage : kQuickPlayBackPackage;
    VantorFEng::SwitchPackage(kLoadingPackage);
}

void cFeChooseBoard::NotificationMessage(std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                         FEPackage* package) {
    // The rewritten message is also what the base class receives at the end, so in this mode it
    // sees kMsgNext whatever was sent.
    if (gbAutoSetTheme) {
        msg = kMsgNext;  // the command line chose the board already
    }
    switch (msg) {
        case kMsgNext:
            // The command line's board is taken as it is; a board chosen here must be playable.
            if (gbAutoSetTheme || IsBoardPlayable(mscaBoards[m_uCurrentThemeIdx])) {
                Accept();
            }
            break;
        case kMsgChooseNext:
            ChooseNextTheme();
            break;
        case kMsgChoosePrev:
            ChoosePrevTheme();
            break;
        case kMsgPassport:
            // With no passport hook installed the button has no effect.
            if (gpSwitchToPassportScreen != nullptr) {
                gpSwitchToPassportScreen();
            }
            break;
        case kMsgBack:
            Back();
            break;
        default:
            break;
    }
    // The base class gets the message after the screen's own handling, even when Accept or Back
    // has just asked for a switch, so this object must still be alive when those calls return.
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

cFeMenuScreen* CreateChooseBoardScreen(const ScreenConstructorData& data) {
    return new cFeChooseBoard(data);
}
