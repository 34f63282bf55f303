/*
 * Checks that the allocator hands out entries in order from one fixed block, pads them to their
 * alignment, and refuses what does not fit without using up space.
 */
#include "physics/dynamics/buffer_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/os/os_report.h"

namespace {

TEST(BufferAllocator, HandsOutAlignedEntriesOneAfterAnother) {
    alignas(64) std::uint8_t block[256];
    BufferAllocator allocator(block + 1, 255);  // start off alignment
    const zt::Resource a = allocator.DoAllocate(zt::ResourceDescriptor(10, 1), nullptr);
    EXPECT_EQ(a.GetMemory(), block + 1);
    const zt::Resource b = allocator.DoAllocate(zt::ResourceDescriptor(16, 16), nullptr);
    // The first entry ends at offset 11, so 5 bytes are skipped to reach the 16-byte boundary.
    EXPECT_EQ(b.GetMemory(), block + 16);
    // The 15 is the 10 bytes of the first entry plus the 5 of padding; 224 bytes remain.
    EXPECT_EQ(allocator.Remaining(), 255u - 15u - 16u);
    EXPECT_EQ(b.m_baseResources[1], nullptr);
    allocator.DoFree(b);  // nothing is given back
    EXPECT_EQ(allocator.Remaining(), 224u);
}

TEST(BufferAllocator, ARequestBeyondTheBlockIsRefusedAndChangesNothing) {
    alignas(16) std::uint8_t block[64];
    BufferAllocator allocator(block, 64);
    Host::ReportCapture capture;
    EXPECT_EQ(allocator.DoAllocate(zt::ResourceDescriptor(65, 1), nullptr).GetMemory(), nullptr);
    EXPECT_EQ(allocator.DoAllocate(zt::ResourceDescriptor(0xFFFFFFF0u, 1), nullptr).GetMemory(), nullptr);
    EXPECT_NE(allocator.DoAllocate(zt::ResourceDescriptor(60, 1), nullptr).GetMemory(), nullptr);
    // Only 4 bytes are left, at offset 60. Aligning to 8 moves to 64, the block's end, so the
    // request fails although its size alone would fit.
    EXPECT_EQ(allocator.DoAllocate(zt::ResourceDescriptor(4, 8), nullptr).GetMemory(), nullptr);  // padding too
    EXPECT_EQ(allocator.Remaining(), 4u);
    EXPECT_NE(capture.Text().find("do not fit"), std::string::npos);
    // With no memory behind it, even a request smaller than the stated size is refused.
    BufferAllocator empty(nullptr, 16);
    EXPECT_EQ(empty.DoAllocate(zt::ResourceDescriptor(1, 1), nullptr).GetMemory(), nullptr);
}

}  // namespace
