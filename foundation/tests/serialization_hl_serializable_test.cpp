/*
 * Reads a small Table asset through HLSerializable and checks that the object is allocated,
 * initialised, filled and handed over, or that nothing is leaked when a step fails. The holder's
 * descriptor is read first; it sizes the block and goes to Initialize, and only then is the
 * object's own data read into it. The result goes to whichever destination the holder has set: a
 * plain pointer, an AllocatedResource or a SharedResource. A counting allocator shared by both
 * sides shows whether each block was given back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "foundation/resources/resource_allocator.h"
#include "foundation/serialization/binary_iarchive.h"
#include "foundation/serialization/hl_serializable.h"
#include "foundation/tests/serialization_bytes.h"

namespace serialization_hl_test {

using QV::Serialization::BinaryIArchive;
using QV::Serialization::MakeNamedValue;
using serialization_test::Bytes;
using zt::serialization::HLSerializable;

// Passes requests on to the system allocator and keeps two counts: allocations includes refused
// requests, while live covers only blocks handed out and not yet freed.
class CountingAllocator : public zt::IResourceAllocator {
public:
    zt::Resource DoAllocate(const zt::ResourceDescriptor& descriptor, const char*) override {
        ++allocations;
        // The request is counted before the test, so failAfter is the number of requests granted:
        // 0 refuses the first, 1 refuses the second, and a negative value refuses none.
        if (failAfter >= 0 && allocations > failAfter) {
            return {};
        }
        zt::Resource resource = system.DoAllocate(descriptor, nullptr);
        live += resource.GetMemory() != nullptr ? 1 : 0;
        return resource;
    }
    void DoFree(const zt::Resource& resource) override {
        // Null resources are skipped here as in DoAllocate, so freeing an empty one does not
        // unbalance the count.
        live -= resource.GetMemory() != nullptr ? 1 : 0;
        system.DoFree(resource);
    }
    zt::SystemAllocatorGeneric system;
    int allocations = 0;
    int live = 0;
    int failAfter = -1;
};

// An engine-style object laid out after its header: a count of words from the descriptor.
struct Table {
    struct ObjectDescriptor {
        template <class Archive>
        void Serialize(Archive& archive, std::uint32_t) {
            archive& MakeNamedValue(m_numWords);
        }
        std::uint32_t m_numWords = 0;
    };
    static constexpr std::uint32_t kRefused = 13;  // a descriptor the initialiser turns down

    // The modulo bounds the block at 63 words behind the header, whatever count the descriptor
    // holds. A count of 5 asks for sizeof(Table) + 20 bytes.
    [[nodiscard]] static zt::ResourceDescriptor GetResourceDescriptor(const ObjectDescriptor& d) {
        return zt::ResourceDescriptor(static_cast<std::uint32_t>(sizeof(Table) + 4 * (d.m_numWords % 64)), 16);
    }
    // Null memory has to be turned away before the placement new. Returning null does not free the
    // block; that remains with the caller.
    static Table* Initialize(const zt::Resource& resource, const ObjectDescriptor& d) {
        if (resource.GetMemory() == nullptr || d.m_numWords == kRefused) {
            return nullptr;
        }
        // The object lives inside the resource's memory, so it is released by freeing the
        // resource, not by delete.
        auto* table = new (resource.GetMemory()) Table();
        // Comes from the descriptor alone; Serialize does not touch it, so it shows which
        // descriptor reached Initialize.
        table->capacity = d.m_numWords;
        return table;
    }

    template <class Archive>
    void Serialize(Archive& archive, std::uint32_t) {
        ++reads;
        archive& MakeNamedValue(first);
        archive& MakeNamedValue(owner);
    }

    std::uint32_t capacity = 0;
    std::uint32_t first = 0;
    Table* owner = nullptr;  // a pointer by id, here to the table itself
    int reads = 0;
};

// holder version, descriptor (version, count), object id, object (version, first, owner id)
Bytes TableAsset(std::uint32_t count, std::uint32_t id = 3) {
    // One id serves both as the object's own and as its owner pointer, so owner resolves to the
    // table itself. The default header and seven words make 40 bytes.
    Bytes b;
    b.Header().Word(1).Word(1).Word(count).Word(id).Word(1).Word(0xBEEF).Word(id);
    return b;
}

// The declaration order carries the construction: the bytes first, then the stream over them, then
// the archive reading that stream.
struct Read {
    explicit Read(const Bytes& bytes) : data(bytes.Get()), stream(data.data(), bytes.Size()), archive(stream) {}
    void Holder(HLSerializable<Table>& holder) {
        archive& MakeNamedValue(holder);
        // Without Close, a pointer id that no object answered would go unnoticed.
        archive.Close();
    }
    std::vector<std::uint8_t> data;
    SimpleStream stream;
    BinaryIArchive archive;
};

TEST(HLSerializable, EachHolderReceivesTheObject) {
    CountingAllocator allocator;
    {
        Table* plain = nullptr;
        HLSerializable<Table> holder;
        holder.m_objectPtr = &plain;
        holder.m_allocator = &allocator;
        Read r(TableAsset(5));
        r.Holder(holder);
        ASSERT_TRUE(r.archive.IsGood());
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->capacity, 5u);
        EXPECT_EQ(plain->first, 0xBEEFu);
        EXPECT_EQ(plain->owner, plain);
        EXPECT_EQ(holder.GetObjectPtr(), plain);
        // A plain pointer carries no allocator or descriptor, so the test wraps the address in a
        // Resource and frees it itself.
        allocator.DoFree(zt::Resource(plain));
    }
    {
        zt::AllocatedResource<Table> allocated;
        HLSerializable<Table> holder;
        holder.m_allocatedResourcePtr = &allocated;
        holder.m_allocator = &allocator;
        Read r(TableAsset(2));
        r.Holder(holder);
        ASSERT_TRUE(r.archive.IsGood());
        ASSERT_NE(allocated.Get(), nullptr);
        EXPECT_EQ(allocated.m_allocator, &allocator);
        // Two words of four bytes behind the header.
        EXPECT_EQ(allocated.m_resourceDescriptor.Size(), sizeof(Table) + 8);
        // Freed by hand: the resource records its allocator, but the test relies on this call to
        // bring live back to zero.
        allocator.DoFree(allocated.m_resource);
    }
    {
        zt::SharedResource<Table> shared;
        HLSerializable<Table> holder;
        holder.m_sharedResourcePtr = &shared;
        holder.m_allocator = &allocator;
        Read r(TableAsset(1));
        r.Holder(holder);
        ASSERT_TRUE(r.archive.IsGood());
        ASSERT_NE(shared.Get(), nullptr);
        EXPECT_EQ(shared.UseCount(), 1u);
        EXPECT_EQ(shared.Get()->first, 0xBEEFu);
        // A second read replaces the record; the first object and its record are given back.
        const int liveAfterFirst = allocator.live;
        // Reads into the same holder, so shared already owns an object when the new one arrives.
        Read again(TableAsset(4));
        again.Holder(holder);
        ASSERT_TRUE(again.archive.IsGood());
        EXPECT_EQ(shared.Get()->capacity, 4u);
        EXPECT_EQ(shared.UseCount(), 1u);
        EXPECT_EQ(allocator.live, liveAfterFirst);
    }
    // The shared object needs no DoFree: it goes when shared leaves its block. The allocator is
    // declared outside the blocks so that it outlives that release.
    EXPECT_EQ(allocator.live, 0);
}

TEST(HLSerializable, AnObjectThatCannotBeMadeIsNeverRead) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool withAllocator;
        bool withHolder;
        int failAfter;
    };
    // A refused count of 13 gets its block before Initialize says no, so that block must be given
    // back. In the other cases no block is ever obtained.
    const Case cases[] = {
        {"initialiser refuses", TableAsset(Table::kRefused), true, true, -1},
        {"allocation fails", TableAsset(4), true, true, 0},
        {"no allocator", TableAsset(4), false, true, -1},
        {"no holder", TableAsset(4), true, false, -1},
    };
    for (const Case& c : cases) {
        CountingAllocator allocator;
        allocator.failAfter = c.failAfter;
        Table* plain = nullptr;
        HLSerializable<Table> holder;
        holder.m_objectPtr = c.withHolder ? &plain : nullptr;
        holder.m_allocator = c.withAllocator ? &allocator : nullptr;
        Read r(c.bytes);
        r.Holder(holder);
        EXPECT_EQ(r.archive.State(), QV::Serialization::failbit) << c.what;
        EXPECT_EQ(plain, nullptr) << c.what;
        EXPECT_EQ(allocator.live, 0) << c.what;
    }
    // A shared holder whose count record cannot be had loses nothing and reads nothing.
    CountingAllocator allocator;
    // One request is granted and the second refused. A shared holder needs two, for the object and
    // for its count record, so live at 0 shows that the granted one was returned.
    allocator.failAfter = 1;
    zt::SharedResource<Table> shared;
    HLSerializable<Table> holder;
    holder.m_sharedResourcePtr = &shared;
    holder.m_allocator = &allocator;
    Read r(TableAsset(3));
    r.Holder(holder);
    EXPECT_FALSE(r.archive.IsGood());
    EXPECT_EQ(shared.Get(), nullptr);
    EXPECT_EQ(allocator.live, 0);
}

TEST(HLSerializable, TruncatedAssetsAllocateNothingFromAPartDescriptor) {
    const Bytes whole = TableAsset(6);
    for (std::uint32_t n = 0; n < whole.Size(); ++n) {
        CountingAllocator allocator;
        zt::AllocatedResource<Table> allocated;
        HLSerializable<Table> holder;
        holder.m_allocatedResourcePtr = &allocated;
        holder.m_allocator = &allocator;
        std::vector<std::uint8_t> prefix(whole.Get().begin(), whole.Get().begin() + n);
        SimpleStream stream(prefix.data(), n);
        BinaryIArchive archive(stream);
        archive& MakeNamedValue(holder);
        archive.Close();
        EXPECT_FALSE(archive.IsGood()) << n;
        // 12 header bytes, the holder's version, the descriptor's version and the count: 12 + 4 +
        // 4 + 4 = 24. One byte less and the size is not fully known, so nothing may be requested.
        const bool descriptorComplete = n >= 24;
        EXPECT_EQ(allocator.allocations, descriptorComplete ? 1 : 0) << n;
        // From 24 bytes on the object can exist although the archive failed, and it is still the
        // test's to free. Its owner is null until the id is resolved.
        if (allocated.Get() != nullptr) {
            EXPECT_TRUE(allocated.Get()->owner == nullptr || allocated.Get()->owner == allocated.Get()) << n;
            allocator.DoFree(allocated.m_resource);
        }
        EXPECT_EQ(allocator.live, 0) << n;
    }
}

}  // namespace serialization_hl_test
