/*
 * Plays six curves, three translations and three rotations, onto one matrix that the caller owns.
 * AttachAnimation takes the asset and the channel prefix, AddTransformAnimation finds the curves
 * and records the matrix as it stands, and Evaluate then overwrites that matrix for a given time.
 * Reset has to come before another animation can be attached. The target and the curves are held
 * as plain pointers, so both must outlive their use here.
 */
#include "animation/AnimManager/simple_anim_player.h"

#include <cmath>

#include "animation/AnimManager/anim_asset.h"
#include "foundation/hash/elf_hash.h"

animCurve* SimpleAnimPlayer::TransformChannel::Curve(int i) const {
    animCurve* const curves[6] = {m_translateXCurve, m_translateYCurve, m_translateZCurve,
                                  m_rotateXCurve,    m_rotateYCurve,    m_rotateZCurve};
    return curves[i];
}

bool SimpleAnimPlayer::AttachAnimation(AnimAssetClient* client, const char* name) {
    if (m_haveValidClient || client == nullptr || name == nullptr || !client->IsLoaded()) {
        return false;
    }
    Reset();
    m_myAssetClient = client;
    m_animationChannelBaseName = name;
    m_haveValidClient = true;
    return true;
}

void SimpleAnimPlayer::Reset() {
    m_haveValidClient = false;
    m_haveTransformChannel = false;
    // WidenTimes only lowers the start and raises the end, so kNoStart has to lie above every
    // curve time for the first curve to replace both.
    m_animStartTime = kNoStart;
    m_animEndTime = -kNoStart;
    m_animDuration = 0.0f;
}

// Curves over 0 to 2 and 1 to 3 give a window of 0 to 3 and a duration of 3.
void SimpleAnimPlayer::WidenTimes(const animCurve& curve) {
    if (curve.GetStartTime() < m_animStartTime) {
        m_animStartTime = curve.GetStartTime();
        m_animDuration = m_animEndTime - m_animStartTime;
    }
    if (curve.GetEndTime() > m_animEndTime) {
        m_animEndTime = curve.GetEndTime();
        m_animDuration = m_animEndTime - m_animStartTime;
    }
}

bool SimpleAnimPlayer::AddTransformAnimation(cMatrix* target, EChannelAnimationType type) {
    if (!m_haveValidClient || target == nullptr || m_haveTransformChannel) {
        return false;
    }
    animCurve* curves[6];
    bool complete = true;
    for (int i = 0; i < 6; ++i) {
        const std::string channel = m_animationChannelBaseName + kTransformSuffixes[i];
        curves[i] = m_myAssetClient->FindCurve(ELFHASH::BuildHash(channel.c_str()));
        complete = complete && curves[i] != nullptr;
    }
    TransformChannel& c = m_TransformChannel;
    c.m_translateXCurve = curves[0];
    c.m_translateYCurve = curves[1];
    c.m_translateZCurve = curves[2];
    c.m_rotateXCurve = curves[3];
    c.m_rotateYCurve = curves[4];
    c.m_rotateZCurve = curves[5];
    // The curve pointers are already stored here, but m_haveTransformChannel stays false, so
    // Evaluate never touches a channel with a null curve.
    if (!complete) {
        return false;
    }
    c.m_myTransform = target;
    c.m_baseTransform = *target;
    c.m_animationType = type;
    m_haveTransformChannel = true;
    for (animCurve* curve : curves) {
        WidenTimes(*curve);
    }
    return true;
}

void SimpleAnimPlayer::RebaseTransformAnimation(const cMatrix& m) {
    if (m_haveValidClient && m_haveTransformChannel) {
        m_TransformChannel.m_baseTransform = m;
    }
}

void SimpleAnimPlayer::ResetAnimation() {
    if (m_haveValidClient && m_haveTransformChannel) {
        *m_TransformChannel.m_myTransform = m_TransformChannel.m_baseTransform;
    }
}

// time counts from the animation's start and isn't wrapped here: with a duration of 2, a time of 5
// reports 2 loops and samples the curves at start + 5, leaving their infinity rules to answer. On
// false, loops and the target stay as they were.
bool SimpleAnimPlayer::Evaluate(float time, long& loops) {
    if (!m_haveValidClient || m_animDuration == 0.0f) {
        return false;
    }
    // A duration tiny beside the time gives more loops than a count holds: nothing is played then.
    const float passed = std::floor(time / m_animDuration);
    constexpr float kCountLimit = 9223372036854775808.0f;  // 2^63
    // Written as a negated range test so that NaN fails it too.
    if (!(passed >= -kCountLimit && passed < kCountLimit)) {
        return false;
    }
    const float t = m_animStartTime + time;
    if (m_haveTransformChannel) {
        TransformChannel& c = m_TransformChannel;
        const float rx = c.m_rotateXCurve->Evaluate(t);
        const float ry = c.m_rotateYCurve->Evaluate(t);
        const float rz = c.m_rotateZCurve->Evaluate(t);
        const float tx = c.m_translateXCurve->Evaluate(t);
        const float ty = c.m_translateYCurve->Evaluate(t);
        const float tz = c.m_translateZCurve->Evaluate(t);
        cMatrix r;
        r.BuildIdentity();
        cMatrix step;
        step.BuildRotateX(rx);
        r.Mul(step, r);
        step.BuildRotateY(ry);
        r.Mul(step, r);
        step.BuildRotateZ(rz);
        r.Mul(step, r);
        cMatrix result = r.Transpose3x3();
        result.wa = cVector(tx, ty, tz, 1.0f);
        if (c.m_animationType == APPEND) {
            result.Mul(result, c.m_baseTransform);
        }
        *c.m_myTransform = result;
    }
    loops = static_cast<long>(passed);
    return true;
}
