/*
 * Turns the board's level data into entities and makes them available to the game. The attribute
 * tables near the end map numbered attributes to seed fields, the HybridInfo objects register each
 * type, and each Init copies its seed into the entity; most then pass themselves to the installed
 * iBoardEntityHooks. cBoardEntityLists keeps tiles by index and chains tokens and players through
 * their own mpNext, owning none of them. Tokens and players also lend out mesh entries, which must
 * come back through DestroyMesh to release the model and any tag writer.
 */
#include "game/scene/entities/board_entities.h"

#include "entities/hybrid_system/start_up_types.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "entities/hybrid_system/hybrid_registry.h"
#include "foundation/maths/rand_table.h"
#include "framework/clocks/clocks.h"
#include "platform/os/os_report.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/render_types.h"
#include "render/framework/scubi/scubi.h"

namespace {

// Seeds hold floats as raw bits: 0x3F800000 must become 1.0, where an ordinary conversion would
// give 1065353216.
float AsFloat(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// The fourth word is dropped and w is set to 0.
cVector AsVector(const std::uint32_t (&words)[4]) {
    return cVector(AsFloat(words[0]), AsFloat(words[1]), AsFloat(words[2]), 0.0f);
}

// Null when no hooks are installed; an Init that finds none still succeeds, but its entity is not
// announced.
iBoardEntityHooks* Hooks() {
    return Service<iBoardEntityHooks>::Get();
}

// Passing a null pointer to %s is undefined, hence the placeholder.
const char* NameOf(const Hybrid* hybrid) {
    return hybrid->mpEntityName != nullptr ? hybrid->mpEntityName : "(unnamed)";
}

// A seed's index within [0, count), or a refusal naming the entity and the value.
bool InRange(const Hybrid* hybrid, const char* what, std::uint32_t value, std::int32_t count) {
    // The comparison is unsigned, so one test also catches negative values: with a count of 4, 3
    // passes while 4 and 0xFFFFFFFF fail, the latter reported as -1.
    if (value < static_cast<std::uint32_t>(count)) {
        return true;
    }
    OSReport("%s: %s %d outside 0-%d, entity refused\n", NameOf(hybrid), what, static_cast<std::int32_t>(value),
             count - 1);
    return false;
}

cTime MeshNow() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

// Gives the mesh the model; false (the entry stays free) when no model object could be made.
bool SetModel(DynamicMesh& mesh, std::uint32_t guid, const char* name) {
    // Only the first word carries the guid; the braces zero the rest, so no stray stack data gets
    // into the identifier.
    ResourceIdentifier id{};
    id.m_Data[0] = guid;
    mesh.SetResource(id, name, eUNATTACHED);
    return mesh.IsValid();
}

// Shared by both kinds of mesh entry. The entry itself is not deleted; it only loses its model and
// its writer, and a null entry is accepted.
template <class Mesh>
void GiveBack(Mesh* mesh) {
    if (mesh == nullptr) {
        return;
    }
    mesh->Mesh.RemoveResource();
    if (mesh->pOwnershipTagWriter != nullptr) {
        SCUBI::WriterDestroy(mesh->pOwnershipTagWriter, MeshNow());
        // Cleared so that giving the entry back again cannot destroy the same writer twice.
        mesh->pOwnershipTagWriter = nullptr;
    }
}

}  // namespace

// Borrows a free entry and gives it the token's counter model, returning null when no entry is
// free or the model cannot be made. Init must have run, as it supplies the guid and the name.
cInstanceMesh* cHybridVNToken::CreateCounterMesh() {
    cInstanceMesh* mesh = GetAvailableInstanceMesh();
    if (mesh == nullptr) {
        return nullptr;
    }
    char name[96];
    // The running number keeps names apart: tag name "Car" at number 3 gives "PTC_Car_3". It
    // advances even if the model then fails.
    std::snprintf(name, sizeof name, "PTC_%s_%d", mpPlayerTagName != nullptr ? mpPlayerTagName : "",
                  static_cast<int>(mCounterMeshInstanceNum++));
    if (!SetModel(mesh->Mesh, mCounterMeshGuid, name)) {
        return nullptr;
    }
    // The counter starts hidden and 1000 units below the origin, so the caller has to both place
    // it and unhide it.
    cMatrix below;
    below.BuildTranslation(cVector(0.0f, -1000.0f, 0.0f, 0.0f));
    mesh->Mesh.SetWorldFrame(below);
    mesh->Mesh.SetHidden(true);
    mesh->Mesh.SetLightingType(2);
    mesh->Mesh.SetShadowType(7);
    // Counters have no tag channel; a null writer tells GiveBack there is nothing to destroy.
    mesh->pOwnershipTagWriter = nullptr;
    return mesh;
}

// Unlike a counter, this tag is visible as soon as it is made, and it is not positioned here. The
// model comes from the caller's guid, not from the token's seed.
cInstanceMesh* cHybridVNToken::CreateOwnershipTransferTag(std::uint32_t tagGuid) {
    cInstanceMesh* mesh = GetAvailableInstanceMesh();
    if (mesh == nullptr) {
        return nullptr;
    }
    char name[64];
    std::snprintf(name, sizeof name, "PlayerOwnershipTransferTag_%d", static_cast<int>(uCounterMeshInstanceNum++));
    if (!SetModel(mesh->Mesh, tagGuid, name)) {
        return nullptr;
    }
    mesh->Mesh.SetHidden(false);
    mesh->Mesh.SetLightingType(0);
    // The writer shares the mesh's name, so the running number also keeps the ICON channels of
    // different tags apart. The entry owns the writer until DestroyMesh.
    mesh->pOwnershipTagWriter = SCUBI::WriterCreate(nullptr, name, "ICON", "U32", MeshNow(), 4, 0, 0);
    return mesh;
}

void cHybridVNToken::DestroyMesh(cInstanceMesh* mesh) {
    GiveBack(mesh);
}

cPlinthMesh* cHybridVNPlayer::CreatePlinthMesh() {
    cPlinthMesh* mesh = GetAvailablePlinthMesh();
    if (mesh == nullptr) {
        return nullptr;
    }
    char name[64];
    // The 0 before the player index is literal: player 2 with number 5 gives
    // "wm_minitag_player02_5".
    std::snprintf(name, sizeof name, "wm_minitag_player0%d_%d", static_cast<int>(mPlayerIndex),
                  static_cast<int>(mPlinthMeshInstanceNum++));
    if (!SetModel(mesh->Mesh, mOwnershipPlinthGuid, name)) {
        return nullptr;
    }
    mesh->Mesh.SetHidden(false);
    mesh->Mesh.SetShadowReceive(true);
    mesh->pOwnershipTagWriter = nullptr;
    return mesh;
}

void cHybridVNPlayer::DestroyMesh(cPlinthMesh* mesh) {
    GiveBack(mesh);
}

bool cHybridVNTile::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const auto* s = static_cast<const cHybridSeedVNTile*>(seed);
    // A refused tile returns before its fields are copied or the hooks hear of it. The later Init
    // methods with an index follow the same order.
    if (!InRange(this, "tile index", s->mIndex, kNumTiles)) {
        return false;
    }
    mIndex = static_cast<std::int32_t>(s->mIndex);
    mType = static_cast<EVNTileTypes>(s->mType);
    mPropertyType = static_cast<EVNTilePropertyTypes>(s->mPropertyType);
    mValue = static_cast<std::int32_t>(s->mValue);
    // The cast turns the seed's default of 0xFFFFFFFF into -1, for the group as for the alternate
    // exit below.
    mGroup = static_cast<std::int32_t>(s->mGroup);
    mAlternateExit = static_cast<std::int32_t>(s->mAlternateExit);
    // Announced last, because a receiver such as cBoardEntityLists::AddTile files the tile by
    // mIndex, which must already be set.
    if (iBoardEntityHooks* hooks = Hooks()) {
        hooks->AddTile(this);
    }
    return true;
}

bool cHybridVNToken::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const auto* s = static_cast<const cHybridSeedVNToken*>(seed);
    if (!InRange(this, "token id", s->mIndex, kNumTokens)) {
        return false;
    }
    // Only the first word of a resource id is kept, matching SetModel, which puts it back as word
    // 0.
    mCounterMeshGuid = s->mCounterMesh[0];
    mMoveEffectGuid = s->mMoveEffect[0];
    mMoveEffectBlend = AsFloat(s->mMoveEffectBlend);
    mMoveEffectOffset = AsVector(s->mMoveEffectOffset);
    mPlayerTagIndex = s->mIndex;
    mOwnerShipTagIndex = s->mOwnerShipGroperIndex;
    // The pointer is kept, not the text, so the seed's strings must outlive the token:
    // CreateCounterMesh reads this name later.
    mpPlayerTagName = s->mpName;
    mpIconTextureName = s->mpIconTextureName;
    // Must come before the hook: AddPlayerToken links the token through mpNext, and clearing it
    // afterwards would cut off the rest of the list.
    mpNext = nullptr;
    if (iBoardEntityHooks* hooks = Hooks()) {
        hooks->AddPlayerToken(this);
    }
    return true;
}

bool cHybridVNPlayer::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const auto* s = static_cast<const cHybridSeedVNPlayer*>(seed);
    if (!InRange(this, "player", s->mIndex, kNumPlayers)) {
        return false;
    }
    mOwnershipTagGuid = s->mOwnershipTag[0];
    mOwnershipTransferTagGuid = s->mOwnershipTransferTag[0];
    mVantOwnershipTagGuid = s->mVantorOwnershipTag[0];
    mOwnershipPlinthGuid = s->mOwnershipPlinth[0];
    mPlayerIndex = s->mIndex;
    mpCursorTextureName = s->mpCursorTextureName;
    // Plinth names number from 0 again for each initialised player; the player index in the name
    // keeps players apart.
    mPlinthMeshInstanceNum = 0;
    mpNext = nullptr;
    if (iBoardEntityHooks* hooks = Hooks()) {
        hooks->AddPlayer(this);
    }
    return true;
}

// There is no index to check, so this Init never refuses the entity. It keeps just the first word
// of each model id.
bool cHybridVNGeneral::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const auto* s = static_cast<const cHybridSeedVNGeneral*>(seed);
    mVantRimUtilStationGuid = s->mUtilStationRim[0];
    mVantRimSiteGuid = s->mSiteRim[0];
    mPlinthGlowGuid = s->mPlinthGlow[0];
    if (iBoardEntityHooks* hooks = Hooks()) {
        hooks->SetGeneralRenderInfo(this);
    }
    return true;
}

bool cHybridVNBoard::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const auto* s = static_cast<const cHybridSeedVNBoard*>(seed);
    // Each offset is expanded once into a translation matrix, so users can combine it with a world
    // matrix directly.
    VantRimOffset.BuildTranslation(AsVector(s->mVantRimOffset));
    TagOffset.BuildTranslation(AsVector(s->mTagOffset));
    HouseHotelOffset.BuildTranslation(AsVector(s->mHouseHotelOffset));
    MortgageOffset.BuildTranslation(AsVector(s->mMortgageOffset));
    if (iBoardEntityHooks* hooks = Hooks()) {
        hooks->SetBoardHybrid(this);
    }
    return true;
}

// Only copies its settings: no hook is told about the camera, so its user has to find the entity
// another way.
bool cHybridVNFlyByCam::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const auto* s = static_cast<const cHybridSeedVNFlyByCam*>(seed);
    mOrbitTime = AsFloat(s->mOrbitTime);
    mOffset = AsVector(s->mOffset);
    mTarget = AsVector(s->mTarget);
    return true;
}

bool cHybridVNAnimatedEntity::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    const auto* s = static_cast<const cHybridSeedVNAnimatedEntity*>(seed);
    m_LoopAnimName = s->mpLoopAnimName;
    // Arms the scattered first start in SimUpdate.
    m_FirstRun = true;
    m_RandomiseAnimStart = s->mRandomiseAnimStart != 0;
    return true;
}

// Loops by restarting: whenever the current animation has finished, the named one is started
// again. The base update runs first, and a null or empty name leaves the animation plug-in alone.
void cHybridVNAnimatedEntity::SimUpdate(const cTime& time) {
    Hybrid::SimUpdate(time);
    if (m_LoopAnimName == nullptr || m_LoopAnimName[0] == '\0' || !m_pAnimate->IsAnimationComplete()) {
        return;
    }
    const std::int32_t id = m_pAnimate->GetAnimationIdFromNameNoAssert(m_LoopAnimName);
    // An unknown name is skipped without a report and looked up again on the next update.
    if (id == -1) {
        return;
    }
    float startFrame = 0.0f;
    if (m_FirstRun) {
        // Deliberate: the first start is spread over the loop whatever RandomiseAnimStart says, so that
        // copies of one scenery piece do not move in step.
        m_FirstRun = false;
        // A random value of 0.25 over an 80-frame loop starts at frame 20. Later restarts keep
        // startFrame at 0 and play the whole loop.
        startFrame = NextRand01() * static_cast<float>(m_pAnimate->GetNumFramesInAnimationById(id));
    }
    (void)m_pAnimate->StartAnimationFromFrame(id, startFrame);
}

void cHybridVNXKBoardCentre::SimUpdate(const cTime& time) {
    cMatrix camera;
    // With no camera function, or when it gives no matrix, the fade keeps its last level.
    if (gpBoardCameraMatrix != nullptr && gpBoardCameraMatrix(camera)) {
        cModelProp* model = mRender.mDynamicMesh.Prop();
        cModelPropManager::SetFadeEnable(model, true);
        // The fade follows the vertical part of the camera's za axis, with negative values held at
        // 0: 0.8 gives 0.8 and -0.3 gives 0. It is set before the base update, so that update
        // already sees the new level.
        cModelPropManager::SetFadeLevel(model, std::fmax(camera.za.y, 0.0f));
    }
    Hybrid::SimUpdate(time);
}

// Null and out-of-range tiles are ignored, and a second tile with the same index replaces the
// first.
void cBoardEntityLists::AddTile(cHybridVNTile* tile) {
    if (tile != nullptr && tile->mIndex >= 0 && tile->mIndex < cHybridVNTile::kNumTiles) {
        mpTiles[tile->mIndex] = tile;
    }
}

// Pushes onto the front, so of two tokens with the same id GetPlayerToken finds the later one. The
// link lives in the token itself, so add each token once: adding the head again would link it to
// itself and a search for a missing id would not end.
void cBoardEntityLists::AddPlayerToken(cHybridVNToken* token) {
    if (token != nullptr) {
        token->mpNext = mpPlayerTokens;
        mpPlayerTokens = token;
    }
}

// The same front insertion and the same add-once rule as for tokens.
void cBoardEntityLists::AddPlayer(cHybridVNPlayer* player) {
    if (player != nullptr) {
        player->mpNext = mpPlayers;
        mpPlayers = player;
    }
}

// Resets the lists to their freshly constructed state. The entities are not deleted and keep their
// old mpNext, which is overwritten when they are added again.
void cBoardEntityLists::Clear() {
    *this = cBoardEntityLists{};
}

// A negative index gives null, so an alternate exit left at its default of -1 can be passed in
// unchecked.
cHybridVNTile* cBoardEntityLists::GetTileHybrid(std::int32_t index) const {
    return index >= 0 && index < cHybridVNTile::kNumTiles ? mpTiles[index] : nullptr;
}

cHybridVNToken* cBoardEntityLists::GetPlayerToken(std::int32_t id) const {
    for (cHybridVNToken* t = mpPlayerTokens; t != nullptr; t = t->mpNext) {
        if (static_cast<std::int32_t>(t->mPlayerTagIndex) == id) {
            return t;
        }
    }
    return nullptr;
}

cHybridVNPlayer* cBoardEntityLists::GetPlayer(std::int32_t index) const {
    for (cHybridVNPlayer* p = mpPlayers; p != nullptr; p = p->mpNext) {
        if (static_cast<std::int32_t>(p->mPlayerIndex) == index) {
            return p;
        }
    }
    return nullptr;
}

namespace {

// The base seed is set up first, then the tile's own defaults. Group and alternate exit start as
// all ones because 0 is a usable index; Init reads them as -1.
void TileSeedInit(HybridSeed* seed) {
    HybridSeed_Init(seed);
    auto* s = static_cast<cHybridSeedVNTile*>(seed);
    s->mIndex = s->mType = s->mPropertyType = s->mValue = 0;
    s->mGroup = s->mAlternateExit = 0xFFFFFFFFu;
}

// Each row ties an attribute number and its label to the seed field it fills. AttrEnd closes the
// list, so new rows belong above it.
HybridAttributeEntry gTileTags[] = {
    AttrU32(0, "The Index Of The Tile", SeedOffset(&cHybridSeedVNTile::mIndex)),
    AttrU32(1, "The Type Of Tile", SeedOffset(&cHybridSeedVNTile::mType)),
    AttrU32(2, "The Type Of Property", SeedOffset(&cHybridSeedVNTile::mPropertyType)),
    AttrU32(3, "The Value Of The Tile", SeedOffset(&cHybridSeedVNTile::mValue)),
    AttrU32(4, "The Group Of The Tile", SeedOffset(&cHybridSeedVNTile::mGroup)),
    AttrU32(5, "The Alternate Exit Of The Tile", SeedOffset(&cHybridSeedVNTile::mAlternateExit)),
    AttrEnd(),
};
// MoveEffectBlend is a float stored through a 32-bit row; Init recovers it with AsFloat, so both
// sides must change together.
HybridAttributeEntry gTokenTags[] = {
    Attr16(0, "CounterMeshName", SeedOffset(&cHybridSeedVNToken::mCounterMesh)),
    Attr16(1, "TokenMoveEffect", SeedOffset(&cHybridSeedVNToken::mMoveEffect)),
    AttrU32(2, "MoveEffectBlend", SeedOffset(&cHybridSeedVNToken::mMoveEffectBlend)),
    Attr16(3, "MoveEffectOffset", SeedOffset(&cHybridSeedVNToken::mMoveEffectOffset)),
    AttrU32(4, "Index", SeedOffset(&cHybridSeedVNToken::mIndex)),
    AttrU32(5, "OwnerShipGroperIndex", SeedOffset(&cHybridSeedVNToken::mOwnerShipGroperIndex)),
    AttrString(6, "Name", SeedOffset(&cHybridSeedVNToken::mpName)),
    AttrString(7, "IconTextureName", SeedOffset(&cHybridSeedVNToken::mpIconTextureName)),
    AttrEnd(),
};
HybridAttributeEntry gPlayerTags[] = {
    Attr16(0, "OwnershipTagMeshName", SeedOffset(&cHybridSeedVNPlayer::mOwnershipTag)),
    Attr16(1, "OwnershipTransferTagMeshName", SeedOffset(&cHybridSeedVNPlayer::mOwnershipTransferTag)),
    Attr16(2, "VantorOwnershipTagMeshName", SeedOffset(&cHybridSeedVNPlayer::mVantorOwnershipTag)),
    Attr16(3, "OwnershipPlinthMeshName", SeedOffset(&cHybridSeedVNPlayer::mOwnershipPlinth)),
    AttrU32(4, "Index", SeedOffset(&cHybridSeedVNPlayer::mIndex)),
    AttrString(5, "CursorTextureName", SeedOffset(&cHybridSeedVNPlayer::mpCursorTextureName)),
    AttrEnd(),
};
HybridAttributeEntry gGeneralTags[] = {
    Attr16(0, "VantorUtilStationRimMeshName", SeedOffset(&cHybridSeedVNGeneral::mUtilStationRim)),
    Attr16(1, "VantorSiteRimMeshName", SeedOffset(&cHybridSeedVNGeneral::mSiteRim)),
    Attr16(2, "PlinthGlowMeshName", SeedOffset(&cHybridSeedVNGeneral::mPlinthGlow)),
    AttrEnd(),
};
// Each row fills a four-word field, 16 bytes, which is the array size AsVector insists on.
HybridAttributeEntry gBoardTags[] = {
    Attr16(0, "Vant Rim Offset", SeedOffset(&cHybridSeedVNBoard::mVantRimOffset)),
    Attr16(1, "Tag Offset", SeedOffset(&cHybridSeedVNBoard::mTagOffset)),
    Attr16(2, "House / Hotel Offset", SeedOffset(&cHybridSeedVNBoard::mHouseHotelOffset)),
    Attr16(3, "Mortgage Offset", SeedOffset(&cHybridSeedVNBoard::mMortgageOffset)),
    AttrEnd(),
};
HybridAttributeEntry gFlyByCamTags[] = {
    AttrU32(0, "OrbitTime", SeedOffset(&cHybridSeedVNFlyByCam::mOrbitTime)),
    Attr16(1, "Offset", SeedOffset(&cHybridSeedVNFlyByCam::mOffset)),
    Attr16(2, "Taregt", SeedOffset(&cHybridSeedVNFlyByCam::mTarget)),
    AttrEnd(),
};
// The first row fills mFlags in the base seed rather than a field of this type's own.
HybridAttributeEntry gAnimatedTags[] = {
    AttrU32(0, "FilterFlags", SeedOffset(&HybridSeed::mFlags)),
    AttrString(1, "LoopAnimName", SeedOffset(&cHybridSeedVNAnimatedEntity::mpLoopAnimName)),
    AttrU32(2, "RandomiseAnimStart", SeedOffset(&cHybridSeedVNAnimatedEntity::mRandomiseAnimStart)),
    AttrEnd(),
};
// The board centre has no attributes of its own, so it is registered with the plain HybridSeed
// size.
HybridAttributeEntry gCentreTags[] = {AttrEnd()};

HybridAttributeTable gTileTable(gTileTags);
HybridAttributeTable gTokenTable(gTokenTags);
HybridAttributeTable gPlayerTable(gPlayerTags);
HybridAttributeTable gGeneralTable(gGeneralTags);
HybridAttributeTable gBoardTable(gBoardTags);
HybridAttributeTable gFlyByCamTable(gFlyByCamTags);
HybridAttributeTable gAnimatedTable(gAnimatedTags);
HybridAttributeTable gCentreTable(gCentreTags);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gTileOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridVNTile, m_Region), PluginRegion::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gAnimatedOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridVNAnimatedEntity, m_RenderSkinned), PluginRenderSkinned::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridVNAnimatedEntity, m_AnimateStorage), kAnimatePluginEnum),
    HybridPluginOffset::End(),
};
// This is the mRender whose model SimUpdate fades.
HybridPluginOffset gCentreOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridVNXKBoardCentre, mRender), PluginRender::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
// This type and the four below embed no plug-ins, so their lists hold only the end mark.
HybridPluginOffset gTokenOffsets[] = {HybridPluginOffset::End()};
HybridPluginOffset gPlayerOffsets[] = {HybridPluginOffset::End()};
HybridPluginOffset gGeneralOffsets[] = {HybridPluginOffset::End()};
HybridPluginOffset gBoardOffsets[] = {HybridPluginOffset::End()};
HybridPluginOffset gFlyByCamOffsets[] = {HybridPluginOffset::End()};

// The sizes must name the same entity and seed types that Init works with: its static_cast would
// read past the end of a smaller seed. The tile alone supplies its own seed initialiser.
HybridInfo gTileInfo("HybridVNTile", &ConstructHybrid<cHybridVNTile>, gTileOffsets, &cHybridVNTile::mBaseID,
                     sizeof(cHybridVNTile), sizeof(cHybridSeedVNTile), &gTileTable, &TileSeedInit);
}  // namespace

// The static inside the function is built on the first call and reused after that, so whichever
// caller comes first registers the type and later calls get the same object.
HybridInfo& HybridVNTokenRegistration() {
    static HybridInfo info("HybridVNToken", &ConstructHybrid<cHybridVNToken>, gTokenOffsets, &cHybridVNToken::mBaseID,
                           sizeof(cHybridVNToken), sizeof(cHybridSeedVNToken), &gTokenTable, &HybridSeed_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridInfo& gTokenInfo = HybridVNTokenRegistration();
HybridInfo gPlayerInfo("HybridVNPlayer", &ConstructHybrid<cHybridVNPlayer>, gPlayerOffsets, &cHybridVNPlayer::mBaseID,
                       sizeof(cHybridVNPlayer), sizeof(cHybridSeedVNPlayer), &gPlayerTable, &HybridSeed_Init);
HybridInfo gGeneralInfo("HybridVNGeneral", &ConstructHybrid<cHybridVNGeneral>, gGeneralOffsets,
                        &cHybridVNGeneral::mBaseID, sizeof(cHybridVNGeneral), sizeof(cHybridSeedVNGeneral),
                        &gGeneralTable, &HybridSeed_Init);
HybridInfo gBoardInfo("HybridVNBoard", &ConstructHybrid<cHybridVNBoard>, gBoardOffsets, &cHybridVNBoard::mBaseID,
                      sizeof(cHybridVNBoard), sizeof(cHybridSeedVNBoard), &gBoardTable, &HybridSeed_Init);
HybridInfo gFlyByCamInfo("HybridVNFlyByCam", &ConstructHybrid<cHybridVNFlyByCam>, gFlyByCamOffsets,
                         &cHybridVNFlyByCam::mBaseID, sizeof(cHybridVNFlyByCam), sizeof(cHybridSeedVNFlyByCam),
                         &gFlyByCamTable, &HybridSeed_Init);
HybridInfo gAnimatedInfo("HybridVNAnimatedEntity", &ConstructHybrid<cHybridVNAnimatedEntity>, gAnimatedOffsets,
                         &cHybridVNAnimatedEntity::mBaseID, sizeof(cHybridVNAnimatedEntity),
                         sizeof(cHybridSeedVNAnimatedEntity), &gAnimatedTable, &HybridSeed_Init);
HybridInfo gCentreInfo("HybridVNXKBoardCentre", &ConstructHybrid<cHybridVNXKBoardCentre>, gCentreOffsets,
                       &cHybridVNXKBoardCentre::mBaseID, sizeof(cHybridVNXKBoardCentre), sizeof(HybridSeed),
                       &gCentreTable, &HybridSeed_Init);

}  // namespace
