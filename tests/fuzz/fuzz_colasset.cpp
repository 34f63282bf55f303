// Serialized collision assets through the asset clients and the collision library's reader; whatever loads
// is queried: a fat ray down through its box and a box over its middle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "entities/plugins/collision_asset_client.h"
#include "physics/collision/collision_archive_reader.h"
#include "physics/collision/volume_query.h"

namespace {

// Both query objects are static: the first input that gets this far builds them, and later inputs
// restart them with Start on their own volume.
void QueryWhatLoaded(zt::collision::Aggregate* aggregate) {
    zt::collision::Volume input;
    if (!zt::collision::AggregateVolume::Initialize(input, aggregate)) {
        return;
    }
    const zt::collision::Volume* inputs[] = {&input};
    const zt::collision::AABBox& box = aggregate->m_AABB;
    const zt::collision::Volume::Vector3 centre = (box.m_min + box.m_max) * 0.5f;

    static std::unique_ptr<std::uint64_t[]> lineMemory;
    static zt::collision::VolumeLineQuery* line = nullptr;
    if (line == nullptr) {
        const zt::ResourceDescriptor need = zt::collision::VolumeLineQuery::GetResourceDescriptor(8, 4);
        // The size is divided into 8-byte words, and the 2 extra cover the rounding and leave
        // room: 100 bytes give 12 + 2 words, or 112 bytes. The trailing () zeroes them.
        lineMemory.reset(new std::uint64_t[need.Size() / 8 + 2]());
        line = zt::collision::VolumeLineQuery::Initialize(zt::Resource(lineMemory.get()), 8, 4);
    }
    // The full height plus 1, so the ray starts above the box and ends below it: for y from 0 to 4
    // the centre is 2 and the ray runs from 7 to -3.
    const zt::collision::Volume::Vector3 up(0.0f, box.m_max.y - box.m_min.y + 1.0f, 0.0f);
    line->Start(inputs, nullptr, 1, centre + up, centre - up, 0.05f, zt::collision::ALLLINEINTERSECTIONS);
    // The call in the condition does the work; 0 ends the loop, and 64 rounds bound it.
    for (int batch = 0; batch < 64 && line->GetIntersections() != 0; ++batch) {
    }
    line->Start(inputs, nullptr, 1, centre + up, centre - up, 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    (void)line->GetNearestIntersection();

    static std::unique_ptr<std::uint64_t[]> boxMemory;
    static zt::collision::VolumeBBoxQuery* overlap = nullptr;
    if (overlap == nullptr) {
        const zt::ResourceDescriptor need = zt::collision::VolumeBBoxQuery::GetResourceDescriptor(8, 8, 8);
        boxMemory.reset(new std::uint64_t[need.Size() / 8 + 2]());
        overlap = zt::collision::VolumeBBoxQuery::Initialize(zt::Resource(boxMemory.get()), 8, 8, 8);
    }
    // A quarter of the extent each way covers the middle half: 0 to 4 gives 1 to 3.
    const zt::collision::Volume::Vector3 half = (box.m_max - box.m_min) * 0.25f;
    overlap->Start(inputs, nullptr, 1, zt::collision::AABBox(centre - half, centre + half));
    for (int batch = 0; batch < 64 && overlap->GetOverlaps() != 0; ++batch) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Service<iCollisionArchiveReader>::Install(&zt::collision::GetCollisionArchiveReader());
    // Declared before the client, so it is destroyed after it.
    std::vector<std::uint8_t> copy(data, data + size);  // the clients work in the asset's own memory
    cPluginPhysicsAssetClient physics;
    if (physics.Read(copy.data(), static_cast<std::uint32_t>(copy.size()), "fuzz.col")) {
        QueryWhatLoaded(physics.GetVolume());
    }
    return 0;
}
