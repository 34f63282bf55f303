/*
 * Decides what appears between the board choice and the passport book, and plays it.
 * SwitchToPassportScreen compares the profile's passport state with the saved level, then either
 * writes movie names into the static sm_DialogData and swaps to the movie screen, or swaps
 * straight to the book. The movie screen walks that list through PlayMovie and Update and switches
 * to the book after the last entry. The list must be filled before the swap, since it is what the
 * screen plays from.
 */
#include "frontend/screens/menus/passport_movies.h"

#include "framework/achievements/achievement_manager.h"
#include "framework/movie/vantor_movie_player.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/menus/passport_info.h"
#include "frontend/screens/menus/passport_sections.h"
#include "frontend/screens/setup/choose_board.h"
#include "frontend/screens/transition.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_packages.h"
#include "save/save_services.h"

cFePassportIntroFMV::DialogData cFePassportIntroFMV::sm_DialogData;

// The result points into the slot's profile, so what SwitchToPassportScreen writes through it
// changes the profile itself. It is null when either the save service or the slot is absent.
cVantorProfile::MetaGame* ProfilePassport() {
    iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    return profile != nullptr ? &profile->mMetaGame : nullptr;
}

const char* PassportBoardName(const long theme) {
    const char* name = VantorPackages::ThemeStreamName(static_cast<std::int32_t>(theme));
    return name != nullptr ? name : "Unknown";
}

const char* PassportNamesStream(const long theme) {
    const auto number = static_cast<std::int32_t>(theme);
    const char* name = VantorPackages::NamesStreamOfTheme(
        number, number == cVantorProfile::LoadData::THEME_CLASSIC ? gVantor.m_ClassicBoardName : nullptr);
    return name != nullptr ? name : "Unknown";
}

namespace {
// The board choice opens the passport through this hook: the set-up screens sit beside the menus.
const bool gPassportHooked = (gpSwitchToPassportScreen = &SwitchToPassportScreen, true);
}  // namespace

void SwitchToPassportScreen() {
    const iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile::MetaGame* passport = ProfilePassport();
    // Without a profile there is no level to compare and nowhere to record a view, so the book
    // opens directly.
    if (passport == nullptr || save == nullptr) {
        cFeTransition::StartSelfSwap(cFePassportInfo::kPackage, kBoardChoicePackage);
        return;
    }
    cFePassportIntroFMV::DialogData& list = cFePassportIntroFMV::sm_DialogData;
    if (passport->mUsedPassport == 0) {
        // Deliberate: the level last seen stays, so the next opening plays every unlock reached by then.
        list = {};
        list.m_MovieNameCount = 1;
        list.m_MovieNames[0] = "PassportExplanation";
        cFeTransition::StartSelfSwap(cFePassportIntroFMV::kPackage, kBoardChoicePackage);
        passport->mUsedPassport = 1;
        return;
    }
    bool swapped = false;
    const std::int32_t level = save->GetPassportLevel();
    const std::int32_t seen = passport->mLastViewedPassportLevel;
    if (level > seen) {
        // The list is static and still holds the names of an earlier opening, so it is emptied
        // before counting from zero.
        list = {};
        for (std::int32_t i = 0; i < kPassportSections; ++i) {
            const std::int32_t unlockLevel = PassportSectionBoard(i).mUnlockLevel;
            const char* movie = kPassportBook[i].movie;
            // A movie qualifies when its unlock level lies above the level last seen and not above
            // the current one. With seen 2 and level 5, unlock levels 3, 4 and 5 qualify while 2
            // and 6 do not. The count check keeps the write inside the array.
            if (seen < unlockLevel && unlockLevel <= level && movie != nullptr &&
                list.m_MovieNameCount < cFePassportIntroFMV::kMaxMovies) {
                list.m_MovieNames[list.m_MovieNameCount++] = movie;
            }
        }
        if (list.m_MovieNameCount > 0) {
            cFeTransition::StartSelfSwap(cFePassportIntroFMV::kPackage, kBoardChoicePackage);
            swapped = true;
        }
        // Recorded even when no movie was queued, so the same levels are not gone through again
        // next time.
        passport->mLastViewedPassportLevel = static_cast<std::int16_t>(level);
        Vant::gAchievementManager.TriggerAchievement(0, cFePassportIntroFMV::kLevelAchievement, false);
    }
    if (!swapped) {
        cFeTransition::StartSelfSwap(cFePassportInfo::kPackage, kBoardChoicePackage);
    }
}

cFeMenuScreen* CreatePassportIntroFMVScreen(const ScreenConstructorData& data) {
    return new cFePassportIntroFMV(data);
}

void cFePassportIntroFMV::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        for (long player = 0; player < FEInterface::kPointers; ++player) {
            fe->SetPointerEnabled(player, false);
        }
    }
    PlayMovie(0);
}

// An index outside the list is the end signal: m_MovieStarted goes false and nothing plays. With
// one name, PlayMovie(0) plays it and PlayMovie(1) ends the list.
void cFePassportIntroFMV::PlayMovie(const long index) {
    m_CurrentMovieIndex = static_cast<std::int32_t>(index);
    const std::int32_t count =
        sm_DialogData.m_MovieNameCount < kMaxMovies ? sm_DialogData.m_MovieNameCount : kMaxMovies;
    if (index >= 0 && index < count) {
        VantorMoviePlayer::Play(sm_DialogData.m_MovieNames[index]);
        m_MovieStarted = true;
    } else {
        m_MovieStarted = false;
    }
}

void cFePassportIntroFMV::Update() {
    UpdateStrings();
    if (!m_MovieStarted) {
        return;
    }
    if (SomeoneHasPressedSkip()) {
        VantorMoviePlayer::Stop();  // only this movie: the next one of the list starts at once
    }
    // Finished and skipped movies both take this path. After the last one m_MovieStarted is false,
    // so the early return above keeps the switch from being requested twice.
    if (!VantorMoviePlayer::IsPlaying()) {
        PlayMovie(m_CurrentMovieIndex + 1);
        if (!m_MovieStarted) {
            VantorFEng::SwitchPackage(cFePassportInfo::kPackage);
        }
    }
}
