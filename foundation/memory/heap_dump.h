// The text of a heap dump: a header line, a column line, then one line per block of the heap's cores
// (the heap's own internal blocks and blocks cached in fast bins get none).
#pragma once
#include <cstdint>

namespace QV::Allocator {
class GeneralAllocator;
}

namespace KRELL {

// Receives each line as a format and its arguments.
using HeapDumpPrintFunction = void (*)(void* context, const char* format, ...);

// skipNullData leaves out the records whose data address is null (a local heap's dump has no line for
// its first core).
void WriteHeapDump(QV::Allocator::GeneralAllocator& heap, const char* title, HeapDumpPrintFunction print,
                   void* context, bool skipNullData = false);

// Writes the buffered text of a dump at the file's offset, advances the offset by what was written and
// empties the buffer. Nothing happens without a file, a buffer or buffered text.
void FlushHeapDumpBuffer(std::int32_t file, const std::uint8_t* buffer, std::int32_t& length, std::int32_t& offset);

}  // namespace KRELL
