// Remote-controller stand-in. So far: the library's shutdown before a reset or power-off.
#pragma once

void WPADShutdown();
[[nodiscard]] bool WPADIsShutDown();
