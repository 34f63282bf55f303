/*
 * Queues the game's save requests and runs them one at a time. A public call takes a slot through
 * Queue, fills it and has it started; StartTask hands the slot at mCurTask to mMemcardImpl, and
 * CompleteTask takes the outcome, calls the game back and lets StartNextOrFinish go on. mMainTask
 * names the request being served, and TASK_NONE there means idle. A bootup is one request spread
 * over up to three fixed slots: check, search, load. Game callbacks run inside CompleteTask, so
 * new requests can arrive in the middle of it.
 */
#include "save/memvocard/memvo_task_manager.h"

#include <cctype>
#include <cstring>
#include <new>

#include "save/memvocard/memcard_interface_impl.h"
#include "save/memvocard/memvo_memory.h"

namespace MemvoIface {

namespace {

// Cuts the name to kTaskNameChars - 1 characters and terminates it; null becomes an empty name.
// The "" is there because memcpy may not be given a null pointer even for no bytes.
void CopyName(char (&out)[kTaskNameChars], const char* name) {
    const std::size_t length = name != nullptr ? ::strnlen(name, kTaskNameChars - 1) : 0;
    std::memcpy(out, name != nullptr ? name : "", length);
    out[length] = 0;
}

// Ignores case and looks at no more than 12 characters, so "SAVE" matches "save" and neither name
// needs a terminator once 12 have matched. The zero test sits after the comparison, so a zero
// there means that both names end.
[[nodiscard]] bool SameEntry(const char* a, const char* b) {
    for (std::size_t i = 0; i < kEntryNameChars; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
        if (a[i] == 0) {
            return true;
        }
    }
    return true;
}

[[nodiscard]] bool IsSpaceStatus(CardStatus status) {
    return status >= STATUS_INSUFFICIENT_SYS_BLOCK && status <= STATUS_INSUFFICIENT_HOME_FILE;
}

}  // namespace

// The load lists go back through gAllocator, so it must still be set at this point.
TaskManager::~TaskManager() {
    ClearTaskList();
}

// ---- queue ----

McTask* TaskManager::Queue(MemcardTask task) {
    // Idle: the old list is thrown away and the request becomes the main task in slot 0. Setting
    // mMainTask is what makes a further request wait in a later slot.
    if (mMainTask == TASK_NONE) {
        ClearTaskList();
        mMainTask = task;
        mTaskList[0].mTask = task;
        return &mTaskList[0];
    }
    // Behind the waiting ones, in order: a queued request never replaces another.
    for (std::uint32_t i = mCurTask; i < kNumSlots; ++i) {
        // The search starts at mCurTask, so slots already finished are not reused until
        // ClearTaskList puts mCurTask back to 0.
        if (mTaskList[i].mTask == TASK_NONE) {
            mTaskList[i] = McTask{};
            mTaskList[i].mTask = task;
            return &mTaskList[i];
        }
    }
    mIGame->Failed(Memvo::RESULT_FAILED, STATUS_CARD_ERROR);
    return nullptr;
}

// Starts the request just queued when nothing runs before it.
void TaskManager::Queued() {
    // While the library is still at work the slot just waits; StartNextOrFinish reaches it after
    // the request before it.
    if (mMemcardImpl->ActiveTask() == TASK_NONE && mCurTask < kNumSlots && mTaskList[mCurTask].mTask != TASK_NONE) {
        StartTask();
    }
}

void TaskManager::BootupCheck(const BootupCheckParams* params, const char* loadEntry, const char16_t* contentName) {
    if (mMainTask != TASK_NONE) {
        mIGame->Failed(Memvo::RESULT_FAILED, STATUS_CARD_ERROR);
        return;
    }
    // The idle test above means that Queue clears the list and returns slot 0, never null, and
    // that slots 1 and 2 are free for the steps below.
    McTask* slot = Queue(TASK_BOOTUPCHECK);
    slot->mBootupCheck.mBootupParams = params;
    slot->mBootupCheck.mCardStatus = STATUS_UNKNOWN;
    slot->mBootupCheck.mBootupResults = {CARD_UNKNOWN, false, 0};
    // Without memory for the load list, slots 1 and 2 stay empty and the bootup is the check
    // alone.
    if (loadEntry != nullptr && AllocLoadList(mTaskList[2], 1)) {
        mTaskList[1].mTask = TASK_FINDENTRIES;
        CopyName(mTaskList[1].mFindEntries.mEntryNamePattern, ALL_ENTRIES);
        mTaskList[2].mTask = TASK_LOAD;
        LoadInfo& entry = mTaskList[2].mLoad.mLoadInfos[0];
        CopyName(entry.mEntryName, loadEntry);
        entry.mContentName = contentName;
        // The load is tried only if MarkLoadEntries is told of a matching name first; otherwise
        // StartTask fails it with STATUS_ENTRY_NOT_FOUND.
        entry.mTryLoad = false;
    }
    StartTask();
}

void TaskManager::Load(const char* entryName, char* header, char* body, const char16_t* contentName,
                       const char16_t* typeName, const TitleInfo* title) {
    McTask* slot = Queue(TASK_LOAD);
    if (slot == nullptr) {
        return;
    }
    if (!AllocLoadList(*slot, 1)) {
        slot->mTask = TASK_NONE;
        mIGame->Failed(Memvo::RESULT_FAILED, STATUS_CARD_ERROR);
        if (mMainTask == TASK_LOAD) {
            mMainTask = TASK_NONE;
        }
        return;
    }
    LoadInfo& entry = slot->mLoad.mLoadInfos[0];
    CopyName(entry.mEntryName, entryName);
    entry.mContentName = contentName;
    entry.mTypeName = typeName;
    entry.mHeader = header;
    entry.mBody = body;
    entry.mTitleInfo = title != nullptr ? *title : TitleInfo{};
    // No search goes before a direct load, so the entry is marked here.
    entry.mTryLoad = true;
    Queued();
}

void TaskManager::FindEntries(const char* pattern, const TitleInfo* title) {
    if (McTask* slot = Queue(TASK_FINDENTRIES)) {
        CopyName(slot->mFindEntries.mEntryNamePattern, pattern);
        slot->mFindEntries.mTitleInfo = title != nullptr ? *title : TitleInfo{};
        Queued();
    }
}

void TaskManager::SaveCheck(const char* entryName, const SaveInfo* info) {
    if (McTask* slot = Queue(TASK_SAVECHECK)) {
        // The slot keeps the pointer to SaveInfo, which must stay valid until the request ends,
        // retries included.
        slot->mSaveCheck = {entryName, info, nullptr};
        Queued();
    }
}

void TaskManager::Save(const char* entryName, const char* header, const char* body, const SaveInfo* info) {
    if (McTask* slot = Queue(TASK_SAVE)) {
        slot->mSave = {entryName, header, body, info, nullptr};
        Queued();
    }
}

void TaskManager::Delete(const char* entryName, const char16_t* contentName) {
    if (McTask* slot = Queue(TASK_DELETE)) {
        slot->mDelete = {entryName, contentName};
        Queued();
    }
}

void TaskManager::CheckCard(CardId card) {
    if (McTask* slot = Queue(TASK_CHECKCARD)) {
        slot->mCheckCardId = card;
        Queued();
    }
}

void TaskManager::SetAutosave(AutosaveState state, const SaveReq* const* reqs, const char* entryName) {
    if (McTask* slot = Queue(TASK_SETAUTOSAVE)) {
        // The count is 1 or 0, so at most one request is announced however long the caller's array
        // is; the card is fixed to the flash memory.
        slot->mSetAutosave = {state, reqs != nullptr ? 1u : 0u, reqs, entryName, REV_FLASHMEMORY_PORT};
        Queued();
    }
}

// ---- slots ----

bool TaskManager::AllocLoadList(McTask& slot, std::uint32_t count) {
    // Gives back a list the slot may still hold, which also leaves the slot empty should the
    // allocation fail.
    FreeLoadList(slot);
    void* memory = Memvo::AllocMem(sizeof(LoadInfo) * count, 0, "MemvoIface::LoadInfo");
    if (memory == nullptr) {
        return false;
    }
    slot.mLoad.mLoadInfos = new (memory) LoadInfo[count];
    slot.mLoad.mNumEntries = count;
    slot.mLoad.mCurEntry = 0;
    slot.mLoad.mLastEntryFound = 0;
    return true;
}

void TaskManager::FreeLoadList(McTask& slot) {
    if (slot.mLoad.mLoadInfos != nullptr) {
        // The size is worked out again from mNumEntries, so that must not change while the list is
        // held. No destructor runs, so LoadInfo must not come to own anything.
        Memvo::FreeMemSize(slot.mLoad.mLoadInfos, sizeof(LoadInfo) * slot.mLoad.mNumEntries);
    }
    slot.mLoad.mLoadInfos = nullptr;
    slot.mLoad.mNumEntries = 0;
    slot.mLoad.mCurEntry = 0;
}

void TaskManager::ClearTaskList() {
    for (McTask& slot : mTaskList) {
        // Freed first, because the assignment below wipes the pointer.
        FreeLoadList(slot);
        slot = McTask{};
    }
    mCurTask = 0;
}

void TaskManager::ClearOldMsgs() {
    mCheckingMsgShown = false;
    mWarningMsgShown = false;
    mLastMessageId = 0;
}

// Called before the game's callback so that a request made inside it finds the manager idle. A
// bootup stays the main task because BootupCheckDone is still to come.
void TaskManager::ReleaseMain() {
    if (mMainTask != TASK_MONITOR && mMainTask != TASK_BOOTUPCHECK) {
        mMainTask = TASK_NONE;
    }
}

void TaskManager::MarkLoadEntries(const char* name) {
    // Slot 2 is where BootupCheck puts its load; without a list nothing is marked.
    auto& load = mTaskList[2].mLoad;
    for (std::uint32_t i = 0; load.mLoadInfos != nullptr && i < load.mNumEntries; ++i) {
        if (SameEntry(load.mLoadInfos[i].mEntryName, name)) {
            load.mLoadInfos[i].mTryLoad = true;
        }
    }
}

void TaskManager::StartTask() {
    McTask& slot = mTaskList[mCurTask];
    switch (slot.mTask) {
        case TASK_BOOTUPCHECK:
            ClearOldMsgs();
            mMemcardImpl->BootupCheck(slot.mBootupCheck.mBootupParams);
            break;
        case TASK_LOAD: {
            ClearOldMsgs();
            auto& load = slot.mLoad;
            if (load.mLoadInfos == nullptr || load.mCurEntry >= load.mNumEntries) {
                // Nothing is sent to the library: the load completes on the spot, inside this
                // call, and may start the next slot before it returns.
                CompleteTask(Memvo::RESULT_FAILED, STATUS_ENTRY_NOT_FOUND, nullptr);
                break;
            }
            // Counted on before the request goes out, so at completion mCurEntry is the number of
            // entries started: with one entry it is 1, and 1 <= 1 ends the list.
            LoadInfo& entry = load.mLoadInfos[load.mCurEntry++];
            if (!entry.mTryLoad) {
                CompleteTask(Memvo::RESULT_FAILED, STATUS_ENTRY_NOT_FOUND, nullptr);
            } else if (entry.mTitleInfo.mTitleType == TITLE_DEFAULT) {
                mMemcardImpl->Load(entry.mEntryName, entry.mHeader, entry.mBody, entry.mContentName, entry.mTypeName);
            } else {
                mMemcardImpl->LoadAlternate(entry.mEntryName, entry.mHeader, entry.mBody, entry.mContentName,
                                            entry.mTypeName, &entry.mTitleInfo);
            }
            break;
        }
        case TASK_SAVECHECK: {
            ClearOldMsgs();
            // req and reqs are locals, so the library can use them only during the call.
            const SaveReq req{1, slot.mSaveCheck.mSaveInfo};
            const SaveReq* reqs[] = {&req};
            mMemcardImpl->SaveCheck(slot.mSaveCheck.mEntryName, 1, reqs);
            break;
        }
        case TASK_SAVE:
            ClearOldMsgs();
            mMemcardImpl->Save(slot.mSave.mEntryName, slot.mSave.mHeader, slot.mSave.mBody, slot.mSave.mSaveInfo);
            break;
        case TASK_DELETE:
            ClearOldMsgs();
            mMemcardImpl->Delete(slot.mDelete.mEntryName, slot.mDelete.mContentName);
            break;
        case TASK_FINDENTRIES:
            // A search inside a bootup keeps the marks of the check before it, so a warning
            // already shown stays hidden.
            if (mMainTask != TASK_BOOTUPCHECK) {
                ClearOldMsgs();
            }
            if (slot.mFindEntries.mTitleInfo.mTitleType == TITLE_DEFAULT) {
                mMemcardImpl->FindEntries(slot.mFindEntries.mEntryNamePattern);
            } else {
                mMemcardImpl->FindEntriesAlternate(slot.mFindEntries.mEntryNamePattern, &slot.mFindEntries.mTitleInfo);
            }
            break;
        case TASK_CHECKCARD:
            if (mMainTask == TASK_CHECKCARD) {
                ClearOldMsgs();
                mMemcardImpl->CheckCard(slot.mCheckCardId);
            } else {
                mMemcardImpl->CheckCard(CARD_UNKNOWN);
            }
            break;
        case TASK_SETAUTOSAVE:
            ClearOldMsgs();
            mMemcardImpl->SetAutosave(slot.mSetAutosave.mState, slot.mSetAutosave.mNumSaveReqs,
                                      slot.mSetAutosave.mSaveReqs, slot.mSetAutosave.mEntryName,
                                      slot.mSetAutosave.mCardId);
            break;
        default:
            break;
    }
}

// ---- completion ----

void TaskManager::CompleteTask(TaskResult result, CardStatus status, void* data) {
    if (mCurTask >= kNumSlots) {
        return;
    }
    McTask& slot = mTaskList[mCurTask];
    const bool bootup = mMainTask == TASK_BOOTUPCHECK;
    // `data` has a different type by task: BootupCheckResults, CardInfo, AutosaveState or the
    // entry's name. On RESULT_RETRY a request outside a bootup does not advance, so
    // StartNextOrFinish runs the same slot again.
    switch (slot.mTask) {
        case TASK_BOOTUPCHECK: {
            slot.mBootupCheck.mCardStatus = status;
            if (data != nullptr) {
                slot.mBootupCheck.mBootupResults = *static_cast<const BootupCheckResults*>(data);
            }
            mMemcardImpl->SetActiveCard(slot.mBootupCheck.mBootupResults.mFirstGoodCard);
            if (status != STATUS_OK && result == Memvo::RESULT_MENU_SCREEN && mTaskList[1].mTask != TASK_NONE &&
                mTaskList[2].mLoad.mNumEntries > 0) {
                const McTask bootupSlot = slot;
                FreeLoadList(mTaskList[2]);
                ClearTaskList();
                mTaskList[0] = bootupSlot;
            }
            if (result == Memvo::RESULT_MENU_SCREEN) {
                // The flow ends here, with this one callback and no bootup report after it.
                ClearTaskList();
                mMainTask = TASK_NONE;
                mIGame->ReturnToMenuScreen(result, status);
                return;
            }
            // The search and load follow even when the check's status is not STATUS_OK; that
            // status waits in slot 0 for the report.
            Advance();
            break;
        }
        case TASK_LOAD: {
            auto& load = slot.mLoad;
            if (result == Memvo::RESULT_SUCCESS) {
                if (load.mNumEntries <= load.mCurEntry) {
                    FreeLoadList(slot);
                    Advance();
                }
                ReleaseMain();
                mIGame->LoadDone(static_cast<const char*>(data));
            } else if (result == Memvo::RESULT_RETRY) {
                if (bootup) {
                    load.mLastEntryFound = 0;
                    // A bootup starts over from the check, and the entries lose their marks so
                    // that the new search decides what to load.
                    mCurTask = 0;
                    for (std::uint32_t i = 0; i < load.mNumEntries; ++i) {
                        load.mLoadInfos[i].mTryLoad = false;
                    }
                }
                // Left at 1, the restarted one-entry load would count as exhausted and fail.
                load.mCurEntry = 0;
                mIGame->Retry(status);
                ClearOldMsgs();
            } else if (bootup) {
                McTask& bootupSlot = mTaskList[0];
                // With no usable card in place the load is given up and the flow moves on to its
                // report.
                if (status == STATUS_NO_CARD || status == STATUS_CARD_REMOVED || status == STATUS_CARD_UNFORMATTED ||
                    status == STATUS_WRONG_DEVICE ||
                    (result == Memvo::RESULT_CANCELLED && status == STATUS_CARD_CHANGED)) {
                    FreeLoadList(slot);
                    Advance();
                } else if (status == STATUS_CARD_CHANGED) {
                    ClearOldMsgs();
                    // From slot 2 back to slot 1: the changed card has to be searched again before
                    // anything is loaded.
                    --mCurTask;
                    load.mLastEntryFound = 0;
                    load.mCurEntry = 0;
                    for (std::uint32_t i = 0; i < load.mNumEntries; ++i) {
                        load.mLoadInfos[i].mTryLoad = false;
                    }
                } else {
                    ClearOldMsgs();
                    if (load.mNumEntries <= load.mCurEntry) {
                        FreeLoadList(slot);
                        Advance();
                    }
                }
                // A space shortage found by the check outranks what the load reports. If the check
                // gave STATUS_INSUFFICIENT_HOME_BLOCK and the entry is missing, the shortage is
                // kept; after STATUS_OK it becomes STATUS_ENTRY_NOT_FOUND.
                if (!IsSpaceStatus(bootupSlot.mBootupCheck.mCardStatus) && status != STATUS_OK) {
                    bootupSlot.mBootupCheck.mCardStatus = status;
                }
            } else {
                FreeLoadList(slot);
                Advance();
                ReleaseMain();
                mIGame->Failed(result, status);
            }
            break;
        }
        case TASK_SAVECHECK:
            if (result == Memvo::RESULT_RETRY) {
                mIGame->Retry(status);
                ClearOldMsgs();
            } else if (result == Memvo::RESULT_MENU_SCREEN) {
                Advance();
                ReleaseMain();
                mIGame->ReturnToMenuScreen(result, status);
            } else {
                Advance();
                ReleaseMain();
                mIGame->SaveCheckDone(result, status);
            }
            break;
        case TASK_SAVE:
            if (result == Memvo::RESULT_SUCCESS) {
                Advance();
                ReleaseMain();
                WriteSaveBanner();
                mIGame->SaveDone(static_cast<const char*>(data));
            } else if (result == Memvo::RESULT_RETRY) {
                mIGame->Retry(status);
                ClearOldMsgs();
            } else if (result == Memvo::RESULT_MENU_SCREEN) {
                Advance();
                ReleaseMain();
                mIGame->ReturnToMenuScreen(result, status);
            } else {
                Advance();
                ReleaseMain();
                mIGame->Failed(result, status);
            }
            break;
        case TASK_DELETE:
            if (result == Memvo::RESULT_SUCCESS) {
                Advance();
                ReleaseMain();
                mIGame->DeleteDone(static_cast<const char*>(data));
            } else if (result == Memvo::RESULT_RETRY) {
                mIGame->Retry(status);
                ClearOldMsgs();
            } else {
                if (result == Memvo::RESULT_CANCELLED) {
                    mCheckingMsgShown = true;
                }
                Advance();
                ReleaseMain();
                mIGame->Failed(result, status);
            }
            break;
        case TASK_FINDENTRIES:
            if (result == Memvo::RESULT_SUCCESS) {
                Advance();
                if (bootup) {
                    auto& load = mTaskList[2].mLoad;
                    for (std::uint32_t i = 0; load.mLoadInfos != nullptr && i < load.mNumEntries; ++i) {
                        if (load.mLoadInfos[i].mTryLoad) {
                            // One-based, so 0 means none; with the first and third of three
                            // entries marked it ends as 3.
                            load.mLastEntryFound = i + 1;
                        }
                    }
                } else {
                    mMainTask = TASK_NONE;
                    mIGame->FindEntriesDone(status);
                }
            } else if (result == Memvo::RESULT_RETRY) {
                if (bootup) {
                    mCurTask = 0;
                }
                mIGame->Retry(status);
                ClearOldMsgs();
            } else if (mMainTask == TASK_FINDENTRIES) {
                Advance();
                ReleaseMain();
                mIGame->Failed(result, status);
            } else {
                if (bootup) {
                    // A bootup makes no Failed call for a failed search; it notes the status in
                    // slot 0 and goes on to the load.
                    mTaskList[0].mBootupCheck.mCardStatus = status;
                }
                Advance();
            }
            break;
        case TASK_CHECKCARD:
            if (data != nullptr) {
                // Copied even when a retry follows; without data the info of the previous check is
                // reported.
                mRecentCardInfo = *static_cast<const CardInfo*>(data);
            }
            if (result == Memvo::RESULT_RETRY) {
                mIGame->Retry(status);
                ClearOldMsgs();
            } else {
                Advance();
                ReleaseMain();
                mIGame->CardChecked(&mRecentCardInfo);
            }
            break;
        case TASK_SETAUTOSAVE:
            if (result == Memvo::RESULT_RETRY) {
                mIGame->Retry(status);
                ClearOldMsgs();
            } else if (result == Memvo::RESULT_MENU_SCREEN) {
                Advance();
                ReleaseMain();
                mIGame->ReturnToMenuScreen(result, status);
            } else {
                Advance();
                ReleaseMain();
                mIGame->SetAutosaveDone(result, status,
                                        data != nullptr ? *static_cast<const AutosaveState*>(data) : AUTOSAVE_DISABLE);
            }
            break;
        default:
            break;
    }
    StartNextOrFinish();
}

void TaskManager::StartNextOrFinish() {
    if (mCurTask < kNumSlots && mTaskList[mCurTask].mTask != TASK_NONE) {
        if (mMainTask == TASK_NONE) {
            mMainTask = mTaskList[mCurTask].mTask;  // a request queued behind the one that ended
        }
        // A request made inside the callback may be running already through Queued; this keeps it
        // from being started twice.
        if (mMemcardImpl->ActiveTask() == TASK_NONE) {
            StartTask();
        }
        return;
    }
    if (mMainTask == TASK_BOOTUPCHECK) {
        // Set before the callback, and followed by a return instead of ClearTaskList, so a request
        // the game makes inside the callback is not wiped out.
        mMainTask = TASK_NONE;
        const McTask& bootupSlot = mTaskList[0];
        mIGame->BootupCheckDone(bootupSlot.mBootupCheck.mCardStatus, bootupSlot.mBootupCheck.mBootupResults);
        return;
    }
    mMainTask = TASK_NONE;
    ClearTaskList();
}

// Works out which guideline texts to hide, as bits in the numbering of HidingOf; a null message
// hides nothing.
std::uint32_t TaskManager::FilterGuidelinesMessage(const Memvo::Message* message) {
    if (message == nullptr) {
        return 0;
    }
    const std::uint32_t id = message->info.trc.mMsgId;
    std::uint32_t bits = 0;
    if (mMainTask == TASK_BOOTUPCHECK) {
        bits |= 0x1000;
        if (message->mCardStatus == Memvo::STATUS_FILE_NOT_FOUND) {
            bits |= 0x8000;
        }
        // The first message 62 passes and sets the mark; the next one is hidden. With no other bit
        // in play the results are 0x1000 and then 0x3000.
        if (mWarningMsgShown) {
            bits |= 0x2000;
        } else if (id == 62) {
            mWarningMsgShown = true;
        }
    } else if (mMainTask != TASK_CHECKCARD) {
        // Message 49 is hidden only when it directly follows another 49; a different message
        // between them lets it show.
        if (id == 49 && mLastMessageId == 49) {
            bits |= 0x4;
        }
    }
    // Stored after the test above, which needs the id of the message before.
    mLastMessageId = id;
    return bits;
}

}  // namespace MemvoIface
