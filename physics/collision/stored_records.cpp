/*
 * Keeps one shared refusal for the stored-record readers and gives them their common reads. A
 * reader that finds bad data calls RefuseStored, which notes position and reason before it fails
 * the archive; later calls then find it failed and change nothing.
 */
#include "physics/collision/stored_records.h"

#include "foundation/serialization/maths_records.h"

namespace zt::collision {

StoredRefusal& LastStoredRefusal() {
    static StoredRefusal refusal;
    return refusal;
}

void RefuseStored(QV::Serialization::BinaryIArchive& archive, const char* reason) {
    if (archive.IsGood()) {
        LastStoredRefusal() = {archive.StreamPosition(), reason};
    }
    archive.SetState(QV::Serialization::failbit);
}

void ReadAggregateBase(QV::Serialization::BinaryIArchive& archive, Aggregate& aggregate) {
    std::uint32_t version = 1;
    archive.ClassBegin(version, "Aggregate");
    archive& QV::Serialization::MakeNamedValue(aggregate.m_numTagBits, "m_numTagBits") &
        QV::Serialization::MakeNamedValue(aggregate.m_numVolumes, "m_numVolumes") &
        QV::Serialization::MakeNamedValue(aggregate.m_AABB, "m_AABB");
    archive.ClassEnd();
}

std::uint16_t ReadStoredU16(QV::Serialization::BinaryIArchive& archive) {
    std::uint8_t bytes[2] = {0, 0};
    (void)archive.ReadBytes(bytes, 2);
    // The low byte comes first: 0x34, 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint8_t ReadStoredU8(QV::Serialization::BinaryIArchive& archive) {
    std::uint8_t byte = 0;
    (void)archive.ReadBytes(&byte, 1);
    return byte;
}

}  // namespace zt::collision
