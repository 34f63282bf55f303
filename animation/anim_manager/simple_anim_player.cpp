/*
 * Binds curves, found by hashed name in a loaded asset, to memory the caller owns, and writes
 * their values there at each evaluation. Attaching comes first, since the binding calls refuse
 * without a client. A successful binding saves the target's present value as a base and widens the
 * time span the channels share. Evaluate adds the span's start to the elapsed time, then writes
 * the transform, colour and float targets in that order. The bases serve appended channels, colour
 * bytes without a curve, and ResetAnimation, which copies them back.
 */
#include "animation/anim_manager/simple_anim_player.h"

#include <cmath>

#include "animation/anim_manager/anim_asset.h"
#include "animation/anim_manager/colour_byte.h"
#include "foundation/hash/elf_hash.h"

// i is not checked and must be 0 to 5.
animCurve* SimpleAnimPlayer::TransformChannel::Curve(int i) const {
    animCurve* const curves[6] = {m_translateXCurve, m_translateYCurve, m_translateZCurve,
                                  m_rotateXCurve,    m_rotateYCurve,    m_rotateZCurve};
    return curves[i];
}

bool SimpleAnimPlayer::AttachAnimation(AnimAssetClient* client, const char* name) {
    if (m_haveValidClient || client == nullptr || name == nullptr || !client->IsLoaded()) {
        return false;
    }
    // Must run before the flag is set below, because Reset clears that flag along with the old
    // channels and times.
    Reset();
    // Only the pointer is kept, so the client has to outlive the attachment; the name is copied.
    m_myAssetClient = client;
    m_animationChannelBaseName = name;
    m_haveValidClient = true;
    return true;
}

// The transform and colour records keep their old pointers, and the two flags alone stop them from
// being used. Targets keep the value last written; call ResetAnimation first to put the bases
// back.
void SimpleAnimPlayer::Reset() {
    m_haveValidClient = false;
    m_haveTransformChannel = false;
    m_haveABGRChannel = false;
    m_FloatChannels.clear();
    m_animStartTime = kNoStart;
    m_animEndTime = -kNoStart;
    m_animDuration = 0.0f;
}

// The span starts inverted, at 100000 to -100000, so that the first curve sets both ends. A curve
// over 2 to 5 gives a passing duration of -100002, then 3 once its end is taken. A second curve
// over 1 to 4 moves only the start, and the duration becomes 4.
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
    // Stored before the completeness test, so a refused binding can leave nulls here; the flag
    // stays false and Evaluate skips the channel.
    c.m_translateXCurve = curves[0];
    c.m_translateYCurve = curves[1];
    c.m_translateZCurve = curves[2];
    c.m_rotateXCurve = curves[3];
    c.m_rotateYCurve = curves[4];
    c.m_rotateZCurve = curves[5];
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

bool SimpleAnimPlayer::AddColourAnimation(std::uint32_t* target, EChannelAnimationType type) {
    if (!m_haveValidClient || target == nullptr || m_haveABGRChannel) {
        return false;
    }
    animCurve* curves[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const std::string channel = m_animationChannelBaseName + kColourSuffixes[i];
        curves[i] = m_myAssetClient->FindCurve(ELFHASH::BuildHash(channel.c_str()));
        any = any || curves[i] != nullptr;
    }
    if (!any) {
        return false;
    }
    RGBAChannel& c = m_ABGRChannel;
    c.m_RCurve = curves[0];
    c.m_GCurve = curves[1];
    c.m_BCurve = curves[2];
    c.m_ACurve = curves[3];
    c.m_myABGR = target;
    c.m_baseABGR = *target;
    c.m_animationType = type;
    m_haveABGRChannel = true;
    for (const animCurve* curve : curves) {
        if (curve != nullptr) {
            WidenTimes(*curve);
        }
    }
    return true;
}

bool SimpleAnimPlayer::AddFloatAnimation(const char* attribute, float* target, EChannelAnimationType type) {
    if (!m_haveValidClient || attribute == nullptr || target == nullptr) {
        return false;
    }
    const std::string channel = m_animationChannelBaseName + "." + attribute;
    const std::uint32_t hash = ELFHASH::BuildHash(channel.c_str());
    animCurve* const curve = m_myAssetClient->FindCurve(hash);
    if (curve == nullptr) {
        return false;
    }
    // The base is the float's value at this moment. Floats are written in binding order, so when
    // one is bound twice the later channel's value stands.
    m_FloatChannels.push_back(FloatChannel{hash, curve, target, *target, type});
    WidenTimes(*curve);
    return true;
}

void SimpleAnimPlayer::RebaseTransformAnimation(const cMatrix& m) {
    if (m_haveValidClient && m_haveTransformChannel) {
        m_TransformChannel.m_baseTransform = m;
    }
}

void SimpleAnimPlayer::ResetAnimation() {
    if (!m_haveValidClient) {
        return;
    }
    if (m_haveTransformChannel) {
        *m_TransformChannel.m_myTransform = m_TransformChannel.m_baseTransform;
    }
    if (m_haveABGRChannel) {
        *m_ABGRChannel.m_myABGR = m_ABGRChannel.m_baseABGR;
    }
    for (const FloatChannel& f : m_FloatChannels) {
        *f.m_myFloat = f.m_baseFloat;
    }
}

bool SimpleAnimPlayer::Evaluate(float time, long& loops) {
    // With no channel bound the duration is still 0, so this also keeps the division below away
    // from zero.
    if (!m_haveValidClient || m_animDuration == 0.0f) {
        return false;
    }
    // A duration tiny beside the time gives more loops than a count holds: nothing is played then.
    const float passed = std::floor(time / m_animDuration);
    constexpr float kCountLimit = 9223372036854775808.0f;  // 2^63
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    // The count is floored: with a duration of 3, time 7 gives 2 and time -1 gives -1.
    if (!(passed >= -kCountLimit && passed < kCountLimit)) {
        return false;
    }
    const float t = m_animStartTime + time;
    if (m_haveTransformChannel) {
        EvaluateTransform(t);
    }
    if (m_haveABGRChannel) {
        EvaluateColour(t);
    }
    for (FloatChannel& f : m_FloatChannels) {
        const float value = f.m_curve->Evaluate(t);
        *f.m_myFloat = f.m_animationType == APPEND ? value + f.m_baseFloat : value;
    }
    loops = static_cast<long>(passed);
    return true;
}

void SimpleAnimPlayer::EvaluateTransform(float t) {
    TransformChannel& c = m_TransformChannel;
    const float rx = c.m_rotateXCurve->Evaluate(t);
    const float ry = c.m_rotateYCurve->Evaluate(t);
    const float rz = c.m_rotateZCurve->Evaluate(t);
    const float tx = c.m_translateXCurve->Evaluate(t);
    const float ty = c.m_translateYCurve->Evaluate(t);
    const float tz = c.m_translateZCurve->Evaluate(t);
    // Rotations do not commute, so the order X, Y, Z matters. The translation is set after the
    // transposition and is therefore not turned by the rotation.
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
    // The base is used instead of the target's present value, so repeated evaluations do not
    // accumulate.
    if (c.m_animationType == APPEND) {
        result.Mul(result, c.m_baseTransform);
    }
    *c.m_myTransform = result;
}

void SimpleAnimPlayer::EvaluateColour(float t) {
    const RGBAChannel& c = m_ABGRChannel;
    animCurve* const curves[4] = {c.m_RCurve, c.m_GCurve, c.m_BCurve, c.m_ACurve};
    // Starting from the base keeps the bytes that have no curve. With base 0x80402010 and only a
    // red curve at 0.5, 127.5 truncates to 0x7F and the word becomes 0x8040207F.
    std::uint32_t word = c.m_baseABGR;
    for (int i = 0; i < 4; ++i) {
        if (curves[i] != nullptr) {
            const int shift = 8 * i;
            word = (word & ~(0xFFu << shift)) |
                   (std::uint32_t{ColourByte(255.0f * curves[i]->Evaluate(t))} << shift);
        }
    }
    *c.m_myABGR = word;
}
