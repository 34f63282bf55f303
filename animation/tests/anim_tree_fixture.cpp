/*
 * Builds trees by hand and records what their leaves are asked to play. The view's ragdoll
 * callbacks stand in for real clips: one logs the request and makes a frame from it, the other
 * looks up a length by node address. Enter has to come before Eval, because evaluation relies on
 * the variables and lengths it stores.
 */
#include "animation/tests/anim_tree_fixture.h"

namespace tree_test {

std::vector<LeafCall> TreeTest::sCalls;
std::map<const ChrCntl_AnimNode_s*, float> TreeTest::sLengths;

namespace {

// The request is logged before the allocation, so it counts even if no frame can be had. The frame
// returned belongs to the caller, who has to release it.
ChrCntl_AnimFrameRef* LeafFrame(ChrCntl_AnimViewInfo_s*, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars*,
                                float frameNum, float prevFrameNum, std::uint32_t flags, float frameRateScale) {
    TreeTest::sCalls.push_back({node, frameNum, prevFrameNum, flags, frameRateScale});
    ChrCntl_AnimFrameRef* frame = ChrCntl_AnimFrame_AllocateFrame();
    if (frame == nullptr) {
        return nullptr;
    }
    // Only slot 0 and game movement are marked as present; the other slots are not written here.
    frame->Mask().DisconnectAll();
    frame->Mask().Set(0);
    frame->Mask().Set(kChrCntlGameMovementBit);
    frame->frame.flags = 0;
    frame->frame.transform[0] = frame_test::Translation(frameNum, 0.0f, 0.0f);
    frame->frame.gameMovement = frame_test::Translation(1.0f, 2.0f, 3.0f);
    return frame;
}

float LeafLength(ChrCntl_AnimViewInfo_s*, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars*) {
    const auto found = TreeTest::sLengths.find(node);
    return found != TreeTest::sLengths.end() ? found->second : 0.0f;
}

}  // namespace

void TreeTest::SetUp() {
    FrameRuntime::SetUp();
    // The log and lengths are static because the plain callbacks have no fixture pointer, so they
    // outlive a test and must be emptied.
    sCalls.clear();
    sLengths.clear();
    mCharacter = frame_test::MakeCharacter(2);
    mView.character = &mCharacter;
    mView.m_RagdollAnimFnCallback = LeafFrame;
    mView.m_RagdollAnimFramesFnCallback = LeafLength;
    gNumFramesAdjust = 0.0f;
    gNumFramesFrameRateAdjust = 0.0f;
    // Restarting the random cycle makes the draws repeatable, which tests with a fixed expected
    // draw need.
    ChrCntl_RandReset();
}

void TreeTest::TearDown() {
    ChrCntl_RegisterVariableFnTable(static_cast<const ChrCntl_VariableFnTableEntry*>(nullptr), 0);
    FrameRuntime::TearDown();
}

const ChrCntl_AnimNode_s* TreeTest::Leaf(float length) {
    const ChrCntl_AnimNode_s* leaf = Node(kNodeRagdoll, nullptr, {});
    sLengths[leaf] = length;
    return leaf;
}

const ChrCntl_AnimNode_s* TreeTest::Node(std::uint8_t type, const void* info,
                                         std::vector<const ChrCntl_AnimNode_s*> children, const void* childInfo) {
    // Deques keep their elements in place as they grow, so node addresses and child arrays stay
    // valid. The info pointers are not copied and must outlive the node's use.
    mChildren.push_back(std::move(children));
    ChrCntl_AnimNode_s& node = mNodes.emplace_back();
    node.animFnIndex = type;
    node.numChildren = static_cast<std::int8_t>(mChildren.back().size());
    // Length slots count up from 0, so tests put their own variables at 40 and above.
    node.numFramesInstVarIndex = mNextSlot++;
    node.info = info;
    node.childInfo = childInfo;
    node.child = mChildren.back().data();
    return &node;
}

void TreeTest::SetChildInfo(const ChrCntl_AnimNode_s* node, const void* childInfo) {
    // Casting const away is valid because the nodes in mNodes are not const objects.
    const_cast<ChrCntl_AnimNode_s*>(node)->childInfo = childInfo;
}

float TreeTest::Enter(const ChrCntl_AnimNode_s* root) {
    // Variables go first, since some lengths depend on them.
    ChrCntl_AnimTree_EvalVariables(&mView, root, &mVars);
    return ChrCntl_AnimTree_EvalNumFrames(&mView, root, &mVars);
}

ChrCntl_AnimFrameRef* TreeTest::Eval(const ChrCntl_AnimNode_s* node, float frameNum, float prevFrameNum,
                                     std::uint32_t flags, float frameRateScale) {
    sCalls.clear();
    return AnimTree_Evaluate(&mView, node, &mVars, frameNum, prevFrameNum, flags, frameRateScale);
}

std::vector<LeafCall> TreeTest::CallsOf(const ChrCntl_AnimNode_s* leaf) const {
    std::vector<LeafCall> calls;
    for (const LeafCall& call : sCalls) {
        if (call.node == leaf) {
            calls.push_back(call);
        }
    }
    return calls;
}

}  // namespace tree_test
