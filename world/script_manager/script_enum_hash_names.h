// Name-hash tables of the earlier scripting's enumerations, one hash of each enumerator name. Nothing in
// this game reads them; they are kept so that start-up builds what the engine's scripting expects.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/core/start_up_object.h"

namespace ScriptEnumHashNames {
inline constexpr std::size_t kCharacterIds = 99;
inline constexpr std::size_t kScriptIds = 149;
inline constexpr std::size_t kMissionIds = 807;
inline constexpr std::size_t kTimesOfDay = 4;
inline constexpr std::size_t kConversationEmotions = 9;
inline constexpr std::size_t kGlobalSaveFlags = 557;
inline constexpr std::size_t kGlobalSaveInts = 32;
}  // namespace ScriptEnumHashNames

namespace CharacterId {
extern StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kCharacterIds>> gCharacterIdEnumHashNames;
}
namespace ScriptId {
extern StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kScriptIds>> gScriptIdEnumHashNames;
}
namespace MissionId {
extern StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kMissionIds>> gMissionIdEnumHashNames;
}
namespace TimeOfDay {
extern StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kTimesOfDay>> gTimeOfDayEnumHashNames;
}
namespace ConversationEmotion {
extern StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kConversationEmotions>>
    gConversationEmotionEnumHashNames;
}
namespace GlobalSaveFlags {
extern StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kGlobalSaveFlags>> gGlobalSaveFlagsEnumHashNames;
}
namespace GlobalSaveInts {
extern StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kGlobalSaveInts>> gGlobalSaveIntsEnumHashNames;
}
