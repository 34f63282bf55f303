/*
 * Keeps the visible side of one board square in step with the game: buildings, ownership and
 * transfer tags, the falling rim, the pieces standing on it and the mortgage marker. Buildings are
 * pulled: each update compares the rules' condition with what stands and adds or removes until
 * they agree. Tags and rim are pushed: a call sets a state and a start, and later updates animate
 * it. Timing comes from the global game clock. SetHybrid has to come before Init, which chooses
 * resources by type and index. Rim meshes, effect counters and name counters are shared by all
 * squares.
 */
#include "game/scene/tiles/game_scene_tile.h"

#include "game/scene/board/board_scene_constants.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "audio/game/audio_interface.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "framework/modules/render_scene.h"
#include "frontend/screens/hud/player_corners.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/vantor.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/entities/board_entities.h"
#include "game/scene/tiles/tile_sounds.h"
#include "game/scene/tokens/game_scene_token.h"
#include "render/framework/layer_manager.h"
#include "render/framework/meshes/dynamic_mesh.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/render_types.h"
#include "render/framework/render_framework.h"
#include "render/framework/scubi/scubi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"

namespace {

constexpr std::uint32_t kMortgageTextureFlags = 0xC0000;
constexpr std::uint32_t kMortgageFrameMask = 0xFF000000u;
constexpr std::uint32_t kBlendSrcAlpha = 2;
constexpr std::uint32_t kDepthTestGEqual = 2;
constexpr std::uint32_t kMortgageColour = 0x80808080u;
constexpr std::int32_t kTileJailSquare = 10;
constexpr float kBuildDelay = 3.0f;       // seconds from a building's effect to its model
constexpr float kEarthQuakeDelay = 5.0f;  // seconds an earthquake takes before the building goes
// The rim starts kRimDrop above its resting height and gains kRimGravity of downward speed for
// each unit of the simulation step.
constexpr float kRimGravity = 20.0f;
constexpr float kRimDrop = 20.0f;

// The placements the board scene builds at start-up.
constinit const cBoardSubOffsets& kSubOffsets = sSubOffsetsStartUp.Object();
// Entry 1 is for corner squares and entry 0 for the others. constinit makes the compiler reject a
// binding that would need code at start-up, so the reference itself is ready before any
// initialiser runs.
constinit const cBoardCornerOffsets& kInsideBoardOffsets = gcGameSceneTile_Internal_InsideBoardOffsetsStartUp.Object();
// Indexed by seat, 0 to 3; callers check the range.
constinit const cBoardPlayerOffsets& kInsideBoardPlayerOffsets =
    gcGameSceneTile_Internal_InsideBoardPlayerOffsetsStartUp.Object();
constinit const cBoardPlayerOffsets& kInJailPlayerOffsets =
    gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAILStartUp.Object();
constinit const cBoardPlayerOffsets& kOutJailPlayerOffsets =
    gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAILStartUp.Object();

// Building offsets along the square and, per number of standing buildings, the offsets in use.
const cVector kBuildingOffsets[5] = {
    {0.75f, 0.0f, 0.8f}, {0.25f, 0.0f, 0.8f}, {0.0f, 0.0f, 0.8f}, {-0.25f, 0.0f, 0.8f}, {-0.75f, 0.0f, 0.8f}};
// Only the first count entries of offsets are used; the rest are zero, which is itself a valid
// offset index and must not be read as one.
struct BuildingRow {
    std::int32_t count;
    std::int32_t offsets[5];
};
// Row n - 1 serves n buildings. PlaceBuildings reads a row from its end, so for two buildings, {1,
// 3}, the first slot gets offset 3 (x -0.25) and the second offset 1 (x 0.25).
const BuildingRow kBuildingIdxs[5] = {
    {1, {2}}, {2, {1, 3}}, {3, {0, 1, 3}}, {4, {0, 1, 3, 4}}, {5, {0, 1, 2, 3, 4}},
};

// One rim mesh per square, made on first use and kept for the run.
constexpr std::int32_t kNumRimMeshes = 40;
// A static inside the function is built on the first call, so other static objects may call this
// whatever their order of construction.
std::array<DynamicMesh, kNumRimMeshes>& RimMeshes() {
    static std::array<DynamicMesh, kNumRimMeshes> s_RimMeshes;
    return s_RimMeshes;
}

std::int32_t sRimInstance = 0;       // rim meshes named so far, over all squares
std::int32_t sPropInstance = 0;      // building models named so far, over all squares
std::int32_t sTagInstance = 0;       // ownership tags named so far
std::int32_t sTransferInstance = 0;  // transfer tags named so far

// Each of the board's building effects cycles through its pool for the whole run.
struct EffectCounter {
    cVNGameSceneBoard::eEffect effect;
    // Holds the instance triggered last, as it is advanced before use.
    std::int32_t next;
};
EffectCounter sHouseFormed{cVNGameSceneBoard::eFX_HouseFormed, 0};
EffectCounter sHotelFormed{cVNGameSceneBoard::eFX_HotelFormed, 0};
EffectCounter sHouseDestroyed{cVNGameSceneBoard::eFX_HouseDestroyed, 0};
EffectCounter sHotelDestroyed{cVNGameSceneBoard::eFX_HotelDestroyed, 0};
EffectCounter sEarthQuake{cVNGameSceneBoard::eFX_EarthQuake, 0};

// Takes the pool's instances in turn, so that effects started close together do not restart each
// other. With three instances a new counter gives 1, 2, 0, 1.
void TriggerEffect(EffectCounter& counter, const cVector& at) {
    EffectArray& array = gVnGameSceneBoard.GetEffectArray(counter.effect);
    const std::int32_t size = array.Size();
    ++counter.next;
    if (counter.next >= size) {
        counter.next = 0;
    }
    array.Trigger(counter.next, at);
}

cTime TileNow() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

// Works on the difference in ticks and converts only that to float, which keeps short delays exact
// even late in a long session.
float SecondsSince(const cTime& then) {
    return static_cast<float>((TileNow() - then).mTicks) * (1.0f / static_cast<float>(cTime::kTicksPerSecond));
}

void PlayTileSound(const BrimboAudio::AudioEventDefinition* sound, bool unique) {
    gAudioInterface.PlaySFX(sound, unique);
}

// The player whose marker entity owns that tag model; -1 for none.
std::int32_t PlayerOfTag(std::uint32_t tagGuid) {
    // The first marker in the list with this model wins, so the players' tag models have to
    // differ.
    for (const cHybridVNPlayer* p = gVnGameSceneBoard.Entities().mpPlayers; p != nullptr; p = p->mpNext) {
        if (p->mOwnershipTagGuid == tagGuid) {
            return static_cast<std::int32_t>(p->mPlayerIndex);
        }
    }
    return -1;
}

const cHybridVNBoard* BoardHybrid() {
    return gVnGameSceneBoard.Entities().mpBoardHybrid;
}

// The member pointer chooses which of the board entity's offsets to read. Without a board entity
// the identity comes back, so callers can multiply by it without a check.
cMatrix BoardOffset(cMatrix cHybridVNBoard::*offset) {
    cMatrix m;
    m.BuildIdentity();
    if (const cHybridVNBoard* board = BoardHybrid()) {
        m = board->*offset;
    }
    return m;
}

// Gives v the wanted w, for instance 1 when the result of some vector arithmetic goes into a
// matrix as its position.
cVector TileVector(const cVector& v, float w) {
    return cVector(v.x, v.y, v.z, w);
}

}  // namespace

// The writer goes before the model that follows it. Both pointers are cleared, so releasing an
// empty or already released prop does nothing.
void cVNGameSceneTile::Prop::Release() {
    if (pWriter != nullptr) {
        SCUBI::WriterDestroy(pWriter, TileNow());
        pWriter = nullptr;
    }
    if (pModel != nullptr) {
        cModelPropManager::mSingleton.Destroy(pModel);
        pModel = nullptr;
    }
}

// Copies the entity's description into the square. A null entity only detaches: type, index and
// the rest keep their last values, while position and matrix fall back to the origin and the
// identity.
void cVNGameSceneTile::SetHybrid(cHybridVNTile* hybrid) {
    mpHybrid = hybrid;
    if (hybrid == nullptr) {
        return;
    }
    mType = hybrid->mType;
    mValue = hybrid->mValue;
    mPropertyType = hybrid->mPropertyType;
    mGroup = hybrid->mGroup;
    mIndex = hybrid->mIndex;
    mName = hybrid->mpEntityName != nullptr ? hybrid->mpEntityName : "";
}

cVector cVNGameSceneTile::GetPosition() const {
    return mpHybrid != nullptr ? TileVector(mpHybrid->mPosition.wa, 1.0f) : cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

cMatrix cVNGameSceneTile::GetWorldMatrix() const {
    if (mpHybrid != nullptr) {
        return mpHybrid->mPosition;
    }
    cMatrix m;
    m.BuildIdentity();
    return m;
}

// The lengths of the matrix axes are the square's size; without an entity this is 1 in each
// direction.
cVector cVNGameSceneTile::GetScale() const {
    const cMatrix m = GetWorldMatrix();
    return cVector(m.xa.Length(), m.ya.Length(), m.za.Length(), 0.0f);
}

// Relies on the order of the square kinds: everything from FREE upwards is a corner except TAX, so
// a new kind placed there has to be considered here.
bool cVNGameSceneTile::IsCornerTile() const {
    return mType >= FREE && mType != TAX;
}

// Takes the square's size out of its axes, so that models placed with this matrix are not
// stretched. Code that needs the size applies GetScale separately.
cMatrix cVNGameSceneTile::NormalisedWorld() const {
    cMatrix m = GetWorldMatrix();
    m.Normalise();
    return m;
}

bool cVNGameSceneTile::IsPropertySquare() const {
    return mType == PROPERTY && RulesProperty() != nullptr;
}

// Finds the rules' side of this square. The tile type is checked before the cast, since GetTile
// returns the base type. Null comes back without a game state, for an index off the board or for
// another kind of square, so callers must test for it.
cVNPropertyTile* cVNGameSceneTile::RulesProperty() const {
    const Vant::cVNGameState* state = gVnGameSceneBoard.GetGameState();
    if (state == nullptr || mIndex < 0 || mIndex >= Vant::cVNGameState::kNumTiles) {
        return nullptr;
    }
    cVNTile* tile = state->GetTile(mIndex);
    return tile != nullptr && tile->m_TileType == eTT_Property ? static_cast<cVNPropertyTile*>(tile) : nullptr;
}

// Needs mType, mPropertyType and mIndex already set. It overwrites the tag, rim and mortgage
// records without releasing what they hold, so a square in use has to go through Deinit first.
void cVNGameSceneTile::Init(std::uint32_t utilStationRimGuid, std::uint32_t siteRimGuid,
                            const char* siteMortgageTexture, const char* utilStationMortgageTexture) {
    mpHeadToken = nullptr;
    muNumTokens = 0;
    mEarthQuake = false;
    mTag = OwnershipTag{};

    char name[64];
    // The running number keeps names distinct when squares are initialised again for another game.
    std::snprintf(name, sizeof name, "VNGameSceneTile_%d_%d", static_cast<int>(mIndex),
                  static_cast<int>(sRimInstance++));
    const bool site = mType == PROPERTY && mPropertyType == SITE;
    ResourceIdentifier rim{};
    rim.m_Data[0] = site ? siteRimGuid : utilStationRimGuid;
    mVantRim.state = VantRim::OFF;
    // Squares with an index outside 0 to 39 get no rim mesh, which is why each later use tests the
    // pointer.
    mVantRim.mesh = mIndex >= 0 && mIndex < kNumRimMeshes ? &RimMeshes()[static_cast<std::size_t>(mIndex)] : nullptr;
    if (mVantRim.mesh != nullptr) {
        mVantRim.mesh->SetResource(rim, name, eUNATTACHED);
        mVantRim.mesh->SetHidden(true);
        mVantRim.mesh->SetLightingType(0);
        mVantRim.mesh->SetWorldFrame(GetTopOfTileMatrix());
    }

    const char* texture = site ? siteMortgageTexture : utilStationMortgageTexture;
    // Reset before the early return, so that a square without a texture ends up with an invalid
    // material handle, which Deinit skips.
    mMortgageTag = MortgageTag{};
    if (texture == nullptr) {
        return;
    }
    mMortgageTag.texture = EngineTextureManager::Register_Texture(texture, kMortgageTextureFlags);
    const std::int16_t material =
        LayerManager::_Register_Material(mMortgageTag.texture, LayerManager::GROUP_DEFAULT_WORLD, 0, 0, 0,
                                         LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    mMortgageTag.material = material;
    // The texture stays registered here although the material failed; Deinit gives it back.
    if (material == EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        return;
    }
    EngineMaterialManager::SetAlphaMode(material, kBlendSrcAlpha);  // before the frame mask: it sets its own
    EngineMaterialManager::SetZCompareEnable(material, true);
    EngineMaterialManager::SetZTestMode(material, kDepthTestGEqual);
    EngineMaterialManager::SetZWriteEnable(material, true);
    EngineMaterialManager::SetFramemask(material, kMortgageFrameMask);
    EngineMaterialManager::SetIsWrapping(material, 0, 0);
}

// Returns whatever the square holds and resets the records, so a second call finds nothing left to
// release.
void cVNGameSceneTile::Deinit() {
    for (Building& slot : mpBuildings) {
        Emptied(slot);
    }
    DestroyTag();
    RemoveTransferTag();  // a pool mesh left behind would stay taken for the rest of the run
    mTag = OwnershipTag{};
    if (mVantRim.mesh != nullptr) {
        mVantRim.mesh->RemoveResource();
    }
    mVantRim.mesh = nullptr;
    mVantRim.state = VantRim::OFF;
    // The material refers to the texture, so it is unregistered first.
    if (mMortgageTag.material != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        (void)LayerManager::UnRegister_Material(mMortgageTag.material);
    }
    // Both the manager's invalid handle and -1 stand for no texture.
    if (mMortgageTag.texture != EngineTextureManager::INVALIDTEXTURE_HANDLE && mMortgageTag.texture != -1) {
        (void)EngineTextureManager::UnRegister_Texture(mMortgageTag.texture);
    }
    mMortgageTag = MortgageTag{};
    mpHeadToken = nullptr;
    muNumTokens = 0;
    mpHybrid = nullptr;
}

// The three parts read the global game clock or the simulation rate themselves, so setting that
// clock, and not the argument, decides what an update does.
void cVNGameSceneTile::Update(const cTime& time) {
    UpdateTag();
    UpdateRim();
    UpdateBuildings(time);
}

// ---- Geometry ----

cMatrix cVNGameSceneTile::GetTopOfTileMatrix() const {
    // Half the square's height along its own up axis reaches the top face, and 0.01 more in world
    // height keeps flat things from coinciding with it. A level square of height 0.4 gives 0.21
    // above its centre.
    cMatrix n = NormalisedWorld();
    const cVector up = n.ya * (0.5f * GetScale().y);
    n.wa = cVector(n.wa.x + up.x, n.wa.y + up.y + 0.01f, n.wa.z + up.z, 1.0f);
    return n;
}

// Matrices apply from left to right: the board's tag offset is given in the square's frame and
// then carried into the world.
cMatrix cVNGameSceneTile::GetTagMatrix() const {
    return BoardOffset(&cHybridVNBoard::TagOffset) * NormalisedWorld();
}

// Half a square height below the tag's frame, then 0.1 up in world height. The w is 0, so callers
// set it to 1 before using this as a position.
cVector cVNGameSceneTile::GetTagStartingPosition(const cMatrix& tag) const {
    const cVector p = tag.wa - tag.ya * (0.5f * GetScale().y);
    return cVector(p.x, p.y + 0.1f, p.z, 0.0f);
}

// The tag slides half a square's depth along its own z axis, from the starting position to here.
cVector cVNGameSceneTile::GetTagFinalPosition(const cMatrix& tag) const {
    return TileVector(GetTagStartingPosition(tag) + tag.za * (0.5f * GetScale().z), 0.0f);
}

cVector cVNGameSceneTile::GetTransferTagFinalPosition(const cMatrix& tag) const {
    const cRenderFrameWork* frame = cRenderFrameWork::GetMe();
    // An aspect of 16:9, about 1.78, uses the wide camera; 4:3, about 1.33, uses the other.
    const bool wide = frame != nullptr && frame->GetDisplayAspect() > 1.5f;
    const Hybrid* camera = gHybridManager.GetpHybridFromEntityName(wide ? "Diagonal" : "Diagonal43", 0);
    if (camera == nullptr) {
        return TileVector(tag.wa, 0.0f);  // no overhead camera in the level: the tag stays on its square
    }
    const cVector towards = camera->mPosition.wa - tag.wa;
    const float length = towards.Length();
    // A camera exactly at the tag gives no direction; the zero vector then leaves the tag in place
    // and avoids a division by zero.
    const cVector unit = length > 0.0f ? towards / length : cVector(0.0f, 0.0f, 0.0f);
    return TileVector(tag.wa + unit * 4.5f, 0.0f);
}

// The resting place of the rim: the top of the square, moved back by 2% of its depth, with the
// board's rim offset applied in that frame.
cMatrix cVNGameSceneTile::RimTargetMatrix() const {
    cMatrix r = GetTopOfTileMatrix();
    const cVector back = r.za * (0.02f * GetScale().z);
    r.wa = cVector(r.wa.x - back.x, r.wa.y - back.y, r.wa.z - back.z, 1.0f);
    return BoardOffset(&cHybridVNBoard::VantRimOffset) * r;
}

// ---- Tags ----

void cVNGameSceneTile::SwitchTag(std::uint32_t tagGuid, cHybridVNToken* owner) {
    // The old model is remembered before it is overwritten, because the removal sound is chosen by
    // its owner.
    mTag.lastTagGuid = mTag.tagGuid;
    mTag.tagGuid = tagGuid;
    mTag.validGuid = true;
    mTag.pTag = owner;
    mTag.lastTime = TileNow();
    // Depends on the order of the state enum: from a state before PLACED the new tag starts at
    // once, while PLACED and the states after it go through removal first.
    if (mTag.state < PLACED) {
        mTag.state = STARTPLACING;
        CreateTag();
        if (mTag.pTagMesh != nullptr) {
            // The tag is teleported to its start while still hidden, so it does not show up
            // elsewhere or glide in from an old position.
            DrawTag(GetTagStartingPosition(GetTagMatrix()), true);
            mTag.pTagMesh->Mesh.SetHidden(false);
        }
    } else {
        mTag.state = STARTREMOVING;  // the old tag comes off first
    }
}

// Starts the slide off the square with no successor: validGuid false makes UpdateTag end in EMPTY.
// Without a mesh there is nothing to animate, so the state is EMPTY at once and no sound plays.
void cVNGameSceneTile::RemoveTag() {
    mTag.lastTagGuid = mTag.tagGuid;
    mTag.tagGuid = kTagRemoved;
    mTag.validGuid = false;
    mTag.lastTime = TileNow();
    mTag.state = mTag.pTagMesh != nullptr ? STARTREMOVING : EMPTY;
}

// Gives back the current mesh and takes another from the pool for tagGuid. It can end with no
// mesh, for want of an owner, a pool mesh or a valid resource. The state machine runs on
// regardless, so callers test pTagMesh.
void cVNGameSceneTile::CreateTag() {
    DestroyTag();
    if (mTag.pTag == nullptr) {
        return;
    }
    cInstanceMesh* mesh = GetAvailableInstanceMesh();
    if (mesh == nullptr) {
        return;  // every pool mesh is in use: no tag is shown
    }
    char name[64];
    std::snprintf(name, sizeof name, "PlayerOwnershipTag_%d", static_cast<int>(sTagInstance++));
    ResourceIdentifier id{};
    id.m_Data[0] = mTag.tagGuid;
    mesh->Mesh.SetResource(id, name, eUNATTACHED);
    if (!mesh->Mesh.IsValid()) {
        return;
    }
    // Stays hidden until the caller has put it at its starting position.
    mesh->Mesh.SetHidden(true);
    mesh->Mesh.SetLightingType(0);
    mesh->pOwnershipTagWriter = SCUBI::WriterCreate(nullptr, name, "ICON", "U32", TileNow(), 4, 0, 0);
    mTag.pTagMesh = mesh;
}

void cVNGameSceneTile::DestroyTag() {
    cHybridVNToken::DestroyMesh(mTag.pTagMesh);
    mTag.pTagMesh = nullptr;
}

// Replaces only the position and keeps the tag's orientation. Teleport is for a tag that has just
// been made, the plain frame for the steps of a slide.
void cVNGameSceneTile::DrawTag(const cVector& position, bool teleport) {
    if (mTag.pTagMesh == nullptr) {
        return;
    }
    cMatrix m = GetTagMatrix();
    m.wa = TileVector(position, 1.0f);
    if (teleport) {
        mTag.pTagMesh->Mesh.SetWorldFrameForTeleport(m);
    } else {
        mTag.pTagMesh->Mesh.SetWorldFrame(m);
    }
}

void cVNGameSceneTile::UpdateTag() {
    // Progress of the current slide from 0 to 1. With an animTime of 0.4, for example, 0.1 s after
    // lastTime gives 0.25. The clamp stops a late update from overshooting the end.
    const float t = std::clamp(SecondsSince(mTag.lastTime) / mTag.animTime, 0.0f, 1.0f);
    switch (mTag.state) {
        case STARTPLACING:
            // No sound when the same model is put down again. The seat is checked because the
            // sound tables are indexed by it and PlayerOfTag returns -1 for an unknown model.
            if (mTag.tagGuid != mTag.lastTagGuid) {
                const std::int32_t player = PlayerOfTag(mTag.tagGuid);
                if (player >= 0 && player < 4) {
                    PlayTileSound(&Sounds::SFX::Tags::g_Out[player], false);
                }
            }
            // The start state exists only to play the sound once; the slide's first frame is drawn
            // in the same update.
            mTag.state = PLACING;
            [[fallthrough]];
        case PLACING: {
            cPlayerCorners::EnableUpcount();
            const cMatrix tag = GetTagMatrix();
            const cVector start = GetTagStartingPosition(tag);
            const cVector end = GetTagFinalPosition(tag);
            DrawTag(start + (end - start) * t, false);
            if (t >= 1.0f) {
                cPlayerCorners::SetCurrentPlayerHighlightIndex(-1);
                cPlayerCorners::EnableDowncount();
                mTag.state = PLACED;
            }
            break;
        }
        case STARTREMOVING:
            // The marker kTagRemoved means no owner came before, so there is nobody to sound for.
            if (mTag.lastTagGuid != kTagRemoved && mTag.lastTagGuid != mTag.tagGuid) {
                const std::int32_t player = PlayerOfTag(mTag.lastTagGuid);
                if (player >= 0 && player < 4) {
                    PlayTileSound(&Sounds::SFX::Tags::g_In[player], false);
                }
            }
            mTag.state = REMOVING;
            [[fallthrough]];
        case REMOVING: {
            cPlayerCorners::EnableDowncount();
            const cMatrix tag = GetTagMatrix();
            const cVector start = GetTagStartingPosition(tag);
            const cVector end = GetTagFinalPosition(tag);
            // The placing slide run backwards, between the same two points.
            DrawTag(end + (start - end) * t, false);
            if (t < 1.0f) {
                break;
            }
            // A valid model means SwitchTag asked for a new tag, which can go on now that the old
            // one is off. Otherwise RemoveTag was called and the square ends up empty.
            if (mTag.validGuid) {
                // The clock starts again for the new tag; with the old start, its slide would
                // already be complete.
                mTag.lastTime = TileNow();
                mTag.state = STARTPLACING;
                CreateTag();
                if (mTag.pTagMesh != nullptr) {
                    DrawTag(start, true);
                    mTag.pTagMesh->Mesh.SetHidden(false);
                }
            } else {
                cPlayerCorners::SetCurrentPlayerHighlightIndex(-1);
                cPlayerCorners::EnableUpcount();
                DestroyTag();
                mTag.state = EMPTY;
            }
            break;
        }
        case EMPTY:
        case PLACED:
            break;
    }
}

// Shows a second tag held up towards the overhead camera. It has its own mesh and no animation, so
// it does not touch the ownership tag's state.
void cVNGameSceneTile::SwitchTransferTag(std::uint32_t tagGuid) {
    // The earlier tag goes first, so that its pool mesh is free before another is asked for.
    RemoveTransferTag();
    cInstanceMesh* mesh = GetAvailableInstanceMesh();
    char name[64];
    std::snprintf(name, sizeof name, "PlayerOwnershipTransferTag_%d", static_cast<int>(sTransferInstance++));
    if (mesh == nullptr) {
        return;
    }
    ResourceIdentifier id{};
    id.m_Data[0] = tagGuid;
    mesh->Mesh.SetResource(id, name, eUNATTACHED);
    if (!mesh->Mesh.IsValid()) {
        return;
    }
    mesh->Mesh.SetHidden(false);
    mesh->Mesh.SetLightingType(0);
    mesh->pOwnershipTagWriter = SCUBI::WriterCreate(nullptr, name, "ICON", "U32", TileNow(), 4, 0, 0);
    mTag.pTransferTagMesh = mesh;

    // Every transfer tag shares the orientation of square 1's tag, so that they read alike.
    cMatrix square1;
    // The identity serves if the board has no square 1.
    square1.BuildIdentity();
    if (const cVNGameSceneTile* first = gVnGameSceneBoard.GetSceneTile(1)) {
        square1 = first->NormalisedWorld();
    }
    cMatrix m = BoardOffset(&cHybridVNBoard::TagOffset) * square1;
    // Orientation comes from square 1 but position from this square, so the tag still hovers over
    // the right place.
    m.wa = TileVector(GetTransferTagFinalPosition(GetTagMatrix()), 1.0f);
    mesh->Mesh.SetWorldFrameForTeleport(m);
}

void cVNGameSceneTile::RemoveTransferTag() {
    cHybridVNToken::DestroyMesh(mTag.pTransferTagMesh);
    mTag.pTransferTagMesh = nullptr;
}

// ---- Rim ----

void cVNGameSceneTile::TurnRimOn() {
    // Starts the drop. The resting place is worked out once here and kept, so a square that moves
    // during the animation is not followed. minVelocity is the speed at or below which a rim
    // reaching its rest stops bouncing.
    mVantRim.state = VantRim::TURNING_ON;
    if (mVantRim.mesh != nullptr) {
        mVantRim.mesh->SetHidden(false);
    }
    mVantRim.targetPosition = RimTargetMatrix();
    const cVector& t = mVantRim.targetPosition.wa;
    mVantRim.currentPosition = cVector(t.x, t.y + kRimDrop, t.z, 1.0f);
    mVantRim.velocity = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mVantRim.minVelocity = 10.0f;
}

void cVNGameSceneTile::TurnRimOff() {
    // Tested before the state changes, since only a rim that had come to rest makes the breaking
    // sound.
    if (mVantRim.state == VantRim::ON && ShouldPlayGoldRimSFX()) {
        PlayTileSound(&Sounds::SFX::Vantor::g_VantorBroken, false);
    }
    // Position and target are left alone, so the rim shrinks away from wherever it is, even in the
    // middle of its fall.
    mVantRim.state = VantRim::TURNING_OFF;
    mVantRim.velocity = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mVantRim.currentScale = 1.0f;
    mVantRim.currentRot = 0.0f;
}

// A set's rims move together, so only the set's first property sounds and the effect is not
// multiplied. Squares other than sites sound for themselves; a site without a set stays silent.
bool cVNGameSceneTile::ShouldPlayGoldRimSFX() const {
    if (!(mType == PROPERTY && mPropertyType == SITE)) {
        return true;
    }
    const cVNPropertyTile* property = RulesProperty();
    return property != nullptr && property->m_pVantor != nullptr && property->m_pVantor->m_ppaProperties[0] == property;
}

void cVNGameSceneTile::UpdateRim() {
    VantRim& rim = mVantRim;
    const float dt = KRELL::Clocks::Dispatcher::GetSimRate();
    if (rim.state == VantRim::TURNING_ON) {
        // Moves with the speed of the previous step; gravity is added afterwards, so the first
        // step after TurnRimOn does not move the rim.
        rim.currentPosition = TileVector(rim.currentPosition + rim.velocity * dt, 1.0f);
        const float target = rim.targetPosition.wa.y;
        if (rim.currentPosition.y > target) {
            rim.velocity.y -= kRimGravity * dt;
        } else if (rim.velocity.Length() <= rim.minVelocity) {
            rim.state = VantRim::ON;
            rim.currentPosition = TileVector(rim.targetPosition.wa, 1.0f);
        } else {
            if (ShouldPlayGoldRimSFX()) {
                PlayTileSound(&Sounds::SFX::Vantor::g_GoldRim, false);
            }
            // A bounce keeps a tenth of the speed. A fall of 20 under a gravity of 20 arrives at
            // about 28 and rises at about 2.8. That is under minVelocity, so the next time the rim
            // is at or below its target it comes to rest.
            rim.velocity = rim.velocity * -0.1f;
            // Deliberate: the height taken as target minus current, as the bounce always was.
            rim.currentPosition.y = target - rim.currentPosition.y;
        }
        // Axes from the target, position from the animation: the rim does not turn while it falls.
        cMatrix m = rim.targetPosition;
        m.wa = rim.currentPosition;
        if (rim.mesh != nullptr) {
            rim.mesh->SetWorldFrame(m);
        }
    } else if (rim.state == VantRim::TURNING_OFF) {
        rim.currentPosition = TileVector(rim.currentPosition + rim.velocity * dt, 1.0f);
        // From scale 1 at 0.5 per unit of dt the rim is gone after 2 units; by then it has turned
        // by 1.6 radians and sunk by about 1.
        rim.currentScale -= 0.5f * dt;
        rim.currentRot += 0.8f * dt;
        rim.velocity.y -= 0.5f * dt;
        if (rim.currentScale <= 0.0f) {
            rim.currentScale = 0.0f;
            if (rim.mesh != nullptr) {
                rim.mesh->SetHidden(true);
            }
            rim.state = VantRim::OFF;
            // Leaves before a matrix of scale zero is built.
            return;
        }
        cMatrix scale;
        scale.BuildScale(rim.currentScale);
        cMatrix turn;
        turn.BuildRotateY(rim.currentRot);
        // Scale and turn come before the target's frame, so the rim shrinks and spins about its
        // own centre. The position is then replaced by the sinking one.
        cMatrix m = scale * turn * rim.targetPosition;
        m.wa = rim.currentPosition;
        if (rim.mesh != nullptr) {
            rim.mesh->SetWorldFrame(m);
        }
    }
}

// ---- Buildings ----

std::int32_t cVNGameSceneTile::CountBuildings() const {
    // Counts in the unit of the rules' condition: a house is 1 and a hotel is the lock level. With
    // a lock level of 5, one hotel gives 5. UpdateBuildings relies on this to compare the two
    // directly.
    const cVNPropertyTile* property = RulesProperty();
    const std::int32_t hotel = property != nullptr ? property->m_LockLevel : cVNPropertyTile::kMaxLevel;
    std::int32_t count = 0;
    for (const Building& slot : mpBuildings) {
        if (slot.Stands()) {
            count += slot.type == Building::HOTEL ? hotel : 1;
        }
    }
    return count;
}

// Returns a slot to unused and releases its model. Position and times keep their old values, which
// does no harm because IDLE slots are skipped by the timers and by placement.
void cVNGameSceneTile::Emptied(Building& slot) {
    slot.Release();
    slot.type = Building::NONE;
    slot.state = Building::IDLE;
    slot.pAudioEvent = nullptr;
}

// Makes one step towards the condition: a single house added or removed, or a change to or from a
// hotel. Only the sign of delta matters for houses, so from 0 to 3 takes three calls, which the
// loop in UpdateBuildings makes.
void cVNGameSceneTile::AddRemoveBuildings(std::int32_t delta) {
    cVNPropertyTile* property = mType == PROPERTY ? RulesProperty() : nullptr;
    if (property == nullptr || delta == 0) {
        return;
    }
    const std::int32_t lock = property->m_LockLevel;
    const std::int32_t counted = CountBuildings();
    const cTime now = TileNow();
    if (delta > 0 && property->m_PropertyCondition < lock) {
        for (Building& slot : mpBuildings) {
            if (slot.type != Building::NONE) {
                continue;
            }
            slot.type = Building::HOUSE;
            slot.state = Building::CREATING;
            slot.lastTime = now;
            // Placed after the slot is marked CREATING, so that it is counted in the row, and
            // before the effect, which needs its position. Houses already standing move over as
            // well.
            PlaceBuildings();
            TriggerEffect(sHouseFormed, slot.position);
            PlayTileSound(&Sounds::SFX::Properties::g_HouseFX, true);
            // Measured from lastTime. The model appears and the fireworks sound once this much has
            // passed.
            slot.nextEventTime = kBuildDelay;
            slot.pAudioEvent = &Sounds::SFX::Properties::g_HouseFireworks;
            return;
        }
        // All slots are taken. The count stays the same, which ends the caller's loop.
        return;
    }
    if (delta > 0 && property->m_PropertyCondition == lock) {
        // The hotel replaces the houses at once; as the only building left it takes the middle of
        // the row.
        for (Building& slot : mpBuildings) {
            Emptied(slot);
        }
        Building& hotel = mpBuildings[0];
        hotel.type = Building::HOTEL;
        hotel.state = Building::CREATING;
        hotel.lastTime = now;
        PlaceBuildings();
        TriggerEffect(sHotelFormed, hotel.position);
        PlayTileSound(&Sounds::SFX::Properties::g_HotelFX, true);
        hotel.nextEventTime = kBuildDelay;
        hotel.pAudioEvent = &Sounds::SFX::Properties::g_HotelFireworks;
        return;
    }
    // The condition lies beyond the lock level, and no arrangement of slots stands for that.
    if (delta > 0) {
        return;
    }
    if (counted == lock) {
        Building* hotel = nullptr;
        for (Building& slot : mpBuildings) {
            // Keeps the first hotel and clears the other slots, so they are free for the houses
            // that follow it.
            if (hotel == nullptr && slot.type == Building::HOTEL) {
                hotel = &slot;
            } else {
                Emptied(slot);
            }
        }
        // Houses alone made up the count. They have all been cleared by now, and the caller's loop
        // builds up again from zero.
        if (hotel == nullptr) {
            return;
        }
        hotel->state = Building::DESTROYING;
        hotel->lastTime = now;
        if (mEarthQuake) {
            TriggerEffect(sEarthQuake, hotel->position);
            hotel->nextEventTime = kEarthQuakeDelay;
            // One earthquake takes one building. With the flag cleared, further removals in the
            // same update follow the ordinary path.
            mEarthQuake = false;
        } else {
            TriggerEffect(sHotelDestroyed, hotel->position);
            hotel->nextEventTime = 0.0f;
        }
        // What remains after the hotel: 5 counted and a delta of -1 leave four houses; a delta of
        // -5 leaves none.
        std::int32_t houses = counted + delta;
        for (Building& slot : mpBuildings) {
            if (houses <= 0) {
                break;
            }
            if (&slot != hotel) {
                slot.type = Building::HOUSE;
                // SPAWNING houses count towards the condition at once but get a model and a place
                // only when the hotel has gone. Without that the loop would go on adding
                // buildings.
                slot.state = Building::SPAWNING;
                slot.lastTime = now;
                --houses;
            }
        }
        return;
    }
    // From the last slot down, so the house added last goes first. Houses already on their way out
    // are passed over.
    for (std::int32_t i = kNumBuildingSlots - 1; i >= 0; --i) {
        Building& slot = mpBuildings[static_cast<std::size_t>(i)];
        if (slot.type != Building::HOUSE || slot.state == Building::DESTROYING) {
            continue;
        }
        // This house is still waiting for its hotel to go and has nothing on show, so it
        // disappears without an effect or a delay.
        if (slot.state == Building::SPAWNING) {
            Emptied(slot);
            return;
        }
        slot.state = Building::DESTROYING;
        slot.lastTime = now;
        if (mEarthQuake) {
            TriggerEffect(sEarthQuake, slot.position);
            slot.nextEventTime = kEarthQuakeDelay;
            slot.pAudioEvent = &Sounds::SFX::ZevaderizOdive::g_EarthquakeExplode;
            mEarthQuake = false;
        } else {
            TriggerEffect(sHouseDestroyed, slot.position);
            // A delay of 0 makes it due in this very update, since the timers run after the count
            // has been settled.
            slot.nextEventTime = 0.0f;
        }
        return;
    }
}

// Settles the number of buildings first, then runs the slots' timers, then places what stands. In
// this order a sale takes effect in the update that notices it, and new models get their matrix
// before the update ends.
void cVNGameSceneTile::UpdateBuildings(const cTime& /*time*/) {
    const cVNPropertyTile* property = mType == PROPERTY ? RulesProperty() : nullptr;
    if (property == nullptr) {
        return;
    }
    // A condition the slots cannot show (beyond the lock level) would never be reached: stop once a
    // change moves nothing.
    for (std::int32_t counted = CountBuildings(); counted != property->m_PropertyCondition;) {
        AddRemoveBuildings(property->m_PropertyCondition - counted);
        const std::int32_t now = CountBuildings();
        if (now == counted) {
            break;
        }
        counted = now;
    }
    for (Building& slot : mpBuildings) {
        const bool due = SecondsSince(slot.lastTime) >= slot.nextEventTime;
        if (slot.state == Building::CREATING && due) {
            // The slot becomes CREATED even if no model could be made; otherwise it would try
            // again on each update.
            CreateProp(&slot, slot.type == Building::HOTEL ? "Vantor_Hotel" : "Vantor_House");
            slot.state = Building::CREATED;
        } else if (slot.state == Building::DESTROYING && due) {
            const bool hotel = slot.type == Building::HOTEL;
            // Emptied clears the sound along with the slot, so it is saved and put back to be
            // played below.
            const BrimboAudio::AudioEventDefinition* sound = slot.pAudioEvent;
            Emptied(slot);
            slot.pAudioEvent = sound;
            // With the hotel out of the way, the houses waiting behind it appear together.
            if (hotel) {
                for (Building& house : mpBuildings) {
                    if (house.state == Building::SPAWNING) {
                        CreateProp(&house, "Vantor_House");
                        house.state = Building::CREATED;
                    }
                }
            }
        } else {
            // No change in this slot, so a sound that is still pending must wait.
            continue;
        }
        if (slot.pAudioEvent != nullptr) {
            PlayTileSound(slot.pAudioEvent, true);
            slot.pAudioEvent = nullptr;
        }
    }
    PlaceBuildings();
}

// Spreads the buildings under construction or finished over the row meant for their number.
// Waiting and disappearing ones are left out, so a building on its way out keeps its last position
// while the others close up.
void cVNGameSceneTile::PlaceBuildings() {
    std::int32_t n = 0;
    for (const Building& slot : mpBuildings) {
        if (slot.state == Building::CREATING || slot.state == Building::CREATED) {
            ++n;
        }
    }
    // Also protects the table lookup below, which would otherwise use row -1.
    if (n == 0) {
        return;
    }
    const BuildingRow& row = kBuildingIdxs[std::min(n, 5) - 1];
    const cMatrix world = NormalisedWorld();
    const cVector scale = GetScale();
    const cMatrix base = BoardOffset(&cHybridVNBoard::HouseHotelOffset);
    std::int32_t k = row.count - 1;
    for (Building& slot : mpBuildings) {
        if (slot.state != Building::CREATING && slot.state != Building::CREATED) {
            continue;
        }
        // More buildings than the row has places: the remaining ones keep the position they had.
        if (k < 0) {
            break;
        }
        const cVector& offset = kBuildingOffsets[row.offsets[k--]];
        cMatrix local = base;
        // Offsets are in half squares, and the world matrix has lost its scale, so the size is
        // applied here. On a square 2 wide, an offset of 0.75 is 0.75 * 0.5 * 2 = 0.75 world
        // units.
        local.wa = cVector(base.wa.x + offset.x * 0.5f * scale.x, base.wa.y + offset.y * 0.5f * scale.y,
                           base.wa.z + offset.z * 0.5f * scale.z, 1.0f);
        const cMatrix m = local * world;
        slot.position = TileVector(m.wa, 1.0f);
        // There is no writer until the model is made; the position is still needed before that,
        // for the effects.
        if (slot.pWriter != nullptr) {
            SCUBI::WriterUpdate(slot.pWriter, &m, TileNow());
        }
    }
}

// Copies the look of a template entity in the level: its model's asset is used for a new model
// that this slot owns. The template itself is not changed.
void cVNGameSceneTile::CreateProp(Prop* prop, const char* entityName) {
    if (prop == nullptr) {
        return;
    }
    // Whatever the slot held is released first, or its model and writer would be lost when the
    // pointers are replaced.
    prop->Release();
    Hybrid* entity = gHybridManager.GetpHybridFromEntityName(entityName, 0);
    auto* render = entity != nullptr
                       ? static_cast<PluginRender*>(gHybridManager.GetpPlugin(entity, PluginRender::kEnum))
                       : nullptr;
    const cModelInstance* model =
        render != nullptr ? cModelPropManager::GetModelInstance(render->mDynamicMesh.Prop()) : nullptr;
    if (model == nullptr) {
        return;  // no template, no render plug-in or no model: the prop stays empty
    }
    char name[96];
    // The model and its writer are joined by this name, so it must differ for each building; the
    // running number sees to that.
    std::snprintf(name, sizeof name, "GameSceneTile_%s_%d_%d", entityName, static_cast<int>(mIndex),
                  static_cast<int>(sPropInstance++));
    const std::uint32_t asset = model->mAssetName;
    prop->pModel = cModelPropManager::mSingleton.Create(&asset, eUNATTACHED);
    if (prop->pModel == nullptr) {
        return;
    }
    cModelPropManager::SetLocator(prop->pModel, name, "Locator", TileNow());
    cModelPropManager::SetLightingType(prop->pModel, 2);
    cModelPropManager::SetShadowType(prop->pModel, 7);
    cModelPropManager::SetEnableCulling(prop->pModel, false);
    // Publishes under the name given to SetLocator above, which is how the matrix written by
    // PlaceBuildings moves the model.
    prop->pWriter = SCUBI::WriterCreate(nullptr, name, "Locator", "cMatrix", TileNow(), sizeof(cMatrix), 0, 0);
}

// ---- Tokens ----

void cVNGameSceneTile::AddToken(cVNGameSceneToken* token, bool teleport, bool inJail) {
    if (token == nullptr) {
        return;
    }
    // A piece has a single link, mpNext, so it must leave its old square's list before it can join
    // this one.
    if (token->mpCurrentTile != nullptr && token->mpCurrentTile != this) {
        token->mpCurrentTile->RemoveToken(token);
    }
    // A piece already here is left as it is: adding it twice would make the list circular.
    for (const cVNGameSceneToken* t = mpHeadToken; t != nullptr; t = t->mpNext) {
        if (t == token) {
            return;
        }
    }
    // Done before linking, while the last entry in the list is still another piece.
    FindClearTargetPosition(token, inJail);
    if (teleport) {
        token->mCurrentPosition = token->mTargetPosition;
        token->mTotalDistanceToTarget = 0.0f;
        token->mCurrDistanceToTarget = 0.0f;
        token->mDirection = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        // The goal moves along with the piece, so no walk towards an earlier target goes on.
        token->mTargetTile = static_cast<std::uint32_t>(mIndex);
    } else {
        // Sets up a hop from where the piece is now. From (0, 0, 0) to (3, 0, 4) the length is 5
        // and the direction (0.6, 0, 0.8). A hop of no length gets a zero direction instead of a
        // division by zero.
        const cVector hop = token->mTargetPosition - token->mCurrentPosition;
        const float length = hop.Length();
        token->mTotalDistanceToTarget = length;
        token->mCurrDistanceToTarget = length;
        token->mDirection = length > 0.0f ? hop / length : cVector(0.0f, 0.0f, 0.0f);
    }
    // Pieces join at the end, so the link is cleared first to close the list.
    token->mpNext = nullptr;
    if (mpHeadToken == nullptr) {
        mpHeadToken = token;
    } else {
        cVNGameSceneToken* last = mpHeadToken;
        while (last->mpNext != nullptr) {
            last = last->mpNext;
        }
        last->mpNext = token;
    }
    token->mCurrentTile = static_cast<std::uint32_t>(mIndex);
    token->mpCurrentTile = this;
    ++muNumTokens;
}

// Walks the links and not the pieces, so the head needs no case of its own. A piece that is not on
// this square changes nothing. mpCurrentTile is left for the caller to set.
void cVNGameSceneTile::RemoveToken(cVNGameSceneToken* token) {
    for (cVNGameSceneToken** link = &mpHeadToken; *link != nullptr; link = &(*link)->mpNext) {
        if (*link == token) {
            *link = token->mpNext;
            token->mpNext = nullptr;
            if (muNumTokens > 0) {
                --muNumTokens;
            }
            return;
        }
    }
}

void cVNGameSceneTile::FindClearTargetPosition(cVNGameSceneToken* token, bool inJail) {
    if (mpHeadToken != nullptr && mpHeadToken != token) {
        const cVNGameSceneToken* last = mpHeadToken;
        while (last->mpNext != nullptr) {
            last = last->mpNext;
        }
        // Deliberate: the next sub-index wraps when it reaches 1, so every piece takes slot 0.
        std::uint32_t sub = last->mTileSubIndex + 1;
        if (sub >= 1) {
            sub = 0;
        }
        token->mTileSubIndex = sub;
    }
    // Two parts add up: the place for the kind of square or sub-index and, below, the place of the
    // player's seat.
    cVector offset = GetTokenOffset(token, IsCornerTile());
    if (!gVnGameSceneBoard.IsQVEdition()) {
        const std::int32_t player = gVnGameSceneBoard.GetPlayerIDFromToken(token);
        // A piece without a seat from 0 to 3 keeps the plain offset.
        if (player >= 0 && player < 4) {
            // The jail square has two tables, so that prisoners and visitors stand apart; inJail
            // has no effect on other squares.
            const cVector* table = mIndex != kTileJailSquare ? kInsideBoardPlayerOffsets.data()
                                   : inJail                  ? kInJailPlayerOffsets.data()
                                                             : kOutJailPlayerOffsets.data();
            offset = offset + table[player];
        }
    }
    const cVector turned = GetWorldMatrix().ApplyAxes(offset);
    const cVector at = GetPosition();
    // Offsets are in half squares and run against the axes in x and z. With identity axes at the
    // origin, an offset of -0.27 in z puts the piece at z 0.135.
    token->mTargetPosition = cVector(at.x - 0.5f * turned.x, at.y + 0.5f * turned.y, at.z - 0.5f * turned.z, 1.0f);
}

// Inside the board only the kind of square matters. Elsewhere the sub-index chooses the place; one
// outside the seven entries, or a null piece, uses entry 0.
cVector cVNGameSceneTile::GetTokenOffset(const cVNGameSceneToken* token, bool corner) const {
    if (token != nullptr && token->mInsideBoard) {
        return kInsideBoardOffsets[corner ? 1 : 0];
    }
    const std::uint32_t sub = token != nullptr && token->mTileSubIndex < 7 ? token->mTileSubIndex : 0;
    return kSubOffsets[sub];
}

// The same places as for a piece inside the board, available without a piece.
cVector cVNGameSceneTile::GetMrVantOffset(bool corner) const {
    return kInsideBoardOffsets[corner ? 1 : 0];
}

// ---- Mortgage marker ----

void cVNGameSceneTile::Render(const sRenderScene& scene) {
    // Tests the scene's own type first, so most of the work is skipped for squares that cannot be
    // mortgaged, and ensures that view 0 exists before it is read below.
    if (mType != PROPERTY || scene.mViewCount == 0 || gVantor.m_State == Vantor::GAME_OVER) {
        return;
    }
    const cVNPropertyTile* property = RulesProperty();
    if (property == nullptr || !property->m_Mortgaged) {
        return;
    }
    sFlatQuad3D quad;
    // Board offset, then square, then the first view. The world matrix keeps its scale here,
    // unlike for tags and buildings, so the corners are in units of the square's size.
    quad.matrix = BoardOffset(&cHybridVNBoard::MortgageOffset) * GetWorldMatrix() * scene.mViews[0].mRenderMat;
    quad.colour = kMortgageColour;
    quad.material = mMortgageTag.material;
    // The kind comes from the rules' side and not from the scene's copy.
    const bool site = property->m_PropertyType == ePT_Site;
    const float x = site ? 0.52f : 0.5f;
    const float back = site ? -0.53f : -0.5f;
    // The height of 0.52 lies just above the top face at 0.5. The corners go round the edge in
    // order, front pair first.
    quad.corners[0] = cVector(-x, 0.52f, 0.45f, 1.0f);
    quad.corners[1] = cVector(x, 0.52f, 0.45f, 1.0f);
    quad.corners[2] = cVector(x, 0.52f, back, 1.0f);
    quad.corners[3] = cVector(-x, 0.52f, back, 1.0f);
    // With no draw hook installed the marker is not drawn.
    if (gpDrawFlatQuad3D != nullptr) {
        gpDrawFlatQuad3D(quad);
    }
}
