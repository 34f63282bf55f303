/*
 * Works out name hashes for seven enumerations at compile time and offers each table as an object
 * filled at start-up. ScriptEnumHashes spells an enumerator as text and hashes it, so entry i of a
 * table belongs to enumerator i. The constexpr tables hold the results, and each StartUpObject is
 * given a StartUpCopy function for its own table. The counts in the header set the length of both.
 */
#include "world/script_manager/script_enum_hash_names.h"

#include <string_view>

#include "foundation/hash/elf_hash.h"

namespace {

// The enumerators are named after their enumeration and their number ("TimeOfDay_2"): this game has
// no scripts that would give them other names. The compiler works the hashes out; start-up copies them.
template <std::size_t N>
consteval std::array<std::uint32_t, N> ScriptEnumHashes(std::string_view enumeration) {
    std::array<std::uint32_t, N> hashes{};
    for (std::size_t i = 0; i < N; ++i) {
        // Zero-filled anew for each number, so the name is terminated wherever writing stops. The
        // longest name built here, ConversationEmotion with an underscore and one digit, takes 21
        // characters. Writing past the end would not compile, because the function is consteval.
        char name[64] = {};
        std::size_t length = 0;
        for (const char c : enumeration) {
            name[length++] = c;
        }
        name[length++] = '_';
        char digits[20] = {};
        std::size_t count = 0;
        // The count test forces a first pass for 0, which would otherwise give no digit and leave
        // the name ending in the underscore.
        for (std::size_t n = i; count == 0 || n != 0; n /= 10) {
            digits[count++] = static_cast<char>('0' + n % 10);
        }
        // The digits were produced lowest first, so they are copied backwards: 806 is stored as 6,
        // 0, 8 and written as 806.
        while (count > 0) {
            name[length++] = digits[--count];
        }
        hashes[i] = ELFHASH::BuildHash(name, 0);
    }
    return hashes;
}

constexpr auto kCharacterIdHashes = ScriptEnumHashes<ScriptEnumHashNames::kCharacterIds>("CharacterId");
constexpr auto kScriptIdHashes = ScriptEnumHashes<ScriptEnumHashNames::kScriptIds>("ScriptId");
// The longest table: its names run from MissionId_0 to MissionId_806.
constexpr auto kMissionIdHashes = ScriptEnumHashes<ScriptEnumHashNames::kMissionIds>("MissionId");
constexpr auto kTimeOfDayHashes = ScriptEnumHashes<ScriptEnumHashNames::kTimesOfDay>("TimeOfDay");
constexpr auto kConversationEmotionHashes =
    ScriptEnumHashes<ScriptEnumHashNames::kConversationEmotions>("ConversationEmotion");
constexpr auto kGlobalSaveFlagsHashes = ScriptEnumHashes<ScriptEnumHashNames::kGlobalSaveFlags>("GlobalSaveFlags");
constexpr auto kGlobalSaveIntsHashes = ScriptEnumHashes<ScriptEnumHashNames::kGlobalSaveInts>("GlobalSaveInts");
// Checks the naming and the hash together: entry 2 was built from TimeOfDay_2, and the lower-case
// spelling must give the same value, so the hash may not depend on letter case.
static_assert(kTimeOfDayHashes[2] == ELFHASH::BuildHash("timeofday_2"));

}  // namespace

namespace CharacterId {
// constinit makes the compiler refuse an object that would need run-time initialisation, so the
// object itself is in place before dynamic initialisers run; its array is supplied through the
// function given here.
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kCharacterIds>> gCharacterIdEnumHashNames{
    "CharacterId::gCharacterIdEnumHashNames", &StartUpCopy<kCharacterIdHashes>};
}
namespace ScriptId {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kScriptIds>> gScriptIdEnumHashNames{
    "ScriptId::gScriptIdEnumHashNames", &StartUpCopy<kScriptIdHashes>};
}
namespace MissionId {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kMissionIds>> gMissionIdEnumHashNames{
    "MissionId::gMissionIdEnumHashNames", &StartUpCopy<kMissionIdHashes>};
}
namespace TimeOfDay {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kTimesOfDay>> gTimeOfDayEnumHashNames{
    "TimeOfDay::gTimeOfDayEnumHashNames", &StartUpCopy<kTimeOfDayHashes>};
}
namespace ConversationEmotion {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kConversationEmotions>>
    gConversationEmotionEnumHashNames{"ConversationEmotion::gConversationEmotionEnumHashNames",
                                      &StartUpCopy<kConversationEmotionHashes>};
}
namespace GlobalSaveFlags {
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kGlobalSaveFlags>> gGlobalSaveFlagsEnumHashNames{
    "GlobalSaveFlags::gGlobalSaveFlagsEnumHashNames",
    &StartUpCopy<kGlobalSaveFlagsHashes>};
}
namespace GlobalSaveInts {
// Takes 32 hashes, the last one that of GlobalSaveInts_31.
constinit StartUpObject<std::array<std::uint32_t, ScriptEnumHashNames::kGlobalSaveInts>> gGlobalSaveIntsEnumHashNames{
    "GlobalSaveInts::gGlobalSaveIntsEnumHashNames", &StartUpCopy<kGlobalSaveIntsHashes>};
}
