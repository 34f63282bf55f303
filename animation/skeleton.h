// A working view of one pose for adjusting it after the animation has run (arm IK, foot placement): the
// pose's model-space matrices, a local matrix per bone, and lazy re-evaluation of model matrices from
// local ones through dirty bits, so that changing a bone moves its descendants. Child model = local x
// parent model (row vectors).
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"

inline constexpr int kSkeletonMaxBones = 94;

// A two-bone IK request: the chain fixed -> unknown -> placed bone, the bend axis in the unknown bone's
// local space, the placed bone's target in model space, how far to go (0 stays, 1 aims at the target) and
// how straight the chain may get when the target is out of reach.
struct SkeletonIKSetup {
    cVector m_UnknownBendAxisLS{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_TargetPlacedBonePositionMS{0.0f, 0.0f, 0.0f, 0.0f};
    std::int16_t m_FixedBoneIndex = -1;
    std::int16_t m_UnknownBoneIndex = -1;
    std::int16_t m_PlacedBoneIndex = -1;
    std::int16_t pad = 0;
    float m_Gain = 1.0f;
    float m_MaximumStraightness = 0.99f;
};

struct HierarchyBone {
    static constexpr std::uint8_t kEmpty = 255;
    std::uint8_t m_OriginalArrayIndex = kEmpty;
    std::uint8_t m_Depth = 0;
};

// The parent table, and the bones in depth-first order from bone 0 (each parent before its children).
class SkeletonHierarchy {
public:
    // Beyond the bone limit nothing is added.
    void AddParentIndex(short parent);
    // Builds the evaluation order; bones not reachable from bone 0 stay out of it.
    void AllParentIndicesAdded();

    // The parent of a bone; -1 for a root, and for a parent that is the bone itself or no bone of this table,
    // so that bad parent data never leads a walk out of the table or round in a circle.
    [[nodiscard]] int GetParent(int bone) const;
    [[nodiscard]] int GetNumBones() const { return m_NumBones; }
    [[nodiscard]] const HierarchyBone& GetOrderEntry(int position) const { return m_BoneInfo[position]; }

private:
    unsigned char AddMeAndAllChildren(unsigned char writePos, unsigned char depth, unsigned char bone);

    HierarchyBone m_BoneInfo[kSkeletonMaxBones];
    std::int16_t m_ParentIndex[kSkeletonMaxBones] = {};
    std::int32_t m_NumBones = 0;
};

class Skeleton {
public:
    enum AccuracyOption : int { kFast = 0, kAccurate = 1 };

    // Over the caller's model matrices (one per hierarchy bone, read and written in place). localBones, when
    // given, are the local matrices of the bones from firstLocalBone on. The pose is scaled by scale.
    Skeleton(cMatrix* modelBones, const cMatrix* localBones, long firstLocalBone, const SkeletonHierarchy& hierarchy,
             AccuracyOption accuracy, float scale);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    // Brings every model matrix up to date, then scales the pose's translations by scale.
    void FinaliseAndScale(float scale);
    void ReevaluateAllBones();
    void ReevaluateBone(long bone);

    [[nodiscard]] int GetNumBones() const { return m_Hierarchy.GetNumBones(); }
    [[nodiscard]] bool IsBone(long bone) const { return bone >= 0 && bone < GetNumBones(); }
    [[nodiscard]] cMatrix& GetBoneModelSpace(long bone);
    [[nodiscard]] const cMatrix& GetBoneLocalSpace(long bone) const { return m_LocalBoneArray[bone]; }
    // The bone and its descendants go out of date; the caller changes the returned local matrix.
    [[nodiscard]] cMatrix& AccessBoneLocalSpace(long bone);
    void SetBoneLocalSpace(long bone, const cMatrix& m);  // ignored outside the bones
    // propagate: the children follow the bone; otherwise they keep their model matrices.
    void SetBoneModelSpace(long boneIndex, const cMatrix& newMatrix, bool propagate);
    void FlagAllChildrenAsInvalid(long bone);
    void ReEvaluateAllChildLocalMatrices(long bone);
    void ReEvaluateParentAndChildModelSpaceBones(long bone);

    // Bends the chain so that the placed bone reaches the point m_Gain of the way to the target. False, with
    // the pose unchanged, for bones outside the skeleton and for a chain or target too degenerate to give a
    // bend plane (a bone of zero length, the target on the fixed bone, a bend axis along the target).
    bool TwoBoneIK(const SkeletonIKSetup& setup);

    [[nodiscard]] bool IsDirty(long bone) const { return (m_DirtyBones[bone / 32] >> (bone % 32) & 1u) != 0; }
    [[nodiscard]] bool FastMatrices() const { return m_FastMatrices; }

private:
    void InitialiseBonesAndScale(float scale);
    void MarkDirty(long bone) { m_DirtyBones[bone / 32] |= 1u << (bone % 32); }
    void MarkClean(long bone) { m_DirtyBones[bone / 32] &= ~(1u << (bone % 32)); }
    void ModelFromLocal(long bone);
    [[nodiscard]] int OrderPosition(long bone) const;  // -1 when the bone is not in the evaluation order
    // Calls visit(bone, direct) for every bone under this one, in evaluation order; direct for its children.
    template <class Visit>
    void ForEachDescendant(long bone, Visit visit) const;

    cMatrix* m_ModelBoneArray;
    bool m_FastMatrices;
    std::uint32_t m_DirtyBones[3] = {};
    cMatrix m_LocalBoneArray[kSkeletonMaxBones];
    const SkeletonHierarchy& m_Hierarchy;
};

// The local matrix of a bone with model matrix m under a parent with (orthonormal) model matrix parent.
[[nodiscard]] cMatrix SkeletonLocalFromModel(const cMatrix& m, const cMatrix& parent);
