/*
 * Supplies the console-specific steps that the common request code calls through virtual methods.
 * During Init it builds the save banner from the icon assets, then creates the library with that
 * banner and installs the reset hook. When a bootup check ends, it closes the check's record and a
 * load still open, or leaves for the console's menu. The library pointer is shared process-wide,
 * because the reset hook is static and has no interface object to ask.
 */
#include "save/storage/memcard_game_rev.h"

#include "framework/reset/reset_button.h"
#include "platform/os/os_reset.h"
#include "save/storage/memcard_icon.h"

namespace KRELL::MEMCARD {

MemvoIface::MemcardInterface* pRMC = nullptr;
int gNumBannerIcons = 0;

namespace {

// One 8-bit character per 16-bit one (its low byte), always terminated.
void Narrow(char (&out)[GameInterfaceREV::kCommentBytes], const char16_t* text) {
    std::size_t n = 0;
    // Stops at 63 characters to leave room for the zero. A character above 0xFF loses its high
    // byte: 0x0141 becomes 0x41, the letter A.
    for (; text != nullptr && text[n] != 0 && n + 1 < GameInterfaceREV::kCommentBytes; ++n) {
        out[n] = static_cast<char>(text[n] & 0xFF);
    }
    out[n] = 0;
}

}  // namespace

void GameInterfaceREV::Platform_InitDirectoryInfos(SInitParams& params) {
    Narrow(m_pIPLComment1, params.pIPLComment1);
    Narrow(m_pIPLComment2, params.pIPLComment2);
    // The banner gets the full 16-bit comments; the narrowed copies are kept only in this object.
    m_Banner.FromIcons(Icon::GetSingletonPtr(), params.pIPLComment1, params.pIPLComment2);
}

void GameInterfaceREV::Platform_InitSaveInfos() {
    if (m_pSaveInfoType1 != nullptr) {
        m_pSaveInfoType1->mREVInfo.mFilePermission = Memvo::OWNER_RW;
        // Replaces the delete screen that PrepareSaveInfo has just taken from the task parameters.
        m_pSaveInfoType1->mREVInfo.mDeleteScreen = u"Delete Screen 1";
    }
}

void GameInterfaceREV::CreateMemcardInstance(Memvo::SystemInterface& system, SInitParams& params) {
    m_TitleId = 0;
    MemvoIface::GameInfo info;
    // Copies at most kGameTitleChars characters; a null title copies nothing.
    for (std::size_t i = 0;
         params.pGameTitle != nullptr && params.pGameTitle[i] != 0 && i < MemvoIface::kGameTitleChars; ++i) {
        info.mGameTitle[i] = params.pGameTitle[i];
    }
    info.mTitleId = 0;
    info.mMultipleSaveTypesUsed = false;
    info.mSaveBanner = SaveBanner();
    // Reads through the banner, so SaveBanner must return one whose icon information is already
    // filled in.
    gNumBannerIcons = info.mSaveBanner->mIconDataInfo->numIconFrames;
    // Remembered so that SetSystemInterface gives a later interface the same heap.
    gRMCAllocator = system.mAllocator;
    // When a library exists already, the system interface and game information built for this call
    // go unused.
    if (MemvoIface::gInstance == nullptr) {
        MemvoIface::gInstance =
            new MemvoIface::MemcardInterface(new MemvoIface::MemcardInterfaceImpl(&system, this, &info));
    }
    m_Memcard = MemvoIface::gInstance;
    pRMC = MemvoIface::gInstance;
    NGCResetButton::pCanResetCallBack = &GameInterfaceREV::CanResetCallback;
}

bool GameInterfaceREV::CanResetCallback() {
    // With no library created there is no write to wait for, so a reset is allowed.
    return pRMC == nullptr || pRMC->Impl()->IsResettable();
}

void GameInterfaceREV::BootupCheckDone(CardStatus status, BootupCheckResults results) {
    DisplayResult(Memvo::RESULT_SUCCESS, status);
    DebugPrint("Bootup check done\n");
    DebugPrint("m_CardStatus %d:\n", static_cast<int>(status));
    DebugPrint("\tFirst good card found in port 0x%x\n", static_cast<unsigned>(results.mFirstGoodCard));
    DebugPrint("\tSave found: %s\n", results.mEntryFound ? "yes" : "no");
    m_Card.m_Status = status;
    // The exit does not come back, so the records below are completed only for the other statuses.
    if (status == MemvoIface::STATUS_EXIT_TO_CARD_MANAGER) {
        Platform_ExitToCardManager(results);
    }
    // A load of the entry that the check began and never finished (the player went on without the damaged
    // file) is over with it; whoever polls the check and the load together would otherwise wait for ever.
    if (!m_TaskLoad.m_bCompleted) {
        m_TaskLoad.m_Result = Memvo::RESULT_FAILED;
        m_TaskLoad.m_bLoadDataCorrupted = status == MemvoIface::STATUS_ENTRY_CORRUPTED;
        m_TaskLoad.m_bCompleted = true;
    }
    TaskBootupCheck* check = GetTaskBootupCheck();
    check->m_bCompleted = true;
    check->m_Results = results;
    check->m_CompletedStatus = status;
}

void GameInterfaceREV::ReturnToMenuScreen(TaskResult, CardStatus) {
    // The shutdown has to come first, since nothing after OSReturnToMenu runs.
    NGCResetButton::PreResetShutdown();
    OSReturnToMenu();
}

void GameInterfaceREV::Platform_ExitToCardManager(BootupCheckResults results) {
    DebugPrint("\tExiting to card manager... %u free blocks are required to save games\n", results.mNumBlocksNeeded);
    NGCResetButton::PreResetShutdown();
    OSReturnToMenu();
}

}  // namespace KRELL::MEMCARD
