/*
 * Creates, places and draws copies of models. Create takes a slot from a fixed pool, registers the
 * instance with the asset manager and links it into the visible list; the asset manager hands over
 * the model data through OnLoad, which builds the model and settles its lighting. For each view,
 * Render walks the visible list, and RenderInstance works out a placement, culls by cells, finds
 * or reuses lights and draws by lighting type. Setters mostly store a value for the next draw, but
 * those that affect how the model is built ask for a reload. Instances share one block of
 * transformed lights, overwritten by the next one lit.
 */
#include "render/framework/models/model_instance.h"

#include <cmath>
#include <cstring>
#include <new>

#include "foundation/containers/intrusive_chain.h"
#include "foundation/maths/projection_type.h"
#include "framework/modules/render_scene.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/lights.h"
#include "render/framework/models/model_helpers.h"
#include "render/framework/shadows/shadow_render.h"
#include "render/shader/cull_bounds.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

cModelInstanceManager cModelInstanceManager::mSingleton;

namespace {

constexpr std::uint32_t kTypeMask = 0x0E;
// The same mask with bit 0x10 added; UpdateLighting passes it to the light search when mRimLight
// is set.
constexpr std::uint32_t kTypeMaskRim = 0x1E;
std::int32_t gLightCounter = 0;
cSceneLights gInstanceLights;  // shared by every instance, valid until the next search

[[nodiscard]] bool Any(const Visibility::CellMask& m) {
    return (m.v[0] | m.v[1]) != 0;
}
[[nodiscard]] bool Meet(const Visibility::CellMask& a, const Visibility::CellMask& b) {
    return ((a.v[0] & b.v[0]) | (a.v[1] & b.v[1])) != 0;
}
// Serves as the starting mask of an instance not yet placed, and as the full set of candidates
// when its own mask is worked out.
[[nodiscard]] Visibility::CellMask AllCells() {
    Visibility::CellMask m;
    m.v[0] = m.v[1] = ~std::uint64_t{0};
    return m;
}
// The limit applies to the squared length: a change of 0.003 along one axis (0.000009) is ignored,
// while 0.004 (0.000016) counts as a move.
[[nodiscard]] bool RowMoved(const cVector& a, const cVector& b) {
    return (a - b).SquaredLength() > 1e-5f;
}
[[nodiscard]] const cMatrix& IdentityMatrix() {
    static const cMatrix identity = [] {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }();
    return identity;
}
}  // namespace

bool IsRegisteredLayerGroup(const char* name) {
    if (name == nullptr) {
        return false;
    }
    for (int g = 0; g < LayerManager::GroupCount(); ++g) {
        const LayerManager::LayerGroup* group = LayerManager::GetGroupRecord(g);
        if (group != nullptr && std::strcmp(group->name, name) == 0) {
            return true;
        }
    }
    return false;
}

void cModelInstance::Init() {
    mLocator.BuildIdentity();
    mShadowLocator.BuildIdentity();
    mpInstanceID = 0;
    mpFadeModel = nullptr;
    mLightingType = eNONE;
    mShadowType = eNOSHADOW;
    mRGBA = 0x80808080;
    mWorldIndex = 0;
    mCellIndex = -1;
    mAttachMode = eUNATTACHED;
    mFadeLevel = 0.0f;
    mShadowLevel = 1.0f;
    mLightSet = cLight::LIGHTSET_GLOBAL;
    mRimLight = false;
    mShadowReceive = false;
    mCellMaskUpdateRequired = true;
    mLastKnownCellMask = AllCells();
    mLightCellMask = AllCells();
    mHiddenFlag = 0;
    mDisableCullingFlag = 0;
    mpContainingZone = nullptr;
    // Spread the light searches of many instances over 101 frames.
    gLightCounter =
        gLightCounter + 1 > cModelInstanceManager::sModelInstanceLightUpdateInterval ? 0 : gLightCounter + 1;
    // A counter below 1 forces a search at the first draw, and the negative value then staggers
    // the next one. With -37, the first draw makes it -38, searches and stores -38 + 100 = 62, so
    // a still instance searches again 62 draws later.
    mLightUpdateCounter = -gLightCounter;
}

void cModelInstance::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    cVoskAssetClient::OnLoad(data, size, id);
    mModel.BuildModel(data, size, mpInstanceID);
    ValidateModelSettings();
    if (mpFadeModel != nullptr) {
        mpFadeModel->BuildModel(data, size, mpInstanceID);
    }
}

void cModelInstance::OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    // The data must stay in place while a scene that drew this model is unfinished, so rendering
    // is waited for before the models let go of it.
    if (!Scene::IsComplete(mModel.SceneID()) && mModel.IsLoaded()) {
        Scene::WaitRender(false);
    }
    mModel.Clean();
    if (mpFadeModel != nullptr) {
        mpFadeModel->Clean();
    }
    cVoskAssetClient::OnUnLoad(data, size, id);
}

void cModelInstance::ValidateModelSettings() {
    const ModelFile::FileGeomModelGroup* group = mModel.Group();
    if (!mModel.IsLoadedOk() || group == nullptr) {
        return;
    }
    // A flat setting made by the caller survives a load. Other types are derived again from bit 0
    // of the model's flags, so a reload can switch an instance between lit and unlit.
    if (mLightingType != eFLAT) {
        mLightingType = (group->flags.Get() & 1) != 0 ? eLIT : eNONE;
    }
    const std::uint32_t kind = group->type.Get();
    // Prop and character kinds replace the light set, so the target bit is saved first and put
    // back. Other kinds keep the set they had.
    const std::uint32_t target = mLightSet & cLight::LIGHTSET_TARGET;
    if (kind == ModelFile::kKindProp || kind == ModelFile::kKindRigidProp) {
        mLightSet = cLight::LIGHTSET_PROP | target;
    } else if (kind == ModelFile::kKindCharacter) {
        mLightSet = cLight::LIGHTSET_PEOPLE | cLight::LIGHTSET_CREATURE | target;
    }
}

void cModelInstance::UpdateInstanceTransform(const sRenderView& view, cMatrix& out, bool& viewDependent) const {
    const cCamera& cam = view.mCam;
    const cMatrix& V = view.mRenderMat;
    const cMatrix T = V.Transpose3x3();
    out = mLocator;
    viewDependent = false;
    switch (mAttachMode) {
        case eUNATTACHED:
            break;
        case eATTACH_XZ:
            // Follows the camera across the ground plane but keeps the locator's own height.
            out.wa = cVector(cam.mPos.x, mLocator.wa.y, cam.mPos.z, 1.0f);
            viewDependent = true;
            break;
        case eATTACH_XYZ:
            out.wa = cVector(cam.mPos.x, cam.mPos.y, cam.mPos.z, 1.0f);
            viewDependent = true;
            break;
        // Reads the locator as a placement relative to the view. It is multiplied by the inverse
        // of V, so when the caller multiplies the result by V again the locator comes back and the
        // model stays fixed to the camera.
        case eATTACH_MATRIX: {
            cMatrix rot = mLocator;
            rot.wa = cVector(0, 0, 1, 1);
            cMatrix v3 = V.Transpose3x3();
            v3.wa = cVector(0, 0, 0, 1);
            out = rot * v3;
            // The inverse of a rotation plus offset: subtract V's translation, then take the dot
            // product with each of V's rows. This holds while those rows are at right angles and
            // of unit length.
            const cVector d = mLocator.wa - V.wa;
            const cVector dw(d.x, d.y, d.z, mLocator.wa.w - V.wa.w);
            const auto dot4 = [&](const cVector& r) { return r.x * dw.x + r.y * dw.y + r.z * dw.z + r.w * dw.w; };
            out.wa = cVector(dot4(V.xa), dot4(V.ya), dot4(V.za), 1.0f);
            break;
        }
        case eATTACH_SPRITE:
            // T undoes the view's rotation, so T times V has no rotation left and the model faces
            // the camera at the locator's position.
            out = T;
            out.wa = mLocator.wa;
            viewDependent = true;
            break;
        case eATTACH_ROTATING_SPRITE: {
            cMatrix rot = mLocator;
            rot.wa = cVector(0, 0, 0, 1);
            // The locator's rotation is applied before T, so it survives as a turn relative to the
            // camera. Its translation is cleared first and restored afterwards, or T would rotate
            // the position too.
            out = rot * T;
            out.wa = mLocator.wa;
            viewDependent = true;
            break;
        }
    }
    out.wa.w = 1.0f;
}

const cSceneLights* cModelInstance::UpdateLighting(const sRenderView& view, const cMatrix& M, const cBound& bounds,
                                                   cVector& shadowDir, float& shadowLevel, bool cellCull,
                                                   bool viewDependent) {
    const bool target = (mLightSet & cLight::LIGHTSET_TARGET) != 0;
    // An unlit model still goes on to the search when its light set has the target bit; otherwise
    // the caller gets null and draws without lights.
    if (mLightingType == eNONE && !target) {
        return nullptr;
    }
    --mLightUpdateCounter;
    const cVector p = M.Apply(bounds.center());
    // The last search is reused only while the instance has no shadow type, no target light, a
    // counter of at least 1 and a bounds centre that has hardly moved. Failing one of these means
    // a new search.
    const bool reuse = mShadowType == eNOSHADOW && mLightUpdateCounter >= 1 && !target &&
                       (p - mLastLightUpdatePosition).SquaredLength() <=
                           cModelInstanceManager::sModelInstanceLightUpdateThresholdDistanceSquared;
    if (!reuse) {
        // Narrows the cells to those at the bounds centre. When cell culling is off or the model
        // follows the camera, the light mask keeps its previous value, which Init set to every
        // cell.
        if (cellCull && !viewDependent) {
            mLightCellMask = Visibility::VisibilityModule::msSingleton.CellMaskFromPoint(mLastKnownCellMask, p);
        }
        const cMatrix xform = mModel.ModelTransform();
        // The result is kept in world space, so later draws can reuse it under a changed rotation;
        // the conversion to model space below runs on each draw.
        const bool dynamic = cLights::Singleton.FindLocalLights(
            view, mSceneLights, mLastShadowDir, mLastShadowLevel, bounds, M, cLights::eLIGHTSPACE_WORLD,
            &mLightCellMask, &p, static_cast<cLight::LightSet>(mLightSet),
            mLightingType != eNONE ? cLights::LOCALLIGHT_DYNAMIC : cLights::LOCALLIGHT_PRELIT,
            static_cast<cLight::TypeMask>(mRimLight ? kTypeMaskRim : kTypeMask),
            mModel.IsQuantised() ? &xform : nullptr);
        // With the default of 1, the next draw counts down to 0 and searches again, so dynamic
        // lights are followed draw by draw.
        const std::int32_t interval = dynamic || mShadowType == ePROJECTED || mShadowType == ePROJECTEDGEOM
                                          ? cModelInstanceManager::sModelInstanceFXLightUpdateInterval
                                          : cModelInstanceManager::sModelInstanceLightUpdateInterval;
        // Adding the interval to a negative counter keeps the stagger between instances. If Render
        // takes 100 from a counter of 62, this draw sees -39 and stores 61, the same value it
        // would have reached without that change. A counter that ran down to 0 starts a full
        // interval.
        mLightUpdateCounter = mLightUpdateCounter < 0 ? mLightUpdateCounter + interval : interval;
        mLastLightUpdatePosition = p;
    }
    shadowDir = mLastShadowDir;
    shadowLevel = mLastShadowLevel;
    cMatrix inverse = M.Invert4x3();
    // Under a uniform scale of 2 the inverse's rows have length 0.5, which would shorten the light
    // directions. Normalising brings them back to 1. The test looks at xa alone, so it assumes the
    // three axes share one scale.
    if (std::fabs(M.xa.Length() - 1.0f) > 1e-5f) {
        inverse.xa = Normalised(inverse.xa);
        inverse.ya = Normalised(inverse.ya);
        inverse.za = Normalised(inverse.za);
    }
    cLights::TransformLocalLights(gInstanceLights, inverse, nullptr, mSceneLights);
    return &gInstanceLights;
}

eCallResult cModelInstanceManager::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    // Kept because fade models are allocated from it one by one, outside the instance pool, and
    // must be freed to it.
    mpBaseAllocator = allocator;
    mpInstances = mpHiddenInstances = nullptr;
    if (!mInstanceAllocator.Init(sizeof(cModelInstance), kSlots, nullptr, allocator, SFB_HEAPALLOC)) {
        return eCALL_FAILURE;
    }
    return eCALL_SUCCESS;
}

eCallResult cModelInstanceManager::PostDeInit() {
    // The pool goes without a walk of the two lists, so instances have to be destroyed before this
    // point for their destructors to run.
    mInstanceAllocator.DeInit();
    (void)LayerManager::UnRegister_Material(mFXLightImage);
    return eCALL_SUCCESS;
}

eCallResult cModelInstanceManager::Init() {
    const std::int32_t texture = EngineTextureManager::Register_Texture("fx_light", 0x000C0000);
    mFXLightImage = LayerManager::_Register_Material(texture, LayerManager::GROUP_DEFAULT_WORLD, 112, 0, 0,
                                                     LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    EngineMaterialManager::SetAlphaMode(mFXLightImage, BLENDMODE_SRCALPHA_ADD_KEEP);
    // Depth writes are off so that this additive material does not hide things drawn after it.
    EngineMaterialManager::SetZWriteEnable(mFXLightImage, false);
    return eCALL_SUCCESS;
}

void cModelInstanceManager::Link(cModelInstance*& head, cModelInstance* instance) {
    IntrusiveChain::PushFront(head, instance);
}

void cModelInstanceManager::Unlink(cModelInstance*& head, cModelInstance* instance) {
    IntrusiveChain::Unlink(head, instance);
}

cModelInstance* cModelInstanceManager::Create(const void* name, long baseLayer, eAttachType attach) {
    if (name == nullptr) {
        return nullptr;
    }
    void* slot = mInstanceAllocator.Alloc(sizeof(cModelInstance), "ModelInstanceManager::Create", 0);
    // With all the slots in use the caller gets null, the same answer as for a null name.
    if (slot == nullptr) {
        return nullptr;
    }
    auto* instance = new (slot) cModelInstance;
    instance->Init();
    instance->mAssetName = *static_cast<const std::uint32_t*>(name);
    const bool backdrop = attach == eATTACH_XZ || attach == eATTACH_XYZ;
    // The two modes that follow the camera's position go into the backdrop group. Others pass a
    // null group, which is why SetBaseLayer checks GroupName for null.
    instance->mModel.Init(name, backdrop ? LayerManager::GROUP_DEFAULT_BACKDROP : nullptr, baseLayer,
                          cModelRender::eTYPE_NORMAL, false);
    instance->mAttachMode = attach;
    cVoskFileIdentifier id;
    id.SetFileName(instance->mAssetName, "QV3");
    // Registered after the model and attach mode are set up, so that an OnLoad arriving from here
    // on finds them ready.
    gVoskAssetManager.AssetClientAdd(instance, id);
    Link(mpInstances, instance);
    return instance;
}

void cModelInstanceManager::Destroy(cModelInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    instance->mModel.Clean();
    if (instance->mpFadeModel != nullptr) {
        instance->mpFadeModel->Clean();
    }
    // The client is removed while both models still exist, so a callback made during the removal
    // does not reach freed memory. The fade model and the slot are released after it.
    gVoskAssetManager.AssetClientRemove(instance);
    // The hidden flag tells which list holds the instance; taking it from the wrong one could
    // damage that list's head.
    Unlink(instance->mHiddenFlag != 0 ? mpHiddenInstances : mpInstances, instance);
    if (instance->mpFadeModel != nullptr) {
        instance->mpFadeModel->~cModelRender();
        mpBaseAllocator->Free(instance->mpFadeModel, sizeof(cModelRender));
    }
    instance->~cModelInstance();
    mInstanceAllocator.Free(instance, sizeof(cModelInstance));
}

void cModelInstanceManager::SetLocator(cModelInstance* instance, const cMatrix& m) {
    if (instance == nullptr) {
        return;
    }
    const cMatrix& old = instance->mLocator;
    // Compared before the copy, because old refers to mLocator itself. Changes too small to pass
    // still reach the locator; they just keep the stored cell mask.
    if (RowMoved(m.xa, old.xa) || RowMoved(m.ya, old.ya) || RowMoved(m.za, old.za) || RowMoved(m.wa, old.wa)) {
        instance->mCellMaskUpdateRequired = true;
    }
    instance->mLocator = m;
}

void cModelInstanceManager::SetHiddenFlag(cModelInstance* instance, std::uint16_t flag) {
    if (instance == nullptr || instance->mHiddenFlag == flag) {
        return;
    }
    // The old flag selects the list to leave, so this has to come before the new value is stored.
    // Going from one nonzero flag to another moves the instance to the front of the hidden list.
    Unlink(instance->mHiddenFlag != 0 ? mpHiddenInstances : mpInstances, instance);
    instance->mHiddenFlag = flag;
    Link(flag != 0 ? mpHiddenInstances : mpInstances, instance);
}

void cModelInstanceManager::SetLightingType(cModelInstance* instance, std::int32_t type) {
    // Requests for other types are ignored, since lit and unlit are decided by the model's own
    // flags in ValidateModelSettings.
    if (instance != nullptr && type == eFLAT) {
        instance->mLightingType = eFLAT;
    }
}

void cModelInstanceManager::SetShadowType(cModelInstance* instance, std::int32_t type) {
    if (instance != nullptr) {
        instance->mShadowType = StoredShadowType(type);
    }
}

void cModelInstanceManager::Reload(cModelInstance* instance) {
    if (instance != nullptr && instance->mpAsset != nullptr) {
        gVoskAssetManager.AssetClientReload(instance);
    }
}

void cModelInstanceManager::SetInstanceID(cModelInstance* instance, std::uintptr_t id) {
    if (instance == nullptr) {
        return;
    }
    // Stored before the reload, because OnLoad passes it to BuildModel.
    instance->mpInstanceID = id;
    Reload(instance);
}

void cModelInstanceManager::SetBaseLayer(cModelInstance* instance, const char* group, long layer) {
    if (instance == nullptr) {
        return;
    }
    cModelRender& model = instance->mModel;
    // Returning early when nothing changes avoids a needless reload.
    if (layer == model.BaseLayer() && group != nullptr && model.GroupName() != nullptr &&
        std::strcmp(group, model.GroupName()) == 0) {
        return;
    }
    // A null or unknown group leaves the old group and layer in force.
    if (!IsRegisteredLayerGroup(group)) {
        return;
    }
    model.SetGroupAndLayer(group, layer);
    Reload(instance);
}

void cModelInstanceManager::SetAttachMode(cModelInstance* instance, eAttachType mode) {
    if (instance == nullptr) {
        return;
    }
    if (mode == eATTACH_XZ || mode == eATTACH_XYZ) {
        // Moves the model to the backdrop group but keeps its layer number. Switching later to
        // another mode does not bring the former group back.
        SetBaseLayer(instance, LayerManager::GROUP_DEFAULT_BACKDROP, instance->mModel.BaseLayer());
    }
    instance->mAttachMode = mode;
}

void cModelInstanceManager::SetFadeEnable(cModelInstance* instance, bool on) {
    if (instance == nullptr) {
        return;
    }
    // Enabling twice keeps the existing fade model. If the allocation fails the instance stays
    // without one and is drawn unfaded.
    if (on && instance->mpFadeModel == nullptr) {
        void* block = mpBaseAllocator->Alloc(sizeof(cModelRender), "ModelInstanceManager::FadeEnable", 0, 16, 0);
        if (block == nullptr) {
            return;
        }
        instance->mpFadeModel = new (block) cModelRender;
        instance->mpFadeModel->Init(instance->mModel.name, LayerManager::GROUP_DEFAULT_FADE, 0,
                                    cModelRender::eTYPE_FADE, false);
        // For data already in memory no further OnLoad is due, so the fade model is built here;
        // otherwise OnLoad builds it with the main one.
        if (instance->IsLoaded()) {
            instance->mpFadeModel->BuildModel(instance->mpData, instance->mSize, cModelRender::kNoIdentity);
        }
    } else if (!on && instance->mpFadeModel != nullptr) {
        instance->mpFadeModel->~cModelRender();
        mpBaseAllocator->Free(instance->mpFadeModel, sizeof(cModelRender));
        instance->mpFadeModel = nullptr;
    }
}

void cModelInstanceManager::SetCellMask(cModelInstance* instance, const Visibility::CellMask& mask) {
    if (instance != nullptr) {
        instance->mLastKnownCellMask = mask;
        // The supplied mask stands until SetLocator sees the next real move, which has it worked
        // out again from the bounds.
        instance->mCellMaskUpdateRequired = false;
    }
}

eCallResult cModelInstanceManager::Render(sRenderView& view, const cTime&) {
    if (!FogMapRendered(*this)) {
        return eCALL_DEFER;
    }
    if (cLights::Singleton.has_changed) {
        for (cModelInstance* i = mpInstances; i != nullptr; i = i->mpNext) {
            if (i->mLightUpdateCounter > 0) {
                // Brings positive counters down to 0 or below, so instances that look up lights
                // search at their next draw instead of reusing old results.
                i->mLightUpdateCounter -= sModelInstanceLightUpdateInterval;
            }
        }
    }
    cMatrix ortho;
    const cMatrix* orthoMatrix = nullptr;
    const RenderRegion* region = RenderRegionManager::Find(RenderRegionManager::active_RenderRegion);
    if (region != nullptr &&
        RenderRegionManager::ProjectionMatrixType[RenderRegionManager::active_RenderRegion] == ORTHOGRAPHIC) {
        const auto w = static_cast<float>(region->Width);
        const auto h = static_cast<float>(region->Height);
        ortho.BuildIdentity();
        // Maps a unit square with its origin at the top left onto the region, centred on zero with
        // y upwards. In a region of 1280 by 720 the point (0.25, 0.5) becomes x = 320 - 640 = -320
        // and y = -360 + 360 = 0.
        ortho.xa.x = w;
        ortho.ya.y = -h;
        ortho.za.z = 0.0001f;
        ortho.wa = cVector(-0.5f * w, 0.5f * h, 0, 1);
        orthoMatrix = &ortho;
    }
    // An empty set of visible cells turns cell culling off for the view; otherwise each instance
    // with a mask would be rejected.
    const bool cellCull = Visibility::CVisibilityCull::bcullenable && sCellCullSwitch &&
                          Any(Visibility::CVisibilityCull::mvisiblecells) && (view.mViewType & 1) != 0;
    for (cModelInstance* i = mpInstances; i != nullptr; i = i->mpNext) {
        RenderInstance(view, *i, cellCull, orthoMatrix);
    }
    return eCALL_SUCCESS;
}

void cModelInstanceManager::RenderInstance(sRenderView& view, cModelInstance& instance, bool cellCull,
                                           const cMatrix* ortho) {
    cModelRender& model = instance.mModel;
    if (!instance.IsLoaded() || instance.mWorldIndex != view.mWorldIndex || !model.IsDrawable()) {
        return;
    }
    const ModelFile::FileGeomModelGroup* group = model.Group();
    // Characters with a bone map are not drawn by this manager.
    if (group->type.Get() == ModelFile::kKindCharacter && group->pBoneMap.Get() != 0) {
        return;
    }
    cMatrix M;
    bool viewDependent = false;
    instance.UpdateInstanceTransform(view, M, viewDependent);
    const cBound& bounds = model.Bounds();
    if (instance.mCellMaskUpdateRequired) {
        // The box is oriented: half sizes stay in the model's own axes while M carries the axes
        // and the transformed centre.
        const cVector half = (bounds.max - bounds.min) * 0.5f;
        cMatrix box = M;
        box.wa = M.Apply(bounds.center());
        box.wa.w = 1.0f;
        Visibility::CellMask mask;
        Visibility::VisibilityModule::msSingleton.CellMaskFromOBBox(box, half, AllCells(), mask);
        instance.mLastKnownCellMask = mask;
        instance.mCellMaskUpdateRequired = false;
    }
    // An instance found in no cell has an empty mask and is drawn rather than culled. One that
    // follows the camera is exempt too, since its stored mask may come from another view's
    // position.
    const bool cellApplies =
        cellCull && !viewDependent && instance.mDisableCullingFlag == 0 && Any(instance.mLastKnownCellMask);
    if (cellApplies && !Meet(instance.mLastKnownCellMask, Visibility::CVisibilityCull::mvisiblecells)) {
        return;
    }
    const cMatrix D = ortho != nullptr ? M * *ortho : M * view.mRenderMat;
    const std::uint32_t cullFlags = ortho != nullptr ? cModelRender::kNoSubModelCull : 0;
    std::uint32_t colour = 0x80808080;
    const bool fading = instance.mpFadeModel != nullptr && instance.mFadeLevel != 0.0f;
    if (fading) {
        // A fade level of 0.25 gives 128 x 0.75 = 96, so the colour is 0x60808080. At 0.995 the
        // product 0.64 truncates to 0 and the instance is skipped.
        const std::uint32_t alpha = LevelAlpha(1.0f - instance.mFadeLevel);
        if (alpha == 0) {
            return;
        }
        colour = alpha | 0x808080;
    }
    const cMatrix* cellM =
        cellApplies ? Visibility::CVisibilityCull::GetMatrixForCell(instance.mLastKnownCellMask) : nullptr;
    cVector shadowDir(0, -1, 0, 0);
    float shadowLevel = 0.0f;
    switch (instance.mLightingType) {
        case eNONE: {
            const cSceneLights* lights =
                instance.UpdateLighting(view, M, bounds, shadowDir, shadowLevel, cellCull, viewDependent);
            if (fading) {
                (void)instance.mpFadeModel->RenderFade(D, M, view.mCam, lights, colour, cullFlags, cellM);
            } else {
                (void)model.Render(D, M, view.mCam, lights, cullFlags, cellM);
            }
            break;
        }
        // Flat drawing takes its colour from mRGBA and uses the main model even during a fade.
        case eFLAT:
            (void)model.RenderFlat(D, M, view.mCam, instance.mRGBA, cullFlags, cellM);
            break;
        case eLIT: {
            if (cellM != nullptr) {
                Object_CalcVisibility_SetMat(M, *cellM);
            } else {
                Object_CalcVisibility_SetMat(M);
            }
            std::uint32_t clip = 0;
            float f0 = 0.0f;
            float f1 = 1.0f;
            // Tested before the light search to spare that work for an instance out of sight. An
            // orthographic view skips the test, as it does not use the camera's projection.
            if (ortho == nullptr && Object_CalcVisibility_FromSetMat(&bounds, clip, f0, f1) == 0) {
                return;
            }
            const cSceneLights* found =
                instance.UpdateLighting(view, M, bounds, shadowDir, shadowLevel, cellCull, viewDependent);
            // Copied because the fade branch writes its alpha into the ambient colour, which must
            // not alter the shared block.
            cSceneLights lights = found != nullptr ? *found : cSceneLights{};
            if (fading) {
                lights.m_AmbientColour.w = 1.0f - instance.mFadeLevel;
                (void)instance.mpFadeModel->RenderLitFade(D, M, view.mCam, lights, colour, cullFlags, cellM);
            } else {
                (void)model.RenderLit(D, M, view.mCam, lights, cullFlags, cellM);
            }
            ShadowRender& shadows = ShadowRender::mSingleton;
            shadows.active_instance = &instance;
            // The light search's level times the instance's own, as an alpha byte: 0.5 x 1.0 gives
            // 64, or 0x40000000. It replaces the top byte of the shadow colour, and a result of 0
            // draws no shadow.
            const std::uint32_t strength = LevelAlpha(shadowLevel * instance.mShadowLevel);
            const cVector extents = bounds.max - bounds.min;
            if (instance.mShadowLevel != 0.0f && strength != 0) {
                switch (instance.mShadowType) {
                    case eQBLOB:
                    case eQSQUARE:
                        shadows.RenderQShadow(
                            view, instance.mShadowLocator, extents,
                            instance.mShadowType == eQBLOB ? shadows.blob_shadow_image : shadows.square_shadow_image,
                            (mBlobColour & 0x00FFFFFF) | strength);
                        break;
                    case eQPROJECTEDBLOB:
                        shadows.RenderQProjectedShadow(view, instance.mLocator.wa, shadowDir, extents,
                                                       shadows.blob_shadow_image,
                                                       (mBlobColour & 0x00FFFFFF) | strength);
                        break;
                    case ePROJECTEDGEOM:
                        shadows.RenderProjectedGeometryShadow(view, shadowDir, model, M, bounds, instance.mLocator.wa,
                                                              (mSilhouetteColour & 0x00FFFFFF) | strength);
                        break;
                    default:
                        break;
                }
            }
            // Set for the shadow calls alone, so the pointer does not outlive this instance's
            // turn.
            shadows.active_instance = nullptr;
            break;
        }
        // D still carries the placement; the model matrix is identity and no lights are passed.
        case eFX_LIT:
            (void)model.Render(D, IdentityMatrix(), view.mCam, nullptr, cullFlags, nullptr);
            break;
    }
}
