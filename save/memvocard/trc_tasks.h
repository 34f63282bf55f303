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
    LC_SAVE_SYSBLOCK = 22,
    LC_SAVE_SYSINODE = 23,
    LC_BLOCK = 32,
    LC_BLOCKS = 33,
    LC_LOAD_ERROR = 35,
    LC_RETURN_TO_MENU = 42,
    LC_RETRY = 44,
    LC_DAMAGED_NAND = 49,
    LC_CONTINUE_WITHOUT_SAVE = 50,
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
