// What a board theme brings: the number format and currency of the game, and the theme's names
// stream written into a set-up's 128-character field.
#pragma once
#include <cstdint>

void SetupProfileThemeStaticData(std::int32_t theme, char* boardNamesStream);
