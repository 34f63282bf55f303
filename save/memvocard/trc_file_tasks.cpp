/*
 * Runs the player-facing load, save and delete of one file as state machines that do one short
 * step per Update. mState names the phase; mSubstate tells its first step, which posts a question
 * or a busy text or starts a helper task, from the later ones, which read the answer or do the
 * work. Each run mounts through Prologue, works on the file, asks the player about a failure and
 * ends in the default branch, which posts the done message. mTaskResult and mCardStatus gather the
 * outcome on the way. A step can leave only one message, which is why phases are split so finely.
 */
#include "save/memvocard/trc_file_tasks.h"

#include <initializer_list>

#include "save/memvocard/memvo_locale.h"
#include "save/memvocard/rev_interface.h"
#include "save/memvocard/trc_tasks.h"

namespace Memvo {

namespace {

// The answer masks of the questions: retry or continue; continue or delete; continue or the menu
// screen; no or yes.
constexpr std::uint32_t kRetryMask = IO_RETRY | IO_CONTINUE;
// ConvertUmsgToOption counts the bits of a mask from the lowest, so the labels given to Ask have
// to stand in that same order. With this mask UMSG_OPTION2 picks the higher of the two bits, and
// the label in second place is the one for deleting.
constexpr std::uint32_t kDeleteMask = IO_CONTINUE | IO_DELETE;
constexpr std::uint32_t kMenuMask = IO_CONTINUE | IO_MENU_SCREEN;
constexpr std::uint32_t kYesNoMask = IO_NO | IO_YES;

constexpr char16_t kNoTypeName[] = {8, 0};  // shown where a file has no type name

// Resetting the sub-state makes the new phase begin with its first step. Setting mState alone
// would carry a waiting sub-state over, and the phase would look for an answer to a question it
// never posted.
void Go(TaskTrc& task, TaskState state) {
    task.mState = state;
    task.mSubstate = TS_START;
}

// Posts a question and waits for the answer in the sub-state TS_WAIT_FOR_USER_REPLY.
void Ask(REVInterface& core, TaskTrc& task, std::uint32_t textId, const char16_t* text,
         std::initializer_list<std::uint32_t> options) {
    // An old answer must not reach the new question. In the load, the UMSG_OPTION2 that picks
    // delete in InformUser would otherwise be read by DeleteAskUser, which uses the same mask, as
    // the confirmation.
    core.SetUserMsg(UMSG_NONE);
    PostTrcText(core, textId, text, options);
    task.mSubstate = TS_WAIT_FOR_USER_REPLY;
}

// Posts a text without answers that stays up for the timer's time; the work follows at the next step.
void Busy(REVInterface& core, TaskTrc& task, std::uint32_t textId) {
    // Splitting text and work over two steps gets the text to the game before the work begins,
    // since Step does not run the task again until this message has been collected.
    PostTrcText(core, textId, Locale::GetString(static_cast<int>(textId), nullptr), {});
    core.Timer().Start();
    task.mSubstate = TS_WAIT_FOR_RESULT;
}

// The player's answer among the options of `mask`, or IO_NONE while there is none.
[[nodiscard]] std::uint32_t Answer(REVInterface& core, std::uint32_t mask, TaskID task) {
    // A message other than the four options gives IO_NONE as well. States that look only at the
    // answer keep waiting then, while those that test UserMsg for UMSG_NONE move on.
    return core.UserMsg() == UMSG_NONE ? IO_NONE : REVInterface::ConvertUmsgToOption(core.UserMsg(), mask, task);
}

[[nodiscard]] const char16_t* TypeName(const FileInfo& info, bool contentInstead) {
    if (info.fileTypeName != nullptr) {
        return info.fileTypeName;
    }
    return contentInstead ? info.fileContentName : kNoTypeName;
}

// Lends the open file to the game for its reads or writes. The task keeps the handle and closes it
// itself, so the game must not close it as well.
void PostOpened(REVInterface& core, OpenFileDescriptor* handle, const char* name) {
    Message& message = core.TaskMsg();
    message.mMsg = LMSG_OPEN_FILE_DONE;
    message.mTaskResult = RESULT_SUCCESS;
    message.mCardStatus = STATUS_OK;
    message.info.openResult.fileHandle = handle;
    message.info.openResult.fileName = name;
}

// After a lost card the flash is mounted again before the task ends.
void EndOrRemount(TaskTrc& task) {
    Go(task, task.mCardStatus == STATUS_NO_CARD ? TS_CHECK_REMOUNT : TS_DONE);
}

}  // namespace

void TrcFileRequest::Set(const FileInfo& info) {
    // The copy brings the caller's name pointer along, so the pointer is set to this object's
    // buffer last. A copy of the whole request would still point into the original's buffer.
    mFileInfo = info;
    mNameFits = CopyTaskName(mFileName, info.fileName);
    mFileInfo.fileName = mFileName;
}

// ---- load ----

void TaskTrcLoadFile::Update(REVInterface& core) {
    // Stands before the switch, so that no state moves on while a busy text has to stay up.
    if (core.Timer().Holding()) {
        return;
    }
    // Not null here: StartTaskWith starts no task when the core has no driver.
    REVDriver& driver = *core.Driver();
    switch (mState) {
        case TS_START:
            // The task object serves run after run, so what the last one left is dropped first.
            mMounted = false;
            mTaskResult = RESULT_UNKNOWN;
            mCardStatus = STATUS_UNKNOWN;
            Go(*this, TS_MOUNT);
            break;
        case TS_MOUNT:
            // Prologue is given the state to go on with, but it may also end the run itself by
            // setting TS_DONE, a case the save task tests for.
            Prologue(core, *this, TS_LOAD_READY, false);
            break;
        case TS_LOAD_READY:
            if (mSubstate == TS_START) {
                Ask(core, *this, LC_LOAD_READY, Locale::GetString(LC_LOAD_READY, nullptr), {LC_CONTINUE});
            } else if (core.UserMsg() != UMSG_NONE) {
                Go(*this, TS_OPEN_FILE);
            }
            break;
        case TS_OPEN_FILE: {
            if (mSubstate == TS_START) {
                Busy(core, *this, LC_LOAD_WARNING);
                break;
            }
            OpenFileDescriptor* handle = nullptr;
            // A name that did not fit is never passed to the driver, as the shortened copy could
            // name another file; it takes the path of a failed open.
            const ICardResult result =
                mRequest.mNameFits ? driver.OpenFile(0, &mRequest.mFileInfo, FOM_READ, &handle) : CR_ERROR;
            if (result == CR_SUCCESS) {
                // An opened file whose size reads -1 counts as corrupted. It has to be closed
                // here, because mFileHandle is not set yet and no later state would close it.
                if (mRequest.mFileInfo.fileByteSize == -1) {
                    (void)driver.CloseFile(handle);
                    mCardStatus = STATUS_FILE_CORRUPTED;
                    Go(*this, TS_LOAD_FAILED_INFORM_USER);
                    break;
                }
                // Kept until TS_READ_WAIT, which closes the file.
                mFileHandle = handle;
                PostOpened(core, handle, mRequest.mFileName);
                Go(*this, TS_READ_WAIT);
                break;
            }
            switch (result) {
                case CR_NOFILE:
                    mCardStatus = STATUS_FILE_NOT_FOUND;
                    break;
                case CR_CORRUPT:
                    mCardStatus = STATUS_FILE_CORRUPTED;
                    break;
                case CR_NOCARD:
                    mCardStatus = STATUS_NO_CARD;
                    break;
                case CR_DAMAGED:
                    mCardStatus = STATUS_CARD_DAMAGED;
                    break;
                default:
                    mCardStatus = STATUS_FAILED;
                    break;
            }
            Go(*this, TS_LOAD_FAILED_INFORM_USER);
            break;
        }
        case TS_READ_WAIT: {
            // The step before used its message for the open file, so the signal to start reading
            // needs a step of its own.
            if (mSubstate == TS_START) {
                core.TaskMsg().mMsg = LMSG_READ_READY;
                core.mTaskRead.mTaskResult = RESULT_SUCCESS;  // no read has failed yet
                core.SetUserMsg(UMSG_NONE);
                mSubstate = TS_WAIT_FOR_RESULT;
                break;
            }
            // A read started by the game becomes the current task and suspends this one, so this
            // line runs only after that read has ended and never sees it half done.
            if (core.mTaskRead.mTaskResult != RESULT_SUCCESS) {
                mCardStatus = core.mTaskRead.mCardStatus;
            } else if (core.UserMsg() != UMSG_READ_COMPLETE) {
                break;
            }
            const ICardResult closed = driver.CloseFile(mFileHandle);
            mFileHandle = nullptr;
            if (closed == CR_SUCCESS) {
                mCardStatus = STATUS_OK;
                Go(*this, TS_USER_CHECK_DATA);
            } else {
                mCardStatus = closed == CR_DAMAGED ? STATUS_CARD_DAMAGED : STATUS_FAILED;
                Go(*this, TS_LOAD_FAILED_INFORM_USER);
            }
            break;
        }
        // The game judges the data it has read. Only UMSG_DATA_OK and UMSG_DATA_CORRUPT end the
        // wait; another message leaves the task here.
        case TS_USER_CHECK_DATA:
            if (mSubstate == TS_START) {
                core.TaskMsg().mMsg = LMSG_CHECK_DATA_INTEGRITY;
                core.SetUserMsg(UMSG_NONE);
                mSubstate = TS_WAIT_FOR_RESULT;
            } else if (core.UserMsg() == UMSG_DATA_OK) {
                mTaskResult = RESULT_SUCCESS;
                mCardStatus = STATUS_OK;
                Go(*this, TS_DONE);
            } else if (core.UserMsg() == UMSG_DATA_CORRUPT) {
                mCardStatus = STATUS_FILE_CORRUPTED;
                Go(*this, TS_LOAD_FAILED_INFORM_USER);
            }
            break;
        case TS_LOAD_FAILED_INFORM_USER:
            InformUser(core);
            break;
        case TS_DELETE_FILE_ASK_USER:
            DeleteAskUser(core);
            break;
        case TS_DELETE_FILE: {
            if (mSubstate == TS_START) {
                Busy(core, *this, LC_DELETE_WARNING);
                break;
            }
            // mTaskResult is not touched on success: it keeps the RESULT_FAILED that InformUser
            // set when it posted its question.
            const ICardResult result =
                mRequest.mNameFits ? DeleteWithBanner(driver.HomePath(), mRequest.mFileName) : CR_ERROR;
            if (result == CR_SUCCESS) {
                mCardStatus = STATUS_FILE_DELETED;  // the load itself still failed
                Go(*this, TS_DONE);
            } else {
                mCardStatus = result == CR_DAMAGED ? STATUS_CARD_DAMAGED : STATUS_FAILED;
                Go(*this, TS_DELETE_FAILED_INFORM_USER);
            }
            break;
        }
        case TS_DELETE_FAILED_INFORM_USER:
            DeleteFailed(core);
            break;
        case TS_CHECK_REMOUNT:
            Remount(core, *this);
            break;
        // TS_DONE has no case of its own and arrives here, as would a state this task does not
        // list.
        default:
            PostDone(core, *this, LMSG_TRC_LOADFILE_DONE);
            break;
    }
}

void TaskTrcLoadFile::InformUser(REVInterface& core) {
    const FileInfo& file = mRequest.mFileInfo;
    // Worked out again at the step that reads the answer, so mCardStatus has to stay as it was
    // when the question was posted. Otherwise the first option could be taken for continue where
    // the player was shown retry.
    const std::uint32_t mask =
        mCardStatus == STATUS_FILE_NOT_FOUND || mCardStatus == STATUS_CARD_DAMAGED ? kRetryMask : kDeleteMask;
    if (mSubstate == TS_START) {
        mTaskResult = RESULT_FAILED;
        if (mCardStatus == STATUS_FILE_NOT_FOUND) {
            Ask(core, *this, LC_LOAD_FILE_NOT_FOUND,
                Locale::GetString(LC_LOAD_FILE_NOT_FOUND, "ss", {TypeName(file, false), file.fileContentName}),
                {LC_RETRY, LC_CONTINUE_WITHOUT_LOAD});
        } else if (mCardStatus == STATUS_CARD_DAMAGED) {
            Ask(core, *this, LC_DAMAGED_NAND, Locale::GetString(LC_DAMAGED_NAND, nullptr),
                {LC_RETRY, LC_CONTINUE_WITHOUT_LOAD});
        } else {
            mCardStatus = STATUS_FILE_CORRUPTED;
            Ask(core, *this, LC_FILE_CORRUPT, Locale::GetString(LC_FILE_CORRUPT, nullptr),
                {LC_CONTINUE_WITHOUT_LOAD, LC_DELETE_FILE});
        }
        // Written after Ask, so that nothing PostTrcText puts into the message can replace them.
        core.TaskMsg().mTaskResult = mTaskResult;
        core.TaskMsg().mCardStatus = mCardStatus;
        return;
    }
    // No answer, or one outside the mask, falls to the default and the question stays open.
    switch (Answer(core, mask, ID())) {
        case IO_RETRY:
            // Retry does not go back to TS_OPEN_FILE: the run ends with RESULT_RETRY, and trying
            // again takes a new run.
            mTaskResult = RESULT_RETRY;
            EndOrRemount(*this);
            break;
        case IO_CONTINUE:
            mTaskResult = RESULT_CANCELLED;
            EndOrRemount(*this);
            break;
        case IO_DELETE:
            Go(*this, TS_DELETE_FILE_ASK_USER);
            break;
        default:
            break;
    }
}

// The second of two questions before a file is deleted. Choosing delete in InformUser leads only
// here, and continuing is still possible.
void TaskTrcLoadFile::DeleteAskUser(REVInterface& core) {
    if (mSubstate == TS_START) {
        Ask(core, *this, LC_DELETE_CONFIRM, Locale::GetString(LC_DELETE_CONFIRM, nullptr),
            {LC_CONTINUE_WITHOUT_LOAD, LC_DELETE_FILE});
        return;
    }
    const std::uint32_t answer = Answer(core, kDeleteMask, ID());
    if (answer == IO_CONTINUE) {
        mTaskResult = RESULT_CANCELLED;
        EndOrRemount(*this);
    } else if (answer == IO_DELETE) {
        Go(*this, TS_DELETE_FILE);
    }
}

void TaskTrcLoadFile::DeleteFailed(REVInterface& core) {
    if (mSubstate == TS_START) {
        if (mCardStatus == STATUS_CARD_DAMAGED) {
            Ask(core, *this, LC_DAMAGED_NAND, Locale::GetString(LC_DAMAGED_NAND, nullptr),
                {LC_RETRY, LC_CONTINUE_WITHOUT_LOAD});
        } else {
            Ask(core, *this, LC_DELETE_FAILED, Locale::GetString(LC_DELETE_FAILED, nullptr),
                {LC_RETRY, LC_CONTINUE_WITHOUT_DELETE});
        }
        return;
    }
    // From here on the run ends whatever the message was. One that is neither retry nor continue
    // leaves mTaskResult at RESULT_FAILED, set when the load failure was shown.
    if (core.UserMsg() == UMSG_NONE) {
        return;
    }
    const std::uint32_t answer = Answer(core, kRetryMask, ID());
    if (answer == IO_CONTINUE) {
        mTaskResult = RESULT_CANCELLED;
    } else if (answer == IO_RETRY) {
        mTaskResult = RESULT_RETRY;
    }
    EndOrRemount(*this);
}

// ---- save check and save ----

void TaskTrcSaveFile::Update(REVInterface& core) {
    if (core.Timer().Holding()) {
        return;
    }
    REVDriver& driver = *core.Driver();
    switch (mState) {
        case TS_START:
            mMounted = false;
            mTaskResult = RESULT_UNKNOWN;
            mCardStatus = STATUS_UNKNOWN;
            Go(*this, TS_MOUNT);
            break;
        case TS_MOUNT:
            Prologue(core, *this, TS_CHECK_SPACE, false);
            // A check that the player cancels while mounting ends as RESULT_SUCCESS, where a real
            // save keeps RESULT_CANCELLED. SpaceText draws the same line for its continue answer.
            if (Check() && mState == TS_DONE && mTaskResult == RESULT_CANCELLED) {
                mTaskResult = RESULT_SUCCESS;
            }
            break;
        case TS_CHECK_SPACE:
            CheckSpace(core);
            break;
        case TS_INSUFFICIENT_SPACE_ASK_USER:
            SpaceText(core);
            break;
        case TS_OVERWRITE_ASK_USER:
            Overwrite(core);
            break;
        case TS_SAVE_READY:
            if (mSubstate == TS_START) {
                Ask(core, *this, LC_SAVE_READY, Locale::GetString(LC_SAVE_READY, nullptr), {LC_CONTINUE});
            } else if (core.UserMsg() != UMSG_NONE) {
                Go(*this, TS_OPEN_FILE);
            }
            break;
        case TS_OPEN_FILE: {
            if (mSubstate == TS_START) {
                Busy(core, *this, LC_SAVE_WARNING);
                break;
            }
            OpenFileDescriptor* handle = nullptr;
            // FOM_CREATE lets the first save work when no file is there yet. The cast is needed
            // because joining two enum values with | gives an integer.
            const ICardResult result =
                mRequest.mNameFits ? driver.OpenFile(0, &mRequest.mFileInfo,
                                                     static_cast<FileOpenMode>(FOM_READ_WRITE | FOM_CREATE), &handle)
                                   : CR_ERROR;
            if (result == CR_SUCCESS) {
                mFileHandle = handle;
                PostOpened(core, handle, mRequest.mFileName);
                Go(*this, TS_WRITE_READY);
                break;
            }
            mCardStatus = result == CR_DAMAGED  ? STATUS_CARD_DAMAGED
                          : result == CR_NOCARD ? STATUS_NO_CARD
                                                : STATUS_FAILED;
            Go(*this, TS_FAILED);
            break;
        }
        case TS_WRITE_READY:
            WriteWait(core);
            break;
        case TS_FAILED:
            Failed(core);
            break;
        case TS_CHECK_REMOUNT:
            Remount(core, *this);
            break;
        default:
            // One class serves both the check and the save, so the kind of run picks the done
            // message.
            PostDone(core, *this, Check() ? LMSG_TRC_SAVECHECK_DONE : LMSG_TRC_SAVEFILE_DONE);
            break;
    }
}

// Hands the work to the core's shared space task and takes up its result. StartTask suspends this
// task, so the second part runs only when the space task has ended and its fields are final.
void TaskTrcSaveFile::CheckSpace(REVInterface& core) {
    TaskTrcCheckSpace& space = core.mTaskTrcCheckSpace;
    if (mSubstate == TS_START) {
        space.Init(false);
        // The copied info still points at the name in mRequest, which stays put while this task
        // waits beneath.
        space.mFileInfo = mRequest.mFileInfo;
        space.mTaskID = Check() ? TID_TRC_SAVECHECK : TID_TRC_SAVEFILE;
        // A real save passes 0 and later shows the number found in the space task's own
        // mBlocksNeeded; a check passes the game's number and shows that one.
        space.mBlocksNeeded = Check() ? mBlocksNeeded : 0;
        space.mFilesNeeded = Check() ? mFilesNeeded : 0;
        core.Tasks().StartTask(&space);
        mSubstate = TS_CHECK_SPACE_RESULT;
        return;
    }
    mCardStatus = space.mCardStatus;
    // RESULT_SUCCESS means only that the check could be carried out. With STATUS_OK there is room;
    // with another status something is short and the player is told; without RESULT_SUCCESS the
    // run ends.
    if (space.mTaskResult == RESULT_SUCCESS && space.mCardStatus == STATUS_OK) {
        if (space.mFileExists) {
            Go(*this, TS_OVERWRITE_ASK_USER);
        } else if (Check()) {
            mTaskResult = RESULT_SUCCESS;
            Go(*this, TS_DONE);
        } else {
            Go(*this, TS_SAVE_READY);
        }
    } else if (space.mTaskResult == RESULT_SUCCESS) {
        mSpaceStatus = space.mCardStatus;
        Go(*this, TS_INSUFFICIENT_SPACE_ASK_USER);
    } else {
        // Only retry is passed on. A cancelled space check, for one, becomes RESULT_FAILED.
        mTaskResult = space.mTaskResult == RESULT_RETRY ? RESULT_RETRY : RESULT_FAILED;
        Go(*this, TS_DONE);
    }
}

void TaskTrcSaveFile::SpaceText(REVInterface& core) {
    if (mSubstate == TS_START) {
        const std::uint32_t blocks = ShownBlocks(Check() ? mBlocksNeeded : core.mTaskTrcCheckSpace.mBlocksNeeded);
        const int shown = static_cast<int>(blocks);
        // The singular is for exactly 1: a count of 1 takes LC_BLOCK, while 0 and 5 take
        // LC_BLOCKS.
        const char16_t* const unit = Locale::GetString(blocks == 1 ? LC_BLOCK : LC_BLOCKS, nullptr);
        const FileInfo& file = mRequest.mFileInfo;
        // A shortage of the system offers the way to the menu as a second option, one of the home
        // directory offers continue alone. The letters of each format have to match the listed
        // values in order: "ssds" takes two texts, the number, then the unit.
        switch (mSpaceStatus) {
            case STATUS_INSUFFICIENT_SYS_BLOCK:
                Ask(core, *this, LC_SAVE_SYSBLOCK, Locale::GetString(LC_SAVE_SYSBLOCK, "ds", {shown, unit}),
                    {LC_CONTINUE_WITHOUT_SAVE, LC_RETURN_TO_MENU});
                break;
            case STATUS_INSUFFICIENT_SYS_FILE:
                Ask(core, *this, LC_SAVE_SYSINODE, Locale::GetString(LC_SAVE_SYSINODE, "s", {file.gameTitle}),
                    {LC_CONTINUE_WITHOUT_SAVE, LC_RETURN_TO_MENU});
                break;
            case STATUS_INSUFFICIENT_HOME_BLOCK:
                Ask(core, *this, LC_SAVE_HOMEBLOCK,
                    Locale::GetString(LC_SAVE_HOMEBLOCK, "ssds",
                                      {TypeName(file, true), file.deleteScreen, shown, unit}),
                    {LC_CONTINUE_WITHOUT_SAVE});
                break;
            default:
                Ask(core, *this, LC_SAVE_HOMEINODE,
                    Locale::GetString(LC_SAVE_HOMEINODE, "ss", {TypeName(file, true), file.deleteScreen}),
                    {LC_CONTINUE_WITHOUT_SAVE});
                break;
        }
        return;
    }
    if (core.UserMsg() == UMSG_NONE) {
        return;
    }
    const std::uint32_t answer = Answer(core, kMenuMask, ID());
    if (answer == IO_CONTINUE) {
        // A check ends as RESULT_SUCCESS although room is short. mCardStatus still holds the
        // shortage from CheckSpace, so the two have to be read together.
        mTaskResult = Check() ? RESULT_SUCCESS : RESULT_CANCELLED;
    } else if (answer == IO_MENU_SCREEN) {
        core.SetUserMsg(UMSG_NONE);
        mTaskResult = RESULT_MENU_SCREEN;
    }
    Go(*this, TS_DONE);
}

void TaskTrcSaveFile::Overwrite(REVInterface& core) {
    const FileInfo& file = mRequest.mFileInfo;
    if (mSubstate == TS_START) {
        if (Check()) {
            Ask(core, *this, LC_FILE_EXISTS, Locale::GetString(LC_FILE_EXISTS, nullptr), {LC_NO, LC_YES});
        } else {
            Ask(core, *this, LC_FILE_EXISTS_OK_TO_PROCEED,
                Locale::GetString(LC_FILE_EXISTS_OK_TO_PROCEED, "sss",
                                  {file.gameTitle, TypeName(file, false), file.fileContentName}),
                {LC_NO, LC_YES});
        }
        return;
    }
    // Waits for a clear yes or no; another message leaves the question open, so an existing file
    // is not overwritten by a stray one.
    const std::uint32_t answer = Answer(core, kYesNoMask, ID());
    if (answer == IO_YES) {
        if (Check()) {
            mTaskResult = RESULT_SUCCESS;
            mCardStatus = STATUS_OK;
            Go(*this, TS_DONE);
        } else {
            Go(*this, TS_SAVE_READY);
        }
    } else if (answer == IO_NO) {
        mTaskResult = RESULT_CANCELLED;
        // Declining is no fault of the storage, so the status is fine and mTaskResult alone tells
        // of the refusal.
        mCardStatus = STATUS_OK;
        Go(*this, TS_DONE);
    }
}

void TaskTrcSaveFile::WriteWait(REVInterface& core) {
    if (mSubstate == TS_START) {
        core.TaskMsg().mMsg = LMSG_WRITE_READY;
        // The write task is shared by all saves: a failure left from an earlier one would end this
        // save before its first write.
        core.mTaskWrite.mTaskResult = RESULT_SUCCESS;  // no write has failed yet
        core.SetUserMsg(UMSG_NONE);
        mSubstate = TS_WRITE_WAIT;
        return;
    }
    // A failed write stops the save with the write's status: the file is closed without being
    // committed and the save ends as failed, never as done.
    const bool writeFailed = core.mTaskWrite.mTaskResult == RESULT_FAILED;
    if (writeFailed) {
        mTaskResult = RESULT_FAILED;
        mCardStatus = core.mTaskWrite.mCardStatus;
    } else if (core.UserMsg() != UMSG_WRITE_COMPLETE) {
        return;
    } else {
        mTaskResult = RESULT_SUCCESS;
    }
    // Reached once per save, after a failed write or the game's word that it has finished, so the
    // file is closed either way.
    const ICardResult closed = core.Driver()->CloseFile(mFileHandle);
    mFileHandle = nullptr;
    if (closed == CR_SUCCESS && !writeFailed) {
        mCardStatus = STATUS_OK;
        Go(*this, TS_DONE);
        return;
    }
    // Also undoes the RESULT_SUCCESS set above when the writes went well but the close failed. A
    // lost card found by the close outranks the write's own status, because EndOrRemount needs
    // STATUS_NO_CARD to mount again. Otherwise a failed write keeps its status, and a failed close
    // after good writes gives STATUS_FAILED.
    mTaskResult = RESULT_FAILED;
    if (closed == CR_NOCARD) {
        mCardStatus = STATUS_NO_CARD;
    } else if (!writeFailed) {
        mCardStatus = STATUS_FAILED;
    }
    Go(*this, TS_FAILED);
}

void TaskTrcSaveFile::Failed(REVInterface& core) {
    if (mSubstate == TS_START) {
        // Needed for a failed open, which comes here with only mCardStatus set.
        mTaskResult = RESULT_FAILED;
        if (mCardStatus == STATUS_CARD_DAMAGED) {
            Ask(core, *this, LC_DAMAGED_NAND, Locale::GetString(LC_DAMAGED_NAND, nullptr), {LC_CONTINUE_WITHOUT_SAVE});
        } else {
            Ask(core, *this, LC_SAVE_ERROR, Locale::GetString(LC_SAVE_ERROR, nullptr), {LC_CONTINUE_WITHOUT_SAVE});
        }
        return;
    }
    // As in DeleteFailed, any message ends the question; one that matches no option leaves
    // RESULT_FAILED standing.
    if (core.UserMsg() == UMSG_NONE) {
        return;
    }
    const std::uint32_t answer = Answer(core, kMenuMask, ID());
    if (answer == IO_CONTINUE) {
        mTaskResult = RESULT_CANCELLED;
    } else if (answer == IO_MENU_SCREEN) {
        core.SetUserMsg(UMSG_NONE);
        mTaskResult = RESULT_MENU_SCREEN;
    }
    EndOrRemount(*this);
}

// ---- delete ----

void TaskTrcDeleteFile::Update(REVInterface& core) {
    if (core.Timer().Holding()) {
        return;
    }
    switch (mState) {
        case TS_START:
            mMounted = false;
            mTaskResult = RESULT_UNKNOWN;
            mCardStatus = STATUS_UNKNOWN;
            Go(*this, TS_MOUNT);
            break;
        case TS_MOUNT:
            Prologue(core, *this, TS_DELETE_FILE_ASK_USER, false);
            break;
        case TS_DELETE_FILE_ASK_USER: {
            if (mSubstate == TS_START) {
                Ask(core, *this, LC_DELETE_CONFIRM, Locale::GetString(LC_DELETE_CONFIRM, nullptr),
                    {LC_CONTINUE_WITHOUT_DELETE, LC_DELETE_FILE});
                break;
            }
            // Nothing has been touched yet, so continuing ends as cancelled with a good status,
            // and a message outside the mask keeps the question open.
            const std::uint32_t answer = Answer(core, kDeleteMask, ID());
            if (answer == IO_DELETE) {
                Go(*this, TS_DELETE_FILE);
            } else if (answer == IO_CONTINUE) {
                mTaskResult = RESULT_CANCELLED;
                mCardStatus = STATUS_OK;
                Go(*this, TS_DONE);
            }
            break;
        }
        case TS_DELETE_FILE: {
            // The warning goes out first and the file is deleted at a later step, once the timer
            // lets Update through.
            if (mSubstate == TS_START) {
                Busy(core, *this, LC_DELETE_WARNING);
                break;
            }
            const ICardResult result =
                mRequest.mNameFits ? DeleteWithBanner(core.Driver()->HomePath(), mRequest.mFileName) : CR_ERROR;
            mTaskResult = result == CR_SUCCESS ? RESULT_SUCCESS : RESULT_FAILED;
            switch (result) {
                case CR_SUCCESS:
                    mCardStatus = STATUS_OK;
                    break;
                case CR_NOCARD:
                case CR_NOFILE:
                    mCardStatus = STATUS_FILE_NOT_FOUND;
                    break;
                case CR_DAMAGED:
                    mCardStatus = STATUS_CARD_DAMAGED;
                    break;
                default:
                    mCardStatus = STATUS_FAILED;
                    break;
            }
            // Success skips the question and the remount; the other results are shown to the
            // player first.
            Go(*this, result == CR_SUCCESS ? TS_DONE : TS_DELETE_FAILED_INFORM_USER);
            break;
        }
        case TS_DELETE_FAILED_INFORM_USER:
            if (mSubstate == TS_START) {
                if (mCardStatus == STATUS_CARD_DAMAGED) {
                    Ask(core, *this, LC_DAMAGED_NAND, Locale::GetString(LC_DAMAGED_NAND, nullptr),
                        {LC_RETRY, LC_CONTINUE_WITHOUT_DELETE});
                } else {
                    Ask(core, *this, LC_DELETE_FAILED, Locale::GetString(LC_DELETE_FAILED, nullptr),
                        {LC_RETRY, LC_CONTINUE_WITHOUT_DELETE});
                }
                core.TaskMsg().mTaskResult = mTaskResult;
                core.TaskMsg().mCardStatus = mCardStatus;
            } else if (core.UserMsg() != UMSG_NONE) {
                // Everything but continue counts as retry, even a message outside the mask, unlike
                // the load's DeleteFailed. The delete is not repeated here: the run ends with
                // RESULT_RETRY.
                mTaskResult = Answer(core, kRetryMask, ID()) == IO_CONTINUE ? RESULT_CANCELLED : RESULT_RETRY;
                EndOrRemount(*this);
            }
            break;
        case TS_CHECK_REMOUNT:
            Remount(core, *this);
            break;
        default:
            PostDone(core, *this, LMSG_TRC_DELETEFILE_DONE);
            break;
    }
}

}  // namespace Memvo
