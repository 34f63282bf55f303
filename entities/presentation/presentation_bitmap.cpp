/*
 * Implements the bitmap plug-in. Init copies the seed's settings, turns the hybrid's scaled matrix
 * into a clip rectangle plus unit directions, and opens a SCUBI writer and reader on one channel.
 * SimUpdate publishes the hybrid's matrix to that channel; Render reads it back at the drawing
 * time and hands a filled RenderInfo to the bitmap renderer. PreUpdate registers a texture and
 * material for a picture, while a glyph bitmap goes without them. DeInit leaves the service's list
 * and closes the channel.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_time.h"
#include "entities/presentation/presentation_plugins.h"
#include "entities/presentation/presentation_services.h"
#include "entities/presentation/presentation_tweaks.h"
#include "entities/presentation/string_manager_services.h"
#include "framework/flow/game_flow_state_controller.h"
#include "render/framework/layer_manager.h"
#include "render/framework/presentation/bitmap_renderer.h"
#include "render/framework/scubi/scubi.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"

namespace {

constexpr const char* kPositionVariable = "bitmapPos";
constexpr std::uint32_t kTextureFlags = 0xC0000;

[[nodiscard]] bool GamePaused() {
    const GameFlowStateController* flow = GameFlowStateController::GetInstance();
    return flow != nullptr && flow->GetState() == GAMESTATE_GUI_CONTROL_GAME_PAUSED;
}

}  // namespace

// The cast is unchecked, so the argument must really be a bitmap seed. m_TGAName gets no default,
// and Init does not read it either.
void HybridPluginSeedPresentationBitmap_Init(HybridPluginSeed* seed) {
    auto* bitmap = static_cast<PluginSeedPresentationBitmap*>(seed);
    bitmap->m_bUseGlyph = 0;
    bitmap->m_bIsAnimated = 0;
    bitmap->m_StringID = "<no ID>";
    bitmap->m_Colour = 0xFF00FFFFu;
    bitmap->m_bRenderClipRegion = 0;
    bitmap->m_bStretch = 1;
    bitmap->m_FileName = "<no FileName>";
}

void PluginPresentationBitmap::Init() {
    if (iPresentationServices* presentation = Service<iPresentationServices>::Get()) {
        presentation->AddBitmap(this);
    }
}

// mpHybrid must be set before this runs, because its matrix and type ID are read here. The seed's
// text pointers are copied, not the characters, so the strings have to outlive the plug-in.
void PluginPresentationBitmap::Init(HybridPluginSeed* seed) {
    const auto* bitmap = static_cast<const PluginSeedPresentationBitmap*>(seed);
    m_bUseGlyph = bitmap->m_bUseGlyph != 0;
    m_bIsAnimated = bitmap->m_bIsAnimated != 0;
    m_StringID = bitmap->m_StringID;
    m_Colour = bitmap->m_Colour;
    m_bRenderClipRegion = bitmap->m_bRenderClipRegion != 0;
    m_bStretch = bitmap->m_bStretch != 0;
    m_FileName = bitmap->m_FileName;
    Init();
    FitPresentationToHybrid(mpHybrid->mPosition, m_cliprect);
    char channel[96];
    const char* type = gHybridManager.GetpHybridName(mpHybrid->mTypeID);
    // The address keeps the channels of hybrids of one type apart: type Foo at 0x1a2b3c gives
    // "Foo//001a2b3c". The buffer holds 95 characters and the separator and address take 10, so a
    // type name of up to 85 fits without cutting the address.
    std::snprintf(channel, sizeof channel, "%s//%08x", type != nullptr ? type : "",
                  static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mpHybrid)));
    const cTime now = PluginNow();
    mpScubiWriter = SCUBI::WriterCreate(nullptr, channel, kPositionVariable, "cMatrix", now, 64, 1, 0);
    mpScubiReader = SCUBI::ReaderCreate(nullptr, channel, kPositionVariable, "cMatrix", now, 64);
    m_TextureID = EngineTextureManager::INVALID_TEXTURE_HANDLE;
    m_MaterialID = LayerManager::kInvalidMaterial;
    // Render draws nothing while this is false, so the bitmap starts hidden, unlike the string
    // plug-in.
    m_Visible = false;
    m_FrameCounter = 0;
    m_FirstUpdate = true;
    m_CurrentTexU1 = m_CurrentTexU2 = m_CurrentTexV1 = m_CurrentTexV2 = 0;
}

void PluginPresentationBitmap::DeInit() {
    if (!m_bUseGlyph) {
        UnregisterBitmapTGA();
    }
    if (iPresentationServices* presentation = Service<iPresentationServices>::Get()) {
        presentation->RemoveBitmap(this);
    }
    const cTime now = PluginNow();
    // The ends close in reverse order of creation, and each pointer is cleared so that Render and
    // SimUpdate skip the channel from then on.
    if (mpScubiReader != nullptr) {
        SCUBI::ReaderDestroy(mpScubiReader, now);
        mpScubiReader = nullptr;
    }
    if (mpScubiWriter != nullptr) {
        SCUBI::WriterDestroy(mpScubiWriter, now);
        mpScubiWriter = nullptr;
    }
}

void PluginPresentationBitmap::PreUpdate() {
    if (!m_bUseGlyph) {
        RegisterBitmapTGA(m_FileName);
    }
}

// A null or empty name returns before the release below, so a texture and material already held
// stay in place.
void PluginPresentationBitmap::RegisterBitmapTGA(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    UnregisterBitmapTGA();  // a second registration replaces the first rather than leaking it
    m_TextureID = EngineTextureManager::Register_Texture(name, kTextureFlags);
    if (m_TextureID == EngineTextureManager::INVALID_TEXTURE_HANDLE) {
        return;
    }
    m_MaterialID = LayerManager::_Register_Material(m_TextureID, LayerManager::GROUP_DEFAULT_FE, 0, 0, 1,
                                                    LayerManager::LT_TRANSPARENT, nullptr, 0);
    // If the material alone fails, the texture stays registered and its handle is kept for
    // UnregisterBitmapTGA to release.
    if (m_MaterialID != LayerManager::kInvalidMaterial) {
        EngineMaterialManager::SetAlphaMode(m_MaterialID, BLENDMODE_SRCALPHA);
        EngineMaterialManager::SetZCompareEnable(m_MaterialID, true);
        EngineMaterialManager::SetZWriteEnable(m_MaterialID, true);
        EngineMaterialManager::SetIsWrapping(m_MaterialID, 3, 0);
    }
}

// Releases the material first, since it was made from the texture. Each handle is reset after its
// release, so a repeated call does nothing.
void PluginPresentationBitmap::UnregisterBitmapTGA() {
    if (m_MaterialID != LayerManager::kInvalidMaterial) {
        static_cast<void>(LayerManager::UnRegister_Material(m_MaterialID));
        m_MaterialID = LayerManager::kInvalidMaterial;
    }
    if (m_TextureID != EngineTextureManager::INVALID_TEXTURE_HANDLE) {
        static_cast<void>(EngineTextureManager::UnRegister_Texture(m_TextureID));
        m_TextureID = EngineTextureManager::INVALID_TEXTURE_HANDLE;
    }
}

// The value is read as raw bytes, so its type has to match the attribute. kTGAName has no case and
// is ignored like an unknown attribute. A new kFileName does not reload the texture here;
// PreUpdate registers from m_FileName.
void PluginPresentationBitmap::Tweak(std::uint32_t attribute, const void* value) {
    switch (attribute) {
        case kUseGlyph:
            m_bUseGlyph = PresentationTweak::Flag(value);
            break;
        case kIsAnimated:
            m_bIsAnimated = PresentationTweak::Flag(value);
            break;
        case kStringID:
            m_StringID = PresentationTweak::Text(value);
            break;
        case kFontColour:
            m_Colour = PresentationTweak::Word(value);
            break;
        case kRenderClipRegion:
            m_bRenderClipRegion = PresentationTweak::Flag(value);
            break;
        case kStretch:
            m_bStretch = PresentationTweak::Flag(value);
            break;
        case kFileName:
            m_FileName = PresentationTweak::Text(value);
            break;
        default:
            break;
    }
}

void PluginPresentationBitmap::SimUpdate(const cTime& time) {
    if (mpScubiWriter != nullptr) {
        SCUBI::WriterUpdate(mpScubiWriter, &mpHybrid->mPosition, time);
    }
}

// Takes the size and matrix from the caller and writes the matrix to the hybrid. The box is
// centred on the origin: w = 4 and h = 2 give x from -2 to 2 and y from -1 to 1. The matrix is
// stored as given, without the normalising that FitPresentationToHybrid does.
void PluginPresentationBitmap::SetClipRectFromHybrid(const cMatrix& m, float w, float h) {
    m_cliprect.x1 = -0.5f * w;
    m_cliprect.x2 = 0.5f * w;
    m_cliprect.y1 = -0.5f * h;
    m_cliprect.y2 = 0.5f * h;
    if (mpHybrid != nullptr) {
        mpHybrid->mPosition = m;
    }
}

void PluginPresentationBitmap::Render(sRenderView& view, const cTime& time) const {
    if (!m_Visible || mpHybrid == nullptr) {
        return;
    }
    // A local copy, so the reader can change the placement without touching the hybrid. While
    // paused, or without a reader, the hybrid's current matrix is drawn as it stands.
    cMatrix world = mpHybrid->mPosition;
    if (!GamePaused() && mpScubiReader != nullptr) {
        SCUBI::ReaderUpdate(mpScubiReader, &world, time);
    }
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    BitmapRender::Renderer::RenderInfo info;
    info.str = strings != nullptr && m_StringID != nullptr ? strings->GetString(m_StringID) : nullptr;
    info.colour = m_Colour;
    info.cliprect = m_cliprect;
    info.sizeRect = m_cliprect;
    info.pWorldTransform = &world;
    info.m_bRenderClipRegion = m_bRenderClipRegion;
    // Texture coordinates count 4096 as the full width or height, so the fixed rectangle covers
    // the whole texture and 2048 would be its middle.
    if (m_bIsAnimated) {
        info.uvRect = {m_CurrentTexU1, m_CurrentTexU2, m_CurrentTexV1, m_CurrentTexV2};
    } else {
        info.uvRect = {0, kFullUV, 0, kFullUV};
    }
    info.stretch = m_bStretch;
    info.filename = m_FileName;
    info.useGlyph = m_bUseGlyph;
    info.materialID = m_MaterialID;
    const BitmapRender::Renderer renderer;
    renderer.RenderBitmap(view, info);
}

namespace {

// Maps attribute numbers and names to seed offsets, with AttrEnd closing the list. The entry kind
// has to match the seed field: flags are 32-bit words there and become bools in Init.
HybridAttributeEntry gPluginPresentationBitmapMetaTags[] = {
    AttrU32(PluginPresentationBitmap::kUseGlyph, "UseGlyph", SeedOffset(&PluginSeedPresentationBitmap::m_bUseGlyph)),
    AttrU32(PluginPresentationBitmap::kIsAnimated, "IsAnimated",
            SeedOffset(&PluginSeedPresentationBitmap::m_bIsAnimated)),
    Attr16(PluginPresentationBitmap::kTGAName, "TGAName", SeedOffset(&PluginSeedPresentationBitmap::m_TGAName)),
    AttrString(PluginPresentationBitmap::kStringID, "StringID", SeedOffset(&PluginSeedPresentationBitmap::m_StringID)),
    AttrU32(PluginPresentationBitmap::kFontColour, "FontColour", SeedOffset(&PluginSeedPresentationBitmap::m_Colour)),
    AttrU32(PluginPresentationBitmap::kRenderClipRegion, "RenderClipRegion",
            SeedOffset(&PluginSeedPresentationBitmap::m_bRenderClipRegion)),
    AttrU32(PluginPresentationBitmap::kStretch, "Stretch", SeedOffset(&PluginSeedPresentationBitmap::m_bStretch)),
    AttrString(PluginPresentationBitmap::kFileName, "FileName", SeedOffset(&PluginSeedPresentationBitmap::m_FileName)),
    AttrEnd(),
};
HybridAttributeTable gPluginPresentationBitmapAttributeTable(gPluginPresentationBitmapMetaTags);
HybridPluginInfo gPluginPresentationBitmapInfo("PluginPresentationBitmap", &PluginPresentationBitmap::mBaseID,
                                               PluginPresentationBitmap::kEnum, sizeof(PluginPresentationBitmap),
                                               sizeof(PluginSeedPresentationBitmap),
                                               &gPluginPresentationBitmapAttributeTable,
                                               &HybridPluginSeedPresentationBitmap_Init);

}  // namespace
