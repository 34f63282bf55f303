// A flip-book of up to four images of a package: one shown at a time, stepping through them over a
// duration on the mini-game clock, once or looping. Frames keep counting while the flip-book is hidden.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/minigames/fe/feng_object.h"

class cFEngAnimatedImage {
public:
    static constexpr std::uint32_t kMaxFrames = 4;

    // count objects, one per frame (more than four are not taken); frame 0 shown, stopped.
    void Init(FEObject* const* images, std::uint32_t count);
    void Deinit();
    void Update(const cTime* now);
    void SetFrame(std::uint32_t frame);
    void SetVisible(bool visible);
    // Keeps the progress of a running pass; a stopped flip-book starts its pass now. 0 stops it.
    void SetAnimationDuration(float seconds, bool looping);

    [[nodiscard]] FEVector3 GetPosition() const;
    void SetPosition(const FEVector3& position);
    void SetPositionX(float x);
    void SetRotation(float angle, bool add);

    [[nodiscard]] std::uint32_t GetFrame() const { return muFrame; }
    [[nodiscard]] bool IsRunning() const { return mrAnimationDuration != 0.0f; }

    cFEngImage maFEngImages[kMaxFrames];
    std::uint32_t muNumImagesInAnimation = 0;
    std::uint32_t muFrame = 0;
    float mrAnimationDuration = 0.0f;
    cTime mAnimationStartTime{0};
    bool mbLooping = false;
    bool mbVisible = true;

private:
    void ShowFrames() const;
};
