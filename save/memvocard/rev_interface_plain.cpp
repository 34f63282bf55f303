/*
 * Starts the plain card and file operations and holds the directory search. A starting method only
 * arms its reused task object, fills in the request and makes the task current through
 * StartTaskWith; it returns before any work is done, and the outcome arrives later through
 * GetMessage. Find is the exception: it starts no task but walks the driver's listing in the
 * caller's own time and returns a record that the next Find overwrites. The card and directory
 * arguments are not used.
 */
#include "save/memvocard/memvo_utils.h"
#include "save/memvocard/rev_interface.h"

namespace Memvo {

namespace {

// Resets a plain task for a run the game asked for.
void Arm(REVTask& task) {
    // The object still holds the state of its last run; without this reset the new run would begin
    // where the old one stopped and could show its result.
    task.mNotifyUser = true;
    task.mState = TS_START;
    task.mTaskResult = RESULT_UNKNOWN;
    task.mCardStatus = STATUS_UNKNOWN;
}

}  // namespace

void REVInterface::CardExists(const CardID&) {
    StartTaskWith(mTaskCardExists, [&] { Arm(mTaskCardExists); });
}

void REVInterface::GetCardInfo(const CardID&) {
    StartTaskWith(mTaskGetCardInfo, [&] { Arm(mTaskGetCardInfo); });
}

void REVInterface::Mount(const CardID&) {
    StartTaskWith(mTaskMount, [&] { Arm(mTaskMount); });
}

void REVInterface::Unmount(const CardID&) {
    StartTaskWith(mTaskUnmount, [&] { Arm(mTaskUnmount); });
}

void REVInterface::OpenFile(const CardID&, const FileInfo& info, FileOpenMode mode) {
    StartTaskWith(mTaskOpen, [&] {
        Arm(mTaskOpen);
        mTaskOpen.mFileInfo = &info;
        mTaskOpen.mMode = mode;
    });
}

void REVInterface::CloseFile(OpenFileDescriptor* handle) {
    StartTaskWith(mTaskClose, [&] {
        Arm(mTaskClose);
        mTaskClose.mFileHandle = handle;
    });
}

void REVInterface::Read(OpenFileDescriptor* handle, void* buffer, int size) {
    StartTaskWith(mTaskRead, [&] {
        Arm(mTaskRead);
        mTaskRead.mFileHandle = handle;
        mTaskRead.mBuffer = buffer;
        mTaskRead.mBufferSize = size;
        mTaskRead.mBytesRead = 0;
    });
}

void REVInterface::Write(OpenFileDescriptor* handle, const void* buffer, int size) {
    StartTaskWith(mTaskWrite, [&] {
        Arm(mTaskWrite);
        mTaskWrite.mFileHandle = handle;
        mTaskWrite.mBuffer = buffer;
        mTaskWrite.mBufferSize = size;
        mTaskWrite.mBytesWritten = 0;
    });
}

void REVInterface::Seek(OpenFileDescriptor* handle, int offset, SeekFrom from) {
    StartTaskWith(mTaskSeek, [&] {
        Arm(mTaskSeek);
        mTaskSeek.mFileHandle = handle;
        mTaskSeek.mOffset = offset;
        mTaskSeek.mSeekFrom = from;
    });
}

void REVInterface::Flush(OpenFileDescriptor* handle) {
    StartTaskWith(mTaskFlush, [&] {
        Arm(mTaskFlush);
        mTaskFlush.mFileHandle = handle;
    });
}

void REVInterface::DeleteFile(const CardID&, const char*, const char* name) {
    StartTaskWith(mTaskDelete, [&] {
        Arm(mTaskDelete);
        // The name is copied into the task, so the caller's string may go as soon as the call
        // returns, unlike the file info of OpenFile, of which only the address is kept.
        mTaskDelete.mNameFits = CopyTaskName(mTaskDelete.mFileName, name);
    });
}

void REVInterface::SetFileAttribute(const CardID&, const char*, const char* name, FileAttribute attribute) {
    StartTaskWith(mTaskSetAttribute, [&] {
        Arm(mTaskSetAttribute);
        mTaskSetAttribute.mNameFits = CopyTaskName(mTaskSetAttribute.mFileName, name);
        mTaskSetAttribute.mAttribute = attribute;
    });
}

void REVInterface::FindFile(const CardID&, const char*, const char* pattern) {
    StartTaskWith(mTaskFind, [&] {
        Arm(mTaskFind);
        mTaskFind.mNameFits = CopyTaskName(mTaskFind.mFileName, pattern);
        mTaskFind.mNumFilesFound = 0;
    });
}

const Message* REVInterface::Find(const CardID&, const char* pattern, bool first) {
    // The record starts as "not found", so a missing driver, a failed search and an exhausted
    // listing all return it unchanged. mTaskResult is RESULT_SUCCESS even then; callers have to
    // look at mCardStatus.
    mFindResult.msg = REVMessage{};
    mFindResult.msg.mMsg = LMSG_FILE_INFO;
    mFindResult.msg.mTaskResult = RESULT_SUCCESS;
    mFindResult.msg.mCardStatus = STATUS_ENTRY_NOT_FOUND;
    mFindResult.fileName[0] = 0;
    if (mpDriver == nullptr) {
        return &mFindResult.msg;
    }
    // FindNext gets no buffer and its entries are read from mFindInfo, the one given to FindFirst.
    // That is why mFindInfo is a member, and why a search has to begin with `first` set.
    ICardResult result = first ? mpDriver->FindFirst(&mFindInfo) : mpDriver->FindNext();
    while (result == CR_SUCCESS) {
        if (MemvoUtils::Wildcard(mFindInfo.fileName, pattern)) {
            (void)CopyTaskName(mFindResult.fileName, mFindInfo.fileName);
            mFindResult.msg.mCardStatus = STATUS_OK;
            mFindResult.msg.info.fileInfo.fileName = mFindResult.fileName;
            mFindResult.msg.info.fileInfo.fileSize = mFindInfo.fileSize;
            break;
        }
        result = mpDriver->FindNext();
    }
    return &mFindResult.msg;
}

}  // namespace Memvo
