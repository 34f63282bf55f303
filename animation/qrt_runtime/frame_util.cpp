/*
 * Works out which frame slots a motion fills and spreads packed transforms over them. The
 * skeleton's mapping table turns bone indices into slots, and a slot is selected when the motion
 * carries it, its bone is animated and the secondary filters accept it. Packed frames hold the
 * selected transforms back to back, so assembling one needs the same filter and evaluated count
 * that the selection produced. With others, transforms would land in the wrong slots.
 */
#include "animation/qrt_runtime/frame_util.h"

#include <algorithm>
#include <cstring>

// Lays pointers over the caller's buffer and copies nothing, so the buffer must outlive the
// result. A null buffer yields null pointers and a count of 0, which
// FrameUtil_AssembleAnimationFrame turns into identity transforms with weights and flags left
// alone.
ChrCntl_PackedFrame ChrCntl_PackedFrameAt(std::uint8_t* bytes, std::int32_t numTransforms) {
    ChrCntl_PackedFrame frame;
    if (bytes == nullptr) {
        return frame;
    }
    frame.header = reinterpret_cast<ChrCntl_PackedFrameHeader*>(bytes);
    frame.transform = reinterpret_cast<ChrCntl_PackedTransform*>(bytes + sizeof(ChrCntl_PackedFrameHeader));
    frame.numTransforms = numTransforms;
    return frame;
}

const QV::QRT::Skeleton* ChrCntl_AnimView_Skeleton(const ChrCntl_AnimViewInfo_s* view) {
    if (view == nullptr || view->character == nullptr) {
        return nullptr;
    }
    const auto& skeletons = view->character->skeletons;
    if (view->skeletonIndex < 0 || static_cast<std::size_t>(view->skeletonIndex) >= skeletons.size()) {
        return nullptr;
    }
    return &skeletons[static_cast<std::size_t>(view->skeletonIndex)];
}

std::int32_t ChrCntl_AnimView_FrameBoneCount(const ChrCntl_AnimViewInfo_s* view) {
    const QV::QRT::Skeleton* skeleton = ChrCntl_AnimView_Skeleton(view);
    if (skeleton == nullptr || view->modelIndex < 0 ||
        static_cast<std::size_t>(view->modelIndex) >= skeleton->mappingTables.size()) {
        return 0;
    }
    const auto& table = skeleton->mappingTables[static_cast<std::size_t>(view->modelIndex)];
    // The entry just past the last bone's holds the slot count rather than a slot: with 40 bones
    // it is table[40], so the table needs at least numBones + 1 entries.
    if (skeleton->numBones < 0 || static_cast<std::size_t>(skeleton->numBones) >= table.size()) {
        return 0;
    }
    return std::clamp(table[static_cast<std::size_t>(skeleton->numBones)], 0, kChrCntlFrameSlots);
}

namespace QV::QRT {

void FrameUtil_CombineSkeletonFilters(std::int32_t& numEvaluatedBones, std::int32_t& numExtractedBones,
                                      std::uint8_t* targetFlags, SkeletonFilter* targetFilter,
                                      const Skeleton* currentSkeleton, const SkeletonFilter* primaryFilter,
                                      const SkeletonFilter* const* secondaryFilters, std::int32_t numSecondaryFilters,
                                      const ChrCntl_AnimViewInfo_s* view) {
    numEvaluatedBones = 0;
    numExtractedBones = 0;
    if (targetFilter == nullptr || targetFlags == nullptr || currentSkeleton == nullptr || primaryFilter == nullptr ||
        view == nullptr) {
        return;
    }
    targetFilter->DisconnectAll();
    std::int32_t considered = std::min({targetFilter->BoneCount(), currentSkeleton->numBones,
                                        primaryFilter->BoneCount(),
                                        static_cast<std::int32_t>(currentSkeleton->bones.size())});
    // A null secondary filter brings the number of bones considered down to 0, so nothing is
    // selected and the loop below never calls Has through that null pointer.
    for (std::int32_t s = 0; s < numSecondaryFilters; ++s) {
        considered = std::min(considered, secondaryFilters[s] != nullptr ? secondaryFilters[s]->BoneCount() : 0);
    }
    // Positions the motion does not carry are cleared too, so that no earlier motion's flags linger.
    const std::int32_t flagged = std::min(primaryFilter->BoneCount(), kChrCntlFrameSlots);
    for (std::int32_t p = 0; p < flagged; ++p) {
        targetFlags[p] = primaryFilter->Has(p) ? 1 : 0;
    }
    // Without a mapping table the flags still tell what the motion carries, but the target filter
    // stays empty and both counts stay 0.
    if (view->modelIndex < 0 || static_cast<std::size_t>(view->modelIndex) >= currentSkeleton->mappingTables.size()) {
        return;
    }
    const auto& mapping = currentSkeleton->mappingTables[static_cast<std::size_t>(view->modelIndex)];
    considered = std::min(considered, static_cast<std::int32_t>(mapping.size()));
    for (std::int32_t j = 0; j < considered; ++j) {
        const std::int32_t b = mapping[static_cast<std::size_t>(j)];
        if (b < 0 || b >= kChrCntlFrameSlots) {
            continue;  // the character's reader refuses such tables; nothing here writes outside the flags
        }
        targetFlags[b] = 0;
        if (!primaryFilter->Has(b)) {
            continue;
        }
        bool everySecondary = true;
        for (std::int32_t s = 0; s < numSecondaryFilters && everySecondary; ++s) {
            everySecondary = secondaryFilters[s]->Has(b);
        }
        if (currentSkeleton->bones[static_cast<std::size_t>(j)].bindType == Bone::kBindAnimated && everySecondary) {
            targetFlags[b] = 3;
            targetFilter->Set(b);
            // One past the slot selected last, whereas the other output counts selections: slots
            // 0, 2 and 5, met in that order, give 6 evaluated and 3 extracted.
            numEvaluatedBones = b + 1;
            ++numExtractedBones;
        } else {
            targetFlags[b] = 1;
        }
    }
}

void FrameUtil_AssembleAnimationFrame(ChrCntl_AnimFrame* target, const ChrCntl_PackedFrame* packed,
                                      const SkeletonFilter* filter, std::int32_t numEvaluatedBones,
                                      std::int32_t numBlendShapes) {
    if (target == nullptr) {
        return;
    }
    const std::int32_t slots =
        std::clamp(filter != nullptr ? filter->BoneCount() : numEvaluatedBones, 0, kChrCntlFrameSlots);
    const ChrCntl_Transform identity = ChrCntl_IdentityTransform();
    // k steps through the packed transforms and advances only on carried slots. With slots 0 and 2
    // selected and 3 evaluated, packed 0 goes to slot 0, slot 1 becomes identity and packed 1 goes
    // to slot 2. Slots beyond the clamped count keep their old contents.
    std::int32_t k = 0;
    for (std::int32_t slot = 0; slot < slots; ++slot) {
        const bool carried = slot < numEvaluatedBones && (filter == nullptr || filter->Has(slot));
        if (carried && packed != nullptr && k < packed->numTransforms) {
            const ChrCntl_PackedTransform& from = packed->transform[k++];
            ChrCntl_Transform& to = target->transform[slot];
            to.rotation = cQuat(from.rotation[0], from.rotation[1], from.rotation[2], from.rotation[3]);
            to.translation = cVector(from.translation[0], from.translation[1], from.translation[2], from.translation[3]);
        } else {
            target->transform[slot] = identity;
        }
    }
    if (packed != nullptr && packed->header != nullptr) {
        // The clamp keeps the copy inside the header's weight array and stops a negative count
        // from becoming a huge unsigned size.
        const std::int32_t weights = std::clamp(numBlendShapes, 0, kChrCntlMaxBlendShapes);
        std::memcpy(target->blendShapeWeight, packed->header->blendShapeWeight, sizeof(float) * weights);
        target->flags = packed->header->flags;
    }
}

}  // namespace QV::QRT
