/*
 * Runs the save-flash checks a game makes before it loads or saves, as small state machines that
 * take one step per Update. Each task mounts the flash, shows a text and waits for an answer where
 * something stands in the way, then posts one done message and ends itself. Shared steps are free
 * functions, and the mount, format, status-text and space-check sub-tasks are single objects owned
 * by the core. A parent starts one, moves to a waiting substate and reads the sub-task's result
 * fields on its next step. Mount state lives in static REVDriver flags, so each task also tracks
 * whether it did the mounting.
 */
#include "save/memvocard/trc_tasks.h"

#include <algorithm>
#include <cstring>

#include "platform/nand/nand.h"
#include "save/memvocard/memvo_locale.h"
#include "save/memvocard/rev_interface.h"

namespace Memvo {

// Goes into the size of a banner that still has to be written, so it must be set before a space
// check runs for its block count to be right.
std::uint32_t gNumBannerIcons = 0;

// Clears the shared driver flags only if this task holds the mount. A second call does nothing,
// which lets PostDone call it on every path, including those that have unmounted already.
void Unmount(TaskTrc& task) {
    if (task.mMounted) {
        REVDriver::mMounted = false;
        REVDriver::mIsCardPresent = false;
        REVDriver::mWasCardPresent = true;
        task.mMounted = false;
    }
}

// Sub-task objects are reused and end in their final state, so both state fields go back to
// TS_START here; without that, a second start would end at once. Result and status are inputs as
// well as outputs: TaskShowCardStatusMsg chooses its text from them, while the mount overwrites
// them.
void StartSubTask(REVInterface& core, TaskTrc& sub, bool notify, TaskResult result, CardStatus status) {
    sub.mNotifyUser = notify;
    sub.mState = TS_START;
    sub.mSubstate = TS_START;
    sub.mTaskResult = result;
    sub.mCardStatus = status;
    core.Tasks().StartTask(&sub);
}

// The last step of a task. It unmounts first, then fills in the message, and ends the task last.
// It sets only the kind, result and status, so a caller with more to report adds it to the same
// message.
void PostDone(REVInterface& core, TaskTrc& task, LibMessage kind) {
    Unmount(task);
    core.TaskMsg().mMsg = kind;
    core.TaskMsg().mTaskResult = task.mTaskResult;
    core.TaskMsg().mCardStatus = task.mCardStatus;
    task.Parent()->EndTask(&task);
}

// The mount and card-status steps every guideline-check task starts with. On success the task goes
// to `mainState`; a task that gives up goes to TS_DONE (or remounts, when asked to, without a card).
void Prologue(REVInterface& core, TaskTrc& task, TaskState mainState, bool remountWithoutCard) {
    // Callers run this once per Update while they are in their mount state. mSubstate holds the
    // position: start the mount, hand its outcome to the status task, then act on that task's
    // verdict.
    TaskTrcMount& mount = core.mTaskTrcMount;
    TaskShowCardStatusMsg& status = core.mTaskShowCardStatusMsg;
    switch (task.mSubstate) {
        case TS_START:
            mount.mTrcTaskID = task.ID();
            StartSubTask(core, mount, false, RESULT_UNKNOWN, STATUS_UNKNOWN);
            task.mSubstate = TS_SHOW_CARD_STATUS_MSG;
            break;
        case TS_SHOW_CARD_STATUS_MSG:
            status.mTrcTaskID = task.ID();
            StartSubTask(core, status, false, mount.mTaskResult, mount.mCardStatus);
            task.mSubstate = TS_CHECK_RESULT;
            break;
        case TS_CHECK_RESULT:
            // Only this branch marks the flash as mounted by the task, and so makes the later
            // Unmount take effect.
            if (status.mTaskResult == RESULT_SUCCESS) {
                task.mTaskResult = status.mTaskResult;
                task.mCardStatus = status.mCardStatus;
                task.mMounted = true;
                task.mState = mainState;
                task.mSubstate = TS_START;
            } else if (status.mTaskResult == RESULT_FAILED) {
                // The status task's outcome is written back into the mount's fields because the
                // next step reads its input from there. The new status is thus shown without
                // mounting again.
                mount.mTaskResult = status.mTaskResult;
                mount.mCardStatus = status.mCardStatus;
                task.mSubstate = TS_SHOW_CARD_STATUS_MSG;
            } else {
                // Cancel and retry both land here. A retry is not repeated at this level: the task
                // finishes with RESULT_RETRY in its done message, and the game has to ask again.
                task.mMounted = false;
                task.mTaskResult = status.mTaskResult;
                task.mCardStatus = status.mCardStatus;
                task.mState = remountWithoutCard && status.mCardStatus == STATUS_NO_CARD ? TS_CHECK_REMOUNT : TS_DONE;
                task.mSubstate = TS_START;
            }
            break;
        default:
            break;
    }
}

// Takes two updates: the first starts a fresh mount, the second reads its status. Both outcomes
// end in TS_DONE, and mTaskResult stays as Prologue left it, so only the card status tells the
// game what the second mount found.
void Remount(REVInterface& core, TaskTrc& task) {
    TaskTrcMount& mount = core.mTaskTrcMount;
    if (task.mSubstate == TS_START) {
        Unmount(task);
        mount.mTrcTaskID = task.ID();
        StartSubTask(core, mount, false, RESULT_UNKNOWN, STATUS_UNKNOWN);
        task.mSubstate = TS_CHECK_CARD;
        return;
    }
    if (mount.mCardStatus == STATUS_OK) {
        // The task owns this new mount, so PostDone will release it. STATUS_CARD_CHANGED rather
        // than STATUS_OK tells the game that the card was absent at first and then turned up.
        task.mMounted = true;
        task.mCardStatus = STATUS_CARD_CHANGED;
    } else {
        task.mCardStatus = mount.mCardStatus;
    }
    task.mState = TS_DONE;
    task.mSubstate = TS_START;
}

// Fills the task message with a text and its answers. Each option number doubles as the string id
// of its label. The message's result and status fields are not touched here.
void PostTrcText(REVInterface& core, std::uint32_t textId, const char16_t* text,
                 std::initializer_list<std::uint32_t> options) {
    Message& message = core.TaskMsg();
    message.mMsg = LMSG_TRC;
    message.info.trc.mMsgId = textId;
    message.info.trc.mMsg = text;
    // The message is reused, so the count starts again from zero; otherwise the options of an
    // earlier question would stay in front of the new ones.
    message.info.trc.mNumOptions = 0;
    for (const std::uint32_t option : options) {
        // Options beyond kMaxTrcOptions are dropped, which keeps the write inside the fixed array.
        if (message.info.trc.mNumOptions == kMaxTrcOptions) {
            break;
        }
        message.info.trc.mOptions[message.info.trc.mNumOptions++] = {
            option, Locale::GetString(static_cast<int>(option), nullptr)};
    }
}

// Needs three updates: reset, mount, end. It sets the same driver flags that Unmount clears, but
// not the parent's mMounted; the parent does that itself once it has read the result.
void TaskTrcMount::Update(REVInterface& core) {
    switch (mState) {
        case TS_START:
            mTaskResult = RESULT_UNKNOWN;
            mCardStatus = STATUS_UNKNOWN;
            mState = TS_MOUNT;
            break;
        case TS_MOUNT:
            // Drops an answer left over from an earlier question, so that it can't be taken for
            // the reply to the next one.
            core.SetUserMsg(UMSG_NONE);
            REVDriver::mMounted = true;
            REVDriver::mIsCardPresent = true;
            mTaskResult = RESULT_SUCCESS;  // the flash is always there
            mCardStatus = STATUS_OK;
            mState = TS_DONE;
            break;
        default:
            Parent()->EndTask(this);
            break;
    }
}

// Ends on its first update and changes neither result nor status, so the status task reads back
// the values it passed in.
void TaskTrcFormat::Update(REVInterface&) {
    Parent()->EndTask(this);
}

// Turns a card status into a verdict: go on, retry or cancel. mTaskResult and mCardStatus must be
// set before it starts, which StartSubTask does.
void TaskShowCardStatusMsg::Update(REVInterface& core) {
    switch (mState) {
        case TS_START:
            // The user has already decided, so the result passes through with no further question.
            if (mTaskResult == RESULT_CANCELLED || mTaskResult == RESULT_RETRY) {
                mState = TS_DONE;
                break;
            }
            // Waiting is the default next state; the branches below that need no answer replace
            // it.
            mState = TS_WAIT_FOR_USER_REPLY;
            core.SetUserMsg(UMSG_NONE);
            // Too little space is no fault of the card, so the range of space statuses counts as
            // success here and is left to the caller to explain. The range test depends on the
            // order of the enum values.
            if (mCardStatus == STATUS_OK ||
                (mCardStatus >= STATUS_INSUFFICIENT_SYS_BLOCK && mCardStatus <= STATUS_INSUFFICIENT_HOME_FILE)) {
                mTaskResult = RESULT_SUCCESS;
                mState = TS_DONE;
            } else if (mCardStatus == STATUS_NO_CARD) {
                PostTrcText(core, LC_LOAD_ERROR, Locale::GetString(LC_LOAD_ERROR, "d", {0}),
                            {LC_RETRY, LC_CONTINUE_WITHOUT_SAVE});
            } else if (mCardStatus == STATUS_CARD_DAMAGED) {
                PostTrcText(core, LC_DAMAGED_NAND, Locale::GetString(LC_DAMAGED_NAND, nullptr),
                            {LC_RETRY, LC_CONTINUE_WITHOUT_SAVE});
            } else if (mCardStatus == STATUS_CARD_UNFORMATTED) {
                mState = TS_FORMAT;
            }
            break;
        case TS_WAIT_FOR_USER_REPLY:
            if (core.UserMsg() != UMSG_NONE) {
                // The task's id goes along because the reply is interpreted for the task that
                // asked, not for this helper.
                const std::uint32_t answer = REVInterface::ConvertUmsgToOption(core.UserMsg(), 0x5, mTrcTaskID);
                if (answer == IO_RETRY) {
                    mTaskResult = RESULT_RETRY;
                } else if (answer == IO_CONTINUE) {
                    mTaskResult = RESULT_CANCELLED;
                }
                mState = TS_DONE;
            }
            break;
        case TS_FORMAT:
            core.mTaskTrcFormat.mTrcTaskID = mTrcTaskID;
            StartSubTask(core, core.mTaskTrcFormat, true, mTaskResult, mCardStatus);
            mState = TS_FORMAT_WAIT_FOR_RESULT;
            break;
        case TS_FORMAT_WAIT_FOR_RESULT:
            mTaskResult = core.mTaskTrcFormat.mTaskResult;
            mCardStatus = core.mTaskTrcFormat.mCardStatus;
            mState = TS_DONE;
            break;
        default:
            Parent()->EndTask(this);
            break;
    }
}

// The used-space totals are zeroed here and not in TS_START. A second run without this reset would
// add to the first run's totals and make the need look too small.
void TaskTrcCheckSpace::Clear() {
    mFileInfo = FileInfo{};
    mFindResult = nullptr;
    mSectorSize = 16384;
    mBlocksFree = mBlocksUsed = mBlocksNeeded = 0;
    mFilesFree = mFilesUsed = mFilesNeeded = 0;
    mFileExists = false;
    mAreaAttempts = 0;
    TaskTrc::Clear();
}

// Works out how much more space is needed than the game's existing files already take, then asks
// the driver if it fits. RESULT_SUCCESS means only that the check ran; the answer itself is in
// mCardStatus.
void TaskTrcCheckSpace::Update(REVInterface& core) {
    switch (mState) {
        case TS_START:
            // For a save, the need follows from the file: one file, and its size plus 8 bytes
            // rounded up to 16384-byte blocks. 16376 bytes give 1 block, 16377 give 2. Other tasks
            // keep the needs their caller set. The 64-bit sum can't wrap for sizes near the 32-bit
            // limit.
            if (mTaskID == TID_TRC_SAVEFILE) {
                mFilesNeeded = 1;
                mBlocksNeeded = static_cast<std::uint32_t>(
                    (static_cast<std::uint64_t>(mFileInfo.fileByteSize) + 8 + 16383) / 16384);
            }
            mTaskResult = RESULT_UNKNOWN;
            mCardStatus = STATUS_UNKNOWN;
            mSectorSize = 16384;
            mAreaAttempts = 0;
            mState = TS_CHECK_CARD;
            break;
        case TS_CHECK_CARD: {
            int bytes = 0;
            int files = 0;
            (void)core.Driver()->GetOccupiedSpace(&bytes, &files);
            if (NANDGetAvailableArea(&mBlocksFree, &mFilesFree) != NAND_RESULT_OK) {
                // Asked again at the next steps; a flash that never answers fails the check instead of
                // having its callers start over without end.
                if (++mAreaAttempts < kAreaAttempts) {
                    break;
                }
                mTaskResult = RESULT_FAILED;
                mCardStatus = STATUS_FAILED;
                mState = TS_DONE;
                break;
            }
            // The search starts in the same update, as soon as the free area is known.
            mState = TS_FIND_FIRST;
            [[fallthrough]];
        }
        case TS_FIND_FIRST:
        case TS_FIND_NEXT:
            // The third argument is read from mState before the next line changes it, so the first
            // call begins a search and later ones continue it. Any status but STATUS_OK ends the
            // search and moves on to the sums.
            mFindResult = core.Find(0, mFileInfo.fileName, mState == TS_FIND_FIRST);
            mState = mFindResult->mCardStatus == STATUS_OK ? TS_FIND_FILE_RESULT : TS_CHECK_SPACE;
            break;
        case TS_FIND_FILE_RESULT:
            // The wanted name is null when the start-game task got one too long for its buffer,
            // and strcmp must not be given a null pointer.
            if (mFileInfo.fileName != nullptr && mFindResult->info.fileInfo.fileName != nullptr &&
                std::strcmp(mFindResult->info.fileInfo.fileName, mFileInfo.fileName) == 0) {
                mFileExists = true;
            }
            // With mNotifyUser set, the game is shown each file found and its answer decides
            // whether the file counts.
            if (mNotifyUser) {
                core.TaskMsg().mMsg = LMSG_IS_IT_YOUR_FILE;
                core.TaskMsg().mTaskResult = mFindResult->mTaskResult;
                core.TaskMsg().mCardStatus = mFindResult->mCardStatus;
                core.TaskMsg().info.fileInfo = mFindResult->info.fileInfo;
                // Cleared before waiting, so that the answer about the previous file isn't applied
                // to this one.
                core.SetUserMsg(UMSG_NONE);
                mState = TS_WAIT_FOR_USER_REPLY;
            } else {
                mState = mFileExists ? TS_UPDATE_SPACE_USED : TS_FIND_NEXT;
            }
            break;
        // Any message other than yes or no is ignored, and the task goes on waiting.
        case TS_WAIT_FOR_USER_REPLY:
            if (core.UserMsg() == UMSG_YES) {
                mState = TS_UPDATE_SPACE_USED;
            } else if (core.UserMsg() == UMSG_NO) {
                mState = TS_FIND_NEXT;
            }
            break;
        case TS_UPDATE_SPACE_USED:
            // Rounds up to whole blocks: 16384 bytes count as 1 block, 16385 as 2 and an empty
            // file as 0. A negative size is raised to 0 first, since the cast would otherwise make
            // it huge.
            mBlocksUsed += static_cast<std::uint32_t>(
                (static_cast<std::uint64_t>(std::max(mFindResult->info.fileInfo.fileSize, 0)) + 16383) / 16384);
            ++mFilesUsed;
            mState = TS_FIND_NEXT;
            break;
        case TS_CHECK_SPACE: {
            // Space already held by the game's files is taken off the need. Needing 3 blocks with
            // 1 in use leaves 2; with 5 in use it leaves 0, where a plain unsigned subtraction
            // would wrap.
            mBlocksNeeded = mBlocksNeeded > mBlocksUsed ? mBlocksNeeded - mBlocksUsed : 0;
            mFilesNeeded = mFilesNeeded > mFilesUsed ? mFilesNeeded - mFilesUsed : 0;
            NANDStatus banner{};
            // The banner adds one file and its blocks only if something still has to be written
            // and banner.bin isn't there. This comes after the subtraction, so the files in use
            // can't cancel out the banner's share.
            if ((mBlocksNeeded > 0 || mFilesNeeded > 0) &&
                NANDGetStatus("banner.bin", &banner) == NAND_RESULT_NOEXISTS) {
                ++mFilesNeeded;
                mBlocksNeeded += BannerBlocks(gNumBannerIcons);
            }
            bool sysBlocks = true, sysFiles = true, homeBlocks = true, homeFiles = true;
            if (core.Driver()->IsSufficientSpace(mBlocksNeeded, mFilesNeeded, &sysBlocks, &sysFiles, &homeBlocks,
                                                 &homeFiles)) {
                // If several limits are exceeded, the first in this order is the one reported:
                // system blocks, system files, home blocks, home files.
                mCardStatus = STATUS_OK;
            } else if (!sysBlocks) {
                mCardStatus = STATUS_INSUFFICIENT_SYS_BLOCK;
            } else if (!sysFiles) {
                mCardStatus = STATUS_INSUFFICIENT_SYS_FILE;
            } else if (!homeBlocks) {
                mCardStatus = STATUS_INSUFFICIENT_HOME_BLOCK;
            } else if (!homeFiles) {
                mCardStatus = STATUS_INSUFFICIENT_HOME_FILE;
            }
            mTaskResult = RESULT_SUCCESS;
            mState = TS_DONE;
            break;
        }
        default:
            Parent()->EndTask(this);
            break;
    }
}

void TaskTrcCardCheck::Clear() {
    mCardInfo = {};
    TaskTrc::Clear();
}

// One class does two jobs, told apart by the task id: asking whether the card exists, and reading
// its free space. The first goes straight from the mount steps to TS_DONE.
void TaskTrcCardCheck::Update(REVInterface& core) {
    const bool info = ID() == TID_TRC_GETCARDINFO;
    switch (mState) {
        case TS_START:
            mMounted = false;
            mTaskResult = RESULT_UNKNOWN;
            mCardStatus = STATUS_UNKNOWN;
            mState = TS_MOUNT;
            mSubstate = TS_START;
            // Called here as well as in TS_MOUNT so that the mount starts on the first update.
            // mState must be set before the call, because Prologue may replace it.
            Prologue(core, *this, info ? TS_GET_CARD_INFO : TS_DONE, true);
            break;
        case TS_MOUNT:
            Prologue(core, *this, info ? TS_GET_CARD_INFO : TS_DONE, true);
            break;
        case TS_CHECK_REMOUNT:
            Remount(core, *this);
            break;
        case TS_GET_CARD_INFO: {
            int bytes = 0;
            int files = 0;
            (void)core.Driver()->GetOccupiedSpace(&bytes, &files);
            std::uint32_t freeBlocks = 0;
            std::uint32_t freeFiles = 0;
            if (NANDGetAvailableArea(&freeBlocks, &freeFiles) == NAND_RESULT_OK) {
                mCardInfo.freeSpace = static_cast<int>(freeBlocks);
                mCardInfo.freeFiles = static_cast<int>(freeFiles);
                mCardStatus = STATUS_OK;
            }
            mState = TS_DONE;
            break;
        }
        default:
            PostDone(core, *this, info ? LMSG_TRC_GETCARDINFO_DONE : LMSG_TRC_CARDEXISTS_DONE);
            // Added after PostDone, which fills in only the fields common to all done messages.
            if (info) {
                core.TaskMsg().info.cardInfo.cardID = mCardInfo.cardID;
                core.TaskMsg().info.cardInfo.freeSpace = mCardInfo.freeSpace;
                core.TaskMsg().info.cardInfo.freeFiles = mCardInfo.freeFiles;
            }
            break;
    }
}

void TaskTrcStartGame::Clear() {
    mInfo = StartGameInfo{};
    mFileName[0] = 0;
    mNameFits = true;
    mSlotStatus = STATUS_UNKNOWN;
    TaskTrc::Clear();
}

// Mounts, checks space, unmounts, then shows the outcome. A retry at any point goes back to
// TS_START, which resets the result, the status and the mount mark.
void TaskTrcStartGame::Update(REVInterface& core) {
    // While the timer holds, no state changes, so the task later resumes at the same step.
    if (core.Timer().Holding()) {
        return;
    }
    TaskTrcMount& mount = core.mTaskTrcMount;
    TaskTrcCheckSpace& space = core.mTaskTrcCheckSpace;
    switch (mState) {
        case TS_START:
            mMounted = false;
            mTaskResult = RESULT_UNKNOWN;
            mCardStatus = STATUS_UNKNOWN;
            mState = TS_MOUNT;
            mSubstate = TS_START;
            break;
        case TS_MOUNT:
            if (mSubstate == TS_START) {
                Unmount(*this);
                mount.mTrcTaskID = ID();
                StartSubTask(core, mount, false, RESULT_UNKNOWN, STATUS_UNKNOWN);
                mSubstate = TS_CHECK_MOUNT_RESULT;
            } else if (mount.mTaskResult == RESULT_SUCCESS) {
                mMounted = true;
                mState = TS_CHECK_SPACE;
                mSubstate = TS_START;
            } else if (mount.mTaskResult == RESULT_RETRY) {
                mState = TS_START;
            } else if (mount.mTaskResult == RESULT_CANCELLED) {
                mTaskResult = mount.mTaskResult;
                mCardStatus = mount.mCardStatus;
                mState = TS_DONE;
            } else {
                mMounted = false;
                // A changed card is worth a new attempt from the start. Other failures keep their
                // status and skip the space check, going on to be shown to the user.
                if (mount.mCardStatus == STATUS_CARD_CHANGED) {
                    mState = TS_START;
                } else {
                    mCardStatus = mount.mCardStatus;
                    mState = TS_CHECK_NEXT_CARD;
                }
            }
            break;
        case TS_CHECK_SPACE:
            if (mSubstate == TS_START) {
                space.Init(true);
                space.mFileInfo = mInfo.fileInfo;
                // Points at the task's own copy of the name rather than the pointer in mInfo, or
                // at null if the name didn't fit.
                space.mFileInfo.fileName = mNameFits ? mFileName : nullptr;
                // Passing this task's id keeps the space check from working out the need from the
                // file size, so the two totals set below are used.
                space.mTaskID = ID();
                space.mBlocksNeeded = mInfo.totalBlocksNeeded;
                space.mFilesNeeded = mInfo.totalFilesNeeded;
                core.Tasks().StartTask(&space);
                mSubstate = TS_CHECK_SPACE_RESULT;
                break;
            }
            mCardStatus = space.mCardStatus;
            // Too little space also arrives here as a success, with the shortage in mCardStatus.
            // Only a check that couldn't be completed takes the failure branch.
            if (space.mTaskResult == RESULT_SUCCESS) {
                mState = TS_CHECK_NEXT_CARD;
            } else if (space.mTaskResult == RESULT_RETRY) {
                mState = TS_START;
            } else {
                mTaskResult = RESULT_FAILED;
                mState = TS_DONE;
            }
            mSubstate = TS_START;
            break;
        case TS_CHECK_NEXT_CARD:
            Unmount(*this);
            // Keeps the status that chooses the text. mCardStatus stays the same too, so after a
            // shortage the done message carries both the user's choice and the reason.
            mSlotStatus = mCardStatus;
            mState = TS_DISPLAY_RESULT;
            mSubstate = TS_START;
            break;
        case TS_DISPLAY_RESULT:
            DisplayResult(core);
            break;
        default:
            PostDone(core, *this, LMSG_TRC_STARTGAME_DONE);
            break;
    }
}

// Called once per update in TS_DISPLAY_RESULT. A shortage takes one update to pick the question,
// one to ask it, then as many as the user needs to answer. The block count is the space check's
// remaining need, so existing files are already taken off and a missing banner added.
void TaskTrcStartGame::DisplayResult(REVInterface& core) {
    const std::uint32_t blocks = ShownBlocks(core.mTaskTrcCheckSpace.mBlocksNeeded);
    const char16_t* const unit = Locale::GetString(blocks == 1 ? LC_BLOCK : LC_BLOCKS, nullptr);
    const FileInfo& file = mInfo.fileInfo;
    // Clears the old answer, posts the question and moves to the waiting substate. Without the
    // clearing, an earlier reply would answer the new question at once.
    const auto ask = [&](std::uint32_t text, const char16_t* shown, std::initializer_list<std::uint32_t> options) {
        core.SetUserMsg(UMSG_NONE);
        PostTrcText(core, text, shown, options);
        mSubstate = TS_WAIT_FOR_USER_REPLY;
    };
    switch (mSubstate) {
        case TS_START:
            switch (mSlotStatus) {
                case STATUS_OK:
                    mTaskResult = RESULT_SUCCESS;
                    mState = TS_DONE;
                    break;
                case STATUS_INSUFFICIENT_SYS_BLOCK:
                    mSubstate = TS_INSUFFICIENT_SYSTEM_BLOCK_ASK_USER;
                    break;
                case STATUS_INSUFFICIENT_SYS_FILE:
                    mSubstate = TS_INSUFFICIENT_SYSTEM_INODE_ASK_USER;
                    break;
                case STATUS_INSUFFICIENT_HOME_BLOCK:
                    mSubstate = TS_INSUFFICIENT_HOME_BLOCK_ASK_USER;
                    break;
                case STATUS_INSUFFICIENT_HOME_FILE:
                    mSubstate = TS_INSUFFICIENT_HOME_INODE_ASK_USER;
                    break;
                // Anything that is neither fine nor a lack of space goes to the shared status
                // task, which has the texts for a missing or damaged card.
                default:
                    core.mTaskShowCardStatusMsg.mTrcTaskID = ID();
                    StartSubTask(core, core.mTaskShowCardStatusMsg, false, mTaskResult, mSlotStatus);
                    mSubstate = TS_CHECK_RESULT;
                    break;
            }
            break;
        case TS_INSUFFICIENT_SYSTEM_BLOCK_ASK_USER:
            ask(LC_SAVE_SYSBLOCK, Locale::GetString(LC_SAVE_SYSBLOCK, "ds", {static_cast<int>(blocks), unit}),
                {LC_CONTINUE_WITHOUT_SAVE, LC_RETURN_TO_MENU});
            break;
        case TS_INSUFFICIENT_SYSTEM_INODE_ASK_USER:
            ask(LC_SAVE_SYSINODE, Locale::GetString(LC_SAVE_SYSINODE, "s", {file.gameTitle}),
                {LC_CONTINUE_WITHOUT_SAVE, LC_RETURN_TO_MENU});
            break;
        case TS_INSUFFICIENT_HOME_BLOCK_ASK_USER:
            ask(LC_BOOTUP_HOMEBLOCK_SINGLE_FILE_TYPE,
                Locale::GetString(LC_BOOTUP_HOMEBLOCK_SINGLE_FILE_TYPE, "ssds",
                                  {file.fileTypeName, file.deleteScreen, static_cast<int>(blocks), unit}),
                {LC_CONTINUE_WITHOUT_SAVE});
            break;
        case TS_INSUFFICIENT_HOME_INODE_ASK_USER:
            ask(LC_BOOTUP_HOMEINODE_SINGLE_FILE_TYPE,
                Locale::GetString(LC_BOOTUP_HOMEINODE_SINGLE_FILE_TYPE, "ss", {file.fileTypeName, file.deleteScreen}),
                {LC_CONTINUE_WITHOUT_SAVE});
            break;
        case TS_CHECK_RESULT: {
            const TaskShowCardStatusMsg& status = core.mTaskShowCardStatusMsg;
            if (status.mTaskResult == RESULT_RETRY) {
                mState = TS_START;
            } else if (status.mTaskResult == RESULT_FAILED) {
                // Goes through the choice above again with the new status, without another mount
                // or space check.
                mSlotStatus = status.mCardStatus;
                mSubstate = TS_START;
            } else if (status.mTaskResult == RESULT_SUCCESS) {
                // The flags are cleared directly because the task gave up its mount in
                // TS_CHECK_NEXT_CARD, so Unmount would do nothing. The whole check then starts
                // over.
                REVDriver::mMounted = false;
                REVDriver::mIsCardPresent = false;
                mTaskResult = status.mTaskResult;
                mCardStatus = status.mCardStatus;
                mState = TS_START;
            } else {
                mTaskResult = status.mTaskResult;
                mCardStatus = status.mCardStatus;
                mState = TS_DONE;
            }
            break;
        }
        case TS_WAIT_FOR_USER_REPLY:
            if (core.UserMsg() != UMSG_NONE) {
                const std::uint32_t answer = REVInterface::ConvertUmsgToOption(core.UserMsg(), 0x204, ID());
                if (answer == IO_CONTINUE) {
                    mTaskResult = RESULT_CANCELLED;
                } else if (answer == IO_MENU_SCREEN) {
                    // The answer is used up here, so it isn't still pending after the task ends.
                    core.SetUserMsg(UMSG_NONE);
                    mTaskResult = RESULT_MENU_SCREEN;
                }
                mState = TS_DONE;
            }
            break;
        default:
            break;
    }
}

void TaskTrcListFiles::Clear() {
    mFileInfo = FileInfo{};
    mPattern[0] = 0;
    mPatternFits = true;
    mNumFilesFound = 0;
    TaskTrc::Clear();
}

// Reports at most one file per update, because the task message holds a single entry. Three
// matching files take three updates, a fourth finds the end and a fifth posts the done message.
void TaskTrcListFiles::Update(REVInterface& core) {
    if (core.Timer().Holding()) {
        return;
    }
    switch (mState) {
        case TS_START:
            mMounted = false;
            mTaskResult = RESULT_UNKNOWN;
            mCardStatus = STATUS_UNKNOWN;
            mNumFilesFound = 0;
            mState = TS_MOUNT;
            mSubstate = TS_START;
            break;
        case TS_MOUNT:
            Prologue(core, *this, TS_FIND_FILE, false);
            if (mState == TS_FIND_FILE) {
                mTaskResult = RESULT_SUCCESS;
            }
            break;
        case TS_FIND_FILE: {
            // Prologue leaves mSubstate at TS_START, so the first pass begins a new search and
            // later passes continue it.
            const bool first = mSubstate != TS_FIND_NEXT;
            // A pattern that didn't fit is never searched for, since a cut-off one could match the
            // wrong files; the task then ends as if nothing had been found.
            const Message* found = mPatternFits ? core.Find(0, mPattern, first) : nullptr;
            if (found == nullptr || found->mCardStatus != STATUS_OK) {
                if (first) {
                    mCardStatus = STATUS_ENTRY_NOT_FOUND;
                }
                mState = TS_DONE;
                break;
            }
            ++mNumFilesFound;
            core.TaskMsg() = *found;
            mSubstate = TS_FIND_NEXT;
            break;
        }
        default:
            // Once the mount has succeeded, the final status depends only on the count and
            // replaces the one set during the search. If the mount steps gave up, their status is
            // kept.
            if (mTaskResult == RESULT_SUCCESS) {
                mCardStatus = mNumFilesFound > 0 ? STATUS_OK : STATUS_FILE_NOT_FOUND;
            }
            PostDone(core, *this, LMSG_TRC_LISTFILES_DONE);
            break;
    }
}

}  // namespace Memvo
