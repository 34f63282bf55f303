/*
 * Plays a camera animation onto one matrix, with a generated two-key link before it and another
 * after it. SetAnim binds the main animation, samples its speed at the joining key and builds the
 * intro; SetDestination does the same at the last key for the outro, so it has to follow SetAnim,
 * which detaches any outro. Evaluate then picks one of the three players by the scaled time. All
 * three write the same matrix, and the sampling helpers write it too.
 */
#include "animation/anim_manager/brimbo_anim_player.h"

#include <cmath>
#include <utility>
#include <vector>

#include "foundation/hash/elf_hash.h"
#include "foundation/maths/geometry.h"

namespace {

constexpr float kBrimboTwoPi = 6.2831855f;
constexpr float kBrimboPi = 3.1415927f;

float BrimboDistance(const cVector& a, const cVector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

cVector BrimboUnit(const cVector& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero-length vector comes back as zero instead of being divided by its length.
    return length > 0.0f ? cVector(v.x / length, v.y / length, v.z / length, 0.0f) : cVector(0.0f, 0.0f, 0.0f, 0.0f);
}

// A link's length: the distance at the animation's own speed at the join; none when it stands still.
float BrimboLinkDuration(float distance, float speed, float multiplier) {
    // A distance of 6 at speed 2 with a multiplier of 0.5 gives 1.5 seconds. The threshold also
    // keeps a near-zero speed from producing an enormous duration.
    return (std::fabs(speed) > BrimboAnimPlayer::kMinimumLinkSpeed ? distance / speed : 0.0f) * multiplier;
}

}  // namespace

// ---- links

animKey CustomAnim::CreateKey(float fromValue, float fromTime, const animKey& other, bool reverse) {
    const float timeDiff = other.time - fromTime;
    const float valueDiff = other.value - fromValue;
    const float sum = timeDiff * timeDiff + valueDiff * valueDiff;
    const float length = sum > 0.0f ? std::sqrt(sum) : 0.0f;
    animKey key;
    key.time = fromTime;
    key.value = fromValue;
    // Two keys at one place and time have no direction: flat tangents rather than a division by zero.
    const float tx = length > 0.0f ? timeDiff / length : 0.0f;
    const float ty = length > 0.0f ? valueDiff / length : 0.0f;
    // In reverse the new key is the later one, so the line to other runs back in time; negating it
    // makes the tangent point forward again.
    const float sign = reverse ? -1.0f : 1.0f;
    key.inTanX = key.outTanX = sign * tx;
    key.inTanY = key.outTanY = sign * ty;
    return key;
}

void CustomAnim::CreateCurve(animCurve& out, float fromValue, float timeToComplete, const animCurve* connectingTo,
                             long toKeyIndex, bool reverse) {
    out = animCurve{};
    animKey connecting;
    if (connectingTo != nullptr) {
        out.isWeighted = connectingTo->isWeighted;
        out.preInfinity = connectingTo->preInfinity;
        out.postInfinity = connectingTo->postInfinity;
        // An index past the curve's keys takes its last key.
        if (!connectingTo->keyList.empty()) {
            const long last = static_cast<long>(connectingTo->keyList.size()) - 1;
            // One index serves all six curves of a link although it was found on a single curve,
            // so a curve with fewer keys needs the clamp.
            const long index = toKeyIndex < 0 ? 0 : (toKeyIndex > last ? last : toKeyIndex);
            connecting = connectingTo->keyList[static_cast<std::size_t>(index)];
        }
    }
    out.isStatic = false;
    out.ClearCache();
    out.keyList.resize(2);
    if (!reverse) {
        out.keyList[1] = connecting;
        // Only the time changes; the exported key keeps its value and tangents, so the link meets
        // the animation with the same slope. This key must be complete before CreateKey reads its
        // time and value.
        out.keyList[1].time = timeToComplete;
        out.keyList[0] = CreateKey(fromValue, 0.0f, out.keyList[1], false);
    } else {
        out.keyList[0] = connecting;
        out.keyList[0].time = 0.0f;
        out.keyList[1] = CreateKey(fromValue, timeToComplete, out.keyList[0], true);
    }
}

void CustomAnim::GetTransposedEulerAngles(const cMatrix& m, cVector& angles) {
    cMatrix frame;
    frame.BuildIdentity();
    // Negating both x and z is a half turn about y, which keeps the frame's handedness.
    // Normalising the axes removes any scale before the angles are extracted.
    frame.xa = BrimboUnit(cVector(-m.xa.x, -m.xa.y, -m.xa.z, 0.0f));
    frame.ya = BrimboUnit(m.ya);
    frame.za = BrimboUnit(cVector(-m.za.x, -m.za.y, -m.za.z, 0.0f));
    cVector e(0.0f, 0.0f, 0.0f, 0.0f);
    EulerFromMatrix(frame.Transpose3x3(), e);
    angles = cVector(-e.x, -e.y, -e.z, 0.0f);
}

float CustomAnim::MinimizeAngle(float angle, float target) {
    // With angle 6.0 and target 0.1, one turn less gives about -0.28, which is nearer, and the
    // loop stops there. The strict comparison ends the loop on a tie, so the two loops cannot undo
    // each other.
    while (std::fabs(angle - kBrimboTwoPi - target) < std::fabs(angle - target)) {
        angle -= kBrimboTwoPi;
    }
    while (std::fabs(angle + kBrimboTwoPi - target) < std::fabs(angle - target)) {
        angle += kBrimboTwoPi;
    }
    return angle;
}

cVector CustomAnim::MinimizeEuler(const cVector& originalEuler, const cVector& modifiedEuler) {
    cVector a = modifiedEuler;
    // The same rotation written with other angles. For original (3.1, 0, 3.1) and modified (0,
    // 3.1, 0), this triple is about (3.14, 0.04, 3.14) and wins, sparing the link a long spin on
    // all three axes.
    cVector b(kBrimboPi + a.x, kBrimboPi - a.y, kBrimboPi + a.z, 0.0f);
    // Both triples are wrapped before they are compared, since a whole turn of difference would
    // distort the distances.
    a = cVector(MinimizeAngle(a.x, originalEuler.x), MinimizeAngle(a.y, originalEuler.y),
                MinimizeAngle(a.z, originalEuler.z), 0.0f);
    b = cVector(MinimizeAngle(b.x, originalEuler.x), MinimizeAngle(b.y, originalEuler.y),
                MinimizeAngle(b.z, originalEuler.z), 0.0f);
    const auto squared = [&](const cVector& v) {
        const float dx = originalEuler.x - v.x;
        const float dy = originalEuler.y - v.y;
        const float dz = originalEuler.z - v.z;
        return dx * dx + dy * dy + dz * dz;
    };
    return squared(a) < squared(b) ? a : b;
}

void CustomAnim::Create(const std::string& name, const cMatrix& fromMat,
                        const SimpleAnimPlayer::TransformChannel& toChannel, float duration, long toKeyIndex,
                        bool reversed) {
    cVector original(0.0f, 0.0f, 0.0f, 0.0f);
    float* const originalParts[3] = {&original.x, &original.y, &original.z};
    // Curves 3 to 5 hold the rotation. A missing or empty one leaves its reference angle at 0.
    for (int i = 0; i < 3; ++i) {
        const animCurve* const curve = toChannel.Curve(3 + i);
        if (curve != nullptr && !curve->keyList.empty()) {
            *originalParts[i] = curve->keyList.front().value;
        }
    }
    cVector angles(0.0f, 0.0f, 0.0f, 0.0f);
    GetTransposedEulerAngles(fromMat, angles);
    const cVector rotation = MinimizeEuler(original, angles);
    // The order must match the curve indices and kTransformSuffixes: three positions, then three
    // angles.
    const float targets[6] = {fromMat.wa.x, fromMat.wa.y, fromMat.wa.z, rotation.x, rotation.y, rotation.z};

    std::vector<AnimAssetClient::Channel> channels(6);
    for (int i = 0; i < 6; ++i) {
        // The prefix is the same name the callers later pass to AttachAnimation, so the two must
        // stay in step.
        channels[static_cast<std::size_t>(i)].mName = name + SimpleAnimPlayer::kTransformSuffixes[i];
        channels[static_cast<std::size_t>(i)].mHash =
            ELFHASH::BuildHash(channels[static_cast<std::size_t>(i)].mName.c_str());
        CreateCurve(channels[static_cast<std::size_t>(i)].mCurve, targets[i], duration, toChannel.Curve(i), toKeyIndex,
                    reversed);
    }
    m_AssetClient.SetChannels(std::move(channels));
}

// ---- the player

cVector BrimboAnimPlayer::PositionAt(float time) {
    long loops = 0;
    (void)m_AnimPlayer.Evaluate(time, loops);
    // The sample arrives through m_AnimatedMatrix, so each call replaces the current pose; a
    // caller that needs it must save it first.
    return m_AnimatedMatrix.wa;
}

void BrimboAnimPlayer::SetAnim(AnimAssetClient* anim, const cMatrix* lpFromCamera, bool lCompleteAnimation,
                               float lSpeedMulti, float lIntroSpeedMul) {
    m_AnimationAsset = anim;
    m_AnimPlayer.DetachAnimation();
    if (anim != nullptr && m_AnimPlayer.AttachAnimation(anim, anim->GetChannelName().c_str())) {
        (void)m_AnimPlayer.AddTransformAnimation(&m_AnimatedMatrix, SimpleAnimPlayer::OVERWRITE);
    }
    m_PlaySpeed = lSpeedMulti;
    m_LinkingAnimPlayer.DetachAnimation();
    if (lpFromCamera == nullptr) {
        m_StartLinkTime = 0.0f;
    } else {
        const cVector fromPos = lpFromCamera->wa;
        long keyIndex = 0;
        float keyTime = 0.0f;
        if (lCompleteAnimation) {
            m_StartLinkTime = 0.0f;
        } else {
            // Looks for the join from a point 5 units along the camera's z axis rather than from
            // the camera itself.
            const cVector ahead(fromPos.x + kLookAhead * lpFromCamera->za.x,
                                fromPos.y + kLookAhead * lpFromCamera->za.y,
                                fromPos.z + kLookAhead * lpFromCamera->za.z, 1.0f);
            // Also sets m_StartLinkTime, the part of the main animation that Evaluate will skip.
            keyIndex = ClosestForwardKeyFrame(ahead, &keyTime);
        }
        const cVector first = PositionAt(keyTime);
        // At the end of the animation the second sample is taken 0.01 seconds earlier instead of
        // later, so it stays within the animation. The distance is the same measure of speed
        // either way.
        const cVector second =
            PositionAt(keyTime >= m_AnimPlayer.GetAnimDuration() ? keyTime - STEP_SIZE : keyTime + STEP_SIZE);
        const float speed = BrimboDistance(first, second) / STEP_SIZE;
        const float duration = BrimboLinkDuration(BrimboDistance(first, fromPos), speed, lIntroSpeedMul);
        m_LinkingAnim.Create("BrimboIntroAnim", *lpFromCamera, m_AnimPlayer.GetTransformChannel(), duration, keyIndex,
                             false);
        if (m_LinkingAnimPlayer.AttachAnimation(&m_LinkingAnim.Client(), "BrimboIntroAnim")) {
            (void)m_LinkingAnimPlayer.AddTransformAnimation(&m_AnimatedMatrix, SimpleAnimPlayer::OVERWRITE);
        }
    }
    // An outro is built from the last key of the animation that was bound at the time, so a new
    // animation needs a new SetDestination call.
    m_OutroAnimPlayer.DetachAnimation();
}

void BrimboAnimPlayer::SetDestination(const cMatrix& toCamera, float lOutroSpeedMul) {
    animCurve* const curve = m_AnimationAsset != nullptr ? m_AnimationAsset->GetCurveAt(0) : nullptr;
    if (curve == nullptr || curve->keyList.empty()) {
        return;  // nothing to leave from
    }
    // PositionAt overwrites the matrix while the speed is measured; the copy is put back at the
    // end so that setting a destination does not move the camera.
    const cMatrix kept = m_AnimatedMatrix;
    const long last = static_cast<long>(curve->keyList.size()) - 1;
    const float endTime = curve->keyList.back().time;
    const cVector first = PositionAt(endTime - STEP_SIZE);
    const cVector second = PositionAt(endTime);
    const float speed = BrimboDistance(first, second) / STEP_SIZE;
    const float duration = BrimboLinkDuration(BrimboDistance(first, toCamera.wa), speed, lOutroSpeedMul);
    // Reversed, so the animation's last key sits at time 0 and toCamera at the full duration.
    m_OutroAnim.Create("BrimboOutroAnim", toCamera, m_AnimPlayer.GetTransformChannel(), duration, last, true);
    m_OutroAnimPlayer.DetachAnimation();
    if (m_OutroAnimPlayer.AttachAnimation(&m_OutroAnim.Client(), "BrimboOutroAnim")) {
        (void)m_OutroAnimPlayer.AddTransformAnimation(&m_AnimatedMatrix, SimpleAnimPlayer::OVERWRITE);
    }
    m_AnimatedMatrix = kept;
}

void BrimboAnimPlayer::Evaluate(float timeSeconds) {
    const float link = m_LinkingAnimPlayer.GetAnimDuration();
    const float main = m_AnimPlayer.GetAnimDuration();
    // The play speed scales the whole timeline, links included: at speed 2, 1.5 seconds become t =
    // 3.
    const float t = timeSeconds * m_PlaySpeed;
    long loops = 0;
    // With a link of 1.5, a main length of 4 and a start offset of 1, the main part ends at t =
    // 4.5. At t = 3 it plays at 1 + 3 - 1.5 = 2.5; at t = 5 the outro plays at 0.5.
    if (t <= link) {
        (void)m_LinkingAnimPlayer.Evaluate(t, loops);
    } else if (t > main + link - m_StartLinkTime) {
        (void)m_OutroAnimPlayer.Evaluate(t - link - main + m_StartLinkTime, loops);
    } else {
        (void)m_AnimPlayer.Evaluate(m_StartLinkTime + t - link, loops);
    }
}

float BrimboAnimPlayer::GetAnimDuration() const {
    if (m_PlaySpeed == 0.0f) {
        return 0.0f;
    }
    // The skipped start is subtracted as in Evaluate: (4 + 1.5 - 1 + 1) / 2 gives 2.75 seconds
    // with an outro of 1 at speed 2.
    return (m_AnimPlayer.GetAnimDuration() + m_LinkingAnimPlayer.GetAnimDuration() - m_StartLinkTime +
            m_OutroAnimPlayer.GetAnimDuration()) /
           m_PlaySpeed;
}

long BrimboAnimPlayer::ClosestForwardKeyFrame(const cVector& from, float* outTime) {
    const animCurve* const transX = m_AnimPlayer.GetTransformChannel().m_translateXCurve;
    // Without a usable curve the link joins at key 0 and time 0, with nothing skipped.
    if (!m_AnimPlayer.HasTransformChannel() || transX == nullptr || transX->keyList.empty()) {
        if (outTime != nullptr) {
            *outTime = 0.0f;
        }
        m_StartLinkTime = 0.0f;
        return 0;
    }
    const auto squared = [&](const cVector& p) {
        const float dx = p.x - from.x;
        const float dy = p.y - from.y;
        const float dz = p.z - from.z;
        return dx * dx + dy * dy + dz * dz;
    };
    const long count = static_cast<long>(transX->keyList.size());
    // Stays the last key when the path gets no farther from the point at any key.
    long answer = count - 1;
    for (long i = 0; i < count; ++i) {
        const float k = transX->keyList[static_cast<std::size_t>(i)].time;
        const float before = squared(PositionAt(k - kKeyProbe));
        const float after = squared(PositionAt(k + kKeyProbe));
        // Squared distances suffice for a comparison. A key with 9 before and 4 after is still
        // approaching; one with 4 before and 6 after is taken, and later keys are not examined
        // even if the path comes nearer again.
        if (after > before) {
            answer = i;
            break;
        }
    }
    const float k = transX->keyList[static_cast<std::size_t>(answer)].time;
    if (outTime != nullptr) {
        *outTime = k;
    }
    m_StartLinkTime = k - transX->GetStartTime();
    return answer;
}
