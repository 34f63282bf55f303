// The texture and material managers and the layer map that loading a bitmap font needs, started once
// per run whichever target starts first.
#pragma once
#include "platform/os/os_report.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tests/fuzz/fresh_frame.h"

namespace fuzz_fonts {

// False when the scene or the texture manager could not start. Each call (one an input) also hands the
// input a fresh frame's copy area.
[[nodiscard]] inline bool StartFontManagers() {
    static texture_test::TextureTestMemory memory;
    static const bool ready = [] {
        const Host::ReportCapture quiet;  // another target may have started the managers
        EngineMaterialManager::Init(nullptr);
        LayerManager::Init();
        if (EngineTextureManager::init) {
            return true;
        }
        // Textures are prepared through the scene's frame memory.
        return Scene::Init(&memory, &memory, texture_test::kSmallestFrame, 1) &&
               EngineTextureManager::Init(&memory, &memory);
    }();
    if (ready) {
        fuzz_frame::FreshCopyArea();
    }
    return ready;
}

}  // namespace fuzz_fonts
