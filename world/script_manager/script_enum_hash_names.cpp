#include "world/script_manager/script_enum_hash_names.h"

#include <cstdio>

#include "foundation/hash/elf_hash.h"

namespace {

// The enumerators are named after their enumeration and their number ("TimeOfDay_2"): this game has
// no scripts that would give them other names.
template <std::size_t N>
void BuildScriptEnumHashNames(std::array<std::uint32_t, N>* at, const char* enumeration) {
    std::construct_at(at);
    for (std::size_t i = 0; i < N; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "%s_%zu", enumeration, i);
        (*at)[i] = ELFHASH::BuildHash(name, 0);
    }
}

}  // namespace

namespace CharacterId {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kCharacterIds>> gCharacterIdEnumHashNames{
    "CharacterId::gCharacterIdEnumHashNames", [](auto* at) { BuildScriptEnumHashNames(at, "CharacterId"); }};
}
namespace ScriptId {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kScriptIds>> gScriptIdEnumHashNames{
    "ScriptId::gScriptIdEnumHashNames", [](auto* at) { BuildScriptEnumHashNames(at, "ScriptId"); }};
}
namespace MissionId {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kMissionIds>> gMissionIdEnumHashNames{
    "MissionId::gMissionIdEnumHashNames", [](auto* at) { BuildScriptEnumHashNames(at, "MissionId"); }};
}
namespace TimeOfDay {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kTimesOfDay>> gTimeOfDayEnumHashNames{
    "TimeOfDay::gTimeOfDayEnumHashNames", [](auto* at) { BuildScriptEnumHashNames(at, "TimeOfDay"); }};
}
namespace ConversationEmotion {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kConversationEmotions>>
    gConversationEmotionEnumHashNames{"ConversationEmotion::gConversationEmotionEnumHashNames",
                                      [](auto* at) { BuildScriptEnumHashNames(at, "ConversationEmotion"); }};
}
namespace GlobalSaveFlags {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kGlobalSaveFlags>> gGlobalSaveFlagsEnumHashNames{
    "GlobalSaveFlags::gGlobalSaveFlagsEnumHashNames",
    [](auto* at) { BuildScriptEnumHashNames(at, "GlobalSaveFlags"); }};
}
namespace GlobalSaveInts {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kGlobalSaveInts>> gGlobalSaveIntsEnumHashNames{
    "GlobalSaveInts::gGlobalSaveIntsEnumHashNames", [](auto* at) { BuildScriptEnumHashNames(at, "GlobalSaveInts"); }};
}
