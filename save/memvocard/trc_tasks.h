// The guideline-check tasks' shared sub-tasks (mount, card-status text, format, space check) and the
// card-exists, card-information and listing tasks. Each ends with one done message.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "save/memvocard/memvo_task.h"
#include "save/memvocard/memvo_types.h"

namespace Memvo {

// Frames of the save banner's icon animation; set by the console back end.
extern std::uint32_t gNumBannerIcons;

// Text ids the tasks show.
enum TrcText : std::uint32_t {
    LC_BOOTUP_HOMEBLOCK_SINGLE_FILE_TYPE = 10,
    LC_BOOTUP_HOMEINODE_SINGLE_FILE_TYPE = 11,
    LC_SAVE_HOMEBLOCK = 20,
    LC_SAVE_HOMEINODE = 21,
    LC_SAVE_SYSBLOCK = 22,
    LC_SAVE_SYSINODE = 23,
    LC_FILE_EXISTS = 24,
    LC_FILE_EXISTS_OK_TO_PROCEED = 25,
    LC_SAVE_READY = 26,
    LC_SAVE_WARNING = 27,
    LC_SAVE_ERROR = 28,
    LC_FILE_CORRUPT = 29,
    LC_BLOCK = 32,
    LC_BLOCKS = 33,
    LC_LOAD_ERROR = 35,
    LC_DELETE_WARNING = 37,
    LC_DELETE_FAILED = 38,
    LC_YES = 40,
    LC_NO = 41,
    LC_RETURN_TO_MENU = 42,
    LC_CONTINUE = 43,
    LC_RETRY = 44,
    LC_LOAD_FILE_NOT_FOUND = 46,
    LC_DELETE_FILE = 47,
    LC_DELETE_CONFIRM = 48,
    LC_DAMAGED_NAND = 49,
    LC_CONTINUE_WITHOUT_SAVE = 50,
    LC_CONTINUE_WITHOUT_LOAD = 52,
    LC_CONTINUE_WITHOUT_DELETE = 53,
    LC_LOAD_READY = 61,
    LC_LOAD_WARNING = 62,
};

// Flash blocks in the units shown to the player (eight blocks, rounded up).
[[nodiscard]] constexpr std::uint32_t ShownBlocks(std::uint32_t blocks) {
    return (blocks + 7) / 8;
}
// Extra blocks of the banner file for a number of icon frames.
[[nodiscard]] constexpr std::uint32_t BannerBlocks(std::uint32_t icons) {
    return (icons * 4608 + 41119) / 16384;
}

// Posts a card-status text with its answer labels (at most four).
void PostTrcText(REVInterface& core, std::uint32_t textId, const char16_t* text,
                 std::initializer_list<std::uint32_t> options);

// Steps every guideline-check task shares.
// Lets go of the flash when this task mounted it.
void Unmount(TaskTrc& task);
// Makes `sub` current from its first step, with the result and status it starts from.
void StartSubTask(REVInterface& core, TaskTrc& sub, bool notify, TaskResult result, CardStatus status);
// Unmounts, posts the task's done message with its result and status, and ends the task.
void PostDone(REVInterface& core, TaskTrc& task, LibMessage kind);
// The mount and card-status steps every task starts with, one per call. On success the task goes to
// `mainState`; a task that gives up goes to TS_DONE (or remounts, when asked to, without a card).
void Prologue(REVInterface& core, TaskTrc& task, TaskState mainState, bool remountWithoutCard);
// Mounts again after the card was lost, then TS_DONE.
void Remount(REVInterface& core, TaskTrc& task);

class TaskTrcMount final : public TaskTrc {
public:
    explicit TaskTrcMount(TaskManager* parent) : TaskTrc(parent, TID_TRC_MOUNT) {}
    void Update(REVInterface& core) override;
    TaskID mTrcTaskID = TID_NONE;
};

class TaskTrcFormat final : public TaskTrc {
public:
    explicit TaskTrcFormat(TaskManager* parent) : TaskTrc(parent, TID_TRC_FORMAT) {}
    void Update(REVInterface& core) override;  // the flash cannot be formatted by the game
    TaskID mTrcTaskID = TID_NONE;
};

class TaskShowCardStatusMsg final : public TaskTrc {
public:
    explicit TaskShowCardStatusMsg(TaskManager* parent) : TaskTrc(parent, TID_SHOW_CARD_STATUS_MSG) {}
    void Update(REVInterface& core) override;
    TaskID mTrcTaskID = TID_NONE;
};

class TaskTrcCheckSpace final : public TaskTrc {
public:
    explicit TaskTrcCheckSpace(TaskManager* parent) : TaskTrc(parent, TID_CHECK_SPACE) {}
    void Update(REVInterface& core) override;
    void Clear() override;

    FileInfo mFileInfo;
    TaskID mTaskID = TID_NONE;  // the task it serves
    const Message* mFindResult = nullptr;
    std::uint32_t mSectorSize = 16384;
    std::uint32_t mBlocksFree = 0, mBlocksUsed = 0, mBlocksNeeded = 0;
    std::uint32_t mFilesFree = 0, mFilesUsed = 0, mFilesNeeded = 0;
    bool mFileExists = false;
    static constexpr std::uint32_t kAreaAttempts = 3;  // questions of the free area before failing
    std::uint32_t mAreaAttempts = 0;
};

// The card-exists and card-information tasks.
class TaskTrcCardCheck final : public TaskTrc {
public:
    TaskTrcCardCheck(TaskManager* parent, TaskID id) : TaskTrc(parent, id) {}
    void Update(REVInterface& core) override;
    void Clear() override;
    struct {
        CardID cardID = 0;
        int freeSpace = 0;
        int freeFiles = 0;
    } mCardInfo;
};

class TaskTrcStartGame final : public TaskTrc {
public:
    explicit TaskTrcStartGame(TaskManager* parent) : TaskTrc(parent, TID_TRC_STARTGAME) {}
    void Update(REVInterface& core) override;
    void Clear() override;
    StartGameInfo mInfo;
    char mFileName[36] = {};  // the request's pattern, copied
    bool mNameFits = true;
    CardStatus mSlotStatus = STATUS_UNKNOWN;

private:
    void DisplayResult(REVInterface& core);
};

class TaskTrcListFiles final : public TaskTrc {
public:
    explicit TaskTrcListFiles(TaskManager* parent) : TaskTrc(parent, TID_TRC_LISTFILES) {}
    void Update(REVInterface& core) override;
    void Clear() override;
    FileInfo mFileInfo;
    char mPattern[36] = {};
    bool mPatternFits = true;
    std::uint32_t mNumFilesFound = 0;
};

}  // namespace Memvo
