/*
 * Connects the cut-scene runtime's actors, camera and effects to the game's hybrids, game camera
 * shot and effect instances. The creation interface hands out entries of the cut-scene manager's
 * own arrays by index, and the runtime's calls on those entries land here. An actor looks up its
 * hybrid in InitActor, and its position, matrix and teleport calls then do nothing if there is
 * none. Positions given to SetActorPos and UpdateMatrix are relative to the cut-scene, so the
 * manager's current offset is added to them.
 */
#include "world/corvel_igc/corvel_entities.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>

#include "entities/hybrid_system/hybrid.h"
#include "entities/hybrids/cutscene_object.h"
#include "entities/hybrids/scripts/script_base.h"
#include "framework/clocks/clocks.h"
#include "physics/dynamics/physics_helper.h"
#include "render/framework/scubi/scubi.h"
#include "world/camera_system/corvel_game_camera.h"
#include "world/corvel_igc/corvel_manager.h"
#include "world/corvel_igc/corvel_runtime_services.h"

namespace {

// Read afresh for each use; without a manager it is zero and positions pass through unchanged.
cVector CorvelCurrentOffset() {
    const NQCorvelManager* const manager = NQCorvelManager::GetInstance();
    return manager != nullptr ? manager->m_CurrentCutsceneOffset : VectorZero;
}

cTime CorvelNow() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

bool CorvelKeyIs(const char* key, const char* expected) {
    return strcasecmp(key, expected) == 0;
}

// Up to 12 comma-separated numbers over the rows (1,0,0), (0,1,0), (0,0,1), (0,0,0); dest = offset x dest.
void CorvelApplyOffset(char* values, cMatrix& dest) {
    // The defaults form an identity with no translation, so a short list changes only the leading
    // entries: "0,1" makes the first row (0,1,0) and leaves the other rows alone.
    float f[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    char* rest = values;
    for (float& slot : f) {
        char* value = nullptr;
        NQCorvelScriptedEvents::ExtractDataValue(rest, ',', value, rest);
        // An empty value ends the list and leaves the remaining slots at their defaults.
        if (*value == '\0') {
            break;
        }
        // A value that is no number keeps the row's default, so "WORLD=WORLD" is the identity.
        char* end = nullptr;
        const float number = std::strtof(value, &end);
        if (end != value) {
            slot = number;
        }
    }
    cMatrix offset;
    offset.xa = cVector(f[0], f[1], f[2], 0.0f);
    offset.ya = cVector(f[3], f[4], f[5], 0.0f);
    offset.za = cVector(f[6], f[7], f[8], 0.0f);
    offset.wa = cVector(f[9], f[10], f[11], 1.0f);
    // With the offset on the left, its translation runs along the axes of dest and not those of
    // the world: a last row of (0,2,0) moves dest by twice its own ya.
    dest = offset * dest;
}

}  // namespace

// ---- actor

void NQCorvelActor::InitActor() {
    mHybridRefSet = false;
    mCorvelObjectHybrid.UnRegister();
    CorvelActor::InitActor();
    mActorName = "Unknown";
}

// Returns true even when no hybrid is found. mHybridRefSet tells the two cases apart, and without
// a hybrid the flags keep the defaults set at the top.
bool NQCorvelActor::InitActor(unsigned long guid, const char* pActorName, QV::Corvel::Sequence* pSequence,
                              float actorScale, bool bRestoreActorState, bool bSpawnedActorPersist,
                              const float (&initSpawnPos)[3]) {
    mHybridRefSet = false;
    mCorvelObjectHybrid.UnRegister();
    mAIActionId = 0;
    mFlags = kOriginallyOff | kOriginallyForcedUpright | kOriginalFootIk;
    (void)CorvelActor::InitActor(guid, pActorName, pSequence, actorScale, bRestoreActorState, bSpawnedActorPersist,
                                 initSpawnPos);
    // Has to follow the base call, which is handed the GUID and name that FixHybridRef looks up.
    mHybridRefSet = FixHybridRef();
    Hybrid* const hybrid = GetActorHybrid();
    if (!mHybridRefSet || hybrid == nullptr) {
        return true;
    }
    // The off state must be read before SetOff(0) below switches the hybrid on, or the original
    // state would be lost.
    mFlags = static_cast<std::uint8_t>(hybrid->IsOff() ? (mFlags | kOriginallyOff) : (mFlags & ~kOriginallyOff));
    hybrid->SetOff(0);
    mOriginalMat = hybrid->mPosition;
    // The type check guards the downcast, since the actor may be bound to another kind of hybrid.
    if (hybrid->mTypeID == cHybridCorvelObject::mBaseID) {
        static_cast<cHybridCorvelObject*>(hybrid)->m_TurnOff = false;
    }
    return true;
}

void NQCorvelActor::ReInitActor() {
    mHybridRefSet = false;
    mCorvelObjectHybrid.UnRegister();
    CorvelActor::ReInitActor();
}

// Binds by GUID first and falls back to the name only when that fails. The old registration is
// dropped before each attempt.
bool NQCorvelActor::FixHybridRef() {
    mCorvelObjectHybrid.UnRegister();
    if (mGUID != 0) {
        mCorvelObjectHybrid.Register(static_cast<std::uint32_t>(mGUID));
    }
    if (!mCorvelObjectHybrid.IsBound() && mActorName != nullptr) {
        mCorvelObjectHybrid.UnRegister();
        mCorvelObjectHybrid.Register(mActorName);
    }
    return mCorvelObjectHybrid.IsBound();
}

bool NQCorvelActor::IsThisHybrid(const Hybrid* hybrid) const {
    // Without the flag test, an actor with no hybrid would match a null argument.
    return mHybridRefSet && mCorvelObjectHybrid.GetHybrid() == hybrid;
}

void NQCorvelActor::GetActorPos(float (&pos)[4]) {
    // Without a hybrid pos is left untouched, so the caller's values remain. The result is a world
    // position with no cut-scene offset taken off, whereas SetActorPos expects one without it.
    if (const Hybrid* hybrid = GetActorHybrid()) {
        const cVector& p = hybrid->mPosition.wa;
        pos[0] = p.x;
        pos[1] = p.y;
        pos[2] = p.z;
        pos[3] = p.w;
    }
}

void NQCorvelActor::SetActorPos(const float (&pos)[4]) {
    Hybrid* const hybrid = GetActorHybrid();
    if (hybrid == nullptr) {
        return;
    }
    const cVector offset = CorvelCurrentOffset();
    // Only the translation row of the copy is replaced, so the hybrid keeps its rotation.
    cMatrix m = hybrid->mPosition;
    m.wa = cVector(pos[0] + offset.x, pos[1] + offset.y, pos[2] + offset.z, 1.0f);
    hybrid->mPosition = m;
}

void NQCorvelActor::GetActorMat(float (&mat)[4][4]) {
    if (const Hybrid* hybrid = GetActorHybrid()) {
        // Relies on cMatrix holding its sixteen floats contiguously from its start.
        std::memcpy(&mat[0][0], &hybrid->mPosition, 16 * sizeof(float));
    }
}

void NQCorvelActor::Teleport(const cMatrix& mat) {
    if (GetActorHybrid() != nullptr) {
        (void)cHybridScriptBase::Teleport(mCorvelObjectHybrid, mat, 0.0f, 0.0f, 0.0f, false, true, true);
    }
}

bool NQCorvelActor::IsAnimDone() {
    // No scripted action is ever waited on here, and the script reports none running.
    return true;
}

bool NQCorvelActor::CastRayWorldTerrain(const float (&pos1)[4], const float (&pos2)[4], float (&contact)[4],
                                        float (&contact_normal)[4]) {
    const cVector from(pos1[0], pos1[1], pos1[2], 1.0f);
    const cVector to(pos2[0], pos2[1], pos2[2], 1.0f);
    float fraction = 1.0f;
    cVector normal(0.0f, 0.0f, 0.0f, 0.0f);
    (void)PhysicsHelper::CastRayOnWorldOnly(from, to, fraction, normal);
    contact_normal[0] = normal.x;
    contact_normal[1] = normal.y;
    contact_normal[2] = normal.z;
    contact_normal[3] = normal.w;
    // A fraction of exactly 1, the far end of the ray, counts as no hit. The contact point is then
    // left unwritten, though the normal has already been stored.
    if (fraction == 1.0f) {
        return false;
    }
    // Interpolates along the ray: from 2 to 10 with a fraction of 0.25 gives 4.
    contact[0] = from.x + fraction * (to.x - from.x);
    contact[1] = from.y + fraction * (to.y - from.y);
    contact[2] = from.z + fraction * (to.z - from.z);
    contact[3] = 0.0f;
    return true;
}

namespace {
// Shared by the actor calls this game does not provide. It reports through the core's assert and
// stays silent while no core exists.
void CorvelActorNotProvided() {
    if (QV::Corvel::CorvelCore* core = QV::Corvel::CorvelCore::smpInterface) {
        core->CorvelAssertF("%s", NQCorvelCore::kNotImplemented);
    }
}
}  // namespace

void NQCorvelActor::ActivateHeadTracking() {
    CorvelActorNotProvided();
}
void NQCorvelActor::DeactivateHeadTracking() {
    CorvelActorNotProvided();
}
void NQCorvelActor::SetHeadTrackingLookAtPos(const float (&)[4]) {
    CorvelActorNotProvided();
}
void NQCorvelActor::AttachToActor(unsigned long, const char*, const char*) {
    CorvelActorNotProvided();
}
void NQCorvelActor::DetachFromActor() {
    CorvelActorNotProvided();
}
void NQCorvelActor::SetActorScale(float) {
    CorvelActorNotProvided();
}

float NQCorvelActor::GetActorScale() {
    CorvelActorNotProvided();
    return 0.0f;
}

bool NQCorvelActor::IsPossessed() {
    CorvelActorNotProvided();
    return false;
}

// Resolves a command to a matrix, from either WORLD with values or an entity name with an optional
// OFFSET. "WORLD=1,0,0,0,1,0,0,0,1,5,0,2" gives an identity rotation with the translation (5,0,2).
// Returns false for a null or empty command, an unknown entity or a key that merely starts with
// WORLD.
bool NQCorvelActor::GetCmdReferenceAndOffset(char* pCommand, cMatrix& matDestination) {
    if (pCommand == nullptr) {
        return false;
    }
    char* first = nullptr;
    char* rest = nullptr;
    NQCorvelScriptedEvents::ExtractFirstDataValue(pCommand, first, rest);
    if (*first == '\0') {
        return false;
    }
    constexpr const char kWorld[] = "WORLD";
    // Only the first five letters are compared, so that "WORLD=" with its values matches too. An
    // entity whose name begins with WORLD is therefore never looked up: the exact key test below
    // rejects it, with the destination already set to identity.
    if (strncasecmp(first, kWorld, sizeof kWorld - 1) == 0) {
        char* key = nullptr;
        char* values = nullptr;
        NQCorvelScriptedEvents::ExtractDataValue(first, '=', key, values);
        matDestination.BuildIdentity();
        const bool isWorld = CorvelKeyIs(key, kWorld);
        if (isWorld) {
            CorvelApplyOffset(values, matDestination);
        }
        return isWorld;
    }
    HybridRef entity;
    entity.Register(first);
    bool found = false;
    if (const Hybrid* hybrid = entity.GetHybrid()) {
        matDestination = hybrid->mPosition;
        found = true;
        if (*rest != '\0') {
            char* key = nullptr;
            char* values = nullptr;
            NQCorvelScriptedEvents::ExtractDataValue(rest, '=', key, values);
            // Any other key is ignored, and the entity's own matrix still counts as found.
            if (CorvelKeyIs(key, "OFFSET")) {
                CorvelApplyOffset(values, matDestination);
            }
        }
    }
    // Pairs with the Register above whether or not the entity was found; the matrix has been
    // copied by now.
    entity.UnRegister();
    return found;
}

// ---- camera

void NQCorvelCamera::BeginUpdate() {
    if (mTransDone) {
        return;
    }
    CorvelGameCamera* const camera = CorvelGameCamera::GetInstance();
    if (camera != nullptr) {
        // The state is filled before the activation, so the shot already holds this update's view
        // when the director switches to it.
        camera->SetShotState(mvCamPos, mCamFOV, mvCamRot, mvCamRotQ);
        // StopCamera leaves the id at -1, so the argument is true only for the first camera after
        // a stop. It must be worked out before the new id is stored below.
        camera->ActivateCamera(m_CurrentCameraId == -1);
    }
    if (mCameraId != m_CurrentCameraId) {
        m_CurrentCameraId = mCameraId;
        const cTime now = CorvelNow();
        // A change of camera id is a cut, announced to the renderer for three times
        // MS_TO_FREEZE_LAST_FRAME from now.
        SCUBI::RenderCut(true, now, now + cTime{MS_TO_FREEZE_LAST_FRAME * 3});
    }
}

void NQCorvelCamera::StopCamera() {
    m_CurrentCameraId = -1;
    if (CorvelGameCamera* camera = CorvelGameCamera::GetInstance()) {
        camera->DeactivateCamera();
    }
}

void NQCorvelCamera::StopInterpolation(bool flag) {
    if (!flag) {
        return;
    }
    if (CorvelGameCamera* camera = CorvelGameCamera::GetInstance()) {
        // The flag is only ever set here, so a later call with false does not take back an earlier
        // request.
        camera->m_SkipRenderInterpolation = true;
    }
}

// ---- effect

NQCorvelVFX::NQCorvelVFX() {
    mPyraInstance.Init();
    mWorldMat.BuildIdentity();
}

void NQCorvelVFX::InitVfx(QV::Corvel::Sequence* pSequence, long vfxId, const char* pVfxName,
                          const float (*pInitialPos)[3]) {
    mEffectSlotId = -1;
    // The instance is torn down and rebuilt because the manager's entries are reused, and a new
    // effect must not inherit the previous one's parts.
    mPyraInstance.DeInit();
    mPyraInstance.Init();
    CorvelVfx::InitVfx(pSequence, vfxId, pVfxName, pInitialPos);
}

void NQCorvelVFX::ReInitVfx() {
    // One missing part is enough to rebuild the whole instance; a complete one is kept.
    if (mPyraInstance.mpLocator == nullptr || mPyraInstance.mpScaler == nullptr || mPyraInstance.mpTrigger == nullptr) {
        mPyraInstance.DeInit();
        mPyraInstance.Init();
    }
    CorvelVfx::ReInitVfx();
}

bool NQCorvelVFX::CreateVfx(const char* name) {
    mPyraInstance.SetPefName(name);
    mPyraInstance.SetFlags(mPyraInstance.GetFlags() | cPyraInstance::kFlagSwitchOn);
    // Skipped when an effect already exists, so a repeated call does not make a second one, or
    // when there is no definition to make it from.
    if (mPyraInstance.mpEff == nullptr && mPyraInstance.mpDef != nullptr) {
        mPyraInstance.EffectInstantiate();
    }
    const cTime now = CorvelNow();
    cPyraFX::TriggerUpdate(mPyraInstance.mpTrigger, 1, now);
    if (mPyraInstance.mpLocator != nullptr) {
        mPyraInstance.SetFlags(mPyraInstance.GetFlags() | cPyraInstance::kFlagLocatorPlaced);
        // Uses the last matrix received, which is the identity until UpdateMatrix has run.
        mPyraInstance.mpLocator->Update(mWorldMat, now);
    }
    return true;
}

void NQCorvelVFX::UpdateMatrix(const float (*mat)[4]) {
    std::memcpy(&mWorldMat, &mat[0][0], 16 * sizeof(float));
    const cVector offset = CorvelCurrentOffset();
    // The matrix was copied afresh just above, so the offset is added once per call and does not
    // build up. w is forced to 1 whatever the source held.
    mWorldMat.wa = cVector(mWorldMat.wa.x + offset.x, mWorldMat.wa.y + offset.y, mWorldMat.wa.z + offset.z, 1.0f);
    if (mPyraInstance.mpLocator != nullptr) {
        mPyraInstance.SetFlags(mPyraInstance.GetFlags() | cPyraInstance::kFlagLocatorPlaced);
        mPyraInstance.mpLocator->Update(mWorldMat, CorvelNow());
    }
}

void NQCorvelVFX::Stop() {
    // Switches the effect off but keeps the instance, so CreateVfx can trigger it again; Kill
    // takes the instance down.
    mPyraInstance.SetFlags(mPyraInstance.GetFlags() & ~cPyraInstance::kFlagSwitchOn);
    cPyraFX::TriggerUpdate(mPyraInstance.mpTrigger, 0, CorvelNow());
}

void NQCorvelVFX::Kill() {
    mPyraInstance.DeInit();
}

// ---- creation interface

QV::Corvel::CorvelActor* NQCorvelCreationInterface::CreateCorvelActor(long index) {
    // Four entries accept the indices 0 to 3. The manager's array owns the entry, so the caller
    // must not delete the pointer it gets, and the same holds for cameras and effects below.
    if (index < 0 || static_cast<std::size_t>(index) >= mManager.m_CorvelActorEntities.size()) {
        return nullptr;
    }
    return &mManager.m_CorvelActorEntities[static_cast<std::size_t>(index)];
}

QV::Corvel::CorvelCamera* NQCorvelCreationInterface::CreateCorvelCamera(long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= mManager.m_CorvelCameraEntities.size()) {
        return nullptr;
    }
    return &mManager.m_CorvelCameraEntities[static_cast<std::size_t>(index)];
}

QV::Corvel::CorvelVfx* NQCorvelCreationInterface::CreateCorvelVfx(long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= mManager.m_CorvelVfxEntities.size()) {
        return nullptr;
    }
    return &mManager.m_CorvelVfxEntities[static_cast<std::size_t>(index)];
}

bool NQCorvelCreationInterface::IsActorInScene(const Hybrid* hybrid) const {
    for (std::size_t index = 0; index < mpCorvelActorList.size(); ++index) {
        // The two arrays run in parallel, and a slot must be in use and non-null before it is
        // followed. The downcast relies on the list holding only NQCorvelActor objects.
        if (mActorsListElements[index] == kSlotInUse && mpCorvelActorList[index] != nullptr &&
            static_cast<const NQCorvelActor*>(mpCorvelActorList[index])->IsThisHybrid(hybrid)) {
            return true;
        }
    }
    return false;
}
