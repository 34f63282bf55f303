// One die of the board: thrown into the physics world, read when it comes to rest, then moved in screen
// space in front of a render view: zoomed up to show its value, flown to the side or to a player's
// corner, counted down a pip at a time while counters are dealt, and hidden.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"
#include "game/rules/services/board_scene_services.h"
#include "game/scene/dice/die_entity.h"

struct sRenderView;
class cVNGameSceneBoard;

// The display's aspect as the dice read it (cRenderFrameWork::GetDisplayAspect); null: wide.
inline float (*gpSceneDisplayAspect)() = nullptr;

// The world point shown at screen point (x, y) of the virtual screen, depth in front of the near plane.
[[nodiscard]] cVector Get2dProjectionVector(const sRenderView& view, float x, float y, float depth);

// The board's die (its states extend cVNDie::eDieState).
class cVNBoardDie {
public:
    enum eDieState : std::uint32_t {
        DIESTATE_WORLD = 0,
        DIESTATE_ZOOMING = 1,
        DIESTATE_SELECTION = 2,
        DIESTATE_FLYING_TO_SIDE = 3,
        DIESTATE_FLYING_TO_PLAYER_CORNER = 4,
        DIESTATE_AT_CORNER = 5,
        DIESTATE_HIDDEN = 6,
        DIESTATE_AT_CORNER_DEALING_TOKENS = 7,
        DIESTATE_ROTATE_TO_VALUE = 8,
        DIESTATE_FE = 9,
    };

    static constexpr float msDiePower = 20.0f;
    static constexpr float kSpin = 2.0f;
    // The thrown die's cap on its angular speed, radians per second. Uncapped, a die landing hard while it
    // turns fast (about 36 rad/s, 1.8 rad a 1/20 s step) meets the table only at corners already turning
    // up out of it, is never pushed back, sinks through and falls for ever.
    static constexpr float kMaxSpin = 30.0f;
    static constexpr std::int32_t kZoomDuration = 2250;
    static constexpr float kRestThreshold = 0.05f;
    // A die's centre this far under the table's top has passed through it (one at rest stands at 0.5).
    static constexpr float kLostBelow = -5.0f;
    static constexpr float kFaceThreshold = 0.99f;
    static constexpr std::uint32_t kNoOwner = 0xFFFFFFFFu;

    bool Init();
    void Deinit() {}
    // The board whose die-selection effects and camera the die's highlight uses; none: no highlight.
    void SetBoard(cVNGameSceneBoard* board) { m_pBoard = board; }
    void Register(const char* name);
    [[nodiscard]] bool IsRegistered() const { return m_pEntity != nullptr; }
    void OnFinishGame();

    void SetPosition(const cVector& pos);
    void Reset(const cVector& pos);
    void ShowDie();
    void HideDie();

    void ThrowDie(const cVector& direction, float power, float spin, bool full);
    // True while the die moves; a die resting on no face is pushed along +X and still rolls; a die at
    // rest on a face is made static.
    [[nodiscard]] bool IsRolling();
    // 1 to 6 for the face pointing up, 0 for none.
    [[nodiscard]] std::int32_t CalcResult() const;
    // The die's value: its face up while it lies on the board; once lifted off, the value read then (a
    // held die faces the camera, so no face need point up).
    [[nodiscard]] std::int32_t GetResult() const;

    void Zoom(std::int32_t slot, const sRenderView& view);
    void Fly(std::int32_t player, const sRenderView& view);
    void FlyToPlayerCorner(std::int32_t player, std::int32_t slot, const sRenderView& view);
    void ReduceValue();
    void SetRenderState(eDieState state);
    // The player's die-selection effect on this die, facing the board's camera, and its removal.
    void OnPlayerHighlight(std::int32_t index);
    void OnPlayerUnhighlight(std::int32_t index);
    bool Update(const sRenderView& view);
    void RenderUpdate(const sRenderView& view);

    // Runs of dice.
    static void ClearOwner(cVNBoardDie* dice, std::int32_t n);
    static void Update(cVNBoardDie* dice, const sRenderView& view, std::int32_t n);
    static void RenderUpdate(cVNBoardDie* dice, const sRenderView& view, std::int32_t n);
    [[nodiscard]] static bool IsRolling(cVNBoardDie* dice, std::int32_t n);
    static void GetResult(const cVNBoardDie* dice, std::int32_t* results, std::int32_t n);
    static void Zoom(cVNBoardDie* dice, const sRenderView& view, std::int32_t n, std::int32_t firstSlot);
    static void ShowIfNotUsed(cVNBoardDie* dice, std::int32_t n);
    static void Hide(cVNBoardDie* dice, std::int32_t n);
    [[nodiscard]] static bool IsStateSet(const cVNBoardDie* dice, eDieState state, std::int32_t n);
    [[nodiscard]] static bool AreAllStatesSet(const cVNBoardDie* dice, eDieState state, std::int32_t n);
    static void SetRenderState(cVNBoardDie* dice, eDieState state, std::int32_t n);
    static void ReduceValue(cVNBoardDie* dice, std::int32_t player, std::int32_t n);

    // The rotation that turns face value to the frame's +Z; out untouched outside 1-6.
    static void GenerateCornerMatrix(std::int32_t value, cMatrix& out);

    cMatrix m_RestoreMatrix;
    cMatrix m_Matrix;
    iDieEntity* m_pEntity = nullptr;
    cVector m_Position{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_Velocity{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_Target{0.0f, 0.0f, 0.0f, 0.0f};
    cMatrix m_TargetRotationMatrix;
    float m_TargetScale = 1.0f;
    float m_TargetLength = 0.0f;
    std::uint32_t m_Owner = kNoOwner;
    std::uint32_t m_State = DIESTATE_WORLD;
    float m_Scale = 1.0f;
    std::int32_t m_ShowValue = 0;
    std::int32_t m_PlayerCornerIndex = -1;
    std::int32_t m_CornerResult = 0;
    std::int32_t m_ZoomPosIdx = -1;
    cTime m_StartRotateTime{0};
    float m_RotateTimeDuration = 0.0f;
    std::int32_t m_Result = -1;
    std::int32_t m_HighlightEffectIdx = -1;

private:
    void EndTimedMove();
    void StopHighlight();
    [[nodiscard]] cMatrix EffectMatrix() const;

    cVNGameSceneBoard* m_pBoard = nullptr;
};
