// The save-storage library's shared types: messages between the core and the game, task identities,
// results and card statuses, file requests, and the host services the core is handed.
#pragma once
#include <cstdint>

#include "foundation/memory/allocator.h"

namespace Memvo {

// Message::mMsg carries one of these. The numbers are not those of TaskID: the two lists agree
// from 1 to 7, but 8 is LMSG_TRC_LISTFILES_DONE here and TID_TRC_LIST there, so a task id must not
// be cast to its message.
enum LibMessage : std::int32_t {
    LMSG_NONE = 0,
    LMSG_TRC_STARTGAME_DONE = 1,
    LMSG_TRC_CARDEXISTS_DONE = 2,
    LMSG_TRC_GETCARDINFO_DONE = 3,
    LMSG_TRC_LOADFILE_DONE = 4,
    LMSG_TRC_SAVECHECK_DONE = 5,
    LMSG_TRC_SAVEFILE_DONE = 6,
    LMSG_TRC_DELETEFILE_DONE = 7,
    LMSG_TRC_LISTFILES_DONE = 8,
    LMSG_TRC_LIST_DONE = 9,
    LMSG_CARD_EXISTS_DONE = 10,
    LMSG_CARD_INFO_DONE = 11,
    LMSG_CREATE_DIRECTORY_DONE = 12,
    LMSG_DELETE_DIRECTORY_DONE = 13,
    LMSG_FIND_FILE_DONE = 14,
    LMSG_OPEN_FILE_DONE = 15,
    LMSG_CLOSE_FILE_DONE = 16,
    LMSG_DELETE_FILE_DONE = 17,
    LMSG_SET_ATTRIBUTE_DONE = 18,
    LMSG_SEEK_DONE = 19,
    LMSG_READ_DONE = 20,
    LMSG_WRITE_DONE = 21,
    LMSG_FLUSH_DONE = 22,
    LMSG_MOUNT_DONE = 23,
    LMSG_UNMOUNT_DONE = 24,
    LMSG_IS_IT_YOUR_DIRECTORY = 25,
    LMSG_IS_IT_YOUR_FILE = 26,
    LMSG_TRC = 27,  // show a card-status text
    LMSG_FILE_INFO = 28,
    LMSG_READ_READY = 29,
    LMSG_WRITE_READY = 30,
    LMSG_CHECK_DATA_INTEGRITY = 31,
    LMSG_FORMAT_DONE = 32,
    LMSG_TASK_UNKNOWN = 33,
};

enum UserMessage : std::int32_t {
    UMSG_NONE = 0,
    UMSG_WRITE_COMPLETE = 1,
    UMSG_READ_COMPLETE = 2,
    UMSG_YES = 3,
    UMSG_NO = 4,
    UMSG_OK = 5,
    UMSG_DATA_OK = 6,
    UMSG_DATA_CORRUPT = 7,
    UMSG_EXPIRE_DELAY = 8,
    UMSG_SHOW_CARD_CHECKING_MSG = 9,
    UMSG_OPTION1 = 10,
    UMSG_OPTION2 = 11,
    UMSG_OPTION3 = 12,
    UMSG_OPTION4 = 13,
    UMSG_TOTAL = 14,
};

// How a task ended, apart from the state of the card. A find without a match ends with
// RESULT_SUCCESS and STATUS_ENTRY_NOT_FOUND, so a caller that needs the file has to read the
// CardStatus as well.
enum TaskResult : std::int32_t {
    RESULT_SUCCESS = 0,
    RESULT_FAILED = 1,
    RESULT_CANCELLED = 2,
    RESULT_RETRY = 3,
    RESULT_MENU_SCREEN = 4,
    RESULT_UNKNOWN = 5,
};

// Zero is STATUS_OK and unknown is -1, so zero-filled memory reads as a good card; initialise a
// status explicitly, as Message does.
enum CardStatus : std::int32_t {
    STATUS_UNKNOWN = -1,
    STATUS_OK = 0,
    STATUS_NO_CARD = 1,
    STATUS_CARD_CHANGED = 2,
    STATUS_CARD_UNFORMATTED = 3,
    STATUS_CARD_DAMAGED = 4,
    STATUS_WRONG_DEVICE = 5,
    STATUS_CARD_FULL = 6,
    STATUS_ACCESS_DENIED = 7,
    STATUS_INSUFFICIENT_SYS_BLOCK = 8,
    STATUS_INSUFFICIENT_SYS_FILE = 9,
    STATUS_INSUFFICIENT_HOME_BLOCK = 10,
    STATUS_INSUFFICIENT_HOME_FILE = 11,
    STATUS_FILE_NOT_FOUND = 12,
    STATUS_ENTRY_NOT_FOUND = 13,
    STATUS_ENTRY_ALREADY_EXISTS = 14,
    STATUS_FILE_NOT_OPENED = 15,
    STATUS_FILE_CORRUPTED = 16,
    STATUS_DIRECTORY_NOT_FOUND = 17,
    STATUS_DIRECTORY_NOT_EMPTY = 18,
    STATUS_TOO_MANY_OPENED_FILES = 19,
    STATUS_CANNOTMOUNT = 20,
    STATUS_FILE_DELETED = 21,
    STATUS_RANGE_ERROR = 22,
    STATUS_CARD_REMOVED = 23,
    STATUS_INACCESSIBLE_CARD = 24,
    STATUS_EXIT_TO_CARD_MANAGER = 25,
    STATUS_FAILED = 26,
};

// Answer bits of a card-status question.
enum InputOptions : std::uint32_t {
    // One bit each, so a set of answers is their sum: IO_RETRY with IO_CONTINUE is 0x5. The next
    // free bit is 0x400.
    IO_NONE = 0,
    IO_RETRY = 0x1,
    IO_FORMAT = 0x2,
    IO_CONTINUE = 0x4,
    IO_OVERWRITE = 0x8,
    IO_MANAGE = 0x10,
    IO_DELETE = 0x20,
    IO_NO = 0x40,
    IO_YES = 0x80,
    IO_A_BUTTON = 0x100,
    IO_MENU_SCREEN = 0x200,
};

// TID_TOTAL must stay one above the last id: ids run from 0 to 34, so an array of 35 has a place
// for each.
enum TaskID : std::int32_t {
    TID_NONE = 0,
    TID_TRC_STARTGAME = 1,
    TID_TRC_CARDEXISTS = 2,
    TID_TRC_GETCARDINFO = 3,
    TID_TRC_LOADFILE = 4,
    TID_TRC_SAVECHECK = 5,
    TID_TRC_SAVEFILE = 6,
    TID_TRC_DELETEFILE = 7,
    TID_TRC_LIST = 8,
    TID_TRC_LISTENTRIES = 9,
    TID_TRC_LISTFILES = 10,
    TID_TRC_MOUNT = 11,
    TID_TRC_FORMAT = 12,
    TID_STARTGAME_COMMON = 13,
    TID_CARD_EXISTS = 14,
    TID_GET_CARD_INFO = 15,
    TID_MOUNT = 16,
    TID_UNMOUNT = 17,
    TID_CREATE_DIRECTORY = 18,
    TID_DELETE_DIRECTORY = 19,
    TID_OPEN = 20,
    TID_CLOSE = 21,
    TID_DELETE = 22,
    TID_SEEK = 23,
    TID_READ = 24,
    TID_WRITE = 25,
    TID_FLUSH = 26,
    TID_SET_ATTRIBUTES = 27,
    TID_FORMAT = 28,
    TID_FIND = 29,
    TID_SAVE_FILE = 30,
    TID_CHECK_DIRECTORY = 31,
    TID_CHANGE_DIRECTORY = 32,
    TID_CHECK_SPACE = 33,
    TID_SHOW_CARD_STATUS_MSG = 34,
    TID_TOTAL = 35,
};

// The steps the tasks use; every other value of 0 to 126 names no step.
enum TaskState : std::int32_t {
    TS_START = 0,
    TS_CHECK_RESULT = 2,
    TS_FAILED = 3,
    TS_WAIT_FOR_USER_REPLY = 5,
    // TaskFind turns TS_START into TS_FIND_FIRST and goes on to TS_FIND_NEXT after a match, so
    // that just the first search starts from the top.
    TS_FIND_FIRST = 11,
    TS_FIND_NEXT = 12,
    TS_FIND_FILE = 13,
    TS_FIND_FILE_RESULT = 14,
    TS_CHECK_CARD = 19,
    TS_CHECK_NEXT_CARD = 21,
    TS_GET_CARD_INFO = 22,
    TS_CHECK_SPACE = 25,
    TS_CHECK_SPACE_RESULT = 26,
    TS_INSUFFICIENT_SYSTEM_BLOCK_ASK_USER = 29,
    TS_INSUFFICIENT_SYSTEM_INODE_ASK_USER = 30,
    TS_INSUFFICIENT_HOME_BLOCK_ASK_USER = 31,
    TS_INSUFFICIENT_HOME_INODE_ASK_USER = 32,
    TS_INSUFFICIENT_SPACE_ASK_USER = 33,
    TS_OVERWRITE_ASK_USER = 63,
    TS_OVERWRITE_CHECK_USER_REPLY = 64,
    TS_FORMAT = 67,
    TS_FORMAT_WAIT_FOR_RESULT = 68,
    TS_WRITE_READY = 69,
    TS_WRITE_WAIT = 70,
    TS_READ_WAIT = 78,
    TS_USER_CHECK_DATA = 80,
    TS_USER_CHECK_DATA_RESULT = 81,
    TS_OPEN_FILE = 82,
    TS_DELETE_FILE_ASK_USER = 88,
    TS_DELETE_WAIT_FOR_USER_REPLY = 89,
    TS_DELETE_FILE = 90,
    TS_DISPLAY_RESULT = 95,
    TS_WAIT_FOR_RESULT = 97,
    TS_LOAD_READY = 100,
    TS_MOUNT = 101,
    TS_CHECK_REMOUNT = 103,
    TS_CHECK_MOUNT_RESULT = 105,
    TS_SAVE_READY = 110,
    TS_UPDATE_SPACE_USED = 111,
    TS_LOAD_FAILED_INFORM_USER = 114,
    TS_LOAD_FAILED_WAIT_FOR_USER_REPLY = 115,
    TS_DELETE_FAILED_INFORM_USER = 116,
    TS_DELETE_FAILED_WAIT_FOR_USER_REPLY = 117,
    TS_SHOW_CARD_STATUS_MSG = 123,
    TS_DONE = 125,
    TS_END = 126,
};

// FOM_READ_WRITE is both access bits, 1 | 2, so a test with & FOM_WRITE covers it. FOM_CREATE is
// added on top: FOM_WRITE | FOM_CREATE is 0x202, an integer that needs a cast to become a
// FileOpenMode again.
enum FileOpenMode : std::uint32_t {
    FOM_UNKNOWN = 0,
    FOM_READ = 1,
    FOM_WRITE = 2,
    FOM_READ_WRITE = 3,
    FOM_CREATE = 0x200,  // flag
};

enum SeekFrom : std::int32_t { SF_SET = 0, SF_CUR = 1, SF_END = 2 };

// TaskSetAttribute cuts the attribute to 8 bits before writing it. The four flags together are
// 0x5C and fit; a flag of 0x100 or more would be lost.
enum FileAttribute : std::uint32_t {
    FA_NONE = 0,
    FA_PUBLIC = 0x4,
    FA_COPY_PROTECTED = 0x8,
    FA_NO_MOVE = 0x10,
    FA_COMPANY = 0x40,
};

// These are ordinals, not bits: GROUP_RW | OTHER_RW gives 3, which names no permission.
enum REVFilePermission : std::int32_t { OWNER_RW = 0, GROUP_RW = 1, OTHER_RW = 2 };

enum SaveTaskType : std::int32_t { SAVETASK_CHECK = 0, SAVETASK_SAVE = 1 };

using CardID = std::uint8_t;  // one device: every operation takes card 0

struct OpenFileDescriptor {
    int fileNumber = 0;
};

// Holds borrowed pointers. Copying the struct copies no text, so the names and titles must stay
// valid as long as a copy is in use.
struct FileInfo {
    const char* fileName = nullptr;  // relative to the game's home directory
    int fileByteSize = 0;            // bytes of user data
    const char16_t* gameTitle = nullptr;
    REVFilePermission filePermission = OWNER_RW;
    const char16_t* fileTypeName = nullptr;  // may be null
    const char16_t* fileContentName = nullptr;
    const char16_t* deleteScreen = nullptr;  // the console screen where the player can delete data
};

// Space is counted here in whole 16 KiB blocks and in files, the units of cardInfo, while fileInfo
// gives its size in bytes. A file of 40,000 bytes needs 3 blocks of 16,384, not 2, so round up
// when filling the total.
struct StartGameInfo {
    FileInfo fileInfo;
    std::uint32_t totalBlocksNeeded = 0;  // 16 KiB blocks
    CardID checkCardID = 0;
    std::uint32_t totalFilesNeeded = 0;
};

inline constexpr int kMaxTrcOptions = 4;

struct TrcOption {
    std::uint32_t mMsgId = 0;
    const char16_t* mMsg = nullptr;
};

// One part for each kind of detail; a message fills the part it needs and leaves the rest zero.
struct DetailInfo {
    struct {
        std::uint32_t mMsgId = 0;  // text id
        const char16_t* mMsg = nullptr;
        std::uint32_t mNumOptions = 0;  // 0 to 4
        TrcOption mOptions[kMaxTrcOptions] = {};
    } trc;
    // TaskGetCardInfo writes these only when the platform answered. With STATUS_FAILED in
    // mCardStatus they say nothing about the card, and a zero does not mean full.
    struct {
        CardID cardID = 0;
        int freeSpace = 0;  // free 16 KiB blocks
        int freeFiles = 0;  // free file entries
    } cardInfo;
    struct {
        const char* fileName = nullptr;
        int fileSize = 0;
        std::uint32_t userDataOffset = 0;
        const char16_t* deleteScreen = nullptr;
    } fileInfo;
    // TaskOpen fills both after a failed open too, so look at mTaskResult before using the handle.
    struct {
        OpenFileDescriptor* fileHandle = nullptr;
        const char* fileName = nullptr;
    } openResult;
    struct {
        int bytesRead = 0;
    } readResult;
    struct {
        int bytesWritten = 0;
    } writeResult;
    struct {
        std::uint32_t filePosition = 0;
    } seekResult;
    struct {
        const char* name = nullptr;
    } directoryInfo;
};

// The defaults are unknown values, not success, so a message nobody filled cannot pass for a good
// result. Copying it, as TaskFind does with a match, copies the detail pointers and not what they
// point to.
struct Message {
    LibMessage mMsg = LMSG_NONE;
    TaskResult mTaskResult = RESULT_UNKNOWN;
    CardStatus mCardStatus = STATUS_UNKNOWN;
    DetailInfo info;
};

// The virtual destructor starts here, so delete one through a REVMessage pointer: Message has
// none, and deleting through a Message pointer would be undefined.
struct REVMessage : Message {
    REVMessage() = default;
    REVMessage(const REVMessage&) = default;
    REVMessage& operator=(const REVMessage&) = default;
    virtual ~REVMessage() = default;
};

// The task thread the host hands in; reference counted (Release destroys at 0 and returns 0).
class IThread {
public:
    using EntryFunction = int (*)(void* argument);

    [[nodiscard]] virtual IThread* CreateInstance() = 0;
    // The defaults count and destroy nothing, which is enough for a host object that lives as long
    // as the core. A host that allocates in CreateInstance has to override both.
    virtual int AddRef() { return 0; }
    virtual int Release() { return 0; }
    virtual void SetStackSize(unsigned int bytes) = 0;
    virtual void Begin(EntryFunction entry) = 0;
    virtual void WaitForEnd(int unused) = 0;
    virtual void Sleep(int milliseconds) = 0;
    virtual void SetPriority(int priority) = 0;

protected:
    // Protected, so the core cannot delete the thread directly and has to give it back through
    // Release.
    virtual ~IThread() = default;
};

// The core's lock; both of the core's mutexes are one host mutex.
class IMutex {
public:
    [[nodiscard]] virtual IMutex* CreateInstance() = 0;
    virtual int AddRef() { return 0; }
    virtual int Release() { return 0; }
    virtual void Lock() = 0;
    virtual void Unlock() = 0;

protected:
    virtual ~IMutex() = default;
};

// A message id's text, or null.
using GetStringCallback = const char16_t* (*)(int id);

// Copying this takes no reference on mThread or mMutex; that needs a separate AddRef. The pointers
// start as null and are the host's to fill in.
struct SystemInterface {
    QV::Allocator::IAllocator* mAllocator = nullptr;
    IThread* mThread = nullptr;
    IMutex* mMutex = nullptr;
    GetStringCallback mGetStrCallback = nullptr;
};

}  // namespace Memvo
