#include "save/memvocard/memvo_utils.h"
#include "save/memvocard/rev_interface.h"

namespace Memvo {

namespace {

// Resets a plain task for a run the game asked for.
void Arm(REVTask& task) {
    task.mNotifyUser = true;
    task.mState = TS_START;
    task.mTaskResult = RESULT_UNKNOWN;
    task.mCardStatus = STATUS_UNKNOWN;
}

}  // namespace

void REVInterface::CardExists(const CardID&) {
    Arm(mTaskCardExists);
    StartTask(mTaskCardExists);
}

void REVInterface::GetCardInfo(const CardID&) {
    Arm(mTaskGetCardInfo);
    StartTask(mTaskGetCardInfo);
}

void REVInterface::Mount(const CardID&) {
    Arm(mTaskMount);
    StartTask(mTaskMount);
}

void REVInterface::Unmount(const CardID&) {
    Arm(mTaskUnmount);
    StartTask(mTaskUnmount);
}

void REVInterface::OpenFile(const CardID&, const FileInfo& info, FileOpenMode mode) {
    Arm(mTaskOpen);
    mTaskOpen.mFileInfo = &info;
    mTaskOpen.mMode = mode;
    StartTask(mTaskOpen);
}

void REVInterface::CloseFile(OpenFileDescriptor* handle) {
    Arm(mTaskClose);
    mTaskClose.mFileHandle = handle;
    StartTask(mTaskClose);
}

void REVInterface::Read(OpenFileDescriptor* handle, void* buffer, int size) {
    Arm(mTaskRead);
    mTaskRead.mFileHandle = handle;
    mTaskRead.mBuffer = buffer;
    mTaskRead.mBufferSize = size;
    mTaskRead.mBytesRead = 0;
    StartTask(mTaskRead);
}

void REVInterface::Write(OpenFileDescriptor* handle, const void* buffer, int size) {
    Arm(mTaskWrite);
    mTaskWrite.mFileHandle = handle;
    mTaskWrite.mBuffer = buffer;
    mTaskWrite.mBufferSize = size;
    mTaskWrite.mBytesWritten = 0;
    StartTask(mTaskWrite);
}

void REVInterface::Seek(OpenFileDescriptor* handle, int offset, SeekFrom from) {
    Arm(mTaskSeek);
    mTaskSeek.mFileHandle = handle;
    mTaskSeek.mOffset = offset;
    mTaskSeek.mSeekFrom = from;
    StartTask(mTaskSeek);
}

void REVInterface::Flush(OpenFileDescriptor* handle) {
    Arm(mTaskFlush);
    mTaskFlush.mFileHandle = handle;
    StartTask(mTaskFlush);
}

void REVInterface::DeleteFile(const CardID&, const char*, const char* name) {
    Arm(mTaskDelete);
    mTaskDelete.mNameFits = CopyTaskName(mTaskDelete.mFileName, name);
    StartTask(mTaskDelete);
}

void REVInterface::SetFileAttribute(const CardID&, const char*, const char* name, FileAttribute attribute) {
    Arm(mTaskSetAttribute);
    mTaskSetAttribute.mNameFits = CopyTaskName(mTaskSetAttribute.mFileName, name);
    mTaskSetAttribute.mAttribute = attribute;
    StartTask(mTaskSetAttribute);
}

void REVInterface::FindFile(const CardID&, const char*, const char* pattern) {
    Arm(mTaskFind);
    mTaskFind.mNameFits = CopyTaskName(mTaskFind.mFileName, pattern);
    mTaskFind.mNumFilesFound = 0;
    StartTask(mTaskFind);
}

const Message* REVInterface::Find(const CardID&, const char* pattern, bool first) {
    mFindResult.msg = REVMessage{};
    mFindResult.msg.mMsg = LMSG_FILE_INFO;
    mFindResult.msg.mTaskResult = RESULT_SUCCESS;
    mFindResult.msg.mCardStatus = STATUS_ENTRY_NOT_FOUND;
    mFindResult.fileName[0] = 0;
    if (mpDriver == nullptr) {
        return &mFindResult.msg;
    }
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
