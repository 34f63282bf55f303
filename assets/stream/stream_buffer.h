// The 25 stream buffers: one per kind of streamed content, each with a fixed budget carved from one
// block. Every buffer id is also the id of the slot that loads into it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace SOV {

enum BufferId : std::int32_t {
    SOV_BUFFER_INVALID_ID = -1,
    SOV_BUFFER_GLOBAL = 0,
    SOV_BUFFER_GLOBAL_LOCALISED = 1,
    SOV_BUFFER_CHAPTER = 2,
    SOV_BUFFER_CHAPTER_LOCALISED = 3,
    SOV_BUFFER_EVENT = 4,
    SOV_BUFFER_ZONE = 5,
    SOV_BUFFER_VANTOR_ENVIRONMENT = 6,
    SOV_BUFFER_VANTOR_BOARD = 7,
    SOV_BUFFER_VANTOR_PIECES = 8,
    SOV_BUFFER_VANTOR_RULES = 9,
    SOV_BUFFER_VANTOR_RULES_LOCALISED = 10,
    SOV_BUFFER_VANTOR_THEME = 11,
    SOV_BUFFER_VANTOR_THEME_LOCALISED = 12,
    SOV_BUFFER_VANTOR_MINIGAME = 13,
    SOV_BUFFER_VANTOR_MINIGAME_LOCALISED = 14,
    SOV_BUFFER_VANTOR_MGCOMMON = 15,
    SOV_BUFFER_VANTOR_MGCOMMON_LOCALISED = 16,
    SOV_BUFFER_VANTOR_PROPERTY = 17,
    SOV_BUFFER_VANTOR_MONEY = 18,
    SOV_BUFFER_VANTOR_NAMES_LOCALISED = 19,
    SOV_BUFFER_VANTOR_PIECE1 = 20,
    SOV_BUFFER_VANTOR_PIECE2 = 21,
    SOV_BUFFER_VANTOR_PIECE3 = 22,
    SOV_BUFFER_VANTOR_PIECE4 = 23,
    SOV_BUFFER_VANTOR_END = 24,
    SOV_BUFFER_SCATTER = 24,
    SOV_NUM_READ_BUFFERS = 25,
};

// The slots callers name; the same values as the buffers they load into.
enum SlotId : std::int32_t {
    SOV_SLOT_INVALID_ID = SOV_BUFFER_INVALID_ID,
    SOV_SLOT_GLOBAL = SOV_BUFFER_GLOBAL,
    SOV_SLOT_GLOBAL_LOCALISED = SOV_BUFFER_GLOBAL_LOCALISED,
    SOV_SLOT_CHAPTER = SOV_BUFFER_CHAPTER,
    SOV_SLOT_CHAPTER_LOCALISED = SOV_BUFFER_CHAPTER_LOCALISED,
    SOV_SLOT_EVENT = SOV_BUFFER_EVENT,
    SOV_SLOT_ZONE = SOV_BUFFER_ZONE,
    SOV_SLOT_VANTOR_ENVIRONMENT = SOV_BUFFER_VANTOR_ENVIRONMENT,
    SOV_SLOT_VANTOR_BOARD = SOV_BUFFER_VANTOR_BOARD,
    SOV_SLOT_VANTOR_PIECES = SOV_BUFFER_VANTOR_PIECES,
    SOV_SLOT_VANTOR_RULES = SOV_BUFFER_VANTOR_RULES,
    SOV_SLOT_VANTOR_RULES_LOCALISED = SOV_BUFFER_VANTOR_RULES_LOCALISED,
    SOV_SLOT_VANTOR_THEME = SOV_BUFFER_VANTOR_THEME,
    SOV_SLOT_VANTOR_THEME_LOCALISED = SOV_BUFFER_VANTOR_THEME_LOCALISED,
    SOV_SLOT_VANTOR_MINIGAME = SOV_BUFFER_VANTOR_MINIGAME,
    SOV_SLOT_VANTOR_MINIGAME_LOCALISED = SOV_BUFFER_VANTOR_MINIGAME_LOCALISED,
    SOV_SLOT_VANTOR_MGCOMMON = SOV_BUFFER_VANTOR_MGCOMMON,
    SOV_SLOT_VANTOR_MGCOMMON_LOCALISED = SOV_BUFFER_VANTOR_MGCOMMON_LOCALISED,
    SOV_SLOT_VANTOR_PROPERTY = SOV_BUFFER_VANTOR_PROPERTY,
    SOV_SLOT_VANTOR_MONEY = SOV_BUFFER_VANTOR_MONEY,
    SOV_SLOT_VANTOR_NAMES_LOCALISED = SOV_BUFFER_VANTOR_NAMES_LOCALISED,
    SOV_SLOT_VANTOR_PIECE1 = SOV_BUFFER_VANTOR_PIECE1,
    SOV_SLOT_VANTOR_PIECE2 = SOV_BUFFER_VANTOR_PIECE2,
    SOV_SLOT_VANTOR_PIECE3 = SOV_BUFFER_VANTOR_PIECE3,
    SOV_SLOT_VANTOR_PIECE4 = SOV_BUFFER_VANTOR_PIECE4,
    SOV_SLOT_VANTOR_END = SOV_BUFFER_VANTOR_END,
    SOV_NUM_SLOTS = SOV_NUM_READ_BUFFERS,
};

inline constexpr int kNumBuffers = SOV_NUM_READ_BUFFERS;

// Whether the game can go on when a file for this buffer does not load. A zone that fails counts as
// resident with nothing in it, and an event slot has its own failure hook; every other buffer holds what
// the boot or the game needs (the game database, chapters, the board's and the mini-games' streams),
// which nothing stands in for, so a file of theirs that does not read is a disc that cannot be read.
[[nodiscard]] constexpr bool BufferIsNeeded(BufferId id) {
    return id >= SOV_BUFFER_GLOBAL && id < SOV_BUFFER_VANTOR_END && id != SOV_BUFFER_EVENT && id != SOV_BUFFER_ZONE;
}
inline constexpr std::uint32_t kStreamBufferAlignment = 128;

enum BufferState : std::uint32_t {
    BUFFERSTATE_UNLOCKED = 0,
    BUFFERSTATE_INUSE_LOCKED = 1,  // holds parsed content (also while it is being unloaded)
    BUFFERSTATE_WRITE_LOCKED = 2,  // a file is being written into it
    BUFFERSTATE_READ_LOCKED = 3,   // read, waiting to be decompressed
};

enum ParseState : std::uint32_t {
    PARSESTATE_FREE = 0,
    PARSESTATE_READ = 1,  // parsed and in use
    PARSESTATE_HZRD = 2,  // first unload pass done
    PARSESTATE_PEND = 3,  // second unload pass done
};

enum BufferType : std::uint32_t {
    BUFFERTYPE_MAIN = 0,
    BUFFERTYPE_SCATTER = 1,
    BUFFERTYPE_VRAM = 2,
    BUFFERTYPE_ARAM = 3,
};

enum SleepState : std::uint32_t {
    SLEEPSTATE_AWAKE = 0,
    SLEEPSTATE_ASLEEP = 1,
};

struct StreamBuffer {
    BufferId mId = SOV_BUFFER_INVALID_ID;
    BufferState mState = BUFFERSTATE_UNLOCKED;
    ParseState mParseState = PARSESTATE_FREE;
    BufferType mType = BUFFERTYPE_MAIN;
    BufferId mIdScatterTarget = SOV_BUFFER_INVALID_ID;
    std::uint32_t mAllocLength = 0;  // the budget
    std::uint32_t mLength = 0;       // bytes of content
    std::byte* mBuffer = nullptr;
    // The spare area after the image, an arena for what is made from the stream (entities).
    std::byte* mBufferBSS = nullptr;
    std::uint32_t mLengthBSS = 0;
    std::byte* mBufferBSS_AllocCurr = nullptr;
    std::uint32_t mBufferBSS_AllocBytes = 0;
    std::uint32_t mBufferBSS_AllocBytesMAX = 0;
};

struct BufferBudget {
    BufferId id;
    std::string_view name;
    std::uint32_t budget;
};

// The budgets, in the order the stream memory sets them (a localised partner follows its buffer).
inline constexpr std::array<BufferBudget, 23> kBufferBudgets = {{
    {SOV_BUFFER_CHAPTER, "SOV_BUFFER_CHAPTER", 0x8F1800},
    {SOV_BUFFER_CHAPTER_LOCALISED, "SOV_BUFFER_CHAPTER_LOCALISED", 0x3E000},
    {SOV_BUFFER_GLOBAL, "SOV_BUFFER_GLOBAL", 0x49D000},
    {SOV_BUFFER_GLOBAL_LOCALISED, "SOV_BUFFER_GLOBAL_LOCALISED", 0xAC000},
    {SOV_BUFFER_ZONE, "SOV_BUFFER_ZONE", 0x2000},
    {SOV_BUFFER_VANTOR_ENVIRONMENT, "SOV_BUFFER_VANTOR_ENVIRONMENT", 0x46D400},
    {SOV_BUFFER_VANTOR_BOARD, "SOV_BUFFER_VANTOR_BOARD", 0x6C000},
    {SOV_BUFFER_VANTOR_MONEY, "SOV_BUFFER_VANTOR_MONEY", 0x2400},
    {SOV_BUFFER_VANTOR_PIECES, "SOV_BUFFER_VANTOR_PIECES", 0x82000},
    {SOV_BUFFER_VANTOR_PIECE1, "SOV_BUFFER_VANTOR_PIECE1", 0x42000},
    {SOV_BUFFER_VANTOR_PIECE2, "SOV_BUFFER_VANTOR_PIECE2", 0x42000},
    {SOV_BUFFER_VANTOR_PIECE3, "SOV_BUFFER_VANTOR_PIECE3", 0x42000},
    {SOV_BUFFER_VANTOR_PIECE4, "SOV_BUFFER_VANTOR_PIECE4", 0x42000},
    {SOV_BUFFER_VANTOR_NAMES_LOCALISED, "SOV_BUFFER_VANTOR_NAMES_LOCALISED", 0xA000},
    {SOV_BUFFER_VANTOR_MINIGAME, "SOV_BUFFER_VANTOR_MINIGAME", 0xC000},
    {SOV_BUFFER_VANTOR_MINIGAME_LOCALISED, "SOV_BUFFER_VANTOR_MINIGAME_LOCALISED", 0x2F000},
    {SOV_BUFFER_VANTOR_MGCOMMON, "SOV_BUFFER_VANTOR_MGCOMMON", 0xE3000},
    {SOV_BUFFER_VANTOR_MGCOMMON_LOCALISED, "SOV_BUFFER_VANTOR_MGCOMMON_LOCALISED", 0x3A400},
    {SOV_BUFFER_VANTOR_RULES, "SOV_BUFFER_VANTOR_RULES", 0x1F6000},
    {SOV_BUFFER_VANTOR_RULES_LOCALISED, "SOV_BUFFER_VANTOR_RULES_LOCALISED", 0x12E000},
    {SOV_BUFFER_VANTOR_THEME, "SOV_BUFFER_VANTOR_THEME", 0x656000},
    {SOV_BUFFER_VANTOR_THEME_LOCALISED, "SOV_BUFFER_VANTOR_THEME_LOCALISED", 0x34000},
    {SOV_BUFFER_VANTOR_PROPERTY, "SOV_BUFFER_VANTOR_PROPERTY", 0x42000},
}};

[[nodiscard]] constexpr std::uint32_t TotalBufferBudget() {
    std::uint32_t total = 0;
    for (const BufferBudget& entry : kBufferBudgets) {
        total += entry.budget;
    }
    return total;
}
static_assert(TotalBufferBudget() == 33760256);

}  // namespace SOV
