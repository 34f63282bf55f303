// What the front-end object wrappers need of the mini-game manager: the running game's clock, which stops
// while the game is paused, and the flag that makes the manager abandon a game whose package lacks an
// object. The manager fills the link when it is created; without it the clock reads 0.
#pragma once
#include "foundation/maths/time.h"

struct cMiniGameFEngLink {
    const cTime& (*mpfnGetCurrentMiniGameTime)() = nullptr;  // the manager's GetCurrentMiniGameTime
    bool* mpbInvalidFEngObjectRequested = nullptr;           // the manager's mbInvalidFEngObjectRequested
};
inline cMiniGameFEngLink gMiniGameFEngLink;

[[nodiscard]] inline cTime GetMiniGameFEngTime() {
    return gMiniGameFEngLink.mpfnGetCurrentMiniGameTime != nullptr ? gMiniGameFEngLink.mpfnGetCurrentMiniGameTime()
                                                                   : cTime(0);
}

inline void ReportInvalidFEngObject() {
    if (gMiniGameFEngLink.mpbInvalidFEngObjectRequested != nullptr) {
        *gMiniGameFEngLink.mpbInvalidFEngObjectRequested = true;
    }
}
