/*
 * Throws a die into the physics world, reads the face it rests on, then places it by hand in front
 * of a camera. IsRolling tells when the die has come to rest; Zoom then stores the face up, and
 * Update carries the die to the selection state. From there Fly takes it to the side, where
 * ReduceValue counts it down, while FlyToPlayerCorner takes it to a player's corner. m_State
 * decides which value GetResult returns and which branch of Update writes the entity's world
 * matrix. m_RestoreMatrix and m_TargetRotationMatrix hold the start and end poses of a move, so
 * they must be set before Update runs in the state that uses them.
 */
#include "game/scene/dice/die.h"

#include <cmath>
#include <numbers>

#include "audio/game/audio_interface.h"
#include "foundation/maths/geometry.h"
#include "foundation/maths/quat.h"
#include "framework/clocks/clocks.h"
#include "framework/modules/render_scene.h"
#include "game/rules/random/random_channels.h"
#include "game/scene/board/game_scene_board.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Our die is one unit across: any nearer, dice in neighbouring slots, 200 screen points apart, cover each
// other.
constexpr float kZoomDepth = 9.0f;
// A pair's places in a corner are 90 points apart: at depth 12 a unit die is some 130 across and the two
// cross; at 24 each is some 80, the far side included, and a gap shows between them.
constexpr float kCornerDepth = 24.0f;
// Zoom slots run along the middle of the screen: slot 0 is at x = -300, slot 1 at -100, slot 2 at
// 100 and slot 3 at 300.
constexpr float kSlotX0 = -300.0f;
constexpr float kSlotStep = 200.0f;
constexpr float kRotateX = -250.0f;
// Compared with a squared distance, so the side flight ends about 1.41 units from its target. That
// is more than its one-unit step, so the die cannot step back and forth over the target.
constexpr float kArrival = 2.0f;
// In seconds, unlike kZoomDuration, which is in clock ticks.
constexpr float kValueRotation = 0.25f;
constexpr float kWideAspect = 1.7f;

struct ScreenPoint {
    float x, y;
};
// Indexed by player, then by the die's place in the pair. Positive y runs along the camera's up,
// so players 0 and 1 have the upper corners and 2 and 3 the lower.
constexpr ScreenPoint kCorner16x9[4][2] = {
    {{-420, 135}, {-330, 135}}, {{330, 135}, {420, 135}}, {{-420, -135}, {-330, -135}}, {{330, -135}, {420, -135}}};
// The same corners with each pair moved 100 points toward the centre, because the half width here
// is 480 points and not 640.
constexpr ScreenPoint kCorner4x3[4][2] = {
    {{-320, 135}, {-230, 135}}, {{230, 135}, {320, 135}}, {{-320, -135}, {-230, -135}}, {{230, -135}, {320, -135}}};

const BrimboAudio::AudioEventDefinition& kDiceUp2 = Sounds::SFX::Podium::g_DiceUp2;

// 16:9 (about 1.78) counts as wide; 16:10 (1.6) and 4:3 (about 1.33) do not. This picks both the
// corner table and the half width used for projection, so the two must agree.
bool IsWide() {
    return gpSceneDisplayAspect == nullptr || gpSceneDisplayAspect() > kWideAspect;
}

// The zoom, the corner flight and the turn between values are timed on the game clock. The
// selection scale and the side flight instead advance by a step for each Update call.
cTime Now() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

cMatrix Identity() {
    cMatrix m;
    m.BuildIdentity();
    return m;
}

// Takes the matrix by value, so a live world matrix can be passed without being changed. It forces
// w to 1, which matters because Get2dProjectionVector returns points with w = 0.
cMatrix WithTranslation(cMatrix m, const cVector& t) {
    m.wa = cVector(t.x, t.y, t.z, 1.0f);
    return m;
}

// The frame at p facing back toward the view's camera.
cMatrix CameraFacing(const sRenderView& view, const cVector& p) {
    // The point aimed at lies 1000 units from the camera, far beyond the die's own distance, so
    // dice at different places on the screen are turned almost alike.
    const cCamera& cam = view.mCam;
    const cVector at = cam.mViewTransposed3x3.za;
    const cVector up = cam.mViewTransposed3x3.ya;
    cMatrix m;
    LookAt(p, cam.mPos - at * 1000.0f, up, m);
    return m;
}

// Built from the camera alone, looking back along its direction, so the rotation is the same
// wherever on the screen the die is going. The callers put the translation in afterwards.
cMatrix ZoomFrame(const sRenderView& view) {
    const cCamera& cam = view.mCam;
    cMatrix m;
    LookAt(cam.mPos, cam.mPos - cam.mDir, cam.mUp, m);
    return m;
}

cMatrix CornerMatrix(std::int32_t value) {
    // GenerateCornerMatrix writes nothing for a value outside 1 to 6, so the identity set here is
    // what such a value returns. That is also the pose of face 4.
    cMatrix m = Identity();
    cVNBoardDie::GenerateCornerMatrix(value, m);
    return m;
}

// Rotation of a to b by t (translation zero).
cMatrix SlerpRotation(const cMatrix& a, const cMatrix& b, float t) {
    cQuat qa, qb, q;
    qa.FromMatrix(a);
    qb.FromMatrix(b);
    q.Slerp(qa, qb, t);
    cMatrix m;
    q.ToMatrix(m);
    return m;
}

cVector LerpPoint(const cVector& a, const cVector& b, float t) {
    return a + (b - a) * t;
}

float Lerp(float a, float b, float t) {
    return a + t * (b - a);
}

}  // namespace

cVector Get2dProjectionVector(const sRenderView& view, float x, float y, float depth) {
    const cCamera& cam = view.mCam;
    const float halfWidth = IsWide() ? 640.0f : 480.0f;
    // The depth counts from the near plane, so a point at depth 0 lies on it. The half width of
    // the view at distance d is d * tan(mHfov), and x / halfWidth is the share of it: x = -300 on
    // a wide screen is about 0.47 of the way to the edge. The y term does the same with a half
    // height of 360.
    const float d = depth + cam.mNear;
    cVector p = cam.mPos + cam.mDir * d + (-cam.mSide) * (d * std::tan(cam.mHfov) * x / halfWidth) +
                cam.mUp * (d * std::tan(cam.mVfov) * y / 360.0f);
    p.w = 0.0f;
    return p;
}

// These turns must match the faces CalcResult reads: 1 and 6 on the die's +X and -X, 2 and 5 on +Y
// and -Y, 4 and 3 on +Z and -Z. Face 4 is already on +Z and needs no turn; face 3 is opposite and
// needs half a turn.
void cVNBoardDie::GenerateCornerMatrix(std::int32_t value, cMatrix& out) {
    switch (value) {
        case 1:
            out.BuildRotateY(kPi / 2.0f);
            break;
        case 2:
            out.BuildRotateX(-kPi / 2.0f);
            break;
        case 3:
            out.BuildRotateY(kPi);
            break;
        case 4:
            out.BuildIdentity();
            break;
        case 5:
            out.BuildRotateX(kPi / 2.0f);
            break;
        case 6:
            out.BuildRotateY(-kPi / 2.0f);
            break;
        default:
            break;
    }
}

// Leaves the registered entity, the board and the position as they are.
bool cVNBoardDie::Init() {
    m_Owner = kNoOwner;
    m_State = DIESTATE_WORLD;
    m_Scale = m_TargetScale = 1.0f;
    m_RestoreMatrix.BuildIdentity();
    m_PlayerCornerIndex = m_ZoomPosIdx = m_Result = m_HighlightEffectIdx = -1;
    return true;
}

void cVNBoardDie::Register(const char* name) {
    iDieEntityResolver* resolver = Service<iDieEntityResolver>::Get();
    // A missing resolver or a null name clears the entity, and the other methods then skip their
    // work on it.
    m_pEntity = resolver != nullptr && name != nullptr ? resolver->Find(name) : nullptr;
}

void cVNBoardDie::OnFinishGame() {
    if (m_pEntity != nullptr) {
        m_pEntity->DestroyOutline();
    }
}

// The position is kept even without an entity, since ThrowDie starts from it and IsRolling drops a
// lost die from it again. The die is also squared to the axes, which by CalcResult's table puts
// face 2 up.
void cVNBoardDie::SetPosition(const cVector& pos) {
    m_Position = pos;
    if (m_pEntity != nullptr) {
        cMatrix m = Identity();
        m_pEntity->Teleport(WithTranslation(m, pos), false, false, true);
    }
}

void cVNBoardDie::Reset(const cVector& pos) {
    SetPosition(pos);
    if (m_pEntity != nullptr) {
        m_pEntity->SetStatic(true);
        m_pEntity->DestroyOutline();
    }
}

void cVNBoardDie::ShowDie() {
    if (m_pEntity != nullptr) {
        m_pEntity->SetOff(false);
        m_pEntity->CreateOutline();
    }
}

// Hiding leaves m_State alone, so the die keeps its place in the sequence and its value.
void cVNBoardDie::HideDie() {
    if (m_pEntity != nullptr) {
        m_pEntity->SetOff(true);
        m_pEntity->DestroyOutline();
    }
}

void cVNBoardDie::ThrowDie(const cVector& direction, float power, float spin, bool full) {
    if (m_pEntity == nullptr) {
        return;
    }
    m_pEntity->SetOff(false);
    if (!m_pEntity->HasPhysics()) {
        return;
    }
    // Capped here, where a die is thrown: the level's physics attributes carry no such cap, and a body's
    // part definition starts uncapped.
    m_pEntity->SetMaxAngularSpeed(kMaxSpin);
    cVector n(direction.x, direction.y, direction.z, 0.0f);
    // A zero direction stays zero instead of being divided by its length; the throw then has no
    // push, though a full one still spins.
    if (n.SquaredLength() > 0.0f) {
        n = Normalised(n);
    }
    SetRenderState(DIESTATE_WORLD);
    m_PlayerCornerIndex = m_ZoomPosIdx = -1;
    // Scaling an impulse by the mass makes the change of speed independent of it: a power of 20
    // adds 20 units a second to a light or a heavy die.
    const float mass = m_pEntity->GetMass();
    // The lesser throw is only a push at a quarter of the power, 5 for a power of 20. It keeps the
    // die's pose and place and draws no random numbers.
    if (!full) {
        m_pEntity->ApplyImpulse(n * (0.25f * power * mass));
    } else {
        m_pEntity->SetStatic(false);
        m_pEntity->SetUpdateWorldMatrix(true);
        m_pEntity->SetCentreOfMass(cVector(0.0f, 0.0f, 0.0f, 0.0f));
        // Each draw has its own statement because C++ does not fix the order in which function
        // arguments are evaluated. Drawn inside the call, the same sequence of numbers could land
        // on different axes.
        const float r1 = g_RandomNumberChannelManager.FRand(RAND_DICE);
        const float r2 = g_RandomNumberChannelManager.FRand(RAND_DICE);
        const float r3 = g_RandomNumberChannelManager.FRand(RAND_DICE);
        cMatrix pose;
        pose.BuildRotate(cVector(2.0f * kPi * r1, 2.0f * kPi * r2, 2.0f * kPi * r3, 0.0f));
        m_pEntity->Teleport(WithTranslation(pose, m_Position), false, true, true);
        m_pEntity->ApplyImpulse(n * (power * mass));
        // The spin takes its signs from the throw, and a zero component counts as positive: a
        // direction of (-1, 0, 0) gives a torque along (-r4, r5, r6).
        const float sx = n.x < 0.0f ? -1.0f : 1.0f;
        const float sy = n.y < 0.0f ? -1.0f : 1.0f;
        const float sz = n.z < 0.0f ? -1.0f : 1.0f;
        const float r4 = g_RandomNumberChannelManager.FRand(RAND_DICE);
        const float r5 = g_RandomNumberChannelManager.FRand(RAND_DICE);
        const float r6 = g_RandomNumberChannelManager.FRand(RAND_DICE);
        m_pEntity->ApplyTorqueImpulse(cVector(sx * r4, sy * r5, sz * r6, 0.0f) * (spin * mass));
    }
    m_pEntity->CreateOutline();
}

std::int32_t cVNBoardDie::CalcResult() const {
    if (m_pEntity == nullptr) {
        return 0;
    }
    // The y of each axis row tells how far that axis of the die points up. 0.99 allows a tilt of
    // about 8 degrees, and with unit axes at most one can pass, so the order of the tests does not
    // matter. A die leaning on an edge passes none and gives 0.
    const cMatrix& m = m_pEntity->WorldMatrix();
    const struct {
        float up;
        std::int32_t plus, minus;
    } axes[] = {{m.xa.y, 1, 6}, {m.ya.y, 2, 5}, {m.za.y, 4, 3}};
    for (const auto& a : axes) {
        if (a.up > kFaceThreshold) {
            return a.plus;
        }
        if (a.up < -kFaceThreshold) {
            return a.minus;
        }
    }
    return 0;
}

// Zoom stores m_Result, while the two flights copy the value to m_CornerResult, which ReduceValue
// then counts down. So during the dealing this returns the pips still left and not the number
// thrown.
std::int32_t cVNBoardDie::GetResult() const {
    switch (m_State) {
        case DIESTATE_ZOOMING:
        case DIESTATE_SELECTION:
            return m_Result;
        case DIESTATE_FLYING_TO_SIDE:
        case DIESTATE_FLYING_TO_PLAYER_CORNER:
        case DIESTATE_AT_CORNER:
        case DIESTATE_AT_CORNER_DEALING_TOKENS:
        case DIESTATE_ROTATE_TO_VALUE:
            return m_CornerResult;
        default:
            return CalcResult();
    }
}

// This is more than a query: it may teleport, push or freeze the die, so each call can change the
// physics. A die without an entity or physics counts as at rest.
bool cVNBoardDie::IsRolling() {
    if (m_pEntity == nullptr || !m_pEntity->HasPhysics()) {
        return false;
    }
    // A die that landed hard enough to pass through the table falls for ever and would never rest, and the
    // go waiting for its value would never go on: it is dropped again from where it was thrown, as it is
    // turned now, and rolls on.
    if (m_pEntity->WorldMatrix().wa.y < kLostBelow) {
        const float mass = m_pEntity->GetMass();
        m_pEntity->SetStatic(false);
        m_pEntity->Teleport(WithTranslation(m_pEntity->WorldMatrix(), m_Position), false, true, true);
        // The push gives the die a downward speed of 1 unit a second, whatever its mass.
        m_pEntity->ApplyImpulse(cVector(0.0f, -mass, 0.0f, 0.0f));
        return true;
    }
    // The threshold is compared with squared lengths, so a die counts as still below about 0.22
    // units a second and 0.22 radians a second.
    if (m_pEntity->GetLinearVelocity().SquaredLength() > kRestThreshold ||
        m_pEntity->GetAngularVelocity().SquaredLength() > kRestThreshold) {
        return true;
    }
    if (CalcResult() == 0) {
        m_pEntity->ApplyImpulse(cVector(m_pEntity->GetMass(), 0.0f, 0.0f, 0.0f));
        return true;
    }
    m_pEntity->SetStatic(true);
    return false;
}

// The state and the cleared velocity are set even without an entity; only the publishing and the
// shadow need one. It does not prepare poses or times, so a caller starting a move must fill those
// in itself.
void cVNBoardDie::SetRenderState(eDieState state) {
    m_State = state;
    m_Velocity = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_pEntity == nullptr) {
        return;
    }
    const bool flying =
        state == DIESTATE_FLYING_TO_SIDE || state == DIESTATE_FLYING_TO_PLAYER_CORNER || state == DIESTATE_FE;
    m_pEntity->Publish(flying ? 1u : 0u);
    const bool shadowed =
        state == DIESTATE_WORLD || state == DIESTATE_ZOOMING || state == DIESTATE_FLYING_TO_PLAYER_CORNER;
    m_pEntity->SetShadow(shadowed ? 6 : 0);
}

void cVNBoardDie::Zoom(std::int32_t slot, const sRenderView& view) {
    if (m_State != DIESTATE_WORLD || m_pEntity == nullptr) {
        return;
    }
    // The face must be read while the physics pose still stands, because Update soon overwrites
    // the world matrix with one turned to the camera.
    m_Result = CalcResult();
    SetRenderState(DIESTATE_ZOOMING);
    m_Target = Get2dProjectionVector(view, kSlotX0 + kSlotStep * static_cast<float>(slot), 0.0f, kZoomDepth);
    m_Scale = 1.0f;
    m_ZoomPosIdx = slot;
    m_RestoreMatrix = m_pEntity->WorldMatrix();
    // Here m_StartRotateTime holds the moment the move ends; ReduceValue stores the moment its
    // turn begins in the same field.
    m_StartRotateTime = Now() + cTime(kZoomDuration);
    // The left factor applies first: the face is brought to +Z, then +Z is turned toward the
    // viewer. The pose is fixed now, so a camera that moves during the zoom is not followed.
    m_TargetRotationMatrix = WithTranslation(CornerMatrix(m_Result) * ZoomFrame(view), m_Target);
    // From here Update writes the world matrix itself; a full throw sets the flag back to true.
    m_pEntity->SetUpdateWorldMatrix(false);
}

// Only a die held for selection can fly to the side, so m_RestoreMatrix still holds the pose the
// zoom ended in, and Update turns the die from there.
void cVNBoardDie::Fly(std::int32_t player, const sRenderView& view) {
    if (m_State != DIESTATE_SELECTION || m_pEntity == nullptr) {
        return;
    }
    m_PlayerCornerIndex = player;
    m_Target = Get2dProjectionVector(view, kRotateX, 0.0f, kZoomDepth);
    // This is the squared distance, despite the name; Update divides another squared distance by
    // it.
    m_TargetLength = (m_pEntity->WorldMatrix().wa - m_Target).SquaredLength();
    // Must be read before SetRenderState below: once the die is flying, GetResult returns
    // m_CornerResult itself, which would still be the old value.
    m_CornerResult = GetResult();
    m_TargetRotationMatrix = CornerMatrix(m_CornerResult) * CameraFacing(view, m_Target);
    m_TargetScale = 1.0f;
    SetRenderState(DIESTATE_FLYING_TO_SIDE);
    StopHighlight();
    m_pEntity->DestroyOutline();
}

void cVNBoardDie::FlyToPlayerCorner(std::int32_t player, std::int32_t slot, const sRenderView& view) {
    // Both indices go straight into the corner tables, which hold four players and two places
    // each.
    if (m_pEntity == nullptr || player < 0 || player > 3 || slot < 0 || slot > 1) {
        return;
    }
    m_PlayerCornerIndex = player;
    const ScreenPoint& p = (IsWide() ? kCorner16x9 : kCorner4x3)[player][slot];
    m_Target = Get2dProjectionVector(view, p.x, p.y, kCornerDepth);
    m_CornerResult = GetResult();  // before the state changes: a die held for selection keeps its value
    SetRenderState(DIESTATE_FLYING_TO_PLAYER_CORNER);
    m_TargetLength = (m_pEntity->WorldMatrix().wa - m_Target).SquaredLength();
    m_RestoreMatrix = m_pEntity->WorldMatrix();
    m_StartRotateTime = Now() + cTime(kZoomDuration);
    m_TargetRotationMatrix = WithTranslation(CornerMatrix(m_CornerResult) * ZoomFrame(view), m_Target);
    m_TargetScale = 1.0f;
    m_pEntity->SetUpdateWorldMatrix(false);
    StopHighlight();
}

// The die-selection effect's frame at the die: turned to face the board's camera.
cMatrix cVNBoardDie::EffectMatrix() const {
    // The board is used without a check, so callers must test m_pBoard first, as OnPlayerHighlight
    // and Update do.
    const cCamera& cam = m_pBoard->GetView().mCam;
    cMatrix look;
    LookAt(m_Position, cam.mPos + cam.mViewTransposed3x3.za * 1000.0f, cam.mViewTransposed3x3.ya, look);
    cMatrix turn;
    turn.BuildRotateX(kPi / 2.0f);
    return WithTranslation(turn * look, m_Position);
}

void cVNBoardDie::OnPlayerHighlight(std::int32_t index) {
    if (m_pBoard != nullptr) {
        m_pBoard->TriggerDieSelectionEffect(EffectMatrix(), index);
    }
    m_HighlightEffectIdx = index;
}

void cVNBoardDie::OnPlayerUnhighlight(std::int32_t index) {
    if (m_pBoard != nullptr) {
        m_pBoard->StopDieSelectionEffect(index);
    }
    m_HighlightEffectIdx = -1;
}

void cVNBoardDie::StopHighlight() {
    // -1 means that no effect is running, and it must not reach the board as an index.
    if (m_HighlightEffectIdx != -1) {
        OnPlayerUnhighlight(m_HighlightEffectIdx);
    }
}

// Takes one pip off and starts the turn to the new face. With 3 showing, the turn starts from the
// pose of face 3 and ends at face 2 a quarter of a second later. A call during a turn starts the
// next one from the full pose of the value just left.
void cVNBoardDie::ReduceValue() {
    if (m_State != DIESTATE_AT_CORNER_DEALING_TOKENS && m_State != DIESTATE_ROTATE_TO_VALUE) {
        return;
    }
    m_RestoreMatrix = CornerMatrix(m_CornerResult);
    --m_CornerResult;
    // The last pip leaves no face to show, so the die is switched off and returns to the world
    // state; further calls then do nothing until it is dealing again.
    if (m_CornerResult <= 0) {
        if (m_pEntity != nullptr) {
            m_pEntity->SetOff(true);
        }
        SetRenderState(DIESTATE_WORLD);
        if (m_pEntity != nullptr) {
            m_pEntity->DestroyOutline();
        }
        return;
    }
    // Unlike the zoom's, these poses hold only the die's own rotation. Update adds the camera's
    // frame on each call, so the die keeps facing a camera that moves.
    m_TargetRotationMatrix = CornerMatrix(m_CornerResult);
    m_StartRotateTime = Now();
    // Update divides by this, and its default is 0, so it must be set before the rotating state
    // begins.
    m_RotateTimeDuration = kValueRotation;
    SetRenderState(DIESTATE_ROTATE_TO_VALUE);
}

bool cVNBoardDie::Update(const sRenderView& view) {
    if (m_HighlightEffectIdx != -1 && m_pBoard != nullptr) {
        m_pBoard->UpdateDieSelectionEffectPos(m_HighlightEffectIdx, EffectMatrix());
    }
    if (m_pEntity == nullptr) {
        return true;
    }
    cMatrix& world = m_pEntity->WorldMatrix();
    switch (m_State) {
        case DIESTATE_ZOOMING:
        case DIESTATE_FLYING_TO_PLAYER_CORNER: {
            m_Matrix = world;
            m_Position = world.wa;
            const std::int32_t remaining = (m_StartRotateTime - Now()).mTicks;
            // At exactly 0 the blend below still runs and gives the end pose; the call after that
            // settles the die and changes the state once, so the sound plays once. m_RestoreMatrix
            // is set as well because the selection state draws from it.
            if (remaining < 0) {
                m_Matrix = m_RestoreMatrix = m_TargetRotationMatrix;
                m_Position = m_Target;
                world = m_Matrix;
                if (m_State == DIESTATE_ZOOMING) {
                    SetRenderState(DIESTATE_SELECTION);
                    m_pEntity->SetPublishName("DIESTATE");
                    gAudioInterface.PlaySFX(&kDiceUp2, true);
                } else {
                    SetRenderState(DIESTATE_AT_CORNER);
                }
                break;
            }
            // Squaring the elapsed share makes the die start slowly and speed up: with 1125 of the
            // 2250 ticks left, f is 0.5 and t is 0.25.
            const float f = 1.0f - static_cast<float>(remaining) / static_cast<float>(kZoomDuration);
            const float t = f * f;
            m_Matrix = WithTranslation(SlerpRotation(m_RestoreMatrix, m_TargetRotationMatrix, t),
                                       LerpPoint(m_RestoreMatrix.wa, m_TargetRotationMatrix.wa, t));
            world = m_Matrix;
            break;
        }
        case DIESTATE_SELECTION: {
            // Closes a fifth of the gap on each call: from 1.0 toward 1.2 the scale goes to 1.04,
            // then 1.072.
            m_Scale += (m_TargetScale - m_Scale) / 5.0f;
            cMatrix scale;
            scale.BuildScale(m_Scale);
            // With the scale on the left, the die grows about its own centre and its translation
            // stays put.
            world = scale * m_RestoreMatrix;
            break;
        }
        case DIESTATE_FLYING_TO_SIDE: {
            m_Position = world.wa;
            const cVector d = m_Target - m_Position;
            const float d2 = d.SquaredLength();
            cMatrix scale;
            if (d2 < kArrival) {
                m_Position = m_Target;
                m_Scale = m_TargetScale;
                m_RestoreMatrix = m_TargetRotationMatrix;
                scale.BuildScale(m_TargetScale);
                world = WithTranslation(scale * m_RestoreMatrix, m_Target);
                SetRenderState(DIESTATE_AT_CORNER_DEALING_TOKENS);
                break;
            }
            // The share of the way covered, in squared distances: a die that started 10 units away
            // and has 5 left gives 1 - 25 / 100 = 0.75. The test avoids dividing by zero when it
            // started on the target.
            const float t = m_TargetLength > 0.0f ? 1.0f - d2 / m_TargetLength : 1.0f;
            // The normalised step moves the die one unit for each call, so the flight lasts longer
            // over a longer distance.
            m_Velocity = Normalised(d);
            m_Position = m_Position + m_Velocity;
            cMatrix rotation = SlerpRotation(m_RestoreMatrix, m_TargetRotationMatrix, t);
            rotation.Normalise();
            scale.BuildScale(Lerp(m_Scale, m_TargetScale, t));
            world = WithTranslation(scale * rotation, m_Position);
            break;
        }
        case DIESTATE_ROTATE_TO_VALUE: {
            const float f = static_cast<float>((Now() - m_StartRotateTime).mTicks) /
                            static_cast<float>(cTime::kTicksPerSecond) / m_RotateTimeDuration;
            // The matrix is not written on this call; the dealing state draws the exact pose of
            // the new value on the next.
            if (f > 1.0f) {
                SetRenderState(DIESTATE_AT_CORNER_DEALING_TOKENS);
                break;
            }
            m_Target = m_Position = Get2dProjectionVector(view, kRotateX, 0.0f, kZoomDepth);
            m_Scale = 1.0f;
            cMatrix rotation = SlerpRotation(m_RestoreMatrix, m_TargetRotationMatrix, f);
            rotation.Normalise();
            world = WithTranslation(rotation * CameraFacing(view, m_Position), m_Target);
            break;
        }
        case DIESTATE_AT_CORNER_DEALING_TOKENS:
            // The place is worked out again on each call, so the die stays at the same point of
            // the screen when the camera or the aspect changes.
            m_Target = m_Position = Get2dProjectionVector(view, kRotateX, 0.0f, kZoomDepth);
            m_Scale = 1.0f;
            world = WithTranslation(CornerMatrix(m_CornerResult) * CameraFacing(view, m_Position), m_Target);
            break;
        default:
            break;
    }
    return true;
}

// Turns a held die to face the view passed in, replacing the matrix that Update wrote from the
// pose fixed at the zoom. It must therefore run after Update to have an effect.
void cVNBoardDie::RenderUpdate(const sRenderView& view) {
    if (m_State != DIESTATE_SELECTION || m_pEntity == nullptr) {
        return;
    }
    cMatrix scale;
    scale.BuildScale(m_Scale);
    m_pEntity->WorldMatrix() =
        WithTranslation(scale * CornerMatrix(m_Result) * CameraFacing(view, m_Position), m_Position);
}

void cVNBoardDie::ClearOwner(cVNBoardDie* dice, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        dice[i].m_Owner = kNoOwner;
    }
}

void cVNBoardDie::Update(cVNBoardDie* dice, const sRenderView& view, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        dice[i].Update(view);
    }
}

void cVNBoardDie::RenderUpdate(cVNBoardDie* dice, const sRenderView& view, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        dice[i].RenderUpdate(view);
    }
}

bool cVNBoardDie::IsRolling(cVNBoardDie* dice, std::int32_t n) {
    bool rolling = false;
    for (std::int32_t i = 0; i < n; ++i) {
        rolling = dice[i].IsRolling() || rolling;  // every die is tested
    }
    return rolling;
}

void cVNBoardDie::GetResult(const cVNBoardDie* dice, std::int32_t* results, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        results[i] = dice[i].GetResult();
    }
}

void cVNBoardDie::Zoom(cVNBoardDie* dice, const sRenderView& view, std::int32_t n, std::int32_t firstSlot) {
    // Die i takes slot firstSlot + i, so two dice from slot 1 stand at x = -100 and 100. A die
    // that is not in the world state is skipped and its slot stays empty.
    for (std::int32_t i = 0; i < n; ++i) {
        dice[i].Zoom(firstSlot + i, view);
    }
}

// Shows the dice that have left the world state. One that ReduceValue has counted down to nothing
// is back in that state, so it stays hidden.
void cVNBoardDie::ShowIfNotUsed(cVNBoardDie* dice, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        if (dice[i].m_State != DIESTATE_WORLD) {
            dice[i].ShowDie();
        }
    }
}

void cVNBoardDie::Hide(cVNBoardDie* dice, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        dice[i].HideDie();
    }
}

bool cVNBoardDie::IsStateSet(const cVNBoardDie* dice, eDieState state, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        if (dice[i].m_State == state) {
            return true;
        }
    }
    return false;
}

// An empty run gives true here, while IsStateSet gives false for one.
bool cVNBoardDie::AreAllStatesSet(const cVNBoardDie* dice, eDieState state, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        if (dice[i].m_State != state) {
            return false;
        }
    }
    return true;
}

void cVNBoardDie::SetRenderState(cVNBoardDie* dice, eDieState state, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        dice[i].SetRenderState(state);
    }
}

void cVNBoardDie::ReduceValue(cVNBoardDie* dice, std::int32_t player, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        if (dice[i].m_PlayerCornerIndex == player) {
            dice[i].ReduceValue();
            // Stops at the first die with that player's index, so a call takes at most one pip
            // from one die, not one from each.
            return;
        }
    }
}
