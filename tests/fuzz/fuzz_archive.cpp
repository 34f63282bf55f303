// The binary input archive on its own: header, words, class versions, arrays, a mapping and pointers,
// on any bytes.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "foundation/serialization/binary_iarchive.h"

namespace {

using QV::Serialization::BinaryIArchive;
using QV::Serialization::MakeMappedValue;
using QV::Serialization::MakeNamedStaticArray;
using QV::Serialization::MakeNamedValue;

// Slot 0 is null on purpose: it stands for no entry, so only ids 1 and 2 name one.
const char* const kArchiveEntries[] = {nullptr, "one", "two"};

// On false, out is left untouched. Id 2 gives "two", while 0 (the null slot) and 3 (past the end)
// are refused.
bool ArchiveIdToEntry(std::uint32_t id, const char*& out) {
    if (id >= std::size(kArchiveEntries) || kArchiveEntries[id] == nullptr) {
        return false;
    }
    out = kArchiveEntries[id];
    return true;
}

// Compares addresses, not text, so only a pointer taken from the table finds its id. Null matches
// slot 0, and an unknown pointer also gives 0, so the two can't be told apart.
std::uint32_t ArchiveEntryToId(const char* const& entry) {
    for (std::uint32_t i = 0; i < std::size(kArchiveEntries); ++i) {
        if (kArchiveEntries[i] == entry) {
            return i;
        }
    }
    return 0;
}

struct ArchivePair {
    template <class Archive>
    void Serialize(Archive& archive, std::uint32_t) {
        archive& MakeNamedValue(a, "a");
        archive& MakeNamedValue(b, "b");
    }
    std::uint32_t a = 0;
    float b = 0.0f;
};

struct ArchiveRecord {
    template <class Archive>
    void Serialize(Archive& archive, std::uint32_t) {
        archive& MakeNamedValue(count);
        archive& MakeNamedStaticArray(pairs, 3);
        archive.SerializeMappedValue(MakeMappedValue(entry, &ArchiveEntryToId, &ArchiveIdToEntry));
        archive& MakeNamedValue(self);
        ArchiveRecord* const me = this;
        // The call sits between the two pointers, so self is read before it and other after it;
        // moving it would lose one of the two cases.
        archive.RegisterAddress(me);
        archive& MakeNamedValue(other);
    }
    std::uint32_t count = 0;
    ArchivePair pairs[3];
    const char* entry = nullptr;
    ArchiveRecord* self = nullptr;
    ArchiveRecord* other = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // 65536 bytes still run, 65537 do not; the bound also keeps the cast to 32 bits lossless.
    if (size > (1u << 16)) {
        return 0;
    }
    SimpleStream stream(data, static_cast<std::uint32_t>(size));
    BinaryIArchive archive(stream);
    ArchiveRecord record;
    archive& MakeNamedValue(record);
    archive.Close();
    // A pointer may only take a registered object, a mapping only a table entry.
    if ((record.self != nullptr && record.self != &record) || (record.other != nullptr && record.other != &record)) {
        __builtin_trap();
    }
    if (record.entry != nullptr && record.entry != kArchiveEntries[1] && record.entry != kArchiveEntries[2]) {
        __builtin_trap();
    }
    // Equality is allowed, since a stream read to its end stands at its size.
    if (stream.Position() > stream.Size()) {
        __builtin_trap();
    }
    return 0;
}
