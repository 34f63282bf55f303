/*
 * Walks the stream records of the global gVantor through loading, loaded, unloading and free, and
 * checks which record each call touches. A record is found by its buffer number, and a finish call
 * leaves it alone unless it is in the matching state. Both tests share that one global, so each
 * resets the table first.
 */
#include "game/rules/vantor.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamTable, RecordsGoFromLoadingToLoadedAndFromUnloadingToFree) {
    Vantor& v = gVantor;
    v.ResetStreamLoadingInfo();
    EXPECT_TRUE(v.AllStreamsHaveState(StreamLoadInfo::LOADED));  // every record empty

    v.SetStreamLoadInfo(5);
    v.SetStreamLoadInfo(9);
    EXPECT_EQ(v.m_StreamLoadInfo[0].buffer, 5);
    EXPECT_EQ(v.m_StreamLoadInfo[1].buffer, 9);
    EXPECT_FALSE(v.AllStreamsHaveState(StreamLoadInfo::LOADED));

    v.StreamLoadFinished(5);
    v.StreamLoadFinished(9);
    EXPECT_TRUE(v.AllStreamsHaveState(StreamLoadInfo::LOADED));

    v.StreamUnloadFinished(5);  // not unloading: no change
    EXPECT_EQ(v.m_StreamLoadInfo[0].state, StreamLoadInfo::LOADED);
    // No call here starts an unload, so the state is set by hand to let the same finish call take
    // effect.
    v.m_StreamLoadInfo[0].state = StreamLoadInfo::UN_LOADING;
    v.StreamUnloadFinished(5);
    EXPECT_EQ(v.m_StreamLoadInfo[0].state, StreamLoadInfo::NOT_LOADED);
    v.StreamLoadFinished(5);  // a free record does not become loaded
    EXPECT_EQ(v.m_StreamLoadInfo[0].state, StreamLoadInfo::NOT_LOADED);

    v.SetStreamLoadInfo(7);  // reuses the first free record
    EXPECT_EQ(v.m_StreamLoadInfo[0].buffer, 7);
    EXPECT_EQ(v.m_StreamLoadInfo[0].state, StreamLoadInfo::LOADING);
}

TEST(StreamTable, AFullTableTakesNoMore) {
    Vantor& v = gVantor;
    v.ResetStreamLoadingInfo();
    for (int b = 0; b < Vantor::kStreamRecords; ++b) {
        v.SetStreamLoadInfo(b);
    }
    // The loop stored buffers 0 to kStreamRecords - 1, so 100 has neither a record of its own nor
    // a free one.
    v.SetStreamLoadInfo(100);
    for (const StreamLoadInfo& record : v.m_StreamLoadInfo) {
        EXPECT_NE(record.buffer, 100);
    }
    v.SetStreamLoadInfo(3);  // its own record again
    EXPECT_EQ(v.m_StreamLoadInfo[3].state, StreamLoadInfo::LOADING);
}

}  // namespace
