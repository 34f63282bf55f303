// The save-storage library's public side: what the game's memory-card interface sees of requests,
// results and card statuses, and the callbacks it implements.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"
#include "save/memvocard/memvo_types.h"

namespace MemvoIface {

using TaskResult = Memvo::TaskResult;
using Memvo::REVFilePermission;

// Numbered apart from the core's statuses of the same names, so a core value has to pass through
// TranslateStatus and must not be cast. By the table there, the core's STATUS_CARD_UNFORMATTED is
// index 3, while the public one is 4.
enum CardStatus : std::int32_t {
    STATUS_UNKNOWN = -1,
    STATUS_OK = 0,
    STATUS_NO_CARD = 1,
    STATUS_CARD_CHANGED = 2,
    STATUS_CARD_REMOVED = 3,
    STATUS_CARD_UNFORMATTED = 4,
    STATUS_CARD_DAMAGED = 5,
    STATUS_WRONG_DEVICE = 6,
    STATUS_CARD_ERROR = 7,
    STATUS_ENTRY_CORRUPTED = 8,
    STATUS_ENTRY_NOT_FOUND = 9,
    STATUS_ENTRY_DELETED = 10,
    // The four space shortages, 11 to 14, have to stay next to each other: IsSpaceStatus in the
    // task manager tests them as one range.
    STATUS_INSUFFICIENT_SYS_BLOCK = 11,
    STATUS_INSUFFICIENT_SYS_FILE = 12,
    STATUS_INSUFFICIENT_HOME_BLOCK = 13,
    STATUS_INSUFFICIENT_HOME_FILE = 14,
    STATUS_CANNOTMOUNT = 15,
    STATUS_RETRY_BOOT_FLOW = 16,
    STATUS_EXIT_TO_CARD_MANAGER = 17,
};

// PORT1_DEFAULT and PORT5_DEFAULT repeat the value of their slot 1, so one switch cannot list both
// names as cases. PORT1_ALL sets the four low bits, PORT1_SLOT1's among them.
enum CardId : std::int32_t {
    CARD_UNKNOWN = -1,
    PORT1_SLOT1 = 0x1,
    PORT1_ALL = 0xF,
    PORT1_DEFAULT = 0x1,
    REV_FLASHMEMORY_PORT = 0x1000,
    PORT5_SLOT1 = 0x10000,
    PORT5_DEFAULT = 0x10000,
    MAX_CARDID = 0x10000,
};

enum AutosaveState : std::int32_t { AUTOSAVE_DISABLE = 0, AUTOSAVE_ENABLE = 1 };
enum MessageChoices : std::int32_t {
    CHOICE_NONE = 0,
    CHOICE_OPTION1 = 1,
    CHOICE_OPTION2 = 2,
    CHOICE_OPTION3 = 3,
    CHOICE_OPTION4 = 4
};
enum MonitorState : std::int32_t { MONITOR_OFF = 0, MONITOR_ON = 1, MONITOR_ON_USER_CANCELLED = 2 };
enum DataFormat : std::int32_t { FORMAT_LAYER2 = 0 };
enum TitleType : std::int32_t { TITLE_DEFAULT = 0, TITLE_ALTERNATE = 1 };
enum NameType : std::int32_t { NAME_ENTRY = 0, NAME_PATH = 1 };

// Each task is a bit of its own, but the task manager compares them as whole values. TASK_NONE
// marks both a free slot and an idle manager.
enum MemcardTask : std::uint32_t {
    TASK_NONE = 0,
    TASK_CHECKCARD = 0x1,
    TASK_BOOTUPCHECK = 0x2,
    TASK_SAVECHECK = 0x4,
    TASK_SAVE = 0x8,
    TASK_LOAD = 0x10,
    TASK_DELETE = 0x20,
    TASK_FINDENTRIES = 0x40,
    TASK_SETAUTOSAVE = 0x80,
    TASK_MONITOR = 0x100,
};

enum MemcardSubtask : std::int32_t {
    SUBTASK_NONE = 0,
    SUBTASK_WRITE_FILE_HEADER = 1,
    SUBTASK_WRITE_USER_HEADER = 2,
    SUBTASK_WRITE_USER_BODY = 3,
    SUBTASK_READ_FILE_HEADER = 4,
    SUBTASK_READ_USER_HEADER = 5,
    SUBTASK_READ_USER_BODY = 6,
    SUBTASK_DELETE_SINGLE = 25,
    SUBTASK_DELETE_MULTIPLE = 26,
};

enum MessageState : std::int32_t { MESSAGE_DEFAULT = 0, MESSAGE_HIDE = 1, MESSAGE_FORCE = 2 };
enum TaskStatus : std::int32_t { TASK_CONTINUE = 0, TASK_CANCEL = 1 };
enum DataStatus : std::int32_t { DATA_OK = 0, DATA_CORRUPT = 1 };

// The save banner that the console keeps beside the title's files.
enum REVAnimationPause : std::int32_t { REVIS_NONE = 0, REVIS_4FRAMES = 1, REVIS_8FRAMES = 2, REVIS_12FRAMES = 3 };
enum REVImageFormat : std::int32_t { REVIF_RGB5A3 = 0 };
enum REVAnimationImageLoop : std::int32_t { REVIL_REPEAT = 0, REVIL_BACK_AND_FORTH = 1 };
inline constexpr int kMaxIconFrames = 8;

// Holds pointers to the frames without owning them, so the pixels must outlive each use of the
// struct. RGB5A3 takes two bytes a pixel, which makes 0x1200 bytes 2304 pixels.
struct REVIconDataInfo {
    int numIconFrames = 0;
    const void* imageData[kMaxIconFrames] = {};  // 0x1200 bytes each; a missing frame is null
    REVAnimationPause animationPause[kMaxIconFrames] = {};
    REVImageFormat imageFormat = REVIF_RGB5A3;
    REVAnimationImageLoop animationLoop = REVIL_REPEAT;
};
struct REVBannerDataInfo {
    REVImageFormat imageFormat = REVIF_RGB5A3;
    const void* imageData = nullptr;  // 0x6000 bytes
};
struct REVSaveBanner {
    const char16_t* mComment1 = nullptr;
    const char16_t* mComment2 = nullptr;
    const REVIconDataInfo* mIconDataInfo = nullptr;
    const REVBannerDataInfo* mBannerDataInfo = nullptr;
};

inline constexpr std::size_t kGameTitleChars = 32;
// SameEntry compares no more than this many characters, so two names that differ from the
// thirteenth on count as the same entry.
inline constexpr std::size_t kEntryNameChars = 12;

struct GameInfo {
    char16_t mGameTitle[kGameTitleChars + 1] = {};
    std::uint32_t mTitleId = 0;
    bool mMultipleSaveTypesUsed = false;
    const REVSaveBanner* mSaveBanner = nullptr;
};

struct REVSaveInfo {
    REVFilePermission mFilePermission = Memvo::OWNER_RW;
    const char16_t* mDeleteScreen = nullptr;
};

struct SaveInfo {
    REVSaveInfo mREVInfo;
    std::uint32_t mHeaderSize = 0;
    std::uint32_t mBodySize = 0;
    const char16_t* mTypeName = nullptr;
    const char16_t* mContentName = nullptr;
    bool mHidden = false;
};

struct SaveReq {
    std::uint32_t mNumSaves = 0;
    const SaveInfo* mSaveInfo = nullptr;
};

// The task manager hands the same struct over again whenever a retry goes back to the bootup
// check, so it must live until the flow ends.
struct BootupCheckParams {
    const char* mEntryNamePattern = nullptr;
    std::uint32_t mNumSaveTypes = 0;
    SaveReq** mSaveReqs = nullptr;
    std::uint32_t mValidCardIds = 0;
    const char16_t* mDeleteScreen = nullptr;
};

struct BootupCheckResults {
    CardId mFirstGoodCard = CARD_UNKNOWN;
    bool mEntryFound = false;
    std::uint32_t mNumBlocksNeeded = 0;
};

struct EntryInfo {
    const char* mName = nullptr;
    CardStatus mStatus = STATUS_UNKNOWN;
    std::uint32_t mEntryBlocks = 0;
    std::uint32_t mUserDataSize = 0;
};

struct CardInfo {
    CardId mCardId = CARD_UNKNOWN;
    CardStatus mStatus = STATUS_UNKNOWN;
    std::uint32_t mFreeSpace = 0;
    std::uint32_t mFreeFiles = 0;
};

// A caller who passes no title gets these defaults, and TITLE_DEFAULT sends a load or a search
// down the plain path; another mTitleType picks LoadAlternate or FindEntriesAlternate.
struct TitleInfo {
    TitleType mTitleType = TITLE_DEFAULT;
    std::uint32_t mTitleId = 0;
    NameType mNameType = NAME_ENTRY;
    DataFormat mDataFormat = FORMAT_LAYER2;
};

// The library's header at the start of the save file's user data. Big-endian.
inline constexpr std::uint32_t kFileHeaderVersion = 0x4D433032;  // "MC02"
struct FileHeader {
    Image::BeU32 mFileHeaderVersion;    // 0x00
    Image::BeU32 mFileSize;             // 0x04 whole blocks of the file, in bytes
    Image::BeU32 mUserHeaderSize;       // 0x08
    Image::BeU32 mUserBodySize;         // 0x0C
    Image::BeU32 mUserHeaderSignature;  // 0x10
    Image::BeU32 mUserBodySignature;    // 0x14
    Image::BeU32 mFileHeaderSignature;  // 0x18 of bytes 0x00 to 0x17
};
// The struct is the layout in the save file: seven fields of four bytes make 28, and a padding
// byte or an added field stops the build here.
static_assert(sizeof(FileHeader) == 28);
static_assert(offsetof(FileHeader, mFileHeaderSignature) == 0x18);
inline constexpr std::uint32_t kFileHeaderSize = sizeof(FileHeader);
// Six fields of four bytes come before the signature, so this is 24; the signature cannot cover
// itself.
inline constexpr std::uint32_t kSignedHeaderBytes = offsetof(FileHeader, mFileHeaderSignature);

// The game's side. Texts are 16-bit.
class IGameInterface {
public:
    virtual ~IGameInterface() = default;
    virtual void ShowMessage(const char16_t* text, unsigned long numOptions, const char16_t** options) = 0;
    virtual void ClearMessage() = 0;
    // Both arguments come by value, and the manager is already idle when this runs, so the game
    // may make its next request from inside it.
    virtual void BootupCheckDone(CardStatus status, BootupCheckResults results) = 0;
    virtual void SaveCheckDone(TaskResult result, CardStatus status) = 0;
    virtual void ReturnToMenuScreen(TaskResult result, CardStatus status) = 0;
    virtual void SaveDone(const char* entryName) = 0;
    // `header` and `body` are references to pointers, so the game can point them at its own
    // buffers before it answers.
    virtual TaskStatus LoadReady(const char* entryName, unsigned long headerSize, unsigned long bodySize, char*& header,
                                 char*& body) = 0;
    virtual DataStatus CheckLoadedData(const char* body) = 0;
    virtual void LoadDone(const char* entryName) = 0;
    virtual void DeleteDone(const char* entryName) = 0;
    virtual void ClearEntries() = 0;
    virtual void FoundEntry(const EntryInfo* entry) = 0;
    virtual void FindEntriesDone(CardStatus status) = 0;
    // The request is not over: once this returns, the manager runs it again, or the whole flow
    // from the check if a bootup is under way.
    virtual void Retry(CardStatus status) = 0;
    // Can arrive while the game is still inside its own request call, when no slot or memory is
    // left for that request.
    virtual void Failed(TaskResult result, CardStatus status) = 0;
    // `info` points into the task manager and the next check overwrites it, so copy what has to
    // last.
    virtual void CardChecked(const CardInfo* info) = 0;
    virtual void SetAutosaveDone(TaskResult result, CardStatus status, AutosaveState state) = 0;
    virtual void CardRemoved() = 0;
    virtual void CardChanged(CardStatus status) = 0;
    // Drops the result and forwards. A class that overrides one of the two overloads hides the
    // other from calls through its own type.
    virtual void CardChanged(TaskResult, CardStatus status) { CardChanged(status); }
};

// The public status of a core status.
[[nodiscard]] CardStatus TranslateStatus(Memvo::CardStatus status);

// The hide bit of a card-status text and the answer it gets when hidden (UMSG_EXPIRE_DELAY when it has
// none); bit 0 for a text that is always shown.
struct MessageHiding {
    std::uint32_t mBit = 0;
    Memvo::UserMessage mAnswer = Memvo::UMSG_NONE;
};
[[nodiscard]] MessageHiding HidingOf(std::uint32_t messageId);

}  // namespace MemvoIface
