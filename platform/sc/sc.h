// System configuration stand-in.
#pragma once

void SCInit();
[[nodiscard]] bool SCIsInitialised();
