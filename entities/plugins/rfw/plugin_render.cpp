/*
 * Sets up a hybrid's models from seeds and passes the hybrid's matrix, visibility, lighting and
 * shadow mode on to them. For a grounded shadow, SetShadow makes a SCUBI writer and points the
 * model's shadow locator at the writer's channel; SimUpdate then casts a ray and writes the ground
 * position there, with a strength that fades with height. The wanted hidden state is stored apart
 * from the hybrid's off state, so turning the hybrid on restores it. Subordinate skins are bound
 * to the skin of the hybrid's skinned plug-in at the moment their mesh is set, so that skin has to
 * exist by then.
 */
#include "entities/plugins/rfw/plugin_render.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_render_cells.h"
#include "entities/plugins/behaviour_services.h"
#include "entities/plugins/plugin_time.h"
#include "entities/plugins/plugin_values.h"
#include "entities/plugins/rfw/plugin_model.h"
#include "physics/dynamics/physics_helper.h"
#include "render/framework/lights/light.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/model_skin.h"
#include "render/framework/models/render_types.h"
#include "render/framework/scubi/scubi.h"

namespace {

// Enum values for looking up sibling plug-ins on the same hybrid. Both siblings are optional: the
// code that uses them tests for null.
constexpr std::uint32_t kPhysicsEnum = 8;
constexpr std::uint32_t kAnimateEnum = 0;
// The writer and the model's shadow locator meet through this name and the channel, so both sides
// have to use the same pair.
constexpr const char* kShadowVariable = "shadowLoc";

// "%s//%08x" of the hybrid's type name and an address; the address is the low 32 bits of the hybrid's,
// which tell the hybrids of one arena apart.
void FormatChannel(char (&out)[96], const Hybrid* hybrid, std::uint32_t add, bool typeName) {
    const char* name = typeName ? gHybridManager.GetpHybridName(hybrid->mTypeID) : nullptr;
    // The sum wraps at 32 bits. Without a type name, a hybrid whose low address word is 0x1234abcd
    // and an add of 2 give "//1234abcf".
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hybrid)) + add;
    std::snprintf(out, sizeof out, "%s//%08x", name != nullptr ? name : "", address);
}

// The plug-ins' shadow values as the model managers' shadow types.
std::int32_t ShadowType(std::uint32_t mode) {
    return cPluginModel::GetModelManagerShadowType(mode);
}

// The hybrid's axis flattened onto the ground plane and normalised; a zero-length axis stays as it is.
cVector Flatten(const cVector& axis) {
    // Dropping y before normalising leaves only the heading: (0.6, 0.8, 0) has a flat length of
    // 0.6 and becomes (1, 0, 0). An axis that points straight up has length 0, and the test below
    // avoids the division.
    cVector flat(axis.x, 0.0f, axis.z, 0.0f);
    const float length = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    if (length > 0.0f) {
        flat.x /= length;
        flat.z /= length;
    }
    return flat;
}

// Casts from 0.1 above the point to 8 below; the hit point and the fraction along the ray (1 for a miss).
cVector CastToGround(const cVector& point, float& fraction) {
    // The lift keeps a point lying exactly on the ground from starting at the surface itself. The
    // 8 units count from the raised start, so a point at y 2 is searched from 2.1 down to -5.9.
    const cVector start(point.x, point.y + 0.1f, point.z, 1.0f);
    const cVector end(start.x, start.y - 8.0f, start.z, 1.0f);
    // The cast's return value is dropped and the position is worked out from the fraction alone,
    // so it has to start at 1, the far end of the ray. The normal is only there to fill the
    // argument.
    fraction = 1.0f;
    cVector normal(0.0f, 1.0f, 0.0f, 0.0f);
    (void)PhysicsHelper::CastRay(start, end, false, PhysicsHelper::GetCollisionFilter(3, 0, 0, 0), fraction, normal);
    return cVector(start.x + fraction * (end.x - start.x), start.y + fraction * (end.y - start.y),
                   start.z + fraction * (end.z - start.z), 1.0f);
}

float ShadowLevel(float fraction) {
    // Full strength over the upper half of the ray, then a linear fade to nothing at its end:
    // fraction 0.25 gives 1.5, cut to 1; 0.75 gives 0.5; 1 gives 0.
    const float level = 2.0f * (1.0f - fraction);
    return level < 1.0f ? level : 1.0f;
}

// Destroys a writer made earlier, then makes one when asked; true when one was made.
bool RemakeWriter(cScubiWriter*& writer, const char* channel, bool wanted) {
    // One time stamp serves both the destruction and the creation. The old writer goes even when
    // the new mode needs one too, so a caller has to link the shadow locator again whenever this
    // returns true.
    const cTime now = PluginNow();
    if (writer != nullptr) {
        SCUBI::WriterDestroy(writer, now);
        writer = nullptr;
    }
    if (wanted) {
        writer = SCUBI::WriterCreate(nullptr, channel, kShadowVariable, "cMatrix", now, 64, 1, 0);
    }
    return writer != nullptr;
}

}  // namespace

// Sets just these two defaults; the other fields keep what the caller's memory holds.
void HybridPluginSeedRender_Init(HybridPluginSeed* seed) {
    auto* render = static_cast<PluginSeedRender*>(seed);
    render->mLightType = 2;  // lit
    render->mRGBA = 0x80808080u;
}

// Differs from the rigid default in the light type, which starts at 0 here.
void HybridPluginSeedRenderSkinned_Init(HybridPluginSeed* seed) {
    auto* render = static_cast<PluginSeedRenderSkinned*>(seed);
    render->mLightType = 0;
    render->mRGBA = 0x80808080u;
}

// ---- the rigid types ----

void PluginRenderRigid::SetMeshResource(const ResourceIdentifier* resource, std::int32_t attach) {
    // Null keeps the present mesh. mChannel has to be formatted before this call, since the mesh
    // is given that name.
    if (resource != nullptr) {
        mDynamicMesh.SetResource(*resource, mChannel, attach);
    }
}

void PluginRenderRigid::InitRigid(const PluginSeedRender& seed, std::uint32_t channelOffset) {
    // A non-zero offset uses the type name only when the type id is within the registered count;
    // otherwise the part before the slashes is empty. The shadow channel takes no offset, so with
    // an offset of 0 both names are the same.
    FormatChannel(mChannel, mpHybrid, channelOffset,
                  channelOffset == 0 || mpHybrid->mTypeID < gHybridManager.HybridTypeCount());
    FormatChannel(mShadowChannel, mpHybrid, 0, true);
    // Has to be cleared before SetShadow, which destroys any writer it finds here.
    mpScubiWriter = nullptr;
    // Without a mesh name the lighting, placement and shadow are skipped, and no writer is made.
    // The world index and the state below are set in either case.
    if (!seed.mMeshName.IsNull()) {
        SetMeshResource(&seed.mMeshName, static_cast<std::int32_t>(seed.mAttachType));
        mDynamicMesh.SetLightingType(seed.mLightType);
        mDynamicMesh.SetWorldFrame(mpHybrid->mPosition);
        mDynamicMesh.SetHidden(seed.mHidden != 0);
        SetShadow(seed.mShadow);
    }
    mDynamicMesh.SetWorldIndex(seed.mWorldIndex);
    mHybridOff = mpHybrid->IsOff();
    mOldPosition = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mHidden = seed.mHidden != 0;
    // Kept for the ground ray, which uses the body's bounding box when there is one; null is
    // accepted.
    mpPhysics = gHybridManager.GetpPlugin(mpHybrid, kPhysicsEnum);
}

void PluginRenderRigid::SetShadow(std::uint32_t mode) {
    // Stored first because GroundsShadow() below reads it. Going from mode 3 to 0 destroys the
    // writer and makes none; going from 3 to 5 replaces it and links the locator anew.
    mShadowType = mode;
    mDynamicMesh.SetShadowType(ShadowType(mode));
    if (RemakeWriter(mpScubiWriter, mShadowChannel, GroundsShadow())) {
        cModelPropManager::SetShadowLocator(mDynamicMesh.Prop(), mShadowChannel, kShadowVariable, PluginNow());
    }
}

void PluginRenderRigid::SetHiddenFlag(bool hidden) {
    // The wish is recorded even while the hybrid is off, but reaches the mesh only when it is on;
    // HybridTurnedOn applies it later.
    mHidden = hidden;
    if (!mHybridOff) {
        mDynamicMesh.SetHidden(hidden);
    }
}

void PluginRenderRigid::SetAsTargetForLighting(bool on) {
    if (mDynamicMesh.IsValid()) {
        // Changes the one target bit and writes the rest of the light set back as it was read.
        const std::uint32_t set = mDynamicMesh.GetLightSet();
        mDynamicMesh.SetLightSet(on ? (set | cLight::LIGHTSET_TARGET)
                                    : (set & ~std::uint32_t{cLight::LIGHTSET_TARGET}));
    }
}

std::uint32_t PluginRenderRigid::GetLightingType() const {
    return static_cast<std::uint32_t>(mDynamicMesh.GetLightingType());
}

void PluginRenderRigid::TweakRigid(std::uint32_t attribute, const void* value) {
    // The ids are those of the attribute tables at the end, which the two rigid types share up to
    // id 6. Ids without a case are ignored.
    switch (attribute) {
        case 0: {  // a new mesh; its attach type is the identifier's first word
            ResourceIdentifier mesh;
            std::memcpy(&mesh, value, sizeof mesh);
            // The old mesh is taken out first because the new one goes in under the same channel
            // name.
            mDynamicMesh.RemoveResource();
            SetMeshResource(&mesh, static_cast<std::int32_t>(mesh.m_Data[0]));
            break;
        }
        case 1:
            mDynamicMesh.SetLightingType(TweakWord(value));
            break;
        case 3:
            // Goes through SetHiddenFlag so that a tweak can't show the mesh of a hybrid that is
            // off.
            SetHiddenFlag(TweakWord(value) != 0);
            break;
        case 4:
            SetShadow(TweakWord(value));
            break;
        case 6:
            mDynamicMesh.SetWorldIndex(TweakWord(value));
            break;
        default:
            break;
    }
}

void PluginRenderRigid::HybridTurnedOff() {
    // Hides the mesh directly and leaves mHidden alone, so the wanted state survives until the
    // hybrid is turned on.
    mDynamicMesh.SetHidden(true);
    mHybridOff = true;
}

void PluginRenderRigid::HybridTurnedOn() {
    mHybridOff = false;
    mDynamicMesh.SetHidden(mHidden);
}

void PluginRenderRigid::DeInit() {
    mDynamicMesh.RemoveResource();
    if (mpScubiWriter != nullptr) {
        SCUBI::WriterDestroy(mpScubiWriter, PluginNow());
        // Cleared so that a second DeInit or a later SetShadow doesn't destroy the same writer
        // twice.
        mpScubiWriter = nullptr;
    }
}

void PluginRenderRigid::ProcessFastBlobRayCast(bool teleport) {
    // Callers check GroundsShadow() first, because the writer used below is made only for those
    // modes.
    cVector point = mpHybrid->mPosition.wa;
    if (point.x == mOldPosition.x && point.y == mOldPosition.y && point.z == mOldPosition.z) {
        return;  // nothing changes while the hybrid stands still
    }
    mOldPosition = point;
    cVector min(0.0f, 0.0f, 0.0f, 0.0f);
    cVector max(0.0f, 0.0f, 0.0f, 0.0f);
    iBehaviourPluginServices* behaviour = Service<iBehaviourPluginServices>::Get();
    // With a physics body the ray starts from the bottom of its world box, under the hybrid's own
    // x and z. If the box can't be had, the hybrid's origin is used. An origin at y 1 with a box
    // bottom at 0 gives a ray from 0.1 down to -7.9.
    if (mpPhysics != nullptr && behaviour != nullptr && behaviour->GetObjectWorldAABB(mpPhysics, min, max)) {
        point.y = min.y;
    }
    float fraction = 1.0f;
    const cVector hit = CastToGround(point, fraction);
    cMatrix locator;
    // The up axis stays the identity's, so the shadow lies level and takes only the hybrid's
    // heading from the two flattened axes.
    locator.BuildIdentity();
    locator.xa = Flatten(mpHybrid->mPosition.xa);
    locator.za = Flatten(mpHybrid->mPosition.za);
    locator.wa = hit;
    const cTime now = PluginNow();
    // Both calls send the same matrix; the flag only picks how the writer is told of the jump.
    if (teleport) {
        SCUBI::WriterUpdateForTeleport(mpScubiWriter, &locator, now);
    } else {
        SCUBI::WriterUpdate(mpScubiWriter, &locator, now);
    }
    // A box bottom resting on the ground meets it at fraction 0.1 / 8 = 0.0125, which gives full
    // strength; ground 6 units below the ray's start gives 0.75 and half strength.
    cModelPropManager::SetShadowLevel(mDynamicMesh.Prop(), ShadowLevel(fraction));
}

// ---- PluginRender ----

void PluginRender::Init(HybridPluginSeed* seed) {
    const auto& render = *static_cast<const PluginSeedRender*>(seed);
    InitRigid(render, 0);
    // Shadow receiving is set only on a valid mesh, so a seed without a mesh name skips it.
    if (mDynamicMesh.IsValid()) {
        mDynamicMesh.SetShadowReceive(render.mRecieveShadows != 0);
    }
    mDisableUpdateWorldFrame = false;
}

void PluginRender::SimUpdate(const cTime&) {
    // Disabling stops only the mesh from following; the shadow ray reads the hybrid's matrix and
    // goes on.
    if (!mDisableUpdateWorldFrame) {
        UpdateWorldFrame();
    }
    if (GroundsShadow()) {
        ProcessFastBlobRayCast(false);
    }
}

void PluginRender::UpdateWorldFrame() {
    mDynamicMesh.SetWorldFrame(mpHybrid->mPosition);
}

void PluginRender::TeleportWithCut() {
    // Moves the mesh even while the tick's frame updates are disabled, then sends the shadow along
    // in teleport mode.
    mDynamicMesh.SetWorldFrameForTeleport(mpHybrid->mPosition);
    if (GroundsShadow()) {
        ProcessFastBlobRayCast(true);
    }
}

// ---- PluginMultiRender ----

void PluginMultiRender::Init(HybridPluginSeed* seed) {
    const auto& render = *static_cast<const PluginSeedRender*>(seed);
    // This type reads the seed's last field as its index. The index is added to the address in the
    // channel name, so several of these on one hybrid get mesh channels of their own: index 3 on
    // an address ending in a0 ends in a3.
    mThisIndex = render.mRecieveShadows;
    InitRigid(render, mThisIndex);
}

void PluginMultiRender::SimUpdate(const cTime&) {
    // The mesh's frame is not touched here: InitRigid placed it once, and later moves have to be
    // made through mDynamicMesh.
    if (GroundsShadow()) {
        ProcessFastBlobRayCast(false);
    }
}

// ---- PluginRenderSkinned ----

void PluginRenderSkinned::Init(HybridPluginSeed* seed) {
    const auto& render = *static_cast<const PluginSeedRenderSkinned*>(seed);
    // Cleared before the early return below, so DeInit finds no writer when the seed names no
    // mesh.
    mpScubiWriter = nullptr;
    FormatChannel(mChannel, mpHybrid, 0, true);
    if (render.mMeshName.IsNull()) {
        return;
    }
    mOldPosition = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mSkinnedMesh.SetResource(render.mMeshName, mChannel);
    mHidden = render.mHidden != 0;
    mHybridOff = mpHybrid->IsOff();
    mScale = 1.0f;
    mSkinnedMesh.SetLightingType(render.mLightType);
    mSkinnedMesh.SetWorldFrame(mpHybrid->mPosition);
    mSkinnedMesh.SetRigidAnimation(render.mRigidFlag != 0);
    mSkinnedMesh.SetHidden(mHidden);
    // The mesh gets the clip node by name, the animate plug-in by hash, and only if that plug-in
    // and the behaviour service are both present.
    if (render.mClipNode != nullptr) {
        mSkinnedMesh.SetClipNode(render.mClipNode);
        HybridPlugin* animate = gHybridManager.GetpPlugin(mpHybrid, kAnimateEnum);
        iBehaviourPluginServices* behaviour = Service<iBehaviourPluginServices>::Get();
        if (animate != nullptr && behaviour != nullptr) {
            // Case is folded for A to Z only, so "Ab" and "ab" hash alike: 97, then 97 * 65599 +
            // 98 = 6363201. The sum wraps at 32 bits, and the cast to an unsigned byte makes the
            // result independent of the signedness of char.
            std::uint32_t hash = 0;
            for (const char* c = render.mClipNode; *c != 0; ++c) {
                const char folded = *c >= 'A' && *c <= 'Z' ? static_cast<char>(*c - 'A' + 'a') : *c;
                hash = hash * 65599u + static_cast<std::uint8_t>(folded);
            }
            behaviour->SetClipNode(animate, hash);
        }
    }
    if (render.mLightNode != nullptr) {
        mSkinnedMesh.SetLightNode(render.mLightNode);
    }
    // Comes after SetResource because the shadow locator is linked only to a valid mesh.
    SetShadow(render.mShadow);
    mSkinnedMesh.SetWorldIndex(render.mWorldIndex);
}

void PluginRenderSkinned::SetShadow(std::uint32_t mode) {
    mShadowType = mode;
    // The mode always reaches the model manager, but only mode 3 gets a writer; mode 5 draws no
    // ground ray on this type.
    cModelSkinManager::SetShadowType(mSkinnedMesh.Skin(), ShadowType(mode));
    // Only the blob follows the ground on a skinned model.
    if (RemakeWriter(mpScubiWriter, mChannel, mode == RenderShadow::kQuickBlob) && mSkinnedMesh.IsValid()) {
        // The locator shares mChannel with the mesh and is told apart by the variable name alone.
        mSkinnedMesh.Skin()->SetShadowLocator(mChannel, kShadowVariable, PluginNow());
    }
}

void PluginRenderSkinned::UpdateWorldFrame() {
    if (!mSkinnedMesh.IsValid()) {
        return;
    }
    // Works on a copy, so the hybrid's own matrix stays unscaled. The position row is left out, so
    // the model grows about the hybrid's origin: with mScale 2 an axis (0, 1, 0) becomes (0, 2,
    // 0).
    cMatrix world = mpHybrid->mPosition;
    for (cVector* axis : {&world.xa, &world.ya, &world.za}) {
        *axis = cVector(axis->x * mScale, axis->y * mScale, axis->z * mScale, 0.0f);
    }
    mSkinnedMesh.SetWorldFrame(world);
}

void PluginRenderSkinned::GroundRay() {
    // Simpler than the rigid ray: it starts from the hybrid's origin without asking for a bounding
    // box, runs each tick even if nothing moved, and keeps identity axes, so the blob doesn't turn
    // with the model.
    float fraction = 1.0f;
    cMatrix locator;
    locator.BuildIdentity();
    locator.wa = CastToGround(mpHybrid->mPosition.wa, fraction);
    if (mShadowType == RenderShadow::kQuickBlob) {
        SCUBI::WriterUpdate(mpScubiWriter, &locator, PluginNow());
    }
    cModelSkinManager::SetShadowLevel(mSkinnedMesh.Skin(), ShadowLevel(fraction));
}

void PluginRenderSkinned::SimUpdate(const cTime&) {
    UpdateWorldFrame();
    if (mShadowType == RenderShadow::kQuickBlob) {
        GroundRay();
    }
}

void PluginRenderSkinned::Tweak(std::uint32_t attribute, const void* value) {
    // The ids differ from the rigid ones: 1 is the rigid flag here, light type is 4, hidden 6 and
    // shadow 7. Unlisted ids are ignored.
    switch (attribute) {
        case 0: {
            ResourceIdentifier mesh;
            std::memcpy(&mesh, value, sizeof mesh);
            mSkinnedMesh.RemoveResource();
            mSkinnedMesh.SetResource(mesh, mChannel);
            break;
        }
        case 1:
            mSkinnedMesh.SetRigidAnimation(TweakWord(value) != 0);
            break;
        case 4:
            mSkinnedMesh.SetLightingType(TweakWord(value));
            break;
        case 6:
            mHidden = TweakWord(value) != 0;
            // While the hybrid is off only the stored wish changes; HybridTurnedOn passes it on.
            if (!mHybridOff) {
                mSkinnedMesh.SetHidden(mHidden);
            }
            break;
        case 7:
            SetShadow(TweakWord(value));
            break;
        case 8:
            mSkinnedMesh.SetWorldIndex(TweakWord(value));
            break;
        default:
            break;
    }
}

void PluginRenderSkinned::HybridTurnedOff() {
    // mHidden keeps the wanted state for HybridTurnedOn.
    mSkinnedMesh.SetHidden(true);
    mHybridOff = true;
}

void PluginRenderSkinned::HybridTurnedOn() {
    mHybridOff = false;
    mSkinnedMesh.SetHidden(mHidden);
}

void PluginRenderSkinned::DeInit() {
    if (mpScubiWriter != nullptr) {
        SCUBI::WriterDestroy(mpScubiWriter, PluginNow());
        mpScubiWriter = nullptr;
    }
    mSkinnedMesh.RemoveResource();
}

// ---- the subordinates ----

namespace {

// The skin of the hybrid's skinned model, or null.
cModelSkin* ParentSkin(Hybrid* hybrid) {
    // The cast relies on the lookup by kEnum returning that type. A hybrid without a skinned
    // plug-in gives null.
    const auto* skinned =
        static_cast<const PluginRenderSkinned*>(gHybridManager.GetpPlugin(hybrid, PluginRenderSkinned::kEnum));
    return skinned != nullptr ? skinned->mSkinnedMesh.Skin() : nullptr;
}

void SetSubordinate(SkinnedMeshSubordinate& slot, Hybrid* hybrid, const ResourceIdentifier& resource) {
    // Without a parent skin nothing is set and nothing retries later, so the skinned model has to
    // be in place before a subordinate's Init or mesh tweak.
    if (cModelSkin* skin = ParentSkin(hybrid)) {
        slot.SetResource(*skin, resource, hybrid->mpEntityName);
    }
}

}  // namespace

void PluginRenderSkinnedSubordinate::SetMeshResource(const ResourceIdentifier& resource) {
    SetSubordinate(mSkinnedMeshSubordinateMain, mpHybrid, resource);
}

void PluginRenderSkinnedSubordinate::Init(HybridPluginSeed* seed) {
    const auto& render = *static_cast<const PluginSeedRenderSkinnedSubordinate*>(seed);
    if (!render.mMeshName.IsNull()) {
        SetMeshResource(render.mMeshName);
    }
    // Both slots start with the seed's hidden state, though only the main one receives a mesh
    // here. The two flags are kept apart so that each slot can be restored by itself.
    mMainHidden = mAlternateHidden = render.mHidden != 0;
    mHybridOff = mpHybrid->IsOff();
    mSkinnedMeshSubordinateMain.SetHidden(mMainHidden);
    mSkinnedMeshSubordinateAlternate.SetHidden(mAlternateHidden);
}

void PluginRenderSkinnedSubordinate::Tweak(std::uint32_t attribute, const void* value) {
    if (attribute == 0) {
        ResourceIdentifier mesh;
        std::memcpy(&mesh, value, sizeof mesh);
        // Removal comes before the parent lookup, so if the hybrid has no skin the main slot ends
        // up empty instead of keeping its old mesh. The alternate slot is untouched.
        mSkinnedMeshSubordinateMain.RemoveResource();
        SetMeshResource(mesh);
    }
}

void PluginRenderSkinnedSubordinate::HybridTurnedOff() {
    // Both slots are hidden whatever their own flags say; the flags stay as they are for the way
    // back.
    mSkinnedMeshSubordinateMain.SetHidden(true);
    mSkinnedMeshSubordinateAlternate.SetHidden(true);
    mHybridOff = true;
}

void PluginRenderSkinnedSubordinate::HybridTurnedOn() {
    mHybridOff = false;
    mSkinnedMeshSubordinateMain.SetHidden(mMainHidden);
    mSkinnedMeshSubordinateAlternate.SetHidden(mAlternateHidden);
}

void PluginRenderSkinnedSubordinate::DeInit() {
    mSkinnedMeshSubordinateMain.RemoveResource();
    mSkinnedMeshSubordinateAlternate.RemoveResource();
}

// The one-slot form of the plug-in above: same seed, same need for a parent skin, one hidden flag.
void PluginRenderSkinnedSubordinateSimple::Init(HybridPluginSeed* seed) {
    const auto& render = *static_cast<const PluginSeedRenderSkinnedSubordinate*>(seed);
    if (!render.mMeshName.IsNull()) {
        SetSubordinate(mSkinnedMeshSubordinate, mpHybrid, render.mMeshName);
    }
    mHidden = render.mHidden != 0;
    mHybridOff = mpHybrid->IsOff();
    mSkinnedMeshSubordinate.SetHidden(mHidden);
}

void PluginRenderSkinnedSubordinateSimple::Tweak(std::uint32_t attribute, const void* value) {
    if (attribute == 0) {
        ResourceIdentifier mesh;
        std::memcpy(&mesh, value, sizeof mesh);
        // As with the two-slot type, the old mesh is gone even if no parent skin is found for the
        // new one.
        mSkinnedMeshSubordinate.RemoveResource();
        SetSubordinate(mSkinnedMeshSubordinate, mpHybrid, mesh);
    }
}

void PluginRenderSkinnedSubordinateSimple::HybridTurnedOff() {
    mSkinnedMeshSubordinate.SetHidden(true);
    mHybridOff = true;
}

void PluginRenderSkinnedSubordinateSimple::HybridTurnedOn() {
    mHybridOff = false;
    mSkinnedMeshSubordinate.SetHidden(mHidden);
}

// ---- registration ----

namespace {

// Answers which visibility cells a hybrid's model lies in, so that the asker needs no knowledge of
// the render plug-in types. The enum value picks the downcast, so it has to belong to the plug-in
// passed with it. Types other than PluginRender and PluginRenderSkinned return false and leave
// cells untouched.
class RenderCells final : public iHybridRenderCells {
public:
    RenderCells() { Service<iHybridRenderCells>::Install(this); }
    bool ModelCells(const HybridPlugin& plugin, std::uint32_t enumValue,
                    const Visibility::CellMask*& cells) const override {
        if (enumValue == PluginRender::kEnum) {
            const cModelProp* prop = static_cast<const PluginRender&>(plugin).mDynamicMesh.Prop();
            cells = cModelPropManager::GetCellMask(prop);
            // cells is assigned even without a model, so a caller has to go by the return value.
            return prop != nullptr;
        }
        if (enumValue == PluginRenderSkinned::kEnum) {
            const cModelSkin* skin = static_cast<const PluginRenderSkinned&>(plugin).mSkinnedMesh.Skin();
            cells = cModelSkinManager::GetCellMask(skin);
            return skin != nullptr;
        }
        return false;
    }
};
// Its constructor installs the service during static initialisation, and it has static lifetime,
// so the installed pointer stays valid while the program runs.
RenderCells gRenderCells;

// Each entry ties an attribute id to a name and a place in the seed. The ids have to agree with
// the cases in TweakRigid.
HybridAttributeEntry gPluginRenderMetaTags[] = {
    Attr16(0, "MeshName", SeedOffset(&PluginSeedRender::mMeshName)),
    AttrU32(1, "LightType", SeedOffset(&PluginSeedRender::mLightType)),
    AttrU32(2, "Colour", SeedOffset(&PluginSeedRender::mRGBA)),
    AttrU32(3, "Hidden", SeedOffset(&PluginSeedRender::mHidden)),
    AttrU32(4, "Shadow", SeedOffset(&PluginSeedRender::mShadow)),
    AttrU32(5, "AttachType", SeedOffset(&PluginSeedRender::mAttachType)),
    AttrU32(6, "WorldIndex", SeedOffset(&PluginSeedRender::mWorldIndex)),
    AttrU32(7, "Recieve Shadow", SeedOffset(&PluginSeedRender::mRecieveShadows)),
    AttrEnd(),
};
HybridAttributeTable gPluginRenderAttributeTable(gPluginRenderMetaTags);
// Follows the entries and the table it points to, because statics in one source file are
// initialised in the order of their definition.
HybridPluginInfo gPluginRenderInfo("PluginRender", &PluginRender::mBaseID, PluginRender::kEnum, sizeof(PluginRender),
                                   sizeof(PluginSeedRender), &gPluginRenderAttributeTable,
                                   &HybridPluginSeedRender_Init);

// Uses the same seed type as PluginRender; the difference is id 7, which fills the same field
// under the name "ThisIndex".
HybridAttributeEntry gPluginMultiRenderMetaTags[] = {
    Attr16(0, "MeshName", SeedOffset(&PluginSeedRender::mMeshName)),
    AttrU32(1, "LightType", SeedOffset(&PluginSeedRender::mLightType)),
    AttrU32(2, "Colour", SeedOffset(&PluginSeedRender::mRGBA)),
    AttrU32(3, "Hidden", SeedOffset(&PluginSeedRender::mHidden)),
    AttrU32(4, "Shadow", SeedOffset(&PluginSeedRender::mShadow)),
    AttrU32(5, "AttachType", SeedOffset(&PluginSeedRender::mAttachType)),
    AttrU32(6, "WorldIndex", SeedOffset(&PluginSeedRender::mWorldIndex)),
    AttrU32(7, "ThisIndex", SeedOffset(&PluginSeedRender::mRecieveShadows)),
    AttrEnd(),
};
HybridAttributeTable gPluginMultiRenderAttributeTable(gPluginMultiRenderMetaTags);
HybridPluginInfo gPluginMultiRenderInfo("PluginMultiRender", &PluginMultiRender::mBaseID, PluginMultiRender::kEnum,
                                        sizeof(PluginMultiRender), sizeof(PluginSeedRender),
                                        &gPluginMultiRenderAttributeTable, &HybridPluginSeedRender_Init);

// These ids have to agree with the cases in PluginRenderSkinned::Tweak. The two node names are
// strings and may be null, which Init tests for.
HybridAttributeEntry gPluginRenderSkinnedMetaTags[] = {
    Attr16(0, "MeshName", SeedOffset(&PluginSeedRenderSkinned::mMeshName)),
    AttrU32(1, "RigidFlag", SeedOffset(&PluginSeedRenderSkinned::mRigidFlag)),
    AttrString(2, "ClipNode", SeedOffset(&PluginSeedRenderSkinned::mClipNode)),
    AttrString(3, "LightNode", SeedOffset(&PluginSeedRenderSkinned::mLightNode)),
    AttrU32(4, "LightType", SeedOffset(&PluginSeedRenderSkinned::mLightType)),
    AttrU32(5, "Colour", SeedOffset(&PluginSeedRenderSkinned::mRGBA)),
    AttrU32(6, "Hidden", SeedOffset(&PluginSeedRenderSkinned::mHidden)),
    AttrU32(7, "Shadow", SeedOffset(&PluginSeedRenderSkinned::mShadow)),
    AttrU32(8, "WorldIndex", SeedOffset(&PluginSeedRenderSkinned::mWorldIndex)),
    AttrEnd(),
};
HybridAttributeTable gPluginRenderSkinnedAttributeTable(gPluginRenderSkinnedMetaTags);
HybridPluginInfo gPluginRenderSkinnedInfo("PluginRenderSkinned", &PluginRenderSkinned::mBaseID,
                                          PluginRenderSkinned::kEnum, sizeof(PluginRenderSkinned),
                                          sizeof(PluginSeedRenderSkinned), &gPluginRenderSkinnedAttributeTable,
                                          &HybridPluginSeedRenderSkinned_Init);

HybridAttributeEntry gPluginSubordinateMetaTags[] = {
    Attr16(0, "MeshName", SeedOffset(&PluginSeedRenderSkinnedSubordinate::mMeshName)),
    AttrU32(1, "Hidden", SeedOffset(&PluginSeedRenderSkinnedSubordinate::mHidden)),
    AttrEnd(),
};
HybridAttributeTable gPluginSubordinateAttributeTable(gPluginSubordinateMetaTags);
// No seed initialiser is given, so this type sets no defaults of its own.
HybridPluginInfo gPluginSubordinateInfo("PluginRenderSkinnedSubordinate", &PluginRenderSkinnedSubordinate::mBaseID,
                                        PluginRenderSkinnedSubordinate::kEnum, sizeof(PluginRenderSkinnedSubordinate),
                                        sizeof(PluginSeedRenderSkinnedSubordinate), &gPluginSubordinateAttributeTable,
                                        nullptr);
HybridAttributeEntry gPluginSubordinateSimpleMetaTags[] = {
    Attr16(0, "MeshName", SeedOffset(&PluginSeedRenderSkinnedSubordinate::mMeshName)),
    AttrU32(1, "Hidden", SeedOffset(&PluginSeedRenderSkinnedSubordinate::mHidden)),
    AttrEnd(),
};
HybridAttributeTable gPluginSubordinateSimpleAttributeTable(gPluginSubordinateSimpleMetaTags);
HybridPluginInfo gPluginSubordinateSimpleInfo("PluginRenderSkinnedSubordinateSimple",
                                              &PluginRenderSkinnedSubordinateSimple::mBaseID,
                                              PluginRenderSkinnedSubordinateSimple::kEnum,
                                              sizeof(PluginRenderSkinnedSubordinateSimple),
                                              sizeof(PluginSeedRenderSkinnedSubordinate),
                                              &gPluginSubordinateSimpleAttributeTable, nullptr);

}  // namespace
