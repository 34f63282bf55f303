// A damaged file of the disc is named once a run, however often the game meets it: each reader asks
// before it reports.
#pragma once

namespace Host {

// True the first time `name` is asked about (the newest 32 names are kept); false for an empty name.
[[nodiscard]] bool FirstReportOf(const char* name);

}  // namespace Host
