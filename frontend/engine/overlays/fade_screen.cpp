/*
 * Draws a black quad over the active render region, with an optional spinning coin and loading
 * label. Fade only records the start and end levels and times; Render works out the current level
 * from the clock each time it draws, and Process serves reset requests. Initialise registers the
 * materials and text that Render uses, and DeInitialise releases the materials and texture.
 */
#include "frontend/engine/overlays/fade_screen.h"

#include <algorithm>
#include <cmath>

#include "framework/clocks/clocks.h"
#include "framework/text/rundel_database.h"
#include "render/framework/layer_manager.h"
#include "render/framework/render_framework.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

namespace FE {

namespace {

constexpr std::uint32_t kCoinTextureFlags = 0xC0000;
constexpr std::int16_t kFadeLayer = 111;
constexpr std::uint32_t kFadePrimitiveFlags = 0x8030;
constexpr std::uint32_t kCoinColour = 0x808080FFu;  // grey, opaque
// Sixteen frames of 64 ms make one coin cycle of 1024 ms.
constexpr std::uint32_t kFrameMs = 64;
// The coin sheet is eight cells across and two rows down: 8 * 512 and 2 * 2048 both span 4096.
constexpr std::int16_t kCellU = 512;
constexpr std::int16_t kHalfV = 2048;
constexpr const char* kLoadingLabel = "TRC_LOADING";
constexpr const char* kLoadingTable = "FrontEnd.tx";

// Without a valid active region the size is zero, which collapses the quads built from it to a
// single point.
void RegionSize(float& w, float& h) {
    const long active = RenderRegionManager::active_RenderRegion;
    if (active >= 0 && active < RenderRegionManager::kMaxRegions) {
        const RenderRegion& region = RenderRegionManager::RenderRegionList[active];
        w = static_cast<float>(region.VirtualWidth);
        h = static_cast<float>(region.VirtualHeight);
        return;
    }
    w = 0.0f;
    h = 0.0f;
}

// Blends by source alpha and neither tests nor writes depth, so scene depth cannot hide the
// overlay. An invalid handle is returned untouched for Queue to ignore.
std::int16_t RegisterOverlayMaterial(const std::int32_t texture) {
    std::int16_t material = LayerManager::_Register_Material(texture, LayerManager::GROUP_DEFAULT_DEBUG, kFadeLayer, 0,
                                                             0, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    if (material != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        EngineMaterialManager::SetAlphaMode(material, BLENDMODE_SRCALPHA);
        EngineMaterialManager::SetZCompareEnable(material, false);
        EngineMaterialManager::SetZWriteEnable(material, false);
        EngineMaterialManager::SetIsWrapping(material, 0, 0);
    }
    return material;
}

void Queue(const std::int16_t material, const std::uint32_t format, const FadeScreen::Quad& quad) {
    if (material == EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        return;
    }
    PRIMITIVE_BUILDER builder;
    builder.Begin(format, 0, PBT_DYNAMIC);
    builder.AddQuad(quad.data());
    // Nothing is added to the scene when the builder returns no primitive.
    if (const std::uint32_t* prim = builder.End()) {
        Scene::Add2DPrimitive(material, prim, kFadePrimitiveFlags);
    }
}

}  // namespace

FadeScreen gFadeScreen;

// Clock ticks run at 3000 a second, so dividing by 3 gives milliseconds.
std::uint32_t FadeScreen::Now() {
    return static_cast<std::uint32_t>(KRELL::Clocks::m_Clocks[0].mTicks / 3);
}

void FadeScreen::Initialise() {
    m_Texture = EngineTextureManager::Register_Texture("tf_loading_coin.tga", kCoinTextureFlags);
    // If the coin texture is missing its material stays invalid and only the coin is left out; the
    // fade quad uses an untextured material of its own.
    m_ProgressMaterial = m_Texture != EngineTextureManager::INVALIDTEXTURE_HANDLE
                             ? RegisterOverlayMaterial(m_Texture)
                             : EngineMaterialManager::INVALID_MATERIAL_HANDLE;
    m_Material = RegisterOverlayMaterial(EngineTextureManager::NOTEXTURE_HANDLE);

    UIComponentText::SRegisterInfo info;
    // The string may not be found yet at this point; RenderProgressIndicator looks it up again
    // while the label has no text.
    info.StringId = KRELL::gRundelDataBase.GetStringIndex(kLoadingLabel, kLoadingTable);
    info.pDatabase = kLoadingTable;
    info.Screen = {Screen::MapToScreenX(32.0f), Screen::MapToScreenY(16.0f)};
    info.Scale = 1.0f;
    info.Colour = 0x80F3F3F3u;
    info.FontIndex = 0;
    info.Justification = 1;
    info.m_Transform.GetAxisW() = cVector(Screen::MapToScreenX(23.0f), Screen::MapToScreenY(41.0f), 0.0f, 1.0f);
    m_LoadingText.Register(&info);
    m_LoadingText.SetEnabled(false);
}

// Materials go before the texture that the coin's material refers to.
void FadeScreen::DeInitialise() {
    if (m_ProgressMaterial != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        (void)LayerManager::UnRegister_Material(m_ProgressMaterial);
    }
    if (m_Material != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        (void)LayerManager::UnRegister_Material(m_Material);
    }
    if (m_Texture != EngineTextureManager::INVALIDTEXTURE_HANDLE) {
        (void)EngineTextureManager::UnRegister_Texture(m_Texture);
    }
}

// Starts from the level last drawn, so interrupting a fade causes no jump. The progress flags
// outlast the fade: the coin stays until a later call passes false.
void FadeScreen::Fade(const float target, const unsigned long ms, const bool showProgress) {
    m_ShowProgress = showProgress;
    m_ShowLoading = showProgress;
    const std::uint32_t now = Now();
    m_SourceTime = now;
    m_SourceAlpha = m_CurrentAlpha;
    m_TargetAlpha = target;
    // ms is the time for a full change of 1, scaled by the distance left: 1000 ms from 0.25 to 1
    // takes 750 ms. With zero ms or no distance the end time is now, and the next Render takes the
    // target level directly.
    m_TargetTime = now + static_cast<std::uint32_t>(static_cast<float>(ms) * std::fabs(target - m_CurrentAlpha));
}

bool FadeScreen::IsFading() const {
    return Now() < m_TargetTime;
}

int FadeScreen::Process(Screen* /*screen*/, int /*layer*/) {
    // The request flag is cleared before acting, so each request causes one immediate fade to
    // clear with the progress display off.
    if (FadeScreenReset) {
        FadeScreenReset = false;
        Fade(0.0f, 0, false);
    }
    return 1;
}

// Eases the level so that opacity rises quickly at first: 0.5 gives 128 * 0.75 = 96, doubled to
// 192. Level 1 gives 256, which the clamp cuts to 255 because it would otherwise spill out of the
// alpha byte.
std::uint32_t FadeScreen::QuadAlpha(const float level) {
    const float rest = 1.0f - level;
    const auto a = static_cast<std::uint32_t>(static_cast<int>(128.0f * (1.0f - rest * rest)));
    return std::min<std::uint32_t>(2u * a, 255u);
}

// Corners run round the rectangle from the origin, and each gets the same colour, where only the
// low alpha byte is set.
FadeScreen::Quad FadeScreen::BuildFadeQuad(const float level, const float w, const float h) {
    const float corners[4][2] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    Quad quad{};
    for (std::size_t i = 0; i < quad.size(); ++i) {
        quad[i].pos.xyz32[0] = corners[i][0];
        quad[i].pos.xyz32[1] = corners[i][1];
        quad[i].pos.xyz32[2] = -1.0f;
        quad[i].colour.rgba32 = QuadAlpha(level);  // black
    }
    return quad;
}

FadeScreen::Quad FadeScreen::BuildCoinQuad(const std::uint32_t now, const float w, const float h, const float aspect) {
    // At 640 ms the frame is 10: column 2, so u runs from 1024 to 1536, and v from 0 to 2048.
    // Frames 0 to 7 take the row starting at v 2048.
    const std::uint32_t frame = (now / kFrameMs) % 16u;
    const auto u0 = static_cast<std::int16_t>(static_cast<std::int16_t>(frame % 8u) * kCellU);
    const auto u1 = static_cast<std::int16_t>(u0 + kCellU);
    const std::int16_t v0 = frame < 8u ? kHalfV : 0;
    const auto v1 = static_cast<std::int16_t>(v0 + kHalfV);
    const float left = 0.8f * w;
    const float right = 0.85f * w;
    const float top = 0.8f * h;
    // Scaling the height by the aspect keeps the coin square: at 1280 by 720 and 16:9 it is 64
    // wide and 64 high.
    const float bottom = h * (0.8f + 0.05f * aspect);
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const std::int16_t uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    Quad quad{};
    for (std::size_t i = 0; i < quad.size(); ++i) {
        quad[i].pos.xyz32[0] = corners[i][0];
        quad[i].pos.xyz32[1] = corners[i][1];
        quad[i].pos.xyz32[2] = -1.0f;
        quad[i].uv[0].uv16s.u = uv[i][0];
        quad[i].uv[0].uv16s.v = uv[i][1];
        quad[i].colour.rgba32 = kCoinColour;
    }
    return quad;
}

void FadeScreen::Render(Screen* screen, int /*layer*/) {
    const std::uint32_t now = Now();
    // These bounds also guarantee a span above zero for the division. A quarter of the way through
    // a fade from 0 to 1 the level is 0.25.
    if (now < m_TargetTime && now >= m_SourceTime) {
        const auto done = static_cast<float>(now - m_SourceTime);
        const auto span = static_cast<float>(m_TargetTime - m_SourceTime);
        m_CurrentAlpha = m_SourceAlpha + (m_TargetAlpha - m_SourceAlpha) * done / span;
    } else if (now < m_SourceTime) {
        // The clock was set back under a running fade (a new game starts its clock at zero).
        m_CurrentAlpha = m_SourceAlpha;
    } else {
        m_CurrentAlpha = m_TargetAlpha;
    }
    // Pausing hides only the black quad; the level keeps following the clock and the coin can
    // still be drawn.
    if (m_CurrentAlpha > 0.0f && !m_Paused) {
        float w = 0.0f;
        float h = 0.0f;
        RegionSize(w, h);
        Queue(m_Material, 0x0A, BuildFadeQuad(m_CurrentAlpha, w, h));
    }
    if (m_ShowProgress) {
        RenderProgressIndicator(screen);
    }
}

void FadeScreen::RenderProgressIndicator(Screen* screen) {
    float w = 0.0f;
    float h = 0.0f;
    RegionSize(w, h);
    const cRenderFrameWork* framework = cRenderFrameWork::GetMe();
    // Without a render framework the aspect falls back to 1.
    const float aspect = framework != nullptr ? framework->GetDisplayAspect() : 1.0f;
    Queue(m_ProgressMaterial, 0x1A, BuildCoinQuad(Now(), w, h, aspect));
    // The coin is already queued by now, so turning the label off does not hide it.
    if (!m_ShowLoading) {
        m_LoadingText.SetEnabled(false);
        return;
    }
    if (m_LoadingText.GetText() == nullptr) {
        const std::int32_t id = KRELL::gRundelDataBase.GetStringIndex(kLoadingLabel, kLoadingTable);
        // A negative index means the string was not found; the label stays without text and the
        // lookup is repeated on the next draw.
        if (id >= 0) {
            m_LoadingText.SetText(id, kLoadingTable);
        }
    }
    m_LoadingText.SetEnabled(true);
    m_LoadingText.Render(screen, m_Transform);
}

}  // namespace FE
