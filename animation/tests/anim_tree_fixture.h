// Hand-built trees over a synthetic frame source: Ragdoll leaves, whose view callbacks log every call and
// return a frame with slot 0 at (frameNum, 0, 0), and report a length per leaf.
#pragma once
#include <deque>
#include <map>
#include <vector>

#include "animation/qrt_runtime/anim_tree.h"
#include "animation/tests/frame_fixture.h"

namespace tree_test {

struct LeafCall {
    const ChrCntl_AnimNode_s* node;
    float frameNum;
    float prevFrameNum;
    std::uint32_t flags;
    float frameRateScale;
};

class TreeTest : public frame_test::FrameRuntime {
public:
    static std::vector<LeafCall> sCalls;
    static std::map<const ChrCntl_AnimNode_s*, float> sLengths;

protected:
    void SetUp() override;
    void TearDown() override;

    // A leaf of the given length.
    const ChrCntl_AnimNode_s* Leaf(float length);
    // A node of a type over children; its length slot is its own.
    const ChrCntl_AnimNode_s* Node(std::uint8_t type, const void* info, std::vector<const ChrCntl_AnimNode_s*> children,
                                   const void* childInfo = nullptr);
    // Sets a node's record for its parent.
    void SetChildInfo(const ChrCntl_AnimNode_s* node, const void* childInfo);

    // Runs the variables and length passes, as entering a state does.
    float Enter(const ChrCntl_AnimNode_s* root);
    ChrCntl_AnimFrameRef* Eval(const ChrCntl_AnimNode_s* node, float frameNum, float prevFrameNum,
                               std::uint32_t flags = 0, float frameRateScale = 1.0f);
    float Stored(const ChrCntl_AnimNode_s* node) { return ChrCntl_AnimTree_StoredNumFrames(node, &mVars); }
    // The calls of one leaf, in order.
    [[nodiscard]] std::vector<LeafCall> CallsOf(const ChrCntl_AnimNode_s* leaf) const;

    ChrCntl_ChrInfo_s mCharacter;
    ChrCntl_AnimViewInfo_s mView;
    ChrCntl_InstVars mVars;
    std::deque<ChrCntl_AnimNode_s> mNodes;
    std::deque<std::vector<const ChrCntl_AnimNode_s*>> mChildren;
    std::int16_t mNextSlot = 0;
};

}  // namespace tree_test
