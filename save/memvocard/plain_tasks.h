// The plain file operations of the save-storage core as tasks: each does its work in one step
// through the driver and, when started by its public operation, posts one result message.
#pragma once
#include <cstdint>

#include "save/memvocard/memvo_task.h"
#include "save/memvocard/rev_driver.h"

namespace Memvo {

inline constexpr std::size_t kTaskNameSize = 36;  // names and patterns: 35 characters and the end

// A bounded, terminated copy; false (and an empty name) when `name` does not fit.
bool CopyTaskName(char (&out)[kTaskNameSize], const char* name);

// Which task's column of the result table applies.
enum class PlainOperation : std::uint8_t { Open, Close, Read, Write, Seek, Flush, Delete, SetAttribute };

// The status a driver result gives an operation (STATUS_OK for CR_SUCCESS).
[[nodiscard]] CardStatus PlainStatus(PlainOperation operation, ICardResult result);

// Deletes a file of the home directory and, when the banner is all that is left, the banner too.
[[nodiscard]] ICardResult DeleteWithBanner(const char* homePath, const char* name);

struct FindResult {
    REVMessage msg;
    char fileName[kTaskNameSize] = {};
};

class TaskCardExists final : public REVTask {
public:
    explicit TaskCardExists(TaskManager* parent) : REVTask(parent, TID_CARD_EXISTS) {}
    void Update(REVInterface& core) override;
};

class TaskGetCardInfo final : public REVTask {
public:
    explicit TaskGetCardInfo(TaskManager* parent) : REVTask(parent, TID_GET_CARD_INFO) {}
    void Update(REVInterface& core) override;
};

class TaskMount final : public REVTask {
public:
    explicit TaskMount(TaskManager* parent) : REVTask(parent, TID_MOUNT) {}
    void Update(REVInterface& core) override;
};

class TaskUnmount final : public REVTask {
public:
    explicit TaskUnmount(TaskManager* parent) : REVTask(parent, TID_UNMOUNT) {}
    void Update(REVInterface& core) override;
};

class TaskOpen final : public REVTask {
public:
    explicit TaskOpen(TaskManager* parent) : REVTask(parent, TID_OPEN) {}
    void Update(REVInterface& core) override;
    const FileInfo* mFileInfo = nullptr;  // the caller's, valid until the task ends
    FileOpenMode mMode = FOM_READ;
};

class TaskClose final : public REVTask {
public:
    explicit TaskClose(TaskManager* parent) : REVTask(parent, TID_CLOSE) {}
    void Update(REVInterface& core) override;
    OpenFileDescriptor* mFileHandle = nullptr;
};

class TaskRead final : public REVTask {
public:
    explicit TaskRead(TaskManager* parent) : REVTask(parent, TID_READ) {}
    void Update(REVInterface& core) override;
    OpenFileDescriptor* mFileHandle = nullptr;
    void* mBuffer = nullptr;
    int mBufferSize = 0;
    int mBytesRead = 0;
};

class TaskWrite final : public REVTask {
public:
    explicit TaskWrite(TaskManager* parent) : REVTask(parent, TID_WRITE) {}
    void Update(REVInterface& core) override;
    OpenFileDescriptor* mFileHandle = nullptr;
    const void* mBuffer = nullptr;
    int mBufferSize = 0;
    int mBytesWritten = 0;
};

class TaskSeek final : public REVTask {
public:
    explicit TaskSeek(TaskManager* parent) : REVTask(parent, TID_SEEK) {}
    void Update(REVInterface& core) override;
    OpenFileDescriptor* mFileHandle = nullptr;
    int mOffset = 0;
    SeekFrom mSeekFrom = SF_SET;
};

class TaskFlush final : public REVTask {
public:
    explicit TaskFlush(TaskManager* parent) : REVTask(parent, TID_FLUSH) {}
    void Update(REVInterface& core) override;
    OpenFileDescriptor* mFileHandle = nullptr;
};

class TaskDelete final : public REVTask {
public:
    explicit TaskDelete(TaskManager* parent) : REVTask(parent, TID_DELETE) {}
    void Update(REVInterface& core) override;
    char mFileName[kTaskNameSize] = {};
    bool mNameFits = true;
};

class TaskSetAttribute final : public REVTask {
public:
    explicit TaskSetAttribute(TaskManager* parent) : REVTask(parent, TID_SET_ATTRIBUTES) {}
    void Update(REVInterface& core) override;
    char mFileName[kTaskNameSize] = {};
    bool mNameFits = true;
    FileAttribute mAttribute = FA_NONE;
};

class TaskFind final : public REVTask {
public:
    explicit TaskFind(TaskManager* parent) : REVTask(parent, TID_FIND) {}
    void Update(REVInterface& core) override;
    char mFileName[kTaskNameSize] = {};  // the pattern
    bool mNameFits = true;
    int mNumFilesFound = 0;
};

}  // namespace Memvo
