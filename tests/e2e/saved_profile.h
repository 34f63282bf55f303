// The profile a run left in its save root's save file, changed between runs as a person's later play would
// change it: read from the file's layers, changed, sealed and written back in the save file's form.
#pragma once
#include <filesystem>
#include <functional>

#include "game/rules/vantor_profile.h"

namespace saved_profile {

// The game's save file below a save root.
[[nodiscard]] std::filesystem::path SaveFile(const std::filesystem::path& root);

// False when the file holds no readable profile or cannot be written again.
[[nodiscard]] bool Change(const std::filesystem::path& file, const std::function<void(cVantorProfile&)>& change);

}  // namespace saved_profile
