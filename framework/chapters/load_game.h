// The loaders of the game database streams: the database itself and its localised part.
#pragma once
#include <cstdint>

namespace ZTS::StartUp {

// Loads the file into stream slot baseSlot + index; always true.
bool LoadGameDatabaseFile(const char* fileName, std::int32_t baseSlot, long index);
// Loads "Game/Localised/<language>.str" into stream slot 1, whatever it held; always true.
bool LoadGameLocalised(const char* language);

}  // namespace ZTS::StartUp
