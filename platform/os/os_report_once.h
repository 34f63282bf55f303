// A damaged file of the disc is named once a run, however often the game meets it: each reader asks
// before it reports.
#pragma once

namespace Host {

// True the first time `name` is asked about (the newest 32 names are kept); false for an empty name.
[[nodiscard]] bool FirstReportOf(const char* name);
// Forgets every name asked about, as a new run would: for a test that checks a damaged file is named, so
// that it checks the same when run again in one process.
void ForgetReports();

}  // namespace Host
