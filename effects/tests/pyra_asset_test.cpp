#include "effects/PyraRuntime/pyra_asset_handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/pyra_instance.h"
#include "effects/tests/console_image.h"
#include "platform/os/os_address_space.h"
#include "tools/formats/effect_writer.h"

namespace {

std::vector<std::uint8_t> ForceImage() {
    Tools::Effect::Effect effect;
    effect.mForces.emplace();
    effect.mForces->mForces.resize(1);
    return Tools::Effect::WriteEffectImage(effect);
}

TEST(PyraAssetHandlers, LoadedImagesNameTheirDefinitionAndRefusedOnesNone) {
    for (cPyraPebHandler* handler : {static_cast<cPyraPebHandler*>(&gPyraPebHandler), static_cast<cPyraPebHandler*>(&gPyraPefHandler)}) {
        Image::ImageView view = ConsoleImage(ForceImage());
        cVoskFileIdentifier id;
        id.SetFileName("effects/fx_good.pef", "PEF");
        EXPECT_TRUE(handler->IsType(view.Data(), view.Size(), &id));
        EXPECT_TRUE(handler->Init(view.Data(), view.Size(), &id));
        EXPECT_EQ(Pyra::LoadedDefinition(view.Data(), view.Size()), view.Data());
    }

    std::vector<std::uint8_t> bad = ForceImage();
    bad[3] = 0x0E;
    Image::ImageView view = ConsoleImage(bad);
    cVoskFileIdentifier id;
    id.SetFileName("effects/fx_old.pef", "PEF");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(gPyraPefHandler.Init(view.Data(), view.Size(), &id));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("effects/fx_old.pef' at offset 0x0: version 0x0001000E"), std::string::npos) << report;
    EXPECT_EQ(Pyra::LoadedDefinition(view.Data(), view.Size()), nullptr);
    EXPECT_EQ(Pyra::LoadedDefinition(view.Data(), 3), nullptr);
}

TEST(PyraInstance, ALoadStartsARequestedEffectAndTheNextUpdateSwitchesItOn) {
    Image::ImageView view = ConsoleImage(ForceImage());
    ASSERT_TRUE(gPyraPefHandler.Init(view.Data(), view.Size(), nullptr));

    cPyraInstance waiting;
    waiting.Init();
    waiting.OnLoad(view.Data(), view.Size(), nullptr);
    EXPECT_EQ(waiting.mpDef, view.Data());
    EXPECT_EQ(waiting.mpEff, nullptr);  // nobody asked for it

    cPyraInstance requested;
    requested.Init();
    requested.SetFlags(cPyraInstance::kFlagSwitchOn);
    requested.OnLoad(view.Data(), view.Size(), nullptr);
    ASSERT_NE(requested.mpEff, nullptr);
    EXPECT_FALSE(requested.GetIsOn());
    requested.Update(cTime{300});
    EXPECT_TRUE(requested.GetIsOn());
    requested.OnUnLoad(view.Data(), view.Size(), nullptr);
    EXPECT_EQ(requested.mpEff, nullptr);
    EXPECT_EQ(requested.mpDef, nullptr);

    std::vector<std::uint8_t> bad = ForceImage();
    bad[0] = 0xFF;
    Image::ImageView refused = ConsoleImage(bad);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gPyraPefHandler.Init(refused.Data(), refused.Size(), nullptr));
    (void)testing::internal::GetCapturedStderr();
    cPyraInstance none;
    none.Init();
    none.SetFlags(cPyraInstance::kFlagSwitchOn);
    none.OnLoad(refused.Data(), refused.Size(), nullptr);
    EXPECT_EQ(none.mpDef, nullptr);
    EXPECT_EQ(none.mpEff, nullptr);
    none.Update(cTime{300});
    EXPECT_FALSE(none.GetIsOn());
}

}  // namespace
