// The board save record (416 big-endian bytes): read, validated, written back, on any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/streams/memory_input_stream.h"
#include "foundation/streams/memory_output_stream.h"
#include "game/rules/classic/board_save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    std::vector<unsigned char> bytes(data, data + size);
    MemoryInputStream in(bytes.data(), static_cast<long>(bytes.size()));
    cVNBoardSaveData record;
    const bool read = record.Deserialise(in);
    if (read != (size >= cVNBoardSaveData::kStreamSize)) {
        __builtin_trap();  // exactly the records long enough are taken
    }
    if (!read) {
        return 0;
    }
    if (record.Validate() != 0) {
        __builtin_trap();  // what was read is already within range
    }
    // Written back and read again, the record is the same.
    std::vector<unsigned char> out(cVNBoardSaveData::kStreamSize);
    MemoryOutputStream writer(out.data(), static_cast<long>(out.size()));
    if (!record.Serialise(writer)) {
        __builtin_trap();
    }
    MemoryInputStream again(out.data(), static_cast<long>(out.size()));
    cVNBoardSaveData copy;
    if (!copy.Deserialise(again) || !(copy == record)) {
        __builtin_trap();
    }
    return 0;
}
