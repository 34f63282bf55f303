/*
 * Defines the shared selections, whose construction stores settings and draws nothing, so their
 * channels can be seeded afterwards.
 */
#include "game/rules/random/program_selections.h"

#include "framework/clocks/clocks.h"

cRandomSelection g_TransitionCutSceneSelection(8, 6, RAND_SCENE);
cRandomSelection g_IdleAnimationSelection(4, 1, RAND_SCENE);
cRandomSelection g_PresenterTwoWaySelection(2, 1, RAND_SCENE);
cRandomSelection g_PresenterThreeWaySelection(3, 1, RAND_SCENE);

std::int32_t SelectPropertyPackageVariant() {
    static cRandomSelection variants(6, 4, RAND_THEME);
    // The engine clock counts ticks of 1/3000 s.
    g_RandomNumberChannelManager.SetSeed(RAND_THEME, KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL].mTicks / 3);
    // Remembered variants are redrawn, so the same seed can still give a different result.
    return variants.Select();
}
