/*
 * Supplies the game's half of the save interface: an 8192-byte body buffer owned by the object and
 * a global header, both entered in the task parameters that the base classes work from. The task
 * methods first fill in localised names or stamp the header and then hand over to a base-class
 * implementation. The header is one global, so two game objects share it, and making a second one
 * flushes it.
 */
#include "save/storage_system/memvo_game.h"

#include "foundation/memory/named_new.h"
#include "framework/services/flow_neighbour_services.h"
#include "framework/text/rundel_database.h"

namespace NStorage {

SProfileHeader profileHeader;

namespace {

const char16_t* FrontEndText(const char* name) {
    return KRELL::gRundelDataBase.GetLocalizedString(name, KRELL::CRundelDataBase::g_pFrontend);
}

}  // namespace

void SProfileHeader::Set(const char*, const KRELL::System::ETime& time, std::int32_t location, std::int32_t chapter,
                         std::int32_t completion) {
    m_VersionIndex = kVersionIndex;
    // The array order is the stored order, with the day of the week ahead of the day of the month.
    // Storing an element converts it to big-endian: the year 2026 becomes the bytes 00 00 07 EA.
    const std::int32_t clock[9] = {time.Year,   time.Month,  time.DayOfWeek,    time.Day,         time.Hour,
                                   time.Minute, time.Second, time.Milliseconds, time.Microseconds};
    for (int i = 0; i < 9; ++i) {
        m_Clock[i] = clock[i];
    }
    m_LocationStringId = location;
    m_ChapterId = chapter;
    m_GameCompletionPercentage = completion;
}

void SProfileHeader::Flush() {
    m_bDamaged = 0;
    m_LocationStringId = 0;
    m_ChapterId = 0;
    m_GameCompletionPercentage = 0;
}

MemvoGame::MemvoGame() {
    mBody = static_cast<unsigned char*>(operator new(kBodySize, "MemCard::Static::SaveGameBuffer"));
    // The allocation is raw memory, so it is cleared by hand and a body that was not filled yet
    // reads as zeros.
    std::fill_n(mBody, kBodySize, 0);
    m_TaskParams.m_pFileBody = reinterpret_cast<char*>(mBody);
    m_TaskParams.m_pFileHeader = reinterpret_cast<char*>(&profileHeader);
    m_TaskParams.m_HeaderSize = static_cast<std::int32_t>(sizeof(SProfileHeader));
    m_TaskParams.m_BodySize = kBodySize;
    profileHeader.Flush();
    m_TaskParams.SetEntryName(kEntryName);
    m_TaskParams.m_ActiveProfileIndex = 0;
}

MemvoGame::~MemvoGame() {
    // The library goes first: it may still hold the buffers.
    Shutdown();
    operator delete(mBody);
    mBody = nullptr;
    m_TaskParams.m_pFileBody = nullptr;
    m_TaskParams.m_pFileHeader = nullptr;
}

void MemvoGame::ShowMessage(const char16_t* text, unsigned long numOptions, const char16_t** options) {
    // A message with options waits for an answer, so it has to get through even during an
    // autosave.
    if (m_TaskSetAutosave.IsAutosaveEnabled() && numOptions == 0) {
        return;
    }
    GameInterface::ShowMessage(text, numOptions, options);
    if (m_OnUpdateGuidelineCallback != nullptr) {
        m_OnUpdateGuidelineCallback();
    }
}

void MemvoGame::TASK_BootupCheck() {
    m_TaskParams.SetEntryName(kEntryName);
    m_TaskParams.m_ContentName = FrontEndText("ENTRYTYPE");
    m_TaskParams.m_TypeName = FrontEndText("MEMCARDGAMETITLENAME");
    const char16_t* deleteScreen = FrontEndText("WII_DATA_MANAGEMENT_SCREEN");
    m_TaskParams.mDeleteScreen = deleteScreen != nullptr ? deleteScreen : u"";
    GameInterfaceOldAPI::TASK_BootupCheck();
}

void MemvoGame::TASK_Save() {
    const KRELL::System::ETime now = KRELL::System::GetTime(true);
    const iFlowWorldServices* world = Service<iFlowWorldServices>::Get();
    // The stamp has to come before the base call, because the save takes its header from this
    // buffer. Without a flow-world service the chapter is stored as 0.
    profileHeader.Set(GetGameStateProgressString(), now, 0, world != nullptr ? world->GetCurrentChapter() : 0, 0);
    GameInterfaceOldAPI::TASK_Save();
}

void MemvoGame::TASK_Load(bool useHeaderBuffer, bool useBodyBuffer) {
    const char16_t* content = FrontEndText("ENTRYTYPE");
    // The literal name steps in when the string table has no text.
    m_TaskParams.m_ContentName = content != nullptr ? content : u"@@@SaveGame@@@";
    m_TaskParams.m_TypeName = FrontEndText("MEMCARDGAMETITLENAME");
    GameInterfaceREV::TASK_Load(useHeaderBuffer, useBodyBuffer);
}

const char* MemvoGame::GetGameStateProgressString() const {
    return "";  // the zone manager's level name: not stored, nothing reads it
}

}  // namespace NStorage
