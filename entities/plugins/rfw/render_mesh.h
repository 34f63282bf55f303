// The game-side mesh handle of the render plug-ins: a rigid, skinned or subordinate model made by the
// render side's mesh service, with the operations the plug-ins use and the shadow settings of its model
// manager. Every operation does nothing on an invalid handle. The render framework's own mesh handles and
// model managers install the service.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"
#include "render/framework/memory/resources.h"

struct ChrCntl_AnimViewInfo_s;

enum class eMeshKind : std::uint8_t { Rigid, Skinned, Subordinate };

// The model managers' shadow types (the rigid manager's numbering; the skinned manager has no projected
// blob, so its projected-geometry type is one lower).
enum eShadowType : std::uint32_t {
    eNOSHADOW = 0,
    eBLOB = 1,
    ePROJECTED = 2,
    eQBLOB = 3,
    eSQUARE = 4,
    eQSQUARE = 5,
    eQPROJECTEDBLOB = 6,
    ePROJECTEDGEOM = 7,
};
inline constexpr std::uint32_t kSkinnedProjectedGeom = 6;

namespace LightSet {
inline constexpr std::uint32_t LIGHTSET_GLOBAL = 0x1;
inline constexpr std::uint32_t LIGHTSET_PEOPLE = 0x2;
inline constexpr std::uint32_t LIGHTSET_CREATURE = 0x4;
inline constexpr std::uint32_t LIGHTSET_PROP = 0x8;
inline constexpr std::uint32_t LIGHTSET_TARGET = 0x10;
}  // namespace LightSet

class iRenderMesh {
public:
    virtual ~iRenderMesh() = default;
    virtual void SetLightingType(std::uint32_t type) = 0;
    [[nodiscard]] virtual std::uint32_t GetLightingType() const = 0;
    virtual void SetWorldFrame(const cMatrix& world) = 0;
    virtual void SetWorldFrameForTeleport(const cMatrix& world) = 0;
    virtual void SetHidden(bool hidden) = 0;
    virtual void SetWorldIndex(std::uint32_t index) = 0;
    virtual void SetShadowReceive(bool receive) = 0;
    virtual void SetRigidAnimation(bool rigid) = 0;
    virtual void SetClipNode(const char* name) = 0;
    virtual void SetLightNode(const char* name) = 0;
    [[nodiscard]] virtual std::uint32_t GetLightSet() const = 0;
    virtual void SetLightSet(std::uint32_t set) = 0;
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    // The model manager's settings for this model.
    virtual void SetShadowType(std::uint32_t type) = 0;
    virtual void SetShadowLocator(const char* channel, const char* variable, const cTime& time) = 0;
    virtual void SetShadowLevel(float level) = 0;
    // The skinned model's bones as an animation drives them; nothing for other kinds.
    [[nodiscard]] virtual std::uint32_t GetNumBones() const { return 0; }
    [[nodiscard]] virtual const char* GetBoneName(std::uint32_t /*bone*/) const { return nullptr; }
    virtual void BindAnimation(std::int32_t /*numBones*/, const char** /*boneNames*/, std::int32_t /*numBlendShapes*/,
                               const char** /*blendShapeNames*/) {}
    virtual void UpdateAnimation(ChrCntl_AnimViewInfo_s* /*view*/, bool /*teleport*/, std::uint32_t /*numBones*/) {}
};

class iRenderMeshService {
public:
    virtual ~iRenderMeshService() = default;
    // Null when the model cannot be made. parent: the skin a subordinate follows.
    virtual iRenderMesh* Create(eMeshKind kind, const ResourceIdentifier& resource, const char* channel,
                                std::int32_t attach, iRenderMesh* parent) = 0;
    virtual void Remove(iRenderMesh* mesh) = 0;
};

class RenderMesh {
public:
    RenderMesh() = default;
    ~RenderMesh() { Remove(); }
    RenderMesh(const RenderMesh&) = delete;
    RenderMesh& operator=(const RenderMesh&) = delete;

    // Replaces the model; nothing without the service.
    void SetResource(eMeshKind kind, const ResourceIdentifier& resource, const char* channel, std::int32_t attach,
                     const RenderMesh* parent = nullptr) {
        Remove();
        if (iRenderMeshService* service = Service<iRenderMeshService>::Get()) {
            mpMesh = service->Create(kind, resource, channel, attach, parent != nullptr ? parent->mpMesh : nullptr);
        }
    }
    void Remove() {
        if (mpMesh != nullptr) {
            if (iRenderMeshService* service = Service<iRenderMeshService>::Get()) {
                service->Remove(mpMesh);
            }
            mpMesh = nullptr;
        }
    }
    [[nodiscard]] bool IsValid() const { return mpMesh != nullptr; }
    [[nodiscard]] bool IsLoaded() const { return mpMesh != nullptr && mpMesh->IsLoaded(); }
    [[nodiscard]] iRenderMesh* operator->() const { return mpMesh; }
    [[nodiscard]] iRenderMesh* Get() const { return mpMesh; }

private:
    iRenderMesh* mpMesh = nullptr;
};
