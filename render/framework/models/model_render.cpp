/*
 * Takes a relocated model block through build, preparation and release. BuildModel checks the
 * header, derives bounds and detail measures, allocates the material slots and texture handles,
 * and either queues the renderer on a static linked list or prepares it at once. ContinuePrepare
 * registers one material per call; mPrepareState is the index of the next one and -1 means none is
 * pending. Update steps the head of the list, and Clean reads the same counter to release just the
 * slots already filled. The header points into the caller's block, so the block must stay in place
 * until Clean has run.
 */
#include "render/framework/models/model_render.h"

#include <cstring>

#include "foundation/memory/global_allocator.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_report.h"
#include "platform/os/os_time.h"
#include "render/framework/gropers.h"
#include "render/framework/layer_manager.h"
#include "render/framework/memory/resources.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_format.h"
#include "render/shader/scene.h"

using namespace ModelFile;

namespace {

constexpr std::uint32_t kTextureFlags = 0x000C0000;
constexpr std::uint32_t kTextureContextFlag = 0x08000000;
// Compared after a step has finished, so one slow material can run past it.
constexpr std::int64_t kPrepareBudgetMs = 2;

// The choice is made afresh on each call, so pAllocator must not change while a renderer holds
// arrays; otherwise they would be freed through a different allocator from the one that gave them.
[[nodiscard]] QV::Allocator::ITaggedAllocator* General() {
    return cModelRender::pAllocator != nullptr
               ? cModelRender::pAllocator
               : static_cast<QV::Allocator::ITaggedAllocator*>(KRELL::GlobalAllocator::GetSingleton());
}

[[nodiscard]] const char* GroupByKind(std::uint32_t kind) {
    switch (kind) {
        case kKindWorld:
            return LayerManager::GROUP_DEFAULT_WORLD;
        case kKindProp:
        case kKindRigidProp:
            return LayerManager::GROUP_DEFAULT_PROPS;
        case kKindCharacter:
            return LayerManager::GROUP_DEFAULT_CHARS;
        default:
            return LayerManager::GROUP_DEFAULT_MISC;
    }
}

// Equal corners pass, so a flat or single-point box is valid. An inverted box fails, and so does
// one with a NaN in x, y or z, because each comparison with NaN is false.
[[nodiscard]] bool ValidBound(const cBound& b) {
    return b.min.x <= b.max.x && b.min.y <= b.max.y && b.min.z <= b.max.z;
}

}  // namespace

namespace ModelFile {

cBound ToBound(const BeBound& b) {
    cBound out;
    out.min = cVector(b.min.x, b.min.y, b.min.z, b.min.w);
    out.max = cVector(b.max.x, b.max.y, b.max.z, b.max.w);
    return out;
}

cMatrix ToMatrix(const BeMatrix& m) {
    cMatrix out;
    cVector* rows[] = {&out.xa, &out.ya, &out.za, &out.wa};
    for (int r = 0; r < 4; ++r) {
        *rows[r] = cVector(m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]);
    }
    return out;
}

}  // namespace ModelFile

// Starts with an inverted box, min above max on each axis, which ValidBound refuses. BuildModel
// replaces it with the box from the file.
cModelRender::cModelRender() {
    bounds.min = cVector(3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 0.0f);
    bounds.max = cVector(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 0.0f);
}

cModelRender::~cModelRender() {
    Clean();
}

void cModelRender::GameInit() {
    // The two shared materials are registered under context 0, and the caller's context is put
    // back at the end.
    const unsigned long context = PlatformResource::GetCurrentContext();
    PlatformResource::SetCurrentContext(0);
    untex_image = LayerManager::_Register_Material(0, LayerManager::GROUP_DEFAULT_WORLD, 0, 0, 0,
                                                   LayerManager::LT_OPAQUE, __FILE__, __LINE__);
    if (untex_image != LayerManager::kInvalidMaterial) {
        EngineMaterialManager::SetAlphaMode(untex_image, BLENDMODE_COPYRGB_KEEP);
        EngineMaterialManager::SetTexturingEnable(untex_image, true);
    }
    xray_image = LayerManager::_Register_Material(0, LayerManager::GROUP_DEFAULT_WORLD, 0, 1, 0,
                                                  LayerManager::LT_OPAQUE, __FILE__, __LINE__);
    if (xray_image != LayerManager::kInvalidMaterial) {
        EngineMaterialManager::SetAlphaMode(xray_image, BLENDMODE_SRCALPHA_ADD_KEEP);
        EngineMaterialManager::SetTexturingEnable(xray_image, false);
        EngineMaterialManager::SetZWriteEnable(xray_image, false);
    }
    PlatformResource::SetCurrentContext(context);
}

void cModelRender::GameDeInit() {
    (void)LayerManager::UnRegister_Material(untex_image);
    (void)LayerManager::UnRegister_Material(xray_image);
}

// Cleans first, so a renderer can be initialised again while it still holds a model. The
// depth-compare overrides are cleared here, so SetZCompare has to come after Init, and before the
// materials are registered, to have an effect.
void cModelRender::Init(const void* modelName, const char* group, long baseLayer, eType kind, bool shadowMappable) {
    Clean();
    name = modelName;
    pContextName = group;
    base_layer = baseLayer;
    type = kind;
    mShadowMappable = shadowMappable;
    loaded = loaded_ok = mDrawEnableFlag = mHasSoftDiffuse = false;
    header = nullptr;
    bounds_xyz16 = nullptr;
    lods = 0;
    mPrepareState = -1;
    mZCompareEnableSet = mZCompareEnable = mZCompareModeSet = false;
    mZCompareMode = 0;
    // Goes through the setter so that lod_max2 stays the square of lod_max: 0.5 gives the 0.25
    // that SelectLevel divides by.
    SetLODMax(0.5f);
}

const FileGeomModelGroup* cModelRender::Group() const {
    return header != nullptr ? Link<FileGeomModelGroup>(header->model.Get()) : nullptr;
}

std::uint32_t cModelRender::Materials() const {
    return Group() != nullptr ? Group()->materials.Get() : 0;
}

std::uint32_t cModelRender::Textures() const {
    return Group() != nullptr ? Group()->textures.Get() : 0;
}

// Falls back to identity without a header, so callers can multiply by the result unconditionally.
cMatrix cModelRender::ModelTransform() const {
    cMatrix m;
    if (Group() != nullptr) {
        m = ToMatrix(Group()->model_xform);
    } else {
        m.BuildIdentity();
    }
    return m;
}

void cModelRender::BuildModel(void* data, std::uint32_t, std::uintptr_t identity) {
    // Has to precede the new header: Clean takes the number of texture handles to release from the
    // old one.
    if (loaded_ok) {
        Clean();
    }
    header = static_cast<const FileGeomModelHeader*>(data);
    if (identity == 0) {
        return;
    }
    loaded = true;
    const FileGeomModelGroup* group = Group();
    // The sub-model and material tables are followed later without another null test, so a zero
    // count or link has to be refused here. On refusal loaded stays true while loaded_ok is false,
    // and the header is dropped so that Group returns null.
    loaded_ok = header != nullptr && header->id.Get() == kFileGeomID && group != nullptr &&
                group->submodels.Get() != 0 && group->submodel.Get() != 0 && group->materials.Get() != 0 &&
                group->material.Get() != 0 && header->primitive.Get() != 0;
    mDrawEnableFlag = loaded_ok;
    if (!loaded_ok) {
        header = nullptr;
        return;
    }
    bounds = ToBound(group->bounds);
    const bool valid = ValidBound(bounds);
    // A box that fails the check counts as a point at the origin, which makes radius and
    // lod_radius zero.
    const cVector extent = valid ? bounds.max - bounds.min : cVector(0, 0, 0, 0);
    center = valid ? (bounds.min + bounds.max) * 0.5f : cVector(0, 0, 0, 0);
    // Half the box diagonal, so a sphere of this radius around center encloses the box.
    radius = 0.5f * extent.Length();
    // The two smaller extents.
    const float biggest = std::max(extent.x, std::max(extent.y, extent.z));
    // Extents of 4, 2 and 6 sum to 12; taking off the 6 leaves 6. A long thin model is thus
    // measured by its thickness, not its length.
    lod_radius = extent.x + extent.y + extent.z - biggest;
    mHasSoftDiffuse = false;
    bounds_xyz16 = nullptr;
    lods = 0;
    bool firstLevelSeen = false;
    const auto* submodel = Link<FileGeomLODGroup>(group->submodel.Get());
    for (std::uint32_t s = 0; s < group->submodels.Get(); ++s) {
        const std::uint32_t count = submodel[s].lods.Get();
        // Keeps the highest level count among the sub-models. It stays 0 when none has more than
        // one level, and DrawSkin then uses level 0.
        if (count > 1 && count > lods) {
            lods = count;
        }
        const auto* level = Link<FileGeom>(submodel[s].lod.Get());
        // Stopping at the first soft-diffuse material cannot skip the position-format test, since
        // that test runs on the first level with primitives, before its materials are scanned.
        for (std::uint32_t l = 0; l < count && !mHasSoftDiffuse; ++l) {
            const std::uint32_t prims = level[l].prims.Get();
            if (prims == 0) {
                continue;
            }
            const auto* prim = Link<FilePrim>(level[l].prim.Get());
            if (!firstLevelSeen) {
                firstLevelSeen = true;
                // The first primitive decides for the whole model, so all primitives must share
                // one position format. The pointer refers to this object's own bounds, so it is
                // valid only while the renderer stays at its address.
                const auto* words = Link<BeU32>(prim[0].primitive.Get());
                if ((words[2].Get() & kQuantisedPositions) != 0) {
                    bounds_xyz16 = &bounds;
                }
            }
            for (std::uint32_t p = 0; p < prims; ++p) {
                if ((prim[p].material.Get() & kSoftDiffuse) != 0) {
                    mHasSoftDiffuse = true;
                }
            }
        }
    }
    const std::uint32_t materials = group->materials.Get();
    mGroperCount = materials;
    // Remembered because the two allocators need different release calls. 62 materials take 124
    // bytes from the small allocator; 63 go to the general one.
    mGroperFromSmall = materials <= kSmallGroperLimit;
    if (mGroperFromSmall) {
        groper = static_cast<std::uint16_t*>(PyraSmallAlloc::AlignedAlloc(materials * 2, 4));
    } else {
        groper = static_cast<std::uint16_t*>(General()->Alloc(materials * 2, "ShaderCore::Groper::Handle", 0, 4, 0));
    }
    const std::uint32_t textures = group->textures.Get();
    if (textures != 0) {
        texture =
            static_cast<std::int32_t*>(General()->Alloc(textures * 4, "RFW::ModelRender::TextureHandle", 1, 4, 0));
    }
    // Nothing is registered yet, so giving back the arrays is enough. FreeArrays copes with either
    // one being null.
    if (groper == nullptr || (textures != 0 && texture == nullptr)) {
        OSReport("cModelRender::BuildModel - out of memory for %u materials\n", materials);
        FreeArrays();
        loaded_ok = mDrawEnableFlag = false;
        header = nullptr;
        return;
    }
    std::memset(groper, 0, materials * 2);
    const auto* names = Link<FileTexture>(group->texture.Get());
    for (std::uint32_t t = 0; t < textures; ++t) {
        texture[t] = EngineTextureManager::Register_Texture(
            Link<char>(names[t].name.Get()), kTextureFlags | (modeltex_usecontext ? kTextureContextFlag : 0));
    }
    mapInstanceID = identity == kNoIdentity ? 0 : identity;
    // Materials may be registered frames later under another current context, so the one in force
    // now is kept for ContinuePrepare.
    mContext = PlatformResource::GetCurrentContext();
    // From here until the state returns to -1, IsDrawable is false and the draw calls return 0.
    mPrepareState = 0;
    // The group chosen from the model kind is stored, so a later BuildModel without Init in
    // between keeps it.
    if (pContextName == nullptr) {
        pContextName = GroupByKind(group->type.Get());
    }
    // Appended at the tail, so models are prepared in the order they were built. Without the async
    // switch all materials are registered before BuildModel returns.
    if (gbShouldPrepareAsync) {
        mNextPreparing = nullptr;
        cModelRender** tail = &first_preparing_model;
        while (*tail != nullptr) {
            tail = &(*tail)->mNextPreparing;
        }
        *tail = this;
    } else {
        while (!ContinuePrepare()) {
        }
    }
}

// With three materials the state runs 0, 1, 2 and then -1, and the third call already returns
// true.
bool cModelRender::ContinuePrepare() {
    if (mPrepareState == -1) {
        return true;
    }
    const FileGeomModelGroup* group = Group();
    const std::uint32_t m = static_cast<std::uint32_t>(mPrepareState);
    if (group == nullptr || m >= group->materials.Get()) {
        mPrepareState = -1;
        return true;
    }
    const unsigned long context = PlatformResource::GetCurrentContext();
    // Restored before returning; both early exits above come before the switch, so they have
    // nothing to restore.
    PlatformResource::SetCurrentContext(mContext);

    // The const is cast away because a missing shader number is written back into the block
    // further down, so the block must be writable.
    auto& material = const_cast<FileMaterial&>(Link<FileMaterial>(group->material.Get())[m]);
    const auto* passes = Link<FileMaterialTexture>(material.texture.Get());
    const FileMaterialTexture& t0 = passes[0];
    const std::uint16_t t0Flags = t0.flags.Get();
    const auto* names = Link<FileTexture>(group->texture.Get());
    const auto textureName = [&](std::uint16_t index) -> const char* {
        return index == kNoPassTexture ? nullptr : Link<char>(names[index].name.Get());
    };
    const std::uint32_t kind = material.flags.Get() & 0xF;
    const bool bloom = kind == kMaterialBloom;
    // Bloom materials are exempt from fading: they keep their own group, their stored blend mode
    // and the unraised layer.
    const bool fade = type == eTYPE_FADE && !bloom;
    const char* groupName = bloom                    ? LayerManager::GROUP_DEFAULT_BLOOM
                            : kind == kMaterialGlass ? LayerManager::GROUP_DEFAULT_GLASS
                                                     : pContextName;
    // A base layer of 100 with priority 2 gives 102, or 103 when fading.
    const long layer = base_layer + material.priority + (fade ? 1 : 0);

    iGropers* gropers = Service<iGropers>::Get();
    std::uint16_t index = iGropers::kNone;
    std::int16_t handle = 0;
    if (gropers != nullptr) {
        // A fade renderer asks for a pre-pass material through bit 0 (its layer is one up already); the slot's
        // address only travels along.
        const std::uint32_t flags = Host::AddressSpace::ToConsole(&groper[m]) | (fade ? 1u : 0u);
        // The slot array is aligned to 4 bytes and its entries are 2 bytes wide, so a slot address
        // is even and bit 0 is free to carry the fade request.
        index = gropers->TextureRegister(textureName(t0.texture.Get()), groupName, layer,
                                         (t0Flags & kPassAnimated) != 0 ? 1 : 0, flags,
                                         reinterpret_cast<const void*>(mapInstanceID), 0.0f, modeltex_usecontext);
        handle = gropers->BaseMaterial(index);
    }
    if (handle != 0) {
        // Starts at 1 because the texture of pass 0 went in with TextureRegister. A pass without a
        // texture registers 0.
        for (std::uint32_t p = 1; p < material.textures; ++p) {
            const std::uint16_t tex = passes[p].texture.Get();
            EngineMaterialManager::RegisterPassTexture(handle, tex == kNoPassTexture ? 0 : texture[tex], p);
            EngineMaterialManager::SetIsWrapping(handle, passes[p].flags.Get() & kPassWrapMask, p);
        }
        EngineMaterialManager::SetIrreducible(handle, mShadowMappable);
        // Fading overrides the blend mode and depth-write setting stored in the file.
        if (fade) {
            EngineMaterialManager::SetAlphaMode(handle, BLENDMODE_SRCALPHA_KEEP);
            EngineMaterialManager::SetZWriteEnable(handle, false);
        } else {
            EngineMaterialManager::SetAlphaMode(handle, material.blend_mode);
            EngineMaterialManager::SetZWriteEnable(handle, (t0Flags & kPassNoDepthWrite) == 0);
        }
        if (mZCompareEnableSet) {
            EngineMaterialManager::SetZCompareEnable(handle, mZCompareEnable);
        }
        if (mZCompareModeSet) {
            EngineMaterialManager::SetZTestMode(handle, mZCompareMode);
        }
        EngineMaterialManager::SetIsWrapping(handle, t0Flags & kPassWrapMask, 0);
        EngineMaterialManager::SetAlphaTest(handle, (t0Flags & kPassAlphaTest) != 0);
        // The high byte holds the alpha-test value: flags of 0x8000 give 0x80, or 128. A zero byte
        // leaves the material's value untouched.
        if ((t0Flags >> 8) != 0) {
            EngineMaterialManager::SetAlphaTest_Value(handle, static_cast<unsigned char>(t0Flags >> 8));
        }
        EngineMaterialManager::SetDestAlphaTestEnable(handle, false);
        EngineMaterialManager::SetTextureColourComponent(handle, 1);
        // Placed after the SetZCompare override, so the pass's own always-pass depth test wins
        // over it.
        if ((t0Flags & kPassDepthAlways) != 0) {
            EngineMaterialManager::SetZTestMode(handle, ZDEPTHTEST_ALWAYS);
        }
        EngineMaterialManager::SetTextureMode(handle, 6);
    }
    // The replacement is stored in the block, so a rebuild from the same block does not warn
    // again. It must precede SetPixelShader, which reads the number.
    if (material.shader == 0) {
        const char* texName = textureName(t0.texture.Get());
        OSReport("WARNING: shader for material %s is set to NONE!\n", texName != nullptr ? texName : "");
        material.shader = 1;
    }
    if (handle != 0) {
        EngineMaterialManager::SetPixelShader(
            handle, Scene::GetPixelShaderHandle(material.shader, material.shader_variant.Get()));
        if (bloom) {
            EngineMaterialManager::SetZBias(handle, kBloomDepthBias);
        }
    }
    if (gropers != nullptr) {
        gropers->TexturePostRegister(index);
    }
    // The slot is filled before the state advances, since Clean unregisters the slots below
    // mPrepareState.
    groper[m] = index;
    PlatformResource::SetCurrentContext(context);
    ++mPrepareState;
    if (static_cast<std::uint32_t>(mPrepareState) >= group->materials.Get()) {
        mPrepareState = -1;
        return true;
    }
    return false;
}

// The head keeps its place until its last material is done, so a model with five materials takes
// five steps before the next one starts. The head is read again on each turn, because a finished
// model has been taken off the list.
void cModelRender::Update() {
    if (first_preparing_model == nullptr) {
        return;
    }
    const std::int64_t start = OSTicksToMilliseconds(OSGetTime());
    do {
        cModelRender* head = first_preparing_model;
        if (head == nullptr) {
            break;
        }
        if (head->ContinuePrepare()) {
            first_preparing_model = head->mNextPreparing;
            head->mNextPreparing = nullptr;
        }
    } while (OSTicksToMilliseconds(OSGetTime()) - start < kPrepareBudgetMs);
}

// Walks the links rather than the nodes, so removing the head needs no special case. A renderer
// that is not queued leaves the list unchanged. Clean, and through it the destructor, relies on
// this to keep dead renderers out of Update.
void cModelRender::Unlink() {
    for (cModelRender** at = &first_preparing_model; *at != nullptr; at = &(*at)->mNextPreparing) {
        if (*at == this) {
            *at = mNextPreparing;
            break;
        }
    }
    mNextPreparing = nullptr;
}

// The count is cleared last because the general allocator is given the size of the slot array when
// it is freed.
void cModelRender::FreeArrays() {
    if (groper != nullptr) {
        if (mGroperFromSmall) {
            PyraSmallAlloc::AlignedDeAlloc(groper);
        } else {
            General()->Free(groper, mGroperCount * 2);
        }
        groper = nullptr;
    }
    if (texture != nullptr) {
        General()->Free(texture, 0);
        texture = nullptr;
    }
    mGroperCount = 0;
}

void cModelRender::Clean() {
    if (loaded_ok && groper != nullptr) {
        iGropers* gropers = Service<iGropers>::Get();
        // With ten materials and a state of 4, only slots 0 to 3 are registered and released; a
        // state of -1 means preparation finished, so all ten are.
        const std::uint32_t registered = mPrepareState != -1 ? static_cast<std::uint32_t>(mPrepareState) : mGroperCount;
        for (std::uint32_t m = 0; m < registered && gropers != nullptr; ++m) {
            gropers->TextureUnRegister(groper[m]);
        }
        // Textures were all registered during the build, so all are released however far the
        // materials got. This needs the header, which is cleared only afterwards.
        for (std::uint32_t t = 0; texture != nullptr && t < Textures(); ++t) {
            (void)EngineTextureManager::UnRegister_Texture(texture[t]);
        }
    }
    FreeArrays();
    loaded = loaded_ok = mDrawEnableFlag = false;
    header = nullptr;
    mPrepareState = -1;
    Unlink();
}

// ContinuePrepare sets no frame mask, so call this once preparation is complete; materials
// registered afterwards would not receive it.
void cModelRender::SetFrameMask(unsigned int mask) const {
    iGropers* gropers = Service<iGropers>::Get();
    for (std::uint32_t m = 0; gropers != nullptr && groper != nullptr && m < mGroperCount; ++m) {
        const std::int16_t handle = gropers->BaseMaterial(groper[m]);
        if (handle != 0) {
            EngineMaterialManager::SetFramemask(handle, mask);
        }
    }
}
