// Basic types of the console's operating-system interface, as the host layer declares them.
#pragma once
#include <cstdint>

using OSTime = std::int64_t;  // time-base ticks
using OSTick = std::uint32_t;
