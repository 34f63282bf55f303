// The game's one entry point for full-screen fades; "nofade" on the command line turns them all off.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"

class EnvironmentManager : public BasicSingleton<EnvironmentManager> {
public:
    EnvironmentManager() { SetInstance(this); }

    void Initialise();
    void Deinitialise() {}

    void FadeToBlack(float seconds) { Request(1, seconds, 0); }
    void FadeFromBlack(float seconds) { Request(0, seconds, 0); }
    void FadeToColour(float seconds, std::uint32_t colour) { Request(1, seconds, colour); }
    void FadeFromColour(float seconds, std::uint32_t colour) { Request(0, seconds, colour); }
    [[nodiscard]] bool IsFadeActive() const;
    [[nodiscard]] bool IsFadeTransitioning() const;
    [[nodiscard]] bool IsFadeDisabled() const { return mFadeDisabled; }

private:
    // Direction 1 fades out to the colour, 0 fades in from it; only the colour's low 24 bits count.
    void Request(std::int32_t direction, float seconds, std::uint32_t colour) const;

    bool mFadeDisabled = false;
};
