// The active tick triple of the main loop (framework-internal).
#pragma once
#include <cstdint>

namespace ZTS::MainLoop {
void SelectActiveTriple(bool gscTriple);
namespace Logic {
void ResetFrameNumber();
}
namespace Render {
void ResetStatics();
}
}  // namespace ZTS::MainLoop
