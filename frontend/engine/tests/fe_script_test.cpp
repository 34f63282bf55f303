/*
 * Exercises scripts, their key tracks and events, and the lists that refer to other lists. The
 * script tests start from a three-track script whose keys are known, then change its length, copy
 * it or delete it and compare keys and addresses. Ownership is the common thread: deleting a copy
 * that shares keys must leave the source intact, and the fixture's heap check catches nodes or
 * keys nobody frees.
 */
#include <gtest/gtest.h>

#include "frontend/engine/feng/fe_ref_list.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/tests/fe_test_heap.h"
#include "frontend/engine/tests/fe_track_builder.h"

namespace {

using FEScriptTest = FEHeapTest;

// Each track holds the value 3 at time 30 and 4 at time 33 over a base of 0. The caller owns the
// script and must delete it.
FEScript* MakeScript(std::int32_t length) {
    auto* s = new FEScript;
    s->SetName("Move");
    s->SetTrackCount(3);
    const std::int32_t offsets[] = {FETrackOffsets[FETrack_Color], FETrackOffsets[FETrack_Position],
                                    FETrackOffsets[FETrack_Size]};
    for (std::uint32_t i = 0; i < 3; ++i) {
        FEBuildTrack<std::int32_t>(s->pTracks[i], FEParam_Long, 1, FEAction_Hold, length, 0, {{30, 3}, {33, 4}});
        s->pTracks[i].SetLongOffset(offsets[i]);
    }
    s->Length = length;
    return s;
}

TEST_F(FEScriptTest, TracksByDataOffsetLengthAndScale) {
    FEScript* s = MakeScript(100);
    EXPECT_EQ(s->FindTrack(FETrack_Position), &s->pTracks[1]);
    // MakeScript sets no rotation offset on its tracks, so the lookup has nothing to match.
    EXPECT_EQ(s->FindTrack(FETrack_Rotation), nullptr);
    s->SetLength(200);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s->pTracks[i].GetLength(), 200);
    }
    // Offsets count four-byte units: 14 is byte 56 of the object data.
    EXPECT_EQ(s->pTracks[2].GetLongOffset(), 14);
    // Only the script's own length goes back to 100; the tracks keep 200. Scaling to 50 then
    // halves the key times: 30 becomes 15, and 33 becomes 16.5, cut to 16.
    s->Length = 100;
    s->ScaleScript(50);
    EXPECT_EQ(s->pTracks[0].GetFirstDeltaKey()->tTime, 15);
    EXPECT_EQ(s->pTracks[0].GetFirstDeltaKey()->GetNext()->tTime, 16);
    s->SetPlayAction(FEAction_Loop);
    // The play action occupies the low two bits of Flags and is passed on to the tracks as well.
    EXPECT_EQ(s->Flags & 3u, 1u);
    EXPECT_EQ(s->pTracks[2].InterpAction, 1);
    delete s;
}

TEST_F(FEScriptTest, CopiesByReferenceShareKeysAndLeaveThemOnDelete) {
    FEScript* source = MakeScript(100);
    source->Events.SetCount(1);
    source->Events.pEvent[0] = {0x1234, 7, 50};
    FEScript* shared = new FEScript(*source, true);
    FEScript* full = new FEScript(*source, false);
    EXPECT_EQ(shared->pTracks[0].GetFirstDeltaKey(), source->pTracks[0].GetFirstDeltaKey());
    EXPECT_NE(full->pTracks[0].GetFirstDeltaKey(), source->pTracks[0].GetFirstDeltaKey());
    EXPECT_EQ(shared->Events.pEvent[0].EventID, 0x1234u);
    EXPECT_EQ(shared->ID, source->ID);
    // Both copies go first, so the source's two keys can still be counted afterwards.
    delete shared;
    delete full;
    EXPECT_EQ(source->pTracks[0].DeltaKeys.GetNumElements(), 2u);
    delete source;
}

TEST_F(FEScriptTest, EventListKeepsOldEventsWhenGrown) {
    FEEventList list;
    list.SetCount(2);
    list.pEvent[0] = {1, 2, 3};
    list.pEvent[1] = {4, 5, 6};
    // Growing keeps the first two events and gives the new entries a zero EventID.
    list.SetCount(4);
    EXPECT_EQ(list.pEvent[1].tTime, 6u);
    EXPECT_EQ(list.pEvent[3].EventID, 0u);
    list.SetCount(0);
    EXPECT_EQ(list.pEvent, nullptr);
}

TEST_F(FEScriptTest, ScriptPoolGrowsAndShrinksByBlocks) {
    std::vector<FEScript*> scripts;
    for (int i = 0; i < 33; ++i) {
        scripts.push_back(new FEScript);
    }
    EXPECT_EQ(heap.LiveWithTag("FEScript"), 2);
    for (int i = 0; i < 32; ++i) {
        delete scripts[i];
    }
    EXPECT_EQ(heap.LiveWithTag("FEScript"), 1);
    delete scripts[32];
}

struct Plain : FEMinNode {};

TEST_F(FEScriptTest, ReferenceListsFollowChains) {
    FERefList owner;
    Plain* nodes[3];
    for (auto*& n : nodes) {
        n = new ("test") Plain;
        owner.AddTail(n);
    }
    FERefList middle;
    FERefList outer;
    // Lookups on outer pass through middle to owner, which holds the nodes.
    middle.ReferenceList(&owner);
    outer.ReferenceList(&middle);
    EXPECT_EQ(outer.GetHead(), nodes[0]);
    EXPECT_EQ(outer.GetNumElements(), 3u);
    EXPECT_EQ(outer.ElementNumber(nodes[2]), 2);
    EXPECT_EQ(outer.RemHead(), nullptr);  // a referring list changes nothing
    auto* first = new ("test") Plain;
    owner.AddNode(nullptr, first);
    EXPECT_EQ(owner.GetHead(), first);
    EXPECT_EQ(owner.GetTail(), nodes[2]);
    // Removal poisons the link but does not free the node, so the test deletes it.
    owner.RemNode(first);
    EXPECT_EQ(first->next, FEMinNode::kPoison);
    delete first;

    owner.ReferenceList(&middle);  // a loop: lookups end with nothing found
    EXPECT_EQ(outer.GetHead(), nullptr);
    // The three original nodes are never deleted by the test; the final count shows that owner has
    // freed them by this point.
    owner.ReferenceList(nullptr);
    EXPECT_EQ(owner.GetNumElements(), 0u);
    EXPECT_EQ(heap.LiveWithTag("test"), 0);
}

}  // namespace
