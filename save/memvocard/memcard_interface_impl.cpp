/*
 * Runs the game's memory card requests as asynchronous operations of the card library. A request
 * such as Save or Load stores its arguments in members, records the active task and starts a
 * library call. Update then fetches one message at a time and hands it to the handler of that
 * task, which answers it, starts the next read or write, or ends the task through Complete.
 * Complete reports to the task manager. The entry name, file header, file handle and subtask are
 * shared by the requests, so one operation must end before the next begins.
 */
#include "save/memvocard/memcard_interface_impl.h"

#include <cstring>
#include <new>

#include "save/memvocard/memvo_memory.h"
#include "save/memvocard/memvo_signature.h"
#include "save/memvocard/memvo_task_manager.h"
#include "save/memvocard/memvo_utils.h"

namespace MemvoIface {

MemcardInterface* gInstance = nullptr;

namespace {

// A copy of at most 12 characters, always terminated.
void CopyEntryName(char (&out)[kEntryNameChars + 1], const char* name) {
    std::size_t length = name != nullptr ? ::strnlen(name, kEntryNameChars) : 0;
    // A null name gives an empty text. The empty literal stands in for it because memcpy must not
    // get a null pointer, even for 0 bytes.
    std::memcpy(out, name != nullptr ? name : "", length);
    out[length] = 0;
}

// The part after the last '/' or '\\'; the whole text when there is none.
[[nodiscard]] const char* AfterPath(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const char* last = name;
    for (const char* c = name; *c != 0; ++c) {
        if (*c == '/' || *c == '\\') {
            // Moves past each separator, so "dir/save" gives "save" and a name that ends in a
            // separator gives an empty text.
            last = c + 1;
        }
    }
    return last;
}

[[nodiscard]] int UserDataSize(const SaveInfo& info) {
    // Added up in 64 bits so that large sizes cannot wrap. A total above 0x7FFF0000 becomes -1,
    // and anything else fits an int.
    const std::uint64_t size = std::uint64_t{kFileHeaderSize} + info.mHeaderSize + info.mBodySize;
    return size > 0x7FFF0000u ? -1 : static_cast<int>(size);
}

[[nodiscard]] TaskResult KnownResult(Memvo::TaskResult result) {
    // Relies on the order of the result codes: a value outside this range is reported as unknown.
    return result >= Memvo::RESULT_SUCCESS && result <= Memvo::RESULT_MENU_SCREEN ? result : Memvo::RESULT_UNKNOWN;
}

}  // namespace

void MemcardInterface::FindEntries(const char* pattern, const TitleInfo* title) {
    // A title of another type than TITLE_ALTERNATE is passed on as null.
    mImpl->TaskManagerFindEntries(pattern, title != nullptr && title->mTitleType == TITLE_ALTERNATE ? title : nullptr);
}

MemcardInterfaceImpl::MemcardInterfaceImpl(const Memvo::SystemInterface* system, IGameInterface* game,
                                           const GameInfo* info)
    : mIGame(game) {
    if (info != nullptr) {
        mGameInfo = *info;
        // The title comes from the caller and may fill its array, so the last character is forced
        // to zero.
        mGameInfo.mGameTitle[kGameTitleChars] = 0;
    }
    if (system != nullptr) {
        mISystem = *system;
    }
    mCardInfo = {CARD_UNKNOWN, STATUS_UNKNOWN, 0, 0};
    Memvo::gAllocator = mISystem.mAllocator;  // before the task manager, which it allocates
    if (void* memory = Memvo::AllocMem(sizeof(TaskManager), 0, "MemvoIface::TaskManager")) {
        mTaskManager = new (memory) TaskManager(this, game);
    }
    mIMemcard = Memvo::REVInterface::Create(mISystem);
    // Has to follow the creation of the library interface, because it reads the block size from
    // it; earlier it would store 0.
    SetActiveCard(REV_FLASHMEMORY_PORT);
}

MemcardInterfaceImpl::~MemcardInterfaceImpl() {
    if (mTaskManager != nullptr) {
        // The object was built with placement new in allocated memory, so its destructor is called
        // by hand and the memory returned with the size it was requested with.
        mTaskManager->~TaskManager();
        Memvo::FreeMemSize(mTaskManager, sizeof(TaskManager));
    }
    if (mIMemcard != nullptr) {
        (void)mIMemcard->Release();
    }
}

// ---- requests ----

void MemcardInterfaceImpl::BootupCheck(const BootupCheckParams* params) {
    std::uint32_t blocks = 0;
    std::uint32_t files = 0;
    const SaveInfo* firstInfo = nullptr;
    for (std::uint32_t i = 0; params != nullptr && params->mSaveReqs != nullptr && i < params->mNumSaveTypes; ++i) {
        const SaveReq* req = params->mSaveReqs[i];
        if (req == nullptr || req->mSaveInfo == nullptr) {
            continue;
        }
        // The type name comes from entry 0 alone; if that entry is null, later ones do not replace
        // it.
        if (i == 0) {
            firstInfo = req->mSaveInfo;
        }
        // A save type without any data adds nothing. The test is needed because CalcSaveSize
        // counts the file header too and could give blocks for an empty save. The sum is 64-bit,
        // so two sizes of 0x80000000 do not wrap to 0.
        if (req->mSaveInfo->mHeaderSize + std::uint64_t{req->mSaveInfo->mBodySize} != 0) {
            // Three saves of 2 blocks each add 6 blocks and 3 files.
            blocks += req->mNumSaves * CalcSaveSize(req->mSaveInfo, FORMAT_LAYER2);
            files += req->mNumSaves;
        }
    }
    CopyEntryName(mEntryName, params != nullptr ? params->mEntryNamePattern : nullptr);
    mStartGameInfo = Memvo::StartGameInfo{};
    // The pattern is not part of the request. It stays in mEntryName, and HandleBootup matches it
    // against each name the library asks about.
    mStartGameInfo.fileInfo.fileName = Memvo::FILENAME_ALL_FILES;
    mStartGameInfo.fileInfo.gameTitle = mGameInfo.mGameTitle;
    mStartGameInfo.fileInfo.deleteScreen = params != nullptr ? params->mDeleteScreen : nullptr;
    mStartGameInfo.fileInfo.fileTypeName = firstInfo != nullptr ? firstInfo->mTypeName : nullptr;
    mStartGameInfo.totalBlocksNeeded = blocks;
    mStartGameInfo.totalFilesNeeded = files;
    mEntryFound = false;
    mActiveTask = TASK_BOOTUPCHECK;
    mIMemcard->TrcStartGame(mStartGameInfo);
}

// Callers fill mEntryName first, because the request names its file through that member.
void MemcardInterfaceImpl::FillFileInfo(const SaveInfo& info) {
    mFileInfo = Memvo::FileInfo{};
    mFileInfo.fileName = mEntryName;
    mFileInfo.fileByteSize = UserDataSize(info);
    mFileInfo.gameTitle = mGameInfo.mGameTitle;
    mFileInfo.filePermission = info.mREVInfo.mFilePermission;
    mFileInfo.fileTypeName = info.mTypeName;
    mFileInfo.fileContentName = info.mContentName;
    mFileInfo.deleteScreen = info.mREVInfo.mDeleteScreen;
}

void MemcardInterfaceImpl::SaveCheck(const char* entryName, unsigned long numReqs, const SaveReq* const* reqs) {
    CopyEntryName(mEntryName, entryName);
    mBlocksNeeded = 0;
    mFilesNeeded = 0;
    for (unsigned long i = 0; reqs != nullptr && i < numReqs; ++i) {
        if (reqs[i] != nullptr && reqs[i]->mSaveInfo != nullptr) {
            // Requests without a description are skipped in the totals. CalcSaveSize clears the
            // shared block calculator each time, so the sums are kept here and not in the
            // calculator.
            mBlocksNeeded += reqs[i]->mNumSaves * CalcSaveSize(reqs[i]->mSaveInfo, FORMAT_LAYER2);
            mFilesNeeded += reqs[i]->mNumSaves;
        }
    }
    const SaveInfo empty;
    // The first request alone describes the file to the library; the others count only through the
    // totals. If the first is unusable, default values take its place.
    FillFileInfo(reqs != nullptr && numReqs > 0 && reqs[0] != nullptr && reqs[0]->mSaveInfo != nullptr
                     ? *reqs[0]->mSaveInfo
                     : empty);
    mActiveTask = TASK_SAVECHECK;
    mIMemcard->TrcSaveFile(mActiveCard, mFileInfo, Memvo::SAVETASK_CHECK, mBlocksNeeded, mFilesNeeded);
}

void MemcardInterfaceImpl::Save(const char* entryName, const char* header, const char* body, const SaveInfo* info) {
    const SaveInfo empty;
    const SaveInfo& save = info != nullptr ? *info : empty;
    CopyEntryName(mEntryName, entryName);
    // Only the pointers are kept. The bytes are signed below but written later, from HandleSave,
    // so the caller must keep them alive and unchanged until the save ends, or the signatures will
    // not match on loading.
    mSaveHeader = header;
    mSaveBody = body;
    FillFileInfo(save);
    Memvo::BlockCalculatorImp* calculator = mIMemcard->GetBlockCalculator();
    calculator->Clear();
    (void)calculator->SetFileInfo(mActiveCard, mFileInfo);
    mFileHeader = FileHeader{};
    mFileHeader.mFileHeaderVersion = kFileHeaderVersion;
    // Whole blocks, not the exact byte count: 3 blocks of 8192 bytes give 24576. CheckFileHeader
    // compares this with the size the card reports when the file is loaded.
    mFileHeader.mFileSize = calculator->GetResult() * static_cast<std::uint32_t>(mIMemcard->GetBlockSize(mActiveCard));
    mFileHeader.mUserHeaderSize = save.mHeaderSize;
    mFileHeader.mUserBodySize = save.mBodySize;
    mFileHeader.mUserHeaderSignature = _CalcSignature(header, header != nullptr ? save.mHeaderSize : 0);
    mFileHeader.mUserBodySignature = _CalcSignature(body, body != nullptr ? save.mBodySize : 0);
    // Comes after the other fields because it signs the first kSignedHeaderBytes of this same
    // header; a signed field changed later would make the header invalid.
    mFileHeader.mFileHeaderSignature = _CalcSignature(&mFileHeader, kSignedHeaderBytes);
    mActiveTask = TASK_SAVE;
    mIMemcard->TrcSaveFile(mActiveCard, mFileInfo, Memvo::SAVETASK_SAVE, 0, 0);
}

void MemcardInterfaceImpl::Load(const char* entryName, char* header, char* body, const char16_t* contentName,
                                const char16_t* typeName) {
    // The default format; LoadAlternate replaces it after this method returns.
    mDataFormat = FORMAT_LAYER2;
    CopyEntryName(mEntryName, entryName);
    mUserHeader = header;
    mUserBody = body;
    mFileHeader = FileHeader{};
    mFileInfo = Memvo::FileInfo{};
    mFileInfo.fileName = mEntryName;
    mFileInfo.gameTitle = mGameInfo.mGameTitle;
    mFileInfo.fileContentName = contentName;
    mFileInfo.fileTypeName = typeName;
    // Clears what an earlier load may have left. A stale cancel or read failure would make the
    // integrity check reject good data.
    mFileSize = 0;
    mTaskStatus = TASK_CONTINUE;
    mReadFailed = false;
    mActiveSubtask = SUBTASK_NONE;
    mActiveTask = TASK_LOAD;
    // The load has two stages. The card is mounted to look up the file's size, which the header
    // check needs, then unmounted; after that HandleLoad starts the real load with TrcLoadFile.
    mIMemcard->Mount(mActiveCard);
}

void MemcardInterfaceImpl::LoadAlternate(const char* entryName, char* header, char* body, const char16_t* contentName,
                                         const char16_t* typeName, const TitleInfo* title) {
    const bool path = title != nullptr && title->mNameType == NAME_PATH;
    Load(path ? AfterPath(entryName) : entryName, header, body, contentName, typeName);
    // Must come after Load, which sets FORMAT_LAYER2. That is early enough, as the format is first
    // read when HandleLoad gets a message from a later Update.
    mDataFormat = title != nullptr ? title->mDataFormat : FORMAT_LAYER2;
}

void MemcardInterfaceImpl::Delete(const char* entryName, const char16_t*) {
    CopyEntryName(mEntryName, entryName);
    mFileInfo = Memvo::FileInfo{};
    mFileInfo.fileName = mEntryName;
    mFileInfo.gameTitle = mGameInfo.mGameTitle;
    mActiveTask = TASK_DELETE;
    mActiveSubtask = SUBTASK_DELETE_SINGLE;
    mIMemcard->TrcDeleteFile(mActiveCard, mFileInfo);
}

void MemcardInterfaceImpl::FindEntries(const char* pattern) {
    CopyEntryName(mEntryName, pattern);
    mFileInfo = Memvo::FileInfo{};
    // Asks for all files; HandleFind does the matching against the pattern in mEntryName.
    mFileInfo.fileName = Memvo::FILENAME_ALL_FILES;
    mEntryFound = false;
    mEntryInfo = {nullptr, STATUS_ENTRY_CORRUPTED, 0, 0};
    // The game's list is emptied only when the search is the main task. A search run as a step of
    // another task, such as the boot check, leaves it as it is.
    if (mTaskManager->MainTask() == TASK_FINDENTRIES) {
        mIGame->ClearEntries();
    }
    mActiveTask = TASK_FINDENTRIES;
    mIMemcard->TrcListFiles(mActiveCard, mFileInfo);
}

void MemcardInterfaceImpl::FindEntriesAlternate(const char* pattern, const TitleInfo* title) {
    FindEntries(title != nullptr && title->mNameType == NAME_PATH ? AfterPath(pattern) : pattern);
}

void MemcardInterfaceImpl::CheckCard(CardId) {
    mCardInfo = {CARD_UNKNOWN, STATUS_UNKNOWN, 0, 0};
    mActiveTask = TASK_CHECKCARD;
    mIMemcard->TrcGetCardInfo(mActiveCard);
}

void MemcardInterfaceImpl::SetActiveCard(CardId) {
    // The requested card is ignored: the block size is that of mActiveCard. HandleFind uses it to
    // turn file sizes into blocks.
    mBlockSize = mIMemcard != nullptr ? static_cast<std::uint32_t>(mIMemcard->GetBlockSize(mActiveCard)) : 0;
}

void MemcardInterfaceImpl::SetAutosave(AutosaveState state, unsigned long numReqs, const SaveReq* const* reqs,
                                       const char* entryName, CardId) {
    if (state == AUTOSAVE_ENABLE) {
        // Set before the check has succeeded, so HandleCardStatus already applies its autosave
        // hiding during the check. HandleAutosave takes it back on failure.
        mAutosaveEnabled = true;
        if (numReqs == 0) {
            // With no save requests there is no space to check, so the presence of the card is
            // enough.
            mIMemcard->TrcCardExists(mAutosaveCard);
        } else {
            SaveCheck(entryName != nullptr ? entryName : "", numReqs, reqs);
        }
        // Must follow SaveCheck, which sets TASK_SAVECHECK. Left that way, the final message would
        // go to HandleSave and end as an ordinary save check, without an autosave state.
        mActiveTask = TASK_SETAUTOSAVE;
        return;
    }
    mAutosaveEnabled = false;
    AutosaveState done = AUTOSAVE_DISABLE;
    // Switching off needs no card access and completes within this call. The state is a local
    // variable, so its address is good only until CompleteTask returns.
    mTaskManager->CompleteTask(Memvo::RESULT_SUCCESS, STATUS_OK, &done);
}

void MemcardInterfaceImpl::MessageDone(MessageChoices choice) {
    mUserChoice = choice;
    // The sum relies on CHOICE_OPTION1 being 1 and on both sets of options running in step: the
    // third option gives UMSG_OPTION1 + 2. A choice outside the four options is sent as UMSG_NONE.
    const Memvo::UserMessage message = choice >= CHOICE_OPTION1 && choice <= CHOICE_OPTION4
                                           ? static_cast<Memvo::UserMessage>(int{Memvo::UMSG_OPTION1} + int{choice} - 1)
                                           : Memvo::UMSG_NONE;
    mIMemcard->SendMessage(message, 0);
}

void MemcardInterfaceImpl::SetMessage(MessageState state, unsigned long mask) {
    const auto bits = static_cast<std::uint32_t>(mask);
    // The given bits end up in one mask at most: hiding removes them from the forced set, forcing
    // removes them from the hidden set, and any other state clears them from both.
    if (state == MESSAGE_HIDE) {
        mHiddenMessages |= bits;
        mForceMessages &= ~bits;
    } else if (state == MESSAGE_FORCE) {
        mForceMessages |= bits;
        mHiddenMessages &= ~bits;
    } else {
        mHiddenMessages &= ~bits;
        mForceMessages &= ~bits;
    }
}

std::uint32_t MemcardInterfaceImpl::CalcSaveSize(const SaveInfo* info, DataFormat) {
    // Null gives 0 blocks. The format argument has no effect on the result.
    if (info == nullptr || mIMemcard == nullptr) {
        return 0;
    }
    Memvo::FileInfo request;
    request.fileName = "!";
    request.fileByteSize = UserDataSize(*info);
    request.gameTitle = mGameInfo.mGameTitle;
    request.filePermission = info->mREVInfo.mFilePermission;
    request.fileTypeName = info->mTypeName;
    request.fileContentName = info->mContentName;
    Memvo::BlockCalculatorImp* calculator = mIMemcard->GetBlockCalculator();
    // The calculator is shared with Save and may still hold an earlier file, so it is cleared
    // before each use.
    calculator->Clear();
    (void)calculator->SetFileInfo(mActiveCard, request);
    return calculator->GetResult();
}

void MemcardInterfaceImpl::TaskManagerFindEntries(const char* pattern, const TitleInfo* title) {
    mTaskManager->FindEntries(pattern, title);
}

// ---- messages ----

MemcardTask MemcardInterfaceImpl::Update(unsigned long time) {
    // Without an active task no message is fetched, so one that is waiting stays with the library.
    if (mActiveTask == TASK_NONE || mIMemcard == nullptr) {
        return TASK_NONE;
    }
    const Memvo::Message* waiting = mIMemcard->GetMessage(static_cast<int>(time));
    if (waiting != nullptr) {
        // The handlers call back into the library while they are still reading the message, so
        // they work on a copy and not through the pointer from GetMessage.
        const Memvo::Message message = *waiting;
        switch (mActiveTask) {
            case TASK_CHECKCARD:
                HandleCheckCard(message);
                break;
            case TASK_BOOTUPCHECK:
                HandleBootup(message);
                break;
            case TASK_SAVECHECK:
            case TASK_SAVE:
                HandleSave(message);
                break;
            case TASK_LOAD:
                HandleLoad(message);
                break;
            case TASK_DELETE:
                HandleDelete(message);
                break;
            case TASK_FINDENTRIES:
                HandleFind(message);
                break;
            case TASK_SETAUTOSAVE:
                HandleAutosave(message);
                break;
            default:
                break;
        }
    }
    // The active task is read again after the handler ran: a finished task shows as TASK_NONE, or
    // as the next task if completion started one. A card check made while monitoring is reported
    // as TASK_MONITOR.
    return mMonitorState == MONITOR_ON && mActiveTask == TASK_CHECKCARD ? TASK_MONITOR : mActiveTask;
}

void MemcardInterfaceImpl::Complete(Memvo::TaskResult result, Memvo::CardStatus status, void* data,
                                    bool autosaveCheck) {
    mIsResettable = true;
    // Cleared before the task manager is told, so that a request started from within CompleteTask
    // keeps its own active task; clearing it afterwards would drop that request's messages.
    mActiveTask = TASK_NONE;
    if (mMessageShowing) {
        mIGame->ClearMessage();
        mMessageShowing = false;
    }
    mIMemcard->SendMessage(Memvo::UMSG_NONE, 0);
    mTaskManager->CompleteTask(KnownResult(result), TranslateStatus(status), data);
    // Comes after the result has been reported. If the card is gone while autosave is on, autosave
    // is switched off and the game is told. The test uses the library's own status, not the
    // translated one.
    if (autosaveCheck && mAutosaveEnabled &&
        (status == Memvo::STATUS_NO_CARD || status == Memvo::STATUS_CARD_CHANGED ||
         status == Memvo::STATUS_CARD_REMOVED)) {
        mAutosaveEnabled = false;
        mIMemcard->ResetAutosaveCardDetection();
        // Returns the bit that HandleCardStatus adds during autosave to its default, neither
        // hidden nor forced.
        mHiddenMessages &= ~0x100u;
        mForceMessages &= ~0x100u;
        mIGame->CardRemoved();
    }
}

void MemcardInterfaceImpl::HandleCardStatus(const Memvo::Message& message) {
    // The set of hidden messages is built in order: the game's choice, the autosave bit, then the
    // task manager's filter. Forced bits are taken out last, so forcing wins: with autosave on and
    // 0x100 forced, that bit ends up 0 and the message is shown.
    std::uint32_t hide = mHiddenMessages | (mAutosaveEnabled ? 0x100u : 0u);
    hide |= mTaskManager->FilterGuidelinesMessage(&message);
    hide &= ~mForceMessages;
    const MessageHiding hiding = HidingOf(message.info.trc.mMsgId);
    // A hidden message still needs a reply, so its preset answer is sent at once and the game sees
    // nothing. A message whose bit is 0 cannot be hidden.
    if (hiding.mBit != 0 && (hide & hiding.mBit) != 0) {
        mIMemcard->SendMessage(hiding.mAnswer, 0);
        return;
    }
    mUserChoice = CHOICE_NONE;
    const char16_t* options[Memvo::kMaxTrcOptions] = {};
    // The count is limited to the size of the options array, which the loop below would otherwise
    // overrun.
    const std::uint32_t count = message.info.trc.mNumOptions < Memvo::kMaxTrcOptions
                                    ? message.info.trc.mNumOptions
                                    : static_cast<std::uint32_t>(Memvo::kMaxTrcOptions);
    for (std::uint32_t i = 0; i < count; ++i) {
        options[i] = message.info.trc.mOptions[i].mMsg;
    }
    // The old message is taken down before the new one goes up, so the game has one at a time;
    // Complete removes the last.
    if (mMessageShowing) {
        mIGame->ClearMessage();
        mMessageShowing = false;
    }
    mIMemcard->SendMessage(Memvo::UMSG_NONE, 0);
    mIGame->ShowMessage(message.info.trc.mMsg, count, options);
    mMessageShowing = true;
}

void MemcardInterfaceImpl::HandleBootup(const Memvo::Message& message) {
    switch (message.mMsg) {
        case Memvo::LMSG_TRC:
            mIsResettable = true;
            HandleCardStatus(message);
            break;
        case Memvo::LMSG_IS_IT_YOUR_FILE: {
            const char* name = message.info.fileInfo.fileName;
            const bool mine = name != nullptr && MemvoUtils::Wildcard(name, mEntryName);
            // One match is enough: later names that do not match leave the flag set.
            mEntryFound = mEntryFound || mine;
            mIMemcard->SendMessage(mine ? Memvo::UMSG_YES : Memvo::UMSG_NO, 0);
            break;
        }
        case Memvo::LMSG_TRC_STARTGAME_DONE: {
            // The number of blocks is filled in only when the check ended with an exit to the card
            // manager; otherwise it is 0. The record is local, so its address is good only during
            // Complete.
            BootupCheckResults results{
                REV_FLASHMEMORY_PORT, mEntryFound,
                message.mCardStatus == Memvo::STATUS_EXIT_TO_CARD_MANAGER ? mStartGameInfo.totalBlocksNeeded : 0};
            Complete(message.mTaskResult, message.mCardStatus, &results);
            break;
        }
        default:
            break;
    }
}

void MemcardInterfaceImpl::HandleSave(const Memvo::Message& message) {
    using Memvo::UMSG_WRITE_COMPLETE;
    // Picks the next part after each finished write: file header, user header, user body, then
    // completion. An empty or null part is skipped. With a header of 0 bytes and a body of 100,
    // the body follows the file header directly, and the write after that reports completion.
    const auto writeNext = [&] {
        const std::uint32_t headerSize = mFileHeader.mUserHeaderSize;
        const std::uint32_t bodySize = mFileHeader.mUserBodySize;
        if (mActiveSubtask == SUBTASK_WRITE_FILE_HEADER && headerSize != 0 && mSaveHeader != nullptr) {
            mActiveSubtask = SUBTASK_WRITE_USER_HEADER;
            mIMemcard->Write(mFilehandle, mSaveHeader, static_cast<int>(headerSize));
        } else if (mActiveSubtask != SUBTASK_WRITE_USER_BODY && bodySize != 0 && mSaveBody != nullptr) {
            mActiveSubtask = SUBTASK_WRITE_USER_BODY;
            mIMemcard->Write(mFilehandle, mSaveBody, static_cast<int>(bodySize));
        } else {
            mActiveSubtask = SUBTASK_NONE;
            mIMemcard->SendMessage(UMSG_WRITE_COMPLETE, 0);
            mFilehandle = nullptr;
        }
    };
    switch (message.mMsg) {
        case Memvo::LMSG_TRC:
            // While message 27 is the latest, mIsResettable is false; another message or the end
            // of the task makes it true again.
            mIsResettable = message.info.trc.mMsgId != 27;
            // HandleCardStatus returns early for a hidden message and would leave the previous one
            // on screen, so it is removed here first. Message 27 does not do this, and the old
            // message stays until a new one replaces it.
            if (message.info.trc.mMsgId != 27 && mMessageShowing) {
                mIGame->ClearMessage();
                mMessageShowing = false;
                mIMemcard->SendMessage(Memvo::UMSG_NONE, 0);
            }
            HandleCardStatus(message);
            break;
        case Memvo::LMSG_OPEN_FILE_DONE:
            mFilehandle = message.info.openResult.fileHandle;
            break;
        case Memvo::LMSG_WRITE_READY:
            // The file header goes first because loading reads it first to learn the sizes of the
            // other two parts. Setting the subtask tells writeNext where the sequence stands.
            mActiveSubtask = SUBTASK_WRITE_FILE_HEADER;
            mIMemcard->Write(mFilehandle, &mFileHeader, static_cast<int>(kFileHeaderSize));
            break;
        case Memvo::LMSG_WRITE_DONE:
            if (message.mTaskResult != Memvo::RESULT_SUCCESS) {
                // The core sees the failed write and ends the save failed; nothing more is written.
                mActiveSubtask = SUBTASK_NONE;
                mFilehandle = nullptr;
                break;
            }
            writeNext();
            break;
        // A check and a real save both finish here, and the name handed on is the shared
        // mEntryName.
        case Memvo::LMSG_TRC_SAVECHECK_DONE:
        case Memvo::LMSG_TRC_SAVEFILE_DONE:
            Complete(message.mTaskResult, message.mCardStatus, mEntryName);
            break;
        default:
            break;
    }
}

bool CheckFileHeader(const FileHeader& header, std::uint32_t fileSize) {
    // The recorded size must equal the file's size on the card, so a cut or extended file fails
    // even when its header is intact.
    if (header.mFileHeaderVersion != kFileHeaderVersion || header.mFileSize != fileSize ||
        header.mFileHeaderSignature != _CalcSignature(&header, kSignedHeaderBytes)) {
        return false;
    }
    // The parts must lie inside the file's user data (the flash's own header takes 8 bytes).
    const std::uint64_t parts = std::uint64_t{kFileHeaderSize} + header.mUserHeaderSize + header.mUserBodySize;
    // Summed in 64 bits: sizes of 0xFFFFFF00 and 0x200 would wrap to 0x100 in 32 bits and seem to
    // fit.
    return parts + Memvo::kFileHeaderSize <= fileSize;
}

bool MemcardInterfaceImpl::HeaderValid() const {
    // If the file was not found, mFileSize is 0 and the check fails, as the headers alone need
    // more than that.
    return CheckFileHeader(mFileHeader, mFileSize);
}

void MemcardInterfaceImpl::EndRead() {
    // Reached when all wanted parts are read, but also after a cancel, an invalid header or a
    // failed seek. It passes no verdict on the data; that is given at LMSG_CHECK_DATA_INTEGRITY.
    mActiveSubtask = SUBTASK_NONE;
    mIMemcard->SendMessage(Memvo::UMSG_READ_COMPLETE, 0);
    mFilehandle = nullptr;
}

void MemcardInterfaceImpl::ReadBodyOrEnd() {
    // The file position must already be at the body, either because the user header was just read
    // or because a seek went past it.
    if (mFileHeader.mUserBodySize != 0 && mUserBody != nullptr) {
        mActiveSubtask = SUBTASK_READ_USER_BODY;
        mIMemcard->Read(mFilehandle, mUserBody, static_cast<int>(mFileHeader.mUserBodySize));
    } else {
        EndRead();
    }
}

void MemcardInterfaceImpl::HandleLoad(const Memvo::Message& message) {
    const bool ok = message.mTaskResult == Memvo::RESULT_SUCCESS;
    switch (message.mMsg) {
        case Memvo::LMSG_TRC:
            mIsResettable = message.info.trc.mMsgId != 37;
            HandleCardStatus(message);
            break;
        case Memvo::LMSG_MOUNT_DONE:
            if (ok) {
                mIMemcard->FindFile(mActiveCard, nullptr, mEntryName);
            } else {
                // A failed mount does not end the task. The load goes on to TrcLoadFile with size
                // 0, and the outcome arrives with LMSG_TRC_LOADFILE_DONE.
                mFileSize = 0;
                mIMemcard->Unmount(mActiveCard);
            }
            break;
        case Memvo::LMSG_FILE_INFO:
            // A negative size counts as 0.
            mFileSize =
                static_cast<std::uint32_t>(message.info.fileInfo.fileSize > 0 ? message.info.fileInfo.fileSize : 0);
            break;
        case Memvo::LMSG_FIND_FILE_DONE:
            mIMemcard->Unmount(mActiveCard);
            break;
        case Memvo::LMSG_UNMOUNT_DONE:
            // The second stage starts once the lookup has let go of the card.
            mIMemcard->TrcLoadFile(mActiveCard, mFileInfo);
            break;
        case Memvo::LMSG_OPEN_FILE_DONE:
            mFilehandle = message.info.openResult.fileHandle;
            break;
        case Memvo::LMSG_READ_READY:
            // Files in the layered format begin with a file header that gives the part sizes. In
            // other formats the whole file is read as one body.
            if (mDataFormat == FORMAT_LAYER2) {
                mActiveSubtask = SUBTASK_READ_FILE_HEADER;
                mIMemcard->Read(mFilehandle, &mFileHeader, static_cast<int>(kFileHeaderSize));
                break;
            }
            // Without a buffer from the caller, the game is asked for one now that the size is
            // known. A buffer passed to Load must hold mFileSize bytes, since that many are read.
            if (mUserBody == nullptr) {
                char* header = nullptr;
                mTaskStatus = mIGame->LoadReady(mEntryName, 0, mFileSize, header, mUserBody);
                if (mTaskStatus == TASK_CANCEL) {
                    EndRead();
                    break;
                }
            }
            mActiveSubtask = SUBTASK_READ_USER_BODY;
            mIMemcard->Read(mFilehandle, mUserBody, static_cast<int>(mFileSize));
            break;
        case Memvo::LMSG_READ_DONE:
            if (!ok) {
                // The core carries the failed read's status on; the data is not whole.
                mReadFailed = true;
                mActiveSubtask = SUBTASK_NONE;
                mFilehandle = nullptr;
                break;
            }
            if (mActiveSubtask == SUBTASK_READ_FILE_HEADER) {
                // Nothing more is read after a bad header, because its sizes cannot be relied on.
                // The integrity check tests the header again and answers that the data is corrupt.
                if (!HeaderValid()) {
                    EndRead();
                    break;
                }
                // The game is asked only when it gave neither buffer. If it gave one, just that
                // part is loaded.
                if (mUserHeader == nullptr && mUserBody == nullptr) {
                    mTaskStatus = mIGame->LoadReady(mEntryName, mFileHeader.mUserHeaderSize, mFileHeader.mUserBodySize,
                                                    mUserHeader, mUserBody);
                    if (mTaskStatus == TASK_CANCEL) {
                        EndRead();
                        break;
                    }
                }
                if (mFileHeader.mUserHeaderSize != 0 && mUserHeader != nullptr) {
                    mActiveSubtask = SUBTASK_READ_USER_HEADER;
                    mIMemcard->Read(mFilehandle, mUserHeader, static_cast<int>(mFileHeader.mUserHeaderSize));
                } else if (mFileHeader.mUserBodySize != 0 && mUserBody != nullptr) {
                    mActiveSubtask = SUBTASK_READ_USER_BODY;
                    // The body is wanted without the user header, so the position moves over it: a
                    // 64-byte header means 64 bytes forward from the end of the file header. With
                    // a header of 0 bytes this is a seek of 0, and the body is still read from
                    // LMSG_SEEK_DONE.
                    mIMemcard->Seek(mFilehandle, static_cast<int>(mFileHeader.mUserHeaderSize), Memvo::SF_CUR);
                } else {
                    EndRead();
                }
            } else if (mActiveSubtask == SUBTASK_READ_USER_HEADER) {
                ReadBodyOrEnd();
            } else {
                EndRead();
            }
            break;
        case Memvo::LMSG_SEEK_DONE:
            if (ok) {
                ReadBodyOrEnd();
            } else {
                // Unlike a failed read, a failed seek also ends the read phase here. The flag
                // makes the integrity check reject the data.
                mReadFailed = true;
                EndRead();
            }
            break;
        case Memvo::LMSG_CHECK_DATA_INTEGRITY: {
            bool intact = false;
            // A cancelled load is answered as corrupt too, as its buffers were not filled.
            if (mTaskStatus == TASK_CANCEL || mReadFailed) {
                intact = false;
            } else if (mDataFormat == FORMAT_LAYER2) {
                intact = HeaderValid();
                // Parts that were empty or had no buffer are not checked, so a load of the body
                // alone can pass without its user header.
                if (intact && mFileHeader.mUserHeaderSize != 0 && mUserHeader != nullptr) {
                    intact =
                        _CalcSignature(mUserHeader, mFileHeader.mUserHeaderSize) == mFileHeader.mUserHeaderSignature;
                }
                if (intact && mFileHeader.mUserBodySize != 0 && mUserBody != nullptr) {
                    intact = _CalcSignature(mUserBody, mFileHeader.mUserBodySize) == mFileHeader.mUserBodySignature;
                }
            } else {
                // Other formats carry no signature known here, so the game judges the data itself.
                intact = mIGame->CheckLoadedData(mUserBody) == DATA_OK;
            }
            mIMemcard->SendMessage(intact ? Memvo::UMSG_DATA_OK : Memvo::UMSG_DATA_CORRUPT, 0);
            break;
        }
        case Memvo::LMSG_TRC_LOADFILE_DONE:
            Complete(message.mTaskResult, message.mCardStatus, mEntryName);
            break;
        default:
            break;
    }
}

void MemcardInterfaceImpl::HandleFind(const Memvo::Message& message) {
    switch (message.mMsg) {
        case Memvo::LMSG_TRC:
            mIsResettable = true;
            HandleCardStatus(message);
            break;
        case Memvo::LMSG_FILE_INFO: {
            const char* name = message.info.fileInfo.fileName;
            // The library lists all files; those that do not match the pattern are dropped without
            // a word to the game.
            if (name == nullptr || !MemvoUtils::Wildcard(name, mEntryName)) {
                break;
            }
            mEntryFound = true;
            const std::int64_t size = message.info.fileInfo.fileSize;
            // Signed, because a file shorter than its offset and header gives a negative value;
            // that is reported as 0 bytes below.
            const std::int64_t userData =
                size - static_cast<std::int64_t>(message.info.fileInfo.userDataOffset) - kFileHeaderSize;
            // A block size of 0, as stored when there was no library interface, is replaced by 1
            // to avoid dividing by zero.
            const std::uint64_t blockSize = mBlockSize != 0 ? mBlockSize : 1;
            const std::uint64_t blocks = size > 0 ? (static_cast<std::uint64_t>(size) + blockSize - 1) / blockSize : 0;
            mEntryInfo.mName = name;
            mEntryInfo.mStatus = size <= 0 && userData < 0 ? STATUS_ENTRY_CORRUPTED : STATUS_OK;
            // Both steps round up, with eight card blocks to one entry block. With blocks of 8192
            // bytes, a file of 100000 bytes takes 13 blocks and so 2 entry blocks.
            mEntryInfo.mEntryBlocks = static_cast<std::uint32_t>((blocks + 7) / 8);
            mEntryInfo.mUserDataSize = static_cast<std::uint32_t>(userData > 0 ? userData : 0);
            // During the boot check the task manager notes which saves to load, and the game gets
            // no FoundEntry call.
            if (mTaskManager->MainTask() == TASK_BOOTUPCHECK) {
                mTaskManager->MarkLoadEntries(name);
            } else {
                // The same record is filled again for the next file, so the game must copy what it
                // wants to keep.
                mIGame->FoundEntry(&mEntryInfo);
            }
            break;
        }
        case Memvo::LMSG_TRC_LISTFILES_DONE: {
            Memvo::CardStatus status = message.mCardStatus;
            // A listing that succeeds without a match becomes "entry not found"; a failed one
            // keeps its own status.
            if (message.mTaskResult == Memvo::RESULT_SUCCESS) {
                status = mEntryFound ? Memvo::STATUS_OK : Memvo::STATUS_ENTRY_NOT_FOUND;
            }
            Complete(message.mTaskResult, status, nullptr);
            break;
        }
        default:
            break;
    }
}

void MemcardInterfaceImpl::HandleAutosave(const Memvo::Message& message) {
    switch (message.mMsg) {
        case Memvo::LMSG_TRC:
            mIsResettable = true;
            HandleCardStatus(message);
            break;
        // SetAutosave starts one of two checks, depending on whether there were save requests, and
        // both end here.
        case Memvo::LMSG_TRC_CARDEXISTS_DONE:
        case Memvo::LMSG_TRC_SAVECHECK_DONE: {
            AutosaveState state = AUTOSAVE_ENABLE;
            // The card status decides, not the task result: with any other status autosave goes
            // off again and the game is handed the disabled state.
            if (message.mCardStatus == Memvo::STATUS_OK) {
                // The last argument skips the test for a removed card in Complete, because the
                // autosave state is settled here and goes out with the result.
                Complete(Memvo::RESULT_SUCCESS, Memvo::STATUS_OK, &state, false);
            } else {
                mAutosaveEnabled = false;
                state = AUTOSAVE_DISABLE;
                Complete(message.mTaskResult, message.mCardStatus, &state, false);
            }
            break;
        }
        default:
            break;
    }
}

void MemcardInterfaceImpl::HandleCheckCard(const Memvo::Message& message) {
    switch (message.mMsg) {
        case Memvo::LMSG_TRC:
            mIsResettable = true;
            HandleCardStatus(message);
            break;
        case Memvo::LMSG_TRC_GETCARDINFO_DONE:
            // Kept in a member, so the details stay readable after Complete returns, until the
            // next card check resets them.
            mCardInfo = {REV_FLASHMEMORY_PORT, TranslateStatus(message.mCardStatus),
                         static_cast<std::uint32_t>(message.info.cardInfo.freeSpace),
                         static_cast<std::uint32_t>(message.info.cardInfo.freeFiles)};
            Complete(message.mTaskResult, message.mCardStatus, &mCardInfo);
            break;
        default:
            break;
    }
}

void MemcardInterfaceImpl::HandleDelete(const Memvo::Message& message) {
    switch (message.mMsg) {
        case Memvo::LMSG_TRC:
            // As in loading, message 37 blocks a reset until another message arrives or the task
            // ends.
            mIsResettable = message.info.trc.mMsgId != 37;
            HandleCardStatus(message);
            break;
        case Memvo::LMSG_TRC_DELETEFILE_DONE:
            Complete(message.mTaskResult, message.mCardStatus, mEntryName);
            break;
        default:
            break;
    }
}

}  // namespace MemvoIface
