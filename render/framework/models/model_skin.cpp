/*
 * Draws animated character models: it binds each skin to bone and blend-shape animation channels,
 * matches the model's bone names to the channel's, builds the matrix palette and submits the lit,
 * flat or prelit draw with its shadow. A model becomes drawable once its file has loaded and a
 * bone reader exists, whichever comes first, because the load handler builds nothing without a
 * reader and binding a node reloads the asset. Each render pass first updates and culls the
 * visible list, then draws the survivors from the state the update left in them. Subordinate skins
 * own no readers; they borrow their parent's bones and weights and are drawn right after it.
 */
#include "render/framework/models/model_skin.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/containers/intrusive_chain.h"
#include "framework/modules/render_scene.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/lights.h"
#include "render/framework/models/model_helpers.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/shadows/shadow_render.h"
#include "render/shader/cull_bounds.h"
#include "render/shader/scene.h"

cModelSkinManager cModelSkinManager::mSingleton;

using namespace ModelFile;

namespace {

// A bone as the channel keeps it, three columns of a palette's (its blend leaves the fourth 0), made whole:
// its last row must carry the move through every product after it, the render matrix's among them.
[[nodiscard]] cMatrix WholeBone(const cMatrix& channel) {
    cMatrix bone = channel;
    bone.xa.w = bone.ya.w = bone.za.w = 0.0f;
    bone.wa.w = 1.0f;
    return bone;
}

[[nodiscard]] cMatrix Identity() {
    cMatrix m;
    m.BuildIdentity();
    return m;
}

// The bone-stack channel of a bone of the model, or of the given name when the model names none.
void BindLocator(cModelSkin& skin, cScubiReader*& reader, const char* group, const char* name, std::uint32_t modelNode,
                 const cTime& time) {
    // The model's own node wins over the given name, but the test below still looks at the given
    // name, so an empty one unbinds the reader even where the model names a bone.
    const char* bone = skin.mModel.IsDrawable() && modelNode != 0 ? Link<char>(modelNode) : name;
    if (group == nullptr || name == nullptr || group[0] == '\0' || name[0] == '\0') {
        // A null group and channel leave the reader without a source, so Update starts from the
        // location it has already put in place.
        RebindReader(reader, nullptr, nullptr, "cMatrix", time);
        return;
    }
    char channel[160];
    // snprintf cuts the channel name at 159 characters plus the terminator, so an overlong bone
    // name yields a shortened channel, not an overrun.
    std::snprintf(channel, sizeof channel, "BONESTACK.BONES.%s", bone);
    RebindReader(reader, group, channel, "cMatrix", time);
}

// Widens the box to take in the point. The box must already hold a real point or box, since its
// old corners take part in the min and max.
void Grow(cBound& b, const cVector& p) {
    b.min = cVector(std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z), 0);
    b.max = cVector(std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z), 0);
}

void Inflate(cBound& b, float by) {
    b.min = b.min - cVector(by, by, by, 0);
    b.max = b.max + cVector(by, by, by, 0);
}

}  // namespace

void cModelSkinAsset::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    cVoskAssetClient::OnLoad(data, size, id);
    // The model is built with the reader's pointer value as its identity, so a load that arrives
    // before SetNode has bound a reader stops here. SetNode asks for a reload afterwards, which
    // brings the data through this method again.
    if (mpScubiBoneReader == nullptr || *mpScubiBoneReader == nullptr) {
        return;  // no reader, no identity: nothing is built
    }
    const auto identity = reinterpret_cast<std::uintptr_t>(*mpScubiBoneReader);
    mpSkinBase->mModel.BuildModel(data, size, identity);
    // cModelSkin::Init sets mpSkin, while InitBase alone does not, so the settings taken from the
    // file are applied to full skins and not to subordinates.
    if (mpSkin != nullptr) {
        mpSkin->ValidateModelSettings();
    }
    // The fade model is a second build of the same file data, made without an identity, and has to
    // be rebuilt and cleaned in step with the main one.
    if (mpSkinBase->mpFadeModel != nullptr) {
        mpSkinBase->mpFadeModel->BuildModel(data, size, cModelRender::kNoIdentity);
    }
}

void cModelSkinAsset::OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    // The scene that last used the model may still be reading its data. Waiting for it has to come
    // before Clean, and the base class is told last, in the reverse of the load order.
    if (mpSkinBase->mModel.IsLoaded() && !Scene::IsComplete(mpSkinBase->mModel.SceneID())) {
        Scene::WaitRender(false);
    }
    mpSkinBase->mModel.Clean();
    if (mpSkinBase->mpFadeModel != nullptr) {
        mpSkinBase->mpFadeModel->Clean();
    }
    cVoskAssetClient::OnUnLoad(data, size, id);
}

// Puts the remap tables in a state that can be indexed before any names are resolved: bones point
// at channel bone 0 and blend shapes at the null weight. Clearing mResolvedFlag makes the first
// Update build the real tables.
void cModelSkinBase::InitBase() {
    mResolvedFlag = mMismatchFlag = 0;
    std::memset(mIdxRemap, 0, sizeof mIdxRemap);
    std::memset(mIdxBlendRemap, kNullWeight, sizeof mIdxBlendRemap);
    mHiddenFlag = 0;
    mAsset.mpSkinBase = this;
}

void cModelSkinBase::DeInitBase() {
    mModel.Clean();
}

// Reduces a bone name to the form used for channel lookup: lower case becomes upper case, digits
// and underscores stay, and other characters are dropped. "Bip01 L-Hand" becomes "BIP01LHAND". The
// limit counts characters kept, not characters read, and a null name gives an empty string.
void cModelSkinBase::CanonicalName(const char* name, char (&out)[kCanonicalChars + 1]) {
    std::size_t n = 0;
    for (const char* c = name; c != nullptr && *c != '\0' && n < kCanonicalChars; ++c) {
        const char ch = *c;
        if (ch >= 'a' && ch <= 'z') {
            out[n++] = static_cast<char>(ch - 'a' + 'A');
        } else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_') {
            out[n++] = ch;
        }
    }
    out[n] = '\0';
}

// Gives null while no model group is available or when the group has no bone map, so callers use
// it as the test for whether the model can be skinned at all.
const SBoneMapping* cModelSkinBase::BoneMap() const {
    const FileGeomModelGroup* group = mModel.Group();
    return group != nullptr && group->pBoneMap.Get() != 0 ? Link<SBoneMapping>(group->pBoneMap.Get()) : nullptr;
}

// Fills mIdxRemap so that entry i, in the model's bone order, holds the index of the same-named
// bone in the channel. If the model's bone 3 is the channel's bone 17, mIdxRemap[3] becomes 17. It
// returns false only for a missing map or reader; a name that isn't found is not a failure.
bool cModelSkinBase::BuildBoneMappingTable(const SBoneMapping* map, cScubiReader* reader, bool allowMismatch) {
    if (map == nullptr || reader == nullptr) {
        return false;
    }
    mMismatchFlag = 0;
    const auto* names = Link<BeU32>(map->ppBoneNames.Get());
    for (std::uint32_t i = 0; i < map->realBones.Get(); ++i) {
        char canonical[kCanonicalChars + 1];
        CanonicalName(Link<char>(names[i].Get()), canonical);
        unsigned long index = 0;
        // The index is stored in a byte and later used on mBones without another check, so one at
        // or past kMaxBones is treated as not found.
        if (SCUBI::ReaderGetArrayIndex(reader, "BONES", canonical, index) && index < cSkinBones::kMaxBones) {
            mIdxRemap[i] = static_cast<std::uint8_t>(index);
        } else {
            // An unmatched bone follows channel bone 0. The mismatch flag is raised for a full
            // skin but not for a subordinate, which may have bones its parent's animation lacks.
            mIdxRemap[i] = 0;
            if (!allowMismatch) {
                mMismatchFlag = 1;
            }
        }
    }
    return true;
}

// Does for morph targets what the bone table does for bones, except that names are looked up as
// they stand, without CanonicalName. A model without targets, or a missing reader, leaves the
// table as it was and still counts as success.
bool cModelSkinBase::BuildBlendShapeMappingTable(const FileGeomModelGroup* model, cScubiReader* reader) {
    if (model == nullptr || reader == nullptr || model->morphTargets.Get() == 0 || model->morphTargetName.Get() == 0) {
        return true;
    }
    const auto* names = Link<BeU32>(model->morphTargetName.Get());
    for (std::uint32_t i = 0; i < model->morphTargets.Get(); ++i) {
        unsigned long index = 0;
        mIdxBlendRemap[i] =
            SCUBI::ReaderGetArrayIndex(reader, "WEIGHTS", Link<char>(names[i].Get()), index) && index < kNullWeight
                ? static_cast<std::uint8_t>(index)
                : kNullWeight;
    }
    return true;
}

// Fills the caller's matrix memory with the real bones followed by the quant bones, which are
// fixed blends of earlier entries. With 40 real and 25 quant bones, entries 0 to 39 are animated
// bones, 40 to 64 are blends, and the palette size is 65. The memory must hold that many matrices,
// and the remap table must have been built first.
bool cModelSkinBase::BuildBoneMatrices(const cSkinBones& bones, BonePalettes& palettes) const {
    const SBoneMapping* map = BoneMap();
    if (map == nullptr || palettes.mpMatrixMemory == nullptr) {
        return false;
    }
    const std::uint32_t real = map->realBones.Get();
    const std::uint32_t quant = map->quantBones.Get();
    palettes.mPaletteSize = real + quant;
    palettes.mIsValid = palettes.mPaletteSize != 0;
    // References from an earlier submission describe old matrices, so they are dropped here and
    // the caller sets a new one after uploading.
    palettes.mBonePaletteRef = palettes.mProjectedPaletteRef = nullptr;
    const cMatrix xform = mModel.ModelTransform();
    // The model-to-bone matrices have no offset of their own: they lie directly behind the mapping
    // header, in the model's bone order.
    const auto* model2bone = reinterpret_cast<const BeMatrix*>(map + 1);
    cMatrix* out = palettes.mpMatrixMemory;
    for (std::uint32_t i = 0; i < real; ++i) {
        out[i] = xform * (ToMatrix(model2bone[i]) * WholeBone(bones.mBones[mIdxRemap[i]]));
    }
    if (quant == 0) {
        return true;
    }
    const auto* index = Link<SQuantBoneIndex>(map->pQuantBoneIndex.Get());
    const auto* weight = Link<SQuantBoneWeight>(map->pQuantBoneWeight.Get());
    for (std::uint32_t q = 0; q < quant; ++q) {
        cMatrix sum;
        sum.BuildZero();
        for (int k = 0; k < 4; ++k) {
            const float w = weight[q].weight[k].Get();
            // A zero weight ends the list, so used weights must come first. Weights 0.75, 0.25, 0,
            // 0 give three quarters of the first matrix plus a quarter of the second; a weight
            // placed after a zero is ignored.
            if (w == 0.0f) {
                break;
            }
            // The source matrices already include the model transform from the loop above, so the
            // blend must not apply it again, and the real bones must be complete before this loop
            // starts.
            const cMatrix& b = out[index[q].bone[k]];
            sum.xa = sum.xa + b.xa * w;
            sum.ya = sum.ya + b.ya * w;
            sum.za = sum.za + b.za * w;
            sum.wa = sum.wa + b.wa * w;
        }
        // The weighted sum leaves the w column of the rows untrustworthy, for instance when
        // weights add up to slightly less than one, so it is set back to that of an affine matrix.
        sum.xa.w = sum.ya.w = sum.za.w = 0.0f;
        sum.wa.w = 1.0f;
        out[real + q] = sum;
    }
    return true;
}

void cModelSkin::Init() {
    InitBase();
    mAsset.mpSkin = this;
    // The asset gets the address of the reader pointer, not its value, so a reader that SetNode
    // creates or replaces later is seen by the next OnLoad.
    mAsset.mpScubiBoneReader = &mpScubiBoneReader;
    mpScubiBoneReader = mpScubiBlendShapeReader = nullptr;
    mpClipLocatorReader = mpLightLocatorReader = mpShadowLocatorReader = nullptr;
    mAnimateFlag = 1;
    mRigidAnimationFlag = 0;
    mRGBA = 0x80808080;
    mBaseLayer = 0;
    mWorldIndex = 0;
    mFadeLevel = 0.0f;
    mClipScale = 1.0f;
    mShadowLevel = 1.0f;
    mLightSet = cLight::LIGHTSET_GLOBAL;
    mpGroupName = mpNodeName = nullptr;
    mLightingType = eLIT;
    mShadowType = eNOSHADOW;
    mLastKnownCellMask = Visibility::CellMask{};
    mLightCellMask.v[0] = mLightCellMask.v[1] = ~std::uint64_t{0};
    mpSubordinates = nullptr;
}

// The readers belong to the skin and are destroyed here. Subordinates hold the address of the bone
// reader, so they must have been detached before this runs, as Destroy does.
void cModelSkin::DeInit() {
    for (cScubiReader** r : {&mpScubiBoneReader, &mpScubiBlendShapeReader, &mpClipLocatorReader, &mpLightLocatorReader,
                             &mpShadowLocatorReader}) {
        if (*r != nullptr) {
            SCUBI::ReaderDestroy(*r, cTime{0});
            *r = nullptr;
        }
    }
    DeInitBase();
}

// Moves the skin to another animation node. The readers are rebound before the reload because
// OnLoad takes the model's identity from the bone reader. The node string is kept by pointer, so
// it has to outlive its use here.
void cModelSkin::SetNode(const char* node, const char* bones, const char* blendShapes, const cTime& time) {
    mpNodeName = node;
    RebindReader(mpScubiBoneReader, node, bones, "cSkinBones", time);
    RebindReader(mpScubiBlendShapeReader, node, blendShapes, "cSkinBlendShapes", time);
    // The new channel may list its bones and weights in another order, so the next Update must
    // rebuild both tables.
    mResolvedFlag = 0;
    if (mAsset.mpAsset != nullptr) {
        gVoskAssetManager.AssetClientReload(&mAsset);
    }
    if (mModel.IsDrawable()) {
        const FileGeomModelGroup* group = mModel.Group();
        if (group->clipnode.Get() != 0) {
            SetClipLocator(node, Link<char>(group->clipnode.Get()), time);
        }
        if (group->litnode.Get() != 0) {
            SetLightLocator(node, Link<char>(group->litnode.Get()), time);
        }
    }
    // Subordinates resolve against this skin's readers and take their identity from its bone
    // reader, so they go stale at the same moment and need the same reset and reload.
    for (cModelSkinSubordinate* s = mpSubordinates; s != nullptr; s = s->mpNext) {
        s->mResolvedFlag = 0;
        if (s->mAsset.mpAsset != nullptr) {
            gVoskAssetManager.AssetClientReload(&s->mAsset);
        }
    }
}

void cModelSkin::SetClipLocator(const char* group, const char* name, const cTime& time) {
    const FileGeomModelGroup* g = mModel.Group();
    BindLocator(*this, mpClipLocatorReader, group, name, g != nullptr ? g->clipnode.Get() : 0, time);
}

void cModelSkin::SetLightLocator(const char* group, const char* name, const cTime& time) {
    const FileGeomModelGroup* g = mModel.Group();
    BindLocator(*this, mpLightLocatorReader, group, name, g != nullptr ? g->litnode.Get() : 0, time);
}

// Unlike the clip and light locators, the name is used as the full channel name: no bone-stack
// prefix is added and the model file cannot override it.
void cModelSkin::SetShadowLocator(const char* group, const char* name, const cTime& time) {
    RebindReader(mpShadowLocatorReader, group, name, "cMatrix", time);
}

void cModelSkin::ValidateModelSettings() {
    const FileGeomModelGroup* group = mModel.Group();
    if (!mModel.IsLoadedOk() || group == nullptr) {
        return;
    }
    // A flat skin was set so by the caller and stays flat. Otherwise the lowest bit of the group
    // flags decides between lit and prelit.
    if (mLightingType != eFLAT) {
        mLightingType = (group->flags.Get() & 1) != 0 ? eLIT : eNONE;
    }
    const std::uint32_t kind = group->type.Get();
    // The light set is rebuilt from the model's kind, but the target bit is carried over so that a
    // caller's choice survives a reload. Kinds not named below keep their light set unchanged.
    const std::uint32_t target = mLightSet & cLight::LIGHTSET_TARGET;
    if (kind == kKindProp || kind == kKindRigidProp) {
        mLightSet = cLight::LIGHTSET_PROP | target;
    } else if (kind == kKindCharacter) {
        mLightSet = cLight::LIGHTSET_PEOPLE | cLight::LIGHTSET_CREATURE | target;
    }
    // Written on each successful load, so it replaces whatever SetRigidAnimationFlag set before
    // that.
    mRigidAnimationFlag = kind == kKindRigidProp ? 1 : 0;
}

// Refreshes what DrawSkin later reads: the bone pointer, the weights, the locators and the clip
// bounds. It returns true only when there are bones and the bounds pass the visibility test. "in"
// receives the weights in channel order, which subordinates read later; "out" receives them in
// this model's order.
bool cModelSkin::Update(cSkinBlendShapes& out, cSkinBlendShapes& in, bool updateLight, bool updateShadow,
                        const cTime& time) {
    const SBoneMapping* map = BoneMap();
    if (map == nullptr) {
        return false;
    }
    // Name lookup is slow compared with the rest, so it runs once per binding. Without a bone
    // reader it fails and is tried again on the next call.
    if (mResolvedFlag == 0) {
        if (!BuildBoneMappingTable(map, mpScubiBoneReader, false)) {
            return false;
        }
        (void)BuildBlendShapeMappingTable(mModel.Group(), mpScubiBlendShapeReader);
        mResolvedFlag = 1;
    }
    // This points at the reader's data and is not a copy, so it is fetched anew on each update and
    // is null when there is no reader.
    mpCurrBones = mpScubiBoneReader != nullptr
                      ? static_cast<const cSkinBones*>(SCUBI::ReaderUpdateGetpIdata(mpScubiBoneReader, time))
                      : nullptr;
    if (mpScubiBlendShapeReader != nullptr && SCUBI::ReaderUpdate(mpScubiBlendShapeReader, &in, time) != 0) {
        out.mCount = mModel.Group()->morphTargets.Get();
        for (std::uint32_t i = 0; i < cSkinBlendShapes::kMaxWeights; ++i) {
            // Weights are moved from channel order to model order. If the model's target 0 is the
            // channel's weight 5, out.mWeights[0] takes in.mWeights[5].
            out.mWeights[i] = in.mWeights[mIdxBlendRemap[i]];
        }
    } else {
        out.mCount = 0;
        std::fill(std::begin(out.mWeights), std::end(out.mWeights), 0.0f);
    }
    out.mWeights[kNullWeight] = 0.0f;

    // The animation's origin serves as the clip location unless a locator is bound. The light and
    // shadow locations start from the finished clip location in the same way, so this step has to
    // come first.
    mCurrClipLocation = mpCurrBones != nullptr ? mpCurrBones->mOrigin : Identity();
    if (mpClipLocatorReader != nullptr) {
        (void)SCUBI::ReaderUpdate(mpClipLocatorReader, &mCurrClipLocation, time);
    }
    // A matrix channel carries three columns, so the fourth is restored before the matrix is
    // inverted and used for culling.
    mCurrClipLocation.xa.w = mCurrClipLocation.ya.w = mCurrClipLocation.za.w = 0.0f;
    mCurrClipLocation.wa.w = 1.0f;
    if (updateLight) {
        mCurrLightLocation = mCurrClipLocation;
        if (mpLightLocatorReader != nullptr) {
            (void)SCUBI::ReaderUpdate(mpLightLocatorReader, &mCurrLightLocation, time);
        }
    }
    if (updateShadow) {
        mCurrShadowLocation = mCurrClipLocation;
        if (mpShadowLocatorReader != nullptr) {
            (void)SCUBI::ReaderUpdate(mpShadowLocatorReader, &mCurrShadowLocation, time);
        }
    }
    const cBound& model = mModel.Bounds();
    if (mpCurrBones != nullptr && mRigidAnimationFlag == 0) {
        const cMatrix inverse = mCurrClipLocation.Invert4x3();
        // For a skinned model the box is built from bone positions, brought into clip space by the
        // inverse. Bone 0 seeds it, so the loop starts at 1.
        mCurrClipBounds.min = mCurrClipBounds.max = inverse.Apply(mpCurrBones->mBones[0].wa);
        for (std::uint32_t b = 1; b < std::min(mpCurrBones->mCount, cSkinBones::kMaxBones); ++b) {
            Grow(mCurrClipBounds, inverse.Apply(mpCurrBones->mBones[b].wa));
        }
        // Bone positions are joints, not surface points, so the box is padded on each side to take
        // in the skin around them.
        Inflate(mCurrClipBounds, ShadowRender::shadow_reach / 50.0f);
    } else if (mpCurrBones != nullptr) {
        // A rigid model starts from its file bounds and grows to reach the bones, with padding
        // five times that of the skinned case.
        mCurrClipBounds = model;
        const cMatrix inverse = mCurrClipLocation.Invert4x3();
        for (std::uint32_t b = 0; b < std::min(mpCurrBones->mCount, cSkinBones::kMaxBones); ++b) {
            Grow(mCurrClipBounds, inverse.Apply(mpCurrBones->mBones[b].wa));
        }
        Inflate(mCurrClipBounds, ShadowRender::shadow_reach / 10.0f);
    } else {
        const cVector e = model.max - model.min;
        // Without bones the box becomes at least a cube on the longest side, then is moved to be
        // centred on the origin. Sides of 2, 6 and 4 with a clip scale of 1 give a half size of 3,
        // so the result runs from -3 to 3 on each axis. The method still returns false in this
        // case.
        const float half = mClipScale * 0.5f * std::max(e.x, std::max(e.y, e.z));
        const cVector c = model.center();
        cBound b = model;
        Grow(b, c - cVector(half, half, half, 0));
        Grow(b, c + cVector(half, half, half, 0));
        b.min = b.min - c;
        b.max = b.max - c;
        mCurrClipBounds = b;
    }
    // The test below works against the matrix set here, so the two calls must stay together and in
    // this order.
    Object_CalcVisibility_SetMat(mCurrClipLocation);
    std::uint32_t clip = 0;
    float f0 = 0.0f;
    float f1 = 1.0f;
    return mpCurrBones != nullptr && Object_CalcVisibility_FromSetMat(&mCurrClipBounds, clip, f0, f1) != 0;
}

// Builds one matrix per submodel for a rigid draw. Unlike BuildBoneMatrices it leaves out the
// model transform and makes no quant bones. The limit on boxes matches the kMaxRealBones array
// that DrawSkin passes in.
bool cModelSkin::BuildRigidMatrices(const cSkinBones& bones, cMatrix* out) const {
    const SBoneMapping* map = BoneMap();
    const std::uint32_t boxes = mModel.Group()->submodels.Get();
    if (map == nullptr || boxes > kMaxRealBones) {
        return false;  // one matrix per box, and no more boxes than the draw has matrices for
    }
    const auto* model2bone = reinterpret_cast<const BeMatrix*>(map + 1);
    const std::uint32_t count = std::min(mModel.Group()->submodels.Get(), std::uint32_t{map->realBones.Get()});
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = ToMatrix(model2bone[i]) * WholeBone(bones.mBones[mIdxRemap[i]]);
    }
    // A box without a bone stays where the model puts it.
    for (std::uint32_t i = count; i < boxes; ++i) {
        out[i] = Identity();
    }
    return true;
}

// Borrows the address of the parent's bone reader so that later rebinding on the parent is picked
// up. The parent must therefore detach its subordinates before it goes away.
void cModelSkinSubordinate::AttachParent(cModelSkin* parent) {
    mpParent = parent;
    IntrusiveChain::PushFront(parent->mpSubordinates, this);
    mAsset.mpScubiBoneReader = &parent->mpScubiBoneReader;
}

void cModelSkinSubordinate::DetachParent() {
    // A subordinate whose parent was destroyed first arrives here already detached, so the second
    // call from its own Destroy does nothing.
    if (mpParent == nullptr) {
        return;
    }
    IntrusiveChain::Unlink(mpParent->mpSubordinates, this);
    mpParent = nullptr;
    // Clearing the borrowed address makes a later OnLoad return early instead of reading through a
    // parent that may be gone.
    mAsset.mpScubiBoneReader = nullptr;
}

// Takes its weights from the parent's channel-order values, remapped by its own table, so the
// parent must have been updated earlier in the same pass. The bones and time arguments are not
// used.
bool cModelSkinSubordinate::Update(const cSkinBones&, cSkinBlendShapes& out, const cTime&) {
    if (mpParent == nullptr || !mModel.IsDrawable() || mHiddenFlag != 0 || BoneMap() == nullptr ||
        mpParent->BoneMap() == nullptr) {
        return false;
    }
    if (mResolvedFlag == 0) {
        (void)BuildBoneMappingTable(BoneMap(), mpParent->mpScubiBoneReader, true);
        (void)BuildBlendShapeMappingTable(mModel.Group(), mpParent->mpScubiBlendShapeReader);
        mResolvedFlag = 1;
    }
    out.mCount = mModel.Group()->morphTargets.Get();
    for (std::uint32_t i = 0; i < cSkinBlendShapes::kMaxWeights; ++i) {
        out.mWeights[i] = mpParent->mCurrAnimBlends.mWeights[mIdxBlendRemap[i]];
    }
    out.mWeights[kNullWeight] = 0.0f;
    return true;
}

eCallResult cModelSkinManager::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpBaseAllocator = allocator;
    mpSkins = mpHiddenSkins = nullptr;
    return mAllocator.Init(sizeof(cModelSkin), kSlots, nullptr, allocator, SFB_HEAPALLOC) ? eCALL_SUCCESS
                                                                                          : eCALL_FAILURE;
}

eCallResult cModelSkinManager::PostDeInit() {
    mAllocator.DeInit();
    return eCALL_SUCCESS;
}

void cModelSkinManager::LinkSkin(cModelSkin*& head, cModelSkin* skin) {
    IntrusiveChain::PushFront(head, skin);
}

void cModelSkinManager::UnlinkSkin(cModelSkin*& head, cModelSkin* skin) {
    IntrusiveChain::Unlink(head, skin);
}

// Despite its name, the first argument points at a 32-bit file id. Init must run before the asset
// is registered, since it sets the back pointers that OnLoad follows. The new skin has a clear
// hidden flag and so belongs on the visible list. Null is returned for a null id or when the pool
// has no slot left.
cModelSkin* cModelSkinManager::Create(const void* name, long baseLayer) {
    if (name == nullptr) {
        return nullptr;
    }
    void* slot = mAllocator.Alloc(sizeof(cModelSkin), "ModelSkinManager::Create", 0);
    if (slot == nullptr) {
        return nullptr;
    }
    auto* skin = new (slot) cModelSkin;
    skin->Init();
    skin->mBaseLayer = baseLayer;
    skin->mModel.Init(name, nullptr, baseLayer, cModelRender::eTYPE_NORMAL, true);
    cVoskFileIdentifier id;
    id.SetFileName(*static_cast<const std::uint32_t*>(name), "QV3");
    gVoskAssetManager.AssetClientAdd(&skin->mAsset, id);
    LinkSkin(mpSkins, skin);
    return skin;
}

cModelSkinSubordinate* cModelSkinManager::CreateSubordinate(const void* identifier, cModelSkin* parent,
                                                            const void* modelName) {
    if (identifier == nullptr || parent == nullptr) {
        return nullptr;
    }
    void* block =
        mpBaseAllocator->Alloc(sizeof(cModelSkinSubordinate), "ModelSkinManager::CreateSubordinate", 0, 16, 0);
    if (block == nullptr) {
        return nullptr;
    }
    auto* sub = new (block) cModelSkinSubordinate;
    sub->InitBase();
    // Attaching comes before registering the asset because OnLoad needs the parent's bone reader
    // to build the model.
    sub->AttachParent(parent);
    sub->mModel.Init(modelName, parent->mpGroupName, parent->mBaseLayer, cModelRender::eTYPE_NORMAL, true);
    cVoskFileIdentifier id;
    id.SetFileName(*static_cast<const std::uint32_t*>(identifier), "QV3");
    gVoskAssetManager.AssetClientAdd(&sub->mAsset, id);
    return sub;
}

void cModelSkinManager::Destroy(cModelSkin* skin) {
    if (skin == nullptr) {
        return;
    }
    // Detaching unlinks the head, which is what ends the loop. The subordinates are let go, not
    // destroyed; whoever created them still has to destroy them.
    while (skin->mpSubordinates != nullptr) {
        skin->mpSubordinates->DetachParent();
    }
    gVoskAssetManager.AssetClientRemove(&skin->mAsset);
    // The hidden flag tells which list holds the skin, so it must still match that list at this
    // point.
    UnlinkSkin(skin->mHiddenFlag != 0 ? mpHiddenSkins : mpSkins, skin);
    if (skin->mpFadeModel != nullptr) {
        // The fade model and the skin sit in raw allocator memory, so their destructors are called
        // by hand before the memory goes back to the allocator it came from.
        skin->mpFadeModel->~cModelRender();
        mpBaseAllocator->Free(skin->mpFadeModel, sizeof(cModelRender));
        skin->mpFadeModel = nullptr;
    }
    skin->DeInit();
    skin->~cModelSkin();
    mAllocator.Free(skin, sizeof(cModelSkin));
}

void cModelSkinManager::Destroy(cModelSkinSubordinate* subordinate) {
    if (subordinate == nullptr) {
        return;
    }
    subordinate->DetachParent();
    gVoskAssetManager.AssetClientRemove(&subordinate->mAsset);
    subordinate->DeInitBase();
    subordinate->~cModelSkinSubordinate();
    mpBaseAllocator->Free(subordinate, sizeof(cModelSkinSubordinate));
}

// Moves the skin between the two lists. The old flag picks the list to leave, so the flag changes
// between unlinking and linking. Render walks the visible list only, so a hidden skin is neither
// updated nor drawn.
void cModelSkinManager::SetHiddenFlag(cModelSkin* skin, std::uint32_t flag) {
    if (skin == nullptr || skin->mHiddenFlag == flag) {
        return;
    }
    UnlinkSkin(skin->mHiddenFlag != 0 ? mpHiddenSkins : mpSkins, skin);
    skin->mHiddenFlag = flag;
    LinkSkin(flag != 0 ? mpHiddenSkins : mpSkins, skin);
}

void cModelSkinManager::SetRigidAnimationFlag(cModelSkin* s, bool on) {
    if (s != nullptr) {
        s->mRigidAnimationFlag = on ? 1 : 0;
    }
}
void cModelSkinManager::SetWorldIndex(cModelSkin* s, std::uint32_t index) {
    if (s != nullptr) {
        s->mWorldIndex = index;
    }
}
void cModelSkinManager::SetFadeLevel(cModelSkin* s, float level) {
    if (s != nullptr) {
        s->mFadeLevel = level;
    }
}
void cModelSkinManager::SetShadowLevel(cModelSkin* s, float level) {
    if (s != nullptr) {
        s->mShadowLevel = level;
    }
}
void cModelSkinManager::SetLightingType(cModelSkin* s, std::int32_t type) {
    // Flat is the one type a caller can set; lit and prelit come from the model file through
    // ValidateModelSettings, which leaves flat alone.
    if (s != nullptr && type == eFLAT) {
        s->mLightingType = eFLAT;
    }
}
void cModelSkinManager::SetShadowType(cModelSkin* s, std::int32_t type) {
    if (s != nullptr) {
        s->mShadowType = StoredShadowType(type);
    }
}
void cModelSkinManager::SetNode(cModelSkin* s, const char* node, const char* bones, const char* blendShapes,
                                const cTime& t) {
    if (s != nullptr) {
        s->SetNode(node, bones, blendShapes, t);
    }
}
void cModelSkinManager::SetClipLocator(cModelSkin* s, const char* group, const char* name, const cTime& t) {
    if (s != nullptr) {
        s->SetClipLocator(group, name, t);
    }
}
void cModelSkinManager::SetLightLocator(cModelSkin* s, const char* group, const char* name, const cTime& t) {
    if (s != nullptr) {
        s->SetLightLocator(group, name, t);
    }
}

// The index follows the model's own bone order, not the channel's. The returned string lies in the
// model data, so it must not be kept beyond an unload.
const char* cModelSkinManager::GetBoneName(const cModelSkinBase* s, std::uint32_t i) {
    const SBoneMapping* map = s != nullptr ? s->BoneMap() : nullptr;
    if (map == nullptr || i >= map->realBones.Get()) {
        return nullptr;
    }
    return Link<char>(Link<BeU32>(map->ppBoneNames.Get())[i].Get());
}

std::uint32_t cModelSkinManager::GetNumBones(const cModelSkinBase* s) {
    const SBoneMapping* map = s != nullptr ? s->BoneMap() : nullptr;
    return map != nullptr ? map->realBones.Get() : 0;
}

bool cModelSkinManager::GetModelToBone(const cModelSkinBase* s, std::uint32_t i, cMatrix& out) {
    const SBoneMapping* map = s != nullptr ? s->BoneMap() : nullptr;
    if (map == nullptr || i >= map->realBones.Get()) {
        return false;
    }
    out = ToMatrix(reinterpret_cast<const BeMatrix*>(map + 1)[i]);
    return true;
}

std::uint32_t cModelSkinManager::GetMorphTargets(const cModelSkin* s) {
    const FileGeomModelGroup* g = s != nullptr ? s->mModel.Group() : nullptr;
    return g != nullptr ? g->morphTargets.Get() : 0;
}

// Runs in two passes: update and cull into a local array, then draw. It defers before touching any
// state if the fog map is not ready, so a repeated call does not age the light counters twice.
eCallResult cModelSkinManager::Render(sRenderView& view, const cTime& time) {
    if (!FogMapRendered(*this)) {
        return eCALL_DEFER;
    }
    if (cLights::Singleton.has_changed) {
        for (cModelSkin* s = mpSkins; s != nullptr; s = s->mpNext) {
            // A change in the lights pulls relighting forward. With an interval of 10, a counter
            // at 4 drops to -6, which makes DrawSkin look the lights up again at its next draw.
            if (s->mLightUpdateCounter > 0) {
                s->mLightUpdateCounter -= sModelSkinLightUpdateInterval;
            }
        }
    }
    cModelSkin* collected[kMaxDrawn];
    std::uint32_t count = 0;
    // Once the array is full the walk stops, so skins further down the list are neither updated
    // nor drawn in this pass.
    for (cModelSkin* s = mpSkins; s != nullptr && count < kMaxDrawn; s = s->mpNext) {
        if (!s->mAsset.IsLoaded() || s->mWorldIndex != view.mWorldIndex || !s->mModel.IsDrawable()) {
            continue;
        }
        const std::uint32_t kind = s->mModel.Group()->type.Get();
        // World and plain prop models are left out here even when they are on the list; rigid
        // props do go through.
        if (kind == kKindWorld || kind == kKindProp) {
            continue;
        }
        const bool lit = s->mLightingType == eLIT;
        if (s->Update(s->mCurrBlends, s->mCurrAnimBlends, lit, lit && s->mShadowType == eQBLOB, time)) {
            collected[count++] = s;
        }
    }
    // One scratch palette for the pass, big enough for every model.
    static cMatrix palette[ModelFile::kMaxPaletteBones];
    // Skins are pushed at the front of the list, so drawing the array backwards takes the earliest
    // linked of the collected skins first.
    for (std::uint32_t i = count; i-- > 0;) {
        DrawSkin(view, *collected[i], palette);
    }
    return eCALL_SUCCESS;
}

// Draws one skin from the state its last Update stored, using the shared scratch palette. Rigid
// skins use a local matrix array and upload no palette. The order is matrices, fade, lights,
// model, then shadow, as each stage uses results of those before it.
void cModelSkinManager::DrawSkin(sRenderView& view, cModelSkin& skin, cMatrix* palette) {
    if (skin.mpCurrBones == nullptr) {
        return;
    }
    // The updates for the whole list have already run, so the visibility matrix may belong to
    // another skin and has to be set again.
    Object_CalcVisibility_SetMat(skin.mCurrClipLocation);
    BonePalettes palettes;
    palettes.mpMatrixMemory = palette;
    cMatrix rigid[ModelFile::kMaxRealBones];
    const bool isRigid = skin.mRigidAnimationFlag != 0;
    if (isRigid) {
        if (!skin.BuildRigidMatrices(*skin.mpCurrBones, rigid)) {
            return;
        }
    } else if (!skin.BuildBoneMatrices(*skin.mpCurrBones, palettes)) {
        return;
    }
    std::uint32_t colour = 0x80808080;
    if (skin.mFadeLevel != 0.0f) {
        const std::uint32_t alpha = LevelAlpha(1.0f - skin.mFadeLevel);
        // A skin faded out completely is dropped before its palette is uploaded, and its shadow
        // goes with it.
        if (alpha == 0) {
            return;
        }
        colour = alpha | 0x808080;
    }
    if (skin.mWorldIndex != 0) {
        skin.mModel.SetFrameMask(0);
    }
    if (!isRigid) {
        palettes.mBonePaletteRef =
            Scene::Add_MatrixPalette(static_cast<long>(palettes.mPaletteSize), palette, view.mRenderMat);
    }
    cVector shadowDir(0, -1, 0, 0);
    float shadowLevel = 0.0f;
    if (skin.mLightingType != eFLAT) {
        const cVector p = skin.mCurrLightLocation.wa;
        --skin.mLightUpdateCounter;
        // Cached lights are reused only while the skin casts no shadow, the counter has not run
        // out and the skin has stayed near the place of its last lookup. With an interval of 8,
        // the seven draws after a lookup reuse the lights and the eighth looks them up again. A
        // skin with a shadow type looks them up on each draw.
        const bool reuse =
            skin.mShadowType == eNOSHADOW && skin.mLightUpdateCounter >= 1 &&
            (p - skin.mLastLightUpdatePosition).SquaredLength() <= sModelSkinLightUpdateThresholdDistanceSquared;
        if (!reuse) {
            // The lookup writes lights, shadow direction and shadow level into the skin, where
            // later draws find them. Rigid skins ask for lights in world space and skinned ones in
            // model space. A shadow type adds the 0x10 bit to the light types considered.
            const bool dynamic = cLights::Singleton.FindLocalLights(
                view, skin.mSceneLights, skin.mLastShadowDir, skin.mLastShadowLevel, skin.mCurrClipBounds,
                skin.mCurrClipLocation, isRigid ? cLights::eLIGHTSPACE_WORLD : cLights::eLIGHTSPACE_MODEL,
                &skin.mLightCellMask, &p, static_cast<cLight::LightSet>(skin.mLightSet),
                skin.mLightingType != eNONE ? cLights::LOCALLIGHT_DYNAMIC : cLights::LOCALLIGHT_PRELIT,
                static_cast<cLight::TypeMask>(skin.mShadowType != eNOSHADOW ? 0x1E : 0x0E), nullptr);
            const std::int32_t interval = dynamic ? sModelSkinFXLightUpdateInterval : sModelSkinLightUpdateInterval;
            // A counter below zero keeps its overshoot: -7 with an interval of 10 becomes 3, not
            // 10. Skins pulled forward together by a light change thus keep their different phases
            // and do not all relight in the same later frame.
            skin.mLightUpdateCounter = skin.mLightUpdateCounter < 0 ? skin.mLightUpdateCounter + interval : interval;
            skin.mLastLightUpdatePosition = p;
        }
        shadowDir = skin.mLastShadowDir;
        shadowLevel = skin.mLastShadowLevel;
    }
    // The draw description holds pointers to the skin, the view and locals of this method, so it
    // must not outlive the call.
    cModelRender::SkinDraw draw;
    draw.viewM = &view.mRenderMat;
    draw.clip = &skin.mCurrClipLocation;
    draw.camera = &view.mCam;
    draw.lights = &skin.mSceneLights;
    draw.palette = palettes.mBonePaletteRef;
    draw.weights = skin.mCurrBlends.mWeights;
    draw.bounds = &skin.mCurrClipBounds;
    draw.lodCentre = skin.mCurrClipLocation.wa;
    switch (skin.mLightingType) {
        case eNONE:
            if (isRigid) {
                (void)skin.mModel.RenderRigidAnimation(view.mRenderMat, rigid, view.mCam, &skin.mSceneLights, 0);
            } else {
                (void)skin.mModel.RenderSkin(draw);
            }
            break;
        case eFLAT:
            if (!isRigid) {
                draw.colour = skin.mRGBA;
                (void)skin.mModel.RenderFlatSkin(draw);
            }
            break;
        default:
            if (isRigid) {
                (void)skin.mModel.RenderLitRigidAnimation(view.mRenderMat, rigid, view.mCam, skin.mSceneLights, 0);
            } else if (skin.mFadeLevel != 0.0f && skin.mpFadeModel != nullptr) {
                // The opacity travels in the ambient colour's w, 0.75 for a fade level of 0.25. It
                // goes into a copy because the skin's own lights are cached and may be reused by
                // later draws.
                cSceneLights faded = skin.mSceneLights;
                faded.m_AmbientColour.w = 1.0f - skin.mFadeLevel;
                draw.lights = &faded;
                draw.colour = colour;
                (void)skin.mpFadeModel->RenderLitFadeSkin(draw);
            } else {
                (void)skin.mModel.RenderLitSkin(draw);
                // Subordinates are drawn on this path alone: with a lit, unfaded or
                // fade-model-less parent that is not rigid. One that cannot update or build its
                // palette is skipped without affecting the others.
                for (cModelSkinSubordinate* s = skin.mpSubordinates; s != nullptr; s = s->mpNext) {
                    cSkinBlendShapes weights{};
                    if (!s->Update(*skin.mpCurrBones, weights, cTime{0})) {
                        continue;
                    }
                    static cMatrix subPalette[ModelFile::kMaxPaletteBones];
                    s->mBonePalettes.mpMatrixMemory = subPalette;
                    if (!s->BuildBoneMatrices(*skin.mpCurrBones, s->mBonePalettes)) {
                        continue;
                    }
                    s->mBonePalettes.mBonePaletteRef = Scene::Add_MatrixPalette(
                        static_cast<long>(s->mBonePalettes.mPaletteSize), subPalette, view.mRenderMat);
                    // The copy keeps the parent's lights, clip matrix and bounds and swaps in the
                    // subordinate's own palette and weights, which live until this pass of the
                    // loop ends.
                    cModelRender::SkinDraw sub = draw;
                    sub.palette = s->mBonePalettes.mBonePaletteRef;
                    sub.weights = weights.mWeights;
                    (void)s->mModel.RenderLitSkin(sub);
                }
            }
            break;
    }
    // Flat and prelit skins cast no shadow, so they finish here.
    if (skin.mLightingType != eLIT) {
        return;
    }
    // The skin's own shadow level scales the one found with the lights, so either being zero
    // brings the product to zero.
    const std::uint32_t strength = LevelAlpha(skin.mShadowLevel * shadowLevel);
    if (strength == 0) {
        return;
    }
    ShadowRender& shadows = ShadowRender::mSingleton;
    const cBound& b = skin.mModel.Bounds();
    // The shadow quad uses the average of width and depth and ignores height: a model 2 wide and 4
    // deep gives 0.5 * (2 + 4) = 3 for both x and z.
    const float m = 0.5f * ((b.max.x - b.min.x) + (b.max.z - b.min.z));
    switch (skin.mShadowType) {
        case eQBLOB:
        case eQSQUARE:
            shadows.RenderQShadow(view, skin.mCurrShadowLocation, cVector(m, 0, m, 0),
                                  skin.mShadowType == eQBLOB ? shadows.blob_shadow_image : shadows.square_shadow_image,
                                  (mBlobColour & 0x00FFFFFF) | strength);
            break;
        case ePROJECTEDGEOM:
            // The shadow pass redraws the geometry with the pose built above, so exactly one of
            // the palette and the rigid matrices is passed and the other is null.
            shadows.RenderProjectedSkinnedGeometryShadow(
                view, shadowDir, skin.mModel, skin.mCurrClipLocation, skin.mCurrClipBounds,
                isRigid ? nullptr : &palettes, skin.mCurrBlends.mWeights, skin.mCurrClipLocation.wa,
                (mSilhouetteColour & 0x00FFFFFF) | strength, isRigid ? rigid : nullptr);
            break;
        default:
            break;
    }
}
