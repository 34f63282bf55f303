/*
 * Tests the aligned memory functions, the resource allocators, object creation, shared ownership,
 * the counted global manager and the debug line formatter. Most tests pass a RecordingAllocator to
 * the code under test; it forwards to the system allocator, and its records of descriptors, frees
 * and live blocks show what was requested, in which order memory came back and whether anything
 * remains. Widget is the object type that Creator builds and SharedResource destroys. The default
 * allocator, the global manager's count and the formatter are process-wide state, so the tests
 * that change them put them back or clear them before they end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/resources/aligned_memory.h"
#include "foundation/resources/allocated_resource.h"
#include "foundation/resources/creator.h"
#include "foundation/resources/debug_formatter.h"
#include "foundation/resources/resource_allocator.h"
#include "foundation/resources/shared_globals.h"

namespace resources_test {

// Serves every descriptor entry from the aligned functions and records what it was asked.
class RecordingAllocator : public zt::IResourceAllocator {
public:
    // The descriptor is recorded before the failure switch is tested, so a refused request appears
    // in the list but never in the live count.
    zt::Resource DoAllocate(const zt::ResourceDescriptor& descriptor, const char*) override {
        descriptors.push_back(descriptor);
        if (fail) {
            return {};
        }
        zt::Resource resource = system.DoAllocate(descriptor, nullptr);
        // The count is of blocks, not of resources: a descriptor with two non-empty entries raises
        // it by two. DoFree mirrors this, which lets a resource be given back in parts.
        for (void* block : resource.m_baseResources) {
            live += block != nullptr ? 1 : 0;
        }
        return resource;
    }
    void DoFree(const zt::Resource& resource) override {
        // This copy keeps the addresses for comparison after the memory is gone; they must not be
        // read through.
        frees.push_back(resource);
        for (void* block : resource.m_baseResources) {
            live -= block != nullptr ? 1 : 0;
        }
        system.DoFree(resource);
    }

    zt::SystemAllocatorGeneric system;
    std::vector<zt::ResourceDescriptor> descriptors;
    std::vector<zt::Resource> frees;
    int live = 0;
    bool fail = false;
};

// An engine-style type: sized by a descriptor, laid out in the memory it is given.
struct Widget {
    // The size covers the object plus 4 bytes per count, so a count of 3 adds 12. The refusal
    // argument is ignored here, which means the memory is already allocated when Initialize
    // refuses.
    [[nodiscard]] static zt::ResourceDescriptor GetResourceDescriptor(int count, int /*refuse*/) {
        return zt::ResourceDescriptor(static_cast<std::uint32_t>(sizeof(Widget) + 4 * count), 16);
    }
    // Null is the failure signal both for missing memory and for a refusal. The parameters after
    // the resource match those of GetResourceDescriptor, as one call to New supplies both.
    static Widget* Initialize(const zt::Resource& resource, int count, int refuse) {
        if (resource.GetMemory() == nullptr || refuse != 0) {
            return nullptr;
        }
        return new (resource.GetMemory()) Widget{count};
    }
    ~Widget() { ++destroyed; }

    int count;
    // Shared by all tests in the process, so a test has to compare with a value it saved earlier
    // and not with 0.
    static inline int destroyed = 0;
};

TEST(AlignedMemory, AlignsKeepsItsHeaderAndMovesOnRealloc) {
    auto* block = static_cast<std::uint8_t*>(ZtMallocAlignedGeneric(10, 32));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u);
    std::memcpy(block, "0123456789", 10);

    // Each reallocation replaces the pointer, and the previous one is not used again. Shrinking
    // from 10 to 4 bytes keeps the first 4, and growing to 100 then has only those 4 to carry
    // over.
    auto* smaller = static_cast<std::uint8_t*>(ZtReallocAlignedGeneric(block, 4, 32));
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(std::memcmp(smaller, "0123", 4), 0);
    auto* larger = static_cast<std::uint8_t*>(ZtReallocAlignedGeneric(smaller, 100, 8));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(std::memcmp(larger, "0123", 4), 0);  // only the 4 bytes the block held
    // Size 0 gives the block back and returns null, so there is nothing left to free afterwards.
    EXPECT_EQ(ZtReallocAlignedGeneric(larger, 0, 8), nullptr);

    // Reallocating null acts as a plain allocation.
    void* fresh = ZtReallocAlignedGeneric(nullptr, 16, 8);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fresh) % 8, 0u);
    ZtFreeAlignedGeneric(fresh);
    ZtFreeAlignedGeneric(nullptr);

    void* any = ZtMallocAlignedGeneric(0, 0);  // alignment 0 counts as 1
    EXPECT_NE(any, nullptr);
    ZtFreeAlignedGeneric(any);
    EXPECT_EQ(ZtMallocAlignedGeneric(8, 24), nullptr);        // not a power of two
    EXPECT_EQ(ZtMallocAlignedGeneric(SIZE_MAX - 4, 8), nullptr);  // the header would wrap

    // Rounds up to the next multiple: 0x1001 with 16 gives 0x1010. Alignments 1 and 0 both leave
    // the value alone.
    EXPECT_EQ(zt::MemAlign(0x1001, 16), 0x1010u);
    EXPECT_EQ(zt::MemAlign(0x1001, 1), 0x1001u);
    EXPECT_EQ(zt::MemAlign(0x1001, 0), 0x1001u);

    // The table starts on stubs that switch it to the generic functions on first use.
    void* viaTable = ztMemoryAlignedFunctions.mAlloc(8, 64);
    // The comparison has to follow the call above, since it is the first use that replaces the
    // stub.
    EXPECT_EQ(ztMemoryAlignedFunctions.mAlloc, &ZtMallocAlignedGeneric);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(viaTable) % 64, 0u);
    ztMemoryAlignedFunctions.mFree(viaTable);
}

TEST(ResourceAllocator, SystemAllocatorServesEveryNonEmptyEntry) {
    RecordingAllocator allocator;
    zt::ResourceDescriptor descriptor(24, 16);
    // The constructor filled entry 0 with 24 bytes at alignment 16. Entry 1 stays empty and must
    // come back as null, although a later entry is served.
    descriptor.m_baseResourceDescriptors[2] = {8, 128};
    zt::Resource resource = allocator.DoAllocate(descriptor, "name");
    ASSERT_NE(resource.m_baseResources[0], nullptr);
    EXPECT_EQ(resource.m_baseResources[1], nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(resource.m_baseResources[2]) % 128, 0u);
    allocator.DoFree(resource);
    EXPECT_EQ(allocator.live, 0);

    // The core allocator forms build a one-entry descriptor.
    void* block = allocator.Alloc(40, "x", 0, 64, 8);
    EXPECT_EQ(allocator.descriptors.back().Size(), 40u);
    EXPECT_EQ(allocator.descriptors.back().Alignment(), 64u);
    // The size passed to Free is 0 here and the real 12 below; the block is returned in both
    // cases, as the live count shows at the end.
    allocator.Free(block, 0);
    block = allocator.Alloc(12, "y", 0);
    // Without an alignment argument the descriptor asks for 1.
    EXPECT_EQ(allocator.descriptors.back().Alignment(), 1u);
    allocator.Free(block, 12);
    // Descriptor sizes have 32 bits, and 2 to the power of 33 cut to 32 bits would be 0. The
    // request must fail instead of yielding a tiny block.
    EXPECT_EQ(allocator.Alloc(std::size_t{1} << 33, "huge", 0), nullptr);
    EXPECT_EQ(allocator.live, 0);
}

TEST(ResourceAllocator, FreeDisposableFreesEntriesOneAndThreeOnly) {
    RecordingAllocator allocator;
    zt::ResourceDescriptor descriptor;
    for (auto& entry : descriptor.m_baseResourceDescriptors) {
        entry = {16, 8};
    }
    zt::Resource resource = allocator.DoAllocate(descriptor, nullptr);
    void* kept0 = resource.m_baseResources[0];
    void* kept2 = resource.m_baseResources[2];
    void* gone1 = resource.m_baseResources[1];
    // Clears the entries it frees in the caller's resource, so the full DoFree at the end cannot
    // free them a second time.
    allocator.DoFreeDisposable(resource);
    EXPECT_EQ(resource.m_baseResources[0], kept0);
    EXPECT_EQ(resource.m_baseResources[2], kept2);
    EXPECT_EQ(resource.m_baseResources[1], nullptr);
    EXPECT_EQ(resource.m_baseResources[3], nullptr);
    // Both entries go back in a single DoFree call, whose resource holds null for the kept ones.
    // The live count therefore drops from 4 to 2.
    ASSERT_EQ(allocator.frees.size(), 1u);
    EXPECT_EQ(allocator.frees[0].m_baseResources[1], gone1);
    EXPECT_EQ(allocator.frees[0].m_baseResources[0], nullptr);
    EXPECT_EQ(allocator.live, 2);
    allocator.DoFree(resource);
}

TEST(ResourceAllocator, DefaultIsTheSystemAllocatorUnlessOneWasSet) {
    RecordingAllocator mine;
    // Read from the field and not through GetDefaultAllocator, whose first call may install the
    // system allocator and change the very value to be saved.
    zt::IResourceAllocator* const before = zt::ResourceAllocatorRegistry::s_defaultAllocator;
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(&mine);
    EXPECT_EQ(zt::ResourceAllocatorRegistry::GetDefaultAllocator(), &mine);  // not overridden by the first call
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(nullptr);
    // An explicit null is kept as well: the getter does not install the system allocator again.
    EXPECT_EQ(zt::ResourceAllocatorRegistry::GetDefaultAllocator(), nullptr);
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(&zt::DefaultSystemAllocatorInitializer::SystemAllocator());
    void* block = zt::ResourceAllocatorRegistry::GetDefaultAllocator()->Alloc(8, "z", 0);
    EXPECT_NE(block, nullptr);
    zt::ResourceAllocatorRegistry::GetDefaultAllocator()->Free(block, 8);
    zt::ResourceAllocatorRegistry::SetDefaultAllocator(before);
}

TEST(Creator, MakesObjectsAndFreesAtOnceWhenInitialisationFails) {
    RecordingAllocator allocator;
    zt::Creator<Widget> creator(allocator);
    zt::AllocatedResource<Widget> made = creator.New(3, 0);
    ASSERT_NE(made.Get(), nullptr);
    EXPECT_EQ(made.Get()->count, 3);
    EXPECT_EQ(made.m_resourceDescriptor.Size(), sizeof(Widget) + 12);
    EXPECT_EQ(made.m_resource.GetMemory(), made.Get());
    EXPECT_EQ(made.m_allocator, &allocator);
    EXPECT_EQ(allocator.live, 1);

    zt::AllocatedResource<Widget> refused = creator.New(3, 1);
    EXPECT_EQ(refused.Get(), nullptr);
    // The resource still holds the old address after a refusal, so it must not be passed to
    // DoFree. A live count of 1 below is the first widget alone.
    EXPECT_NE(refused.m_resource.GetMemory(), nullptr);  // stale, already given back
    EXPECT_EQ(allocator.live, 1);
    allocator.fail = true;
    EXPECT_EQ(creator.New(1, 0).Get(), nullptr);
    allocator.fail = false;
    // This returns only the memory; the allocator knows nothing of the type and runs no
    // destructor.
    allocator.DoFree(made.m_resource);
    EXPECT_EQ(allocator.live, 0);
}

TEST(SharedResource, LastHolderDestroysTheObjectThenItsMemoryThenTheRecord) {
    RecordingAllocator allocator;
    zt::AllocatedResource<Widget> made = zt::Creator<Widget>(allocator).New(2, 0);
    const int destroyed = Widget::destroyed;
    {
        zt::SharedResource<Widget> first = zt::SharedResource<Widget>::Adopt(made);
        EXPECT_EQ(first.Get(), made.Get());
        EXPECT_EQ(first.UseCount(), 1u);
        // The count record comes from the same allocator as the object, which is why one adopted
        // widget means two live blocks.
        EXPECT_EQ(allocator.live, 2);  // the object and the count record
        zt::SharedResource<Widget> second = first;
        EXPECT_EQ(second.UseCount(), 2u);
        first.Reset();
        EXPECT_EQ(Widget::destroyed, destroyed);
        EXPECT_EQ(second.UseCount(), 1u);
    }
    EXPECT_EQ(Widget::destroyed, destroyed + 1);
    EXPECT_EQ(allocator.live, 0);
    ASSERT_EQ(allocator.frees.size(), 2u);
    // The object's memory is the first of the two frees and the count record the second. Only the
    // address is compared, as the memory is already gone.
    EXPECT_EQ(allocator.frees[0].GetMemory(), made.m_resource.GetMemory());

    // No memory for the record: the object is given back rather than leaked.
    zt::AllocatedResource<Widget> other = zt::Creator<Widget>(allocator).New(1, 0);
    // Set after New and before Adopt, so that the object exists and only the allocation of its
    // record fails.
    allocator.fail = true;
    EXPECT_EQ(zt::SharedResource<Widget>::Adopt(other).Get(), nullptr);
    EXPECT_EQ(allocator.live, 0);
}

TEST(SharedGlobals, CountsUsersAndClearsTheManagerWithTheLast) {
    using namespace zt::shared_globals::internal;
    ASSERT_NE(gpOSGlobalManager, nullptr);  // made during static initialisation
    const std::int32_t refs = gOSGlobalRefs;
    OSGlobalManager* manager = gpOSGlobalManager;
    EXPECT_TRUE(InitOSGlobalSystem());
    EXPECT_EQ(gOSGlobalRefs, refs + 1);
    EXPECT_EQ(gpOSGlobalManager, manager);
    // Runs refs + 1 times, once for the call above and once for each earlier user. With refs at 1
    // the count goes from 2 to 0, and only then is the manager pointer cleared.
    for (std::int32_t i = 0; i <= refs; ++i) {
        ShutdownOSGlobalSystem();
    }
    EXPECT_EQ(gpOSGlobalManager, nullptr);
    // Restores the count found at the start, so that the users from before this test can still
    // shut down in balance.
    for (std::int32_t i = 0; i < refs; ++i) {
        InitOSGlobalSystem();
    }
    EXPECT_EQ(gpOSGlobalManager, manager);  // the same manager comes back
}

TEST(DebugFormatter, PrefixesWhatTheChannelShowsInOrder) {
    RecordingAllocator allocator;
    zt::core::debug::Manager::CreateInstance(&allocator);
    zt::core::debug::IFormatter* formatter = zt::core::debug::Manager::sFormatter;
    ASSERT_NE(formatter, nullptr);
    EXPECT_GE(allocator.descriptors.back().Alignment(), 4u);

    using Channel = zt::core::debug::Channel;
    char line[160];
    const Channel all{"Physics", 0x3F, "world.cpp", 42};
    EXPECT_TRUE(formatter->FormatLine(line, sizeof(line), all, "hit %d", 7));
    EXPECT_EQ(std::string(line),
              "Physics,world.cpp,42,Date not available on this platform,Time not available on this platform,hit 7\n");
    // Without a file name the line number is dropped too, although 42 is given. The flags left out
    // here also remove the date, the time and the closing newline.
    const Channel unlocated{"Physics", Channel::kShowName | Channel::kShowFile | Channel::kShowLine, nullptr, 42};
    formatter->FormatLine(line, sizeof(line), unlocated, "%s", "m");
    EXPECT_EQ(std::string(line), "Physics,m");
    formatter->FormatLine(line, sizeof(line), Channel{}, "only %s", "this");
    EXPECT_EQ(std::string(line), "only this");
    char small[12];
    formatter->FormatLine(small, sizeof(small), all, "x");  // cut at the destination's size
    // The 12 bytes hold 11 characters and the terminator, so the cut falls inside the file name.
    EXPECT_EQ(std::string(small), "Physics,wor");

    // Has to run while the allocator still exists, because the formatter's memory goes back to it.
    zt::core::debug::Manager::DestroyInstance();
    EXPECT_EQ(allocator.live, 0);

    allocator.fail = true;
    zt::core::debug::Manager::CreateInstance(&allocator);
    EXPECT_EQ(zt::core::debug::Manager::sFormatter, nullptr);
    // The allocator is local to this test, so the static pointer must not keep its address after
    // the test returns.
    zt::core::debug::Manager::sAllocator = nullptr;
}

}  // namespace resources_test
