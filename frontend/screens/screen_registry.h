// The screen registry: which screen object each front-end package file gets when it is loaded. The
// screens fill their rows in; a row without a file name is unused.
#pragma once
#include <cstddef>

#include "frontend/screens/fe_menu_screen.h"

inline constexpr std::size_t kScreenFactoryEntries = 65;
inline ScreenFactoryDatum ScreenFactoryData[kScreenFactoryEntries] = {};
