#include "game/minigames/gotojail/gotojail_rules.h"

#include <cmath>
#include <cstdlib>

#include "foundation/maths/float_convert.h"
#include "foundation/maths/rand_table.h"

namespace GoToJail {

namespace {

constexpr float kShakeThreshold = 0.05f;
constexpr float kShakeGain = 0.3f * 1.2f;
constexpr float kRunDrag = 0.8f;
constexpr float kJailerBaseLimit = 26.0f;
constexpr float kJailerRouteLimit = 24.0f;
constexpr float kJailerPush = 1.2f;
constexpr float kCatchUpFrom = 100.0f;
constexpr float kCatchUpStartGap = 292.0f;
constexpr float kCatchUpEndGap = 175.2f;
constexpr float kCatchUpGain = 3.8f;
constexpr float kScrollMargin = 48.0f;

}  // namespace

void PlaceObstacles(const float winX, const std::uint32_t count, float* positions) {
    const std::int32_t d = TruncateToInt32(winX);
    for (std::uint32_t k = 0; k < count; ++k) {
        bool apart = false;
        float u = 0.0f;
        while (!apart) {
            u = static_cast<float>(
                TruncateToInt32(static_cast<float>(d - 599) * NextRand01() + static_cast<float>(200 - d)));
            apart = true;
            for (std::uint32_t j = 0; j < k; ++j) {
                apart = apart && std::fabs(u - positions[j]) >= kObstacleSpacing;
            }
        }
        positions[k] = u;
    }
}

bool IsRoutePosition(const float winX, const cVector& position) {
    const auto d = static_cast<float>(TruncateToInt32(winX));
    return std::isfinite(position.x) && position.x >= 200.0f - d && position.x <= -399.0f && position.y == kObstacleY &&
           position.z == kObstacleZ;
}

float ScrollLimit(const float winX, const float screenWidth) {
    return winX - (0.5f * screenWidth - kScrollMargin) * kOneOverScaleFactor;
}

void cRunner::Shake(const cVector& delta) {
    const cVector d = delta - mvOldDelta;
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    const float turn = d.x * mvOldDiff.x + d.y * mvOldDiff.y + d.z * mvOldDiff.z;
    if (dd > kShakeThreshold && turn < 0.0f) {
        mrAcceleration += kShakeGain * std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    }
    mvOldDelta = delta;
    mvOldDiff = d;
}

cRunnerEvents cRunner::Step(const bool jump, const float maxSpeed) {
    cRunnerEvents events;
    if (!OnGround()) {
        mrVelocityY -= 1.0f;
    } else if (jump) {
        events.mbJumped = true;
        mrVelocityY = kJumpSpeed;
    } else {
        mrAcceleration *= (maxSpeed - mrVelocityX) / maxSpeed;
        mrVelocityX = (mrVelocityX + mrAcceleration) * kRunDrag;
    }
    mrX += mrVelocityX;
    mrHeight += mrVelocityY;
    if (mrHeight < 0.0f) {
        events.mbLanded = mrVelocityY < 0.0f;
        mrHeight = 0.0f;
        mrVelocityY = 0.0f;
    }
    return events;
}

void cJailer::Step(const cRunner& runner, const float winX) {
    const float limit = kJailerRouteLimit * runner.mrX / winX + kJailerBaseLimit;
    mrAcceleration = (mrAcceleration + kJailerPush) * (limit - mrVelocity) / limit;
    mrVelocity = (mrVelocity + mrAcceleration) * kRunDrag;
    if (runner.mrX >= kCatchUpFrom && runner.mrX - runner.mrVelocityX - mrX > kCatchUpStartGap) {
        mbCatchingUp = true;
    }
    if (mbCatchingUp) {
        mrVelocity += kCatchUpGain;
    }
    mrX += mrVelocity;
    if (mbCatchingUp && runner.mrX - runner.mrVelocityX - mrX < kCatchUpEndGap) {
        mbCatchingUp = false;
    }
}

bool HitsObstacle(const float u, const float x, const float height) {
    return std::fabs(-x - u) < kObstacleHalfWidth &&
           std::fabs(kRunnerY - height - kObstacleY) < kObstacleHalfWidth + kPlayerHalfHeight;
}

int CompareResults(const void* a, const void* b) {
    const auto* l = static_cast<const cFinish*>(a);
    const auto* r = static_cast<const cFinish*>(b);
    if (l->mbEscaped != r->mbEscaped) {
        return l->mbEscaped ? -1 : 1;
    }
    if (l->mTime != r->mTime) {
        const bool first = l->mbEscaped ? l->mTime < r->mTime : l->mTime > r->mTime;
        return first ? -1 : 1;
    }
    if (l->muPlayer == r->muPlayer) {
        return 0;
    }
    const bool first = l->mbEscaped ? l->muPlayer < r->muPlayer : l->muPlayer > r->muPlayer;
    return first ? -1 : 1;
}

std::uint32_t RankOf(const std::uint32_t player, cFinish* finished, const std::uint32_t count,
                     const std::uint32_t running) {
    std::qsort(finished, count, sizeof(cFinish), &CompareResults);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (finished[i].muPlayer == player) {
            return finished[i].mbEscaped ? i : running + i;
        }
    }
    return running + count;
}

}  // namespace GoToJail
