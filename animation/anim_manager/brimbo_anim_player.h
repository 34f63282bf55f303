// Plays an exported camera animation onto one matrix and joins it to the cameras around it: an intro link
// from a given camera into the animation and an outro link from its last key to a destination camera. Each
// link is a two-key animation made in memory whose pace matches the animation's at the join.
#pragma once
#include <string>

#include "animation/anim_manager/anim_asset.h"
#include "animation/anim_manager/simple_anim_player.h"
#include "foundation/maths/matrix.h"

class CustomAnim {
public:
    // Six channels of two keys: one continuing the exported key toKeyIndex of toChannel, the other at
    // fromMat's position and angles, duration apart (reversed: the exported key first).
    void Create(const std::string& name, const cMatrix& fromMat, const SimpleAnimPlayer::TransformChannel& toChannel,
                float duration, long toKeyIndex, bool reversed);
    [[nodiscard]] AnimAssetClient& Client() { return m_AssetClient; }

    // The Euler angles of a camera frame given in entity convention.
    static void GetTransposedEulerAngles(const cMatrix& m, cVector& angles);
    // angle moved by whole turns as close to target as it gets.
    [[nodiscard]] static float MinimizeAngle(float angle, float target);
    // modifiedEuler or its equivalent triple, wrapped towards originalEuler, whichever lies closer.
    [[nodiscard]] static cVector MinimizeEuler(const cVector& originalEuler, const cVector& modifiedEuler);
    // A key at fromTime and fromValue whose tangents point along the line to other (negated: reverse).
    [[nodiscard]] static animKey CreateKey(float fromValue, float fromTime, const animKey& other, bool reverse);
    // A two-key curve taking connectingTo's flags; its key toKeyIndex at timeToComplete (reverse: at 0).
    static void CreateCurve(animCurve& out, float fromValue, float timeToComplete, const animCurve* connectingTo,
                            long toKeyIndex, bool reverse);

private:
    AnimAssetClient m_AssetClient;
};

class BrimboAnimPlayer {
public:
    static constexpr float STEP_SIZE = 0.01f;
    static constexpr float kMinimumLinkSpeed = 0.001f;
    static constexpr float kLookAhead = 5.0f;
    static constexpr float kKeyProbe = 0.1f;

    BrimboAnimPlayer() { m_AnimatedMatrix.BuildIdentity(); }

    // Binds the animation; with a start camera an intro link leads from it into the animation (from its
    // start when lCompleteAnimation, else from the key where it moves away from the camera's view). Drops
    // the outro.
    void SetAnim(AnimAssetClient* anim, const cMatrix* lpFromCamera, bool lCompleteAnimation, float lSpeedMulti,
                 float lIntroSpeedMul);
    // An outro link from the animation's last key to toCamera.
    void SetDestination(const cMatrix& toCamera, float lOutroSpeedMul);
    // Writes the animated matrix for the time since the start.
    void Evaluate(float timeSeconds);
    // The whole length in seconds at the play speed (0 at a speed of 0).
    [[nodiscard]] float GetAnimDuration() const;
    // The key of the animation's translateX curve where it starts moving away from from.
    long ClosestForwardKeyFrame(const cVector& from, float* outTime);

    [[nodiscard]] const cMatrix& GetAnimatedMatrix() const { return m_AnimatedMatrix; }
    [[nodiscard]] AnimAssetClient* GetAnim() const { return m_AnimationAsset; }
    [[nodiscard]] float GetStartLinkTime() const { return m_StartLinkTime; }

private:
    // The main animation's position at a player time (it writes the animated matrix).
    cVector PositionAt(float time);

    SimpleAnimPlayer m_AnimPlayer;
    SimpleAnimPlayer m_LinkingAnimPlayer;
    SimpleAnimPlayer m_OutroAnimPlayer;
    AnimAssetClient* m_AnimationAsset = nullptr;
    cMatrix m_AnimatedMatrix;
    float m_StartLinkTime = 0.0f;
    float m_PlaySpeed = 1.0f;
    CustomAnim m_LinkingAnim;
    CustomAnim m_OutroAnim;
};
