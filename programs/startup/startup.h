// The road from the program's entry to the endless main loop. Start-up runs once, on the main thread,
// strictly in order: a service created in one step may be used by every later step, never an earlier one.
#pragma once
#include <cstdint>

#include "framework/services/shader_core_services.h"
#include "framework/system/product_codes.h"

namespace ZTS::StartUp {

struct VidModeInfo {
    std::int32_t screenWidth;
    std::int32_t screenHeight;
    eTvSystemType tvMode;
};
// Row 0 for the two European codes, row 1 for every other.
inline constexpr VidModeInfo s_VideoModeInfos[2] = {{640, 512, eTVSYSTEM_PAL}, {640, 448, eTVSYSTEM_NTSC}};


enum Location : std::int32_t { Location_Host = 0, Location_Disc = 1 };
enum DiscType : std::int32_t { DiscType_Unknown = 0, DiscType_CD = 1, DiscType_DVD = 2 };
inline constexpr std::uint32_t kStartUpFlagBigArchives = 1u << 0;

// What main decided before the streaming system starts.
struct StartUpArgs {
    const VidModeInfo* mode = &s_VideoModeInfos[1];
    Location location = Location_Host;
    DiscType discType = DiscType_Unknown;
    std::uint32_t flags = 0;
    bool discData = false;
    bool archives = false;
};
[[nodiscard]] const StartUpArgs& GetStartUpArgs();

// Steps 1 to 18 of main: everything up to the first pass of the loop.
void Main(int argc, char** argv);
// Step 19: the loop, for ever.
[[noreturn]] void RunForever();
// One pass of step 19 (tests).
void RunOnePass();

std::uint32_t PreOpen(int width, int height, int tvMode, void* unused);
std::uint32_t PostOpen(int width, int height);
bool LoadGame();

}  // namespace ZTS::StartUp

namespace KRELL {
void Runtime_Init();
}
