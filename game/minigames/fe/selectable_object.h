// Objects that players' on-screen pointers hover, press, drag and release, with a circular or
// rectangular hit area; optionally they fade out and back in at a random place when they come to rest
// outside the screen's safe width.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/minigames/fe/feng_dynamic_object.h"
#include "game/minigames/fe/feng_object.h"

enum eSafeZoneTeleportState : std::int32_t {
    eSafeZoneTeleportState_None = 0,
    eSafeZoneTeleportState_FadeOut = 1,
    eSafeZoneTeleportState_FadeIn = 2,
};

enum SelectionType : std::int32_t {
    eST_CIRCLE = 0,
    eST_RECTANGLE = 1,
};

// What the pointer component reports to the object under a player's pointer.
enum ePointerSelectionAction : std::int32_t {
    ePointerSelectionAction_Over = 1,
    ePointerSelectionAction_Out = 2,
    ePointerSelectionAction_ButtonDown = 3,
    ePointerSelectionAction_ButtonUp = 4,
};

// Half the width inside which objects stay: 0.85 of the half screen, 544 wide or 408 on a 4:3 display.
[[nodiscard]] float GetMiniGameSafeHalfWidth();
// The mini-games' screen width: 1280 on a display wider than 1.7:1, else 960.
[[nodiscard]] float GetMiniGameScreenWidth();

class cSelectableObject {
public:
    // mx8Flags
    static constexpr std::uint8_t kMultipleHolders = 0x01;
    static constexpr std::uint8_t kDraggable = 0x02;
    static constexpr std::uint8_t kLocked = 0x04;
    static constexpr std::uint8_t kAnyoneReleases = 0x08;
    static constexpr std::uint8_t kTeleportOutsideSafeZone = 0x10;

    static constexpr std::int32_t kTeleportFadeTicks = 1500;  // each half of a teleport, 0.5 s

    cSelectableObject() = default;
    cSelectableObject(const cSelectableObject&) = delete;
    cSelectableObject& operator=(const cSelectableObject&) = delete;
    virtual ~cSelectableObject() = default;

    virtual void OnMouseOver() {}
    virtual void OnMouseOut() {}
    virtual void OnButtonDown(bool flag) { (void)flag; }
    virtual void OnButtonUp(bool flag) { (void)flag; }
    virtual void OnDrag() {}
    virtual void OnDrop() {}
    // Moves a dragged object with its holder's pointer.
    virtual void UpdateFromPointer(std::uint8_t player, const FEVector3& pointer);
    [[nodiscard]] virtual FEVector3 GetPosition() const = 0;
    virtual void SetPosition(const FEVector3& position) = 0;
    [[nodiscard]] virtual cFEngObject* GetFEngObject() = 0;

    void Init(std::uint8_t flags);
    void Deinit() {}
    // Whether the pointer event is accepted, so that its handler is to be called.
    bool UpdateSelectedInfo(std::uint8_t player, ePointerSelectionAction action, const FEVector3& pointer);
    [[nodiscard]] bool IsPointerOverObject(const FEVector3& pointer) const;
    // Always writes the squared distance first; tolerance widens the area.
    [[nodiscard]] bool IsPointerOverObject(const FEVector3& pointer, float tolerance, float* squaredDistance) const;
    void OnLandedOnGround();
    void Update(const cTime* now);

    [[nodiscard]] bool IsHeldBy(const std::uint8_t player) const {
        return (mu8PlayerSelectionBitField & (1u << player)) != 0;
    }

    eSafeZoneTeleportState meSafeZoneTeleportState = eSafeZoneTeleportState_None;
    SelectionType m_Type = eST_CIRCLE;
    float mrHalfWidth = 0.0f;
    float mrHalfHeight = 0.0f;
    float mrRadius = 0.0f;
    float mrOffsetX = 0.0f;
    float mrOffsetY = 0.0f;
    cTime mTeleportFadeTime{0};
    std::uint8_t mu8PlayerSelectionBitField = 0;
    std::uint8_t mx8Flags = 0;
    bool mbIsBeingDragged = false;

private:
    void SetAlpha(std::int32_t alpha);
};

class cFEngSelectableImage : public cFEngImage, public cSelectableObject {
public:
    using cFEngImage::Init;         // the object
    using cSelectableObject::Init;  // the behaviour flags
    [[nodiscard]] FEVector3 GetPosition() const override;
    void SetPosition(const FEVector3& position) override;
    [[nodiscard]] cFEngObject* GetFEngObject() override { return this; }
};

class cFEngSelectableDynamicImage : public cFEngDynamicImage, public cSelectableObject {
public:
    using cFEngDynamicImage::Init;  // the object
    using cSelectableObject::Init;  // the behaviour flags
    [[nodiscard]] FEVector3 GetPosition() const override;
    // Also the start of the next animation.
    void SetPosition(const FEVector3& position) override;
    [[nodiscard]] cFEngObject* GetFEngObject() override { return &mFEngObject; }
};

// Highlights itself while a pointer is over it.
class cFEngButton : public cFEngSelectableImage {
public:
    void OnMouseOver() override;
    void OnMouseOut() override;
};
