/*
 * Checks that locking a shared buffer records its ID in the stream singleton and that unlocking
 * clears it again.
 */
#include "audio/runtime/shared_buffer.h"

#include <gtest/gtest.h>

#include "assets/stream/stream.h"

namespace shared_buffer_test {

TEST(SharedBuffer, LockMarksTheBorrowedStreamBuffer) {
    SOV::Stream& stream = SOV::Stream::It();
    stream.mStreamLocked = SOV::SOV_BUFFER_INVALID_ID;
    // A default-constructed buffer locks successfully but leaves the stream's mark at the invalid
    // ID.
    audio::SharedBuffer none;
    EXPECT_TRUE(none.Lock());
    EXPECT_EQ(stream.mStreamLocked, SOV::SOV_BUFFER_INVALID_ID);
    audio::SharedBuffer music(SOV::SOV_BUFFER_VANTOR_THEME);
    EXPECT_TRUE(music.Lock());
    EXPECT_EQ(stream.mStreamLocked, SOV::SOV_BUFFER_VANTOR_THEME);
    EXPECT_FALSE(music.IsLocked());
    EXPECT_FALSE(none.IsLocked());
    music.UnLock();
    EXPECT_EQ(stream.mStreamLocked, SOV::SOV_BUFFER_INVALID_ID);
}

}  // namespace shared_buffer_test
