/*
 * Hashes two name lists at compile time and gives each table to a start-up object that copies it
 * out. The table sizes follow the name arrays, so a name added there lengthens its table with no
 * change here.
 */
#include "world/corvel_igc/corvel_actor_event_hash_names.h"

#include "foundation/hash/elf_hash.h"

namespace {

// Worked out by the compiler; start-up copies them.
template <std::size_t N>
consteval std::array<std::uint32_t, N> CorvelActorEventHashes(const std::array<const char*, N>& names) {
    std::array<std::uint32_t, N> hashes{};
    for (std::size_t i = 0; i < N; ++i) {
        // Each hash keeps the index of its name, so reordering the names reorders the table.
        hashes[i] = ELFHASH::BuildHash(names[i], 0);
    }
    return hashes;
}

constexpr auto kEventTypeHashes = CorvelActorEventHashes(CorvelActorEventType::kNames);
constexpr auto kEventIdTypeHashes = CorvelActorEventHashes(CorvelActorEventIdType::kNames);

}  // namespace

namespace CorvelActorEventType {
// constinit rules out dynamic initialisation, so the object is ready before other files'
// constructors run.
constinit StartUpObject<std::array<std::uint32_t, kNames.size()>> gCorvelActorEventTypeEnumHashNames{
    "CorvelActorEventType::gCorvelActorEventTypeEnumHashNames", &StartUpCopy<kEventTypeHashes>};
}  // namespace CorvelActorEventType

namespace CorvelActorEventIdType {
constinit StartUpObject<std::array<std::uint32_t, kNames.size()>> gCorvelActorEventIdTypeEnumHashNames{
    "CorvelActorEventIdType::gCorvelActorEventIdTypeEnumHashNames", &StartUpCopy<kEventIdTypeHashes>};
}  // namespace CorvelActorEventIdType
