// Cuts the file name, without its extension, out of a path.
#pragma once
#include <cstddef>

inline constexpr std::size_t kTrimNameMaxChars = 57;  // out must hold this many characters and a terminator

// Writes the name (after the last '\' or '/', not counting one in the first position) up to its first
// '.', at most kTrimNameMaxChars characters, into out; a null path gives an empty name. Returns out.
char* TrimNameFromPath(const char* path, char* out);
