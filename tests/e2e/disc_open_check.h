// A run on the demo disc must find every package and stream the game asks for, and room for each of its
// string tables: the "could not open" and "no free slot" lines of its diagnostics, less what the disc is
// known to lack for now, fail it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace e2e_disc_opens {

// The lines of the diagnostics that name something the game could not open or hold, less the expected ones.
[[nodiscard]] std::vector<std::string> UnexpectedOpenFailures(std::string_view diagnostics);

// Watches this process's console output from now on, whatever the tests capture of it, forgetting what
// was seen before (a run's process may be forked from one that watched already).
void Watch();
// The unexpected lines the watched output has held so far.
[[nodiscard]] std::vector<std::string> SeenOpenFailures();

}  // namespace e2e_disc_opens
