// A small effect preset written from its recipe, as the disc's build writes them: one echo.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound/sound_fx_preset_writer.h"

namespace audio_runtime_test {

inline std::vector<std::uint8_t> HallPreset() {
    Tools::FxPresetLayout layout;
    std::string error;
    EXPECT_TRUE(Tools::ParseFxPresetRecipe("configuration 1\nsource\necho feedback=0.5 delay=37 out=1\nlink 0 1\n",
                                           "hall", layout, error))
        << error;
    return Tools::WriteFxPreset(layout);
}

}  // namespace audio_runtime_test
