// Game-side mesh wrappers: each owns one render object and the value-channel writers through which
// the simulation moves it. Simulation code never touches the render object after creation.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "render/framework/memory/resources.h"
#include "render/framework/scubi/scubi_writers.h"

class cModelProp;

inline constexpr const char* DYNAMIC_MESH_LOCATOR_ELEMENT_NAME = "position";
inline constexpr const char* DYNAMIC_MESH_HIDDEN_ELEMENT_NAME = "hidden";

// A model prop placed and hidden through two channels of one node.
class DynamicMesh {
public:
    DynamicMesh() = default;
    ~DynamicMesh();
    DynamicMesh(const DynamicMesh&) = delete;
    DynamicMesh& operator=(const DynamicMesh&) = delete;

    void SetResource(const ResourceIdentifier& id, const char* node, long attach);
    void RemoveResource();
    void SetWorldFrame(const cMatrix& m);
    // The render side jumps to m without an in-between frame.
    void SetWorldFrameForTeleport(const cMatrix& m);
    void SetHidden(bool hidden);
    [[nodiscard]] bool IsValid() const { return m_pModel != nullptr; }

    void SetShadowType(long type);
    void SetLightingType(long type);
    [[nodiscard]] long GetLightingType() const;
    [[nodiscard]] std::uint32_t GetLightSet() const;
    void SetLightSet(std::uint32_t set);
    void SetWorldIndex(long index);
    void SetZCompare(bool enable, std::uint32_t method);
    void SetBaseLayer(const char* group, long layer);
    void SetShadowReceive(bool receive);

    [[nodiscard]] cModelProp* Prop() const { return m_pModel; }

private:
    cModelProp* m_pModel = nullptr;
    ScubiWriterMatrix m_Locator;
    ScubiWriterU32NonInterpolate m_Hidden;
};
