// Every self-registering type and service must survive static linking into the program.
#include <gtest/gtest.h>

#include "animation/animation_services.h"
#include "audio/game/game_audio_services.h"
#include "foundation/core/service.h"
#include "framework/modules/module_manager.h"
#include "game/rules/rules_engine_services.h"
#include "input/input_mapping_services.h"
#include "input/input_services.h"
#include "render/framework/game_render.h"
#include "render/framework/render_framework_services.h"
#include "render/shader/shader_core_services.h"
#include "world/world_services.h"

namespace {

TEST(Registry, EveryModuleIsRegistered) {
    const char* const modules[] = {"Vantor",    "WiiPointer",  "Pointer", "Motion",
                                   "WiiMotion", "ScubiModule", "Lights",  "HybridClassManager"};
    for (const char* name : modules) {
        EXPECT_NE(cModuleManager::GetMe()->FindByName(name), nullptr) << name;
    }
}

TEST(Registry, EveryServiceIsInstalled) {
    EXPECT_NE(GAMERENDER, nullptr);
    EXPECT_NE(Service<iShaderCoreServices>::Get(), nullptr);
    EXPECT_NE(Service<iRenderFrameworkServices>::Get(), nullptr);
    EXPECT_NE(Service<iInputServices>::Get(), nullptr);
    EXPECT_NE(Service<iInputMappingServices>::Get(), nullptr);
    EXPECT_NE(Service<iRulesEngineServices>::Get(), nullptr);
    EXPECT_NE(Service<iWorldServices>::Get(), nullptr);
    EXPECT_NE(Service<iAnimationServices>::Get(), nullptr);
    EXPECT_NE(Service<iGameAudioServices>::Get(), nullptr);
}

}  // namespace
