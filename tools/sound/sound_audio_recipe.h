// Recipes of ours for the event runtime's data: a category (its bank, events, sounds and samples) and
// the mixer (faders, routes of the decision tree, presets). Names are hashed as the runtime hashes them.
//
// Category:
//   bank Game/dice flags=0 class=0           the category's sample bank (first line)
//   event roll priority=50 flags=0x40 limit=2 retrigger=150 fadein=0 fadeout=0
//         mindist=0 maxdist=100 maxgain=0 duck=127 reverb=0-127
//   sound flags=0 weight=1 time=0-0 volume=100-100 pan=50-50 pitch=0-0   (a variation when any is given:
//         volume and pan in hundredths, pan 0 left, 50 ahead, 100 right)
//   sample dice_1 index=1 weight=1 flags=0
// Mixer:
//   mixer game default=sfx value=1            the mix's name and the fader of unrouted sounds (first line)
//   fader sfx parent=master value=0.8 muted   parents before children
//   route dice category=dice event=roll       the fader for sounds that match every condition in order
//   preset speech-duck sfx=0.5 music=0.3!     value per fader; "!" mutes it
//   strings                                   keep every name for diagnostics
#pragma once
#include <string>

#include "tools/sound/sound_category_writer.h"
#include "tools/sound/sound_mixer_writer.h"

namespace Tools {

// False for a bad recipe, the error naming the recipe and the line.
[[nodiscard]] bool ParseCategoryRecipe(const std::string& text, const std::string& name, CategoryLayout& layout,
                                       std::string& error);
[[nodiscard]] bool ParseMixerRecipe(const std::string& text, const std::string& name, MixerLayout& layout,
                                    std::string& error);

}  // namespace Tools
