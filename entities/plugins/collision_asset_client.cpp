/*
 * Turns a loaded collision asset into a collision volume using the asset's own bytes as object
 * memory. Read checks the sizes, takes the type word from the archive behind that memory, and
 * leaves the object and its volume to the archive reader service. The client is emptied first and
 * filled only after the last step succeeds, so a failed read leaves no volume. An empty archive
 * also succeeds without one, so callers must still test GetVolume.
 */
#include "entities/plugins/collision_asset_client.h"

#include <cstring>

#include "foundation/image/byte_order.h"
#include "physics/dynamics/buffer_allocator.h"
#include "platform/os/os_report.h"

bool cPluginCollisionAssetClient::Read(void* data, std::uint32_t size, const char* name) {
    Forget();
    const char* const asset = name != nullptr ? name : "(unnamed)";
    auto* const bytes = static_cast<std::uint8_t*>(data);
    if (bytes == nullptr || size < kHeaderSize) {
        OSReport("%s::OnLoad - ERROR %s: %u bytes, shorter than the %u-byte header\n", ClientName(), asset,
                 static_cast<unsigned>(size), static_cast<unsigned>(kHeaderSize));
        return false;
    }
    Image::BeU32 memorySizeField;
    std::memcpy(&memorySizeField, bytes + kMemorySizeOffset, sizeof memorySizeField);
    const std::uint32_t memorySize = memorySizeField.Get();
    // Subtracting from the size, already known to cover the header, cannot wrap, whereas adding
    // the header to a huge memory size could.
    if (memorySize > size - kHeaderSize) {
        OSReport("%s::OnLoad - ERROR %s: object memory of %u bytes at offset %u runs past the end (%u)\n", ClientName(),
                 asset, static_cast<unsigned>(memorySize), static_cast<unsigned>(kHeaderSize),
                 static_cast<unsigned>(size));
        return false;
    }
    BufferAllocator memory(bytes + kHeaderSize, memorySize);
    // With 100 bytes and an object memory of 40, the archive starts at 52 and has 48 bytes.
    const std::uint32_t archiveOffset = kHeaderSize + memorySize;
    SimpleStream stream(bytes + archiveOffset, size - archiveOffset);
    QV::Serialization::BinaryIArchive archive(stream);
    std::uint32_t type = FILE_EMPTY;
    if (archive.IsGood()) {
        archive.SerializeObject(type);
    }
    // FILE_EMPTY is the highest type accepted, so one comparison rejects unknown values before the
    // cast.
    if (!archive.IsGood() || type > FILE_EMPTY) {
        OSReport("%s::OnLoad - ERROR %s: no compatible archive or unknown archive type %u at offset %u\n", ClientName(),
                 asset, static_cast<unsigned>(type), static_cast<unsigned>(archiveOffset));
        return false;
    }
    const auto kind = static_cast<ArchiveType>(type);
    if (kind == FILE_EMPTY) {
        archive.Close();
        return true;
    }
    iCollisionArchiveReader* const reader = Service<iCollisionArchiveReader>::Get();
    void* const object = reader != nullptr ? reader->ReadObject(kind, archive, memory) : nullptr;
    archive.Close();
    // A volume is built only from an object read whole: a failed archive leaves fields unread.
    if (object == nullptr || !archive.IsGood()) {
        OSReport("%s::OnLoad - ERROR %s: the collision data could not be read (archive state %u)\n", ClientName(),
                 asset, static_cast<unsigned>(archive.State()));
        return false;
    }
    mpAggregate = reader->BuildVolume(kind, object);
    if (mpAggregate == nullptr) {
        return false;
    }
    mType = kind;
    mpObject = object;
    return true;
}

// Zero after Forget, a failed read or an empty archive, since none of these leaves an object.
std::uint32_t cPluginCollisionAssetClient::GetVolumeCount() const {
    const iCollisionArchiveReader* reader = Service<iCollisionArchiveReader>::Get();
    return reader != nullptr && mpObject != nullptr ? reader->VolumeCount(mType, mpObject) : 0;
}
