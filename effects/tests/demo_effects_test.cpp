// Every effect text of the demo disc reads and its image loads, and the board's effects have the parts they
// are made of: the fireworks' light, the shapes of light (the set-formed ring, the buildings' boxes, the dealt
// squares' glow, the fireworks' ball), the camera shake, the tokens' ribbon, the coins. The presenter's
// footfall puff ends by itself: the animate plug-in frees its effect slots only when an effect has ended, and
// his motions never switch one off.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/pyra_durations.h"
#include "effects/pyra_runtime/pyra_image_load.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "effects/tests/console_image.h"
#include "tools/formats/effect_text.h"
#include "tools/formats/effect_writer.h"

namespace {

TEST(DemoEffects, EveryTextReadsAndItsImageLoads) {
    std::set<std::string> withLights, withShapes, withPostPro, withRibbons, withMeshes;
    std::map<std::string, std::set<std::string>> shapes;  // by shape (its name upper-cased), the effects drawing it
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VANTOR_DEMO_DIR_PATH "/effects")) {
        if (entry.path().extension() != ".pyra") {
            continue;
        }
        ++count;
        const std::string name = entry.path().stem().string();
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Tools::Effect::Effect effect;
        std::string error;
        ASSERT_TRUE(Tools::Effect::ParseEffectText(text, effect, error)) << name << ": " << error;
        for (const Tools::Effect::Descriptor& d : effect.mDescriptors) {
            const std::uint32_t shape = d.mRecord.mShape.Get();
            if (shape == Pyra::kRibbonQuad || shape == Pyra::kRibbonTilt || shape == Pyra::kRibbonAxis) {
                withRibbons.insert(name);
            }
            if (shape == Pyra::kMeshShape) {
                withMeshes.insert(name);
            }
        }
        for (const auto& g : effect.mGeom) {
            std::string shape;
            for (const char c : g.mPlugin) {
                shape += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            shapes[shape].insert(name);
        }
        Image::ImageView view = ConsoleImage(Tools::Effect::WriteEffectImage(effect));
        const Pyra::Bin::cPyraEffectDefinition* const def = Pyra::ImageLoad(view);
        ASSERT_NE(def, nullptr) << name;
        if (def->mpLights.Get() != 0) {
            withLights.insert(name);
        }
        if (def->mpGeom.Get() != 0) {
            withShapes.insert(name);
        }
        if (def->mpPostPro.Get() != 0) {
            withPostPro.insert(name);
        }
        if (name == "EL_FF_step") {
            const float duration = Pyra::EmitterDuration(def);
            EXPECT_GE(duration, 0.0f) << "the footfall puff never ends";
            EXPECT_LT(duration, 1.0f);
        }
    }
    EXPECT_EQ(count, 20);
    EXPECT_EQ(withLights, std::set<std::string>{"fx_fireworks"});
    EXPECT_EQ(withShapes,
              (std::set<std::string>{"fx_fireworks", "fx_hotel_formed", "fx_house_formed", "fx_placing_blue",
                                     "fx_placing_green", "fx_placing_red", "fx_placing_yellow", "fx_vantor_formed"}));
    EXPECT_EQ(shapes["CYLINDER"], std::set<std::string>{"fx_vantor_formed"});
    EXPECT_EQ(shapes["CUBE"], (std::set<std::string>{"fx_hotel_formed", "fx_house_formed"}));
    EXPECT_EQ(shapes["QUAD"],
              (std::set<std::string>{"fx_placing_blue", "fx_placing_green", "fx_placing_red", "fx_placing_yellow"}));
    EXPECT_EQ(shapes["SPHERE"], std::set<std::string>{"fx_fireworks"});
    EXPECT_EQ(withPostPro, std::set<std::string>{"fx_camera_shake"});
    EXPECT_EQ(withRibbons, std::set<std::string>{"fx_token_trail"});
    EXPECT_EQ(withMeshes, std::set<std::string>{"fx_money_burst"});
}

}  // namespace
