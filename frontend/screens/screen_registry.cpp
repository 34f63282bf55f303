/*
 * Finds the screen that belongs to a front-end package by the hash of its name and builds it. A
 * static object fills creators into the shared ScreenFactoryData table during static
 * initialisation, addressing rows by the numbers in ScreenRow. ScreenFactory later walks the same
 * table, hashes each name until one matches and calls that row's creator. Rows that are not filled
 * here stay as they are, so other code can supply their creators.
 */
#include "frontend/screens/screen_registry.h"

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/boot/credits_screen.h"
#include "frontend/screens/boot/edition_splashes.h"
#include "frontend/screens/boot/game_select.h"
#include "frontend/screens/boot/language_select.h"
#include "frontend/screens/boot/legal_screens.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/loading_screen.h"
#include "frontend/screens/minigame_fe_screen.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/screen_creators.h"
#include "frontend/screens/setup/choose_board.h"
#include "frontend/screens/setup/controllers.h"
#include "frontend/screens/setup/house_rules.h"
#include "frontend/screens/setup/player_setup.h"
#include "frontend/screens/setup/player_summary.h"
#include "frontend/screens/setup/players_names.h"
#include "frontend/screens/setup/typewriter.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/transition.h"

// Reads the gpCreateMiniGameFEngScreen hook when a screen is built, not when the creator is
// registered, so the hook may be set after the table is filled. Without a hook the package runs
// under a plain cFeMenuScreen.
cFeMenuScreen* CreateMiniGameFEngScreen(const ScreenConstructorData& data) {
    if (gpCreateMiniGameFEngScreen != nullptr) {
        return gpCreateMiniGameFEngScreen(data);
    }
    return new cFeMenuScreen(data);
}

// A row counts here even if it has no creator, so this can return a row for a hash that
// ScreenFactory answers with null. The pointer leads into the table itself and shows later changes
// to the row.
const ScreenFactoryDatum* FindScreenCreateData(const std::uint32_t hash) {
    for (const ScreenFactoryDatum& row : ScreenFactoryData) {
        if (row.FEngPackageFilename != nullptr && FEPackageNameHash(row.FEngPackageFilename) == hash) {
            return &row;
        }
    }
    return nullptr;
}

cFeMenuScreen* ScreenFactory(const std::uint32_t hash, FEPackage* package, const std::uint32_t arg) {
    for (const ScreenFactoryDatum& row : ScreenFactoryData) {
        // The name is tested before it is hashed. A row with the right name but no creator is
        // passed over and the search goes on, so a later row of the same hash could still answer.
        if (row.FEngPackageFilename != nullptr && row.ConstructorFunction != nullptr &&
            FEPackageNameHash(row.FEngPackageFilename) == hash) {
            // The screen is given the row's own spelling of the name, extension included, whatever
            // form the hash was made from.
            return row.ConstructorFunction(ScreenConstructorData{row.FEngPackageFilename, package, arg});
        }
    }
    return nullptr;
}

namespace {

// Fills the framework's rows when the library is linked.
struct RegisterFrameworkScreens {
    RegisterFrameworkScreens() {
        // Covers rows 13 to 16, both ends included: GoToJail, GoToHospital, GetOutOfJail and
        // DoctorsFee_KPW_169. The loop relies on these four staying next to each other in the
        // table.
        for (std::size_t row = ScreenRow::kGoToJail; row <= ScreenRow::kDoctorsFee; ++row) {
            ScreenFactoryData[row].ConstructorFunction = &CreateMiniGameFEngScreen;
        }
        // Each number must equal the position of its package in ScreenFactoryData, and nothing
        // checks that. kWrapperDialog is 36 because "WrapperScalableDialog.fng" has 36 rows before
        // it; a row inserted above it would give that package its neighbour's creator unless the
        // numbers move too.
        ScreenFactoryData[ScreenRow::kWrapperDialog].ConstructorFunction = &CreateWrapperScalableDialogScreen;
        ScreenFactoryData[ScreenRow::kTRCDialog].ConstructorFunction = &CreateTRCScalableDialogScreen;
        ScreenFactoryData[ScreenRow::kPauseDialog].ConstructorFunction = &CreatePauseScalableDialogScreen;
        ScreenFactoryData[ScreenRow::kSmallDialog].ConstructorFunction = &CreateSmallScalableDialogScreen;
        ScreenFactoryData[ScreenRow::kTutorialDialog].ConstructorFunction = &CreateTutorialSmallScalableDialogScreen;
        ScreenFactoryData[ScreenRow::kTransition].ConstructorFunction = &CreateTransitionScreen;
        ScreenFactoryData[ScreenRow::kLoading].ConstructorFunction = &CreateLoadingScreen;
        // Rows 24 to 27 are the four game_select packages, which share one creator.
        for (std::size_t row = ScreenRow::kGameSelectFirst; row <= ScreenRow::kGameSelectLast; ++row) {
            ScreenFactoryData[row].ConstructorFunction = &CreateGameSelectKPW;
        }
        ScreenFactoryData[ScreenRow::kCredits].ConstructorFunction = &CreateCreditsScreen;
        // Row 48 is "vant_KPW_Richlist_splash.fng"; "RichestSplashCombined.fng" is a different
        // row, 63, and gets no creator here.
        ScreenFactoryData[ScreenRow::kRichestSplash].ConstructorFunction = &CreateRichestSplash;
        ScreenFactoryData[ScreenRow::kXKSplash].ConstructorFunction = &CreateXKSplash;
        ScreenFactoryData[ScreenRow::kXKIntroFMV].ConstructorFunction = &CreateXKIntroFMV;
        ScreenFactoryData[ScreenRow::kLanguageSelect].ConstructorFunction = &CreateLanguageSelect;
        ScreenFactoryData[ScreenRow::kOpeningSplash].ConstructorFunction = &CreateOpeningSplashKPW;
        ScreenFactoryData[ScreenRow::kQVLegalFMV].ConstructorFunction = &CreateQVLegalFMV;
        ScreenFactoryData[ScreenRow::kBrimboLegalFMV].ConstructorFunction = &CreateBrimboLegalFMV;
        ScreenFactoryData[ScreenRow::kLegalText].ConstructorFunction = &CreateLegalText;
        ScreenFactoryData[ScreenRow::kPlayersNames].ConstructorFunction = &CreatePlayersNamesScreen;
        ScreenFactoryData[ScreenRow::kTypeWriter].ConstructorFunction = &CreateTypeWriterScreen;
        ScreenFactoryData[ScreenRow::kPlayerSetup].ConstructorFunction = &CreatePlayerSetupScreen;
        ScreenFactoryData[ScreenRow::kPlayerSummary].ConstructorFunction = &CreatePlayerSummaryScreen;
        ScreenFactoryData[ScreenRow::kChoosePlayers].ConstructorFunction = &CreateChoosePlayersKPWScreen;
        ScreenFactoryData[ScreenRow::kHowManyControllers].ConstructorFunction = &CreateHowManyControllersScreen;
        ScreenFactoryData[ScreenRow::kSelectBoard].ConstructorFunction = &CreateChooseBoardScreen;
        ScreenFactoryData[ScreenRow::kClassicHouseRules].ConstructorFunction = &CreateClassicHouseRulesScreen;
    }
};
// Exists only for its constructor. The table is defined earlier in this translation unit, through
// the header, so its rows are in place before the creators are written into them.
const RegisterFrameworkScreens gRegisterFrameworkScreens;

}  // namespace
