/*
 * Checks that the memory streams move either the whole count asked for or nothing. Read returns
 * the number of bytes, so 0 is a refusal or an empty read, while Write returns 0 for success and
 * -1 for a refusal. A refused call leaves the position or length as it was.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "foundation/streams/memory_input_stream.h"
#include "foundation/streams/memory_output_stream.h"

namespace streams_test {

TEST(MemoryInputStream, ReadsWholeCountsOnlyAndRefusesBadOnes) {
    const unsigned char data[] = {1, 2, 3, 4, 5};
    MemoryInputStream in(data, sizeof(data));
    EXPECT_TRUE(in.IsValid());
    EXPECT_EQ(in.Length(), 5);
    EXPECT_EQ(in.GetData(), data);

    unsigned char out[8] = {};
    EXPECT_EQ(in.Read(out, 2), 2);
    EXPECT_EQ(out[1], 2);
    // Counts that pass the end, negative counts and absurd counts read nothing and leave the head.
    for (const long n : {4L, -1L, -2147483648L, LONG_MAX, LONG_MIN}) {
        // Three bytes remain after the first read, so 4 is the smallest count that passes the end.
        // Adding LONG_MAX to the head would overflow.
        EXPECT_EQ(in.Read(out, n), 0) << n;
        EXPECT_EQ(in.Position(), 2) << n;
    }
    EXPECT_EQ(in.Read(static_cast<void*>(out), 3), 3);
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(in.Read(out, 0), 0);
    EXPECT_EQ(in.Read(out, 1), 0);  // exhausted
}

TEST(MemoryInputStream, BadBuffersGiveEmptyStreams) {
    const unsigned char data[] = {9};
    unsigned char out[1];
    MemoryInputStream none(nullptr, 10);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Read(out, 1), 0);
    MemoryInputStream negative(data, -1);
    EXPECT_EQ(negative.Length(), 0);
    EXPECT_EQ(negative.Read(out, 1), 0);
    // Only the stated length is too large here; one above INT32_MAX gives an empty stream.
    MemoryInputStream huge(data, static_cast<long>(INT32_MAX) + 1);
    EXPECT_EQ(huge.Length(), 0);
    MemoryInputStream one(data, 1);
    EXPECT_EQ(one.Read(static_cast<unsigned char*>(nullptr), 1), 0);
}

TEST(MemoryOutputStream, WritesWhatFitsAndRefusesTheRest) {
    unsigned char buffer[3] = {};
    const unsigned char bytes[] = {7, 8, 9, 10};
    MemoryOutputStream out(buffer, sizeof(buffer));
    // Four bytes do not fit into three, and not even the first is copied.
    EXPECT_EQ(out.Write(bytes, 4), -1);
    EXPECT_EQ(out.Length(), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(out.Write(bytes, -1), -1);
    EXPECT_EQ(out.Write(bytes, LONG_MIN), -1);
    EXPECT_EQ(out.Write(bytes, 2), 0);
    EXPECT_EQ(out.Write(bytes, 2), -1);
    EXPECT_EQ(out.Length(), 2);
    // One byte is still free after the refused pair, so a single byte goes in and fills the
    // buffer.
    EXPECT_EQ(out.Write(bytes + 3, 1), 0);
    EXPECT_EQ(buffer[2], 10);
    EXPECT_EQ(out.Write(bytes, 0), 0);
    out.Reset();
    EXPECT_EQ(out.Length(), 0);
    EXPECT_EQ(buffer[0], 7);  // the bytes stay
    EXPECT_EQ(out.GetData(), buffer);

    MemoryOutputStream none(nullptr, 8);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Write(bytes, 1), -1);
}

}  // namespace streams_test
