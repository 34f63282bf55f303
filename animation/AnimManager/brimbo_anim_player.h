// Plays an exported camera animation onto one matrix, joined to the cameras before and after it. While no
// animation can be loaded (AnimManager) the player holds none: it lasts 0 s and leaves its matrix as it is.
#pragma once

#include "foundation/maths/matrix.h"

class AnimAssetClient;

class BrimboAnimPlayer {
public:
    BrimboAnimPlayer() { m_AnimatedMatrix.BuildIdentity(); }

    void SetAnim(AnimAssetClient* anim, const cMatrix* fromCamera, bool completeAnimation, float speed,
                 float introSpeed) {
        (void)fromCamera;
        (void)completeAnimation;
        (void)introSpeed;
        m_pAnim = anim;
        m_Speed = speed;
    }
    void SetDestination(const cMatrix& toCamera, float outroSpeed) {
        (void)outroSpeed;
        m_Destination = toCamera;
        m_HasDestination = true;
    }
    // Writes the animated matrix for the time since the start.
    void Evaluate(float seconds) { (void)seconds; }
    // The whole length in seconds at the play speed.
    [[nodiscard]] float GetAnimDuration() const { return 0.0f; }
    [[nodiscard]] const cMatrix& GetAnimatedMatrix() const { return m_AnimatedMatrix; }
    [[nodiscard]] AnimAssetClient* GetAnim() const { return m_pAnim; }

private:
    AnimAssetClient* m_pAnim = nullptr;
    float m_Speed = 1.0f;
    cMatrix m_AnimatedMatrix;
    cMatrix m_Destination{};
    bool m_HasDestination = false;
};
