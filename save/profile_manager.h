// The one profile of the program. Its image on the console's save memory comes with the save-data
// layer; until then the profile lives in memory with its defaults.
#pragma once
#include <cstdint>

#include "save/vantor_profile.h"

class cVantorProfileManager {
public:
    cVantorProfileManager();

    cVantorProfile& GetSlot() { return mProfileSlot; }
    [[nodiscard]] const cVantorProfile& GetSlot() const { return mProfileSlot; }
    // The Classic slot's set-up to its defaults, its house rules to those of its theme, a cleared
    // board save with the starting cash in every seat.
    void SetDefaults();

    cVantorProfile mProfileSlot;
    std::uint32_t mFlags = 0;
};

extern cVantorProfileManager gVantorProfileManager;
