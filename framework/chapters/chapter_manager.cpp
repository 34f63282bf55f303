/*
 * Loads chapters by name, leaves a running game for the front end and places the player at a
 * chapter's start. LoadChapter finds the chapter in ChapterData and hands it to the flow
 * controller, the world and the screen switcher. SetZoneAndPlayerStartLocation builds its locator
 * names from the world's current chapter, so that must be set before. Services are fetched anew on
 * each call, since one may be absent; most steps are then skipped.
 */
#include "framework/chapters/chapter_manager.h"

#include <cstdio>
#include <cstring>

#include "framework/chapters/load_game.h"
#include "framework/commandline/command_line.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/services/flow_entity_services.h"
#include "framework/services/flow_neighbour_services.h"
#include "framework/services/level_stream_services.h"
#include "framework/services/package_switch_services.h"
#include "framework/services/rules_engine_services.h"
#include "framework/text/locale.h"

void ChapterManager::LoadChapter(const char* name) {
    if (name == nullptr) {
        return;
    }
    ChapterData* const data = ChapterData::GetInstance();
    if (data == nullptr) {
        return;
    }
    const SChapterInfo* info = nullptr;
    int id = 0;
    // The name is tried as an id name first: "VANT_FRONTEND" stops at 9, while "Frontend" matches
    // none and ends at 11, which sends it to the search by level name.
    while (id < ChapterId::eChapterId_LIMIT && std::strcmp(gChapterIdNames[id], name) != 0) {
        ++id;
    }
    // Id 0 is kept out, so "NONE" is searched as a level name and finds nothing. "CHAPTER_1" gives
    // id 1, which has no flow entry, so nothing is loaded either.
    if (id > 0 && id < ChapterId::eChapterId_LIMIT) {
        info = data->GetChapterInfo(static_cast<ChapterId::EChapterId>(id));
    } else {
        // Only this path follows the front end's first-run rule; the lookup by id gives its first
        // entry each time.
        info = data->GetChapterInfo(name);
    }
    if (info == nullptr) {
        return;
    }
    GameFlowStateController::StateData state;
    state.m_LoadLevelData.SetLevelName(info->m_pLevelName);
    state.m_LoadLevelData.m_LoadType = LT_LOADING_LEVEL_ONLY;
    if (GameFlowStateController* flow = GameFlowStateController::GetInstance()) {
        flow->SetState(GAMESTATE_ENTER_LOADING, &state);
    }
    if (iFlowWorldServices* world = Service<iFlowWorldServices>::Get()) {
        world->SetCurrentChapter(info->m_ChapterId);
    }
    // The board game's entry has no screen, so the current package is left alone.
    if (info->m_pInitialScreenName != nullptr) {
        if (iPackageSwitchServices* screens = Service<iPackageSwitchServices>::Get()) {
            screens->SwitchPackage(info->m_pInitialScreenName, screens->DetermineControlMask());
        }
    }
}

const char* ChapterManager::CurrentLanguageCode() {
    KRELL::Modules::Locale* const locale = KRELL::Modules::Locale::GetSingletonPtr();
    // A missing Locale gives an empty string rather than null.
    return locale != nullptr ? locale->Language().Get() : "";
}

void ChapterManager::LoadLocalizedResource() {
    ZTS::StartUp::LoadGameLocalised(CurrentLanguageCode());
}

void ChapterManager::QuitGame(const char*) {
    iFlowFrontEndServices* const frontEnd = Service<iFlowFrontEndServices>::Get();
    if (frontEnd != nullptr) {
        frontEnd->SetGameOSDHidden(true);
    }
    if (iFlowWorldServices* world = Service<iFlowWorldServices>::Get()) {
        world->ResetGameState();
        world->SetInMinigame(false);
    }
    if (frontEnd != nullptr) {
        frontEnd->ResetInGamePrompts();
        frontEnd->ClearSubtitles();
    }
    if (iFlowAudioServices* audio = Service<iFlowAudioServices>::Get()) {
        audio->Reset();
    }
    // This comes last, so that the resets above apply to the game being left and not to the front
    // end being loaded.
    if (iRulesEngineServices* rules = Service<iRulesEngineServices>::Get()) {
        rules->LoadFrontEnd();
    }
}

bool ChapterManager::GetChapterPrefix(char* buffer) const {
    if (buffer == nullptr) {
        return false;
    }
    const iFlowWorldServices* world = Service<iFlowWorldServices>::Get();
    // Without a world the chapter is 0, which has no prefix. Chapter 3 gives "C3" and 8 gives
    // "FE"; 9 and 10 give none, so the function returns false for them.
    const std::int32_t chapter = world != nullptr ? world->GetCurrentChapter() : 0;
    static constexpr const char* kChapterPrefixes[8] = {nullptr, "C1", "C2", "C3", "C4", "C5", "C6", "C7"};
    const char* prefix = nullptr;
    if (chapter == ChapterId::FRONT_END) {
        prefix = "FE";
    } else if (chapter >= 1 && chapter <= 7) {
        prefix = kChapterPrefixes[chapter];
    }
    if (prefix == nullptr) {
        return false;
    }
    // The buffer must hold at least 4 bytes; a prefix uses three of them with its terminator.
    std::snprintf(buffer, 4, "%s", prefix);
    return true;
}

bool ChapterManager::SetZoneAndPlayerStartLocation() {
    char prefix[4] = {};
    if (!GetChapterPrefix(prefix)) {
        return false;
    }
    iFlowEntityServices* const entities = Service<iFlowEntityServices>::Get();
    if (entities == nullptr || !entities->HasActivePlayer()) {
        return false;
    }
    char name[64];
    std::uint32_t locator = 0;
    if (m_UseSaveLoadLocators) {
        // For chapter 3 this looks for "C3_Load_Save_Locator". The prefix is capped at 31
        // characters, so the longest name takes 31 + 18 + 1 = 50 of the 64 bytes.
        std::snprintf(name, sizeof name, "%.31s_Load_Save_Locator", prefix);
        locator = entities->FindHybrid(name);
        if (locator == 0) {
            // Clearing the member selects the plain locator below and the player-only teleport
            // further down, and it stays cleared for later calls.
            m_UseSaveLoadLocators = false;
        }
    }
    // A second test rather than an else, because the block above may just have cleared the flag.
    if (!m_UseSaveLoadLocators) {
        std::snprintf(name, sizeof name, "%.31s_Load_Locator", prefix);
        locator = entities->FindHybrid(name);
        if (locator == 0) {
            return false;
        }
    }
    using KRELL::Framework::CommandLine;
    // Either option leaves the player in place, but streaming still follows the locator.
    if (!CommandLine::FindOption("Navigation") && !CommandLine::FindOption("DbgTeleport")) {
        // A save locator moves the whole party, the plain one only the player.
        if (m_UseSaveLoadLocators) {
            entities->TeleportParty(locator);
        } else {
            entities->TeleportPlayer(locator);
        }
    }
    if (iLevelStreamServices* streams = Service<iLevelStreamServices>::Get()) {
        streams->SetTrackedPosition(entities->GetHybridPosition(locator));
    }
    return true;
}
