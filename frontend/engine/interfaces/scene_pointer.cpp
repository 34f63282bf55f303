/*
 * Moves, draws and reads one player's pointer. Init must come first to register the texture and
 * material, and Enable must then switch the pointer on, since updating, drawing and the button all
 * do nothing while it is off. Each pass, RenderUpdate stores a position and counts the passes
 * without a cursor reading; Render uses both to decide whether and where to queue a textured quad.
 * SetState replaces the device as the source of position and button, and the rest of the path
 * stays the same.
 */
#include "frontend/engine/interfaces/scene_pointer.h"

#include <algorithm>
#include <array>

#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

namespace {

constexpr std::uint32_t kTextureFlags = 0xC0000;
constexpr std::uint32_t kVertexFormat = 0x1A;
constexpr std::uint32_t kPrimitiveFlags = 0x8020;
constexpr std::uint32_t kGrey = 0x808080FFu;  // (128, 128, 128, 255)
// The far edge of the texture in the quad's 16-bit coordinates; 0 is the near edge.
constexpr std::int16_t kTexOne = 0x1000;

// The active region's size in pixels; false with no region active.
bool RegionSize(float& w, float& h) {
    // The index is checked against the list's bounds before use. On false, w and h keep the
    // caller's values.
    const long active = RenderRegionManager::active_RenderRegion;
    if (active < 0 || active >= RenderRegionManager::kMaxRegions) {
        return false;
    }
    w = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualWidth);
    h = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualHeight);
    return true;
}

}  // namespace

void cVNGameScenePointer::Init(const long playerIndex, const char* textureName, const char* /*unused*/) {
    mPlayerIndex = playerIndex;
    mpTextureName = textureName;
    mOffScreenTime = 0;
    mrSecondsHoldingAtMax = 0.0f;
    // Without a name the material is still registered, on the no-texture handle.
    mBaseTexture = textureName != nullptr ? EngineTextureManager::Register_Texture(textureName, kTextureFlags)
                                          : EngineTextureManager::NOTEXTURE_HANDLE;
    mBaseMaterialHandle = LayerManager::_Register_Material(mBaseTexture, LayerManager::GROUP_DEFAULT_DEBUG, 0, 0, 0,
                                                           LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    if (mBaseMaterialHandle != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        EngineMaterialManager::SetAlphaMode(mBaseMaterialHandle, BLENDMODE_SRCALPHA);
        EngineMaterialManager::SetZCompareEnable(mBaseMaterialHandle, false);
        EngineMaterialManager::SetZWriteEnable(mBaseMaterialHandle, false);
        // The quad's coordinates run exactly to the texture's edges, where wrapping could let the
        // opposite edge bleed in through filtering.
        EngineMaterialManager::SetIsWrapping(mBaseMaterialHandle, 0, 0);
    }
}

void cVNGameScenePointer::Deinit() {
    if (mBaseTexture != EngineTextureManager::INVALIDTEXTURE_HANDLE) {
        (void)EngineTextureManager::UnRegister_Texture(mBaseTexture);
    }
    if (mBaseMaterialHandle != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        (void)LayerManager::UnRegister_Material(mBaseMaterialHandle);
    }
    // Switching off here makes later RenderUpdate and Render calls return before they use the
    // released handles.
    mEnabled = false;
}

// Counts every call, including those that leave the state unchanged.
void cVNGameScenePointer::Enable(const bool enabled) {
    mEnabled = enabled;
    ++mEnableCalls;
}

// A negative result means there is no controller, either because no player was set or because the
// input manager has none for this player; callers test for that.
std::int32_t cVNGameScenePointer::Controller() const {
    return mPlayerIndex < 0 ? -1
                            : InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(mPlayerIndex));
}

void cVNGameScenePointer::SetState(const cVector& position, const bool buttonPressed, const bool offScreen) {
    // Stays set from the first call on, so RenderUpdate no longer asks the pad for a cursor.
    mbScripted = true;
    mbScriptedPress = buttonPressed;
    mPrevPosition = mPosition;
    mPosition = cVector(position.x, position.y, 0.0f, 0.0f);
    // Off the screen raises a count of 0 to 1 and keeps a higher one. RenderUpdate does not count
    // in scripted mode, so repeating this from 0 stays at 1, below the limit of 3, and the pointer
    // is still drawn.
    mOffScreenTime = offScreen ? std::max(mOffScreenTime, 1) : 0;
}

void cVNGameScenePointer::RenderUpdate() {
    const std::int32_t controller = Controller();
    if (!mEnabled || controller < 0) {
        return;  // no controller: the pointer keeps its last position
    }
    // Saved before the new reading, so the two positions span one pass. After a missed reading
    // both are equal.
    mPrevPosition = mPosition;
    if (!mbScripted) {
        PlatformPadManager::SetPointerActive(controller, true);
        std::int32_t x = 0;
        std::int32_t y = 0;
        if (PlatformPadManager::GetWiiCursorPosition(static_cast<std::uint8_t>(controller), &x, &y, nullptr)) {
            mOffScreenTime = 0;
            mPosition = cVector(static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f);
        } else {
            // A missed reading keeps the last position and only adds to the count, which the next
            // good reading sets back to 0.
            ++mOffScreenTime;
        }
    }
    float w = 0.0f;
    float h = 0.0f;
    // Scripted positions are clamped too. On a region 1280 wide, x = -15 becomes 0 and 1300
    // becomes 1280. The limit holds for the point itself, not for the image drawn from it. With no
    // active region the position stays as read.
    if (RegionSize(w, h)) {
        mPosition.x = std::clamp(mPosition.x, 0.0f, w);
        mPosition.y = std::clamp(mPosition.y, 0.0f, h);
    }
}

void cVNGameScenePointer::Render() const {
    // One or two missed passes still draw at the last position, so a short dropout does not make
    // the pointer flicker; the third hides it. The texture must also have finished loading.
    if (!mEnabled || mPlayerIndex < 0 || mOffScreenTime >= kHiddenAfterPasses ||
        mBaseMaterialHandle == EngineMaterialManager::INVALID_MATERIAL_HANDLE ||
        !EngineTextureManager::IsLoaded(EngineTextureManager::Find(mBaseTexture))) {
        return;
    }
    const float x = mPosition.x;
    const float y = mPosition.y;
    struct Corner {
        float x, y;
        std::int16_t u, v;
    };
    // The position is the image's top left corner, with y growing downwards. At (100, 200) the
    // corners are (100, 252), (152, 252), (152, 200) and (100, 200), going round the quad.
    const std::array<Corner, 4> corners = {{
        {x, y + kSize, 0, kTexOne},
        {x + kSize, y + kSize, kTexOne, kTexOne},
        {x + kSize, y, kTexOne, 0},
        {x, y, 0, 0},
    }};
    std::array<PRIM_VERTEX, 4> quad{};
    for (std::size_t i = 0; i < quad.size(); ++i) {
        quad[i].pos.xyz32[0] = corners[i].x;
        quad[i].pos.xyz32[1] = corners[i].y;
        quad[i].pos.xyz32[2] = -1.0f;
        quad[i].uv[0].uv16s.u = corners[i].u;
        quad[i].uv[0].uv16s.v = corners[i].v;
        quad[i].colour.rgba32 = kGrey;
    }
    PRIMITIVE_BUILDER builder;
    builder.Begin(kVertexFormat, 0, PBT_DYNAMIC);
    builder.AddQuad(quad.data());
    // End may give no primitive, and then nothing is queued for this pass.
    if (const std::uint32_t* prim = builder.End()) {
        Scene::Add2DPrimitive(mBaseMaterialHandle, prim, kPrimitiveFlags);
    }
}

bool cVNGameScenePointer::GetButtonPressed() const {
    if (!mEnabled || mPlayerIndex < 0) {
        return false;
    }
    // The scripted press needs no controller and is reported on every query until SetState changes
    // it.
    if (mbScripted) {
        return mbScriptedPress;
    }
    const std::int32_t controller = Controller();
    if (controller < 0) {
        return false;  // a player without a controller has no select button
    }
    const auto player = static_cast<std::int32_t>(mPlayerIndex);
    const sLocalMenuInput& menu = InputManager::GetPlayerMenuInput(player);
    const sLocalGameInput& game = InputManager::GetPlayerGameInput(player);
    // Each button must be both down and newly changed, so holding it does not count as repeated
    // presses.
    return (menu.StartState && menu.StartChanged) || (game.Accept && game.AcceptPressed);
}
