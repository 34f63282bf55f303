// Loading a bank from a file in fixed-size chunks: the file is opened and read four chunks at a time on
// the main thread's service loop until the bank's size is known, then a 100 Hz client on the sound thread
// moves the chunks to the memory the caller names for it. One load runs at a time; its state lives in a
// block the caller gives (at least SNDBANK_MIN_LOAD_BLOCK bytes), followed by the four read buffers.
#pragma once
#include <cstdint>

inline constexpr int SNDBANK_LOAD_OVERHEAD = 436;
inline constexpr int SNDBANK_MIN_LOAD_BLOCK = SNDBANK_LOAD_OVERHEAD + 256;
inline constexpr int SNDBANK_MAX_READ = 0x6000;
inline constexpr int SNDBANK_LOAD_READS = 4;

// Where the chunks of a bank of `size` bytes go; null refuses the load. `header` holds the first chunk.
using SNDBANKDESTFN = void* (*)(int size, void* header, void* state);

struct SNDBANKLOADREAD {
    int operation;
    std::uint8_t* buffer;
    std::int32_t length;  // of the finished read
    std::uint8_t state;   // 0 free, 1 reading, 2 filled
};

struct SNDBANKLOADSTATE {
    std::uint8_t serviceRegistered;
    std::uint8_t aborting;
    std::uint8_t fileOpen;
    std::uint8_t serverRegistered;
    std::uint8_t closed;
    int openOperation;
    int closeOperation;
    int file;
    std::uint8_t* destination;
    SNDBANKDESTFN callback;
    std::int32_t fileOffset;
    std::int32_t lastLength;
    std::uint32_t total;  // 0 until the first chunk is in
    std::uint32_t remaining;
    std::uint16_t readSize;
    std::int16_t bank;
    std::uint16_t issued;
    std::uint16_t completed;
    std::uint16_t transferred;
    SNDBANKLOADREAD reads[SNDBANK_LOAD_READS];
    const char* name;
};

// The read size of a load block: (size - 436) / 4, at most 24576, a multiple of 64.
[[nodiscard]] int SNDBANKI_readsize(int blockSize);
// Starts loading the bank at `offset` of the file: the slot while the load runs, or the load's result
// when it ended at once (-6 for a block below the minimum, -9 with no slot free, -13 while another load
// runs, -19 when the file cannot be read).
int SNDBANK_asyncload(const char* file, int offset, void* state, int stateSize, SNDBANKDESTFN callback);
// 0 while a load runs; 1 when the last one succeeded, else its result (-19, -6).
[[nodiscard]] int SNDBANK_asyncdone();
void SNDBANK_asyncpriority(int priority);
