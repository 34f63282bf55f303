/*
 * Carries a playing piece over the board as a chain of one-square hops, each drawn as an arc from
 * a distance that Update counts down to 0. Move only arms the state; Update then calls StartHop
 * whenever that distance is 0, until the current square is the target. Placing and hopping both
 * register the piece with a scene square, whose frame BuildWorldMatrix joins with the current
 * position to place the mesh. Init must run first, and Deinit leaves the square before it lets go
 * of the mesh and the token.
 */
#include "game/scene/tokens/game_scene_token.h"

#include <algorithm>

#include "audio/game/audio_interface.h"
#include "framework/clocks/clocks.h"
#include "game/rules/sound_pieces.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/entities/board_entities.h"
#include "game/scene/tiles/game_scene_tile.h"

namespace {

constexpr std::int32_t kTokenSquares = 40;
constexpr std::uint32_t kTokenJailSquare = 10;
constexpr float kQuarterTurn = 1.5707964f;

// The hop's horizontal share and height along its progress.
constexpr float kCurveX[4] = {0.0f, 0.42f, 0.88f, 1.0f};
constexpr float kCurveY[4] = {0.0f, 1.13f, 1.527f, 0.0f};

float Bezier(const float (&c)[4], float t) {
    const float u = 1.0f - t;
    return u * u * u * c[0] + 3.0f * u * u * t * c[1] + 3.0f * u * t * t * c[2] + t * t * t * c[3];
}

cTime TokenNow() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

}  // namespace

void cVNGameSceneToken::Init(cHybridVNToken* token) {
    mpToken = token;
    mpNext = nullptr;
    mpCurrentTile = nullptr;
    mMovingToTile = false;
    mpInstanceMesh = token != nullptr ? token->CreateCounterMesh() : nullptr;
    if (mpInstanceMesh != nullptr) {
        // A new piece stays hidden until AddToTile or StartHop puts it on a square.
        mpInstanceMesh->Mesh.SetHidden(true);
    }
    mMoveEffect.Init();
    mMoveEffect.SetPef(token != nullptr ? token->mMoveEffectGuid : 0);
}

void cVNGameSceneToken::Deinit() {
    RemoveFromTile();
    cHybridVNToken::DestroyMesh(mpInstanceMesh);
    mpInstanceMesh = nullptr;
    mMoveEffect.DeInit();
    mMoveEffect.EffectDestroy();
    mMovingToTile = false;
    mpToken = nullptr;
}

void cVNGameSceneToken::SwitchOff() {
    if (mpInstanceMesh != nullptr) {
        mpInstanceMesh->Mesh.SetHidden(true);
    }
}

bool cVNGameSceneToken::IsSpecialOutJail(std::uint32_t square) const {
    const std::int32_t player = gVnGameSceneBoard.GetPlayerIDFromToken(this);
    return square == kTokenJailSquare && (player == 2 || player == 3);
}

void cVNGameSceneToken::AddToTile(cVNGameSceneTile* tile, bool teleport, bool inJail) {
    // Set before UpdateWorldMatrix below, because BuildWorldMatrix reads the flag to choose the
    // piece's facing.
    mbSpecialOutJail = !inJail && tile != nullptr && IsSpecialOutJail(static_cast<std::uint32_t>(tile->GetIndex()));
    RemoveFromTile();
    if (tile == nullptr) {
        return;
    }
    mpCurrentTile = tile;
    tile->AddToken(this, teleport, inJail);
    mbTeleport = teleport;
    if (teleport) {
        mCurrDistanceToTarget = 0.0f;
    }
    mPosition = UpdateWorldMatrix();
    if (mpInstanceMesh != nullptr) {
        mpInstanceMesh->Mesh.SetHidden(false);
    }
}

void cVNGameSceneToken::RemoveFromTile() {
    if (mpCurrentTile != nullptr) {
        mpCurrentTile->RemoveToken(this);
    }
    mpCurrentTile = nullptr;
}

void cVNGameSceneToken::Move(std::int32_t tile, bool backwards) {
    mMoveSpeed = kMoveSpeed;
    mbBackwards = backwards;
    // The target must lie in 0 to 39: hops wrap within that range and the move ends only on an
    // exact match.
    mTargetTile = static_cast<std::uint32_t>(tile);
    mTilesMoved = 0;
    mTotalDistanceToTarget = 0.0f;
    mCurrDistanceToTarget = 0.0f;
    mDirection = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mMovingToTile = true;
    mbTeleport = false;
    mbSpecialOutJail = false;
    MoveEffectOff();
    MoveEffectOn();
}

void cVNGameSceneToken::MoveEffectOn() {
    mMoveEffect.SetFlags(mMoveEffect.GetFlags() | cPyraInstance::kFlagSwitchOn);
    // A live effect is reused; without a definition there is nothing to instantiate.
    if (mMoveEffect.mpEff == nullptr && mMoveEffect.mpDef != nullptr) {
        mMoveEffect.EffectInstantiate();
    }
    cPyraFX::TriggerUpdate(mMoveEffect.mpTrigger, 1, TokenNow());
}

void cVNGameSceneToken::MoveEffectOff() {
    mMoveEffect.SetFlags(mMoveEffect.GetFlags() & ~cPyraInstance::kFlagSwitchOn);
    cPyraFX::TriggerUpdate(mMoveEffect.mpTrigger, 0, TokenNow());
}

void cVNGameSceneToken::Landed() const {
    if (!mbTeleport) {
        gAudioInterface.PlaySFX(Sounds::SFX::Pieces::PieceMove(static_cast<std::int32_t>(GetTokenIndex())), false);
    }
}

void cVNGameSceneToken::StartHop() {
    // Taken before the count goes up: the first hop leaves a resting place and is silent, while
    // later ones sound the landing on the square just reached. Update sounds the last landing.
    const bool landing = mTilesMoved > 0;
    RemoveFromTile();
    // Adding 40 before taking 1 keeps the unsigned value from dropping below zero: 0 backwards
    // gives 39, and 39 forwards gives 0.
    mCurrentTile =
        mbBackwards ? (mCurrentTile + kTokenSquares - 1) % kTokenSquares : (mCurrentTile + 1) % kTokenSquares;
    ++mTilesMoved;
    mbSpecialOutJail = IsSpecialOutJail(mCurrentTile);
    cVNGameSceneTile* tile = gVnGameSceneBoard.GetSceneTile(static_cast<std::int32_t>(mCurrentTile));
    mpCurrentTile = tile;
    if (tile != nullptr) {
        tile->AddToken(this, false, false);
    }
    mbTeleport = false;
    mPosition = UpdateWorldMatrix();
    if (mpInstanceMesh != nullptr) {
        mpInstanceMesh->Mesh.SetHidden(false);
    }
    if (landing) {
        Landed();
    }
}

void cVNGameSceneToken::Update(const cTime& time) {
    if (!mMovingToTile) {
        return;
    }
    // Arrival is seen one Update after the distance reached 0, so the piece is first drawn at
    // rest. A move to the square it already stands on ends here at once, with its sound.
    if (mCurrentTile == mTargetTile && mCurrDistanceToTarget == 0.0f) {
        mTilesMoved = 0;
        mMovingToTile = false;
        MoveEffectOff();
        Landed();
    } else {
        if (mTilesMoved == 0) {
            // Stamped only before the first hop, so the elapsed time covers the whole move and
            // later hops run faster.
            mLastMoveTime = TokenNow();
        }
        if (mTilesMoved == 0 || mCurrDistanceToTarget == 0.0f) {
            StartHop();
        }
        if (mpCurrentTile == nullptr) {
            return;  // no square to hop to
        }
        const float elapsedMs = static_cast<float>((TokenNow() - mLastMoveTime).mTicks) / 3.0f;
        // The step is taken once per Update. It stays at 0.4 for the first 667 ms, then grows,
        // reaching 0.9 at 1500 ms.
        const float step = std::clamp(mMoveSpeed * elapsedMs, kMinStep, kMaxStep);
        mCurrDistanceToTarget = std::max(mCurrDistanceToTarget - step, 0.0f);
        // A zero total counts as a finished hop, which avoids dividing by it.
        const float t = mTotalDistanceToTarget > 0.0f ? 1.0f - mCurrDistanceToTarget / mTotalDistanceToTarget : 1.0f;
        // The curve scales the remaining distance, not the total. Halfway through a hop the curve
        // gives 0.61, so the piece is 0.39 * 0.5, or about 19% of the hop, short of the target and
        // about 1.49 high.
        const float along = (1.0f - Bezier(kCurveX, t)) * mCurrDistanceToTarget;
        mCurrentPosition = cVector(mTargetPosition.x - mDirection.x * along, kHopHeight * Bezier(kCurveY, t),
                                   mTargetPosition.z - mDirection.z * along, 1.0f);
    }
    if (mpToken == nullptr) {
        return;
    }
    mPosition = UpdateWorldMatrix();
    cMatrix at = mPosition;
    at.wa = cVector(at.wa.x + mpToken->mMoveEffectOffset.x, at.wa.y + mpToken->mMoveEffectOffset.y,
                    at.wa.z + mpToken->mMoveEffectOffset.z, 1.0f);
    if (mMoveEffect.mpLocator != nullptr) {
        mMoveEffect.mpLocator->Update(at, time);
    }
    cPyraFX::ScalerUpdate(mMoveEffect.mpScaler, mpToken->mMoveEffectBlend, time);
    mMoveEffect.Update(time);
}

bool cVNGameSceneToken::BuildWorldMatrix(cMatrix& out) const {
    if (mpInstanceMesh == nullptr || mpCurrentTile == nullptr) {
        return false;
    }
    out = mpCurrentTile->GetWorldMatrix();
    if (!gVnGameSceneBoard.IsQVEdition() && !mbSpecialOutJail) {
        cMatrix turn;
        turn.BuildRotateY(kQuarterTurn);
        out = out * turn;
    }
    out.wa = cVector(mCurrentPosition.x, mCurrentPosition.y, mCurrentPosition.z, 1.0f);
    out.Normalise();
    // Raises the piece along the square's own up axis by half the tile's y scale; a scale of 2
    // lifts it by 1.
    const cVector up = out.ya * (0.5f * mpCurrentTile->GetScale().y);
    out.wa = cVector(out.wa.x + up.x, out.wa.y + up.y, out.wa.z + up.z, 1.0f);
    return true;
}

cMatrix cVNGameSceneToken::UpdateWorldMatrix() {
    // Without a mesh or a square the last stored matrix comes back unchanged. Callers store the
    // result in mPosition themselves.
    cMatrix m = mPosition;
    if (BuildWorldMatrix(m)) {
        mpInstanceMesh->Mesh.SetWorldFrame(m);
    }
    return m;
}

void cVNGameSceneToken::SetYPos(float y) {
    mCurrentPosition.y = y;
    cMatrix m;
    if (BuildWorldMatrix(m)) {
        mpInstanceMesh->Mesh.SetWorldFrame(m);
    }
}

std::uint32_t cVNGameSceneToken::GetTokenIndex() const {
    return mpToken != nullptr ? mpToken->mPlayerTagIndex : 0;
}
