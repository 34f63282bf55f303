// The renderer's side of the movie player: the picture's texture and material (shader core, on a layer
// group of the render framework), its textured quad queued as a 2-D primitive, and the scene settings a
// playing movie changes.
#include <span>

#include "framework/movie/movie_render_services.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"

namespace {

// Implements the movie player's rendering interface by forwarding to the texture, material, scene,
// screen and render region code. A static object installs itself as the service when constructed,
// and the player reaches it through that interface. Most calls only convert argument types or
// order; the real work is in AddQuad2D, which turns four movie vertices into a primitive and
// queues it with a material. The class has no data members of its own, so the settings it changes
// live in the shared managers.
class cMovieRenderServices final : public iMovieRenderServices {
public:
    cMovieRenderServices() { Service<iMovieRenderServices>::Install(this); }

    std::int32_t RegisterTexture(const char* name, std::uint16_t width, std::uint16_t height, std::uint8_t* texels,
                                 std::size_t texelBytes, std::uint32_t format, std::uint32_t paletteFormat,
                                 std::uint32_t flags, std::uint32_t count) override {
        // A null texel pointer yields an empty span whatever texelBytes says, so a size can never
        // be paired with missing data.
        return EngineTextureManager::Register_Texture(
            name, width, height, std::span<std::uint8_t>(texels, texels != nullptr ? texelBytes : 0), {}, format,
            paletteFormat, flags, count);
    }
    void UnRegisterTexture(std::int32_t& texture) override { (void)EngineTextureManager::UnRegister_Texture(texture); }
    std::int16_t RegisterMaterial(std::int32_t texture, const char* group, int layerType) override {
        // The layer and the value after it are both 0 here, whereas the bloom materials pass their
        // own address as that value. The recorded file and line are those of this call, not of the
        // player's.
        return LayerManager::_Register_Material(texture, group, 0, 0, 1,
                                                static_cast<LayerManager::LayerType>(layerType), __FILE__, __LINE__);
    }
    void UnRegisterMaterial(std::int16_t& material) override { (void)LayerManager::UnRegister_Material(material); }
    void MaterialSetAlphaMode(std::int16_t m, int mode) override {
        EngineMaterialManager::SetAlphaMode(m, static_cast<std::uint32_t>(mode));
    }
    void MaterialSetZCompareEnable(std::int16_t m, bool enable) override {
        EngineMaterialManager::SetZCompareEnable(m, enable);
    }
    void MaterialSetZWriteEnable(std::int16_t m, bool enable) override {
        EngineMaterialManager::SetZWriteEnable(m, enable);
    }
    void MaterialSetIsWrapping(std::int16_t m, std::uint16_t pass, std::uint32_t flags) override {
        // The argument order changes here: the interface takes pass then flags, the material
        // manager flags then pass. Flags are cut to 16 bits, so 0x10001 arrives as 1.
        EngineMaterialManager::SetIsWrapping(m, static_cast<unsigned short>(flags), pass);
    }
    void MaterialSetTextureMode(std::int16_t m, int mode) override {
        EngineMaterialManager::SetTextureMode(m, static_cast<std::uint32_t>(mode));
    }
    void MaterialSetTextureColourComponent(std::int16_t m, int component) override {
        EngineMaterialManager::SetTextureColourComponent(m, static_cast<std::uint32_t>(component));
    }

    bool AddQuad2D(std::int16_t material, std::uint32_t flags, const MovieVertex (&quad)[4]) override {
        // Zeroed first, because the loop fills only position, the first uv set and colour;
        // whatever else the vertex holds reaches the builder as zero.
        PRIM_VERTEX v[4] = {};
        // Colour bytes 0x11, 0x22, 0x33, 0x44 pack into 0x11223344. They are widened to unsigned
        // before shifting, since a byte of 0x80 or more shifted left by 24 would not fit a signed
        // int.
        for (int i = 0; i < 4; ++i) {
            const MovieVertex& in = quad[i];
            v[i].pos.xyzw32[0] = in.x;
            v[i].pos.xyzw32[1] = in.y;
            v[i].pos.xyzw32[2] = in.z;
            v[i].pos.xyzw32[3] = in.w;
            v[i].uv[0].uv16s.u = in.u;
            v[i].uv[0].uv16s.v = in.v;
            // The builder writes the colour word most significant byte first.
            v[i].colour.rgba32 = static_cast<std::uint32_t>(in.colour[0]) << 24 |
                                 static_cast<std::uint32_t>(in.colour[1]) << 16 |
                                 static_cast<std::uint32_t>(in.colour[2]) << 8 | in.colour[3];
        }
        // Begin, AddQuad and End must run in this order, as End returns the finished primitive
        // that the scene is given.
        PRIMITIVE_BUILDER builder;
        builder.Begin(flags, 0, PBT_DYNAMIC);
        builder.AddQuad(v[0], v[1], v[2], v[3]);
        const std::uint32_t* prim = builder.End();
        // With no primitive nothing is queued, and false tells the caller that the quad will not
        // appear.
        if (prim == nullptr) {
            return false;
        }
        Scene::Add2DPrimitiveNP2T(material, prim, 0);
        return true;
    }
    void SetAntiAlias(std::int32_t mode) override { Scene::s_AntiAlias = mode; }

    void SceneWaitRender(bool waitForFlipToo) override { Scene::WaitRender(waitForFlipToo); }
    bool MaxDisplayRateEnabled() const override { return Scene::MaxDisplayRate_Enable; }
    int MaxDisplayRate() const override { return Scene::MaxDisplayRate; }
    void SetMaxDisplayRate(bool enable, int rate) override { Scene::SetMaxDisplayRate(enable, rate); }
    float RefreshRate() const override { return Screen::m_TVSystemRefreshRate; }
    bool ActiveRegionVirtualSize(int& width, int& height) const override {
        // The index is checked at both ends before it is used on the region list. On failure width
        // and height keep the caller's values, so the result must be tested before they are read.
        const long active = RenderRegionManager::active_RenderRegion;
        if (active < 0 || active >= RenderRegionManager::kMaxRegions) {
            return false;
        }
        const RenderRegion& region = RenderRegionManager::RenderRegionList[active];
        width = static_cast<int>(region.VirtualWidth);
        height = static_cast<int>(region.VirtualHeight);
        return true;
    }
    // Any aspect type other than 4:3 counts as widescreen.
    bool IsWideScreen() const override { return Screen::m_TVAspectType != eTVASPECT_4_3; }
};

// Constructing this object is what installs the service, so it has to stay even though nothing
// refers to it by name. Code running in other files' static initialisers can't count on it being
// there yet.
cMovieRenderServices gMovieRenderServices;

}  // namespace
