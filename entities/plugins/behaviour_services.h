// What the entity core calls of the behaviour plug-ins, which build on it. The plug-ins' library installs
// the implementation; an empty slot means no behaviour plug-ins are linked and the calls are skipped.
#pragma once
#include "foundation/core/service.h"

#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"

class Hybrid;
class HybridPlugin;

class iBehaviourPluginServices {
public:
    virtual ~iBehaviourPluginServices() = default;
    // PluginPhysics::UpdatePhysics: the per-tick step of a hybrid's physics plug-in (enumeration value 8).
    virtual void UpdatePhysics(HybridPlugin* physics, Hybrid* hybrid) = 0;
    // PluginPhysics::GetObjectWorldAABB: false when the plug-in has no body.
    virtual bool GetObjectWorldAABB(HybridPlugin* /*physics*/, cVector& /*min*/, cVector& /*max*/) { return false; }
    // PluginAnimate::SetClipNode: the hash of the clip node's name for the animate plug-in (value 0).
    virtual void SetClipNode(HybridPlugin* /*animate*/, std::uint32_t /*nodeHash*/) {}
    // PluginPhysics::SetStatic.
    virtual void SetStatic(HybridPlugin* /*physics*/, bool /*isStatic*/) {}
    // PluginPhysics::TeleportWithCut (withCut) or TeleportWithInterpolation, type 0, then Deactivate.
    virtual void TeleportAndDeactivate(HybridPlugin* /*physics*/, const cMatrix& /*matrix*/, bool /*withCut*/) {}
    // PluginNavLock::Reset (enumeration value 63).
    virtual void ResetNavLock(HybridPlugin* /*navLock*/, const cVector& /*position*/) {}
    // PluginGroper::SetValue (enumeration value 1).
    virtual void SetGroperValue(HybridPlugin* /*groper*/, std::uint32_t /*value*/) {}
};
