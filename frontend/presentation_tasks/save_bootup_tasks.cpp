/*
 * Sets up the memory-card layer, then runs the check that restores the saved profile at boot or
 * starts a new one. Task_Create fills the card layer's start-up parameters once;
 * BootupCheckPending tells when that is done and no check has begun. Task_Bootup then steps a
 * state machine, one state per update, that waits on the layer's own tasks. It ends either by
 * pushing the next boot screen itself or by handing that screen to a new-profile save flow.
 */
#include "frontend/presentation_tasks/save_bootup_tasks.h"

#include <array>
#include <cstring>

#include "entities/presentation/string_manager_services.h"
#include "foundation/streams/memory_input_stream.h"
#include "framework/text/rundel_database.h"
#include "frontend/presentation_tasks/save_load_task.h"
#include "frontend/screens/boot/edition_splashes.h"
#include "game/rules/services/screens_services.h"
#include "save/profile/profile_manager.h"
#include "world/presentation/popup_trc.h"
#include "world/presentation/presentation_debug.h"
#include "world/presentation/storage_game.h"
#include "world/presentation/trc_popup_services.h"

namespace Presentation {

namespace {

// Looks the name up in the front end's text database and gives the fallback when there is no text,
// so the card parameters below never receive a null string from here.
const char16_t* FrontEndText(const char* name, const char16_t* fallback) {
    const char16_t* text = KRELL::gRundelDataBase.GetLocalizedString(name, KRELL::CRundelDataBase::g_pFrontend);
    return text != nullptr ? text : fallback;
}

}  // namespace

// m_Memcard doubles as the mark that the layer is set up, so a second run leaves it alone. Without
// a game object the task also finishes, with nothing set up.
bool Task_Create::Update() {
    NStorage::MemvoGame* game = StorageGame();
    if (game == nullptr || game->m_Memcard != nullptr) {
        return true;
    }
    KRELL::MEMCARD::SInitParams params;
    params.pGameInterface = game;
    params.pGameTitle = FrontEndText("MEMCARDGAMETITLENAME", u"Dev Game Title");
    params.pIPLComment1 = FrontEndText("IPLCOMMENT1", u"Dev IPL 1");
    params.pIPLComment2 = FrontEndText("TRC_IPLCOMMENT2", u"Dev IPL 2");
    params.pTypeName = FrontEndText("ENTRYTYPE", u"");
    params.pContentName = FrontEndText("ENTRYCONTENT", u"FileName_One");
    // Header and body sizes are given separately. kBodySize is also the length of the buffer that
    // profile images are written to and read from, so the three uses must stay equal.
    params.SaveGameHeaderSize = static_cast<std::int32_t>(sizeof(NStorage::SProfileHeader));
    params.SaveGameSize = NStorage::MemvoGame::kBodySize;
    params.m_pfnDebugPrint = &DebugMessage;
    params.m_pfnPlatformLocaleGetStrCallback = &NStorage::PlatformLocaleGetStrCallback;
    game->Init(params);
    return true;
}

// Task_Bootup::Init raises sStarted and the end of the check does not lower it, so once a check
// has begun this answers false.
bool BootupCheckPending() {
    const NStorage::MemvoGame* game = StorageGame();
    return game != nullptr && game->m_Memcard != nullptr && !Task_Bootup::sStarted;
}

bool Task_Bootup::Init() {
    sStarted = true;
    m_State = eState_Prepare;
    gPopupTRC.Start();
    return true;
}

// Returns true only from the two states that leave the check; each wait returns false and is tried
// again on the next update.
bool Task_Bootup::Update() {
    gPopupTRC.Update();
    NStorage::MemvoGame* game = StorageGame();
    if (game == nullptr) {
        return false;
    }
    switch (m_State) {
        case eState_Prepare:
            // The slot starts from defaults, so the paths that load nothing still leave a usable
            // profile in it.
            gVantorProfileManager.GetSlot().SetDefaults();
            m_State = eState_BootupCheck;
            break;
        case eState_BootupCheck:
            game->ShowLoadMessages();
            game->m_TaskParams.m_ActiveProfileIndex = 0;
            game->TASK_BootupCheck();
            m_State = eState_PollBootupCheck;
            break;
        case eState_PollBootupCheck: {
            // Both the check and the load must be complete before the status is read, because the
            // restore step takes the loaded body from the layer's buffer.
            if (!game->GetTaskBootupCheck()->IsCompleted() || !game->m_TaskLoad.IsCompleted()) {
                break;
            }
            const MemvoIface::CardStatus status = game->GetTaskBootupCheck()->m_CompletedStatus;
            if (game->GetTaskBootupCheck()->WasEntryFound()) {
                // An entry found but deleted leads to a new profile, a good one is restored, and
                // any other status ends the check. With no entry, a new profile is made unless the
                // status says there is no room for it.
                m_State = status == MemvoIface::STATUS_ENTRY_DELETED ? eState_ChooseProfile
                          : status == MemvoIface::STATUS_OK          ? eState_RestoreAutosaveMode
                                                                     : eState_Exit;
            } else {
                m_State = NoRoomStatus(status) ? eState_Exit : eState_ChooseProfile;
            }
            break;
        }
        case eState_RestoreAutosaveMode: {
            std::array<unsigned char, NStorage::MemvoGame::kBodySize> image;
            std::memcpy(image.data(), game->m_TaskParams.m_pFileBody, image.size());
            MemoryInputStream in(image.data(), static_cast<long>(image.size()));
            if (!gVantorProfileManager.Deserialise(in)) {
                Vant::TRCPopup popup;
                popup.pMessage = ManagerString("TRC_SAVE_CORRUPT");
                popup.pButton0Message = ManagerString("OK");
                popup.OnCloseResponseCallBack = {&HandleResponseSaveCorrupt, this};
                if (Vant::iTRCPopupServices* const notices = Service<Vant::iTRCPopupServices>::Get()) {
                    notices->DisplayTRCPopup(popup);
                }
                m_State = eState_SaveCorrupt;
                break;
            }
            // Set only after the image was read successfully. Manual saves depend on this flag,
            // and a corrupt image leaves here without setting it.
            gVantorProfileManager.mFlags |= cVantorProfileManager::kFlagCanSave;
            if ((gVantorProfileManager.GetSlot().mOptions.mFlags & cVantorProfile::Options::kAutosave) != 0) {
                game->SetAutosave(true);
                m_State = eState_PollSetAutosaveModeOn;
            } else {
                m_State = eState_Exit;
            }
            break;
        }
        case eState_PollSetAutosaveModeOn:
            if (game->m_TaskSetAutosave.IsCompleted()) {
                game->m_TRCMessages.Clear(true);
                m_State = eState_Exit;
            }
            break;
        case eState_ChooseProfile:
            game->m_TRCMessages.Clear(true);
            gPopupTRC.Stop();
            // The next screen goes with the save flow and is pushed by its completion callback,
            // not here. That callback also runs when the flow is dropped or cannot start, so the
            // boot sequence still moves on.
            Task_SaveLoad::Activate(PlatformSaveLoad::MODE_NEW_PROFILE, BootEndPackage(kNextScreen));
            m_State = eState_InActive;
            return true;
        case eState_Exit:
            game->m_TRCMessages.Clear(true);
            gPopupTRC.Stop();
            if (iScreensServices* screens = Service<iScreensServices>::Get()) {
                screens->PushPackage(BootEndPackage(kNextScreen), screens->DetermineControlMask());
            }
            m_State = eState_InActive;
            return true;
        default:
            break;
    }
    return false;
}

// Only changes the state; the next update performs the exit and pushes the next screen.
void HandleResponseSaveCorrupt(void* task, long) {
    static_cast<Task_Bootup*>(task)->m_State = Task_Bootup::eState_Exit;
}

}  // namespace Presentation
