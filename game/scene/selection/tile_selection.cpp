/*
 * Tints the board's squares, lets the pointer pick one and moves the camera in and out over the
 * board. Enable builds the list of candidate squares and gives the shared region selection one box
 * per square, each pointing back at its list entry, so that list has to stay as it is until
 * Disable. Update advances the fade, the zoom and the countdown that hides the property card.
 * Render then tints every square and, while selecting, asks the region selection what the pointer
 * is on and turns that into a picked index and a card. Init has to run before the first Enable,
 * because it registers the materials and sets the fade length.
 */
#include "game/scene/selection/tile_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "framework/modules/render_scene.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/hud/prop_info.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/vantor.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/entities/board_meshes.h"
#include "game/scene/selection/corner_selection.h"
#include "game/scene/selection/region_selection.h"
#include "game/scene/tiles/game_scene_tile.h"
#include "render/framework/layer_manager.h"
#include "render/framework/render_framework.h"
#include "render/framework/scubi/scubi.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "world/display/display_utils.h"

namespace {

constexpr std::uint32_t kMaterialFlags = 1;
constexpr std::uint32_t kFrameMask = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kDarkenStrength = 0.6f;
constexpr float kBrightenStrength = 0.2f;
constexpr float kPlayerBrightenFactor = 3.0f;
constexpr float kWideAspect = 1.5f;

// The subtraction is done in whole ticks and only the difference becomes a float, so a large clock
// value does not cost precision.
float SecondsSince(const cTime& start) {
    const cTime now = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    return static_cast<float>((now - start).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

std::int16_t RegisterMaterial(const void* owner, const std::uint32_t blend) {
    const auto uniqueId = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(owner));
    const std::int16_t material =
        LayerManager::_Register_Material(EngineTextureManager::NOTEXTURE_HANDLE, LayerManager::GROUP_DEFAULT_FE, 0,
                                         uniqueId, kMaterialFlags, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    // A failed registration returns the invalid handle to the caller without any settings applied
    // to it.
    if (material != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        // The quads lie on the squares' top faces, so a depth test would make them fight with the
        // board. With testing and writing off they always paint over what is there and leave the
        // depth buffer unchanged, and the draw order alone decides which quad ends on top.
        EngineMaterialManager::SetZCompareEnable(material, false);
        EngineMaterialManager::SetZTestMode(material, ZDEPTHTEST_ALWAYS);
        EngineMaterialManager::SetZWriteEnable(material, false);
        EngineMaterialManager::SetFramemask(material, kFrameMask);
        EngineMaterialManager::SetIsWrapping(material, 0, 0);
        EngineMaterialManager::SetAlphaMode(material, blend);
    }
    return material;
}

// The square's half size along the world axes and its top centre.
void TileBox(const cVNGameSceneTile& tile, cVector& half, cVector& p) {
    const cMatrix m = tile.GetWorldMatrix();
    const cVector size = m.ApplyAxes(cVector(1.0f, 1.0f, 1.0f));
    // A turned square can give a negative extent, so the sign is dropped: an extent of -10 becomes
    // a half size of 5.
    half = cVector(0.5f * std::fabs(size.x), 0.5f * std::fabs(size.y), 0.5f * std::fabs(size.z));
    // This is the matrix's own origin. Callers add half.y to it to reach the height of the top
    // face.
    p = m.wa;
}

cVNCameraSystem::CameraInfo& CurrentCamera() {
    return gVNCameraSystem.Current();
}

}  // namespace

// Overwriting the entries as well as the size keeps old scene tile pointers from lingering in
// unused slots.
void cVNGameSceneTileSelection::TileSelectionList::Clear() {
    data.fill(sTileData{});
    size = 0;
}

// Entries past kNumTiles are dropped silently. A null tile is accepted and takes a slot, so code
// that walks the list has to check pTile.
void cVNGameSceneTileSelection::TileSelectionList::Add(cVNGameSceneTile* tile, const bool selectable) {
    if (size < kNumTiles) {
        data[static_cast<std::size_t>(size++)] = {tile, selectable};
    }
}

// Compares pointers from the front, so if a square was listed twice the first entry's selectable
// flag is the one that counts.
const cVNGameSceneTileSelection::sTileData* cVNGameSceneTileSelection::TileSelectionList::Find(
    const cVNGameSceneTile* tile) const {
    for (std::int32_t i = 0; i < size; ++i) {
        if (data[static_cast<std::size_t>(i)].pTile == tile) {
            return &data[static_cast<std::size_t>(i)];
        }
    }
    return nullptr;
}

eCallResult cVNGameSceneTileSelection::Init() {
    mDarkenMaterial = RegisterMaterial(this, BLENDMODE_SRCALPHA_LIGHTMAP);
    mBrightenMaterial = RegisterMaterial(this, BLENDMODE_SRCALPHA_ADD);
    mSelectionMaterial = RegisterMaterial(this, BLENDMODE_COPYRGB);
    mState = DISABLED;
    // Update divides by this length, so it has to be set before the first Enable.
    mFadeEffect.TotalTimeSeconds = kFadeSeconds;
    mShowPlayerTileList = false;
    mPlayerPropertyList.Clear();
    mPropInfoDisappearTime.Reset();
    mbHoldPropInfo = false;
    return eCALL_SUCCESS;
}

// Fills the list in one of three ways: without a choice, the squares of property type 0; with a
// choice and listAll, every board square, flagged by whether it is in the choice; otherwise just
// the chosen squares in the caller's order. The boxes, the fade and the zoom's starting point are
// then set up from that.
void cVNGameSceneTileSelection::Enable(Vant::cVNBasePlayer* player, const Vant::sPropertyChoiceInfo* choice,
                                       const bool disableSelection, const bool listAll) {
    mbDisableSelection = disableSelection;
    mState = SELECTING;
    mFinalSelectedTileIndex = -1;
    mpCurrentlySelectedTile = nullptr;
    mTileSelectionList.Clear();

    // A null choice or a null array counts as no choices, a negative count becomes 0, and the
    // upper limit matches what the list can hold.
    const std::int32_t numChoices =
        choice != nullptr && choice->m_ppProperties != nullptr ? std::clamp(choice->m_NumProperties, 0, kNumTiles) : 0;
    // Dereferences choice without a check, so it may only be called with an index below
    // numChoices, which is 0 when choice is null.
    const auto sceneTileOf = [choice](std::int32_t i) -> cVNGameSceneTile* {
        const cVNTile* tile = choice->m_ppProperties[i];
        return tile != nullptr ? SceneTileOf(tile->m_pSceneTile) : nullptr;
    };
    if (choice == nullptr) {
        // With no choice and selection off the list stays empty, which makes IsDarkened true for
        // the whole board.
        if (!disableSelection) {
            for (std::int32_t i = 0; i < kNumTiles; ++i) {
                cVNGameSceneTile* tile = gVnGameSceneBoard.GetSceneTile(i);
                if (tile != nullptr && tile->GetPropertyType() == 0) {  // sites
                    mTileSelectionList.Add(tile, true);
                }
            }
        }
    } else if (listAll) {
        for (std::int32_t i = 0; i < kNumTiles; ++i) {
            cVNGameSceneTile* tile = gVnGameSceneBoard.GetSceneTile(i);
            bool selectable = false;
            for (std::int32_t c = 0; c < numChoices && !selectable; ++c) {
                selectable = tile != nullptr && sceneTileOf(c) == tile;
            }
            // Added even when null, so that an entry's position in the list equals its board
            // index.
            mTileSelectionList.Add(tile, selectable);
        }
    } else {
        for (std::int32_t c = 0; c < numChoices; ++c) {
            mTileSelectionList.Add(sceneTileOf(c), true);
        }
    }

    if (!disableSelection) {
        FEInterface* fe = gFEngManager.mpFEInterface;
        // Has to be read before the region selection's Init below, which is told whether the
        // pointer was off beforehand.
        const bool pointerWasOn = fe != nullptr && fe->GetPointerEnabled(PlayerIdOf(player));
        gVNGameSceneRegionSelection.Init(player, DCMT_VIRTUAL_POINTER, true, !pointerWasOn);
        cVNGameSceneCornerSelection::SetSelectingPlayer(player);
        for (std::int32_t i = 0; i < mTileSelectionList.size; ++i) {
            sTileData& entry = mTileSelectionList.data[static_cast<std::size_t>(i)];
            if (entry.pTile == nullptr) {
                continue;  // a choice without a scene square cannot be pointed at
            }
            SelectRegion box;
            box.Mat = entry.pTile->GetWorldMatrix();
            // Squares outside the choice still get a box, so the pointer can rest on them and
            // bring up their card, but they do not rumble and cannot be picked.
            box.rumbleOver = entry.bSelectable;
            // Points into mTileSelectionList itself, which is why the loop takes the entry by
            // reference. RenderPick casts it back to read the tile and its flag.
            box.pUserData = &entry;
            gVNGameSceneRegionSelection.AddRegion(box);
        }
    }

    mFadeEffect.StartTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    mFadeEffect.CurrentLevel = 0.0f;
    mFadeEffect.state = FadeEffect::FE_IN;

    const cRenderFrameWork* framework = cRenderFrameWork::GetMe();
    const float aspect = framework != nullptr ? framework->GetDisplayAspect() : 1.0f;
    // A 16:9 display (1.78) takes "Diagonal" and a 4:3 one (1.33) takes "Diagonal43", as does a
    // missing framework, whose aspect counts as 1. If the entity is not found, the zoom values
    // stay as they were.
    if (const Hybrid* camera =
            gHybridManager.GetpHybridFromEntityName(aspect > kWideAspect ? "Diagonal" : "Diagonal43", 0)) {
        mZoom.cameraOrigin = camera->mPosition;
        mZoom.zoomHeight = {0.0f, kZoomHeight};
        mZoom.currentPos = mZoom.cameraOrigin.wa;
        mZoom.toPos = mZoom.currentPos;
    }
    if (!disableSelection) {
        // The camera's axes are flattened onto the ground before being normalised, so a tilted
        // camera still gives full-length directions along the board. Forward comes from ya because
        // the camera looks along -za, which is close to vertical in an overhead view.
        cVector right = mZoom.cameraOrigin.xa;
        right.y = 0.0f;
        right = Normalised(right);
        cVector forward = mZoom.cameraOrigin.ya;
        forward.y = 0.0f;
        forward = Normalised(forward);
        // Passed in the order left, forward, right, back.
        gVNGameSceneRegionSelection.SetWorldDirections(-right, forward, right, -forward);
    }
}

void cVNGameSceneTileSelection::Disable() {
    cFePropInfo::Destroy();
    // Render writes a dimming value to the ownership tags each frame, so they have to be set back
    // to 0 here or they would stay dimmed.
    for (std::int32_t i = 0; i < kNumTiles; ++i) {
        HighLightTags(gVnGameSceneBoard.GetSceneTile(i), false);
    }
    // Enable starts the region selection only when selection is on, so it is shut down under the
    // same condition. This comes before the list is cleared because the regions hold pointers into
    // it.
    if (!mbDisableSelection) {
        gVNGameSceneRegionSelection.Deinit();
    }
    mPropInfoDisappearTime.Reset();
    mTileSelectionList.Clear();
    mFadeEffect.CurrentLevel = 0.0f;
    mFadeEffect.state = FadeEffect::FE_OFF;
    mState = DISABLED;
}

// Starts from full strength whatever level the fade in had reached. The list is kept so the same
// squares fade, but picking and the card countdown stop because the state is no longer SELECTING.
// The state remains FADEOUT until Disable is called.
void cVNGameSceneTileSelection::EnableFadeOut() {
    mFadeEffect.StartTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    mFadeEffect.CurrentLevel = 1.0f;
    mFadeEffect.state = FadeEffect::FE_OUT;
    mState = FADEOUT;
}

void cVNGameSceneTileSelection::Update(const cTime& time) {
    if (mState == DISABLED) {
        return;
    }
    // With a fade of 0.8 s, 0.4 s after the start gives a level of 0.5 in either direction.
    const float elapsed =
        static_cast<float>((time - mFadeEffect.StartTime).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
    if (mFadeEffect.state == FadeEffect::FE_IN) {
        mFadeEffect.CurrentLevel = elapsed / mFadeEffect.TotalTimeSeconds;
    } else if (mFadeEffect.state == FadeEffect::FE_OUT) {
        mFadeEffect.CurrentLevel = 1.0f - elapsed / mFadeEffect.TotalTimeSeconds;
    }
    // Passing either end clamps the level and moves to a resting state, after which neither branch
    // above changes it. A level of exactly 1 is not past the end yet, so FE_ON follows on a later
    // update.
    if (mFadeEffect.CurrentLevel > 1.0f) {
        mFadeEffect.CurrentLevel = 1.0f;
        mFadeEffect.state = FadeEffect::FE_ON;
    } else if (mFadeEffect.CurrentLevel < 0.0f) {
        mFadeEffect.CurrentLevel = 0.0f;
        mFadeEffect.state = FadeEffect::FE_OFF;
    }

    cVNCameraSystem::CameraInfo& camera = CurrentCamera();
    if (mZoom.state == Zoom::TRANSITIONING) {
        const float u = SecondsSince(mZoom.transitionStartTime) / mZoom.transitionTime;
        // The last step snaps to the target, so a long frame cannot carry the camera beyond it.
        if (u >= 1.0f) {
            mZoom.state = Zoom::IDLE;
            mZoom.currentPos = mZoom.toPos;
        } else {
            mZoom.currentPos = mZoom.fromPos + (mZoom.toPos - mZoom.fromPos) * u;
        }
        cMatrix m = camera.GetMatrix();
        // The zoom's target positions are built with w = 0, so w is put back to 1 to keep this a
        // valid translation row.
        m.wa = cVector(mZoom.currentPos.x, mZoom.currentPos.y, mZoom.currentPos.z, 1.0f);
        camera.SetMatrix(m);
    } else {
        // ToggleZoomLevel starts its move from currentPos, so tracking the camera here prevents a
        // jump after a pan.
        mZoom.currentPos = camera.GetMatrix().wa;  // the zoom follows pans
    }

    if (!mbDisableSelection) {
        gVNGameSceneRegionSelection.Update();
    }
    if (mState == SELECTING && IsCardDelayRunning()) {
        // Stepping by zero uses up the time that passed without charging it to the countdown. A
        // 1.5 s delay begun at 0 s, with the camera busy until 3 s, runs out at 4.5 s.
        if (camera.state != cVNCameraSystem::CameraInfo::IDLE) {
            mPropInfoDisappearTime.UpdateMilliseconds(0);  // a camera move does not count towards the delay
        } else {
            mPropInfoDisappearTime.Update();
            if (mPropInfoDisappearTime.TimedOut() && !mbHoldPropInfo) {
                cFePropInfo::Hide();
            }
        }
    }
}

// While a player's properties are being shown, that list replaces the choice altogether. Otherwise
// a square is dark if it is unlisted or listed as not selectable.
bool cVNGameSceneTileSelection::IsDarkened(const std::int32_t index) const {
    const cVNGameSceneTile* tile = gVnGameSceneBoard.GetSceneTile(index);
    if (mShowPlayerTileList) {
        return mPlayerPropertyList.Find(tile) == nullptr;
    }
    const sTileData* entry = mTileSelectionList.Find(tile);
    return entry == nullptr || !entry->bSelectable;
}

void cVNGameSceneTileSelection::Render(const sRenderScene& scene, const cTime& /*time*/) {
    if (mState == DISABLED) {
        return;
    }
    const cMatrix& viewProj = scene.mViews[0].mRenderMat;
    for (std::int32_t i = 0; i < kNumTiles; ++i) {
        const bool darken = IsDarkened(i);
        const cVNGameSceneTile* tile = gVnGameSceneBoard.GetSceneTile(i);
        RenderTileSelection(tile, viewProj, darken);
        HighLightTags(tile, darken);
    }
    // Drawn after all the tints, so the frame around the picked square lands on top of them.
    if (mState == SELECTING && !mbDisableSelection) {
        RenderPick(scene);
    }
}

void cVNGameSceneTileSelection::RenderPick(const sRenderScene& scene) {
    cVNGameSceneRegionSelection& regions = gVNGameSceneRegionSelection;
    // This comes first because the queries below read the region it finds under the pointer.
    regions.Render(scene);
    // Refreshed every frame, so that a later ToggleZoomLevel zooms to where the pointer last was.
    CalculateCameraZoom(scene.mViews[0].mCam);
    if (regions.HasValidSelectedRegion()) {
        const auto* entry = static_cast<const sTileData*>(regions.GetSelectedRegion().pUserData);
        // A square that is not selectable leaves nothing picked, yet the card code below still
        // runs for it.
        mpCurrentlySelectedTile = entry->bSelectable ? entry->pTile : nullptr;
        if (!cFePropInfo::Created()) {
            cFePropInfo::Create();
        }
        // Being on any listed square cancels a pending hide.
        mPropInfoDisappearTime.Stop();
        const std::int32_t index = entry->pTile->GetIndex();
        const Vant::cVNGameState* state = gVantor.GetGameState();
        const cVNTile* rules = state != nullptr && index >= 0 && index < kNumTiles ? state->GetTile(index) : nullptr;
        // Acting only when the region changes avoids queueing a card command each frame. Squares
        // that are not properties, such as Go, get no card.
        if (regions.HasValidRegionChanged() && !cVNGameSceneRegionSelection::OverlayUp() && rules != nullptr &&
            rules->m_TileType == eTT_Property) {
            if (FEInterface* fe = gFEngManager.mpFEInterface) {
                fe->SetDpadModeActive(false);
            }
            const cFePropInfo* card = cFePropInfo::m_spCurrentPropInfo;
            // A card that is already up changes to the new square at any zoom level, while a new
            // one opens only when zoomed out.
            if (card != nullptr &&
                (card->State() == cFePropInfo::ES_Visible || card->State() == cFePropInfo::ES_Showing)) {
                cFePropInfo::SwitchProperty(index);
            } else if (mZoom.zoomLevel == 0) {
                cFePropInfo::Show(index, PlayerIdOf(regions.GetSelectingPlayer()), false);
            }
        }
    } else {
        // The countdown starts once. Restarting it on each frame spent off the squares would keep
        // it from ever running out.
        if (!IsCardDelayRunning()) {
            mPropInfoDisappearTime.Reset();
            mPropInfoDisappearTime.CountDownSeconds(cFeAccounts2::IsTradingMode() ? kTradingCardDelaySeconds
                                                                                  : kCardDelaySeconds);
        }
        mpCurrentlySelectedTile = nullptr;
    }
    // Stays -1 unless the pointer is on a selectable square, so the result describes the current
    // frame and not the last valid pick.
    mFinalSelectedTileIndex = mpCurrentlySelectedTile != nullptr ? mpCurrentlySelectedTile->GetIndex() : -1;
    if (mFinalSelectedTileIndex != -1) {
        HighLightSelectedTile(scene.mViews[0].mRenderMat);
    }
}

// The result is truncated. At level 1 a dimmed square gives 128 x 0.4 = 51.2, so 51; a brightened
// one 128 x 0.2 = 25.6, so 25; and a player's property 128 x 0.6 = 76.8, so 76. At level 0 dimming
// gives 128 and brightening 0, the values each fade starts from.
std::uint32_t cVNGameSceneTileSelection::QuadColourByte(const float level, const bool darken, const bool showPlayer) {
    float k = darken ? 1.0f - kDarkenStrength * level : kBrightenStrength * level;
    if (!darken && showPlayer) {
        k *= kPlayerBrightenFactor;
    }
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(128.0f * k));
}

void cVNGameSceneTileSelection::RenderTileSelection(const cVNGameSceneTile* tile, const cMatrix& viewProj,
                                                    const bool darken) const {
    if (tile == nullptr) {
        return;
    }
    cVector h;
    cVector p;
    TileBox(*tile, h, p);
    const float y = p.y + h.y;
    const std::uint32_t c = QuadColourByte(mFadeEffect.CurrentLevel, darken, mShowPlayerTileList) & 0xFFu;
    // The same byte goes into all four channels, so the order of the channels does not matter: 51
    // is 0x33 and gives 0x33333333.
    const std::uint32_t colour = c << 24 | c << 16 | c << 8 | c;
    BrimboDisplayUtils::DrawFlatQuad3D(cVector(p.x - h.x, y, p.z + h.z), cVector(p.x + h.x, y, p.z + h.z),
                                       cVector(p.x + h.x, y, p.z - h.z), cVector(p.x - h.x, y, p.z - h.z), colour,
                                       viewProj, darken ? mDarkenMaterial : mBrightenMaterial);
}

// Draws a frame just inside the square's edges from four quads that meet along the corner
// diagonals, so none overlaps another. The inset has to be smaller than both half sizes or the
// inner edges would cross.
void cVNGameSceneTileSelection::HighLightSelectedTile(const cMatrix& viewProj) const {
    const cVNGameSceneTile* tile = gVnGameSceneBoard.GetSceneTile(mFinalSelectedTileIndex);
    if (tile == nullptr) {
        return;
    }
    cVector h;
    cVector p;
    TileBox(*tile, h, p);
    const float y = p.y + h.y;
    const float x0 = p.x - h.x;
    const float x1 = p.x + h.x;
    const float z0 = p.z - h.z;
    const float z1 = p.z + h.z;
    const float ix0 = x0 + kFrameInset;
    const float ix1 = x1 - kFrameInset;
    const float iz0 = z0 + kFrameInset;
    const float iz1 = z1 - kFrameInset;
    const auto quad = [&](float ax, float az, float bx, float bz, float cx, float cz, float dx, float dz) {
        BrimboDisplayUtils::DrawFlatQuad3D(cVector(ax, y, az), cVector(bx, y, bz), cVector(cx, y, cz),
                                           cVector(dx, y, dz), kWhite, viewProj, mSelectionMaterial);
    };
    quad(x0, z0, ix0, iz0, ix0, iz1, x0, z1);  // the x0 side
    quad(x0, z1, ix0, iz1, ix1, iz1, x1, z1);  // the z1 side
    quad(x1, z1, ix1, iz1, ix1, iz0, x1, z0);  // the x1 side
    quad(x1, z0, ix1, iz0, ix0, iz0, x0, z0);  // the z0 side
}

void cVNGameSceneTileSelection::HighLightTags(const cVNGameSceneTile* tile, const bool darken) {
    // Squares without a tag mesh or a writer have nothing to update and are skipped.
    if (tile == nullptr || tile->mTag.pTagMesh == nullptr || tile->mTag.pTagMesh->pOwnershipTagWriter == nullptr) {
        return;
    }
    const std::uint32_t value = darken ? 1u : 0u;
    SCUBI::WriterUpdate(tile->mTag.pTagMesh->pOwnershipTagWriter, &value,
                        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
}

// Takes a snapshot of what the player owns, so a later change of ownership needs another call.
// Null switches back to the choice's own dimming. A player who owns nothing leaves an empty list,
// which darkens the whole board.
void cVNGameSceneTileSelection::HighlightPlayerProperties(Vant::cVNBasePlayer* player) {
    if (player == nullptr) {
        mShowPlayerTileList = false;
        return;
    }
    mShowPlayerTileList = true;
    mPlayerPropertyList.Clear();
    cVNPropertyTile** owned = player->GetOwnedProperties();
    const std::int32_t count = std::clamp(player->GetNumOwnedProperties(), 0, kNumTiles);
    for (std::int32_t i = 0; i < count && owned != nullptr; ++i) {
        if (owned[i] != nullptr) {
            mPlayerPropertyList.Add(SceneTileOf(owned[i]->m_pSceneTile), true);
        }
    }
}

void cVNGameSceneTileSelection::SetPanDirs(const cVector& a, const cVector& b, const cVector& c, const cVector& d) {
    // The order given here is the index that Pan takes.
    mPanDirections = {a, b, c, d};
}

// Intersects a ray with the plane at the board's top height, using square 0's up axis as the
// normal, or world up without that square. From a height of 85 with a direction of -0.625 in y and
// the board at 0, t is -85 / -0.625 = 136.
cVector cVNGameSceneTileSelection::BoardPlanePoint(const cVector& start, const cVector& dir) {
    const cVNGameSceneTile* first = gVnGameSceneBoard.GetSceneTile(0);
    const cVector n = first != nullptr ? Normalised(first->GetWorldMatrix().ya) : cVector(0.0f, 1.0f, 0.0f);
    const cVector q(0.0f, gVnGameSceneBoard.GetDimensions().ymax, 0.0f);
    const float denominator = dir.Dot(n);
    const float t = denominator != 0.0f ? (q - start).Dot(n) / denominator : 0.0f;
    // Written as a negation so that a NaN is rejected too. A ray that is parallel to the board,
    // points away from it or hits too close gives the zero vector.
    if (!(t > cVNGameSceneRegionSelection::kMinHitDistance)) {
        return cVector(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const cVector hit = start + dir * t;
    return cVector(hit.x, hit.y, hit.z, 0.0f);
}

void cVNGameSceneTileSelection::CalculateCameraZoom(const cCamera& camera) {
    FEInterface* fe = gFEngManager.mpFEInterface;
    const cVNGameScenePointer* pointer =
        fe != nullptr ? fe->GetPointer(PlayerIdOf(gVNGameSceneRegionSelection.GetSelectingPlayer())) : nullptr;
    // Without a pointer the previous target is kept.
    if (pointer == nullptr) {
        return;
    }
    float w = 0.0f;
    float h = 0.0f;
    ActiveRenderRegionSize(w, h);
    cVector start;
    cVector dir;
    cVNGameSceneRegionSelection::PointerRay(camera, pointer->GetPosition().x, pointer->GetPosition().y, w, h, start,
                                            dir);
    mZoom.currentTarget = BoardPlanePoint(start, dir);
}

void cVNGameSceneTileSelection::ToggleZoomLevel() {
    // A second toggle during a move is ignored, so fromPos and the start time are not replaced
    // halfway.
    if (mZoom.state == Zoom::TRANSITIONING) {
        return;
    }
    mZoom.state = Zoom::TRANSITIONING;
    mZoom.fromPos = mZoom.currentPos;
    mZoom.transitionTime = kZoomSeconds;
    mZoom.transitionStartTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    mZoom.zoomLevel = (mZoom.zoomLevel + 1) % 2;
    if (mZoom.zoomLevel == 0) {
        // Zooming out returns to the position Enable took from the camera entity, wherever the
        // view has been panned since.
        mZoom.toPos = mZoom.cameraOrigin.wa;
        return;
    }
    const cVNGameSceneBoard::Dimensions board = gVnGameSceneBoard.GetDimensions();
    // The pointer may be beyond the board, so the target is pulled back to its edge before the
    // camera is placed zoomHeight[1] above it.
    mZoom.currentTarget.x = std::clamp(mZoom.currentTarget.x, board.xmin, board.xmax);
    mZoom.currentTarget.z = std::clamp(mZoom.currentTarget.z, board.zmin, board.zmax);
    mZoom.toPos =
        cVector(mZoom.currentTarget.x, mZoom.currentTarget.y + mZoom.zoomHeight[1], mZoom.currentTarget.z, 0.0f);
    cFePropInfo::Hide();
}

// Moves the point the camera looks at and not the camera directly: it finds that point on the
// board, shifts and clamps it, then backs off along za by the original distance. Height and angle
// are thereby kept, and the view's centre cannot leave the board. It does nothing when zoomed out
// or for an unknown direction.
void cVNGameSceneTileSelection::Pan(const std::int32_t index, const float t) {
    if (mZoom.zoomLevel == 0 || index < 0 || index >= static_cast<std::int32_t>(mPanDirections.size())) {
        return;
    }
    cVNCameraSystem::CameraInfo& camera = CurrentCamera();
    cMatrix m = camera.GetMatrix();
    const cVector view = -m.za;
    const cVector c = m.wa;
    cVector look = BoardPlanePoint(c, view);
    const float d = (look - c).Length();
    look = look +
           mPanDirections[static_cast<std::size_t>(index)] * (t * kPanSpeed * KRELL::Clocks::Dispatcher::GetSimRate());
    const cVNGameSceneBoard::Dimensions board = gVnGameSceneBoard.GetDimensions();
    look.x = std::clamp(look.x, board.xmin, board.xmax);
    look.z = std::clamp(look.z, board.zmin, board.zmax);
    // A camera 30 units straight above its look point ends 30 units above the clamped one. This
    // relies on za having unit length.
    const cVector at = look + m.za * d;
    m.wa = cVector(at.x, at.y, at.z, 1.0f);
    camera.SetMatrix(m);
}

// Unlike RenderPick, this opens the card at any zoom level and without waiting for the region to
// change.
void cVNGameSceneTileSelection::ShowPropertyInfoOverPointer() const {
    const cVNGameSceneRegionSelection& regions = gVNGameSceneRegionSelection;
    if (!regions.HasValidSelectedRegion()) {
        return;
    }
    const auto* entry = static_cast<const sTileData*>(regions.GetSelectedRegion().pUserData);
    // The entry's tile is not null here, because Enable adds boxes only for entries that have a
    // scene tile.
    cFePropInfo::Show(entry->pTile->GetIndex(), PlayerIdOf(regions.GetSelectingPlayer()), false);
}

void cVNGameSceneTileSelection::FinishSelectFeedback() {
    gVNGameSceneRegionSelection.FinishSelectFeedback();
}
