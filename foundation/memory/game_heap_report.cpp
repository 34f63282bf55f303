/*
 * Takes a snapshot of the game heap's counters, turns it into one line of text and sends that to
 * the console.
 */
#include "foundation/memory/game_heap_report.h"

#include <cstdio>

#include "foundation/memory/general_allocator.h"
#include "foundation/memory/global_allocator.h"
#include "platform/os/os_report.h"

namespace KRELL {

GameHeapFigures ReadGameHeapFigures() {
    GameHeapFigures figures;
    // The null test comes before GetSingleton, so a report asked for too early gives zeros.
    if (g_pAllocator == nullptr) {
        return figures;
    }
    const GlobalAllocator* game = GlobalAllocator::GetSingleton();
    figures.size = MainHeapSize;
    figures.inUse = game->GetCurrentMemUsage();
    figures.highWater = game->GetMemUsageHighTide();
    figures.largestFree = static_cast<std::uint32_t>(g_pAllocator->GetLargestFreeBlock(false));
    return figures;
}

int FormatGameHeapReport(const GameHeapFigures& figures, char* text, std::size_t size) {
    return std::snprintf(text, size, "game heap: %u bytes in use, high-water %u, largest free block %u of %u",
                         figures.inUse, figures.highWater, figures.largestFree, figures.size);
}

void ReportGameHeap() {
    // The longest line is 62 fixed characters plus four ten-digit numbers, 102 in all, so it is
    // not cut.
    char text[160];
    static_cast<void>(FormatGameHeapReport(ReadGameHeapFigures(), text, sizeof text));
    OSReport("%s\n", text);
}

}  // namespace KRELL
