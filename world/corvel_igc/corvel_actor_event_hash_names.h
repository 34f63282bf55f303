// Name hashes of the cut-scene actor events and event ids, in enumeration order. Nothing reads them;
// start-up builds them as the cut-scene runtime's tables (from hashes the compiler works out).
#pragma once
#include <array>
#include <cstdint>

#include "foundation/core/start_up_object.h"

namespace CorvelActorEventType {
inline constexpr std::array<const char*, 6> kNames = {"SHOW",        "HIDE",          "TELEPORT",
                                                      "ALLOW_FRAME", "PREVENT_FRAME", "ENABLE_HEAD_TRACKING"};
extern StartUpObject<std::array<std::uint32_t, kNames.size()>> gCorvelActorEventTypeEnumHashNames;
}  // namespace CorvelActorEventType

namespace CorvelActorEventIdType {
inline constexpr std::array<const char*, 9> kNames = {"HIDE",         "WALK_TO",        "RUN_TO",
                                                      "TELEPORT_CUT", "LOOK_AT",        "PLAY_CONVERSATION_ANIM",
                                                      "EMOTION",      "SET_EYE_OFFSET", "SET_EYE_TARGET"};
extern StartUpObject<std::array<std::uint32_t, kNames.size()>> gCorvelActorEventIdTypeEnumHashNames;
}  // namespace CorvelActorEventIdType
