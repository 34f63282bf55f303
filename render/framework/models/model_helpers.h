// Small rules shared by the instance, prop and skin managers.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "framework/modules/module.h"
#include "framework/modules/module_manager.h"
#include "render/framework/scubi/scubi.h"

// An alpha byte of 128 x level, truncated, in the top byte of a colour word.
[[nodiscard]] inline std::uint32_t LevelAlpha(float level) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(128.0f * level)) << 24;
}

// Replaces a reader by one on the channel name of node group, or by none when either is missing.
inline void RebindReader(cScubiReader*& reader, const char* group, const char* name, const char* type,
                         const cTime& time) {
    if (reader != nullptr) {
        SCUBI::ReaderDestroy(reader, time);
        reader = nullptr;
    }
    if (group != nullptr && name != nullptr && group[0] != '\0' && name[0] != '\0') {
        reader = SCUBI::ReaderCreate(nullptr, group, name, type, time, 0);
    }
}

// The model managers draw after the fog map of the pass; a program without that module does not wait.
[[nodiscard]] inline bool FogMapRendered(const iModule& module) {
    return cModuleManager::GetMe()->FindByName("FogMapRender") == nullptr || module.CheckPrerequisite("FogMapRender");
}
