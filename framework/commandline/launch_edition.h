// The edition the game select launched: it runs this program again with "-edition=<name>", and the
// boot flow of that run ends on the edition's splash instead of the opening splash. Only the first
// front end of the run is the edition's; every later one shows the opening splash.
#pragma once
#include <string_view>

namespace ZTS::StartUp {

enum class LaunchedEdition { None, Tellus, Richest };

inline constexpr const char* kEditionOption = "edition";

// The edition of an "-edition" value; false for a value that names none.
[[nodiscard]] bool EditionFromText(std::string_view text, LaunchedEdition& edition);
// The argument that launches the edition, "-edition=<name>".
[[nodiscard]] const char* LaunchArgument(LaunchedEdition edition);

// Reads "-edition" from the parsed command line (start-up, on every start).
void ReadLaunchedEdition();
// The edition this run was launched into, the first time it is asked; None after that.
[[nodiscard]] LaunchedEdition TakeLaunchedEdition();

}  // namespace ZTS::StartUp
