/*
 * Builds two tables of name hashes, one for each event enum's list of names. A hash sits at the
 * same index as its name, so the order of kNames fixes the order of the table.
 */
#include "world/CorvelIGC/corvel_actor_event_hash_names.h"

#include "foundation/hash/elf_hash.h"

namespace {

template <std::size_t N>
void BuildCorvelActorEventHashes(std::array<std::uint32_t, N>* at, const std::array<const char*, N>& names) {
    // Starts the array's lifetime in the given storage before the loop assigns to its elements.
    std::construct_at(at);
    for (std::size_t i = 0; i < N; ++i) {
        (*at)[i] = ELFHASH::BuildHash(names[i], 0);
    }
}

}  // namespace

namespace CorvelActorEventType {
constinit StartUpObject<std::array<std::uint32_t, kNames.size()>> gCorvelActorEventTypeEnumHashNames{
    "CorvelActorEventType::gCorvelActorEventTypeEnumHashNames",
    [](std::array<std::uint32_t, kNames.size()>* at) { BuildCorvelActorEventHashes(at, kNames); }};
}  // namespace CorvelActorEventType

namespace CorvelActorEventIdType {
constinit StartUpObject<std::array<std::uint32_t, kNames.size()>> gCorvelActorEventIdTypeEnumHashNames{
    "CorvelActorEventIdType::gCorvelActorEventIdTypeEnumHashNames",
    [](std::array<std::uint32_t, kNames.size()>* at) { BuildCorvelActorEventHashes(at, kNames); }};
}  // namespace CorvelActorEventIdType
