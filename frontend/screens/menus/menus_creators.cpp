// Registry rows of the menu screens: passport, options and the mini-game flow.
#include <cstring>

#include "frontend/screens/menus/minigame_flow.h"
#include "frontend/screens/menus/options.h"
#include "frontend/screens/menus/passport_info.h"
#include "frontend/screens/menus/passport_movies.h"
#include "frontend/screens/menus/richest_mode.h"
#include "frontend/screens/menus/round_start.h"
#include "frontend/screens/screen_registry.h"

namespace {

// Sets the creator on every row whose file name matches, since the loop does not stop at the first
// hit. Rows without a name are skipped because strcmp must not get null, and a package with no row
// changes nothing and gives no sign.
void Fill(const char* package, const ScreenConstructorFunction creator) {
    for (ScreenFactoryDatum& row : ScreenFactoryData) {
        if (row.FEngPackageFilename != nullptr && std::strcmp(row.FEngPackageFilename, package) == 0) {
            row.ConstructorFunction = creator;
        }
    }
}

// The constructor does the registering, so it takes effect when the global below is initialised.
// The table's file names must already be in place by then, as a row is found by its name.
struct RegisterMenuScreens {
    RegisterMenuScreens() {
        Fill(cFePassportIntroFMV::kPackage, &CreatePassportIntroFMVScreen);
        Fill(cFePassportInfo::kPackage, &CreatePassportInfoScreen);
        Fill(cFeOptions::kPackage, &CreateOptionsScreen);
        Fill(cFeSelectNumPlayers::kPackage, &CreateSelectNumPlayersScreen);
        Fill(cFeSelectMiniGame::kPackage, &CreateSelectMiniGameScreen);
        Fill(cFeGetReadyToPlay::kPackage, &CreateGetReadyToPlayScreen);
        Fill(cFeSelectRichestMode::kPackage, &CreateSelectRichestModeScreen);
        Fill(cFeRichestSplashCombined::kPackage, &CreateRichestSplashCombinedScreen);
        Fill(cFeQVEditionIntroKPW::kPackage, &CreateQVEditionIntroKPWScreen);
    }
};
const RegisterMenuScreens gRegisterMenuScreens;

}  // namespace
