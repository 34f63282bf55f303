// The options screen's class-level state that other screens set before opening it lives with the screen.
#pragma once
#include "frontend/screens/menus/options.h"
