// The animation view of one character, and the character it plays. Header only: the render framework,
// below the animation runtime, takes a view by reference.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "animation/qrt_runtime/chr_data.h"
#include "animation/qrt_runtime/skeleton_filter.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/maths/vector.h"
#include "foundation/memory/allocator.h"

struct ChrCntl_AnimViewInfo_s;
struct ChrCntl_AnimNode_s;
class ChrCntl_NameNodeHash;
class ChrCntl_TransitionRulesList;
class IQRTEventHandler;
struct ChrCntl_AnimFrameRef;

struct ChrCntl_Transform {
    cQuat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    cVector translation{0.0f, 0.0f, 0.0f, 0.0f};
};

// A named point fixed to a bone; a character has one header of them per model.
struct ChrCntl_Locator_s {
    std::uint32_t id = 0;  // the name's hash
    cQuat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    cVector translation{0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t boneIndex = 0;
};
struct ChrCntl_LocatorHeader_s {
    std::vector<ChrCntl_Locator_s> locators;
};

struct ChrCntl_ChrInfo_s {
    static constexpr std::uint32_t kBlendShapeVersion = 26;  // records before this carry no blend shapes
    std::uint32_t version = 0;
    std::int32_t mNumBlendShapes = 0;
    std::vector<std::string> mBlendShapeNames;  // version 26 and above, in the order of their hashes
    std::uint32_t timestamp = 0;                // bank generation last registered into it
    std::uint32_t nameID[4] = {};               // type, instance, filled container slots, bank stamp
    float baseScale = 1.0f;
    std::vector<std::uint32_t> referencedContainerIds;
    std::vector<std::uint32_t> mBlendShapeHashes;
    std::vector<QV::QRT::Skeleton> skeletons;
    std::vector<ChrCntl_PoseAdjustment_s> poseAdjustments;
    std::vector<QV::QRT::SkeletonFilterRef> skeletonFilterArr;  // filters by id; storage held by the loader
    std::vector<QV::QRT::SkeletonFilterRef> animatedUVFilterArr;
    std::vector<ChrCntl_LocatorHeader_s> locatorTable;  // by model
    std::vector<ChrCntl_Transform> skeletonBindings;    // fixed local transforms of bound bones
    // Made by Character_Init, filled by the banks registered into the character.
    ChrCntl_NameNodeHash* m_nameNodeHash = nullptr;
    ChrCntl_TransitionRulesList* transitionRulesList = nullptr;
};

// Replaces or follows the transform of one model bone while the bone matrices are built.
struct ChrCntl_BoneMod_s {
    static constexpr std::uint16_t kPost = 0x1;  // applied to the world matrix; clear: replaces the local one
    static constexpr std::uint16_t kRotation = 0x4;
    static constexpr std::uint16_t kTranslation = 0x8;
    static constexpr std::uint16_t kEnabled = 0x10;
    const ChrCntl_Transform* transform = nullptr;  // the caller's, read at every build
    cMatrix* preModMatrix = nullptr;               // receives the bone's matrix before modification
    std::int16_t boneIndex = 0;
    std::uint16_t flags = 0;
};

// A state being blended out.
struct ChrCntl_PrevStateInfo {
    const ChrCntl_AnimNode_s* animTree = nullptr;
    ChrCntl_InstVars* instVars = nullptr;
    float frameNum = 0.0f;
    float numFrames = 0.0f;
    ChrCntl_TransitionInfo_s transitionInfo;
    float startFrame = 0.0f;
    std::int16_t flagValidTransition = 0;
};

// One decoded game-movement sample of the view's cache.
struct ChrCntl_GMCacheEntry_s {
    float m_TimeOfLastUse = 0.0f;
    std::int32_t m_FrameNum = -1;  // data frame, -1 for none
    ChrCntl_Transform m_GameMovement;
};

// A node's frame (from the blend stack, or null) at frameNum, and a node's length in frames.
using ChrCntl_AnimFn = ChrCntl_AnimFrameRef* (*)(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                 ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                 std::uint32_t flags, float frameRateScale);
using ChrCntl_AnimFramesFn = float (*)(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                       ChrCntl_InstVars* vars);

struct ChrCntl_AnimViewInfo_s {
    static constexpr std::uint32_t kMorphTargets = 64;
    static constexpr std::uint32_t kFlagEnded = 0x1;          // the motion reached its last frame
    static constexpr std::uint32_t kFlagRestart = 0x8;        // set by the game on a restarting start
    static constexpr std::uint32_t kFlagCheapSlerp = 0x4000;  // frames within 0.333 of a data frame take it alone
    static constexpr std::int32_t kGMCacheEntries = 8;        // two halves of four, one per motion
    std::uint32_t flags = 0;
    const ChrCntl_ChrInfo_s* character = nullptr;
    std::int32_t stateId = -1;
    float frameNum = 0.0f;
    float numFrames = 0.0f;
    ChrCntl_Transform gameMovement;
    ChrCntl_Transform absoluteGM;  // the root's absolute transform of the last frame
    std::int16_t maxBones = 0;
    const cMatrix* boneMatrices = nullptr;  // model space, one per bone
    float aMorphTargetCtrl[kMorphTargets] = {};
    std::int16_t numBlendShapes = 0;  // written by the skinned mesh
    void* parentObject = nullptr;
    float m_AnimSpeed = 1.0f;
    std::int32_t prevStateHeadIndex = 0;
    std::uint32_t optFlags = 0;
    ChrCntl_AnimViewInfo_s* next = nullptr;  // secondary views chained behind this one
    std::int32_t modelIndex = 0;             // the model whose mapping table places skeleton bones in frame slots
    std::int32_t skeletonIndex = 0;          // the character's skeleton this view plays
    float uniformScale = 1.0f;               // scales the game movement's translation
    float invUniformScale = 1.0f;
    float curTime = 0.0f;  // stamps the game-movement cache
    ChrCntl_GMCacheEntry_s m_GMCache[kGMCacheEntries];
    const ChrCntl_MotionRef_s* m_MotionRef0 = nullptr;  // owner of entries 0 to 3
    const ChrCntl_MotionRef_s* m_MotionRef1 = nullptr;  // owner of entries 4 to 7
    const ChrCntl_MotionRef_s* m_LastMotionRef = nullptr;
    std::uint32_t m_NumGMCacheRequests = 0;
    std::uint32_t m_NumGMCacheHits = 0;

    // What the anim tree reads and writes while it plays.
    float prevFrameNum = -1.0f;                      // position of the last evaluation; -1 before the first
    const ChrCntl_MotionRef_s* curMotion = nullptr;  // the motion played last
    std::int32_t loopFlag = 0;                       // non-zero: a looping motion played
    std::int32_t lastSelectChild = -1;               // selection nodes' cross-fade source
    float lastSelectFrameNum = -1.0f;
    cVector scaleGMTranslation{1.0f, 1.0f, 1.0f, 1.0f};
    ChrCntl_AnimFn m_RagdollAnimFnCallback = nullptr;  // the game's ragdoll, when it plays one
    ChrCntl_AnimFramesFn m_RagdollAnimFramesFnCallback = nullptr;

    // The state machine's own.
    static constexpr std::int32_t kPrevStates = 3;
    const ChrCntl_AnimNode_s* animTreeRoot = nullptr;  // the current state's tree
    // The current state's instance variables; this record and the snapshots' come from instVarsAllocator
    // at set-up and go back to it at tear-down.
    ChrCntl_InstVars* instVars = nullptr;
    ChrCntl_PrevStateInfo prevState[kPrevStates];
    QV::Allocator::IAllocator* instVarsAllocator = nullptr;  // referenced while it holds records

    // Motion events: the receiver, and per history slot the view time before which an event stays quiet.
    static constexpr std::int32_t kEventHistory = 4;
    IQRTEventHandler* pQRTEventHandler = nullptr;
    float eventHistory[kEventHistory] = {};
    // A secondary view's layer weight: 1 blending in, -1 blending out (it fires nothing then), 0 steady.
    std::int32_t secBlendDirection = 0;
    float secBlendTimeElapsed = 0.0f;  // seconds
    float secBlendDuration = 0.0f;     // seconds of the blend in
    ChrCntl_MotionIn secBlendInType = CHRCNTL_PLAY_LOOP;
    bool secNoFrames = false;
    ChrCntl_AnimViewInfo_s* m_AnimatedUVViewInfo = nullptr;  // advanced with the view
    // Texture-coordinate channels: while any are asked for, a clip is decoded even with no bones to decode.
    std::int32_t m_NumAnimatedUVs = 0;
    float (*pAnimatedUVData)[2] = nullptr;

    // Bone modifiers, sorted by model bone; the array has room for one more than the view takes.
    static constexpr std::int32_t kMaxBoneMods = 16;
    ChrCntl_BoneMod_s boneMods[kMaxBoneMods + 1] = {};
    std::int16_t numBoneMods = 0;
    // The bone taken out of the skeleton (-1 for none) and its last matrix.
    std::int32_t m_WorldBone = -1;
    cMatrix m_WorldTransform;

    // The bone matrices' storage (boneMatrices points into it), one per bone, at least maxBones.
    std::vector<cMatrix> bones;
};
static_assert(sizeof(ChrCntl_AnimViewInfo_s::aMorphTargetCtrl) == 256);
