// One quick-play counter slot of the board: the plinth in the holder's colour with the holder's piece on
// it, standing on one square for the round. A placed counter drops from above its square, the plinth first
// and the piece once the plinth is well on its way, each bouncing once before it rests; the deal-counters
// action hears when the plinth rests and the results podium when the piece does. The board holds forty,
// one per square.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"

class cHybridVNPlayer;
class cHybridVNToken;
struct cInstanceMesh;
struct cPlinthMesh;
class cVNGameSceneTile;

class cVNGameSceneCounter {
public:
    // PLACINGPLINTH and PLACING are bits: the piece starts falling while the plinth still does.
    enum State : std::int32_t { NONE = 0, SPAWNING = 1, PLACINGPLINTH = 4, PLACING = 8, PLACED = 16 };

    static constexpr float kDropHeight = 30.0f;
    static constexpr float kMinVelocity = 30.0f;  // an impact at or below this speed rests
    static constexpr float kGravity = 300.0f;     // units a second, each second
    static constexpr float kBounce = -0.12f;
    static constexpr float kPieceStart = 0.4f;  // share of the plinth's drop before the piece follows
    static constexpr float kPlinthHeight = 0.285f;
    static constexpr float kPieceLift = 0.1f;  // the piece is never drawn lower than this over its rest

    void Init();
    // Empties the slot: the placing effect stops and both meshes go back to their pools.
    void Deinit();
    // With lAnimate the counter drops lCreationTime seconds from now; without it stands at once. A pool
    // that has run dry leaves that mesh out.
    void Place(cVNGameSceneTile* lpTile, cHybridVNPlayer* lpPlayer, cHybridVNToken* lpPlayerTag, bool lAnimate,
               float lCreationTime, bool lEffectOn);
    void Update(const cTime& time);

    // The resting matrix on the square at that position: its world matrix normalised, turned a quarter
    // turn about its vertical for the piece, lifted by half the square's height.
    [[nodiscard]] static cMatrix GetPositionForTile(std::int32_t tile, bool lRotate);

    [[nodiscard]] bool InUse() const { return mState != NONE; }
    [[nodiscard]] std::int32_t GetPlayerIndex() const { return mPlayerIndex; }
    [[nodiscard]] const cMatrix& GetTargetPosition() const { return mTargetPosition; }

    std::int32_t mState = NONE;
    cInstanceMesh* mpMesh = nullptr;
    cPlinthMesh* mpPlinthMesh = nullptr;
    cVNGameSceneTile* mpSpawnTile = nullptr;
    cVector mCurrentPosition{0.0f, 0.0f, 0.0f, 1.0f};
    cVector mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    float mMinVelocity = kMinVelocity;
    cMatrix mTargetPosition{};
    cVector mSourcePosition{0.0f, 0.0f, 0.0f, 1.0f};
    cTime mSpawnTime{0};
    std::int32_t mPlayerIndex = -1;
    cHybridVNToken* mpPlayerTag = nullptr;
    cVector mCurrentPlynthPosition{0.0f, 0.0f, 0.0f, 1.0f};
    cMatrix mTargetPlynthPosition{};
    cVector mSourcePlynthPosition{0.0f, 0.0f, 0.0f, 1.0f};
    cVector mPlynthVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_PlayedPlinthSFX = false;
    bool m_PlayedPieceSFX = false;

private:
    void Release();
    void DrawPlinth() const;
    void DrawPiece() const;
};
