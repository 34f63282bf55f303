// Plays one node's channels of an "ANIM" asset onto values the caller owns: a matrix, a packed colour word
// and any number of floats. It keeps no clock: the caller passes the time since the animation started, and
// what happens past the end is what the curves' infinity rules give.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"

class AnimAssetClient;
class animCurve;

class SimpleAnimPlayer {
public:
    enum EChannelAnimationType { OVERWRITE = 0, APPEND = 1 };

    struct TransformChannel {
        animCurve* m_translateXCurve = nullptr;
        animCurve* m_translateYCurve = nullptr;
        animCurve* m_translateZCurve = nullptr;
        animCurve* m_rotateXCurve = nullptr;
        animCurve* m_rotateYCurve = nullptr;
        animCurve* m_rotateZCurve = nullptr;
        cMatrix* m_myTransform = nullptr;
        cMatrix m_baseTransform{};
        EChannelAnimationType m_animationType = OVERWRITE;
        // The six curves in suffix order: translate x, y, z, rotate x, y, z.
        [[nodiscard]] animCurve* Curve(int i) const;
    };

    // Packed colour: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
    struct RGBAChannel {
        animCurve* m_RCurve = nullptr;  // null when the node has no such curve
        animCurve* m_GCurve = nullptr;
        animCurve* m_BCurve = nullptr;
        animCurve* m_ACurve = nullptr;
        std::uint32_t* m_myABGR = nullptr;
        std::uint32_t m_baseABGR = 0;
        EChannelAnimationType m_animationType = OVERWRITE;  // kept, not consulted: colours always overwrite
    };

    struct FloatChannel {
        std::uint32_t m_nameHash = 0;
        animCurve* m_curve = nullptr;
        float* m_myFloat = nullptr;
        float m_baseFloat = 0.0f;
        EChannelAnimationType m_animationType = OVERWRITE;
    };

    static constexpr float kNoStart = 100000.0f;
    static constexpr const char* kTransformSuffixes[6] = {".translateX", ".translateY", ".translateZ",
                                                          ".rotateX",    ".rotateY",    ".rotateZ"};
    // Colour curves in byte order red, green, blue, alpha.
    static constexpr const char* kColourSuffixes[4] = {".colorR", ".colorG", ".colorB", ".colorA"};

    virtual ~SimpleAnimPlayer() = default;

    // False when one is attached already, for a null client or name, or an unloaded client.
    bool AttachAnimation(AnimAssetClient* client, const char* name);
    void DetachAnimation() { Reset(); }
    // No channels, no times; the client and base name stay.
    void Reset();
    // Binds the six transform curves of the node to target; false (unbound) when one is missing.
    bool AddTransformAnimation(cMatrix* target, EChannelAnimationType type);
    // Binds whichever of the node's four colour curves exist to target; false when none does, when the
    // colour channel is bound already, without an animation or without a target.
    bool AddColourAnimation(std::uint32_t* target, EChannelAnimationType type);
    // Binds the node's curve "<node>.<attribute>" to target; false when it is missing, without an animation
    // or without a target. A float may be bound more than once.
    bool AddFloatAnimation(const char* attribute, float* target, EChannelAnimationType type);
    void RebaseTransformAnimation(const cMatrix& m);
    void ResetAnimation();
    [[nodiscard]] float GetAnimDuration() const { return m_animDuration; }
    [[nodiscard]] float GetAnimStartTime() const { return m_animStartTime; }
    // Writes the bound channels at start + time; loops = whole durations passed. False (nothing written)
    // without an animation, with a zero duration, or when the durations passed do not fit a count.
    bool Evaluate(float time, long& loops);
    // The same with the clock's ticks as seconds.
    bool Evaluate(const cTime& time, long& loops) {
        return Evaluate(static_cast<float>(time.mTicks) * 0.00033333333f, loops);
    }
    [[nodiscard]] bool HasTransformChannel() const { return m_haveTransformChannel; }
    [[nodiscard]] const TransformChannel& GetTransformChannel() const { return m_TransformChannel; }
    [[nodiscard]] bool HasColourChannel() const { return m_haveABGRChannel; }
    [[nodiscard]] std::size_t GetFloatChannelCount() const { return m_FloatChannels.size(); }

private:
    void WidenTimes(const animCurve& curve);
    void EvaluateTransform(float t);
    void EvaluateColour(float t);

    AnimAssetClient* m_myAssetClient = nullptr;
    std::string m_animationChannelBaseName;
    bool m_haveValidClient = false;
    float m_animStartTime = kNoStart;
    float m_animEndTime = -kNoStart;
    float m_animDuration = 0.0f;
    TransformChannel m_TransformChannel;
    bool m_haveTransformChannel = false;
    RGBAChannel m_ABGRChannel;
    bool m_haveABGRChannel = false;
    std::vector<FloatChannel> m_FloatChannels;
};
