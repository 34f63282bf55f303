// The effect text form's tokeniser and member tokens: every line of the input is split into arguments and
// built into a record of every keyword table, printed back and byte-swapped; the child sections after
// every line are counted. Strings a line stores are given back, so nothing accumulates.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/gropers/groper_keyword_tables.h"
#include "effects/pyra_runtime/pyra_keyword_tables.h"
#include "effects/pyra_runtime/pyra_tokeniser.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_arena.h"

namespace {

// Takes one parsed line through each table in turn, reusing the same record: clear, build, print
// each member, free its strings, swap. The caller's buffer must hold the largest mRecordSize, as
// no size is checked here.
void TokensBuildAll(const cPyraArgsParser& line, const sPyraNamedTokenTable* tables, std::uint32_t count,
                    std::uint8_t* record) {
    for (std::uint32_t t = 0; t < count; ++t) {
        // Wipes what the previous table left, so that a stale string address is not taken for a
        // member of this record and freed a second time.
        std::memset(record, 0, tables[t].mRecordSize);
        tables[t].mpTable->MemberBuild(line, record);
        char text[1200];
        for (const sPyraMemberToken* token = tables[t].mpTable->mpTokens; token->mType != ePyraMember::None; ++token) {
            token->ValueToString(record, text, sizeof text);
            if (token->mType == ePyraMember::String) {
                const std::uint8_t* at = record + token->mOffset;
                // The address is put together high byte first whatever the host's byte order:
                // bytes 80 12 34 56 give 0x80123456.
                const std::uint32_t address =
                    (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
                if (void* copy = Host::AddressSpace::ToHost(address); copy != nullptr) {
                    PyraSmallAlloc::DeAlloc(copy);
                }
            }
        }
        // Swapping has to come last, since the loop above reads string addresses from the record
        // in their unswapped order.
        tables[t].mpTable->EndianTwiddle(record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::size_t kRecord = 2048;
    // Allocated on the first call only and shared by all later inputs, so repeated runs do not use
    // up the arena.
    static auto* const record = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kRecord, 32));
    if (size > 65536) {
        return 0;
    }
    // Holds exactly the input with no terminator added, so end is the only bound the parsers get.
    const std::vector<char> text(data, data + size);
    const auto end = static_cast<std::uint32_t>(size);
    std::uint32_t effects = 0;
    std::uint32_t gropers = 0;
    const sPyraNamedTokenTable* const effectTables = PyraTokenTables(&effects);
    const sPyraNamedTokenTable* const groperTables = GroperTokenTables(&gropers);
    cPyraArgsParser line;
    cPyraArgsParser counter;
    for (std::uint32_t at = 0; at < end;) {
        const std::uint32_t next = line.BuildArgs(text.data(), at, end);
        // Both counts may equal their limit; only going beyond it aborts.
        if (line.mArgCount > cPyraArgsParser::kMaxArgs || line.mDstIndex > cPyraArgsParser::kTextSpace) {
            std::abort();
        }
        TokensBuildAll(line, effectTables, effects, record);
        TokensBuildAll(line, groperTables, gropers, record);
        (void)counter.GetChunkCount(text.data(), next, end, line.mArgCount > 1 ? line.mpArgs[1] : "GROPER_PASS");
        // Without progress the loop would never end, so the rest of the input is dropped.
        if (next == at) {
            break;  // a NUL
        }
        at = next;
    }
    return 0;
}
