// A school book: an image any player's hand can grab and drag, which falls when let go and drops into its
// owner's bag when let go over it.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_color.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/schooltax/schooltax_rules.h"

class Book : public cFEngSelectableImage {
public:
    // Nobody can take a book that was never initialised.
    Book() { cSelectableObject::mx8Flags = kLocked; }

    void Init(FEObject* object, std::uint8_t flags);
    void OnMouseOver() override;
    void OnMouseOut() override;
    void OnButtonDown(bool) override {}
    void OnButtonUp(bool) override {}

    [[nodiscard]] float Width() const;
    [[nodiscard]] float Height() const;

    std::uint32_t m_OwnerIndex = 0;
    std::uint32_t m_PlayerIndex = 0;  // who grabbed it last; the owner once the bag catches it
    SchoolTax::EBookState m_State = SchoolTax::eBS_NotUsed;
    bool m_BeenGrabbedBefore = false;

private:
    void Colour(const FEColor& colour) const;

    FEColor mOwnColour{255, 255, 255, 255};  // the package's colour, which a hover darkens
};
