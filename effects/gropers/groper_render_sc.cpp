/*
 * Carries out the gropers' requests on the shader core: textures, materials, and value readers on
 * scene nodes. A texture is registered first, then a material made from it and the pass settings,
 * and MaterialPostRegister finishes the pair of base and pass materials. Readers for instances,
 * templates, projections and locators share one handle table, mReaders, and what a Register call
 * returns goes back through the matching UnRegister. Fog and projection reads use the time kept in
 * mTime, and fog also the camera in mCamera, so both must be current before those calls.
 */
#include "effects/gropers/groper_render_sc.h"

#include <array>
#include <iterator>

#include "effects/pyra_runtime/pyra_fog.h"
#include "framework/clocks/clocks.h"
#include "render/framework/layer_manager.h"
#include "render/framework/scubi/scubi.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"

namespace GroperRenderDetail {

using namespace Groper::Bin;

// Built at compile time: groper mode 0 maps to 1, mode 1 to 2, and so on up to 25 to 26.
constexpr auto kBlendModes = [] {
    std::array<sKeyValue, 26> table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        table[i] = {i, i + 1};  // the shader core counts its modes from 1, in the same order
    }
    return table;
}();
// Alpha test and texture modes have the same numbers on both sides, so one identity table serves
// both.
constexpr sKeyValue kEightModes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
// Mode 0 is the one entry given by the shader core's own name; the others keep their number.
constexpr sKeyValue kZTestModes[] = {{0, ZDEPTHTEST_NEVER}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};

constexpr std::uint32_t kTextureFlags = 0x000C0000;
constexpr std::uint32_t kTextureContextFlag = 0x08000000;
constexpr std::uint32_t kPixelShaderVLit = 1;
constexpr std::uint32_t kPixelShaderMaskVLit = 23;

// Material handles are signed 16-bit in the managers and 32-bit words in groper records; this is
// the way back from Widen.
std::int16_t Handle(std::uint32_t material) {
    return static_cast<std::int16_t>(material);
}
// Sign extension keeps negative handles intact: -1 becomes 0xFFFFFFFF, and Handle turns that into
// -1 again.
std::uint32_t Widen(std::int16_t material) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(material));
}

const char* String(const Link& link) {
    return At<const char>(link.Get());
}

[[nodiscard]] const cTime& Now() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

// The model renderer names a model instance by a reader on the instance's node.
[[nodiscard]] cScubiReader* InstanceReader(const void* instanceId) {
    return static_cast<cScubiReader*>(const_cast<void*>(instanceId));
}

// A reader of a variable on the node of the instance id; none without an instance id, as a reader from
// no node would watch the root.
[[nodiscard]] std::uint32_t ReaderOnInstanceNode(cGroperReaderHandles& readers, const void* instanceId, const char* var,
                                                 const char* type) {
    cScubiNode* const node = SCUBI::ReaderGetNode(InstanceReader(instanceId));
    return node != nullptr ? readers.Add(SCUBI::ReaderCreate(node, nullptr, var, type, Now(), 0)) : 0;
}

void ReaderRelease(cGroperReaderHandles& readers, std::uint32_t handle) {
    // Take empties the entry before the reader is destroyed, so the handle can no longer lead to
    // it. A handle of 0 or one already given back does nothing.
    if (cScubiReader* const reader = readers.Take(handle); reader != nullptr) {
        SCUBI::ReaderDestroy(reader, Now());
    }
}

}  // namespace GroperRenderDetail

// The number in front of each table is its entry count and has to follow the array: 26, 8, 8 and
// 6.
const cKeyValueTable gGroperMaterialBlendModeTable = {26, GroperRenderDetail::kBlendModes.data()};
const cKeyValueTable gGroperMaterialAlphaTestModeTable = {8, GroperRenderDetail::kEightModes};
const cKeyValueTable gGroperMaterialTextureModeTable = {8, GroperRenderDetail::kEightModes};
const cKeyValueTable gGroperMaterialZTestModeTable = {6, GroperRenderDetail::kZTestModes};

cGroperRender_SC gGroperRender_SC;

// Registers the material with the layer manager and then applies the pass settings to the handle
// it gets. Without settings the manager's defaults stay, apart from the mip-map bias and the
// depth-only case at the end.
std::uint32_t cGroperRender_SC::MaterialRegister(std::uint32_t texture, const cGroperMaterialSettings* settings,
                                                 const char* group, std::int32_t layer, std::int32_t type,
                                                 std::uint32_t flags, float bias, std::uint32_t key) {
    using namespace GroperRenderDetail;
    if (settings != nullptr) {
        // The settings' layer is an offset on the caller's layer: 10 with a setting of -2
        // registers on layer 8.
        layer += settings->mLayer.Get();
        const char* const own = String(settings->mpLayerGroupName);
        // The settings replace the caller's group only when the flag is set and a name is there;
        // the flag alone keeps the caller's group.
        if ((settings->mFlags.Get() & FLAG_LAYERGROUP) != 0 && own != nullptr) {
            group = own;
        }
    }
    // Inter-frame blended pass materials are unsorted; everything else takes the manager's default sort.
    const std::uint32_t sort = (flags & 2) != 0 ? 1 : 0;
    const std::int16_t handle =
        LayerManager::_Register_Material(static_cast<std::int32_t>(texture), group, static_cast<std::int16_t>(layer),
                                         key, sort, static_cast<LayerManager::LayerType>(type), __FILE__, __LINE__);
    if (handle == LayerManager::kInvalidMaterial) {
        // Failure is reported as 0, not as the manager's own invalid value, so callers test for 0.
        return 0;
    }
    // This serves materials without settings; with settings it is replaced below by the sum of
    // both biases.
    EngineMaterialManager::SetMipMapBias(handle, bias, 0);
    if (settings != nullptr) {
        const std::uint32_t f = settings->mFlags.Get();
        EngineMaterialManager::SetAlphaMode(handle, gGroperMaterialBlendModeTable.GetValue(settings->mBlendMode.Get()));
        EngineMaterialManager::SetZWriteEnable(handle, (f & FLAG_ZWRITE) != 0);
        EngineMaterialManager::SetAlphaTest(handle, (f & FLAG_ALPHATESTENABLE) != 0);
        EngineMaterialManager::SetAlphaTest_Method(
            handle, gGroperMaterialAlphaTestModeTable.GetValue(settings->mAlphaTestMode));
        EngineMaterialManager::SetAlphaTest_Value(handle, settings->mAlphaTestValue);
        // The mask marks the bits not to be written: 0xFF000000 for alpha, 0x00FFFFFF for colour,
        // 0xFFFFFFFF for both. With neither flag the material's mask is left as it is.
        if ((f & (FLAG_ALPHAWRITEDISABLE | FLAG_RGBWRITEDISABLE)) != 0) {
            EngineMaterialManager::SetFramemask(handle, ((f & FLAG_ALPHAWRITEDISABLE) != 0 ? 0xFF000000u : 0u) |
                                                            ((f & FLAG_RGBWRITEDISABLE) != 0 ? 0x00FFFFFFu : 0u));
        }
        // Bit 0 wraps U and bit 1 wraps V, so both flags together give 3.
        EngineMaterialManager::SetIsWrapping(
            handle, static_cast<unsigned short>(((f & FLAG_WRAPU) != 0 ? 1 : 0) | ((f & FLAG_WRAPV) != 0 ? 2 : 0)), 0);
        EngineMaterialManager::SetTextureMode(handle, gGroperMaterialTextureModeTable.GetValue(settings->mTextureMode));
        EngineMaterialManager::SetMipMapBias(handle, settings->mMipMapBias.Get() + bias, 0);
        EngineMaterialManager::SetZBias(handle, static_cast<std::int16_t>(settings->mZBias.Get()));
        EngineMaterialManager::SetZTestMode(handle, gGroperMaterialZTestModeTable.GetValue(settings->mZTestMode));
    } else if ((flags & 1) != 0) {
        // Flag 1 without settings makes a material that writes depth and no colour, with the alpha
        // test on so that rejected texels leave no depth either.
        EngineMaterialManager::SetAlphaTest(handle, true);
        EngineMaterialManager::SetAlphaMode(handle, BLENDMODE_ZWRITE_ONLY);
        EngineMaterialManager::SetZWriteEnable(handle, true);
    }
    return Widen(handle);
}

void cGroperRender_SC::MaterialUnRegister(std::uint32_t material) {
    std::int16_t handle = GroperRenderDetail::Handle(material);
    if (handle != LayerManager::kInvalidMaterial) {
        (void)LayerManager::UnRegister_Material(handle);
    }
}

// Completes a pass material from the base material it is drawn with, depending on the shader type,
// and then reduces both. Both arguments are rewritten, so callers must go on with the returned
// values.
void cGroperRender_SC::MaterialPostRegister(std::uint32_t& base, std::uint32_t& pass, std::uint8_t shaderType) {
    using namespace GroperRenderDetail;
    const std::int16_t baseHandle = Handle(base);
    const std::int16_t passHandle = Handle(pass);
    const EngineMaterial* const from = EngineMaterialManager::Find(baseHandle);
    switch (shaderType) {
        case SHADER_DEFAULT:
            // Stage 0 is skipped because it holds the pass's own texture. The further stages are
            // taken over with their wrapping, so that the base's pixel shader, set below, finds
            // the textures it expects.
            for (unsigned long stage = 1; from != nullptr && stage < EngineMaterial::kPasses; ++stage) {
                const std::int32_t texture = from->texture_list[stage].tex_handle;
                if (texture != 0 && texture != EngineTextureManager::NONETEXTURE_HANDLE) {
                    EngineMaterialManager::RegisterPassTexture(passHandle, texture, stage);
                    EngineMaterialManager::SetIsWrapping(
                        passHandle,
                        static_cast<unsigned short>(EngineMaterialManager::GetIsWrapping(baseHandle, stage)), stage);
                }
            }
            EngineMaterialManager::SetPixelShader(passHandle, EngineMaterialManager::GetPixelShader(baseHandle));
            break;
        case SHADER_VLIT:
            EngineMaterialManager::SetPixelShader(passHandle, kPixelShaderVLit);
            break;
        case SHADER_MASK_VLIT:
            // The base's first texture goes into stage 1 of the pass, beside the pass's own in
            // stage 0. Its wrapping moves with it, read from stage 0 and written to stage 1.
            // Without a base material the texture is 0.
            EngineMaterialManager::RegisterPassTexture(passHandle,
                                                       from != nullptr ? from->texture_list[0].tex_handle : 0, 1);
            EngineMaterialManager::SetIsWrapping(
                passHandle, static_cast<unsigned short>(EngineMaterialManager::GetIsWrapping(baseHandle, 0)), 1);
            EngineMaterialManager::SetPixelShader(passHandle, kPixelShaderMaskVLit);
            break;
        default:
            break;
    }
    // Reduction comes last, after the textures and shaders are in place, and may answer with
    // another handle. An unknown shader type also gets here, with its shader unchanged.
    base = Widen(EngineMaterialManager::Reduce_Material(baseHandle));
    pass = Widen(EngineMaterialManager::Reduce_Material(passHandle));
}

// Replaces the colour by its fogged value for the distance between locator and camera. False means
// no fog or no reader, and the colour is then untouched.
bool cGroperRender_SC::FogBuild(std::uint32_t locator, std::uint32_t& colour) {
    const cPyraFog& fog = cPyraFog::mSingleton;
    cScubiReader* const reader = mReaders.Get(locator);
    if (!fog.Enabled() || reader == nullptr) {
        return false;
    }
    cMatrix m;
    // The identity gives the matrix a defined value before the reader writes into it.
    m.BuildIdentity();
    (void)SCUBI::ReaderUpdate(reader, &m, mTime);
    // The W axis holds the position. A locator at (3, 4, 0) with the camera at the origin gives a
    // distance of 5.
    const cVector& at = m.GetAxisW();
    const cVector d(at.x - mCamera.mPos.x, at.y - mCamera.mPos.y, at.z - mCamera.mPos.z);
    colour = fog.GetFoggedRGBA(d.Length(), colour);
    return true;
}

// The value given is the whole bias. The settings' own bias is not added here as it is in
// MaterialRegister, so an animated value must already include it.
void cGroperRender_SC::SetMipMapBias(std::uint32_t material, float bias) {
    EngineMaterialManager::SetMipMapBias(GroperRenderDetail::Handle(material), bias, 0);
}

void cGroperRender_SC::SetAlphaTestValue(std::uint32_t material, std::uint8_t value) {
    EngineMaterialManager::SetAlphaTest_Value(GroperRenderDetail::Handle(material), value);
}

std::uint32_t cGroperRender_SC::TextureRegister(const char* name, const cGroperMaterialSettings* settings, bool flag) {
    using namespace GroperRenderDetail;
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    // A texture with the bind flag is registered without image data of its own under this name;
    // TextureBind later connects it to a render region.
    if (settings != nullptr && (settings->mFlags.Get() & FLAG_BIND) != 0) {
        return static_cast<std::uint32_t>(EngineTextureManager::Register_TextureUnBound(name, 1));
    }
    // The context flag applies only when there are no settings; with settings the caller's flag
    // has no effect.
    const std::uint32_t flags = kTextureFlags | (settings == nullptr && flag ? kTextureContextFlag : 0);
    return static_cast<std::uint32_t>(EngineTextureManager::Register_Texture(name, flags));
}

void cGroperRender_SC::TextureUnRegister(std::uint32_t texture) {
    auto handle = static_cast<std::int32_t>(texture);
    if (handle != 0) {
        (void)EngineTextureManager::UnRegister_Texture(handle);
    }
}

void cGroperRender_SC::TextureBind(std::uint32_t texture, const cGroperMaterialSettings* settings) {
    if (settings == nullptr || texture == 0) {
        return;
    }
    const char* const name = GroperRenderDetail::String(settings->mpRenderRegionName);
    // A missing region name gives -1, and any negative handle skips the bind. Region 0 is a valid
    // one.
    const long region = name != nullptr ? RenderRegionManager::GetRegionHandle(name) : -1;
    if (region >= 0) {
        (void)EngineTextureManager::Bind_Texture(static_cast<std::int32_t>(texture), static_cast<std::int32_t>(region),
                                                 0);
    }
}

// An instance belongs to a group when its reader shares a node with the group's template reader,
// or when the ancestor test between the two holds. This relies on BindGroupBuild having stored the
// template handle.
bool cGroperRender_SC::IsInstance(const void* instanceId, const cGroperBindGroup* group) {
    if (group == nullptr) {
        return false;
    }
    cScubiReader* const instance = GroperRenderDetail::InstanceReader(instanceId);
    cScubiReader* const templ = mReaders.Get(group->mpInstanceTemplate.Get());
    return SCUBI::IsOnSameNode(instance, templ) || SCUBI::IsOnAncestorNode(templ, instance);
}

std::uint32_t cGroperRender_SC::InstanceGetValue(std::uint32_t instance, const cTime& time) {
    // The value starts at 0, so a handle without a reader reads as state 0.
    std::uint32_t value = 0;
    if (cScubiReader* const reader = mReaders.Get(instance); reader != nullptr) {
        (void)SCUBI::ReaderUpdate(reader, &value, time);
    }
    return value;
}

// The matrix comes from a variable on the instance's node; group and binding play no part.
std::uint32_t cGroperRender_SC::ProjectionRegister(const void* instanceId, const cGroperBindGroup*,
                                                   const cGroperBinding*) {
    return GroperRenderDetail::ReaderOnInstanceNode(mReaders, instanceId, "PROJECTED_UV_MATRIX", "cMatrix");
}

void cGroperRender_SC::ProjectionUnRegister(std::uint32_t projection) {
    GroperRenderDetail::ReaderRelease(mReaders, projection);
}

void cGroperRender_SC::GetProjectionMatrix(std::uint32_t projection, cMatrix& matrix) {
    // Set first, so a projection without a reader yields the identity and not what the caller's
    // matrix held.
    matrix.BuildIdentity();
    if (cScubiReader* const reader = mReaders.Get(projection); reader != nullptr) {
        (void)SCUBI::ReaderUpdate(reader, &matrix, mTime);
    }
}

// Makes a second reader from the instance's own, this time for a matrix; FogBuild takes the
// position from it. Without an instance the handle is 0 and FogBuild returns false.
std::uint32_t cGroperRender_SC::LocatorRegister(const void* instanceId, const cGroperBindGroup*,
                                                const cGroperBinding*) {
    cScubiReader* const instance = GroperRenderDetail::InstanceReader(instanceId);
    return instance != nullptr ? mReaders.Add(SCUBI::ReaderCreate(instance, "cMatrix", GroperRenderDetail::Now())) : 0;
}

void cGroperRender_SC::LocatorUnRegister(std::uint32_t locator) {
    GroperRenderDetail::ReaderRelease(mReaders, locator);
}

// Watches the variable named by the binding. It is read as U32 because InstanceGetValue receives
// it in a 32-bit word.
std::uint32_t cGroperRender_SC::InstanceRegister(const void* instanceId, const cGroperBindGroup*,
                                                 const cGroperBinding* binding) {
    const char* const var = binding != nullptr ? GroperRenderDetail::String(binding->mpScubiVarName) : nullptr;
    return GroperRenderDetail::ReaderOnInstanceNode(mReaders, instanceId, var, "U32");
}

void cGroperRender_SC::InstanceUnRegister(std::uint32_t instance) {
    GroperRenderDetail::ReaderRelease(mReaders, instance);
}

// Finds the node by the group's node name, with no starting node, and watches its state variable.
// The handle is what BindGroupBuild keeps in the group and IsInstance compares against.
std::uint32_t cGroperRender_SC::InstanceTemplateRegister(const cGroperBindGroup* group) {
    if (group == nullptr) {
        return 0;
    }
    const char* const node = GroperRenderDetail::String(group->mpScubiNodeName);
    return mReaders.Add(SCUBI::ReaderCreate(nullptr, node, "GROPER_STATE", "U32", GroperRenderDetail::Now(), 0));
}

void cGroperRender_SC::InstanceTemplateUnRegister(std::uint32_t instanceTemplate) {
    GroperRenderDetail::ReaderRelease(mReaders, instanceTemplate);
}
