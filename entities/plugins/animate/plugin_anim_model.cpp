/*
 * Plays a character's animation on a skin and publishes the resulting bones and morph weights each
 * simulation step. Init creates the skin and asks for the RCB data; when that arrives, LoadUpdate
 * builds a primary view linked to a secondary one, the writers and the buffers. SimUpdate then
 * advances the primary view and copies its matrices and weights into the buffers, which the skin
 * finds by the shared node name and the names BONESTACK and BLENDSHAPES. Until a view exists
 * SimUpdate does nothing, and mRunning set to false makes its next call enter the state named in
 * mAnimState.
 */
#include "entities/plugins/animate/plugin_anim_model.h"

#include "entities/hybrid_system/start_up_types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/qrt_data_manager.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/animate/morph_target_names.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "platform/os/os_report.h"
#include "render/framework/models/model_skin.h"
#include "render/framework/scubi/rfw_types.h"
#include "render/framework/scubi/scubi.h"

namespace {

const cTime& GameNow() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

}  // namespace

void cPluginAnimModelRCBAssetClient::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    mpData = data;
    mSize = size;
    if (mpPlugin != nullptr) {
        mpPlugin->LoadUpdate();
    }
}

// The views point at the character, so they are destroyed before that pointer is dropped and
// before the base class handles the unload. With no view left, SimUpdate returns at once until the
// next load.
void cPluginAnimModelRCBAssetClient::OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    if (mpPlugin != nullptr) {
        mpPlugin->mRunning = false;
        mpPlugin->DestroyViews();
        mpPlugin->mpCharacter = nullptr;
    }
    cVoskAssetClient::OnUnLoad(data, size, id);
}

// LoadUpdate tests the RCB client's data, so this data arriving first builds nothing, while
// arriving after it sets the views up afresh.
void cPluginAnimModelBNKAssetClient::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    mpData = data;
    mSize = size;
    if (mpPlugin != nullptr) {
        mpPlugin->LoadUpdate();
    }
}

// The client goes first, so that no load can call back into a plug-in that is being taken down.
// After DeInit the flag is already false and the client is not removed twice.
cPluginAnimModel::~cPluginAnimModel() {
    if (mRCBClientAdded) {
        gVoskAssetManager.AssetClientRemove(&mRCBClient);
    }
    mAnimState.clear();
    m_BlendShapes.Destroy();
    m_Bones.Destroy();
    // Owned here, unlike on the console, where they outlived the plug-in.
    DestroyWriters();
    DestroyViews();
    if (mpSkin != nullptr) {
        cModelSkinManager::mSingleton.Destroy(mpSkin);
    }
}

void cPluginAnimModel::Init(HybridPluginSeed* seed) {
    const auto& model = *static_cast<const cPluginSeedAnimModel*>(seed);
    // The back pointers must be in place before the client is added below, because OnLoad can run
    // inside that call and reaches the plug-in through them.
    mRCBClient.mpPlugin = this;
    mBNKClient.mpPlugin = this;
    ++smUidModel;
    // These pointers and the view pointers below are cleared before the client is added, since a
    // load within that call destroys whatever they hold before building anew.
    mpScubiBoneWriter = nullptr;
    mpScubiBlendShapeWriter = nullptr;
    mPosMatrix.BuildIdentity();
    m_bApplyGameMovement = 0;
    mWorldIndex = 1;
    m_pAnimViewInfo = nullptr;
    m_pSecondaryAnimViewInfo = nullptr;

    NameBuild(mNodeName);
    mMeshName = model.mMeshName;  // the skin keeps a pointer to its name
    mpSkin = cModelSkinManager::mSingleton.Create(&mMeshName, 0);
    // The node name and the two buffer names have to match those used in LoadUpdate and
    // InitAnimViewInfo, or the skin would look for its bones and weights elsewhere.
    cModelSkinManager::SetNode(mpSkin, mNodeName, "BONESTACK", "BLENDSHAPES", GameNow());

    cVoskFileIdentifier rcb;
    rcb.SetFileName(model.mRcbName.m_Data[0], "RCB");
    mRCBClientAdded = true;
    gVoskAssetManager.AssetClientAdd(&mRCBClient, rcb);  // data already in arrives at once

    // If the data came in during the add, a view exists and the transition starts now. Otherwise
    // the name is just kept for SimUpdate to start from.
    SetAnimation(model.mpAnimStateName);
    mRunning = false;
    m_QRTEventHandler.Init(*mpHybrid);
}

void cPluginAnimModel::DeInit() {
    if (mRCBClientAdded) {
        mRCBClientAdded = false;
        gVoskAssetManager.AssetClientRemove(&mRCBClient);
    }
    m_QRTEventHandler.DeInit();
}

// Writes at most sizeof mNodeName characters, so out must be that large. The low 32 bits of the
// hybrid's address tell hybrids of one type apart: type "Owl" at 0x7f1234abcd gives
// "Owl//1234abcd", and an unknown type gives "//1234abcd".
void cPluginAnimModel::NameBuild(char* out) const {
    const char* type = mpHybrid != nullptr ? gHybridManager.GetpHybridName(mpHybrid->mTypeID) : nullptr;
    std::snprintf(out, sizeof mNodeName, "%s//%08x", type != nullptr ? type : "",
                  static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mpHybrid)));
}

// The name is stored even when there is no view or it matches no state, and null becomes an empty
// name. SimUpdate returns to this stored name whenever an animation ends.
void cPluginAnimModel::SetAnimation(const char* name) {
    mAnimState = name != nullptr ? name : "";
    std::int32_t id = -1;
    if (m_pAnimViewInfo != nullptr && Character_StateIdFromName(mAnimState.c_str(), m_pAnimViewInfo, &id)) {
        (void)SetAnimation(id);
    }
}

bool cPluginAnimModel::SetAnimation(const std::int32_t id) {
    return m_pAnimViewInfo != nullptr && ChrCntl_Extensions_TransitionToStateById(m_pAnimViewInfo, id, true, false);
}

// The one limit for both the size of the bone buffers and the number of matrices SimUpdate copies
// into them. Changing it in one place only would let the copy run past the buffer.
std::uint32_t cPluginAnimModel::BufferBones() const {
    return std::min(cModelSkinManager::GetNumBones(mpSkin), kMaxBones);
}

// Builds a table of names ordered by the character's bone index, although the loop walks the
// skin's own numbering: if skin bone 2 is "head" and the character has "head" at index 5, slot 5
// gets the name. Slots without a match stay empty strings.
void cPluginAnimModel::BuildBoneNames(const ChrCntl_ChrInfo_s* character, BoneNames& out) const {
    for (std::uint32_t slot = 0; slot < kMaxBones; ++slot) {
        out.text[slot][0] = '\0';
        // names points into text of the same object, so a copied BoneNames would still refer to
        // the first one's text.
        out.names[slot] = out.text[slot];
    }
    // A character without a skeleton leaves the bone count at 0, so every index found below is
    // rejected and all slots stay empty.
    const QV::QRT::Skeleton* skeleton = character->skeletons.empty() ? nullptr : &character->skeletons.front();
    const std::int32_t characterBones = skeleton != nullptr ? skeleton->numBones : 0;
    const ChrCntl_IndexLookupEntry_s* lookup = skeleton != nullptr ? skeleton->boneIndexLookupTable.data() : nullptr;
    const auto entries = skeleton != nullptr ? static_cast<std::int32_t>(skeleton->boneIndexLookupTable.size()) : 0;
    const std::uint32_t named = std::min(cModelSkinManager::GetNumBones(mpSkin), kMaxNamedBones);
    for (std::uint32_t bone = 0; bone < named; ++bone) {
        const char* name = cModelSkinManager::GetBoneName(mpSkin, bone);
        const std::int32_t index = name != nullptr ? ChrCntl_IndexLookup_IndexFromName(name, lookup, entries) : -1;
        if (index < 0 || index >= characterBones || static_cast<std::uint32_t>(index) >= kMaxBones) {
            continue;  // not in the character, or past the table
        }
        std::snprintf(out.text[index], kBoneNameSize, "%s", name);  // cut to the slot
    }
}

// Safe to call again for new data, because InitAnimViewInfo first destroys the old views and
// writers. It needs both the RCB data and a skin whose bones are loaded, tested by the name of
// bone 0.
void cPluginAnimModel::LoadUpdate() {
    if (mRCBClient.mpData == nullptr || cModelSkinManager::GetBoneName(mpSkin, 0) == nullptr) {
        return;  // deliberately not retried: data before the skin leaves the model still
    }
    using TOLV::Framework::Animation::QRTDataManager;
    QRTDataManager* const manager = QRTDataManager::GetSingleton();
    const ChrCntl_ChrInfo_s* const character =
        manager != nullptr ? manager->CharacterOf(static_cast<const std::uint8_t*>(mRCBClient.mpData)) : nullptr;
    if (character == nullptr) {
        OSReport("cPluginAnimModel: no character in RCB data of %u bytes\n", mRCBClient.mSize);
        return;
    }
    InitAnimViewInfo(character);
    mpCharacter = character;  // the views point at it
    // Sets the primary view up a second time, now with the plug-in, the event handler and the
    // skin's bone count, which InitAnimViewInfo left null or 0.
    QRTUtils::SetupAnimViewInfo(m_pAnimViewInfo, mpCharacter, this, &m_QRTEventHandler,
                                static_cast<std::int32_t>(cModelSkinManager::GetNumBones(mpSkin)), 0, "");
    m_pAnimViewInfo->next = m_pSecondaryAnimViewInfo;  // the set-up starts the view afresh
    const auto bytes = static_cast<long>(kBonesHeader + kBoneSize * BufferBones());
    (void)m_Bones.Create(mNodeName, "BONESTACK", bytes, true);
    (void)m_BlendShapes.Create(mNodeName, "BLENDSHAPES", kBlendShapesSize, false);
    // The skin finds each morph target's weight by name; without the names every target reads the
    // always-zero slot and the weights written here would never show.
    const char* shapes[kMaxNamedShapes];
    // At most kMaxNamedShapes names are taken. They keep the order of the view's weights, which is
    // what lets SimUpdate copy the weights across without a lookup.
    const std::uint32_t shapeCount = MorphTargetNames(*mpCharacter, shapes);
    m_BlendShapes.DefineArray("WEIGHTS", shapeCount, shapes);
    cModelSkinManager::SetNode(mpSkin, mNodeName, "BONESTACK", "BLENDSHAPES", GameNow());
    auto names = std::make_unique<BoneNames>();
    BuildBoneNames(mpCharacter, *names);
    m_Bones.DefineArray("BONES", kMaxBones, names->names);
}

// The secondary view goes first, while the primary is still there to be unlinked from it.
void cPluginAnimModel::DestroyViews() {
    DeinitSecondaryAnimViewInfo();
    if (m_pAnimViewInfo != nullptr) {
        QRTUtils::DeinitAnimViewInfo(m_pAnimViewInfo);
        delete m_pAnimViewInfo;
        m_pAnimViewInfo = nullptr;
    }
}

// Clearing the pointers keeps a later call from destroying the same writer twice: this runs on
// each load and again in the destructor.
void cPluginAnimModel::DestroyWriters() {
    SCUBI::WriterDestroy(mpScubiBoneWriter, GameNow());
    SCUBI::WriterDestroy(mpScubiBlendShapeWriter, GameNow());
    mpScubiBoneWriter = nullptr;
    mpScubiBlendShapeWriter = nullptr;
}

void cPluginAnimModel::DeinitSecondaryAnimViewInfo() {
    if (m_pSecondaryAnimViewInfo == nullptr) {
        return;
    }
    // Unlinked before the delete, so that the primary view never points at freed memory.
    if (m_pAnimViewInfo != nullptr && m_pAnimViewInfo->next == m_pSecondaryAnimViewInfo) {
        m_pAnimViewInfo->next = nullptr;
    }
    QRTUtils::DeinitAnimViewInfo(m_pSecondaryAnimViewInfo);
    delete m_pSecondaryAnimViewInfo;
    m_pSecondaryAnimViewInfo = nullptr;
}

// Leaves two linked views and two new writers. The character must not be null, as BuildBoneNames
// reads its skeletons directly.
void cPluginAnimModel::InitAnimViewInfo(const ChrCntl_ChrInfo_s* character) {
    DestroyViews();
    m_pAnimViewInfo = new ChrCntl_AnimViewInfo_s();
    QRTUtils::SetupAnimViewInfo(m_pAnimViewInfo, character, nullptr, nullptr, 0, 0, "");
    // A fresh set-up is the secondary view's reset.
    m_pSecondaryAnimViewInfo = new ChrCntl_AnimViewInfo_s();
    QRTUtils::SetupAnimViewInfo(m_pSecondaryAnimViewInfo, character, nullptr, nullptr, 0, 0, "");
    // LoadUpdate has to repeat this link after its own set-up of the primary view.
    m_pAnimViewInfo->next = m_pSecondaryAnimViewInfo;

    DestroyWriters();
    // Sized from BufferBones, the same count LoadUpdate uses for the m_Bones buffer.
    const auto bytes = kBonesHeader + kBoneSize * BufferBones();
    mpScubiBoneWriter = SCUBI::WriterCreate(nullptr, mNodeName, "BONESTACK", "cSkinBones", GameNow(), bytes, 1, 1);
    mpScubiBlendShapeWriter =
        SCUBI::WriterCreate(nullptr, mNodeName, "BLENDSHAPES", "cSkinBlendShapes", GameNow(), kBlendShapesSize, 0, 0);
    auto names = std::make_unique<BoneNames>();
    BuildBoneNames(character, *names);
    SCUBI::WriterDefineArray(mpScubiBoneWriter, "BONES", kMaxBones, "cMatrix", names->names);
}

void cPluginAnimModel::SimUpdate(const cTime& /*time*/) {
    ChrCntl_AnimViewInfo_s* view = m_pAnimViewInfo;
    if (view == nullptr) {
        return;
    }
    // On the first call after a load mRunning is still false, so no bones are written: the end of
    // this function enters the start state, and matrices follow from the next call.
    if (mpSkin != nullptr && mRunning) {
        (void)ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(view, KRELL::Clocks::Dispatcher::GetSimRate(), nullptr, -1,
                                                             nullptr);
        cSkinBones* first = nullptr;
        cSkinBones* second = nullptr;
        m_Bones.UpdateGetPtrs(first, second);
        // The buffers hold the skin's bones up to 128; a view of more bones writes only those.
        const auto viewBones =
            view->boneMatrices != nullptr ? static_cast<std::uint32_t>(std::max<std::int16_t>(view->maxBones, 0)) : 0u;
        // A view of 60 bones on a skin of 80 writes 60; a view of 150 on a skin of 200 writes 128.
        const std::uint32_t count = std::min(viewBones, BufferBones());
        // Either pointer may be null and is then skipped. The matrices are computed again for the
        // second buffer, so both hold the same pose.
        for (cSkinBones* out : {first, second}) {
            if (out == nullptr) {
                continue;
            }
            out->mCount = count;
            for (std::uint32_t i = 0; i < count; ++i) {
                // The bone's matrix applies first and the model's position matrix after it. The
                // identity set in Init leaves the pose unchanged.
                out->mBones[i] = view->boneMatrices[i] * mPosMatrix;
            }
        }
    }
    // One block shared by all instances. Each call overwrites every weight before Update, so
    // nothing carries over from another model.
    static cSkinBlendShapes weights{};
    weights.mCount = cSkinBlendShapes::kMaxWeights;
    view->numBlendShapes = static_cast<std::int16_t>(cModelSkinManager::GetMorphTargets(mpSkin));
    if (view->numBlendShapes == 0) {
        // A skin without morph targets gets zeros, not whatever the view or the previous model
        // left behind.
        std::fill(std::begin(weights.mWeights), std::end(weights.mWeights), 0.0f);
    } else {
        static_assert(sizeof weights.mWeights == sizeof view->aMorphTargetCtrl);
        // Copies the whole table whatever the number of targets, which is why both arrays must
        // have the same size.
        std::memcpy(weights.mWeights, view->aMorphTargetCtrl, sizeof weights.mWeights);
    }
    m_BlendShapes.Update(weights);
    // Starts the named state on the first call and again each time an animation ends, so a
    // finished clip repeats. A state chosen by id also falls back to mAnimState when it ends.
    if (!mRunning || ChrCntl_Extensions_AnimEnd(view)) {
        std::int32_t id = -1;
        if (Character_StateIdFromName(mAnimState.c_str(), view, &id) &&
            QV::QRT::Character_IsValidStateId(view->character, id)) {
            (void)ChrCntl_Extensions_SetToStateById(view, id, 0.0f);
        }
        // Set even when the name matches no state, so the view is advanced from the next call in
        // whatever state its set-up gave it.
        mRunning = true;
    }
}

namespace {

// Ties attribute names to fields of the seed by offset. The helper on each row has to fit the
// field's type, and AttrEnd must stay last because it closes the list.
HybridAttributeEntry gAnimModelMetaTags[] = {
    Attr16(0, "MeshName", SeedOffset(&cPluginSeedAnimModel::mMeshName)),
    Attr16(1, "RcbName", SeedOffset(&cPluginSeedAnimModel::mRcbName)),
    Attr16(2, "BnkName", SeedOffset(&cPluginSeedAnimModel::mBnkName)),
    AttrString(3, "AnimState", SeedOffset(&cPluginSeedAnimModel::mpAnimStateName)),
    AttrString(4, "SecondaryAnimState", SeedOffset(&cPluginSeedAnimModel::mpSecondAnimStateName)),
    AttrU32(5, "EnableAnimation", SeedOffset(&cPluginSeedAnimModel::mAnimEnable)),
    AttrU32(6, "ApplyGameMovement", SeedOffset(&cPluginSeedAnimModel::mGameMovementEnable)),
    AttrU32(7, "Hidden", SeedOffset(&cPluginSeedAnimModel::mHiddenFlag)),
    AttrU32(8, "Lighting", SeedOffset(&cPluginSeedAnimModel::mLighting)),
    AttrU32(9, "Shadow", SeedOffset(&cPluginSeedAnimModel::mShadow)),
    AttrU32(10, "Colour", SeedOffset(&cPluginSeedAnimModel::mColour)),
    AttrString(11, "ScubiNode", SeedOffset(&cPluginSeedAnimModel::mpScubiNode)),
    AttrString(12, "ClipNode", SeedOffset(&cPluginSeedAnimModel::mpClipNode)),
    AttrString(13, "LightNode", SeedOffset(&cPluginSeedAnimModel::mpLightNode)),
    AttrString(14, "ShadowNode", SeedOffset(&cPluginSeedAnimModel::mpShadowNode)),
    AttrU32(15, "ClipScale", SeedOffset(&cPluginSeedAnimModel::mClipScale)),
    AttrU32(16, "ParentNode", SeedOffset(&cPluginSeedAnimModel::mParentNode)),
    AttrU32(17, "ParentLocator", SeedOffset(&cPluginSeedAnimModel::mParentLocator)),
    AttrU32(18, "RenderLayer", SeedOffset(&cPluginSeedAnimModel::mRenderLayer)),
    AttrU32(19, "RigidAnimation", SeedOffset(&cPluginSeedAnimModel::mRigidAnimation)),
    AttrU32(20, "WorldIndex", SeedOffset(&cPluginSeedAnimModel::mWorldIndex)),
    AttrU32(21, "FadeEnable", SeedOffset(&cPluginSeedAnimModel::mFadeFlag)),
    AttrU32(22, "FadeLevel", SeedOffset(&cPluginSeedAnimModel::mFadeLevel)),
    AttrU32(23, "LitByPeopleLightSet", SeedOffset(&cPluginSeedAnimModel::mLightPeople)),
    AttrU32(24, "LitByCreatureLightSet", SeedOffset(&cPluginSeedAnimModel::mLightCreature)),
    AttrU32(25, "LitByPropLightSet", SeedOffset(&cPluginSeedAnimModel::mLightProp)),
    AttrEnd(),
};
HybridAttributeTable gAnimModelAttributeTable(gAnimModelMetaTags);
}  // namespace

// The static is built on the first call, so whichever start-up path comes first does the
// registration and later callers get the same object.
HybridPluginInfo& cPluginAnimModelRegistration() {
    static HybridPluginInfo info("cPluginAnimModel", &cPluginAnimModel::mBaseID, cPluginAnimModel::kEnum,
                                 sizeof(cPluginAnimModel), sizeof(cPluginSeedAnimModel), &gAnimModelAttributeTable,
                                 nullptr);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridPluginInfo& gAnimModelInfo = cPluginAnimModelRegistration();

}  // namespace
