// Front-end objects that animate from a start state to an end state over a duration on the mini-game
// clock: position, colour, size and rotation, and for images the texture window's two corners. The
// caller writes the values of the channels it wants, sets their bits in mx8Flags, then calls Animate.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "game/minigames/fe/feng_object.h"

// A 0-1 colour (x red, y green, z blue, w alpha) as the front end's packed alpha, red, green, blue.
[[nodiscard]] std::uint32_t PackFEngColour(const cVector& colour);

class cFEngDynamicObject {
public:
    // Channels of mx8Flags.
    static constexpr std::uint8_t kPosition = 0x01;
    static constexpr std::uint8_t kColour = 0x02;
    static constexpr std::uint8_t kSize = 0x04;
    static constexpr std::uint8_t kRotation = 0x08;
    static constexpr std::uint8_t kUpperLeftUV = 0x10;
    static constexpr std::uint8_t kLowerRightUV = 0x20;

    using AnimateCallback = void (*)();

    cFEngDynamicObject() = default;
    cFEngDynamicObject(const cFEngDynamicObject&) = delete;
    cFEngDynamicObject& operator=(const cFEngDynamicObject&) = delete;
    virtual ~cFEngDynamicObject() = default;

    void Init(FEObject* object);
    void Deinit() { mFEngObject.Deinit(); }
    // Starts the flagged channels now (mini-game time); the call-back runs once at the end (may be null).
    void Animate(float seconds, AnimateCallback callback);
    void Update(const cTime* now);
    // Freezes every flagged channel where it is now, so that new end values continue from here.
    void UseCurrentStateAsInitialState();

    [[nodiscard]] FEObject* GetObject() const { return mFEngObject.GetObject(); }
    [[nodiscard]] bool IsAnimating() const { return mbAnimating; }

    cVector mStartColour{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mEndColour{0.0f, 0.0f, 0.0f, 0.0f};
    FEVector3 mStartPosition;
    FEVector3 mEndPosition;
    FEVector2 mStartSize;
    FEVector2 mEndSize;
    cFEngObject mFEngObject;
    float mrStartRotation = 0.0f;
    float mrEndRotation = 0.0f;
    float mrAnimDuration = 0.0f;
    cTime mAnimationStartTime{0};
    bool mbAnimating = false;
    std::uint8_t mx8Flags = 0;
    AnimateCallback m_pAnimateCallback = nullptr;

protected:
    // Sets every flagged channel to start + (end - start) × t; t = 1 sets the end values exactly.
    virtual void ApplyChannels(float t);
    // Writes the channels' values at t into both their start and end values.
    virtual void FreezeChannels(float t);
    [[nodiscard]] float Progress(const cTime& now) const;
};

class cFEngDynamicImage : public cFEngDynamicObject {
public:
    FEVector2 mStartUpperLeftUV;
    FEVector2 mEndUpperLeftUV;
    FEVector2 mStartLowerRightUV;
    FEVector2 mEndLowerRightUV;

protected:
    void ApplyChannels(float t) override;
    void FreezeChannels(float t) override;
};

class cFEngDynamicString : public cFEngDynamicObject {};
