/*
 * Holds a present's own state and look: its reset, its tint under a pointer, its flag bits and its
 * measured size. Grabbing and moving are done by the pointer and player components.
 */
#include "game/minigames/christmasfund/christmasfund_present.h"

#include <cmath>

void Present::Create(const ePresentImageType type, const BrimboAudio::AudioEventDefinition* pickup,
                     const BrimboAudio::AudioEventDefinition* drop) {
    mu8PlayerSelectionBitField = 0;
    mbIsBeingDragged = false;
    meSafeZoneTeleportState = eSafeZoneTeleportState_None;
    m_PlayerIndex = 0;
    m_State = EPS_Idle;
    m_BeenGrabbedBefore = false;
    m_SqueezeHeard = false;
    m_pPickupSound = pickup;
    m_pDropSound = drop;
    // An unknown type falls back to the small size instead of indexing outside the table.
    const bool known = type >= ePresentImageType_Small && type < ePresentImageType_Count;
    mv2VisibleSize = ChristmasFund::mav2PresentVisibleSizes[known ? type : ePresentImageType_Small];
}

void Present::TakeTint() {
    m_Tint = GetObject()->GetColor();
}

void Present::OnMouseOver() {
    // Halves the stored tint, not the current colour, so repeated calls do not darken it further.
    // TakeTint must have run first, or white is assumed.
    GetObject()->SetColor(FEColor(m_Tint.b / 2, m_Tint.g / 2, m_Tint.r / 2, m_Tint.a), false);
}

void Present::OnMouseOut() {
    GetObject()->SetColor(m_Tint, false);
}

void Present::SetDraggable(const bool draggable) {
    if (draggable) {
        cSelectableObject::mx8Flags |= kDraggable;
    } else {
        cSelectableObject::mx8Flags &= static_cast<std::uint8_t>(~kDraggable);
    }
}

void Present::SetLocked(const bool locked) {
    if (locked) {
        cSelectableObject::mx8Flags |= kLocked;
    } else {
        cSelectableObject::mx8Flags &= static_cast<std::uint8_t>(~kLocked);
    }
}

FEVector3 Present::Size() const {
    return GetObject()->GetSize();
}

// The absolute value keeps the area positive if one dimension is negative.
float Present::Area() const {
    const FEVector3 size = Size();
    return std::fabs(size.x * size.y);
}
