// The geometry shapes: each a plug-in that knows its parameter record and draws one descriptor's frame
// into the view the effects module is drawing; and the registry that finds them by name.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/maths/vector.h"
#include "foundation/memory/allocator.h"

class cPyraTokenTable;
struct cPyraBindings;

// One frame of a descriptor: where its trajectories put the shape.
struct sPyraGeomDesTransform {
    cVector mPos{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mRot{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mScale{1.0f, 1.0f, 1.0f, 0.0f};
    float mTimeDiff = 0.0f;
};

class cPyraGeomPlugin {
public:
    virtual ~cPyraGeomPlugin() = default;
    virtual void AppInit(QV::Allocator::ICoreAllocator* allocator) { mpAllocator = allocator; }
    virtual void AppDeInit() {}
    [[nodiscard]] virtual const cPyraTokenTable* GetpTokenTable() const = 0;
    [[nodiscard]] virtual const char* GetpName() const = 0;
    [[nodiscard]] virtual std::uint32_t GetBehaviourSize() const = 0;
    // The shape's defaults; null is ignored.
    virtual void BehaviourInit(void* behaviour) const = 0;
    virtual void BehaviourDeInit(void*) const {}
    // out from a and b at t, every member the shape's keyword table names; nothing when one is null.
    virtual void Lerp(void* out, const void* a, const void* b, float t) const;
    // Adds the room a record takes in an image, its size rounded up to 16, for a record.
    void GetSerialiseSize(const void* behaviour, std::uint32_t& dataSize) const;
    virtual void Render(const void* behaviour, const Pyra::Bin::cPyraGeomDescriptor& descriptor,
                        const sPyraGeomDesTransform& transform, cPyraBindings& bindings) const = 0;

    // A behaviour record from the plug-in manager's allocator with the shape's defaults; null for a shape
    // without one or when none can be had.
    [[nodiscard]] void* BehaviourCreate() const;
    void BehaviourDestroy(void* behaviour) const;

    cPyraGeomPlugin* mpNext = nullptr;

protected:
    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
};

class cPyraGeomPluginManager {
public:
    void AppInit(QV::Allocator::ICoreAllocator* allocator);
    void Register(cPyraGeomPlugin& plugin);
    void UnRegister(cPyraGeomPlugin& plugin);
    // The first registered shape of that name, ignoring case; null for none or a null name.
    [[nodiscard]] cPyraGeomPlugin* GetpPlugin(const char* name) const;

    [[nodiscard]] cPyraGeomPlugin* Plugins() const { return mpPlugins; }
    [[nodiscard]] std::uint32_t PluginCount() const { return mPluginCount; }
    [[nodiscard]] QV::Allocator::ICoreAllocator* Allocator() const { return mpAllocator; }

    static cPyraGeomPluginManager mSingleton;

private:
    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    std::uint32_t mPluginCount = 0;
    cPyraGeomPlugin* mpPlugins = nullptr;
};

// The shape plug-ins. The spline has a record but draws nothing and is not registered.
class cPyraGeomPluginCube final : public cPyraGeomPlugin {
public:
    [[nodiscard]] const cPyraTokenTable* GetpTokenTable() const override;
    [[nodiscard]] const char* GetpName() const override { return "Cube"; }
    [[nodiscard]] std::uint32_t GetBehaviourSize() const override;
    void BehaviourInit(void* behaviour) const override;
    void Render(const void* behaviour, const Pyra::Bin::cPyraGeomDescriptor& descriptor,
                const sPyraGeomDesTransform& transform, cPyraBindings& bindings) const override;
};

class cPyraGeomPluginCylinder final : public cPyraGeomPlugin {
public:
    [[nodiscard]] const cPyraTokenTable* GetpTokenTable() const override;
    [[nodiscard]] const char* GetpName() const override { return "Cylinder"; }
    [[nodiscard]] std::uint32_t GetBehaviourSize() const override;
    void BehaviourInit(void* behaviour) const override;
    void Render(const void* behaviour, const Pyra::Bin::cPyraGeomDescriptor& descriptor,
                const sPyraGeomDesTransform& transform, cPyraBindings& bindings) const override;
};

class cPyraGeomPluginQuad final : public cPyraGeomPlugin {
public:
    [[nodiscard]] const cPyraTokenTable* GetpTokenTable() const override;
    [[nodiscard]] const char* GetpName() const override { return "Quad"; }
    [[nodiscard]] std::uint32_t GetBehaviourSize() const override;
    void BehaviourInit(void* behaviour) const override;
    void Render(const void* behaviour, const Pyra::Bin::cPyraGeomDescriptor& descriptor,
                const sPyraGeomDesTransform& transform, cPyraBindings& bindings) const override;
};

class cPyraGeomPluginSphere final : public cPyraGeomPlugin {
public:
    [[nodiscard]] const cPyraTokenTable* GetpTokenTable() const override;
    [[nodiscard]] const char* GetpName() const override { return "Sphere"; }
    [[nodiscard]] std::uint32_t GetBehaviourSize() const override;
    void BehaviourInit(void* behaviour) const override;
    void Render(const void* behaviour, const Pyra::Bin::cPyraGeomDescriptor& descriptor,
                const sPyraGeomDesTransform& transform, cPyraBindings& bindings) const override;
};

class cPyraGeomPluginSpline final : public cPyraGeomPlugin {
public:
    [[nodiscard]] const cPyraTokenTable* GetpTokenTable() const override;
    [[nodiscard]] const char* GetpName() const override { return "Spline"; }
    [[nodiscard]] std::uint32_t GetBehaviourSize() const override;
    void BehaviourInit(void* behaviour) const override;
    void Render(const void*, const Pyra::Bin::cPyraGeomDescriptor&, const sPyraGeomDesTransform&,
                cPyraBindings&) const override {}
};

extern cPyraGeomPluginCube gPyraGeomPluginCube;
extern cPyraGeomPluginCylinder gPyraGeomPluginCylinder;
extern cPyraGeomPluginQuad gPyraGeomPluginQuad;
extern cPyraGeomPluginSphere gPyraGeomPluginSphere;
