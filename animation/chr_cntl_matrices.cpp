// Bone matrices down the skeleton from a calculated frame, with the view's bone modifiers, the bone taken
// out as the world bone, delta-bound helpers; locator matrices.
#include <algorithm>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_frame.h"
#include "animation/qrt_runtime/anim_trace.h"
#include "foundation/maths/float_quat.h"

namespace {

// While this bit is set in the view's flags, ChrCntl_Locator_GetMatrix leaves the bone matrices
// unread and places locators on identity.
constexpr std::uint32_t kMatricesFramePending = 0x8;
constexpr std::int32_t kBindFixed = 2;
constexpr std::int32_t kBindDelta = 3;

// Vectors are rows here: the translation sits in wa and a child is composed as local * parent, so
// reversing a product changes its meaning. Quat_ToMatrix34 fills rows of four floats, of which the
// first three are used, and the translation's own w is replaced by 1.
cMatrix LocalMatrix(const cQuat& rotation, const cVector& translation) {
    const float q[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    float rows[12];
    Quat_ToMatrix34(q, rows);
    cMatrix m;
    m.xa = cVector(rows[0], rows[1], rows[2], 0.0f);
    m.ya = cVector(rows[4], rows[5], rows[6], 0.0f);
    m.za = cVector(rows[8], rows[9], rows[10], 0.0f);
    m.wa = cVector(translation.x, translation.y, translation.z, 1.0f);
    return m;
}

cMatrix LocalMatrix(const ChrCntl_Transform& t) {
    return LocalMatrix(t.rotation, t.translation);
}

// An index outside the character's binding table gives the identity transform, so an unbound bone
// simply follows its parent or source.
ChrCntl_Transform Binding(const ChrCntl_ChrInfo_s& character, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < character.skeletonBindings.size()
               ? character.skeletonBindings[static_cast<std::size_t>(index)]
               : ChrCntl_IdentityTransform();
}

// Walks the skeleton once: the key of each bone by its binding, its parent's matrix (a parent after its
// child, or outside the skeleton, counts as the root) and the modifiers matched in list order.
class MatrixBuild {
public:
    // The object keeps references to the view, skeleton and frame and is meant to live for a
    // single Run. The smaller of the two bone counts bounds the walk, so neither array is overrun.
    // The view's scale enters through mRoot and reaches descendants by the parent products.
    MatrixBuild(ChrCntl_AnimViewInfo_s& view, const QV::QRT::Skeleton& skeleton, ChrCntl_AnimFrameRef& frame)
        : mView(view), mSkeleton(skeleton), mMap(QV::QRT::View_Mapping(&view, skeleton)), mFrame(frame) {
        mRoot.BuildScale(view.uniformScale);
        mBones = static_cast<std::int32_t>(std::min(view.bones.size(), skeleton.bones.size()));
    }

    void Run() {
        // The world bone is taken out only when no modifier is registered; a disabled one still
        // counts in numBoneMods and keeps the bone in.
        const std::int32_t world = mView.numBoneMods == 0 ? WorldBone() : -1;
        for (std::int32_t i = 0; i < mBones; ++i) {
            Bone(i);
            // This must happen right after the bone is built and before the bones that follow, so
            // that its children are composed on identity. With a chain 0, 1, 2 and world bone 1,
            // m_WorldTransform receives local1 * local0 * root, bones 0 and 1 become identity and
            // bone 2 ends as just its local matrix.
            if (i == world) {
                TakeOutWorldBone(world);
            }
        }
        // Delta-bound bones wait for a second pass because their source may have a higher index
        // and has no matrix until the first pass is over. One whose source index is out of range
        // keeps its first-pass matrix, which came from an identity key.
        for (std::int32_t i = 0; mDeltas && i < mBones; ++i) {
            const QV::QRT::Bone& bone = mSkeleton.bones[static_cast<std::size_t>(i)];
            if (bone.bindType == kBindDelta && bone.bindSourceIdx >= 0 && bone.bindSourceIdx < mBones) {
                M(i) = LocalMatrix(Binding(*mView.character, bone.bindTableIdx)) * M(bone.bindSourceIdx);
            }
        }
    }

private:
    cMatrix& M(std::int32_t i) { return mView.bones[static_cast<std::size_t>(i)]; }
    // Frame slots, modifiers and m_WorldBone use model bone indices, while the matrices and
    // parents use skeleton indices. A mapping table must have an entry for every bone walked,
    // since the lookup is not range-checked.
    std::int32_t ModelBone(std::int32_t i) const {
        return mMap != nullptr ? (*mMap)[static_cast<std::size_t>(i)] : i;
    }
    std::int32_t WorldBone() const {
        for (std::int32_t i = 0; mView.m_WorldBone > -1 && i < mBones; ++i) {
            if (ModelBone(i) == mView.m_WorldBone) {
                return i;
            }
        }
        return -1;
    }

    // The bone's key by its binding; held and delta-bound bones leave identity in the frame.
    ChrCntl_Transform Key(const QV::QRT::Bone& bone, std::int32_t m) {
        // A model bone outside the frame's slots gets no slot, so even an animated bone then falls
        // through to the identity key.
        ChrCntl_Transform* slot = m >= 0 && m < kChrCntlFrameSlots ? &mFrame.frame.transform[m] : nullptr;
        if (bone.bindType == QV::QRT::Bone::kBindAnimated && slot != nullptr) {
            return *slot;
        }
        // A fixed bone takes its key from the binding table and leaves its frame slot as it was.
        if (bone.bindType == kBindFixed) {
            return Binding(*mView.character, bone.bindTableIdx);
        }
        // Remembered for Run, which skips the second pass when no delta-bound bone was met.
        mDeltas = mDeltas || bone.bindType == kBindDelta;
        if (slot != nullptr) {
            *slot = ChrCntl_IdentityTransform();
        }
        return ChrCntl_IdentityTransform();
    }

    void Bone(std::int32_t i) {
        const QV::QRT::Bone& bone = mSkeleton.bones[static_cast<std::size_t>(i)];
        const std::int32_t m = ModelBone(i);
        const ChrCntl_Transform key = Key(bone, m);
        // Requiring the parent's index to be lower guarantees that its matrix is already finished
        // and is never the one being written.
        const cMatrix& parent = bone.parent >= 0 && bone.parent < i ? M(bone.parent) : mRoot;
        // mMod is a cursor into the sorted modifier list and moves only on a match. With modifiers
        // on model bones 4 and 9 it waits at the first until the walk reaches 4, then waits for 9,
        // so the list order has to agree with the order in which the walk meets those bones.
        const bool listed = mMod < mView.numBoneMods && mView.boneMods[mMod].boneIndex == m;
        const ChrCntl_BoneMod_s* mod =
            listed && (mView.boneMods[mMod].flags & ChrCntl_BoneMod_s::kEnabled) != 0 ? &mView.boneMods[mMod] : nullptr;
        if (mod == nullptr || mod->transform == nullptr) {
            M(i) = LocalMatrix(key) * parent;
        } else if ((mod->flags & ChrCntl_BoneMod_s::kPost) != 0) {
            Post(M(i), *mod, LocalMatrix(key) * parent);
        } else {
            Pre(M(i), *mod, key, parent);
        }
        // A disabled modifier, or one without a transform, is stepped over as well; otherwise the
        // cursor would stay on it and the later ones would not match.
        if (listed) {
            ++mMod;
        }
    }

    // A post-modifier acts in the bone's own frame.
    static void Post(cMatrix& out, const ChrCntl_BoneMod_s& mod, const cMatrix& plain) {
        out = plain;
        if (mod.preModMatrix != nullptr) {
            *mod.preModMatrix = plain;
        }
        const ChrCntl_Transform& t = *mod.transform;
        // Multiplying on the left applies the rotation before the bone's own matrix, and a
        // translation given with it runs along the bone's axes.
        if ((mod.flags & ChrCntl_BoneMod_s::kRotation) != 0) {
            const bool moves = (mod.flags & ChrCntl_BoneMod_s::kTranslation) != 0;
            out = LocalMatrix(t.rotation, moves ? t.translation : cVector(0.0f, 0.0f, 0.0f, 1.0f)) * plain;
        } else if ((mod.flags & ChrCntl_BoneMod_s::kTranslation) != 0) {
            // Without a rotation the translation is added directly to the position, so (0, 1, 0)
            // raises y by 1 however the bone is turned.
            out.wa = cVector(out.wa.x + t.translation.x, out.wa.y + t.translation.y, out.wa.z + t.translation.z,
                             out.wa.w);
        }
    }

    // A pre-modifier replaces the local transform; its translation is measured along the parent's axes,
    // not offset by the parent's position.
    static void Pre(cMatrix& out, const ChrCntl_BoneMod_s& mod, const ChrCntl_Transform& key, const cMatrix& parent) {
        if (mod.preModMatrix != nullptr) {
            *mod.preModMatrix = LocalMatrix(key) * parent;
        }
        const ChrCntl_Transform& t = *mod.transform;
        const bool rotates = (mod.flags & ChrCntl_BoneMod_s::kRotation) != 0;
        const bool moves = (mod.flags & ChrCntl_BoneMod_s::kTranslation) != 0;
        cMatrix q = parent;
        // Clearing the position in a copy leaves the real parent matrix untouched. With an
        // unrotated, unscaled parent at (0, 5, 0), a modifier translation of (1, 2, 0) puts the
        // bone at (1, 2, 0), not (1, 7, 0).
        if (moves) {
            q.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
        }
        out = LocalMatrix(rotates ? t.rotation : key.rotation, moves ? t.translation : key.translation) * q;
    }

    // The world bone's motion leaves the skeleton: its matrix and its ancestors' become identity.
    void TakeOutWorldBone(std::int32_t w) {
        // The matrix has to be saved before the loop, whose first step overwrites it.
        mView.m_WorldTransform = M(w);
        for (std::int32_t b = w, steps = 0; b >= 0 && b < mBones && steps <= mBones; ++steps) {
            M(b).BuildIdentity();
            const std::int32_t parent = mSkeleton.bones[static_cast<std::size_t>(b)].parent;
            // A parent that does not precede its child ends the climb, the same rule Bone uses to
            // treat it as the root, so the index falls at each step and the loop terminates.
            b = parent < b ? parent : -1;
        }
    }

    ChrCntl_AnimViewInfo_s& mView;
    const QV::QRT::Skeleton& mSkeleton;
    const std::vector<std::int32_t>* mMap;
    ChrCntl_AnimFrameRef& mFrame;
    cMatrix mRoot;
    std::int32_t mBones = 0;
    std::int32_t mMod = 0;
    bool mDeltas = false;
};

// MatrixBuild's cursor relies on this order, so each change to the list's membership must be
// followed by a sort. Being stable, it leaves modifiers of the same bone in their array order.
void SortBoneMods(ChrCntl_AnimViewInfo_s* view) {
    std::stable_sort(view->boneMods, view->boneMods + view->numBoneMods,
                     [](const ChrCntl_BoneMod_s& a, const ChrCntl_BoneMod_s& b) { return a.boneIndex < b.boneIndex; });
}

const ChrCntl_LocatorHeader_s* LocatorsOf(const ChrCntl_AnimViewInfo_s* view) {
    if (view == nullptr || view->character == nullptr || view->modelIndex < 0 ||
        static_cast<std::size_t>(view->modelIndex) >= view->character->locatorTable.size()) {
        return nullptr;
    }
    return &view->character->locatorTable[static_cast<std::size_t>(view->modelIndex)];
}

}  // namespace

void ChrCntl_BuildMatrices_BuildAnimationFrameMatrices(ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimFrameRef* frame) {
    const QV::QRT::Skeleton* skeleton = QV::QRT::View_Skeleton(view);
    if (skeleton == nullptr || frame == nullptr) {
        return;
    }
    MatrixBuild(*view, *skeleton, *frame).Run();
    // The clamp keeps a negative or oversized count from running the copy past the weight arrays.
    const std::int32_t shapes = std::clamp<std::int32_t>(view->numBlendShapes, 0, kChrCntlMaxBlendShapes);
    std::copy_n(frame->frame.blendShapeWeight, shapes, view->aMorphTargetCtrl);
    // The raw pointer is refreshed on each build because a vector may move its storage when it is
    // resized.
    view->boneMatrices = view->bones.data();
}

// The list stores the two pointers, not copies: the transform is read and preModMatrix written at
// each build, so both must stay valid until the modifier is unregistered. A new modifier starts
// enabled whatever flags are passed.
void ChrCntl_BoneMod_Register(ChrCntl_AnimViewInfo_s* view, const ChrCntl_Transform* transform, cMatrix* preModMatrix,
                              std::int32_t boneIndex, std::uint16_t flags) {
    if (view == nullptr || view->numBoneMods >= ChrCntl_AnimViewInfo_s::kMaxBoneMods) {
        return;
    }
    view->boneMods[view->numBoneMods++] = {transform, preModMatrix, static_cast<std::int16_t>(boneIndex),
                                           static_cast<std::uint16_t>(flags | ChrCntl_BoneMod_s::kEnabled)};
    SortBoneMods(view);
}

// The entry is found by the address of its transform, not its contents, and only the first match
// goes. The last entry fills the gap, which can break the bone order, hence the sort.
void ChrCntl_BoneMod_Unregister(ChrCntl_AnimViewInfo_s* view, const ChrCntl_Transform* transform) {
    if (view == nullptr) {
        return;
    }
    ChrCntl_BoneMod_s* end = view->boneMods + view->numBoneMods;
    ChrCntl_BoneMod_s* found =
        std::find_if(view->boneMods, end, [transform](const ChrCntl_BoneMod_s& m) { return m.transform == transform; });
    if (found == end) {
        return;
    }
    *found = *(end - 1);
    --view->numBoneMods;
    SortBoneMods(view);
}

// Disabling keeps the entry in the list with its pointers, so it can be switched back on without
// registering again.
void ChrCntl_BoneMod_SetEnable(ChrCntl_AnimViewInfo_s* view, std::int32_t boneIndex, bool enable) {
    if (view == nullptr) {
        return;
    }
    ChrCntl_BoneMod_s* end = view->boneMods + view->numBoneMods;
    ChrCntl_BoneMod_s* found =
        std::find_if(view->boneMods, end, [boneIndex](const ChrCntl_BoneMod_s& m) { return m.boneIndex == boneIndex; });
    if (found != end) {
        found->flags = static_cast<std::uint16_t>(enable ? found->flags | ChrCntl_BoneMod_s::kEnabled
                                                         : found->flags & ~ChrCntl_BoneMod_s::kEnabled);
    }
}

bool ChrCntl_Locator_GetMatrix(const ChrCntl_AnimViewInfo_s* view, std::int32_t index, cMatrix* matrix) {
    const ChrCntl_LocatorHeader_s* header = LocatorsOf(view);
    if (header == nullptr || matrix == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= header->locators.size()) {
        return false;
    }
    const ChrCntl_Locator_s& locator = header->locators[static_cast<std::size_t>(index)];
    cMatrix bone;
    bone.BuildIdentity();
    const bool placed = locator.boneIndex >= 0 && static_cast<std::size_t>(locator.boneIndex) < view->bones.size();
    // When the frame is pending or the bone index is out of range, the locator's own transform is
    // returned on identity, and the call still succeeds.
    if ((view->flags & kMatricesFramePending) == 0 && placed) {
        bone = view->bones[static_cast<std::size_t>(locator.boneIndex)];
    }
    *matrix = LocalMatrix(locator.rotation, locator.translation) * bone;
    if (QV::QRT::AnimTrace_Enabled()) {
        QV::QRT::AnimTrace_LocatorPlaced(locator, index, view->modelIndex);
    }
    return true;
}

// Names are compared only by hash and the first locator with a matching id wins. The index belongs
// to the view's current modelIndex, so it should be looked up again after a model change.
std::int32_t ChrCntl_Locator_IndexFromName(const ChrCntl_AnimViewInfo_s* view, const char* name) {
    const ChrCntl_LocatorHeader_s* header = LocatorsOf(view);
    if (header == nullptr || name == nullptr) {
        return -1;
    }
    const std::uint32_t hash = ChrCntl_HashName(name);
    const auto found = std::find_if(header->locators.begin(), header->locators.end(),
                                    [hash](const ChrCntl_Locator_s& l) { return l.id == hash; });
    return found != header->locators.end() ? static_cast<std::int32_t>(found - header->locators.begin()) : -1;
}
