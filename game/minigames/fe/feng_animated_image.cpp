/*
 * Turns time on the mini-game clock into one visible image out of a set. Update measures the time
 * since mAnimationStartTime in seconds (3000 ticks each) and picks a frame, SetFrame clamps and
 * stores it, and ShowFrames sets the objects' hidden flags to match. Progress is held only as that
 * start time, so looping or changing the duration moves the start time. A duration of 0 is the
 * stopped state.
 */
#include "game/minigames/fe/feng_animated_image.h"

#include <algorithm>

#include "foundation/maths/float_convert.h"
#include "game/minigames/fe/minigame_fe_link.h"

void cFEngAnimatedImage::Init(FEObject* const* images, const std::uint32_t count) {
    muNumImagesInAnimation = std::min(count, kMaxFrames);
    mrAnimationDuration = 0.0f;
    mAnimationStartTime = cTime(0);
    muFrame = 0;
    mbVisible = true;
    for (std::uint32_t i = 0; i < muNumImagesInAnimation; ++i) {
        // A null entry becomes the shared placeholder, so frame indices keep their places.
        maFEngImages[i].Init(images[i]);
    }
    SetFrame(0);
}

void cFEngAnimatedImage::Deinit() {
    for (cFEngImage& image : maFEngImages) {
        // Walks the whole array, so slots that were never filled are skipped by their null
        // pointer.
        if (image.GetObject() != nullptr) {
            image.Deinit();
        }
    }
}

void cFEngAnimatedImage::Update(const cTime* now) {
    // Only a positive duration runs: a negative one would never finish a pass.
    if (!(mrAnimationDuration > 0.0f)) {
        return;
    }
    float elapsed = static_cast<float>((*now - mAnimationStartTime).mTicks) / 3000.0f;
    while (elapsed > mrAnimationDuration) {
        if (!mbLooping) {
            // A one-shot pass stops here without touching the frame, so the image set last stays
            // up.
            mrAnimationDuration = 0.0f;
            return;
        }
        elapsed -= mrAnimationDuration;
        // Carries the overshoot into the next pass. With a 2 s duration and 5 s elapsed the loop
        // leaves 1 s, and the start lands 3000 ticks back.
        mAnimationStartTime = GetMiniGameFEngTime() - cTime(TruncateToInt32(elapsed * 3000.0f));
    }
    // The extra 1/255 s keeps elapsed == duration on the last frame: four frames over 1 s give 1 /
    // 0.2539 = 3.94, frame 3, where a plain 0.25 would give 4.
    const float frameLength = mrAnimationDuration / static_cast<float>(muNumImagesInAnimation) + 1.0f / 255.0f;
    const std::uint32_t frame = static_cast<std::uint32_t>(std::max(elapsed, 0.0f) / frameLength);
    if (frame != muFrame) {
        SetFrame(frame);
    }
}

void cFEngAnimatedImage::SetFrame(const std::uint32_t frame) {
    // A rounding at very long durations must not step past the last frame.
    muFrame = muNumImagesInAnimation == 0 ? 0 : std::min(frame, muNumImagesInAnimation - 1);
    // While hidden only muFrame changes; SetVisible(true) then shows the frame reached.
    if (mbVisible) {
        ShowFrames();
    }
}

void cFEngAnimatedImage::SetVisible(const bool visible) {
    mbVisible = visible;
    if (visible) {
        ShowFrames();
        return;
    }
    for (std::uint32_t i = 0; i < muNumImagesInAnimation; ++i) {
        if (FEObject* object = maFEngImages[i].GetObject()) {
            HideFEngObject(object);
        }
    }
}

void cFEngAnimatedImage::ShowFrames() const {
    for (std::uint32_t i = 0; i < muNumImagesInAnimation; ++i) {
        if (FEObject* object = maFEngImages[i].GetObject()) {
            SetFEngObjectVisible(object, i == muFrame);
        }
    }
}

void cFEngAnimatedImage::SetAnimationDuration(const float seconds, const bool looping) {
    const cTime now = GetMiniGameFEngTime();
    if (mrAnimationDuration == 0.0f) {
        mAnimationStartTime = now;
    } else {
        // Keeps the fraction done, not the seconds: 1 s into a 2 s pass is 0.5, so a new duration
        // of 4 s puts the start 2 s back.
        const float progress = static_cast<float>((now - mAnimationStartTime).mTicks) / 3000.0f / mrAnimationDuration;
        mAnimationStartTime = now - cTime(TruncateToInt32(seconds * progress * 3000.0f));
    }
    mrAnimationDuration = seconds;
    mbLooping = looping;
}

FEVector3 cFEngAnimatedImage::GetPosition() const {
    const FEObject* object = maFEngImages[0].GetObject();
    return object != nullptr ? object->GetPosition() : FEVector3{};
}

void cFEngAnimatedImage::SetPosition(const FEVector3& position) {
    for (std::uint32_t i = 0; i < muNumImagesInAnimation; ++i) {
        if (FEObject* object = maFEngImages[i].GetObject()) {
            // Hidden frames move too, or the picture would jump at the next flip.
            object->SetPosition(position, false);
        }
    }
}

void cFEngAnimatedImage::SetPositionX(const float x) {
    for (std::uint32_t i = 0; i < muNumImagesInAnimation; ++i) {
        if (FEObject* object = maFEngImages[i].GetObject()) {
            FEVector3 position = object->GetPosition();
            position.x = x;
            object->SetPosition(position, false);
        }
    }
}

void cFEngAnimatedImage::SetRotation(const float angle, const bool add) {
    for (std::uint32_t i = 0; i < muNumImagesInAnimation; ++i) {
        maFEngImages[i].SetRotation(angle, add);
    }
}
