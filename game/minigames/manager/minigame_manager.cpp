#include "game/minigames/manager/minigame_manager.h"

#include <cstdio>
#include <new>
#include <utility>

#include "assets/stream/slot.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/global_allocator.h"
#include "framework/clocks/clocks.h"
#include "framework/text/locale.h"
#include "frontend/screens/fe_menu_screen.h"
#include "game/minigames/advancetogo/minigame_advancetogo.h"
#include "game/minigames/bankdividend/minigame_bankdividend.h"
#include "game/minigames/base/minigame_sounds.h"
#include "game/minigames/christmasfund/minigame_christmasfund.h"
#include "game/minigames/doctorsfee/minigame_doctorsfee.h"
#include "game/minigames/electedchairperson/minigame_electedchairperson.h"
#include "game/minigames/fe/minigame_fe_link.h"
#include "game/minigames/framework/minigame_names.h"
#include "game/minigames/getoutofjail/minigame_getoutofjail.h"
#include "game/minigames/gotohospital/minigame_gotohospital.h"
#include "game/minigames/gotojail/minigame_gotojail.h"
#include "game/minigames/helpers/minigame_input_manager.h"
#include "game/minigames/nearestrailroad/minigame_nearestrailroad.h"
#include "game/minigames/saleofstock/minigame_saleofstock.h"
#include "game/minigames/schooltax/minigame_schooltax.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "game/minigames/trainride/minigame_trainride.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_profile.h"
#include "input/input_manager.h"
#include "platform/os/os_report.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/models/model_skin.h"
#include "save/save_services.h"

cMiniGameManager gMiniGameManager;

namespace {

constexpr std::int32_t kSlotGame = 13;
constexpr std::int32_t kSlotGameLocalised = 14;
constexpr std::int32_t kSlotCommon = 15;
constexpr std::int32_t kSlotCommonLocalised = 16;
constexpr std::int32_t kExitFadeMilliseconds = 500;
constexpr std::int32_t kExitFadeTicks = 1500;
constexpr std::uint8_t kMiniGamePreset = 1;

cMiniGameClassInfo gaMiniGameClasses[eMiniGame_NumGames];

constexpr const char* kaStreamNames[eMiniGame_NumGames] = {
    "MINIGAME_GoToJail",     "MINIGAME_TrainRide",          "MINIGAME_GoToHospital",  "MINIGAME_BankDividend",
    "MINIGAME_GetOutOfJail", "MINIGAME_ElectedChairperson", "MINIGAME_AdvanceToGo",   "MINIGAME_NearestRailroad",
    "MINIGAME_SchoolTax",    "MINIGAME_SaleOfStock",        "MINIGAME_ChristmasFund", "MINIGAME_DoctorsFee"};

int DefaultSlotLoad(std::int32_t slot, const char* fileName) {
    return SOV::SlotLoad(static_cast<SOV::SlotId>(slot), fileName, nullptr, nullptr);
}
int DefaultSlotFlush(std::int32_t slot) {
    return SOV::SlotFlush(static_cast<SOV::SlotId>(slot));
}

const cTime& CurrentTimeForLink() {
    return gMiniGameManager.GetCurrentMiniGameTime();
}

void SetBoardModulesDisabled(bool disabled) {
    cModelInstanceManager::mSingleton.SetDisabled(disabled);
    cModelSkinManager::mSingleton.SetDisabled(disabled);
}

void ShowingNonInGameScreen(bool showing) {
    if (iBoardSceneServices* board = Service<iBoardSceneServices>::Get()) {
        board->ShowingNonInGameScreen(showing);
    }
}

}  // namespace

cMiniGameManager::cMiniGameManager() {
    mStreamCalls = {&DefaultSlotLoad, &DefaultSlotFlush};
    // The tracker of another file may not be constructed yet: it starts out as Create leaves it anyway.
    CreateFields();
    Service<iMiniGameServices>::Install(this);
}

void cMiniGameManager::Create() {
    mbCreated = true;
    CreateFields();
    RegisterBuiltMiniGames(false);
    gVariableTracker.Create();
}

void cMiniGameManager::RegisterBuiltMiniGames(bool keepRegistered) {
    const std::pair<eMiniGame, cMiniGameClassInfo> built[] = {
        {eMiniGame_GoToJail, MiniGameClassInfoOf<cMiniGameGoToJail>()},
        {eMiniGame_TrainRide, MiniGameClassInfoOf<cMiniGameTrainRide>()},
        {eMiniGame_GoToHospital, MiniGameClassInfoOf<cMiniGameGoToHospital>()},
        {eMiniGame_BankDividend, MiniGameClassInfoOf<cMiniGameBankDividend>()},
        {eMiniGame_GetOutOfJail, MiniGameClassInfoOf<cMiniGameGetOutOfJail>()},
        {eMiniGame_ElectedChairperson, MiniGameClassInfoOf<cMiniGameElectedChairperson>()},
        {eMiniGame_AdvanceToGo, MiniGameClassInfoOf<cMiniGameAdvanceToGo>()},
        {eMiniGame_NearestRailroad, MiniGameClassInfoOf<cMiniGameNearestRailroad>()},
        {eMiniGame_SchoolTax, MiniGameClassInfoOf<cMiniGameSchoolTax>()},
        {eMiniGame_DoctorsFee, MiniGameClassInfoOf<cMiniGameDoctorsFee>()},
        {eMiniGame_SaleOfStock, MiniGameClassInfoOf<cMiniGameSaleOfStock>()},
        {eMiniGame_ChristmasFund, MiniGameClassInfoOf<cMiniGameChristmasFund>()}};
    for (const auto& [game, info] : built) {
        if (!keepRegistered || !IsMiniGameRegistered(game)) {
            RegisterMiniGame(game, info);
        }
    }
}

void cMiniGameManager::CreateFields() {
    mData.mu8NumPlayers = 4;
    mpCurrentMiniGame = nullptr;
    mData.mpCurrentMiniGame = nullptr;
    mbIsMiniGameLoaded = false;
    for (std::uint8_t p = 0; p < 4; ++p) {
        mData.mau8ResultIndicesForPlayer[p] = p;
        maeMinigameModeWealth[p] = eMiniGameWealth_Average;
        mData.manPlayerTotalWealth[p] = 0;
        mData.mabIsPlayerHuman[p] = false;
    }
    m_ForcedMiniGame = eMiniGame_Random;
    mbIsMinigameOnlyMode = false;
    mWaitingForFadeDown = false;
    gMiniGameFEngLink.mpfnGetCurrentMiniGameTime = &CurrentTimeForLink;
    gMiniGameFEngLink.mpbInvalidFEngObjectRequested = &mbInvalidFEngObjectRequested;
}

void cMiniGameManager::RegisterMiniGame(eMiniGame game, cMiniGameClassInfo info) {
    if (game >= 0 && game < eMiniGame_NumGames) {
        gaMiniGameClasses[game] = info;
    }
}

bool cMiniGameManager::IsMiniGameRegistered(const eMiniGame game) {
    return game >= 0 && game < eMiniGame_NumGames && gaMiniGameClasses[game].construct != nullptr;
}

void cMiniGameManager::Init() {
    gMiniGameInputManager.Init();
    gVariableTracker.Init();
    m_GameControllerPresetIndex = -1;
}

void cMiniGameManager::Deinit() {
    gVariableTracker.Deinit();
}

const cTime& cMiniGameManager::GetCurrentMiniGameTime() const {
    static const cTime kZero(0);
    const cTime* time = mpCurrentMiniGame != nullptr ? mpCurrentMiniGame->GetMiniGameTime() : nullptr;
    return time != nullptr ? *time : kZero;
}

void cMiniGameManager::LoadMinigameSlot(std::int32_t slot, const char* name, bool localised) const {
    char path[64];
    if (localised) {
        KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
        const char* language = locale != nullptr ? locale->Language().Get() : "EN-GB";
        std::snprintf(path, sizeof path, "chapters/standard/%s/%s.str", name, language);
    } else {
        std::snprintf(path, sizeof path, "chapters/standard/%s.str", name);
    }
    if (mStreamCalls.mpfnSlotLoad != nullptr) {
        mStreamCalls.mpfnSlotLoad(slot, path);
    }
}

void cMiniGameManager::LaunchMiniGame(eMiniGame game) {
    mbInvalidFEngObjectRequested = false;
    mData.mbIsPaused = false;
    // Each launch starts from the default order, so that a game abandoned before its results hands over
    // that order rather than the previous game's.
    for (std::uint8_t p = 0; p < 4; ++p) {
        mData.mau8ResultIndicesForPlayer[p] = p;
    }
    if (mpCurrentMiniGame != nullptr) {
        return;  // one game at a time
    }

    cVantorProfile::QuickPlayGameSlot* quickPlay = nullptr;
    eMiniGame chosen = game;
    if (game == eMiniGame_Random && !mbCreated) {
        // A quick-play round before anything created the manager (the engine program registers its games
        // when its player first opens the mini-games): the built games are registered now, keeping the
        // seats and wealths the rules have written and any class registered already.
        mbCreated = true;
        RegisterBuiltMiniGames(true);
        gVariableTracker.Create();
    }
    if (game == eMiniGame_Random) {
        quickPlay = gVantor.GetQuickPlayGameSlot();
        chosen = quickPlay != nullptr ? static_cast<eMiniGame>(quickPlay->mMiniGameData.GetNextMinigame())
                                      : eMiniGame_GoToJail;
    }
    const bool known = chosen >= 0 && chosen < eMiniGame_NumGames;
    const cMiniGameClassInfo info = gaMiniGameClasses[known ? chosen : eMiniGame_GoToJail];
    if (info.construct == nullptr) {
        OSReport("Mini-game %d is not built: abandoned with the default order\n", static_cast<int>(chosen));
        return;
    }
    // Allocate before anything changes: a failed allocation launches nothing and leaves flow and screen.
    QV::Allocator::ITaggedAllocator* allocator =
        mpAllocator != nullptr ? mpAllocator : KRELL::GlobalAllocator::GetSingleton();
    const QV::TagValuePair alignment{QV::TagValuePair::kAlignment, 16, nullptr};
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kAllocationName), &alignment};
    void* memory = allocator->Alloc(info.size, &name);
    if (memory == nullptr) {
        OSReport("Mini-game %d: no memory for the game (%zu bytes), not launched\n", static_cast<int>(chosen),
                 info.size);
        return;
    }

    if (gVantor.m_State == Vantor::IN_GAME) {
        gVantor.m_State = Vantor::MINIGAMES;
    }
    cFeMenuScreen::Fade(1.0f, 0, false);
    if (game == eMiniGame_Random && known) {
        if (iSaveServices* save = Service<iSaveServices>::Get()) {
            if (cVantorProfile* profile = save->GetSlot()) {
                profile->mMetaGame.mn16UnlockedMinigames |= 1 << chosen;
            }
        }
    }
    mpCurrentMiniGame = info.construct(memory);
    mData.mpCurrentMiniGame = mpCurrentMiniGame;
    OSReport("Mini-game %s launched\n", MiniGameIdName(chosen));
    mpCurrentMiniGame->m_pStartingSpeech =
        &Sounds::MiniGameFramework::g_InstructionVoices[known ? chosen : eMiniGame_NumGames];

    const char* stream = kaStreamNames[known ? chosen : eMiniGame_GoToJail];
    LoadMinigameSlot(kSlotCommon, "MGCOMMON_Standard", false);
    LoadMinigameSlot(kSlotCommonLocalised, "MGCOMMON_Standard", true);
    LoadMinigameSlot(kSlotGame, stream, false);
    LoadMinigameSlot(kSlotGameLocalised, stream, true);

    mpCurrentMiniGame->Create(mData.mu8NumPlayers, mData.mabIsPlayerHuman);
    ShowingNonInGameScreen(true);
    SetBoardModulesDisabled(true);
    m_GameControllerPresetIndex =
        InputManager::GetGamePresetIndex(static_cast<std::uint8_t>(InputManager::GetControllerIndexFromPlayerIndex(0)));
    for (std::uint8_t c = 0; c < 4; ++c) {
        InputManager::SetGamePresetIndex(c, kMiniGamePreset);
    }
}

bool cMiniGameManager::IsCurrentGameLoaded() const {
    return mpCurrentMiniGame != nullptr && mpCurrentMiniGame->mpFEngScreen != nullptr &&
           mpCurrentMiniGame->AreAllComponentsLoaded();
}

bool cMiniGameManager::CanPauseMinigame() const {
    return IsCurrentGameLoaded();
}

void cMiniGameManager::Update(const cTime* time) {
    if (!IsCurrentGameLoaded()) {
        return;
    }
    if (mWaitingForFadeDown) {
        ExitMiniGame(true);
        return;
    }
    if (!mbIsMiniGameLoaded) {
        mpCurrentMiniGame->Init();
        mbIsMiniGameLoaded = true;
        if (mbInvalidFEngObjectRequested) {
            mbInvalidFEngObjectRequested = false;
            ExitMiniGame(false);
            return;
        }
    }
    gMiniGameInputManager.Update(time);
    if (!mData.mbIsPaused) {
        gVariableTracker.UpdatePlaybackVariables();
    }
    mpCurrentMiniGame->BaseUpdate(time);
    gVariableTracker.UpdateRecordVariables();
}

void cMiniGameManager::Render() {
    if (IsCurrentGameLoaded() && mbIsMiniGameLoaded) {
        mpCurrentMiniGame->BaseRender();
    }
}

void cMiniGameManager::OnUnpause() {
    if (mpCurrentMiniGame != nullptr) {
        mpCurrentMiniGame->OnUnpause();
    }
}

void cMiniGameManager::DestroyCurrentGame() {
    if (mpCurrentMiniGame == nullptr) {
        return;
    }
    mpCurrentMiniGame->Deinit();
    mpCurrentMiniGame->Destroy();
    mpCurrentMiniGame->~cMiniGameBase();
    QV::Allocator::ITaggedAllocator* allocator =
        mpAllocator != nullptr ? mpAllocator : KRELL::GlobalAllocator::GetSingleton();
    allocator->Free(mpCurrentMiniGame, 0);
    mpCurrentMiniGame = nullptr;
    mData.mpCurrentMiniGame = nullptr;
    mbIsMiniGameLoaded = false;
}

void cMiniGameManager::ExitMiniGame(bool fade) {
    if (fade) {
        const cTime now = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        if (!mWaitingForFadeDown) {
            cFeMenuScreen::Fade(1.0f, kExitFadeMilliseconds, false);
            mWaitingForFadeDown = true;
            mPreviousFadeDownTime = now;
            mTimeTillFadeDownFinished = cTime(kExitFadeTicks);
            return;
        }
        mTimeTillFadeDownFinished = mTimeTillFadeDownFinished - (now - mPreviousFadeDownTime);
        if (mTimeTillFadeDownFinished.mTicks > 0) {
            mPreviousFadeDownTime = now;
            return;
        }
        mWaitingForFadeDown = false;
    }
    if (gVantor.m_State == Vantor::MINIGAMES) {
        gVantor.m_State = Vantor::IN_GAME;
    } else if (gVantor.m_State == Vantor::MINIGAMES_ONLY) {
        cFeMenuScreen::Fade(0.0f, 0, false);
    }
    if (mpCurrentMiniGame != nullptr) {
        OSReport("The mini-game ends\n");
    }
    DestroyCurrentGame();
    for (const std::int32_t slot : {kSlotGame, kSlotGameLocalised, kSlotCommon, kSlotCommonLocalised}) {
        if (mStreamCalls.mpfnSlotFlush != nullptr) {
            mStreamCalls.mpfnSlotFlush(slot);
        }
    }
    mWaitingForFadeDown = false;
    ShowingNonInGameScreen(false);
    SetBoardModulesDisabled(false);
    if (m_GameControllerPresetIndex != -1) {
        for (std::uint8_t c = 0; c < 4; ++c) {
            InputManager::SetGamePresetIndex(c, static_cast<std::uint8_t>(m_GameControllerPresetIndex));
        }
    }
}
