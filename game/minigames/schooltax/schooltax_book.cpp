#include "game/minigames/schooltax/schooltax_book.h"

#include "frontend/engine/feng/fe_object.h"

void Book::Init(FEObject* object, const std::uint8_t flags) {
    cFEngImage::Init(object);
    cSelectableObject::Init(flags);
    if (object != nullptr) {
        mOwnColour = object->GetColor();
    }
    m_State = SchoolTax::eBS_Idle;
    m_BeenGrabbedBefore = false;
}

void Book::Colour(const FEColor& colour) const {
    if (FEObject* object = GetObject()) {
        object->SetColor(colour, false);
    }
}

// Our pictures carry their colour in the object rather than in a texture: a hover halves it and leaving
// gives it back, as a grey and a white tint would.
void Book::OnMouseOver() {
    Colour(FEColor(mOwnColour.b * 127 / 255, mOwnColour.g * 127 / 255, mOwnColour.r * 127 / 255, 255));
}

void Book::OnMouseOut() {
    Colour(mOwnColour);
}

float Book::Width() const {
    return GetObject() != nullptr ? GetObject()->GetSize().x : 0.0f;
}

float Book::Height() const {
    return GetObject() != nullptr ? GetObject()->GetSize().y : 0.0f;
}
