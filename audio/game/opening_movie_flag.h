// The title screen's intro movie state, which the game's audio manager reads while the game is paused: 1
// while the intro movie plays, 2 once the looping backdrop has started.
#pragma once
#include <cstdint>

inline std::int32_t m_aviFlag = 0;
