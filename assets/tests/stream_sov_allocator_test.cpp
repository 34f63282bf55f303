#include "assets/stream/sov_allocator.h"

#include <gtest/gtest.h>

#include "assets/tests/stream_test_fixture.h"
#include "platform/os/os_report.h"

namespace stream_sov_allocator_test {

using namespace SOV;

class SovAllocatorTest : public stream_test::StreamFixture {};

TEST_F(SovAllocatorTest, LendsTheFourEmptyBuffersToTheMoviePlayer) {
    EXPECT_EQ(gSovAllocator.Alloc(16), nullptr) << "nothing before Activate";
    gSovAllocator.Activate(false);
    void* small = gSovAllocator.Alloc(1000);
    ASSERT_NE(small, nullptr);
    std::byte* environment = Stream::It().GetpBuffer(SOV_BUFFER_VANTOR_ENVIRONMENT);
    EXPECT_GE(static_cast<std::byte*>(small), environment);
    void* big = gSovAllocator.Alloc(Stream::It().GetBufferSize(SOV_BUFFER_VANTOR_ENVIRONMENT) + 1);
    EXPECT_EQ(big, nullptr) << "no zone allocator is that large";
    // Larger than the board, pieces and rules buffers: only the environment buffer can serve it.
    void* rules = gSovAllocator.Alloc(3000000);
    ASSERT_NE(rules, nullptr);
    EXPECT_LT(static_cast<std::byte*>(rules), environment + Stream::It().GetBufferSize(SOV_BUFFER_VANTOR_ENVIRONMENT));
    gSovAllocator.DeAlloc(small);
    gSovAllocator.DeAlloc(rules);
    int outside = 0;
    gSovAllocator.DeAlloc(&outside);  // not theirs: nothing happens
    gSovAllocator.DeActivate();
    EXPECT_EQ(gSovAllocator.mZoneAllocator[0].mpBase, nullptr);
    EXPECT_EQ(gSovAllocator.Alloc(16), nullptr);
}

TEST_F(SovAllocatorTest, ABufferHoldingAStreamIsNotLent) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX"), "a.tx", {'A'});
    Write("board.rpk", Pack(writer));
    (void)SlotLoad(SOV_SLOT_VANTOR_BOARD, "board.str", nullptr, nullptr);
    ASSERT_TRUE(Settle());
    Host::ReportCapture capture;
    gSovAllocator.Activate(true);
    EXPECT_NE(capture.Text().find("stream buffer 7 is in use"), std::string::npos);
    EXPECT_EQ(gSovAllocator.mZoneAllocator[1].mpLocalAllocator, nullptr);
    EXPECT_NE(gSovAllocator.mZoneAllocator[0].mpLocalAllocator, nullptr);
    gSovAllocator.DeActivate();
}

}  // namespace stream_sov_allocator_test
