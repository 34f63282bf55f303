/*
 * Plays the animation states of a character on a hybrid and hands the resulting pose to its
 * skinned mesh. The character data is requested once the mesh is in; its arrival leads to LoadRCB,
 * which creates the view, ties model bones to view bones by name and prepares the rig.
 * StartAnimationById then picks a state, and SimUpdate carries it forward: last pose to the mesh,
 * advance, rig and IK, root motion. The view pointer m_pQRTData is the shared state nearly
 * everything hangs on; it is null before loading and after RemoveResources, so playback has to be
 * started again after a reload.
 */
#include "entities/plugins/animate/plugin_animate.h"

#include <algorithm>
#include <new>
#include <string>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_tree.h"
#include "animation/qrt_runtime/qrt_data_manager.h"
#include "entities/camera_shot_services.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/agent/plugin_agent.h"
#include "entities/plugins/animate/animate_rig_ik.h"
#include "entities/plugins/animate/morph_target_names.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "framework/clocks/dispatcher.h"
#include "platform/os/os_report.h"
#include "render/framework/models/model_skin.h"

namespace {

// Size of the name tables in SetupSkeletonAndBindToMesh. The bone loop there takes one bone fewer
// than this at most.
constexpr std::uint32_t kMaxNameTable = PluginAnimate::kMaxBoundBones;

// ---- Asset client ----

PluginAnimate* Owner(ChrCntl_AnimViewInfo_s* view) {
    // The cast is unchecked: parentObject has to be the PluginAnimate that LoadRCB passed when it
    // set the view up. The callers below test the view and parentObject for null before coming
    // here.
    return static_cast<PluginAnimate*>(view->parentObject);
}

// Each instantiation reads one float member, so every table entry is a plain function and needs no
// instance of its own; the instance is found through the view. Without a view or an owner the
// value is 1.0. The second parameter is ignored.
template <float PluginAnimate::*Field>
float Variable(ChrCntl_AnimViewInfo_s* view, std::int32_t) {
    return view != nullptr && view->parentObject != nullptr ? Owner(view)->*Field : 1.0f;
}
float ZeroWithPlugin(ChrCntl_AnimViewInfo_s* view, std::int32_t) {
    return view != nullptr && view->parentObject != nullptr ? 0.0f : 1.0f;
}
float Nada(ChrCntl_AnimViewInfo_s*, std::int32_t) {
    return 1.0f;
}
float Threat(ChrCntl_AnimViewInfo_s*, std::int32_t) {
    return 0.0f;
}

// One table shared by all instances, which is why the functions in it must work from the view they
// are given and not from any particular plug-in.
ChrCntl_VariableFnTableEntry gVariables[PluginAnimate::kVariableSlots];

// Writes by index, so a second registration of the same slot replaces the first. An index outside
// 0 to kVariableSlots - 1 changes nothing and returns false.
bool RegisterVariable(std::int32_t index, const char* name, ChrCntl_VariableEvalFn fn) {
    if (index < 0 || index >= PluginAnimate::kVariableSlots) {
        return false;
    }
    gVariables[index] = {name, fn};
    return true;
}

}  // namespace

// Takes the raw asset only as a key: the character comes from the data manager, which must
// therefore have handled the same data before this client is told of it. The pointer and size are
// recorded even when no view results.
void cPluginAnimateRCBAssetClient::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    mpData = data;
    mSize = size;
    if (data == nullptr || mpPlugAnim == nullptr) {
        return;
    }
    // The data manager's handler has read the asset; a refused image has no character.
    using TOLV::Framework::Animation::QRTDataManager;
    QRTDataManager* const manager = QRTDataManager::GetSingleton();
    ChrCntl_ChrInfo_s* const character =
        manager != nullptr ? manager->CharacterOf(static_cast<const std::uint8_t*>(data)) : nullptr;
    if (character == nullptr) {
        OSReport("PluginAnimate: no character in RCB data of %u bytes\n", size);
        return;  // refused data leaves the plug-in without a view
    }
    // LoadRCB checks the version itself and may still decline the character, so a view is not
    // certain after this call.
    mpPlugAnim->LoadRCB(character);
}

// Releases the view while the plug-in can still reach the character. RemoveResources also sets
// m_AssetJustRemoved, which makes the next SetRcbResource register this client afresh.
void cPluginAnimateRCBAssetClient::OnUnLoad(void*, std::uint32_t, cVoskFileIdentifier*) {
    mpData = nullptr;
    mSize = 0;
    if (mpPlugAnim != nullptr) {
        mpPlugAnim->RemoveResources();
    }
}

// ---- Plug-in ----

void HybridPluginSeedAnimate_Init(HybridPluginSeed* seed) {
    // The cast needs a seed of type PluginSeedAnimate; gAnimateInfo pairs this function with that
    // type's size. Only these four fields are written, so the others keep whatever the caller put
    // there.
    auto& animate = *static_cast<PluginSeedAnimate*>(seed);
    animate.mEnableViewCull = 1;
    animate.mUseFootIk = 0;
    animate.mDisableAnimTranslations = 0;
    animate.mScale = 1.0f;
}

PluginAnimate::PluginAnimate() = default;

PluginAnimate::~PluginAnimate() {
    // The client is withdrawn before the members go, since a later load or unload would otherwise
    // call into a destroyed plug-in. After a DeInit that already removed it the flag is false, and
    // RemoveResources finds no view, so nothing is done twice.
    if (m_AssetClientAdded) {
        gVoskAssetManager.AssetClientRemove(&mRCBClient);
    }
    RemoveResources();
}

void PluginAnimate::Init(HybridPluginSeed* seed) {
    const auto& animate = *static_cast<const PluginSeedAnimate*>(seed);
    // Playback and motion state is put back to its starting values here, so a plug-in that is
    // initialised again does not inherit flags from its previous use.
    m_UpdateMotion = m_CalculateVelocities = m_UseVerticalVelocities = m_DirectMotion = false;
    m_Running = m_AnimWillEnd = m_AnimEnded = m_UseRotationData = m_UseFootIk = false;
    m_IsInterruptable = m_ForceNoFOVCullNextFrame = m_IsCharacterInAir = false;
    m_EnableViewConeCulling = m_ArmIkWandLagEnabled = m_FootPlacementOn = m_UseCentreOfMass = true;
    m_ArmIkOffLeft = m_ArmIkOffRight = m_AssetClientAdded = m_AssetJustRemoved = false;
    m_FirstQRTTickDone = m_QRTTickedLastFrame = m_ClonedAnimations = m_AttachedToHybrid = m_FreezeAnims = false;
    m_ResetGmRotScale = m_FootIkLockOrientation = true;
    // The pointer is overwritten, not freed: a view from earlier use must have been released
    // through DeInit before Init runs again.
    m_pQRTData = nullptr;
    m_CurrentAnimation = -1;
    m_TranslationVelocity = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    m_GameMovementScale = cVector(1.0f, 1.0f, 1.0f, 1.0f);
    m_GMRotationYScale = 1.0f;
    m_CharacterDataTimestamp = 0;
    m_KeepArmIk = false;
    m_ClipNodeBoneIdx = -1;
    ClearMotionDeltas();

    // The sibling plug-ins are looked up here and kept as plain pointers, so they have to be on
    // the hybrid before this runs. Each may be null. m_pRenderSkinned matters most: without it
    // SimUpdate returns before it advances anything.
    m_pPhysics = static_cast<PluginPhysics*>(gHybridManager.GetpPlugin(mpHybrid, PluginPhysics::kEnum));
    m_pRenderSkinned =
        static_cast<PluginRenderSkinned*>(gHybridManager.GetpPlugin(mpHybrid, PluginRenderSkinned::kEnum));
    m_pRenderSkinnedSubordinate = static_cast<PluginRenderSkinnedSubordinate*>(
        gHybridManager.GetpPlugin(mpHybrid, PluginRenderSkinnedSubordinate::kEnum));

    m_UseAccurateGM = animate.mAccurateMotion != 0;
    // Direct motion wins when the seed asks for both kinds. Physics motion starts with horizontal
    // velocity only, which is what the false argument selects.
    if (animate.mEnableMotion != 0) {
        EnableDirectMotion();
    } else if (animate.mEnablePhysicsMotion != 0) {
        EnablePhysicalMotion(false);
    } else {
        DisableMotion();
    }
    m_FootFlags = RigFootFlags{};
    m_UseFootIk = m_pCharacterIkVars != nullptr && animate.mUseFootIk != 0;  // foot IK needs an IK block
    m_DisableAnimTranslations = animate.mDisableAnimTranslations != 0;
    m_EnableViewConeCulling = animate.mEnableViewCull != 0;

    m_ResourceIdentifierRcb = animate.mRcbFile;
    // The request can reach LoadRCB before it returns. The motion and foot IK settings are
    // therefore made above: LoadRCB reads m_UseAccurateGM and may clear m_UseFootIk for a small
    // rig, and assigning that flag afterwards would undo the decision.
    if (MeshReady()) {
        SetRcbResource(m_ResourceIdentifierRcb);
    } else {
        mRCBClient.mpPlugAnim = nullptr;  // SimUpdate asks once the mesh has loaded
    }
    m_Scale = animate.mScale;
    // The renderer gets the same scale that UpdateMotion and GetRootToBoneMatrixById apply to
    // translations; changing one without the other would part the drawn model from its motion.
    if (m_pRenderSkinned != nullptr) {
        m_pRenderSkinned->mScale = m_Scale;
    }
    // The flag is static, so the first plug-in to be initialised fills the table and later ones
    // reuse it.
    if (!ms_VariableCallbacksRegistered) {
        RegisterVariables();
        ms_VariableCallbacksRegistered = true;
    }
    m_QRTEventHandler.Init(*mpHybrid);
    m_PyraModule.Init();
    // Covers a clip node that was named before this Init. If the view is not there yet the index
    // stays -1, and LoadRCB resolves the stored hash later.
    if (m_ClipNodeBoneIdx == -1 && m_ClipNodeHash != 0) {
        SetClipNode(m_ClipNodeHash);
    }
    m_InViewCone = true;
    m_InViewConeCached = false;
}

void PluginAnimate::RegisterVariables() {
    // All slots get the filler first, because the entries below leave gaps: index 11 to 14, for
    // example, has no row and keeps evaluating to 1.0.
    for (std::int32_t i = 0; i < kVariableSlots; ++i) {
        gVariables[i] = {"nada", &Nada};
    }
    // The index decides the slot, so the order of the rows is free, but changing an index moves
    // the variable for the animation runtime.
    const struct {
        std::int32_t index;
        const char* name;
        ChrCntl_VariableEvalFn fn;
    } entries[] = {
        {4, "player_motion", &ZeroWithPlugin},
        {5, "walk_to_run_ratio", &Variable<&PluginAnimate::m_WalkToRunRatio>},
        {6, "walk_speed", &Variable<&PluginAnimate::m_WalkSpeed>},
        {7, "run_speed", &Variable<&PluginAnimate::m_RunSpeed>},
        {8, "leanroll", &Variable<&PluginAnimate::m_LocomotionLeanRatio>},
        {9, "bank_fly", &ZeroWithPlugin},
        {10, "bank_boost", &ZeroWithPlugin},
        {15, "pitch", &Variable<&PluginAnimate::m_PitchRatio>},
        {16, "threat", &Threat},
        {19, "charms_pitch", &ZeroWithPlugin},
        {20, "charms_strain", &Variable<&PluginAnimate::m_PreemptTurn>},
        {21, "swim", &ZeroWithPlugin},
        {24, "variant", &Variable<&PluginAnimate::m_VariantRatio>},
        {25, "blowdart", &ZeroWithPlugin},
        {27, "bent_arm", &Variable<&PluginAnimate::m_BentArmRatio>},
        {28, "right_stick_magnitude", &Variable<&PluginAnimate::m_RightStickMag>},
        {29, "right_stick_angle", &Variable<&PluginAnimate::m_RightStickAngle>},
        {30, "right_stick_left_right", &Variable<&PluginAnimate::m_RightStickLR>},
        {31, "right_stick_up_down", &Variable<&PluginAnimate::m_RightStickUD>},
        {32, "left_stick_magnitude", &Variable<&PluginAnimate::m_LeftStickMag>},
        {33, "left_stick_angle", &Variable<&PluginAnimate::m_LeftStickAngle>},
        {34, "left_stick_left_right", &Variable<&PluginAnimate::m_LeftStickLR>},
        {35, "left_stick_up_down", &Variable<&PluginAnimate::m_LeftStickUD>},
        {36, "strafe_cbt_fwd_left", &Variable<&PluginAnimate::m_StrafeFwdLeft>},
        {37, "strafe_cbt_bwd_left", &Variable<&PluginAnimate::m_StrafeBwdLeft>},
        {38, "strafe_cbt_bwd_right", &Variable<&PluginAnimate::m_StrafeBwdRight>},
        {39, "strafe_cbt_fwd_right", &Variable<&PluginAnimate::m_StrafeFwdRight>},
        {40, "jog_frame_rate", &Variable<&PluginAnimate::m_JogFrameRate>},
        {41, "walk_frame_rate", &Variable<&PluginAnimate::m_WalkFrameRate>},
    };
    for (const auto& entry : entries) {
        static_cast<void>(RegisterVariable(entry.index, entry.name, entry.fn));
    }
    // Handed over after both loops, when no slot is left without a name and a function.
    ChrCntl_RegisterVariableFnTable(gVariables, kVariableSlots);
}

// A subordinate mesh delays readiness only if it exists and is valid. Without a skinned renderer
// the answer is false for good, which is why SimUpdate tests that pointer separately before it
// asks for the data.
bool PluginAnimate::MeshReady() const {
    if (m_pRenderSkinned == nullptr || !m_pRenderSkinned->mSkinnedMesh.IsLoaded()) {
        return false;
    }
    return m_pRenderSkinnedSubordinate == nullptr || !m_pRenderSkinnedSubordinate->IsValid() ||
           m_pRenderSkinnedSubordinate->IsLoaded();
}

void PluginAnimate::SetRcbResource(const ResourceIdentifier& id) {
    // A zero first word means no file is named. Clearing the client's plug-in pointer makes OnLoad
    // and OnUnLoad leave this plug-in alone.
    if (id.m_Data[0] == 0) {
        mRCBClient.mpPlugAnim = nullptr;
        return;
    }
    // After RemoveResources the client may still be registered for data whose view has gone. It is
    // taken out here so that the test below passes and the data is delivered again.
    if (m_AssetJustRemoved) {
        if (mRCBClient.mpPlugAnim != nullptr && m_AssetClientAdded) {
            m_AssetClientAdded = false;
            gVoskAssetManager.AssetClientRemove(&mRCBClient);
        }
        m_AssetJustRemoved = false;
    }
    // Makes repeated calls harmless: SimUpdate comes here on each tick while there is no view, yet
    // a request already pending is not added twice.
    if (!m_AssetClientAdded) {
        cVoskFileIdentifier file;
        file.SetFileName(id.m_Data[0], "RCB");
        // Pointer and flag are set before the add because OnLoad may run inside it. OnLoad returns
        // early on a null plug-in, so setting the pointer afterwards would lose data that was
        // already in.
        mRCBClient.mpPlugAnim = this;
        m_AssetClientAdded = true;
        gVoskAssetManager.AssetClientAdd(&mRCBClient, file);  // loads at once when the data is in
    }
}

void PluginAnimate::LoadRCB(ChrCntl_ChrInfo_s* character) {
    // Both version limits are inclusive. A character that fails the test leaves an existing view
    // untouched.
    if (character == nullptr || character->version < QV::QRT::kOldestCharacterVersion ||
        character->version > QV::QRT::kNewestCharacterVersion) {
        return;
    }
    // A reload or relocation replaces the view: the earlier one and its character go first, so nothing
    // is left pointing at data that has gone.
    if (m_pQRTData != nullptr) {
        RemoveResources();
        // RemoveResources has just set this flag, but here the client stays registered and its
        // data is present. Left set, it would make the next SetRcbResource drop and re-add the
        // client for nothing.
        m_AssetJustRemoved = false;
    }
    // Borrowed, not owned: the data manager keeps the character, and RemoveResources just forgets
    // the pointer.
    mpCharacter = character;
    const bool subordinate = m_pRenderSkinnedSubordinate != nullptr && m_pRenderSkinnedSubordinate->IsValid();
    m_FirstQRTTickDone = false;
    m_QRTTickedLastFrame = false;
    m_pQRTData = new ChrCntl_AnimViewInfo_s();
    const std::uint32_t options = m_UseAccurateGM ? 1 : 0;
    // With no skinned mesh the view is either dropped, when a PluginRender sits on the hybrid, or
    // built with no bones for the model. Such a view serves name and state lookups; SimUpdate
    // keeps its banks current but does not advance it.
    if (!subordinate && m_pRenderSkinned == nullptr) {
        if (gHybridManager.GetpPlugin(mpHybrid, PluginRender::kEnum) != nullptr) {
            delete m_pQRTData;
            m_pQRTData = nullptr;
            mpCharacter = nullptr;
            return;
        }
        QRTUtils::SetupAnimViewInfo(m_pQRTData, mpCharacter, this, &m_QRTEventHandler, 0, options, "NoModel");
        m_BoneMappingValid = false;
        m_UseFootIk = false;
        return;
    }
    // A valid subordinate mesh decides the bone count. SetupSkeletonAndBindToMesh makes the same
    // choice for the names, and the two must agree.
    const auto bones = static_cast<std::int32_t>(subordinate ? m_pRenderSkinnedSubordinate->GetMesh().GetNumBones()
                                                             : m_pRenderSkinned->mSkinnedMesh.GetNumBones());
    QRTUtils::SetupAnimViewInfo(m_pQRTData, mpCharacter, this, &m_QRTEventHandler, bones, options, "");
    // Characters older than kBlendShapeVersion count as having no blend shapes, and their
    // mNumBlendShapes is not read.
    m_pQRTData->numBlendShapes = mpCharacter->version >= ChrCntl_ChrInfo_s::kBlendShapeVersion
                                     ? static_cast<std::int16_t>(mpCharacter->mNumBlendShapes)
                                     : 0;
    SetupSkeletonAndBindToMesh();
    // An index found in an earlier view means nothing in this one, so the clip node is resolved
    // again from its hash.
    if (m_ClipNodeHash != 0) {
        SetClipNode(m_ClipNodeHash);
    }
    // Runs before RigLoad, which may clear the flag as well if a limb bone is missing. Neither
    // place turns foot IK on; that happens in Init alone.
    if (m_pCharacterIkVars == nullptr || GetNumBones() < AnimateRig::kMinRigViewBones) {
        m_UseFootIk = false;
    }
    RigLoad();
}

void PluginAnimate::RigLoad() {
    if (m_pCharacterAnimVars == nullptr || m_pQRTData == nullptr) {
        return;
    }
    CharacterAnimVars& vars = *m_pCharacterAnimVars;
    // The version goes along with the names so that the binding can take account of older
    // characters.
    AnimateRig::BindBlendshapeCallbackInfo(vars, mpCharacter->mBlendShapeNames, mpCharacter->version);
    for (int i = 0; i < AnimateRig::kCachedBones; ++i) {
        const std::int32_t bone = ChrCntl_Extensions_BoneIndexFromName(m_pQRTData, AnimateRig::kCachedBoneNames[i]);
        // The cache holds signed bytes, so an index of 127 is kept while 128 is stored as -1, the
        // same as a bone that was not found. Readers treat -1 as no bone.
        vars.m_BoneIxCache[i] = static_cast<std::int8_t>(bone >= 0 && bone < 128 ? bone : -1);
    }
    const std::uint32_t bones = GetNumBones();
    // Reset before the size test, so that a small rig loaded after a full one does not keep the
    // earlier jaw index.
    vars.m_JawBoneBoneIndex = -1;
    vars.m_JawBoneModifier = ChrCntl_Transform{};
    if (bones >= AnimateRig::kMinRigViewBones) {
        vars.m_JawBoneBoneIndex = ChrCntl_Extensions_BoneIndexFromName(m_pQRTData, "jaw_visual");
    }
    // Foot and arm IK need the IK block, a full rig and every bone they move.
    if (m_pCharacterIkVars == nullptr || bones < AnimateRig::kMinRigViewBones || bones > AnimateRig::kMaxModelBones) {
        return;
    }
    // The rig code takes the view as an untyped pointer and gets its indices through this
    // function; the view passed beside it must be the ChrCntl_AnimViewInfo_s the cast expects.
    const auto lookup = [](const void* view, const char* name) {
        return ChrCntl_Extensions_BoneIndexFromName(static_cast<const ChrCntl_AnimViewInfo_s*>(view), name);
    };
    if (!AnimateRig::SetUpLimbs(*m_pCharacterIkVars, vars, lookup, m_pQRTData)) {
        m_UseFootIk = false;
    }
}

// Runs after Advance has built this tick's matrices, since IK and the camera bone work on them.
// SimUpdate skips it for a tick that was off screen or failed to advance.
void PluginAnimate::RigTick(bool inView, float dt) {
    if (m_pCharacterAnimVars == nullptr || m_pQRTData == nullptr) {
        return;
    }
    CharacterAnimVars& vars = *m_pCharacterAnimVars;
    // The count is a signed value taken from the character data. Clamping keeps the update inside
    // aMorphTargetCtrl: -3 becomes 0, and anything above kMorphTargets becomes kMorphTargets.
    const auto weights = static_cast<std::size_t>(
        std::clamp<std::int32_t>(m_pQRTData->numBlendShapes, 0, ChrCntl_AnimViewInfo_s::kMorphTargets));
    AnimateRig::UpdateBlendshapes(vars, mpHybrid, m_pQRTData->aMorphTargetCtrl, weights);
    if (m_UseFootIk && inView && m_pCharacterIkVars != nullptr) {
        // The switches live in the plug-in and are copied into the rig's flags on each IK tick, so
        // a change made between ticks takes effect at the next one and a direct write to these
        // four flags would be overwritten.
        m_FootFlags.m_FootPlacementOn = m_FootPlacementOn;
        m_FootFlags.m_FootIkLockOrientation = m_FootIkLockOrientation;
        m_FootFlags.m_UseCentreOfMass = m_UseCentreOfMass;
        m_FootFlags.m_ArmIkWandLagEnabled = m_ArmIkWandLagEnabled;
        AnimateRig::RigIkInput input;
        input.m_pHybrid = mpHybrid;
        input.m_HybridMatrix = mpHybrid->mPosition;
        input.m_Scale = m_Scale;
        // The translation is still unscaled here, with m_Scale passed beside it. UpdateMotion
        // multiplies the same vector in place later in the tick, so running it first would change
        // what IK receives.
        input.m_RootMotion = m_pQRTData->gameMovement.translation;
        input.m_DesiredDirection = mpHybrid->mPosition.za;
        input.m_pPhysics = m_pPhysics;
        input.m_HasAgent = gHybridManager.GetpPlugin(mpHybrid, PluginAgent::kEnum) != nullptr;
        input.m_FrameTime = dt;
        input.m_DefaultCentreOfMass = m_DefaultCentreOfMass;
        (void)AnimateRig::ProcessIK(*m_pCharacterIkVars, vars, m_FootFlags, *m_pQRTData, input);
        // The matrix is fetched after ProcessIK so the callback sees the wrist where IK left it.
        // If the name is not found the callback is not called this tick.
        if (vars.m_rootToWristBoneMatrixCallback != nullptr) {
            BoneIdentifier wrist;
            if (GetBoneIdFromName("rt_wrist02", wrist)) {
                cMatrix rootToWrist;
                GetRootToBoneMatrixById(wrist, rootToWrist);
                vars.m_rootToWristBoneMatrixCallback(mpHybrid, rootToWrist);
            }
        }
    } else {
        // With foot IK off, foot locks from an earlier tick are cleared instead of waiting to be
        // applied when it comes back.
        ResetFootIk();
    }
    // Comes last so that the cached camera bone includes whatever IK did to the matrices.
    AnimateRig::CacheCameraBone(vars, mpHybrid->mPosition, m_pQRTData->boneMatrices, m_pQRTData->maxBones);
}

// Works without a view too: the rig is then given no matrices and a bone count of 0. It needs the
// IK block, and without one it does nothing.
void PluginAnimate::ResetFootIk() {
    if (m_pCharacterIkVars == nullptr) {
        return;
    }
    m_FootFlags.m_DisableFootLockUntilAnimEnd = false;
    m_FootFlags.m_EnableFootLockAfterTransition = false;
    AnimateRig::ResetFootIk(*m_pCharacterIkVars, m_pCharacterAnimVars,
                            m_pQRTData != nullptr ? m_pQRTData->boneMatrices : nullptr,
                            m_pQRTData != nullptr ? m_pQRTData->maxBones : 0);
}

void PluginAnimate::EnableWandArmIk(bool on) {
    // While m_ArmIkOffRight is set, requests in both directions are ignored, including the
    // switch-off made by StartAnimationById, which clears that flag only after calling here.
    if (m_pCharacterIkVars == nullptr || m_ArmIkOffRight) {
        return;
    }
    // Wand lag comes back on only when arm IK goes from off to on. Asking again while it is on
    // leaves a lag that was switched off as it is.
    if (on && !m_pCharacterIkVars->m_WandArmIkOn) {
        m_ArmIkWandLagEnabled = true;
    }
    AnimateRig::EnableWandArmIk(*m_pCharacterIkVars, on);
}

void PluginAnimate::SetupSkeletonAndBindToMesh() {
    // -1 marks a view bone with no model bone. Resetting the whole table drops entries left by the
    // previous model.
    std::fill(std::begin(m_ModelBoneOfViewBone), std::end(m_ModelBoneOfViewBone), std::int8_t{-1});
    if (m_pRenderSkinned == nullptr || m_pQRTData == nullptr || !m_pRenderSkinned->mSkinnedMesh.IsValid()) {
        return;
    }
    const bool subordinate = m_pRenderSkinnedSubordinate != nullptr && m_pRenderSkinnedSubordinate->IsValid();
    const SkinnedMesh& skinned = m_pRenderSkinned->mSkinnedMesh;
    const SkinnedMeshSubordinate* sub = subordinate ? &m_pRenderSkinnedSubordinate->GetMesh() : nullptr;
    // The cap keeps the model bone index small enough for the signed byte it is stored in further
    // down.
    std::uint32_t n = sub != nullptr ? sub->GetNumBones() : skinned.GetNumBones();
    if (n >= kMaxNameTable) {
        n = kMaxNameTable - 1;
    }
    const QV::QRT::Skeleton* skeleton = QV::QRT::View_Skeleton(m_pQRTData);
    // Without a skeleton the count is 0, no name is found, and all named model bones are appended
    // from slot 0.
    const std::int32_t c = skeleton != nullptr ? skeleton->numBones : 0;
    const ChrCntl_IndexLookupEntry_s* lookup = skeleton != nullptr ? skeleton->boneIndexLookupTable.data() : nullptr;
    const auto entries = skeleton != nullptr ? static_cast<std::int32_t>(skeleton->boneIndexLookupTable.size()) : 0;
    const char* names[kMaxNameTable];
    // Slots that no model bone claims keep an empty string, so the binding gets a readable name
    // for them rather than an unset pointer.
    for (const char*& name : names) {
        name = "";
    }
    std::uint32_t appended = 0;
    if (m_pCharacterAnimVars != nullptr) {
        m_pCharacterAnimVars->m_ExtraBoneInfo.clear();
    }
    for (std::uint32_t q = 0; q < n; ++q) {
        const char* name = sub != nullptr ? sub->GetBoneName(q) : skinned.GetBoneName(q);
        if (name == nullptr) {
            continue;
        }
        // Bound by the name's hash; an index outside the skeleton counts as not found.
        std::int32_t i = ChrCntl_IndexLookup_IndexFromName(name, lookup, entries);
        if (i >= c) {
            i = -1;
        }
        // Known bones take the skeleton's index and unknown ones follow after its last. With 60
        // skeleton bones, a model bone found at 12 goes to slot 12, the first unknown to 60 and
        // the second to 61. The counter moves only for unknown bones, so their slots have no gaps.
        const std::uint32_t slot = i >= 0 ? static_cast<std::uint32_t>(i) : static_cast<std::uint32_t>(c) + appended++;
        // A slot past the table gets neither name nor mapping, though an unknown bone is still
        // recorded for the rig below.
        if (slot < kMaxNameTable) {
            names[slot] = name;
            m_ModelBoneOfViewBone[slot] = static_cast<std::int8_t>(q);  // q < 128
        }
        // The rig keeps a record of each model bone the animation does not know.
        if (i < 0 && m_pCharacterAnimVars != nullptr) {
            m_pCharacterAnimVars->m_ExtraBoneInfo.push_back(
                {static_cast<std::int16_t>(q), static_cast<std::int16_t>(slot), AnimateRig::ExtraBoneNameHash(name)});
        }
    }
    if (m_pCharacterAnimVars != nullptr) {
        CharacterAnimVars& vars = *m_pCharacterAnimVars;
        vars.m_NumExtraBones = static_cast<std::int32_t>(vars.m_ExtraBoneInfo.size());
        // The models carry no bind pose to take local matrices from: extra bones stay where their parents are.
        cMatrix identity;
        identity.BuildIdentity();
        vars.m_ExtraBoneMatricesLS.assign(vars.m_ExtraBoneInfo.size(), identity);
    }
    const char* morphs[kMaxNameTable];
    const std::uint32_t morphCount = MorphTargetNames(*mpCharacter, std::span(morphs, kMaxNameTable - 1));
    // The count passed is the view's, not n, because names is indexed by view bone. Binding needs
    // mpCharacter and the view in place, so LoadRCB sets both before it calls this function.
    m_pRenderSkinned->mSkinnedMesh.BindAnimation(static_cast<long>(GetNumBones()), names, static_cast<long>(morphCount),
                                                 morphs);
}

// Tears down what depends on the view and may be called again without harm, since a null view is
// skipped. It does not unregister the asset client; m_AssetJustRemoved leaves that to the next
// SetRcbResource. The view is deinitialised before it is deleted, and before the character pointer
// is dropped.
void PluginAnimate::RemoveResources() {
    if (m_pQRTData != nullptr) {
        QRTUtils::DeinitAnimViewInfo(m_pQRTData);
        delete m_pQRTData;
        m_pQRTData = nullptr;
    }
    mpCharacter = nullptr;
    m_Running = false;
    m_BoneMappingValid = false;
    m_SubordinateMeshLoaded = false;
    m_BoneOffsetsValid = false;  // offsets of the model bound to the view that went
    m_AssetJustRemoved = true;
    m_FirstQRTTickDone = false;
    m_QRTTickedLastFrame = false;
}

void PluginAnimate::DeInit() {
    // The client goes first so that no asset callback arrives while the rest is being taken down.
    // Clearing the flag also tells the destructor that there is nothing left to remove.
    if (mRCBClient.mpPlugAnim != nullptr && m_AssetClientAdded) {
        m_AssetClientAdded = false;
        gVoskAssetManager.AssetClientRemove(&mRCBClient);
        m_AssetJustRemoved = false;
    }
    m_QRTEventHandler.DeInit();
    m_PyraModule.DeInit();
    RemoveResources();
    UnlinkEvents();
    UnregisterEvents();
    m_FirstQRTTickDone = false;
    m_QRTTickedLastFrame = false;
}

// ---- Playback ----

bool PluginAnimate::StartAnimationById(std::int32_t id, bool blend, bool restart) {
    // An unknown id or a missing view is turned down before anything changes, so the current
    // animation plays on. A start that fails further down stops playback instead.
    if (m_pQRTData == nullptr || !QV::QRT::Character_IsValidStateId(m_pQRTData->character, id)) {
        return false;
    }
    // A blend needs three things: the caller asks for it, something is already running, and
    // transitions are enabled globally. Otherwise the state is set outright at frame 0.
    const bool started = blend && m_Running && ms_EnableTransitions
                             ? ChrCntl_Extensions_TransitionToStateById(m_pQRTData, id, true, false)
                             : ChrCntl_Extensions_SetToStateById(m_pQRTData, id, 0.0f);
    if (!started) {
        m_Running = false;
        m_CurrentAnimation = -1;
        return false;
    }
    // Going to a different state ends wand arm IK unless m_KeepArmIk holds it. Starting the
    // current state again leaves it alone, which is why this comparison comes before
    // m_CurrentAnimation is updated.
    if (id != m_CurrentAnimation && !m_KeepArmIk) {
        EnableWandArmIk(false);
    }
    m_ArmIkOffLeft = m_ArmIkOffRight = false;
    m_CurrentAnimation = id;
    m_ArmIkWandLagEnabled = m_Running = m_UseCentreOfMass = true;
    m_AnimEnded = m_AnimWillEnd = m_IsInterruptable = m_IsCharacterInAir = false;
    // A caller that clears m_ResetGmRotScale beforehand keeps its rotation scale through one
    // successful start. The flag is set again right after, so the start that follows goes back to
    // 1.0.
    if (m_ResetGmRotScale) {
        m_GMRotationYScale = 1.0f;
    }
    m_ResetGmRotScale = true;
    if (restart) {
        m_pQRTData->flags |= ChrCntl_AnimViewInfo_s::kFlagRestart;
    }
    return true;
}

// Differs from the other overload in that the caller chooses start frame, duration and blend
// types. It blends whenever something is running, and a disabled ms_EnableTransitions merely
// replaces the duration with 1.0.
bool PluginAnimate::StartAnimationById(const TransitionData& data) {
    if (m_pQRTData == nullptr || !QV::QRT::Character_IsValidStateId(m_pQRTData->character, data.m_Id)) {
        return false;
    }
    const float blendTime = ms_EnableTransitions ? data.m_Duration : 1.0f;
    const bool started = m_Running ? ChrCntl_Extensions_TransitionToStateByIdDynamic(
                                         m_pQRTData, data.m_Id, data.m_StartFrame, blendTime, data.m_OutType,
                                         data.m_InType, data.m_UsePercentBlend)
                                   : ChrCntl_Extensions_SetToStateById(m_pQRTData, data.m_Id, data.m_StartFrame);
    if (!started) {
        m_Running = false;
        m_CurrentAnimation = -1;
        return false;
    }
    // Unlike the other overload this does not compare ids or look at m_KeepArmIk: starting the
    // same state again ends wand arm IK too.
    EnableWandArmIk(false);
    m_ArmIkOffLeft = m_ArmIkOffRight = false;
    m_CurrentAnimation = data.m_Id;
    m_ArmIkWandLagEnabled = m_Running = m_UseCentreOfMass = true;
    m_AnimEnded = m_AnimWillEnd = m_IsInterruptable = m_IsCharacterInAir = false;
    if (m_ResetGmRotScale) {
        m_GMRotationYScale = 1.0f;
    }
    m_ResetGmRotScale = true;
    return true;
}

std::int32_t PluginAnimate::GetAnimationIdFromName(const char* name) const {
    return GetAnimationIdFromNameNoAssert(name);
}

bool PluginAnimate::StartAnimationFromFrame(std::int32_t id, float startFrame) {
    // Fields not set here keep the defaults of TransitionData, so those defaults decide how the
    // blend behaves.
    TransitionData data;
    data.m_Id = id;
    data.m_StartFrame = startFrame;
    data.m_UsePercentBlend = true;
    return StartAnimationById(data);
}

std::int32_t PluginAnimate::GetAnimationIdFromNameNoAssert(const char* name) const {
    std::int32_t id = -1;
    // -1 stands for both no view and no such state, and callers cannot tell the two apart. Before
    // the data has loaded every name gives -1.
    if (m_pQRTData == nullptr || !Character_StateIdFromName(name, m_pQRTData, &id)) {
        return -1;
    }
    return id;
}

bool PluginAnimate::IsAnimationComplete() const {
    // Having nothing to play counts as complete, so a caller waiting for the end does not wait
    // forever on a missing view or a failed start.
    if (m_pQRTData == nullptr || !m_Running || m_CurrentAnimation == -1) {
        return true;
    }
    return ChrCntl_Extensions_AnimEnd(m_pQRTData);
}

bool PluginAnimate::IsTransitionComplete() const {
    // Tested before the view, so a plug-in that is not running reports complete even without one.
    if (m_ClonedAnimations || !m_Running) {
        return true;
    }
    if (m_pQRTData == nullptr) {
        return false;
    }
    return !ChrCntl_Transition_CurrentlyTransitioning(m_pQRTData, m_pQRTData->prevStateHeadIndex);
}

std::int32_t PluginAnimate::GetNumFramesInAnimationById(std::int32_t id) const {
    return ChrCntl_LengthOfFirstMotionInState(m_pQRTData, id);
}

void PluginAnimate::SetAnimSpeed(float speed) {
    // Without a view the speed is dropped rather than remembered, and LoadRCB does not restore it,
    // so it has to be set again after a reload.
    if (m_pQRTData != nullptr) {
        m_pQRTData->m_AnimSpeed = speed;
    }
}

void PluginAnimate::SetClipNode(std::uint32_t nameHash) {
    // The hash is kept even when the bone cannot be resolved yet; LoadRCB uses it to find the
    // index in each new view. With -1 as index IsInView falls back to the hybrid's position.
    m_ClipNodeHash = nameHash;
    m_ClipNodeBoneIdx = m_pQRTData != nullptr ? ChrCntl_Extensions_BoneIndexFromHashedName(m_pQRTData, nameHash) : -1;
}

// Passes m_pQRTData on unchecked, so callers make sure there is a view. The renderer's world frame
// is brought up to date before the bones are handed over.
void PluginAnimate::WritePose(bool teleport) {
    if (m_pRenderSkinned == nullptr || !m_pRenderSkinned->mSkinnedMesh.IsValid()) {
        return;
    }
    m_pRenderSkinned->UpdateWorldFrame();
    m_pRenderSkinned->mSkinnedMesh.UpdateAnimation(m_pQRTData, teleport, GetNumBones());
}

void PluginAnimate::TeleportWithCut() {
    if (m_pQRTData != nullptr) {
        WritePose(true);
    }
}

// ---- Motion ----

void PluginAnimate::EnableDirectMotion() {
    // Direct and physics motion exclude each other: each enabling function clears the other's flag
    // and drops deltas gathered under the previous mode.
    m_UpdateMotion = m_DirectMotion = true;
    m_CalculateVelocities = false;
    ClearMotionDeltas();
}

void PluginAnimate::EnablePhysicalMotion(bool vertical) {
    m_UpdateMotion = m_CalculateVelocities = true;
    m_DirectMotion = false;
    m_UseVerticalVelocities = vertical;
    ClearMotionDeltas();
}

void PluginAnimate::DisableMotion() {
    // Gathered deltas stay as they are here; enabling either mode later clears them.
    m_UpdateMotion = m_CalculateVelocities = m_DirectMotion = false;
}

void PluginAnimate::ClearMotionDeltas() {
    m_TranslationDelta = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    m_RotationDelta = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    m_TimeDelta = 0.0f;
}

void PluginAnimate::UpdateMotion(float dt) {
    // dt is a divisor below, so a paused tick with dt of 0 has to leave here.
    if (m_pQRTData == nullptr || dt <= 0.0f) {
        return;
    }
    const float s = m_Scale;
    cVector& moved = m_pQRTData->gameMovement.translation;
    // Scales the view's own vector in place, so whoever reads gameMovement later in the tick gets
    // the scaled value.
    moved = cVector(moved.x * s, moved.y * s, moved.z * s, 0.0f);
    m_TimeDelta += dt;
    const cVector sum = m_TranslationDelta + moved;
    m_TranslationDelta =
        cVector(sum.x * m_GameMovementScale.x, sum.y * m_GameMovementScale.y, sum.z * m_GameMovementScale.z, 0.0f);
    const cQuat& turn = m_pQRTData->gameMovement.rotation;
    m_RotationDelta = m_RotationDelta + cVector(turn.x, turn.y, turn.z, 0.0f);
    cVector world;
    mpHybrid->mPosition.ApplyAxes(m_TranslationDelta, world);
    // With m_Scale 2, unit movement scale and empty deltas, a step of 0.05 along z becomes 0.1. At
    // dt 0.05 that is a speed of 2 along the hybrid's z axis.
    m_TranslationVelocity = cVector(world.x / dt, world.y / dt, world.z / dt, 0.0f);
    // The deltas are cleared on each tick in this mode, with or without physics, so a velocity
    // stands for one tick's movement and not for a running sum.
    if (m_CalculateVelocities) {
        if (m_pPhysics != nullptr) {
            if (m_UseVerticalVelocities) {
                m_pPhysics->ChangeVelocityTo(m_TranslationVelocity, kMotionRate);
            } else {
                m_pPhysics->ChangeHorizontalVelocityTo(m_TranslationVelocity, kMotionRate);
            }
        }
        ClearMotionDeltas();
    }
    // A tick without translation leaves the matrix alone, which spares the physics body a
    // pointless teleport.
    if (m_DirectMotion &&
        (m_TranslationDelta.x != 0.0f || m_TranslationDelta.y != 0.0f || m_TranslationDelta.z != 0.0f)) {
        mpHybrid->mPosition.ApplyAxes(m_TranslationDelta, world);
        cMatrix next = mpHybrid->mPosition;
        next.wa = cVector(next.wa.x + world.x, next.wa.y + world.y, next.wa.z + world.z, 1.0f);
        // If there is a physics body the move goes through it rather than being written to the
        // hybrid behind its back. Without one the matrix is set directly.
        if (m_pPhysics != nullptr) {
            m_pPhysics->TeleportWithInterpolation(next, TELEPORT_POSITION_AND_ROTATION, false);
        } else {
            mpHybrid->mPosition = next;
        }
        ClearMotionDeltas();
    }
}

// ---- Tick ----

bool PluginAnimate::IsInView() {
    // Counts as visible until one tick has been completed in view, so a new character gets a real
    // pose before culling can apply.
    if (!m_FirstQRTTickDone) {
        return true;
    }
    if (mpHybrid->HasState(HybridState::kAsleep)) {
        return false;
    }
    // The answer holds until SimUpdate clears the flag at its next running tick, so further calls
    // in between cost nothing and agree with each other.
    if (m_InViewConeCached) {
        return m_InViewCone;
    }
    m_InViewConeCached = true;
    cVector point = mpHybrid->mPosition.wa;
    // The bone's position is relative to the hybrid and is brought into the world before the test.
    // An unresolved clip node, or an index beyond the view's bones, leaves the hybrid's own
    // position as the point.
    if (m_ClipNodeBoneIdx >= 0 && m_pQRTData != nullptr && m_pQRTData->boneMatrices != nullptr &&
        m_ClipNodeBoneIdx < m_pQRTData->maxBones) {
        mpHybrid->mPosition.Apply(m_pQRTData->boneMatrices[m_ClipNodeBoneIdx].wa, point);
    }
    m_InViewCone = true;
    // Without a camera service there is nothing to test against and the character counts as
    // visible.
    if (const iCameraShotServices* const cameras = Service<iCameraShotServices>::Get()) {
        const cMatrix& view = cameras->GetViewMatrix();
        const cVector forward = view.za;
        const cVector back = view.wa - forward;  // a point one unit behind the camera
        // Measuring from behind the camera keeps near objects in view: one exactly at the camera
        // gives a cosine of 1. For a camera at the origin looking along z, a point at (3, 0, 3)
        // gives d = (3, 0, 4), length 5 and cosine 0.8, and is culled if kViewConeCosine is
        // higher. The length test keeps a zero vector from being normalised.
        const cVector d = point - back;
        if (d.Length() != 0.0f && forward.Dot(Normalised(d)) < kViewConeCosine) {
            m_InViewCone = false;
        }
    }
    return m_InViewCone;
}

std::uint32_t PluginAnimate::GetNumBones() const {
    return m_pQRTData != nullptr ? static_cast<std::uint32_t>(m_pQRTData->maxBones) : 0;
}

bool PluginAnimate::Advance(float dt) {
    // The model's bone offsets are used only after ExtractBoneOffsetsFromModel has filled them,
    // and only with both rig blocks present. Otherwise the runtime gets null and plays the
    // animation's own translations.
    const bool offsets = m_BoneOffsetsValid && m_pCharacterIkVars != nullptr && m_pCharacterAnimVars != nullptr;
    const cVector* overrides = offsets ? m_pCharacterIkVars->m_BoneOffset : nullptr;
    const std::int32_t camera = m_pCharacterAnimVars != nullptr
                                    ? m_pCharacterAnimVars->m_BoneIxCache[AnimateRig::CAMERA_LOOK_AT]
                                    : std::int32_t{-1};
    RootBoneScaleCalc leg;
    if (offsets) {
        leg.m_ThighBoneIx = m_pCharacterAnimVars->m_BoneIxCache[AnimateRig::LT_ANKLE];
        leg.m_ShinBoneIx = m_pCharacterAnimVars->m_BoneIxCache[AnimateRig::LT_SHIN];
        leg.m_DesiredLegLength = m_pCharacterIkVars->m_LeftLeglength;
    }
    // Points at a local, which is fine because both advance calls below finish before it goes out
    // of scope.
    const RootBoneScaleCalc* rootScale = offsets ? &leg : nullptr;
    if (ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(m_pQRTData, dt, overrides, camera, rootScale)) {
        return true;
    }
    // The state's data changed under the view: restart it where it was and try once more.
    if (ChrCntl_Extensions_TransitionToStateByIdDynamic(m_pQRTData, m_pQRTData->stateId, m_pQRTData->frameNum, -1.0f,
                                                        CHRCNTL_PLAY_TILL_LAST, CHRCNTL_PLAY_LOOP, false)) {
        return ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(m_pQRTData, dt, overrides, camera, rootScale);
    }
    return false;
}

// With the animation's translations switched off and a full rig, the model's own bone offsets replace them
// once the subordinate mesh has bound its bones.
void PluginAnimate::UpdateBoneMapping() {
    const std::int32_t bones = m_pQRTData->maxBones;
    if (!m_DisableAnimTranslations || bones < AnimateRig::kMinRigViewBones || bones > AnimateRig::kMaxModelBones) {
        return;
    }
    // Tried on each tick until the subordinate skin has a valid bone remap, then skipped, since a
    // successful extraction sets m_BoneOffsetsValid.
    if (m_pCharacterIkVars != nullptr && !m_BoneOffsetsValid && m_pRenderSkinnedSubordinate != nullptr &&
        m_pRenderSkinnedSubordinate->IsValid() &&
        cModelSkinManager::IsBoneRemapValid(m_pRenderSkinnedSubordinate->GetMesh().Skin())) {
        ExtractBoneOffsetsFromModel();
    }
    if (!m_BoneMappingValid && cModelSkinManager::IsBoneRemapValid(m_pRenderSkinned->mSkinnedMesh.Skin())) {
        m_BoneMappingValid = true;
    }
}

void PluginAnimate::ExtractBoneOffsetsFromModel() {
    const auto lookup = [](const void* skin, std::uint32_t bone, cMatrix& out) {
        return cModelSkinManager::GetModelToBone(static_cast<const cModelSkinBase*>(skin), bone, out);
    };
    const cModelSkinBase* skin = m_pRenderSkinnedSubordinate->GetMesh().Skin();
    // m_ModelBoneOfViewBone says which model bone stands behind each view bone, so
    // SetupSkeletonAndBindToMesh must have run. UpdateBoneMapping has already checked that the
    // bone count lies within the rig's limits.
    AnimateRig::ExtractBoneOffsets(*m_pCharacterIkVars, m_ModelBoneOfViewBone,
                                   static_cast<std::size_t>(m_pQRTData->maxBones), lookup, skin);
    m_SubordinateMeshLoaded = true;
    m_BoneMappingValid = true;
    // From here on Advance passes the offsets to the runtime. RemoveResources clears the flag, as
    // the offsets belong to the model bound to that view.
    m_BoneOffsetsValid = true;
}

void PluginAnimate::CheckAnimTreeAndFixup() {
    // A bank that is reloaded can bring a new node for the same state id. Comparing the pointers
    // leaves an unchanged tree, and a blend in progress, undisturbed.
    const ChrCntl_AnimNode_s* node = QV::QRT::Character_GetStateNode(mpCharacter, m_pQRTData->stateId);
    if (node != m_pQRTData->animTreeRoot) {
        m_pQRTData->animTreeRoot = node;
        // The states being blended out may have gone with the bank: the blend ends here.
        ChrCntl_Transition_ClearPreviousAnims(m_pQRTData);
    }
}

void PluginAnimate::SimUpdate(const cTime&) {
    using TOLV::Framework::Animation::QRTDataManager;
    // Asks until a view exists. If the data was already in, the view is there when the call
    // returns and its shared banks are registered at once; if it arrives later, the
    // IsNewBankAvailable checks below pick them up.
    if (m_ResourceIdentifierRcb.m_Data[0] != 0 && m_pQRTData == nullptr) {
        if (m_pRenderSkinned == nullptr || MeshReady()) {
            SetRcbResource(m_ResourceIdentifierRcb);
            if (m_pQRTData != nullptr) {
                QRTDataManager::FindAndRegisterSharedBanks(mpCharacter);
            }
        }
    }
    if (m_pRenderSkinned == nullptr) {
        if (m_pQRTData != nullptr && QRTDataManager::IsNewBankAvailable(mpCharacter)) {
            QRTDataManager::FindAndRegisterSharedBanks(mpCharacter);
        }
        return;
    }
    if (m_pQRTData == nullptr || m_ClonedAnimations) {
        return;
    }
    const float dt = KRELL::Clocks::Dispatcher::GetSimRate();
    // An attached hybrid only keeps its state moving: no pose is written, and culling, rig and
    // root motion are skipped. The m_Running test comes later, so it does not stop this path.
    if (m_AttachedToHybrid) {
        m_QRTTickedLastFrame = false;
        ChrCntl_AnimView_SetOptFlags(m_pQRTData, kOffScreenOptFlags);
        static_cast<void>(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(m_pQRTData, dt, nullptr, -1, nullptr));
        return;
    }
    // The stored timestamp starts at 0. When the character's differs, the tree root is looked up
    // again before anything advances along a node that may have been replaced.
    if (m_FirstQRTTickDone && QRTDataManager::GetCharacterTimestamp(mpCharacter) != m_CharacterDataTimestamp) {
        m_CharacterDataTimestamp = QRTDataManager::GetCharacterTimestamp(mpCharacter);
        CheckAnimTreeAndFixup();
    }
    if (m_FreezeAnims) {
        // Frozen characters are held still by driving their velocity to zero, since the body would
        // otherwise keep the speed of the last tick. Without vertical velocities the vertical part
        // is left alone. The pose is still written so that the mesh follows the hybrid.
        if (m_pPhysics != nullptr) {
            const cVector zero(0.0f, 0.0f, 0.0f, 0.0f);
            if (m_UseVerticalVelocities) {
                m_pPhysics->ChangeVelocityTo(zero, kMotionRate);
            } else {
                m_pPhysics->ChangeHorizontalVelocityTo(zero, kMotionRate);
            }
            m_pPhysics->ChangeAngularVelocityTo(zero, kMotionRate);
        }
        WritePose(false);
        return;
    }
    if (!m_Running) {
        m_AnimWillEnd = false;
        return;
    }
    // Cleared before IsInView is asked, so the cone is tested anew on each running tick. With
    // culling off or the one-frame override set, the test is not made at all.
    m_InViewConeCached = false;
    const bool inView = !m_EnableViewConeCulling || m_ForceNoFOVCullNextFrame || IsInView();
    WritePose(false);  // last tick's pose: rendering runs a tick behind the animation
    m_PyraModule.Update();
    // Has to come before Advance, which looks at m_BoneOffsetsValid to decide on the overrides.
    UpdateBoneMapping();
    if (QRTDataManager::IsNewBankAvailable(mpCharacter)) {
        QRTDataManager::FindAndRegisterSharedBanks(mpCharacter);
    }
    // The override lasts for one running tick; it has been read above and is used up here.
    m_ForceNoFOVCullNextFrame = false;
    // Off screen the animation still advances, with kOffScreenOptFlags, so its timing and root
    // motion go on. m_QRTTickedLastFrame stays false, which is what skips the rig further down.
    if (inView) {
        m_QRTTickedLastFrame = true;
        ChrCntl_AnimView_SetOptFlags(m_pQRTData, 0);
    } else {
        m_QRTTickedLastFrame = false;
        ChrCntl_AnimView_SetOptFlags(m_pQRTData, kOffScreenOptFlags);
    }
    // The end is reported one tick late, and the order of these two lines makes it so. If the
    // runtime first reports the end on tick 10, m_AnimWillEnd is set on tick 10 and m_AnimEnded on
    // tick 11.
    m_AnimEnded = m_AnimWillEnd;
    m_AnimWillEnd = ChrCntl_Extensions_AnimEnd(m_pQRTData);
    // After a bank has been unloaded, the state being played may have lost its node. In that case
    // nothing is advanced. Otherwise the root is refreshed first, and the unload is settled with
    // the data manager only after the advance.
    if (QRTDataManager::HasBankBeenUnloaded(mpCharacter)) {
        if (QV::QRT::Character_GetStateNode(mpCharacter, m_pQRTData->stateId) == nullptr) {
            m_QRTTickedLastFrame = false;
            return;
        }
        CheckAnimTreeAndFixup();
        static_cast<void>(Advance(dt));
        QRTDataManager::UnloadBankChecked(mpCharacter);
        if (inView) {
            m_FirstQRTTickDone = true;
        }
    } else if (Advance(dt)) {
        if (inView) {
            m_FirstQRTTickDone = true;
        }
    } else {
        m_QRTTickedLastFrame = false;
    }
    if (m_QRTTickedLastFrame) {
        RigTick(inView, dt);
    }
    // Comes after the rig, which needs the unscaled translation, and runs off screen as well, so a
    // culled character keeps moving.
    if (m_UpdateMotion) {
        UpdateMotion(dt);
    }
}

// ---- Bones ----

bool PluginAnimate::GetBoneIdFromName(const char* name, BoneIdentifier& id) const {
    id.m_Index = -1;
    if (m_pQRTData == nullptr || name == nullptr) {
        return false;
    }
    // Locators are searched first, so a locator hides a bone of the same name. m_IsLocator has to
    // travel with the index, because it decides where GetRootToBoneMatrixById looks the index up.
    id.m_Index = ChrCntl_Locator_IndexFromName(m_pQRTData, name);
    if (id.m_Index != -1) {
        id.m_IsLocator = true;
        return true;
    }
    id.m_IsLocator = false;
    id.m_Index = ChrCntl_Extensions_BoneIndexFromName(m_pQRTData, name);
    return id.m_Index != -1;
}

void PluginAnimate::GetRootToBoneMatrixById(const BoneIdentifier& id, cMatrix& out) const {
    // Identity is the answer for a missing view, an index out of range or a failed locator lookup.
    // Callers get no other sign that the bone was not found.
    out.BuildIdentity();
    if (m_pQRTData == nullptr || id.m_Index < 0 || static_cast<std::uint32_t>(id.m_Index) >= GetNumBones()) {
        return;
    }
    cMatrix bone;
    if (id.m_IsLocator) {
        if (!ChrCntl_Locator_GetMatrix(m_pQRTData, id.m_Index, &bone)) {
            return;
        }
    } else if (m_pQRTData->boneMatrices != nullptr) {
        bone = m_pQRTData->boneMatrices[id.m_Index];
    } else {
        return;
    }
    // The fourth components are set outright to 0 for the axes and 1 for the position. Scale goes
    // into the position only: with m_Scale 2 a bone at (0, 1.5, 0) comes out at (0, 3, 0), its
    // axes unchanged.
    out.xa = cVector(bone.xa.x, bone.xa.y, bone.xa.z, 0.0f);
    out.ya = cVector(bone.ya.x, bone.ya.y, bone.ya.z, 0.0f);
    out.za = cVector(bone.za.x, bone.za.y, bone.za.z, 0.0f);
    out.wa = cVector(bone.wa.x * m_Scale, bone.wa.y * m_Scale, bone.wa.z * m_Scale, 1.0f);
}

namespace {

// Ties attribute names to offsets in PluginSeedAnimate. The names are the link to stored data, so
// renaming one cuts it off from its field, while the fields themselves may move because the
// offsets are computed.
HybridAttributeEntry gAnimateMetaTags[] = {
    Attr16(0, "RcbFileName", SeedOffset(&PluginSeedAnimate::mRcbFile)),
    AttrU32(1, "AdditionalBlends", SeedOffset(&PluginSeedAnimate::mAdditionalBlends)),
    AttrString(2, "PuppetEventName", SeedOffset(&PluginSeedAnimate::mPlayPuppetAnimEvent)),
    AttrU32(3, "AccurateMotion", SeedOffset(&PluginSeedAnimate::mAccurateMotion)),
    AttrU32(4, "EnableMotion", SeedOffset(&PluginSeedAnimate::mEnableMotion)),
    AttrU32(5, "PhysicsMotion", SeedOffset(&PluginSeedAnimate::mEnablePhysicsMotion)),
    AttrU32(6, "EnableViewCull", SeedOffset(&PluginSeedAnimate::mEnableViewCull)),
    AttrU32(7, "DebuggingOutput", SeedOffset(&PluginSeedAnimate::mDebugging)),
    AttrU32(8, "LogQRT", SeedOffset(&PluginSeedAnimate::mLogQRT)),
    AttrU32(9, "UseFootIK", SeedOffset(&PluginSeedAnimate::mUseFootIk)),
    AttrU32(10, "DisableAnimTranslations", SeedOffset(&PluginSeedAnimate::mDisableAnimTranslations)),
    AttrString(11, "PuppetAnimState", SeedOffset(&PluginSeedAnimate::mPuppetAnimState)),
    AttrU32(12, "Scale", SeedOffset(&PluginSeedAnimate::mScale)),
    AttrU32(13, "QRTLogChannels", SeedOffset(&PluginSeedAnimate::mQRTLogChannels)),
    AttrEnd(),
};
HybridAttributeTable gAnimateAttributeTable(gAnimateMetaTags);
// Brings together the type id, both object sizes, the attribute table and the function that sets
// seed defaults, so hybrids can create the plug-in without knowing its class.
HybridPluginInfo gAnimateInfo("PluginAnimate", &PluginAnimate::mBaseID, PluginAnimate::kEnum, sizeof(PluginAnimate),
                              sizeof(PluginSeedAnimate), &gAnimateAttributeTable, &HybridPluginSeedAnimate_Init);

// Hybrids below this library embed the plug-in through the slot.
static_assert(sizeof(PluginAnimate) <= kAnimatePluginStorage && alignof(PluginAnimate) <= 16);
// Initialising this constant registers the constructor as a side effect at program start. The
// object is built in storage the caller provides, which must have the size and 16-byte alignment
// asserted above; the caller owns that memory, so the plug-in must not be freed with delete.
const bool gAnimateConstructorSet = [] {
    SetAnimatePluginConstructor([](void* storage) -> PluginAnimateBase* { return new (storage) PluginAnimate(); });
    return true;
}();

}  // namespace
