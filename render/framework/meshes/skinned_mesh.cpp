/*
 * Feeds a skin with bone matrices and blend-shape weights through two channels under one node
 * name. SetResource creates the skin and stores the name, BindAnimation sizes and creates the
 * channels, and UpdateAnimation then writes a pose into them, so the calls must come in that
 * order. The world frame is multiplied into the bones during UpdateAnimation, and setting it alone
 * moves nothing. The subordinate class only creates, queries and hides its own skin, and writes no
 * bones.
 */
#include "render/framework/meshes/skinned_mesh.h"

#include <algorithm>
#include <cstring>

#include "animation/anim_view_info.h"
#include "render/framework/meshes/mesh_time.h"
#include "render/framework/models/model_skin.h"

namespace {

constexpr long kBonesHeader = 128;  // count, padding and origin before the bones

}  // namespace

SkinnedMesh::~SkinnedMesh() {
    RemoveResource();
}

void SkinnedMesh::SetResource(const ResourceIdentifier& id, const char* node) {
    RemoveResource();
    m_pSkin = cModelSkinManager::mSingleton.Create(&id, 0);
    // A null node becomes an empty name. strncpy adds no terminator when the source has 127
    // characters or more, so the last byte is set by hand and longer names are cut.
    std::strncpy(m_NodeName, node != nullptr ? node : "", kNodeChars);
    m_NodeName[kNodeChars] = '\0';
    // The bone reader is the renderer's identity: bound only at BindAnimation, the model would not be
    // built before it, and the animation that binds asks the built model for its bones first.
    cModelSkinManager::SetNode(m_pSkin, m_NodeName, SKINNED_MESH_BONE_ARRAY_NAME, SKINNED_MESH_BLENDSHAPE_ARRAY_NAME,
                               MeshGameTime());
}

void SkinnedMesh::RemoveResource() {
    // Only the skin goes; the channel writers stay until BindAnimation replaces them, so a new
    // resource needs a new BindAnimation before it is animated.
    if (m_pSkin != nullptr) {
        cModelSkinManager::mSingleton.Destroy(m_pSkin);
        m_pSkin = nullptr;
    }
}

void SkinnedMesh::BindAnimation(long numBones, const char** boneNames, long numBlendShapes,
                                const char** blendShapeNames) {
    if (m_pSkin == nullptr) {
        return;
    }
    cModelSkinManager::SetNode(m_pSkin, m_NodeName, SKINNED_MESH_BONE_ARRAY_NAME, SKINNED_MESH_BLENDSHAPE_ARRAY_NAME,
                               MeshGameTime());
    // A count of 128 or more, or one that is negative, takes a full channel.
    m_BoundBones = static_cast<unsigned long>(numBones) >= kMaxBones ? kMaxBones : static_cast<std::uint32_t>(numBones);
    m_Bones.Destroy();
    // Each bone takes 64 bytes after the header: 60 bones need 64 * 60 + 128 = 3968 bytes, and the
    // full 128 need 8320.
    m_Bones.Create(m_NodeName, SKINNED_MESH_BONE_ARRAY_NAME, 64 * static_cast<long>(m_BoundBones) + kBonesHeader, true);
    m_BlendShapes.Destroy();
    m_BlendShapes.Create(m_NodeName, SKINNED_MESH_BLENDSHAPE_ARRAY_NAME, sizeof(cSkinBlendShapes), false);
    m_BlendShapes.DefineArray(SKINNED_MESH_BLENDSHAPE_ELEMENT_NAME, numBlendShapes, blendShapeNames);
    m_Bones.DefineArray(SKINNED_MESH_BONE_ELEMENT_NAME, numBones, boneNames);
}

void SkinnedMesh::UpdateAnimation(ChrCntl_AnimViewInfo_s* info, bool teleport, unsigned long numBones) {
    if (m_pSkin == nullptr || info == nullptr) {
        return;
    }
    // Limits the write to the bones the channel was sized for; a mesh that was never bound has 0
    // and writes none.
    const auto count = static_cast<std::uint32_t>(std::min<unsigned long>(numBones, m_BoundBones));
    // A teleport writes the same pose in two consecutive updates, so the earlier of the two does
    // not hold the old position.
    for (int pass = teleport ? 2 : 1; pass > 0; --pass) {
        cSkinBones* first = nullptr;
        cSkinBones* second = nullptr;
        m_Bones.UpdateGetPtrs(first, second);
        // No buffer to write this time, so the pass is skipped; the blend-shape weights below are
        // still sent.
        if (first == nullptr) {
            continue;
        }
        first->mCount = count;
        first->mOrigin = m_WorldFrame;
        for (std::uint32_t i = 0; i < count && info->boneMatrices != nullptr; ++i) {
            first->mBones[i].Mul(info->boneMatrices[i], m_WorldFrame);
        }
        // When the writer hands out a second buffer, it must receive the same count, origin and
        // bones as the first.
        if (second != nullptr) {
            second->mCount = count;
            second->mOrigin = m_WorldFrame;
            std::copy(first->mBones, first->mBones + count, second->mBones);
        }
    }
    const ChrCntl_ChrInfo_s* character = info->character;
    // Records with an older version are treated as having no blend shapes, and their count field
    // is not read.
    const std::int32_t shapes = character != nullptr && character->version >= ChrCntl_ChrInfo_s::kBlendShapeVersion
                                    ? character->mNumBlendShapes
                                    : 0;
    info->numBlendShapes = static_cast<std::int16_t>(shapes);
    // Shared by all skinned meshes and kept between calls, so every call has to set the count and
    // the whole weight array before sending it.
    static cSkinBlendShapes value;
    value.mCount = static_cast<std::uint32_t>(shapes);
    if (shapes != 0) {
        // Copies the full weight array whatever the count is: with 3 shapes mCount is 3, yet the
        // source must still be as large as mWeights.
        std::memcpy(value.mWeights, info->aMorphTargetCtrl, sizeof value.mWeights);
    } else {
        // Clears the weights left by the previous call, which may have been for another mesh.
        std::fill(std::begin(value.mWeights), std::end(value.mWeights), 0.0f);
    }
    if (teleport) {
        m_BlendShapes.UpdateForTeleport(value);
    } else {
        m_BlendShapes.Update(value);
    }
}

bool SkinnedMesh::IsLoaded() const {
    // A skin can exist before its model has a header, so IsValid can be true while this is still
    // false.
    return m_pSkin != nullptr && cModelSkinManager::GetpModel(m_pSkin)->Header() != nullptr;
}

std::uint32_t SkinnedMesh::GetNumBones() const {
    return cModelSkinManager::GetNumBones(m_pSkin);
}

const char* SkinnedMesh::GetBoneName(std::uint32_t bone) const {
    return cModelSkinManager::GetBoneName(m_pSkin, bone);
}

void SkinnedMesh::SetLightingType(long type) {
    cModelSkinManager::SetLightingType(m_pSkin, static_cast<std::int32_t>(type));
}
void SkinnedMesh::SetHidden(bool hidden) {
    cModelSkinManager::mSingleton.SetHiddenFlag(m_pSkin, hidden ? 1 : 0);
}
void SkinnedMesh::SetRigidAnimation(bool on) {
    cModelSkinManager::SetRigidAnimationFlag(m_pSkin, on);
}
void SkinnedMesh::SetWorldIndex(long index) {
    cModelSkinManager::SetWorldIndex(m_pSkin, static_cast<std::uint32_t>(index));
}
void SkinnedMesh::SetClipNode(const char* name) {
    // Uses the node name stored by SetResource, which therefore has to run first; the light node
    // works the same way.
    cModelSkinManager::SetClipLocator(m_pSkin, m_NodeName, name, MeshGameTime());
}
void SkinnedMesh::SetLightNode(const char* name) {
    cModelSkinManager::SetLightLocator(m_pSkin, m_NodeName, name, MeshGameTime());
}

void SkinnedMeshSubordinate::SetResource(cModelSkin& parent, const ResourceIdentifier& id, const void* modelName) {
    // Releases the previous skin before creating the next. The parent is only passed on, so this
    // object keeps no link to it.
    RemoveResource();
    m_pSkinSub = cModelSkinManager::mSingleton.CreateSubordinate(&id, &parent, modelName);
}

void SkinnedMeshSubordinate::RemoveResource() {
    if (m_pSkinSub != nullptr) {
        cModelSkinManager::mSingleton.Destroy(m_pSkinSub);
        m_pSkinSub = nullptr;
    }
}

void SkinnedMeshSubordinate::SetHidden(bool hidden) {
    cModelSkinManager::SetHiddenFlag(m_pSkinSub, hidden ? 1 : 0);
}

bool SkinnedMeshSubordinate::IsLoaded() const {
    return m_pSkinSub != nullptr && cModelSkinManager::GetpModel(m_pSkinSub)->Header() != nullptr;
}

std::uint32_t SkinnedMeshSubordinate::GetNumBones() const {
    return cModelSkinManager::GetNumBones(m_pSkinSub);
}

const char* SkinnedMeshSubordinate::GetBoneName(std::uint32_t bone) const {
    return cModelSkinManager::GetBoneName(m_pSkinSub, bone);
}
