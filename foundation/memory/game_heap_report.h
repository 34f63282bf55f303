// The game heap's figures as one line: what the program says on -heapreport and as a headless run ends,
// so that a long game shows whether the heap holds.
#pragma once
#include <cstddef>
#include <cstdint>

namespace KRELL {

struct GameHeapFigures {
    std::uint32_t size = 0;         // the main heap's bytes
    std::uint32_t inUse = 0;        // bytes of the live blocks
    std::uint32_t highWater = 0;    // the most ever in use
    std::uint32_t largestFree = 0;  // the largest free block now
};

// The main heap's figures; all 0 before the heap exists.
[[nodiscard]] GameHeapFigures ReadGameHeapFigures();
// "game heap: <in use> bytes in use, high-water <n>, largest free block <n> of <size>", without a line
// end, into text (cut to its size); the length it wanted, as snprintf returns it.
int FormatGameHeapReport(const GameHeapFigures& figures, char* text, std::size_t size);
// The line on the console's output (standard error).
void ReportGameHeap();

}  // namespace KRELL
