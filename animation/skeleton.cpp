/*
 * Keeps a pose in two forms, model-space matrices in the caller's array and local matrices held
 * here, and converts between them on demand. A dirty bit means that the bone's model matrix has to
 * be rebuilt from its local one, parents first, before it is read. Changing a local matrix marks
 * the bone and its descendants, and a read through GetBoneModelSpace then rebuilds just the chain
 * it needs. The hierarchy's depth-first order lets a full rebuild, or a walk over a bone's
 * descendants, run in a single pass. The two-bone solver sits on top and writes its result through
 * SetBoneModelSpace.
 */
#include "animation/skeleton.h"

#include <cmath>
#include <initializer_list>

#include "foundation/maths/estimate.h"

namespace {

// A length from the reciprocal-square-root estimate, refined once.
float SkelLength(const cVector& v) {
    const float q = v.SquaredLength();
    // The reciprocal square root of 0 has no finite value, so zero is answered before the
    // estimate.
    if (q == 0.0f) {
        return 0.0f;
    }
    const float r = Estimate::ReciprocalSqrt(q);
    // q * r is off by the estimate's relative error and 1 / r by nearly the same amount the other
    // way, so the mean cancels most of it: q = 4 with r = 0.51 gives 0.5 * (2.04 + 1.9608) =
    // 2.0004.
    return 0.5f * (q * r + 1.0f / r);
}

// v over its length; a zero vector stays zero. w 0.
cVector SkelUnit(const cVector& v) {
    const float length = SkelLength(v);
    return length == 0.0f ? cVector(0.0f, 0.0f, 0.0f, 0.0f) : cVector(v.x / length, v.y / length, v.z / length);
}

// Sets w to 0, so that a position read from a translation row (w 1) can be used as a plain vector.
cVector SkelRow(const cVector& r) {
    return cVector(r.x, r.y, r.z, 0.0f);
}

// Rows of m expressed in the frame (their dot products with its three rows), w 0; translation zero.
cMatrix SkelInFrame(const cMatrix& m, const cVector& f0, const cVector& f1, const cVector& f2) {
    cMatrix out;
    const cVector* rows[3] = {&m.xa, &m.ya, &m.za};
    cVector* outs[3] = {&out.xa, &out.ya, &out.za};
    for (int i = 0; i < 3; ++i) {
        *outs[i] = cVector(rows[i]->Dot(f0), rows[i]->Dot(f1), rows[i]->Dot(f2), 0.0f);
    }
    out.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

cMatrix SkelFrame(const cVector& r0, const cVector& r1, const cVector& r2) {
    cMatrix m;
    m.xa = SkelRow(r0);
    m.ya = SkelRow(r1);
    m.za = SkelRow(r2);
    m.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}

void SkelScaleTranslation(cMatrix& m, float scale) {
    m.wa = cVector(m.wa.x * scale, m.wa.y * scale, m.wa.z * scale, 1.0f);
}

}  // namespace

// Dot products with the parent's rows multiply by its transpose, which is the inverse only for
// orthonormal rows. With a parent at (10, 0, 0) whose x row is (0, 1, 0), a bone at (10, 3, 0) has
// d = (0, 3, 0) and so a local x of 3.
cMatrix SkeletonLocalFromModel(const cMatrix& m, const cMatrix& parent) {
    cMatrix local;
    const cVector* rows[3] = {&m.xa, &m.ya, &m.za};
    cVector* outs[3] = {&local.xa, &local.ya, &local.za};
    for (int i = 0; i < 3; ++i) {
        *outs[i] = cVector(rows[i]->Dot(parent.xa), rows[i]->Dot(parent.ya), rows[i]->Dot(parent.za), 0.0f);
    }
    const cVector d = m.wa - parent.wa;
    local.wa = cVector(d.Dot(parent.xa), d.Dot(parent.ya), d.Dot(parent.za), 1.0f);
    return local;
}

// ---- SkeletonHierarchy ----

void SkeletonHierarchy::AddParentIndex(short parent) {
    if (m_NumBones >= kSkeletonMaxBones) {
        return;
    }
    m_ParentIndex[m_NumBones] = parent;
    m_BoneInfo[m_NumBones] = HierarchyBone{};
    ++m_NumBones;
}

// Call it after the last AddParentIndex: until then the order table is empty, and
// ReevaluateAllBones and the descendant walks find nothing to do.
void SkeletonHierarchy::AllParentIndicesAdded() {
    if (m_NumBones > 0) {
        (void)AddMeAndAllChildren(0, 0, 0);
    }
}

// Writes the bone, then the whole subtree of each child, and returns the next free position. With
// 1 and 2 under 0, and 3 under 1, the order becomes 0, 1, 3, 2 with depths 0, 1, 2, 1.
unsigned char SkeletonHierarchy::AddMeAndAllChildren(unsigned char writePos, unsigned char depth, unsigned char bone) {
    // A full table ends the recursion, whatever the parent data says.
    if (writePos >= kSkeletonMaxBones) {
        return writePos;
    }
    m_BoneInfo[writePos] = {bone, depth};
    ++writePos;
    for (int i = 0; i < m_NumBones; ++i) {
        // A bone that names itself as parent is a root (GetParent), never its own child.
        if (GetParent(i) == bone) {
            writePos =
                AddMeAndAllChildren(writePos, static_cast<unsigned char>(depth + 1), static_cast<unsigned char>(i));
        }
    }
    return writePos;
}

int SkeletonHierarchy::GetParent(int bone) const {
    if (bone < 0 || bone >= m_NumBones) {
        return -1;
    }
    const int parent = m_ParentIndex[bone];
    return parent < 0 || parent >= m_NumBones || parent == bone ? -1 : parent;
}

// ---- Skeleton ----

Skeleton::Skeleton(cMatrix* modelBones, const cMatrix* localBones, long firstLocalBone,
                   const SkeletonHierarchy& hierarchy, AccuracyOption accuracy, float scale)
    : m_ModelBoneArray(modelBones), m_FastMatrices(accuracy == kFast), m_Hierarchy(hierarchy) {
    // localBones[0] belongs to firstLocalBone: with 8 bones and firstLocalBone 5, entries 0 to 2
    // go to bones 5 to 7. The dirty bit has their model matrices rebuilt from the local ones.
    if (localBones != nullptr && firstLocalBone >= 0) {
        for (long bone = firstLocalBone; bone < GetNumBones(); ++bone) {
            m_LocalBoneArray[bone] = localBones[bone - firstLocalBone];
            MarkDirty(bone);
        }
    }
    InitialiseBonesAndScale(scale);
}

void Skeleton::InitialiseBonesAndScale(float scale) {
    const int n = GetNumBones();
    if (n == 0) {
        return;
    }
    if (std::fabs(1.0f - scale) >= 0.001f) {
        for (int bone = 0; bone < n; ++bone) {
            // Each bone is scaled in one form, local when dirty and model when clean. For the
            // bones after 0 the other form is derived from it and picks the scale up that way.
            SkelScaleTranslation(IsDirty(bone) ? m_LocalBoneArray[bone] : m_ModelBoneArray[bone], scale);
        }
    }
    m_LocalBoneArray[0] = m_ModelBoneArray[0];
    for (int bone = 1; bone < n; ++bone) {
        if (IsDirty(bone)) {
            continue;
        }
        const int parent = m_Hierarchy.GetParent(bone);
        if (parent < 0) {
            m_LocalBoneArray[bone] = m_ModelBoneArray[bone];
        } else {
            // The parent may be one of the dirty bones, and its model matrix has to be current
            // before a child is expressed relative to it.
            ReevaluateBone(parent);
            m_LocalBoneArray[bone] = SkeletonLocalFromModel(m_ModelBoneArray[bone], m_ModelBoneArray[parent]);
        }
    }
}

// The local matrices keep their translations, so when a scale is applied this has to be the last
// step: a bone rebuilt afterwards would add an unscaled offset to a scaled parent.
void Skeleton::FinaliseAndScale(float scale) {
    ReevaluateAllBones();
    if (std::fabs(1.0f - scale) >= 0.001f) {
        for (int bone = 0; bone < GetNumBones(); ++bone) {
            SkelScaleTranslation(m_ModelBoneArray[bone], scale);
        }
    }
}

// The parent's model matrix must be current already; both callers see to that by working from
// parents to children.
void Skeleton::ModelFromLocal(long bone) {
    const int parent = m_Hierarchy.GetParent(static_cast<int>(bone));
    cMatrix& model = m_ModelBoneArray[bone];
    if (parent < 0) {
        model = m_LocalBoneArray[bone];
    } else {
        model.Mul(m_LocalBoneArray[bone], m_ModelBoneArray[parent]);
        // Rounding builds up along a chain, and SkeletonLocalFromModel needs an orthonormal
        // parent.
        model.Normalise();
    }
    MarkClean(bone);
}

// Parents precede their children in the order, so one pass is enough. A bone that bone 0 does not
// reach has no entry and is left as it is.
void Skeleton::ReevaluateAllBones() {
    for (int position = 0; position < kSkeletonMaxBones; ++position) {
        const HierarchyBone& entry = m_Hierarchy.GetOrderEntry(position);
        if (entry.m_OriginalArrayIndex != HierarchyBone::kEmpty && IsBone(entry.m_OriginalArrayIndex) &&
            IsDirty(entry.m_OriginalArrayIndex)) {
            ModelFromLocal(entry.m_OriginalArrayIndex);
        }
    }
}

// Collects dirty bones upwards from this one, then rebuilds them from the top down. The walk may
// stop at the first clean ancestor because the setters mark descendants along with the bone. With
// 0 clean and the chain 1, 2, 3 dirty, a request for 3 collects 3, 2, 1 and rebuilds 1, 2, 3.
void Skeleton::ReevaluateBone(long bone) {
    if (!IsBone(bone) || !IsDirty(bone)) {
        return;
    }
    long chain[kSkeletonMaxBones];
    int count = 0;
    // Parents never repeat a bone (GetParent), so the walk ends within the table.
    for (long b = bone; b >= 0 && IsDirty(b) && count < kSkeletonMaxBones;
         b = m_Hierarchy.GetParent(static_cast<int>(b))) {
        chain[count++] = b;
    }
    while (count > 0) {
        ModelFromLocal(chain[--count]);
    }
}

// The index must be a valid bone. Writing through the returned reference updates neither the local
// matrix nor the children; SetBoneModelSpace does that.
cMatrix& Skeleton::GetBoneModelSpace(long bone) {
    ReevaluateBone(bone);
    return m_ModelBoneArray[bone];
}

// The marks are set before the caller writes. Finish the change before reading this bone or one
// below it in model space, since such a read clears the bits and a later write would go unnoticed.
cMatrix& Skeleton::AccessBoneLocalSpace(long bone) {
    MarkDirty(bone);
    FlagAllChildrenAsInvalid(bone);
    return m_LocalBoneArray[bone];
}

void Skeleton::SetBoneLocalSpace(long bone, const cMatrix& m) {
    if (!IsBone(bone)) {
        return;
    }
    m_LocalBoneArray[bone] = m;
    MarkDirty(bone);
    FlagAllChildrenAsInvalid(bone);
}

// The table maps positions to bones, not the other way, hence the search. A result of -1 makes
// ForEachDescendant visit nothing.
int Skeleton::OrderPosition(long bone) const {
    for (int position = 0; position < kSkeletonMaxBones; ++position) {
        const HierarchyBone& entry = m_Hierarchy.GetOrderEntry(position);
        if (entry.m_OriginalArrayIndex != HierarchyBone::kEmpty && entry.m_OriginalArrayIndex == bone) {
            return position;
        }
    }
    return -1;
}

template <class Visit>
void Skeleton::ForEachDescendant(long bone, Visit visit) const {
    const int at = OrderPosition(bone);
    if (at < 0) {
        return;
    }
    // The order is depth first, so a bone's descendants follow it until a bone no deeper than it.
    const int depth = m_Hierarchy.GetOrderEntry(at).m_Depth;
    // In the order 0, 1, 3, 2 with depths 0, 1, 2, 1, a walk from bone 1 visits 3 and stops at 2,
    // which is back at depth 1.
    for (int position = at + 1; position < kSkeletonMaxBones; ++position) {
        const HierarchyBone& entry = m_Hierarchy.GetOrderEntry(position);
        if (entry.m_OriginalArrayIndex == HierarchyBone::kEmpty || entry.m_Depth <= depth) {
            break;
        }
        visit(static_cast<long>(entry.m_OriginalArrayIndex), entry.m_Depth == depth + 1);
    }
}

void Skeleton::FlagAllChildrenAsInvalid(long bone) {
    ForEachDescendant(bone, [this](long child, bool) { MarkDirty(child); });
}

// For a bone that moved while its children stayed: their local matrices are derived again from
// model matrices, which must be current. Grandchildren need nothing, since neither their own model
// matrix nor their parent's has changed.
void Skeleton::ReEvaluateAllChildLocalMatrices(long bone) {
    ForEachDescendant(bone, [this, bone](long child, bool direct) {
        if (direct) {
            m_LocalBoneArray[child] = SkeletonLocalFromModel(m_ModelBoneArray[child], m_ModelBoneArray[bone]);
        }
    });
}

void Skeleton::ReEvaluateParentAndChildModelSpaceBones(long bone) {
    ReevaluateBone(bone);
    ForEachDescendant(bone, [this](long child, bool direct) {
        if (direct) {
            ReevaluateBone(child);
        }
    });
}

void Skeleton::SetBoneModelSpace(long boneIndex, const cMatrix& newMatrix, bool propagate) {
    if (!IsBone(boneIndex)) {
        return;
    }
    if (!propagate) {
        // The children have to be evaluated while the old matrix is still in place; a child left
        // dirty would later be rebuilt under the new one and move.
        ReEvaluateParentAndChildModelSpaceBones(boneIndex);
    }
    cMatrix& model = m_ModelBoneArray[boneIndex];
    model = newMatrix;
    // Corrects row lengths, not the angles between rows, so the caller must pass perpendicular
    // rows. A row 1.001 long has a squared length of 1.002 and is rescaled; one 1.0004 long gives
    // 1.0008 and stays.
    for (cVector* row : {&model.xa, &model.ya, &model.za}) {
        if (std::fabs(row->SquaredLength() - 1.0f) >= 0.001f) {
            *row = SkelUnit(*row);
        }
    }
    const int parent = m_Hierarchy.GetParent(static_cast<int>(boneIndex));
    m_LocalBoneArray[boneIndex] = parent < 0 ? model : SkeletonLocalFromModel(model, GetBoneModelSpace(parent));
    MarkClean(boneIndex);
    if (propagate) {
        FlagAllChildrenAsInvalid(boneIndex);
    } else {
        ReEvaluateAllChildLocalMatrices(boneIndex);
    }
}

// Solves the triangle of the three joints for a new distance between its ends, then turns the
// fixed and unknown bones from their old directions to the new ones.
bool Skeleton::TwoBoneIK(const SkeletonIKSetup& setup) {
    const long fixed = setup.m_FixedBoneIndex;
    const long unknown = setup.m_UnknownBoneIndex;
    const long placed = setup.m_PlacedBoneIndex;
    if (!IsBone(fixed) || !IsBone(unknown) || !IsBone(placed)) {
        return false;
    }
    const cVector a = SkelRow(GetBoneModelSpace(fixed).wa);
    const cVector b = SkelRow(GetBoneModelSpace(unknown).wa);
    const cVector c = SkelRow(GetBoneModelSpace(placed).wa);
    const cVector ab = b - a;
    const cVector bc = c - b;
    // With the placed bone at x = 2, a target at x = 6 and a gain of 0.5, the chain aims for x =
    // 4.
    const cVector targetPos = c + (setup.m_TargetPlacedBonePositionMS - c) * setup.m_Gain;

    const cMatrix& unknownModel = GetBoneModelSpace(unknown);
    const cVector& axis = setup.m_UnknownBendAxisLS;
    const cVector abcNormal = unknownModel.xa * axis.x + unknownModel.ya * axis.y + unknownModel.za * axis.z;

    const cVector toPlaced = targetPos - a;
    float d = SkelLength(toPlaced);
    const float abLength = SkelLength(ab);
    const float bcLength = SkelLength(bc);
    const float totalSystemLength = abLength + bcLength;
    const cVector along = SkelUnit(toPlaced);
    // Taking out the part of the bend axis that lies along the target line leaves the normal of
    // the plane in which the new triangle is built.
    const cVector collapsedNormal = SkelUnit(abcNormal - along * abcNormal.Dot(along));
    // Zero-length bones, a target on the fixed bone or a bend axis along the target leave no plane to bend
    // in; solving anyway would collapse the bones' frames, so the pose is left as it is.
    if (abLength == 0.0f || bcLength == 0.0f || d == 0.0f || collapsedNormal.SquaredLength() == 0.0f) {
        return false;
    }
    if (d > totalSystemLength) {
        // Bones of 3 and 2 with a target 9 away and a straightness of 0.99 give d = 4.95, just
        // short of straight, so that the joint keeps a slight bend.
        d = totalSystemLength * setup.m_MaximumStraightness;
    }
    const cVector thirdAxis = collapsedNormal * along;

    const float abSquared = abLength * abLength;
    const float bcSquared = bcLength * bcLength;
    // The law of cosines: x is how far along the target line the joint lies, and hSquared its
    // squared distance from that line. For lengths 3 and 4 and d = 5, x = (25 + 9 - 16) / 10 = 1.8
    // and hSquared = 9 - 3.24 = 5.76, which puts the joint 2.4 off the line.
    const float x = (d * d + abSquared - bcSquared) / (2.0f * d);
    const float hSquared = abSquared - x * x;
    // These values stand when hSquared is not positive: the chain then lies straight along the
    // target line at its full length.
    float gy = 0.0f;
    float gz = abLength;
    float hz = abLength + bcLength;
    if (hSquared > 0.0f) {
        gy = std::sqrt(hSquared);
        gz = x;
        hz = d;
    }
    const cVector outUnknown = a + thirdAxis * gy + along * gz;
    const cVector outPlaced = a + along * hz;

    const cVector oldAb = SkelUnit(ab);
    const cVector oldBc = SkelUnit(bc);
    const cVector e = SkelUnit(outUnknown - a);
    const cVector l = SkelUnit(outPlaced - outUnknown);
    const cMatrix newBoneAB = SkelFrame(collapsedNormal, collapsedNormal * e, e);
    const cMatrix newBoneBC = SkelFrame(collapsedNormal, collapsedNormal * l, l);

    // Both are copied before the first write, because setting the fixed bone marks those below it
    // dirty, and the unknown bone would then be read back already turned.
    const cMatrix fixedMat = GetBoneModelSpace(fixed);
    const cMatrix unknownMat = GetBoneModelSpace(unknown);

    cMatrix newFixedMat;
    // The bone's rows are written in the old frame of bend normal, side and bone direction, then
    // read out in the new one, which keeps the twist about the bone. The old frame uses the bend
    // axis as given, so that axis should be of unit length and perpendicular to the bones.
    newFixedMat.Mul(SkelInFrame(fixedMat, abcNormal, abcNormal * oldAb, oldAb), newBoneAB);
    newFixedMat.wa = cVector(a.x, a.y, a.z, 1.0f);
    SetBoneModelSpace(fixed, newFixedMat, true);

    cMatrix newUnknownMat;
    newUnknownMat.Mul(SkelInFrame(unknownMat, abcNormal, abcNormal * oldBc, oldBc), newBoneBC);
    newUnknownMat.wa = cVector(outUnknown.x, outUnknown.y, outUnknown.z, 1.0f);
    // This comes after the fixed bone, because the new local matrix is derived from the parent's
    // model matrix, which must have its new pose by then.
    SetBoneModelSpace(unknown, newUnknownMat, true);
    // The placed bone follows the unknown one when next evaluated, keeping its local matrix.
    return true;
}
