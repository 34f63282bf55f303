/*
 * Feeds hand-built collision assets to the asset clients and checks which they accept, where the
 * object ends up and whether a refusal names the asset. Asset() lays out the bytes, and
 * FakeReader, installed through the service slot, places one object in the memory the client hands
 * it and reads one word from the archive. Its counters show how far a read got: ReadObject may run
 * on a damaged asset, but BuildVolume must not.
 */
#include "entities/plugins/collision_asset_client.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tests/serialization_bytes.h"
#include "platform/os/os_report.h"

namespace {

using serialization_test::Bytes;

// Reads one word into an object laid out in the asset's object memory.
struct FakeObject {
    // Kept first, so that the aggregate's address is also the object's; the tests cast GetVolume()
    // back to FakeObject on that ground.
    zt::collision::Aggregate aggregate;
    std::uint32_t word;
};

class FakeReader final : public iCollisionArchiveReader {
public:
    // Takes its storage from the given allocator and returns null when the object does not fit. A
    // word cut short in the archive is not noticed here, so the client has to find that out before
    // it builds a volume.
    void* ReadObject(ArchiveType type, QV::Serialization::BinaryIArchive& archive,
                     zt::IResourceAllocator& memory) override {
        ++reads;
        lastType = type;
        auto* object = static_cast<FakeObject*>(
            memory.DoAllocate(zt::ResourceDescriptor(sizeof(FakeObject), 16), nullptr).GetMemory());
        if (object != nullptr) {
            archive.SerializeObject(object->word);
        }
        return object;
    }
    // Returns an address inside the object and allocates nothing, so the volume lives as long as
    // the asset's bytes.
    zt::collision::Aggregate* BuildVolume(ArchiveType, void* object) override {
        ++builds;
        return &static_cast<FakeObject*>(object)->aggregate;
    }
    int reads = 0;
    int builds = 0;
    ArchiveType lastType = FILE_EMPTY;
};

// The 12-byte header (bytes 01 .. 08, then L big-endian), L bytes of object memory, then the archive.
std::vector<std::uint8_t> Asset(std::uint32_t memory, std::uint32_t type, bool withField = true,
                                std::uint32_t version = 1) {
    Bytes b;
    b.Raw({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
    b.Raw({static_cast<std::uint8_t>(memory >> 24), static_cast<std::uint8_t>(memory >> 16),
           static_cast<std::uint8_t>(memory >> 8), static_cast<std::uint8_t>(memory)});
    // A filler other than zero keeps untouched object memory from looking like cleared memory.
    for (std::uint32_t i = 0; i < memory; ++i) {
        b.Raw({0xEE});
    }
    b.Header(version).Word(type);
    if (withField) {
        b.Word(0x11223344);
    }
    return b.Get();
}

class CollisionAssetClientTest : public testing::Test {
protected:
    FakeReader reader;
    // Declared after reader, so it is destroyed first and the slot never outlasts the object it
    // points to.
    ScopedService<iCollisionArchiveReader> slot{&reader};
    Host::ReportCapture capture;
};

TEST_F(CollisionAssetClientTest, ReadsTheObjectIntoTheAssetsOwnMemory) {
    for (const std::uint32_t type : {FILE_MESH, FILE_PROP}) {
        std::vector<std::uint8_t> data = Asset(64, type);
        cPluginColMeshAssetClient client;
        ASSERT_TRUE(client.Read(data.data(), static_cast<std::uint32_t>(data.size()), "mesh")) << capture.Text();
        auto* object = reinterpret_cast<FakeObject*>(client.GetVolume());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->word, 0x11223344u);
        // Object memory starts 12 bytes in, and aligning to 16 may skip up to 15 bytes, so the
        // check is for a range and not for one address.
        EXPECT_GE(reinterpret_cast<std::uint8_t*>(object), data.data() + 12);
        EXPECT_LE(reinterpret_cast<std::uint8_t*>(object + 1), data.data() + 12 + 64);
        EXPECT_EQ(client.GetType(), type);
        client.Forget();
        EXPECT_EQ(client.GetVolume(), nullptr);
    }
    // An empty asset has no object memory and no field. Read succeeds although the volume is null,
    // so a null volume alone does not mean failure.
    std::vector<std::uint8_t> empty = Asset(0, FILE_EMPTY, false, 2);
    cPluginPhysicsAssetClient physics;
    EXPECT_TRUE(physics.Read(empty.data(), static_cast<std::uint32_t>(empty.size()), "empty"));
    EXPECT_EQ(physics.GetVolume(), nullptr);
    // One read for each of the two types; the empty asset never reaches the reader.
    EXPECT_EQ(reader.reads, 2);
}

TEST_F(CollisionAssetClientTest, EveryPrefixIsRefused) {
    const std::vector<std::uint8_t> good = Asset(64, FILE_MESH);
    for (std::size_t n = 0; n < good.size(); ++n) {
        // Each prefix gets a buffer of its own, so reading past n cannot find the rest of the good
        // asset.
        std::vector<std::uint8_t> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        cPluginPhysicsAssetClient client;
        EXPECT_FALSE(client.Read(prefix.data(), static_cast<std::uint32_t>(n), "cut")) << n;
        EXPECT_EQ(client.GetVolume(), nullptr);
    }
    EXPECT_EQ(reader.builds, 0);  // a volume is never built from a half-read object
}

TEST_F(CollisionAssetClientTest, MalformedAssetsAreRefusedWithTheirName) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    std::vector<Case> cases = {
        {"unknown type", Asset(16, 3)},
        {"version 3", Asset(16, FILE_MESH, true, 3)},
        {"object memory too small", Asset(8, FILE_MESH)},
    };
    std::vector<std::uint8_t> oversized = Asset(16, FILE_MESH);
    oversized[11] = 0xFF;  // L names more than the asset holds
    cases.push_back({"oversized", oversized});
    std::vector<std::uint8_t> huge = Asset(16, FILE_MESH);
    // L becomes 0xFFFFFFFF. Adding the 12 header bytes in 32 bits would wrap to 11, which a plain
    // sum would take for a fitting size.
    huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
    cases.push_back({"huge", huge});
    std::vector<std::uint8_t> tag = Asset(16, FILE_MESH);
    // Byte 28 is the first after the header and object memory, where the archive's own header
    // begins.
    tag[12 + 16] = 'X';
    cases.push_back({"tag", tag});
    for (Case& c : cases) {
        // Cleared for each case, or the name reported for an earlier one would satisfy the check.
        capture.Clear();
        cPluginColMeshAssetClient client;
        EXPECT_FALSE(client.Read(c.data.data(), static_cast<std::uint32_t>(c.data.size()), "bad.col")) << c.what;
        EXPECT_NE(capture.Text().find("bad.col"), std::string::npos) << c.what << ": " << capture.Text();
    }
    EXPECT_EQ(reader.builds, 0);

    // The asset is a good one, so the empty reader slot is the only reason left to refuse it.
    ScopedService<iCollisionArchiveReader> none(nullptr);
    std::vector<std::uint8_t> good = Asset(64, FILE_MESH);
    cPluginColMeshAssetClient client;
    EXPECT_FALSE(client.Read(good.data(), static_cast<std::uint32_t>(good.size()), "noreader"));
}

}  // namespace
