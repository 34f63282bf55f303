// The ids of the level scripts: a script registers with the script manager under its id, and prompts and
// missions name the script they belong to.
#pragma once
#include <cstdint>

namespace ScriptId {

enum EScriptId : std::int32_t {
    NONE = 0,
    GLOBAL = 1,
    IN_GAME_PROMPTS_ID_FOR_PROMPTS_WITH_NO_SCRIPT = 108,
    WANDER_MUSIC_GLOBAL = 109,
    eScriptId_LIMIT = 149,
};

}  // namespace ScriptId
