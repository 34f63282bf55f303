// The entity types a board level places: one per square, token type and player colour, the board and
// general entities, fly-by camera points, animated scenery and the board centre. Each registers with the
// hybrid registry under its level-data name and, in its Init, hooks itself into the board through the
// installed iBoardEntityHooks. Seeds naming a square, token or player outside the board's ranges are
// refused with a diagnostic and hook nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/behaviour/plugin_region.h"
#include "entities/plugins/plugin_animate_base.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "foundation/core/service.h"
#include "game/scene/entities/board_meshes.h"

enum EVNTileTypes : std::int32_t {
    PROPERTY = 0,
    ZIRURU = 1,
    ZEVADERIZODIVE = 2,
    FREE = 3,
    GOTO = 4,
    JAIL = 5,
    TAX = 6,
    GO = 7,
};
enum EVNTilePropertyTypes : std::int32_t { SITE = 0, UTILITY = 1, STATION = 2 };

struct alignas(16) cHybridSeedVNTile : HybridSeed {
    std::uint32_t mIndex, mType, mPropertyType, mValue, mGroup, mAlternateExit;
};
struct alignas(16) cHybridSeedVNToken : HybridSeed {
    std::uint32_t mCounterMesh[4];
    std::uint32_t mMoveEffect[4];
    std::uint32_t mMoveEffectBlend;  // float bits
    std::uint32_t mMoveEffectOffset[4];
    std::uint32_t mIndex;
    std::uint32_t mOwnerShipGroperIndex;
    const char* mpName;
    const char* mpIconTextureName;
};
struct alignas(16) cHybridSeedVNPlayer : HybridSeed {
    std::uint32_t mOwnershipTag[4];
    std::uint32_t mOwnershipTransferTag[4];
    std::uint32_t mVantorOwnershipTag[4];
    std::uint32_t mOwnershipPlinth[4];
    std::uint32_t mIndex;
    const char* mpCursorTextureName;
};
struct alignas(16) cHybridSeedVNGeneral : HybridSeed {
    std::uint32_t mUtilStationRim[4];
    std::uint32_t mSiteRim[4];
    std::uint32_t mPlinthGlow[4];
};
struct alignas(16) cHybridSeedVNBoard : HybridSeed {
    std::uint32_t mVantRimOffset[4];
    std::uint32_t mTagOffset[4];
    std::uint32_t mHouseHotelOffset[4];
    std::uint32_t mMortgageOffset[4];
};
struct alignas(16) cHybridSeedVNFlyByCam : HybridSeed {
    std::uint32_t mOrbitTime;  // float bits
    std::uint32_t mOffset[4];
    std::uint32_t mTarget[4];
};
struct alignas(16) cHybridSeedVNAnimatedEntity : HybridSeed {
    const char* mpLoopAnimName;
    std::uint32_t mRandomiseAnimStart;
};

class cHybridVNTile final : public Hybrid {
public:
    static constexpr std::int32_t kNumTiles = 40;
    static inline std::uint32_t mBaseID = 0;
    bool Init(HybridSeed* seed) override;

    std::int32_t mIndex = 0;
    EVNTileTypes mType = PROPERTY;
    EVNTilePropertyTypes mPropertyType = SITE;
    std::int32_t mValue = 0;
    std::int32_t mGroup = -1;
    std::int32_t mAlternateExit = -1;
    PluginRegion m_Region;
};

class cHybridVNToken final : public Hybrid {
public:
    static constexpr std::int32_t kNumTokens = 30;
    static inline std::uint32_t mBaseID = 0;
    static inline std::int32_t mCounterMeshInstanceNum = 0;  // counter pieces named so far
    static inline std::int32_t uCounterMeshInstanceNum = 0;  // transfer tags named so far
    bool Init(HybridSeed* seed) override;

    // A counter piece of this token's model, hidden below the board; null when the pool is used up.
    [[nodiscard]] cInstanceMesh* CreateCounterMesh();
    // A shown transfer tag of that model with its icon channel; null when the pool is used up.
    [[nodiscard]] static cInstanceMesh* CreateOwnershipTransferTag(std::uint32_t tagGuid);
    // Gives the mesh back to the pool; null is ignored.
    static void DestroyMesh(cInstanceMesh* mesh);

    cHybridVNToken* mpNext = nullptr;
    cVector mMoveEffectOffset{0.0f, 0.0f, 0.0f, 0.0f};
    float mMoveEffectBlend = 0.0f;
    std::uint32_t mOwnerShipTagIndex = 0;
    std::uint32_t mCounterMeshGuid = 0;
    std::uint32_t mMoveEffectGuid = 0;
    std::uint32_t mPlayerTagIndex = 0;  // the token id
    const char* mpPlayerTagName = nullptr;
    const char* mpIconTextureName = nullptr;
};

class cHybridVNPlayer final : public Hybrid {
public:
    static constexpr std::int32_t kNumPlayers = 4;
    static inline std::uint32_t mBaseID = 0;
    bool Init(HybridSeed* seed) override;

    // A shown plinth of this player's model; null when the pool is used up.
    [[nodiscard]] cPlinthMesh* CreatePlinthMesh();
    static void DestroyMesh(cPlinthMesh* mesh);

    cHybridVNPlayer* mpNext = nullptr;
    std::uint32_t mOwnershipTagGuid = 0;
    std::uint32_t mOwnershipTransferTagGuid = 0;
    std::uint32_t mVantOwnershipTagGuid = 0;
    std::uint32_t mOwnershipPlinthGuid = 0;
    std::uint32_t mPlayerIndex = 0;
    const char* mpCursorTextureName = nullptr;
    std::int32_t mPlinthMeshInstanceNum = 0;
};

class cHybridVNGeneral final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;
    bool Init(HybridSeed* seed) override;

    std::uint32_t mVantRimSiteGuid = 0;
    std::uint32_t mVantRimUtilStationGuid = 0;
    std::uint32_t mPlinthGlowGuid = 0;
};

class cHybridVNBoard final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;
    bool Init(HybridSeed* seed) override;

    cMatrix VantRimOffset;
    cMatrix TagOffset;
    cMatrix HouseHotelOffset;
    cMatrix MortgageOffset;
};

class cHybridVNFlyByCam final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;
    bool Init(HybridSeed* seed) override;

    float mOrbitTime = 0.0f;
    cVector mOffset{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mTarget{0.0f, 0.0f, 0.0f, 0.0f};
};

// Scenery that plays its loop animation over and over, the first time from a random frame. Its animate
// plug-in lives in m_AnimateStorage, made through the animate plug-in's slot (that library links above
// this one).
class cHybridVNAnimatedEntity final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;
    cHybridVNAnimatedEntity() : m_pAnimate(ConstructAnimatePlugin(m_AnimateStorage)) {}
    ~cHybridVNAnimatedEntity() override { m_pAnimate->~PluginAnimateBase(); }
    cHybridVNAnimatedEntity(const cHybridVNAnimatedEntity&) = delete;
    cHybridVNAnimatedEntity& operator=(const cHybridVNAnimatedEntity&) = delete;
    bool Init(HybridSeed* seed) override;
    void SimUpdate(const cTime& time) override;

    PluginRenderSkinned m_RenderSkinned;
    alignas(16) std::byte m_AnimateStorage[kAnimatePluginStorage];
    PluginAnimateBase* m_pAnimate;  // in m_AnimateStorage
    const char* m_LoopAnimName = nullptr;
    bool m_RandomiseAnimStart = false;
    bool m_FirstRun = false;
};

// The matrix of the board camera system's current camera (rows side, up, at, position): false, or no
// camera system installed, when there is none.
inline bool (*gpBoardCameraMatrix)(cMatrix& out) = nullptr;

// The board's centre piece fades out as the camera looks down on it.
class cHybridVNXKBoardCentre final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;
    // The fade level is the camera's at row's height, not below 0; without a camera it is left as it is.
    void SimUpdate(const cTime& time) override;

    PluginRender mRender;
};

// Where the board entities hook themselves in: the board module.
class iBoardEntityHooks {
public:
    virtual ~iBoardEntityHooks() = default;
    virtual void AddTile(cHybridVNTile* tile) = 0;
    virtual void AddPlayerToken(cHybridVNToken* token) = 0;
    virtual void AddPlayer(cHybridVNPlayer* player) = 0;
    virtual void SetGeneralRenderInfo(cHybridVNGeneral* general) = 0;
    virtual void SetBoardHybrid(cHybridVNBoard* board) = 0;
};

// The board's lists of its entities: the tile bound to each square, the token and player-marker
// entities (newest first), the general and board entities.
class cBoardEntityLists : public iBoardEntityHooks {
public:
    void AddTile(cHybridVNTile* tile) override;
    void AddPlayerToken(cHybridVNToken* token) override;
    void AddPlayer(cHybridVNPlayer* player) override;
    void SetGeneralRenderInfo(cHybridVNGeneral* general) override { mpGeneralRenderInfo = general; }
    void SetBoardHybrid(cHybridVNBoard* board) override { mpBoardHybrid = board; }
    void Clear();

    [[nodiscard]] cHybridVNTile* GetTileHybrid(std::int32_t index) const;
    // The token entity of that token id, the one that registered last when several share it.
    [[nodiscard]] cHybridVNToken* GetPlayerToken(std::int32_t id) const;
    [[nodiscard]] cHybridVNPlayer* GetPlayer(std::int32_t index) const;

    cHybridVNTile* mpTiles[cHybridVNTile::kNumTiles] = {};
    cHybridVNToken* mpPlayerTokens = nullptr;
    cHybridVNPlayer* mpPlayers = nullptr;
    cHybridVNGeneral* mpGeneralRenderInfo = nullptr;
    cHybridVNBoard* mpBoardHybrid = nullptr;
};
