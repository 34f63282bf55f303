// The guideline-check tasks that move the save file: load, save check, save and delete. Each shows
// the console's texts and questions and ends with one done message.
#pragma once
#include <cstdint>

#include "save/memvocard/memvo_task.h"
#include "save/memvocard/memvo_types.h"
#include "save/memvocard/plain_tasks.h"

namespace Memvo {

// The request's file, with its name copied into the task.
struct TrcFileRequest {
    FileInfo mFileInfo;
    char mFileName[kTaskNameSize] = {};
    bool mNameFits = true;

    void Set(const FileInfo& info);
};

class TaskTrcLoadFile final : public TaskTrc {
public:
    explicit TaskTrcLoadFile(TaskManager* parent) : TaskTrc(parent, TID_TRC_LOADFILE) {}
    void Update(REVInterface& core) override;
    TrcFileRequest mRequest;

private:
    void InformUser(REVInterface& core);
    void DeleteAskUser(REVInterface& core);
    void DeleteFailed(REVInterface& core);
};

// Both the save check (writes nothing) and the save.
class TaskTrcSaveFile final : public TaskTrc {
public:
    explicit TaskTrcSaveFile(TaskManager* parent) : TaskTrc(parent, TID_TRC_SAVEFILE) {}
    void Update(REVInterface& core) override;
    TrcFileRequest mRequest;
    SaveTaskType mSaveType = SAVETASK_SAVE;
    std::uint32_t mBlocksNeeded = 0;  // the caller's, for the save check
    std::uint32_t mFilesNeeded = 0;

private:
    void CheckSpace(REVInterface& core);
    void SpaceText(REVInterface& core);
    void Overwrite(REVInterface& core);
    void WriteWait(REVInterface& core);
    void Failed(REVInterface& core);
    [[nodiscard]] bool Check() const { return mSaveType == SAVETASK_CHECK; }
    CardStatus mSpaceStatus = STATUS_UNKNOWN;
};

class TaskTrcDeleteFile final : public TaskTrc {
public:
    explicit TaskTrcDeleteFile(TaskManager* parent) : TaskTrc(parent, TID_TRC_DELETEFILE) {}
    void Update(REVInterface& core) override;
    TrcFileRequest mRequest;
};

}  // namespace Memvo
