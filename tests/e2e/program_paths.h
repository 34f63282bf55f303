// The programs the program tests start. By default those built beside the tests; VANTOR_PROGRAMS names
// another build tree whose programs they start instead (make test names the optimised build a player runs,
// which plays in a fraction of the sanitizer build's time, while the death tests play the game in-process,
// under the sanitizers).
#pragma once
#include <string>

namespace program_paths {

[[nodiscard]] const std::string& Vantor();
[[nodiscard]] const std::string& Classic();
[[nodiscard]] const std::string& MiniGame();

}  // namespace program_paths
