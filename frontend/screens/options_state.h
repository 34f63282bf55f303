// The options screen's class-level state that other screens set before opening it.
#pragma once

class cFeOptions {
public:
    static inline bool sIsDialog = false;  // opened over the pause menu rather than from the game select
};
