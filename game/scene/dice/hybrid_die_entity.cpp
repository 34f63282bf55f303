/*
 * Carries out what the dice ask of their entity on a live hybrid and its plug-ins. The calls that
 * need the hybrid fetch it afresh through mRef, and PluginOf then looks up the plug-in concerned,
 * so a streamed-out entity or an absent plug-in turns a setter into nothing and a getter into a
 * neutral answer. cHybridDieResolver::Find is the way in: it binds a named hybrid to a slot and
 * hands out that slot's address. The outline is a separate model prop owned here, tied once to the
 * die's published matrix and not moved by hand.
 */
#include "game/scene/dice/hybrid_die_entity.h"

#include <cstdint>
#include <cstdio>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/behaviour/plugin_groper.h"
#include "entities/plugins/behaviour_services.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "entities/plugins/rfw/plugin_model.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "framework/clocks/clocks.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/scubi/scubi.h"

namespace {

// Plugin::kEnum picks the plug-in and the cast relies on it matching the type. A null hybrid gives
// null, so callers test one pointer for both cases.
template <class Plugin>
Plugin* PluginOf(Hybrid* hybrid) {
    return hybrid != nullptr ? static_cast<Plugin*>(gHybridManager.GetpPlugin(hybrid, Plugin::kEnum)) : nullptr;
}

constexpr const char* kOutlineEntity = "Vantor_DieOutline";

cTime OutlineNow() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

}  // namespace

void cHybridDieEntity::CreateOutline() {
    Hybrid* die = mRef.GetHybrid();
    Hybrid* outline = gHybridManager.GetpHybridFromEntityName(kOutlineEntity, 0);
    const auto* model = outline != nullptr
                            ? static_cast<const cPluginModel*>(gHybridManager.GetpPlugin(outline, cPluginModel::kEnum))
                            : nullptr;
    // These tests come before DestroyOutline, so a failed lookup leaves an outline that already
    // exists in place.
    if (die == nullptr || model == nullptr || model->mpIns == nullptr) {
        return;
    }
    // The old prop goes first; otherwise mpOutline would be overwritten and that prop could no
    // longer be destroyed.
    DestroyOutline();
    const std::uint32_t asset = model->mpIns->mAssetName;
    mpOutline = cModelPropManager::mSingleton.Create(&asset, eUNATTACHED);
    if (mpOutline == nullptr) {
        return;
    }
    // The channel the die's render plug-in publishes its world matrix under: its type name and address.
    char node[96];
    // A render plug-in names its own channel. Without one the name is built from the type name and
    // the low 32 bits of the address as eight hex digits, so 0x1A2B3C ends in "//001a2b3c".
    if (const PluginRender* render = PluginOf<PluginRender>(die)) {
        std::snprintf(node, sizeof node, "%s", render->ChannelName());
    } else {
        const char* type = gHybridManager.GetpHybridName(die->mTypeID);
        std::snprintf(node, sizeof node, "%s//%08x", type != nullptr ? type : "",
                      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(die)));
    }
    cModelPropManager::SetLocator(mpOutline, node, "position", OutlineNow());
    cModelPropManager::SetEnableCulling(mpOutline, true);
}

// Both pointers are cleared after release, so a repeated call, or one with no outline made, does
// nothing. CreateOutline relies on this.
void cHybridDieEntity::DestroyOutline() {
    if (mpOutlineWriter != nullptr) {
        SCUBI::WriterDestroy(mpOutlineWriter, OutlineNow());
        mpOutlineWriter = nullptr;
    }
    if (mpOutline != nullptr) {
        cModelPropManager::mSingleton.Destroy(mpOutline);
        mpOutline = nullptr;
    }
}

PluginPhysics* cHybridDieEntity::Physics() const {
    return PluginOf<PluginPhysics>(mRef.GetHybrid());
}

// Once the entity has gone, writes through the reference land in mUnbound and move nothing. Ask
// again rather than keep the reference, since it points into the hybrid while one is bound.
cMatrix& cHybridDieEntity::WorldMatrix() {
    Hybrid* hybrid = mRef.GetHybrid();
    return hybrid != nullptr ? hybrid->mPosition : mUnbound;
}

void cHybridDieEntity::SetOff(bool off) {
    if (Hybrid* hybrid = mRef.GetHybrid()) {
        hybrid->SetOff(off ? 1u : 0u);
    }
}

// Works on a normalised copy, so the caller's matrix stays as it was. Only withCut is passed on;
// the other two flags have no effect here.
void cHybridDieEntity::Teleport(const cMatrix& m, bool /*a*/, bool /*b*/, bool withCut) {
    Hybrid* hybrid = mRef.GetHybrid();
    if (hybrid == nullptr) {
        return;
    }
    cMatrix matrix = m;
    matrix.Normalise();
    matrix.wa.w = 1.0f;
    // A body is moved with its entity by the physics plug-in; an entity without one is simply placed.
    if (HybridPlugin* physics = gHybridManager.GetpPlugin(hybrid, PluginPhysics::kEnum)) {
        if (iBehaviourPluginServices* behaviour = Service<iBehaviourPluginServices>::Get()) {
            behaviour->TeleportAndDeactivate(physics, matrix, withCut);
        }
        // Returns even when no behaviour service is installed: mPosition is not written directly
        // for an entity that has a body.
        return;
    }
    hybrid->mPosition = matrix;
}

bool cHybridDieEntity::IsOff() const {
    const Hybrid* const hybrid = mRef.GetHybrid();
    return hybrid != nullptr && hybrid->IsOff();
}

bool cHybridDieEntity::HasPhysics() const {
    return Physics() != nullptr;
}

// On false, size is left untouched, so the caller must test the result before reading it.
bool cHybridDieEntity::GetLocalBox(cVector& size) const {
    const PluginPhysics* const physics = Physics();
    if (physics == nullptr) {
        return false;
    }
    size = physics->GetObjectLocalAABB();
    return true;
}

void cHybridDieEntity::SetStatic(bool on) {
    if (PluginPhysics* physics = Physics()) {
        physics->SetStatic(on);
    }
}

void cHybridDieEntity::SetUpdateWorldMatrix(bool /*on*/) {
    // The body follows a matrix someone else wrote, and a die at rest is static: nothing to switch.
}

void cHybridDieEntity::SetCentreOfMass(const cVector& c) {
    if (PluginPhysics* physics = Physics()) {
        physics->SetCentreOfMass(c);
    }
}

// Answers 1 rather than 0 without a body, so dividing by the mass stays defined.
float cHybridDieEntity::GetMass() const {
    const PluginPhysics* physics = Physics();
    return physics != nullptr ? physics->GetMass() : 1.0f;
}

void cHybridDieEntity::SetMaxAngularSpeed(float radiansPerSecond) {
    if (PluginPhysics* physics = Physics()) {
        physics->SetMaxAngularSpeed(radiansPerSecond);
    }
}

void cHybridDieEntity::ApplyImpulse(const cVector& j) {
    if (PluginPhysics* physics = Physics()) {
        physics->ApplyImpulse(j);
    }
}

void cHybridDieEntity::ApplyTorqueImpulse(const cVector& l) {
    if (PluginPhysics* physics = Physics()) {
        physics->ApplyTorqueImpulse(l);
    }
}

// The vector starts at zero, so a die without a body reads as being at rest.
cVector cHybridDieEntity::GetLinearVelocity() const {
    cVector v(0.0f, 0.0f, 0.0f, 0.0f);
    if (const PluginPhysics* physics = Physics()) {
        physics->GetLinearVelocity(v);
    }
    return v;
}

cVector cHybridDieEntity::GetAngularVelocity() const {
    cVector w(0.0f, 0.0f, 0.0f, 0.0f);
    if (const PluginPhysics* physics = Physics()) {
        physics->GetAngularVelocity(w);
    }
    return w;
}

void cHybridDieEntity::Publish(std::uint32_t value) {
    if (auto* groper = PluginOf<PluginGroper>(mRef.GetHybrid())) {
        groper->SetValue(value);
    }
}

void cHybridDieEntity::SetPublishName(const char* name) {
    Hybrid* hybrid = mRef.GetHybrid();
    if (auto* groper = PluginOf<PluginGroper>(hybrid)) {
        groper->SetVarName(name, hybrid);
    }
}

void cHybridDieEntity::SetShadow(std::int32_t mode) {
    if (auto* render = PluginOf<PluginRender>(mRef.GetHybrid())) {
        render->SetShadow(static_cast<std::uint32_t>(mode));
    }
}

// The hybrid is looked up first, so an unknown name takes no slot. The first loop then looks for
// the name's earlier slot and the second for the first empty one, with kMaxDice meaning none yet:
// if slots 0 and 1 hold "A" and "B", "B" gives 1 and "C" gives 2. Slots are not freed here, so a
// 33rd different name gets null.
iDieEntity* cHybridDieResolver::Find(const char* name) {
    Hybrid* hybrid = name != nullptr ? gHybridManager.GetpHybridFromEntityName(name, 0) : nullptr;
    if (hybrid == nullptr) {
        return nullptr;
    }
    std::size_t slot = kMaxDice;
    for (std::size_t i = 0; i < kMaxDice && slot == kMaxDice; ++i) {
        slot = mNames[i] == name ? i : slot;
    }
    for (std::size_t i = 0; i < kMaxDice && slot == kMaxDice; ++i) {
        slot = mNames[i].empty() ? i : slot;
    }
    if (slot == kMaxDice) {
        return nullptr;
    }
    mNames[slot] = name;
    // Binding again on every call lets a name pick up a newly loaded hybrid, and pointers handed
    // out earlier for that name follow it.
    mEntities[slot].Bind(hybrid);
    return &mEntities[slot];
}
