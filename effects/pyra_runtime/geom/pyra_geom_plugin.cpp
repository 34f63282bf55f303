/*
 * Creates, blends, measures and frees the parameter records of the geometry shapes, and keeps the
 * registry they are looked up in. The base class does the shared work from what each shape
 * supplies: a record size, defaults and a keyword table. Records come from and go back to the
 * manager's allocator, so its AppInit must run before a record is created. The registry is linked
 * through the plug-ins' own mpNext, so a plug-in must stay alive while it is registered.
 */
#include "effects/pyra_runtime/geom/pyra_geom_plugin.h"

#include <strings.h>

#include "effects/pyra_runtime/geom/pyra_geom_records.h"
#include "effects/pyra_runtime/pyra_keyword_tables.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "effects/pyra_runtime/pyra_member_lerp.h"

cPyraGeomPluginManager cPyraGeomPluginManager::mSingleton;
cPyraGeomPluginCube gPyraGeomPluginCube;
cPyraGeomPluginCylinder gPyraGeomPluginCylinder;
cPyraGeomPluginQuad gPyraGeomPluginQuad;
cPyraGeomPluginSphere gPyraGeomPluginSphere;

// The allocation goes to BehaviourInit untested, so each override has to accept null; a failed
// allocation then comes back as null.
void* cPyraGeomPlugin::BehaviourCreate() const {
    const std::uint32_t size = GetBehaviourSize();
    if (size == 0) {
        return nullptr;
    }
    void* const b =
        Pyra::RecordAlloc(cPyraGeomPluginManager::mSingleton.Allocator(), size, 16, "cPyraGeomPlugin::BehaviourCreate");
    BehaviourInit(b);
    return b;
}

void cPyraGeomPlugin::Lerp(void* out, const void* a, const void* b, float t) const {
    if (const cPyraTokenTable* const table = GetpTokenTable()) {
        Pyra::TableLerp(*table, a, b, t, out);
    }
}

// Adds to dataSize instead of setting it, so a caller can total several records: a 20-byte record
// adds 32, a 16-byte one adds 16.
void cPyraGeomPlugin::GetSerialiseSize(const void* behaviour, std::uint32_t& dataSize) const {
    if (behaviour != nullptr) {
        dataSize += (GetBehaviourSize() + 15u) & ~15u;
    }
}

void cPyraGeomPlugin::BehaviourDestroy(void* behaviour) const {
    if (behaviour != nullptr) {
        // The shape lets go of what the record holds while its memory is still there.
        BehaviourDeInit(behaviour);
        Pyra::RecordFree(cPyraGeomPluginManager::mSingleton.Allocator(), behaviour);
    }
}

// Drops the list without clearing the plug-ins' mpNext; shapes are registered after this, not
// before.
void cPyraGeomPluginManager::AppInit(QV::Allocator::ICoreAllocator* allocator) {
    mpAllocator = allocator;
    mPluginCount = 0;
    mpPlugins = nullptr;
}

// Pushes at the front, so of two shapes with one name the later is found. A plug-in already listed
// must not be registered again: the links would form a ring and a search for an unknown name would
// never end.
void cPyraGeomPluginManager::Register(cPyraGeomPlugin& plugin) {
    plugin.mpNext = mpPlugins;
    mpPlugins = &plugin;
    ++mPluginCount;
}

void cPyraGeomPluginManager::UnRegister(cPyraGeomPlugin& plugin) {
    // link is the pointer that leads to the current plug-in, the head included, so removing the
    // first needs no case of its own.
    for (cPyraGeomPlugin** link = &mpPlugins; *link != nullptr; link = &(*link)->mpNext) {
        if (*link == &plugin) {
            *link = plugin.mpNext;
            plugin.mpNext = nullptr;
            --mPluginCount;
            return;
        }
    }
}

cPyraGeomPlugin* cPyraGeomPluginManager::GetpPlugin(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (cPyraGeomPlugin* p = mpPlugins; p != nullptr; p = p->mpNext) {
        if (strcasecmp(p->GetpName(), name) == 0) {
            return p;
        }
    }
    return nullptr;
}

const cPyraTokenTable* cPyraGeomPluginCube::GetpTokenTable() const {
    return &gPyraGeomPluginCubeTokenTable;
}
std::uint32_t cPyraGeomPluginCube::GetBehaviourSize() const {
    return sizeof(Pyra::Geom::cPyraGeomBehaviourCube);
}
void cPyraGeomPluginCube::BehaviourInit(void* behaviour) const {
    if (auto* b = static_cast<Pyra::Geom::cPyraGeomBehaviourCube*>(behaviour)) {
        b->mWidth.Set(1.0f);
        b->mHeight.Set(1.0f);
        b->mDepth.Set(1.0f);
    }
}

const cPyraTokenTable* cPyraGeomPluginCylinder::GetpTokenTable() const {
    return &gPyraGeomPluginCylinderTokenTable;
}
std::uint32_t cPyraGeomPluginCylinder::GetBehaviourSize() const {
    return sizeof(Pyra::Geom::cPyraGeomBehaviourCylinder);
}
void cPyraGeomPluginCylinder::BehaviourInit(void* behaviour) const {
    if (auto* b = static_cast<Pyra::Geom::cPyraGeomBehaviourCylinder*>(behaviour)) {
        // Render uses the widths as radii, so 1 makes a tube 2 units across.
        b->mBotWidth.Set(1.0f);
        b->mTopWidth.Set(1.0f);
        b->mHeight.Set(1.0f);
        b->mSubdivisions.Set(8);
    }
}

const cPyraTokenTable* cPyraGeomPluginQuad::GetpTokenTable() const {
    return &gPyraGeomPluginQuadTokenTable;
}
std::uint32_t cPyraGeomPluginQuad::GetBehaviourSize() const {
    return sizeof(Pyra::Geom::cPyraGeomBehaviourQuad);
}
void cPyraGeomPluginQuad::BehaviourInit(void* behaviour) const {
    if (auto* b = static_cast<Pyra::Geom::cPyraGeomBehaviourQuad*>(behaviour)) {
        b->mWidth.Set(1.0f);
        b->mHeight.Set(1.0f);
        b->mDotProdBase.Set(1.0f);
        b->mDotProdScale.Set(0.0f);
    }
}

const cPyraTokenTable* cPyraGeomPluginSphere::GetpTokenTable() const {
    return &gPyraGeomPluginSphereTokenTable;
}
std::uint32_t cPyraGeomPluginSphere::GetBehaviourSize() const {
    return sizeof(Pyra::Geom::cPyraGeomBehaviourSphere);
}
void cPyraGeomPluginSphere::BehaviourInit(void* behaviour) const {
    if (auto* b = static_cast<Pyra::Geom::cPyraGeomBehaviourSphere*>(behaviour)) {
        b->mRadius.Set(1.0f);
        // Render uses this as half the height: with radius 1 the default is a ball 2 units across.
        b->mHeight.Set(1.0f);
        b->mU0.Set(0.0f);
        b->mU1.Set(1.0f);
        b->mV0.Set(0.0f);
        b->mV1.Set(1.0f);
        b->mSubdivisions.Set(8);
    }
}

const cPyraTokenTable* cPyraGeomPluginSpline::GetpTokenTable() const {
    return &gPyraGeomPluginSplineTokenTable;
}
std::uint32_t cPyraGeomPluginSpline::GetBehaviourSize() const {
    return sizeof(Pyra::Geom::cPyraGeomBehaviourSpline);
}
void cPyraGeomPluginSpline::BehaviourInit(void* behaviour) const {
    if (auto* b = static_cast<Pyra::Geom::cPyraGeomBehaviourSpline*>(behaviour)) {
        b->mControlPointCount.Set(16);
        b->mWidth.Set(0.1f);
        b->mWobble.Set(1.0f);
    }
}
