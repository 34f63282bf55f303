/*
 * Tracks which players hold an object, moves it with a dragging pointer, tests hits and runs the
 * teleport fade. A press accepted by UpdateSelectedInfo records the grab offset that
 * UpdateFromPointer later subtracts. OnLandedOnGround only starts a teleport; repeated Update
 * calls carry it through fade-out, the move and fade-in. Position and object come from virtual
 * methods, so the same logic serves plain and animated images.
 */
#include "game/minigames/fe/selectable_object.h"

#include <cmath>

#include "foundation/maths/rand_table.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_hash.h"
#include "render/framework/render_framework.h"

namespace {

constexpr float kWideAspect = 1.7f;
constexpr std::uint32_t kHighlightScript = FEHashUpper("Highlight");
constexpr std::uint32_t kUnhighlightScript = FEHashUpper("Unhighlight");

cTime GameClock() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

}  // namespace

float GetMiniGameScreenWidth() {
    return cRenderFrameWork::GetMe()->GetDisplayAspect() > kWideAspect ? 1280.0f : 960.0f;
}

float GetMiniGameSafeHalfWidth() {
    return 0.85f * GetMiniGameScreenWidth() / 2.0f;
}

void cSelectableObject::Init(const std::uint8_t flags) {
    mu8PlayerSelectionBitField = 0;
    mbIsBeingDragged = false;
    // Resets the shape to a circle, so a rectangle has to be chosen after Init. The sizes are not
    // reset.
    m_Type = eST_CIRCLE;
    meSafeZoneTeleportState = eSafeZoneTeleportState_None;
    mx8Flags = flags;
}

bool cSelectableObject::UpdateSelectedInfo(const std::uint8_t player, const ePointerSelectionAction action,
                                           const FEVector3& pointer) {
    // One bit per player, so player 2 is 0x04; the eight-bit field has room for players 0 to 7.
    const auto bit = static_cast<std::uint8_t>(1u << player);
    switch (action) {
        case ePointerSelectionAction_Over:
        case ePointerSelectionAction_Out:
            // Hover changes are refused during a drag, so the object is not highlighted or
            // unhighlighted while it moves.
            return !mbIsBeingDragged;
        case ePointerSelectionAction_ButtonDown: {
            // Without kMultipleHolders a press needs an empty field, so even the current holder
            // cannot press again. kLocked refuses every press.
            const bool free = (mx8Flags & kMultipleHolders) != 0 || mu8PlayerSelectionBitField == 0;
            if (!free || (mx8Flags & kLocked) != 0) {
                return false;
            }
            mbIsBeingDragged = (mx8Flags & kDraggable) != 0;
            mu8PlayerSelectionBitField |= bit;
            if (mbIsBeingDragged) {
                const FEVector3 position = GetPosition();
                // Remembers where the object was grabbed so it doesn't snap to the pointer:
                // grabbed at 110 with its position at 100, it goes to 140 when the pointer reaches
                // 150.
                mrOffsetX = pointer.x - position.x;
                mrOffsetY = pointer.y - position.y;
            }
            return true;
        }
        case ePointerSelectionAction_ButtonUp: {
            const bool holds = (mu8PlayerSelectionBitField & bit) != 0;
            // kLocked cancels kAnyoneReleases, but a player who already holds the object can still
            // let go.
            const bool anyone = (mx8Flags & kLocked) == 0 && (mx8Flags & kAnyoneReleases) != 0;
            if (!holds && !anyone) {
                return false;
            }
            mbIsBeingDragged = false;
            mu8PlayerSelectionBitField &= static_cast<std::uint8_t>(~bit);
            return true;
        }
    }
    return true;
}

void cSelectableObject::UpdateFromPointer(const std::uint8_t player, const FEVector3& pointer) {
    // kDraggable is tested again because the flags are public and may change after the press.
    if (!IsHeldBy(player) || !mbIsBeingDragged || (mx8Flags & kDraggable) == 0) {
        return;
    }
    SetPosition(FEVector3{pointer.x - mrOffsetX, pointer.y - mrOffsetY, GetPosition().z});
}

bool cSelectableObject::IsPointerOverObject(const FEVector3& pointer) const {
    const FEVector3 position = GetPosition();
    const float dx = pointer.x - position.x;
    const float dy = pointer.y - position.y;
    switch (m_Type) {
        case eST_CIRCLE:
            // Compares squares, which needs no square root; the edge itself counts as inside.
            return dx * dx + dy * dy <= mrRadius * mrRadius;
        case eST_RECTANGLE:
            return -mrHalfWidth <= dx && dx <= mrHalfWidth && -mrHalfHeight <= dy && dy <= mrHalfHeight;
    }
    return false;
}

bool cSelectableObject::IsPointerOverObject(const FEVector3& pointer, const float tolerance,
                                            float* squaredDistance) const {
    const FEVector3 position = GetPosition();
    const float dx = pointer.x - position.x;
    const float dy = pointer.y - position.y;
    *squaredDistance = dx * dx + dy * dy;
    switch (m_Type) {
        case eST_CIRCLE:
            // For a circle the tolerance is in squared units: radius 10 with tolerance 44 reaches
            // 12 units from the centre. For a rectangle it is plain units added on each side.
            return *squaredDistance - tolerance <= mrRadius * mrRadius;
        case eST_RECTANGLE:
            return dx - tolerance <= mrHalfWidth && dx + tolerance >= -mrHalfWidth && dy - tolerance <= mrHalfHeight &&
                   dy + tolerance >= -mrHalfHeight;
    }
    return false;
}

void cSelectableObject::OnLandedOnGround() {
    if ((mx8Flags & kTeleportOutsideSafeZone) != 0 && std::fabs(GetPosition().x) > GetMiniGameSafeHalfWidth()) {
        meSafeZoneTeleportState = eSafeZoneTeleportState_FadeOut;
        // The deadline is on the game clock, so Update has to compare it with that clock and not
        // with the time it is passed.
        mTeleportFadeTime = GameClock() + cTime(kTeleportFadeTicks);
    }
}

void cSelectableObject::Update(const cTime* /*now*/) {
    if (meSafeZoneTeleportState == eSafeZoneTeleportState_None) {
        return;
    }
    const cTime now = GameClock();
    const float remaining = static_cast<float>((mTeleportFadeTime - now).mTicks) / 3000.0f;
    if (meSafeZoneTeleportState == eSafeZoneTeleportState_FadeOut) {
        if (remaining > 0.0f) {
            // Falls linearly to 0 over the half second: with 0.25 s left the alpha is 127.
            SetAlpha(static_cast<std::int32_t>(255.0f * remaining / 0.5f));
            return;
        }
        meSafeZoneTeleportState = eSafeZoneTeleportState_FadeIn;
        // Fade-in is timed from now, not from the old deadline, so a late Update doesn't shorten
        // it.
        mTeleportFadeTime = now + cTime(kTeleportFadeTicks);
        SetAlpha(0);
        const float half = GetMiniGameSafeHalfWidth();
        FEVector3 position = GetPosition();
        // Moved while fully transparent, so the jump isn't seen. With a half width of 544, a
        // random value of 0.75 gives x = 272.
        position.x = -half + 2.0f * half * NextRand01();
        SetPosition(position);
        return;
    }
    if (remaining > 0.0f) {
        SetAlpha(static_cast<std::int32_t>(255.0f * (1.0f - remaining / 0.5f)));
        return;
    }
    meSafeZoneTeleportState = eSafeZoneTeleportState_None;
    // The last fading step may have stopped short of full alpha, so it is set outright.
    SetAlpha(255);
}

void cSelectableObject::SetAlpha(const std::int32_t alpha) {
    FEObject* object = GetFEngObject()->GetObject();
    if (object == nullptr) {
        return;
    }
    // Starts from the current colour so that only alpha changes.
    FEColor colour = object->GetColor();
    colour.a = alpha;
    object->SetColor(colour, false);
}

FEVector3 cFEngSelectableImage::GetPosition() const {
    return mpFEngObject != nullptr ? mpFEngObject->GetPosition() : FEVector3{};
}

void cFEngSelectableImage::SetPosition(const FEVector3& position) {
    if (mpFEngObject != nullptr) {
        mpFEngObject->SetPosition(position, false);
    }
}

FEVector3 cFEngSelectableDynamicImage::GetPosition() const {
    const FEObject* object = mFEngObject.GetObject();
    return object != nullptr ? object->GetPosition() : FEVector3{};
}

void cFEngSelectableDynamicImage::SetPosition(const FEVector3& position) {
    // If a position animation is running, its next Update blends from this new start at the
    // progress already made, replacing the position set below.
    mStartPosition = position;
    if (FEObject* object = mFEngObject.GetObject()) {
        object->SetPosition(position, false);
    }
}

void cFEngButton::OnMouseOver() {
    if (mpFEngObject != nullptr) {
        mpFEngObject->SetScript(kHighlightScript, false);
    }
}

void cFEngButton::OnMouseOut() {
    if (mpFEngObject != nullptr) {
        mpFEngObject->SetScript(kUnhighlightScript, false);
    }
}
