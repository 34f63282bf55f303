/*
 * Moves a bag image through its flight, its bounces and its landing on the floor or in a safe.
 * Launch starts a flight and SetIsInSafe narrows it to the safe's walls; Update calls Move in
 * those two states only. Landing returns a thrown bag to idle and turns one in a safe into a
 * collected one. Init must come first, as it records the floor height, size and tint that the rest
 * relies on.
 */
#include "game/minigames/bankdividend/bankdividend_bag.h"

#include <cmath>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/minigames/bankdividend/bankdividend_rules.h"
#include "game/minigames/bankdividend/bankdividend_sounds.h"
#include "game/minigames/fe/feng_dynamic_object.h"

namespace BankDividend {
namespace {

// Bounce mirrors the position at the plane and turns the velocity back; Rest stops the bag on the
// plane.
enum class eBagContact { None, Bounce, Rest };

}  // namespace
}  // namespace BankDividend

void cFEngObjectBag::Init(FEObject* object) {
    cFEngDynamicImage::Init(object);
    cSelectableObject::Init(0);
    meState = eBagState_Idle;
    const FEObject* image = GetObject();
    const FEVector3 size = image->GetSize();
    mvOriginalSize = FEVector2{size.x, size.y};
    mvVelocity = FEVector3{};
    // The height the image has now becomes the floor for every later flight, so it must already be
    // at its resting place.
    mrOriginalY = image->GetPosition().y;
    const FEColor colour = image->GetColor();
    // Scales the image's 0..255 colour to 0..1 factors: a channel of 51 becomes 0.2, and Tinted
    // multiplies by it.
    mvTint = cVector(static_cast<float>(colour.r) / 255.0f, static_cast<float>(colour.g) / 255.0f,
                     static_cast<float>(colour.b) / 255.0f, static_cast<float>(colour.a) / 255.0f);
    const float half = GetMiniGameScreenWidth() / 2.0f;
    kvTopLeft = FEVector3{-half, -360.0f, 0.0f};
    kvBottomRight = FEVector3{half, 360.0f, 0.0f};
}

// Leaves the position alone, so the flight starts wherever the bag is.
void cFEngObjectBag::Launch(const FEVector3& velocity, const std::uint32_t player) {
    mvVelocity = velocity;
    meState = eBagState_Thrown;
    muPlayerIndex = player;
}

// Multiplying by the original colour means that white gives back the image's own look.
cVector cFEngObjectBag::Tinted(const cVector& colour) const {
    return cVector(colour.x * mvTint.x, colour.y * mvTint.y, colour.z * mvTint.z, colour.w * mvTint.w);
}

void cFEngObjectBag::SetColourNow(const cVector& colour) {
    // The start colour is stored even when there is no image to paint.
    mStartColour = Tinted(colour);
    if (FEObject* object = GetObject()) {
        object->SetColor(FEColor(PackFEngColour(mStartColour)), false);
    }
}

void cFEngObjectBag::OnMouseOver() {
    SetColourNow(BankDividend::kBagShaded);
}

void cFEngObjectBag::OnMouseOut() {
    SetColourNow(BankDividend::kBagWhite);
}

void cFEngObjectBag::SetIsInSafe(const float leftWall, const float rightWall) {
    meState = eBagState_InSafe;
    FEVector3 position = GetPosition();
    position.z = mgrInSafeZ;
    // Only the depth changes here; the bag keeps its place and velocity and goes on falling.
    SetPosition(position);
    m_SafeWalls[0] = leftWall;
    m_SafeWalls[1] = rightWall;
    mStartColour = Tinted(BankDividend::kBagWhite);
    mEndColour = Tinted(BankDividend::kBagShaded);
    mStartSize = mvOriginalSize;
    // Taken from the original size, not the current one, so repeated calls don't shrink or grow
    // the bag further.
    mEndSize = FEVector2{mvOriginalSize.x * kInSafeScale, mvOriginalSize.y * kInSafeScale};
    // Qualified because cSelectableObject has an mx8Flags of its own.
    cFEngDynamicObject::mx8Flags = kColour | kSize;
    if (FEObject* object = GetObject()) {
        // Shows the starting values at once, so the animation begins from them and not from a
        // mouse-over shade.
        object->SetColor(FEColor(PackFEngColour(mStartColour)), false);
        object->SetSize(FEVector3{mStartSize.x, mStartSize.y, 0.0f}, false);
    }
    Animate(kInSafeSeconds, nullptr);
}

// Move needs the time of the previous update, so the stamp is renewed after it; renewing it first
// would make the step zero and remove gravity.
void cFEngObjectBag::Update(const cTime* time) {
    cFEngDynamicImage::Update(time);
    if (meState == eBagState_Thrown || meState == eBagState_InSafe) {
        Move(*time);
    }
    // Refreshed in every state, so a bag at rest gathers no gravity for its next flight.
    mLastUpdateTime = *time;
}

// Takes the step first, then looks for a plane it has crossed and corrects position and velocity.
// The step uses the velocity from before this update's gravity.
void cFEngObjectBag::Move(const cTime& time) {
    using namespace BankDividend;
    const float half = kvBottomRight.x;
    float left = -kSideLimit * half;
    float right = kSideLimit * half;

    const FEVector3 p = GetPosition();
    FEVector3 n = Sub(p, mvVelocity);
    // Only gravity is scaled by the time step; the move itself is per update.
    const float seconds =
        static_cast<float>((time - mLastUpdateTime).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
    mvVelocity = Add(mvVelocity, Scale(kvGravity, seconds));

    eBagContact contact = eBagContact::None;
    FEVector3 normal;
    FEVector3 plane;
    float restitution = 1.0f;
    if (meState == eBagState_Thrown && n.y >= mrOriginalY) {
        normal = kvFEUp;
        plane = FEVector3{0.0f, mrOriginalY, 0.0f};
        // A fast landing bounces and a slow one ends the flight, which keeps the bag from making
        // ever smaller hops.
        if (std::fabs(mvVelocity.y) > kBounceSpeed) {
            contact = eBagContact::Bounce;
            restitution = kFloorRestitution;
        } else {
            contact = eBagContact::Rest;
            meState = eBagState_Idle;
            // Clears the lock once the bag is at rest; a bounce leaves it as it is.
            cSelectableObject::mx8Flags &= static_cast<std::uint8_t>(~kLocked);
        }
        gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::BankDividend::g_BagHitFloor, false);
    } else if (meState == eBagState_InSafe) {
        // Inside a safe its own walls replace the screen limits, and the first touch of the floor
        // collects the bag without a bounce.
        left = m_SafeWalls[0];
        right = m_SafeWalls[1];
        if (n.y >= mrOriginalY) {
            normal = kvFEUp;
            plane = FEVector3{0.0f, mrOriginalY, 0.0f};
            contact = eBagContact::Rest;
            meState = eBagState_Collected;
            gAudioInterface.PlaySFX(&Sounds::SFX::Minigame::BankDividend::g_BagCollected, false);
        }
    }
    if (n.x < left) {
        contact = eBagContact::Bounce;
        normal = kvFERight;
        plane = FEVector3{left, 0.0f, 0.0f};
    } else if (n.x > right) {
        contact = eBagContact::Bounce;
        normal = kvFELeft;
        plane = FEVector3{right, 0.0f, 0.0f};
    }

    if (contact != eBagContact::None) {
        const FEVector3 move = Sub(n, p);
        const float length = std::sqrt(Dot(move, move));
        const FEVector3 against = Scale(normal, -1.0f);
        // The cosine between the move and the direction into the plane: 1 when head-on, near 0
        // when grazing.
        const float approach = length > 0.0f ? Dot(move, against) / length : 0.0f;
        // A move along the plane (or none) has no overshoot to correct.
        FEVector3 overshoot;
        if (approach != 0.0f) {
            const FEVector3 u = Scale(move, 1.0f / length);
            // Distance along the path to the plane. From x = -90 to -110 with a wall at -100, the
            // length is 20 and travel is 10, so the overshoot is 10 units to the left.
            const float travel = Dot(Sub(plane, p), against) / approach;
            overshoot = Scale(u, length - travel);
        }
        if (contact == eBagContact::Bounce) {
            // Mirrors the overshoot: in the same example, adding twice 10 to the right turns -110
            // into -90.
            n = Add(n, Scale(normal, 2.0f * Dot(overshoot, against)));
            // Taking away 1.5 times the component across the plane reverses it at half strength,
            // so 10 comes back as 5; motion along the plane is untouched.
            mvVelocity = Add(mvVelocity, Scale(normal, 1.5f * Dot(mvVelocity, against)));
            // Scales the whole velocity, so a floor bounce changes the sideways speed as well.
            mvVelocity = Scale(mvVelocity, restitution);
        } else {
            // Backs up along the path to the point where it met the plane, not straight out from
            // it.
            n = Sub(n, overshoot);
            mvVelocity = FEVector3{};
        }
    }
    SetPosition(n);
}
