// The running, jumping and catching of the street chase, apart from what is drawn: one step per tick of
// the runner and of the policeman behind him, the obstacles' layout along the route, and the order of the
// results.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"

namespace GoToJail {

inline constexpr float kOneOverScaleFactor = 1.1235955f;  // 1 / 0.89, the strips' scale
inline constexpr float kWinX = 2800.0f * kOneOverScaleFactor;
inline constexpr float kStartJailX = -300.0f;
inline constexpr float karPlayerMaxSpeed[4] = {70.0f, 77.0f, 84.0f, 90.0f};  // by wealth, richest first
inline constexpr std::uint32_t kuNumObstaclesForPlayerWealth[4] = {3, 3, 3, 3};
inline constexpr std::uint32_t kMaxObstacles = 10;
inline constexpr float kObstacleSpacing = 180.0f;
inline constexpr float kObstacleHalfWidth = 30.0f;  // the obstacles' radius along the route
inline constexpr float kObstacleY = 130.0f;
inline constexpr float kObstacleZ = 80.0f;
inline constexpr float kPlayerHalfHeight = 50.0f;
inline constexpr float kRunnerY = 87.0f;  // screen y of a runner on the ground
inline constexpr float kJumpSpeed = 10.0f;

// The route positions of count obstacles, each drawn until it is at least 180 from the earlier ones, from
// 200 - D up to -399 with D the safe house's distance: one table random number a draw.
void PlaceObstacles(float winX, std::uint32_t count, float* positions);
// A recorded position lies on the route the layout can produce.
[[nodiscard]] bool IsRoutePosition(float winX, const cVector& position);
// The furthest the street scrolls: the safe house then stands at the screen's edge, less a margin.
[[nodiscard]] float ScrollLimit(float winX, float screenWidth);

// What a tick of a runner made sound.
struct cRunnerEvents {
    bool mbJumped = false;
    bool mbLanded = false;
};

// One runner: x the distance run, y the height above the ground.
struct cRunner {
    float mrX = 0.0f;
    float mrHeight = 0.0f;
    float mrVelocityX = 0.0f;
    float mrVelocityY = 0.0f;
    float mrAcceleration = 0.0f;
    cVector mvOldDelta{0.0f, 0.0f, 0.0f};
    cVector mvOldDiff{0.0f, 0.0f, 0.0f};

    [[nodiscard]] bool OnGround() const { return mrHeight <= 0.0f; }
    // Shaking: each change of direction of the remote's motion adds speed.
    void Shake(const cVector& delta);
    // Jumping and running, then the move; the speed does not change in the air.
    cRunnerEvents Step(bool jump, float maxSpeed);
};

// The policeman: a speed limit that grows along the route, and a sprint when he falls far behind.
struct cJailer {
    float mrX = kStartJailX;
    float mrVelocity = 0.0f;
    float mrAcceleration = 0.0f;
    bool mbCatchingUp = false;

    void Step(const cRunner& runner, float winX);
};

// Whether a runner at distance x and height h, seen from the side, runs into an obstacle at u.
[[nodiscard]] bool HitsObstacle(float u, float x, float height);

struct cFinish {
    std::int32_t mTime = 0;  // mini-game time of the escape or the catch
    std::uint32_t muPlayer = 0;
    bool mbEscaped = false;
};
// qsort order: escapers first, earlier escape first and then the lower player; then the caught, later
// catch first and then the higher player.
[[nodiscard]] int CompareResults(const void* a, const void* b);
// The place of the newly finished player among those finished (him included) with running players still
// running: an escaper's place in the list, a caught player's behind everyone still running.
[[nodiscard]] std::uint32_t RankOf(std::uint32_t player, cFinish* finished, std::uint32_t count, std::uint32_t running);

}  // namespace GoToJail
