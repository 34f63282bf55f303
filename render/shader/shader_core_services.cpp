// The shader core's side of its service slot.
#include "framework/services/shader_core_services.h"

#include "foundation/memory/allocator_adaptors.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/render_surface_manager.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"

namespace {

// Holds no data of its own. The overrides reach the static members of Screen, Scene and the
// manager classes, so code that knows only the interface can use the renderer. Handles and modes
// go through without checks here, which leaves their validity to the caller and the managers.
class cShaderCoreServices final : public iShaderCoreServices {
public:
    // Installing from the constructor means the slot is filled while the file's global is being
    // initialised. Static initialisers in other source files run in no fixed order against this
    // one, so they must not count on the service.
    cShaderCoreServices() { Service<iShaderCoreServices>::Install(this); }

    // The start-up's own allocator over the graphics heap's C functions.
    void ScreenOpen(int width, int height, eTvSystemType tvSystem) override {
        // The requested size and TV system do not settle the mode. After this call, callers have
        // to read the real values back through ScreenWidth, ScreenHeight and ScreenTvAspectType
        // instead of keeping what they asked for.
        Screen::Open(static_cast<unsigned long>(width), static_cast<unsigned long>(height), 0, 0, tvSystem, true, true,
                     1, true, &gSmem);
    }
    // Read afresh at every call, so a mode change shows at once. Before the screen is opened, this
    // and the three getters below give the initial values: 59.94, 640, 448 and 4:3.
    float ScreenRefreshRate() const override { return Screen::m_TVSystemRefreshRate; }
    std::uint16_t ScreenWidth() const override { return Screen::current_ScreenWidth; }
    std::uint16_t ScreenHeight() const override { return Screen::current_ScreenHeight; }
    eTvAspectType ScreenTvAspectType() const override { return Screen::m_TVAspectType; }

    bool SceneBegin() override { return Scene::Begin(); }
    void SceneEnd(bool flag) override { Scene::End(flag); }
    void SceneWaitRender(bool abortAfterTimeout) override { Scene::WaitRender(abortAfterTimeout); }
    bool SceneIsInitialised() const override { return Scene::init; }
    void SceneSetRenderingEnabled(bool enabled) override { Scene::rendering_enabled = enabled; }
    void SceneSetMaxDisplayRate(bool enable, int rate) override { Scene::SetMaxDisplayRate(enable, rate); }
    bool SceneMaxDisplayRateEnabled() const override { return Scene::MaxDisplayRate_Enable; }
    int GetMaxDisplayRate() const override { return Scene::MaxDisplayRate; }
    void SceneAddResolvePrimitive(std::int16_t material) override { Scene::AddResolvePrimitive(material); }
    std::int32_t GetAntiAlias() const override { return Scene::s_AntiAlias; }
    std::int32_t GetLastAntiAlias() const override { return Scene::s_LastAntiAlias; }
    // Writes only the remembered mode. The current one, s_AntiAlias, can be read through this
    // interface but not set.
    void SetLastAntiAlias(std::int32_t mode) override { Scene::s_LastAntiAlias = mode; }

    std::int32_t RegisterTextureUnBound(const char* name, std::uint32_t flags) override {
        return EngineTextureManager::Register_TextureUnBound(name, flags);
    }
    void BindTexture(std::int32_t texture, std::int32_t region, std::uint32_t flags) override {
        // The manager's result is dropped because the interface returns void, so a caller gets no
        // sign of how the bind went. The same holds for the unbind below and for
        // RegionSetClearColour.
        static_cast<void>(EngineTextureManager::Bind_Texture(texture, region, flags));
    }
    void UnBindTexture(std::int32_t texture) override {
        static_cast<void>(EngineTextureManager::UnBind_Texture(texture));
    }
    void ProcessFreeTextures() override { EngineTextureManager::ProcessFreeTextures(); }
    void MaterialSetTextureMode(std::int16_t m, std::int32_t mode) override {
        EngineMaterialManager::SetTextureMode(m, mode);
    }
    void MaterialSetZCompareEnable(std::int16_t m, bool on) override {
        EngineMaterialManager::SetZCompareEnable(m, on);
    }
    void MaterialSetZTestMode(std::int16_t m, std::int32_t mode) override {
        EngineMaterialManager::SetZTestMode(m, mode);
    }
    void MaterialSetAlphaMode(std::int16_t m, std::int32_t mode) override {
        EngineMaterialManager::SetAlphaMode(m, mode);
    }
    void MaterialSetTexturingEnable(std::int16_t m, bool on) override {
        EngineMaterialManager::SetTexturingEnable(m, on);
    }

    std::int32_t RegionCreate(const char* name, int x, int y, int width, int height, std::uint32_t flags,
                              std::int32_t parent, int pixelFormat, int depthFormat, int virtualWidth,
                              int virtualHeight) override {
        // Negative results keep their sign through the cast, so a caller can still test the handle
        // against zero.
        return static_cast<std::int32_t>(RenderRegionManager::Create(
            name, x, y, width, height, flags, parent, static_cast<unsigned long>(pixelFormat),
            static_cast<unsigned long>(depthFormat), virtualWidth, virtualHeight));
    }
    void RegionSetClearColour(std::int32_t region, std::uint32_t colour) override {
        static_cast<void>(RenderRegionManager::SetClearColour(region, colour));
    }
    void RegionSetActive(std::int32_t region) override { RenderRegionManager::SetActiveRenderRegion(region); }
    bool ActiveRegionVirtualSize(int& width, int& height) const override {
        const RenderRegion* region = RenderRegionManager::Find(RenderRegionManager::active_RenderRegion);
        // With no region behind the active handle, width and height keep whatever the caller had
        // in them, so the result must be checked before they are used.
        if (region == nullptr) {
            return false;
        }
        width = static_cast<int>(region->VirtualWidth);
        height = static_cast<int>(region->VirtualHeight);
        return true;
    }
    void DestroySurfaceList() override { RenderSurfaceManager::DestroySurfaceList(); }
};

// Nothing in this file refers to the object by name: its construction, which fills the service
// slot, is its whole purpose. It lives until the program ends, so the installed pointer does not
// dangle while the program runs.
cShaderCoreServices gShaderCoreServices;

}  // namespace
