/*
 * Carries out the library's single operations as tasks. An Update makes the driver or platform
 * call where one is needed, settles a TaskResult and a CardStatus, ends the task through its
 * parent and, if mNotifyUser is set, fills the core's task message. Finish and FinishPlain write
 * the kind, result and status, and the Update adds its details after them. TaskFind can take
 * several updates, one for each match; the others finish in one.
 */
#include "save/memvocard/plain_tasks.h"

#include <array>
#include <cstring>

#include "save/memvocard/rev_interface.h"

namespace Memvo {

namespace {

constexpr CardStatus U = STATUS_UNKNOWN;
constexpr CardStatus F = STATUS_FAILED;

// Rows: CR_NOCARD, CR_NOFILE, CR_DAMAGED, CR_CORRUPT, CR_ENTRY_FULL, CR_NOPERM, CR_RANGE_ERROR, CR_ERROR,
// any other. Columns: the operations in PlainOperation's order.
constexpr std::array<std::array<CardStatus, 8>, 9> kStatusTable{{
    {STATUS_NO_CARD, STATUS_NO_CARD, STATUS_NO_CARD, STATUS_NO_CARD, U, F, STATUS_NO_CARD, STATUS_NO_CARD},
    {STATUS_ENTRY_NOT_FOUND, U, STATUS_FILE_NOT_FOUND, STATUS_FILE_NOT_FOUND, U, F, STATUS_ENTRY_NOT_FOUND,
     STATUS_ENTRY_NOT_FOUND},
    {STATUS_CARD_DAMAGED, U, STATUS_CARD_DAMAGED, STATUS_CARD_DAMAGED, U, F, STATUS_CARD_DAMAGED, F},
    {STATUS_FILE_CORRUPTED, U, STATUS_FILE_CORRUPTED, F, U, F, F, F},
    {U, U, STATUS_CARD_FULL, STATUS_CARD_FULL, U, F, F, F},
    {U, U, STATUS_ACCESS_DENIED, STATUS_ACCESS_DENIED, U, F, STATUS_ACCESS_DENIED, STATUS_ACCESS_DENIED},
    {U, U, STATUS_RANGE_ERROR, STATUS_RANGE_ERROR, STATUS_RANGE_ERROR, F, F, F},
    {F, F, F, F, U, F, F, F},
    {U, F, F, F, U, F, F, F},
}};

// The numbers are row positions in kStatusTable, so both change together. Unlisted results share
// row 8, the last, which keeps the index inside the 9 rows. CR_SUCCESS would land there too;
// PlainStatus answers it beforehand.
[[nodiscard]] std::size_t StatusRow(ICardResult result) {
    switch (result) {
        case CR_NOCARD:
            return 0;
        case CR_NOFILE:
            return 1;
        case CR_DAMAGED:
            return 2;
        case CR_CORRUPT:
            return 3;
        case CR_ENTRY_FULL:
            return 4;
        case CR_NOPERM:
            return 5;
        case CR_RANGE_ERROR:
            return 6;
        case CR_ERROR:
            return 7;
        default:
            return 8;
    }
}

[[nodiscard]] ICardResult PlatformResult(std::int32_t answer) {
    switch (answer) {
        case NAND_RESULT_OK:
            return CR_SUCCESS;
        case NAND_RESULT_NOEXISTS:
            return CR_NOFILE;
        case NAND_RESULT_CORRUPT:
            return CR_DAMAGED;
        default:
            return CR_ERROR;
    }
}

// Ends the task with the driver's result and posts its message when the task was asked for.
void Finish(REVTask& task, REVInterface& core, PlainOperation operation, ICardResult result, LibMessage kind) {
    // Both results are stored before EndTask so that the parent can already read them there. The
    // task is read again afterwards, so EndTask must leave the object alive.
    task.mTaskResult = result == CR_SUCCESS ? RESULT_SUCCESS : RESULT_FAILED;
    task.mCardStatus = PlainStatus(operation, result);
    task.Parent()->EndTask(&task);
    if (task.mNotifyUser) {
        core.TaskMsg().mMsg = kind;
        core.TaskMsg().mTaskResult = task.mTaskResult;
        core.TaskMsg().mCardStatus = task.mCardStatus;
    }
}

// For operations whose result and status are decided separately, such as a find that succeeds with
// STATUS_ENTRY_NOT_FOUND; Finish pairs success with STATUS_OK alone.
void FinishPlain(REVTask& task, REVInterface& core, TaskResult result, CardStatus status, LibMessage kind) {
    task.mTaskResult = result;
    task.mCardStatus = status;
    task.Parent()->EndTask(&task);
    if (task.mNotifyUser) {
        core.TaskMsg().mMsg = kind;
        core.TaskMsg().mTaskResult = result;
        core.TaskMsg().mCardStatus = status;
    }
}

}  // namespace

bool CopyTaskName(char (&out)[kTaskNameSize], const char* name) {
    // strnlen stops at kTaskNameSize, so an unterminated name is not read further. The longest
    // name accepted is one shorter, for the terminator; a longer one is refused and not cut, as
    // the cut name could be that of another file.
    const std::size_t length = name != nullptr ? ::strnlen(name, kTaskNameSize) : 0;
    if (name == nullptr || length >= kTaskNameSize) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, name, length);
    out[length] = 0;
    return true;
}

CardStatus PlainStatus(PlainOperation operation, ICardResult result) {
    if (result == CR_SUCCESS) {
        return STATUS_OK;
    }
    // CR_ENTRY_FULL, row 4, gives STATUS_CARD_FULL for the operation numbered 2 but STATUS_UNKNOWN
    // for number 0. The operation must be below 8, the number of columns.
    return kStatusTable[StatusRow(result)][static_cast<std::size_t>(operation)];
}

ICardResult DeleteWithBanner(const char* homePath, const char* name) {
    const ICardResult result = PlatformResult(NANDDelete(name));
    if (result != CR_SUCCESS) {
        return result;
    }
    std::uint32_t count = 0;
    // Without a name list NANDReadDir just counts the entries. A single one left is taken to be
    // the banner; if it is something else, the delete by name does not touch it. A failure here
    // does not change the result of the requested delete.
    if (NANDReadDir(homePath, nullptr, &count) == NAND_RESULT_OK && count == 1) {
        (void)NANDDelete("banner.bin");
    }
    return CR_SUCCESS;
}

void TaskCardExists::Update(REVInterface& core) {
    FinishPlain(*this, core, RESULT_SUCCESS, STATUS_OK, LMSG_CARD_EXISTS_DONE);  // the flash is always there
}

void TaskGetCardInfo::Update(REVInterface& core) {
    int bytes = 0;
    int files = 0;
    (void)core.Driver()->GetOccupiedSpace(&bytes, &files);
    std::uint32_t freeBlocks = 0;
    std::uint32_t freeFiles = 0;
    const bool known = NANDGetAvailableArea(&freeBlocks, &freeFiles) == NAND_RESULT_OK;
    // The task succeeds even when the platform gave no figures; STATUS_FAILED tells of that, and
    // the figures are then not written.
    FinishPlain(*this, core, RESULT_SUCCESS, known ? STATUS_OK : STATUS_FAILED, LMSG_CARD_INFO_DONE);
    if (mNotifyUser && known) {
        core.TaskMsg().info.cardInfo.freeSpace = static_cast<int>(freeBlocks);
        core.TaskMsg().info.cardInfo.freeFiles = static_cast<int>(freeFiles);
    }
}

void TaskMount::Update(REVInterface& core) {
    // No platform call is made: mounting just sets static flags of the driver, so it cannot fail.
    REVDriver::mMounted = true;
    REVDriver::mIsCardPresent = true;
    FinishPlain(*this, core, RESULT_SUCCESS, STATUS_OK, LMSG_MOUNT_DONE);
}

void TaskUnmount::Update(REVInterface& core) {
    // A second unmount changes no flag and still reports success.
    if (REVDriver::mMounted) {
        REVDriver::mMounted = false;
        REVDriver::mIsCardPresent = false;
        REVDriver::mWasCardPresent = true;
    }
    FinishPlain(*this, core, RESULT_SUCCESS, STATUS_OK, LMSG_UNMOUNT_DONE);
}

void TaskOpen::Update(REVInterface& core) {
    OpenFileDescriptor* handle = nullptr;
    const ICardResult result = core.Driver()->OpenFile(0, mFileInfo, mMode, &handle);
    Finish(*this, core, PlainOperation::Open, result, LMSG_OPEN_FILE_DONE);
    if (mNotifyUser) {
        core.TaskMsg().info.openResult.fileHandle = handle;
        core.TaskMsg().info.openResult.fileName = mFileInfo != nullptr ? mFileInfo->fileName : nullptr;
    }
}

void TaskClose::Update(REVInterface& core) {
    Finish(*this, core, PlainOperation::Close, core.Driver()->CloseFile(mFileHandle), LMSG_CLOSE_FILE_DONE);
}

void TaskRead::Update(REVInterface& core) {
    const ICardResult result = core.Driver()->ReadFile(mFileHandle, mBuffer, mBufferSize, &mBytesRead);
    Finish(*this, core, PlainOperation::Read, result, LMSG_READ_DONE);
    if (mNotifyUser) {
        // The count is not compared with mBufferSize, so a receiver that needs the full amount has
        // to check it.
        core.TaskMsg().info.readResult.bytesRead = mBytesRead;
    }
}

void TaskWrite::Update(REVInterface& core) {
    const ICardResult result = core.Driver()->WriteFile(mFileHandle, mBuffer, mBufferSize, &mBytesWritten);
    Finish(*this, core, PlainOperation::Write, result, LMSG_WRITE_DONE);
    if (mNotifyUser) {
        core.TaskMsg().info.writeResult.bytesWritten = mBytesWritten;
    }
}

void TaskSeek::Update(REVInterface& core) {
    Finish(*this, core, PlainOperation::Seek, core.Driver()->Seek(mFileHandle, mOffset, mSeekFrom), LMSG_SEEK_DONE);
}

void TaskFlush::Update(REVInterface& core) {
    Finish(*this, core, PlainOperation::Flush, core.Driver()->FlushWriteBuffer(mFileHandle), LMSG_FLUSH_DONE);
}

void TaskDelete::Update(REVInterface& core) {
    // A name that did not fit fails before the platform is called, so nothing is deleted.
    const ICardResult result = mNameFits ? DeleteWithBanner(core.Driver()->HomePath(), mFileName) : CR_ERROR;
    Finish(*this, core, PlainOperation::Delete, result, LMSG_DELETE_FILE_DONE);
}

void TaskSetAttribute::Update(REVInterface& core) {
    ICardResult result = CR_ERROR;
    NANDStatus status{};
    // The status is read first because NANDSetStatus takes the whole structure: the other fields
    // go back as they were and just the attribute changes. A failed read leaves CR_ERROR.
    if (mNameFits && NANDGetStatus(mFileName, &status) == NAND_RESULT_OK) {
        status.attribute = static_cast<std::uint8_t>(mAttribute);
        result = NANDSetStatus(mFileName, &status) == NAND_RESULT_OK ? CR_SUCCESS : CR_ERROR;
    }
    Finish(*this, core, PlainOperation::SetAttribute, result, LMSG_SET_ATTRIBUTE_DONE);
}

void TaskFind::Update(REVInterface& core) {
    if (mState == TS_START) {
        mState = TS_FIND_FIRST;
    }
    // Two matches take three updates: each match is posted and returns, and the third posts
    // LMSG_FIND_FILE_DONE with STATUS_OK. Without a match the first update posts it with
    // STATUS_ENTRY_NOT_FOUND.
    if (mState == TS_FIND_FIRST || mState == TS_FIND_NEXT) {
        const Message* found = mNameFits ? core.Find(0, mFileName, mState == TS_FIND_FIRST) : nullptr;
        // An error in the search ends it just as running out of matches does; the files counted so
        // far still decide the final status.
        if (found == nullptr || found->mCardStatus != STATUS_OK) {
            mState = TS_DONE;
        } else {
            ++mNumFilesFound;
            if (mNotifyUser) {
                core.TaskMsg() = *found;
            }
            mState = TS_FIND_NEXT;
            return;
        }
    }
    FinishPlain(*this, core, RESULT_SUCCESS, mNumFilesFound > 0 ? STATUS_OK : STATUS_ENTRY_NOT_FOUND,
                LMSG_FIND_FILE_DONE);
}

}  // namespace Memvo
