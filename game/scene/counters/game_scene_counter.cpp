/*
 * Drops a counter onto a square in two parts, a plinth and then the piece that stands on it. Place
 * creates both meshes, works out where they start and end, and either puts them down at once or
 * sets a spawn time. Update then moves the parts through CounterFall until they rest, and reports
 * each landing to the end-game scene or the podium. While both parts fall, mState holds two flags
 * together. Release stops the effect and destroys the meshes, and Place calls it first, so a
 * counter can be placed again.
 */
#include "game/scene/counters/game_scene_counter.h"

#include <algorithm>

#include "audio/game/audio_interface.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "frontend/screens/hud/end_game_scene_services.h"
#include "frontend/screens/hud/podium.h"
#include "game/rules/sound_pieces.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/entities/board_entities.h"

namespace {

constexpr float kCounterQuarterTurn = 1.5707964f;

// Spawn times are taken from this clock, so the time passed to Update must come from the same one.
cTime CounterClock() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

cVector RaisedBy(const cVector& p, float dy) {
    return cVector(p.x, p.y + dy, p.z, 1.0f);
}

// One step of a falling part. True on the step it comes to rest.
struct CounterFall {
    // The references point at the counter's own members. The struct is rebuilt on each update, yet
    // position, velocity and the sound flag carry over.
    cVector& position;
    cVector& velocity;
    float restY;
    float minVelocity;
    bool& playedSound;
    const BrimboAudio::AudioEventDefinition* bounceSound;

    void Move(float dt) const {
        position =
            cVector(position.x + velocity.x * dt, position.y + velocity.y * dt, position.z + velocity.z * dt, 1.0f);
    }
    bool Settle(float dt) const {
        // Height is tested before speed: a part starts its drop with no velocity, and would
        // otherwise count as settled on its first step.
        if (position.y > restY) {
            velocity.y -= cVNGameSceneCounter::kGravity * dt;
            return false;
        }
        if (velocity.Length() <= minVelocity) {
            return true;
        }
        // The flag limits the sound to the first bounce of a drop.
        if (!playedSound) {
            playedSound = true;
            gAudioInterface.PlaySFX(bounceSound, false);
        }
        velocity = velocity * cVNGameSceneCounter::kBounce;
        // Deliberate: the new height is the rest height less the old one, not a mirror about the rest.
        position.y = restY - position.y;
        return false;
    }
};

}  // namespace

// Forgets the meshes without destroying them, so a counter that still holds some needs Release
// instead.
void cVNGameSceneCounter::Init() {
    mState = NONE;
    mpMesh = nullptr;
    mpPlinthMesh = nullptr;
    mpSpawnTile = nullptr;
    mpPlayerTag = nullptr;
    mPlayerIndex = -1;
}

// Can be called repeatedly: once the state is NONE, the teardown is skipped.
void cVNGameSceneCounter::Release() {
    if (mState != NONE) {
        if (mpSpawnTile != nullptr) {
            // The effect is found by square and player, so it is stopped before either is cleared.
            gVnGameSceneBoard.StopPlacingEffect(mpSpawnTile->GetIndex(), mPlayerIndex);
        }
        // Each mesh is destroyed through the class that created it, the token for the piece and
        // the player for the plinth.
        cHybridVNToken::DestroyMesh(mpMesh);
        cHybridVNPlayer::DestroyMesh(mpPlinthMesh);
        mpMesh = nullptr;
        mpPlinthMesh = nullptr;
        mpSpawnTile = nullptr;
        mState = NONE;
    }
    mPlayerIndex = -1;
}

void cVNGameSceneCounter::Deinit() {
    Release();
}

cMatrix cVNGameSceneCounter::GetPositionForTile(std::int32_t tile, bool lRotate) {
    const cVNGameSceneTile* square = gVnGameSceneBoard.GetSceneTile(tile);
    // A square that does not exist gives the identity, which places the part at the origin.
    if (square == nullptr) {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }
    cMatrix m = square->GetWorldMatrix();
    // Normalised first, so that the lift below is measured along an up axis free of the square's
    // scale.
    m.Normalise();
    if (lRotate) {
        cMatrix turn;
        turn.BuildRotateY(kCounterQuarterTurn);
        // The turn is meant for the axes alone; the position is saved and put back because the
        // product would change it too.
        const cVector at = m.wa;
        m = turn * m;
        m.wa = at;
    }
    // Half the square's height scale along its up axis: a scale of 0.5 lifts the point by 0.25.
    const cVector up = m.ya * (0.5f * square->GetScale().y);
    m.wa = cVector(m.wa.x + up.x, m.wa.y + up.y, m.wa.z + up.z, 1.0f);
    return m;
}

void cVNGameSceneCounter::Place(cVNGameSceneTile* lpTile, cHybridVNPlayer* lpPlayer, cHybridVNToken* lpPlayerTag,
                                bool lAnimate, float lCreationTime, bool lEffectOn) {
    // Runs before the arguments are checked, so a call with a null argument still clears the old
    // counter and leaves the state at NONE.
    Release();
    if (lpTile == nullptr || lpPlayer == nullptr || lpPlayerTag == nullptr) {
        return;
    }
    mpMesh = lpPlayerTag->CreateCounterMesh();
    mpPlinthMesh = lpPlayer->CreatePlinthMesh();
    mpPlayerTag = lpPlayerTag;
    mpSpawnTile = lpTile;

    const std::int32_t index = lpTile->GetIndex();
    mTargetPosition = GetPositionForTile(index, true);
    mTargetPlynthPosition = GetPositionForTile(index, false);
    // The plinth rests at a fixed world height, which replaces the one derived from the square.
    mTargetPlynthPosition.wa.y = kPlinthHeight;

    mVelocity = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mPlynthVelocity = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    mMinVelocity = kMinVelocity;
    if (lAnimate) {
        mState = SPAWNING;
        mSourcePosition = RaisedBy(mTargetPosition.wa, kDropHeight);
        mSourcePlynthPosition = RaisedBy(mTargetPlynthPosition.wa, kDropHeight);
        cTime spawn = CounterClock();
        // Seconds become clock ticks: a creation time of 0.5 adds half of kTicksPerSecond.
        spawn.mTicks += static_cast<decltype(spawn.mTicks)>(lCreationTime * static_cast<float>(cTime::kTicksPerSecond));
        mSpawnTime = spawn;
    } else {
        mState = PLACED;
        mSourcePosition = mTargetPosition.wa;
        mSourcePlynthPosition = mTargetPlynthPosition.wa;
    }
    mCurrentPosition = mSourcePosition;
    mCurrentPlynthPosition = mSourcePlynthPosition;
    if (mpMesh != nullptr) {
        cMatrix m = mTargetPosition;
        m.wa = mCurrentPosition;
        mpMesh->Mesh.SetWorldFrameForTeleport(m);
        // An animated part stays hidden at its raised start until Update begins its fall.
        mpMesh->Mesh.SetHidden(lAnimate);
    }
    if (mpPlinthMesh != nullptr) {
        cMatrix m = mTargetPlynthPosition;
        m.wa = mCurrentPlynthPosition;
        mpPlinthMesh->Mesh.SetWorldFrameForTeleport(m);
        mpPlinthMesh->Mesh.SetHidden(lAnimate);
    }
    // Set after Release, which resets it to -1, and before the effect, which is started for this
    // player.
    mPlayerIndex = static_cast<std::int32_t>(lpPlayer->mPlayerIndex);
    if (lEffectOn) {
        gVnGameSceneBoard.TriggerPlacingEffect(index, mPlayerIndex);
    }
}

void cVNGameSceneCounter::DrawPlinth() const {
    if (mpPlinthMesh != nullptr) {
        cMatrix m = mTargetPlynthPosition;
        // The simulated height can dip below the rest height during a bounce. Clamping the drawn
        // height alone hides this without disturbing the motion: with a rest at 1.0, a simulated
        // 0.9 is drawn at 1.0.
        m.wa = cVector(mCurrentPlynthPosition.x, std::max(mCurrentPlynthPosition.y, mTargetPlynthPosition.wa.y),
                       mCurrentPlynthPosition.z, 1.0f);
        mpPlinthMesh->Mesh.SetWorldFrame(m);
    }
}

void cVNGameSceneCounter::DrawPiece() const {
    if (mpMesh != nullptr) {
        cMatrix m = mTargetPosition;
        // As for the plinth, but the floor lies kPieceLift above the height at which the simulated
        // fall ends.
        m.wa = cVector(mCurrentPosition.x, std::max(mCurrentPosition.y, mTargetPosition.wa.y + kPieceLift),
                       mCurrentPosition.z, 1.0f);
        mpMesh->Mesh.SetWorldFrame(m);
    }
}

void cVNGameSceneCounter::Update(const cTime& time) {
    if (mState == NONE) {
        return;
    }
    const float dt = KRELL::Clocks::Dispatcher::GetSimRate();
    if (mState == SPAWNING && time.mTicks > mSpawnTime.mTicks) {
        if (mpPlinthMesh != nullptr) {
            mpPlinthMesh->Mesh.SetHidden(false);
        }
        m_PlayedPlinthSFX = false;
        m_PlayedPieceSFX = false;
        // The new state is picked up by the test below, so the plinth takes its first step in this
        // same update.
        mState = PLACINGPLINTH;
    }
    // Tested as a flag, because PLACING is added while the plinth is still moving.
    if ((mState & PLACINGPLINTH) != 0) {
        const CounterFall plinth{mCurrentPlynthPosition, mPlynthVelocity,   mTargetPlynthPosition.wa.y,
                                 mMinVelocity,           m_PlayedPlinthSFX, &Sounds::SFX::Pieces::g_IndicatorDown};
        plinth.Move(dt);
        const float drop = mSourcePlynthPosition.y - mTargetPlynthPosition.wa.y;
        // The piece sets off once the plinth has covered more than the fraction kPieceStart of its
        // drop. The first test keeps later steps from sending the piece back to its start.
        if ((mState & PLACING) == 0 && mSourcePlynthPosition.y - mCurrentPlynthPosition.y > kPieceStart * drop) {
            mState |= PLACING;
            mCurrentPosition = mSourcePosition;
            mVelocity = cVector(0.0f, 0.0f, 0.0f, 0.0f);
            mMinVelocity = kMinVelocity;
            if (mpMesh != nullptr) {
                mpMesh->Mesh.SetHidden(false);
            }
        }
        if (plinth.Settle(dt)) {
            // Assigned rather than added, which removes the plinth's flag and leaves the piece to
            // fall alone.
            mState = PLACING;
            mCurrentPlynthPosition = mTargetPlynthPosition.wa;
            if (iEndGameSceneServices* scene = Service<iEndGameSceneServices>::Get()) {
                scene->PlacingCounterCallBack(mPlayerIndex);
            }
        }
        DrawPlinth();
    }
    // Not an else branch: a piece released above moves in this update as well.
    if ((mState & PLACING) != 0) {
        const CounterFall piece{
            mCurrentPosition,
            mVelocity,
            mTargetPosition.wa.y,
            mMinVelocity,
            m_PlayedPieceSFX,
            Sounds::SFX::Pieces::PieceDown(mpPlayerTag != nullptr ? static_cast<std::int32_t>(mpPlayerTag->mPlayerTagIndex) : 0)};
        piece.Move(dt);
        if (piece.Settle(dt)) {
            mState = PLACED;
            // Snapped to the exact target, so nothing of the last bounce remains in the position.
            mCurrentPosition = mTargetPosition.wa;
            cFePodium::CounterPlacedCallback();
            if (mpSpawnTile != nullptr) {
                gVnGameSceneBoard.StopPlacingEffect(mpSpawnTile->GetIndex(), mPlayerIndex);
            }
        }
        // Drawn after the settling step, so the update that ends the fall also shows the final
        // position.
        DrawPiece();
    }
}
