// The skinned mesh: a skin whose bones and blend-shape weights are written from the animation's view
// of a character; and the subordinate mesh drawn with a parent skin's skeleton.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "render/framework/memory/resources.h"
#include "render/framework/scubi/scubi_writers.h"

struct ChrCntl_AnimViewInfo_s;
class cModelSkin;
class cModelSkinSubordinate;

inline constexpr const char* SKINNED_MESH_BONE_ARRAY_NAME = "BONESTACK";
inline constexpr const char* SKINNED_MESH_BLENDSHAPE_ARRAY_NAME = "BLENDSHAPES";
inline constexpr const char* SKINNED_MESH_BONE_ELEMENT_NAME = "BONES";
inline constexpr const char* SKINNED_MESH_BLENDSHAPE_ELEMENT_NAME = "WEIGHTS";

class SkinnedMesh {
public:
    static constexpr std::uint32_t kMaxBones = 128;
    static constexpr std::size_t kNodeChars = 127;

    SkinnedMesh() = default;
    ~SkinnedMesh();
    SkinnedMesh(const SkinnedMesh&) = delete;
    SkinnedMesh& operator=(const SkinnedMesh&) = delete;

    void SetResource(const ResourceIdentifier& id, const char* node);
    void RemoveResource();
    // Creates the bones and weights channels of this mesh's node and binds the skin to them.
    void BindAnimation(long numBones, const char** boneNames, long numBlendShapes, const char** blendShapeNames);
    void SetWorldFrame(const cMatrix& m) { m_WorldFrame = m; }
    [[nodiscard]] const cMatrix& GetWorldFrame() const { return m_WorldFrame; }
    // Writes at most the bones the channel was bound for, and never more than 128.
    void UpdateAnimation(ChrCntl_AnimViewInfo_s* info, bool teleport, unsigned long numBones);

    [[nodiscard]] bool IsValid() const { return m_pSkin != nullptr; }
    [[nodiscard]] bool IsLoaded() const;
    [[nodiscard]] std::uint32_t GetNumBones() const;
    // The model's bone name, null out of range or before the model is built.
    [[nodiscard]] const char* GetBoneName(std::uint32_t bone) const;
    void SetLightingType(long type);
    void SetHidden(bool hidden);
    void SetRigidAnimation(bool on);
    void SetWorldIndex(long index);
    void SetClipNode(const char* name);
    void SetLightNode(const char* name);

    [[nodiscard]] cModelSkin* Skin() const { return m_pSkin; }
    [[nodiscard]] const char* NodeName() const { return m_NodeName; }
    [[nodiscard]] const ScubiWriterSkinBones& BonesWriter() const { return m_Bones; }

private:
    cModelSkin* m_pSkin = nullptr;
    cMatrix m_WorldFrame = [] {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }();
    ScubiWriterSkinBones m_Bones;
    ScubiWriterSkinBlendShapes m_BlendShapes;
    char m_NodeName[kNodeChars + 1] = {};
    std::uint32_t m_BoundBones = 0;  // bones the channel holds
};

class SkinnedMeshSubordinate {
public:
    SkinnedMeshSubordinate() = default;
    ~SkinnedMeshSubordinate() { RemoveResource(); }
    SkinnedMeshSubordinate(const SkinnedMeshSubordinate&) = delete;
    SkinnedMeshSubordinate& operator=(const SkinnedMeshSubordinate&) = delete;

    void SetResource(cModelSkin& parent, const ResourceIdentifier& id, const void* modelName);
    void RemoveResource();
    void SetHidden(bool hidden);
    [[nodiscard]] bool IsValid() const { return m_pSkinSub != nullptr; }
    [[nodiscard]] cModelSkinSubordinate* Skin() const { return m_pSkinSub; }
    [[nodiscard]] bool IsLoaded() const;
    [[nodiscard]] std::uint32_t GetNumBones() const;
    [[nodiscard]] const char* GetBoneName(std::uint32_t bone) const;

private:
    cModelSkinSubordinate* m_pSkinSub = nullptr;
};
