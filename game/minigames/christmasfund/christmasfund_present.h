// A present under the tree: grabbed by a pointer, carried to a stocking, let go to fall, stuck in a full
// stocking's mouth until it is shaken down, then collected.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/christmasfund/christmasfund_rules.h"
#include "game/minigames/fe/selectable_object.h"

enum EPresentState : std::int32_t {
    EPS_Idle = 0,
    EPS_Grabbed = 1,
    EPS_Collecting = 2,
    EPS_BeatingDown = 3,
    EPS_Collected = 4,
};

class Present : public cFEngSelectableImage {
public:
    void Create(ePresentImageType type, const BrimboAudio::AudioEventDefinition* pickup,
                const BrimboAudio::AudioEventDefinition* drop);
    // Takes the package's tint of the object: a present under a pointer is drawn at half of it.
    void TakeTint();
    void OnMouseOver() override;
    void OnMouseOut() override;
    void OnButtonDown(bool /*flag*/) override {}
    void OnButtonUp(bool /*flag*/) override {}

    // Draggable and free for any pointer, or held where it is.
    void SetDraggable(bool draggable);
    void SetLocked(bool locked);
    // The present's drawn area, |width × height| of its current size.
    [[nodiscard]] float Area() const;
    [[nodiscard]] FEVector3 Size() const;

    FEVector2 mv2VisibleSize;
    FEVector3 m_FloorPos;
    std::uint32_t m_PlayerIndex = 0;
    EPresentState m_State = EPS_Idle;
    bool m_BeenGrabbedBefore = false;
    bool m_SqueezeHeard = false;
    FEColor m_Tint{255, 255, 255, 255};  // the squeeze plays once while it is stuck
    const BrimboAudio::AudioEventDefinition* m_pPickupSound = nullptr;
    const BrimboAudio::AudioEventDefinition* m_pDropSound = nullptr;
};
