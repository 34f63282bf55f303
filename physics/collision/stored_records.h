// Reading stored collision records: the refusal that names what was wrong and where, and the checks the
// readers share.
#pragma once
#include <cstdint>

#include "foundation/serialization/binary_iarchive.h"
#include "physics/collision/volume.h"

namespace zt::collision {

// The first refusal of the current read: the byte of the archive and why. Reading is single-threaded (the
// asset clients read on the main thread).
struct StoredRefusal {
    std::uint32_t offset = 0;
    const char* reason = nullptr;
};
[[nodiscard]] StoredRefusal& LastStoredRefusal();
// Fails the archive and keeps the first reason.
void RefuseStored(QV::Serialization::BinaryIArchive& archive, const char* reason);

// The aggregate base record: version, tag bits, volume count, box.
void ReadAggregateBase(QV::Serialization::BinaryIArchive& archive, Aggregate& aggregate);
std::uint16_t ReadStoredU16(QV::Serialization::BinaryIArchive& archive);
std::uint8_t ReadStoredU8(QV::Serialization::BinaryIArchive& archive);

}  // namespace zt::collision
