/*
 * Picks the button that lies in a given direction from another, and turns raw button masks into
 * press states with hold times. Navigation is purely geometric: button positions are brought into
 * one coordinate space, then each candidate is scored by distance and angle, with wrapping done by
 * shifting the starting point. The pad and mouse updates keep the previous mask beside the current
 * one, so they must run once per input sample for press and release tests to hold.
 */
#include "frontend/engine/feng/fe_input.h"

#include <bit>

#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/interfaces/fe_game_interface.h"

namespace {

// Keeps the diagonal entries at about unit length, so the dot product in GetButtonFrom is a cosine
// for all eight directions.
constexpr float kDiagonal = 0.7071099877f;
constexpr FEVector2 kDirections[8] = {{0, -1}, {kDiagonal, -kDiagonal}, {1, 0},  {kDiagonal, kDiagonal},
                                      {0, 1},  {-kDiagonal, kDiagonal}, {-1, 0}, {-kDiagonal, -kDiagonal}};
struct WrapPass {
    FEVector2 shift;
    std::uint32_t needs;
};
// Wrapping moves the origin, not the buttons. Going left from x = 10 with the 640 shift starts at
// 650, so a button at x = 600 lies 50 units to the left.
constexpr WrapPass kPasses[5] = {{{0, 0}, Wrap_None},
                                 {{640, 0}, Wrap_Horizontal},
                                 {{-640, 0}, Wrap_Horizontal},
                                 {{0, 480}, Wrap_Vertical},
                                 {{0, -480}, Wrap_Vertical}};
// Score given to a button outside the cone, and also the limit a winner must stay below.
constexpr float kNoCandidate = 1500.0f;

}  // namespace

FEButtonMap::~FEButtonMap() {
    FEngFree(pList);
}

// The old list is freed first and Count stays 0 until the new one is filled, so a failed
// allocation leaves an empty map. The objects themselves are not freed.
bool FEButtonMap::SetCount(const std::uint32_t n) {
    FEngFree(pList);
    pList = nullptr;
    Count = 0;
    if (n == 0) {
        return true;
    }
    pList = FEngMallocArray<FEObject*>(n, "FEButtonMap");
    if (pList == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        pList[i] = nullptr;
    }
    Count = n;
    return true;
}

FEVector2 FEButtonMap::ComputeButtonLocation(const FEObject* object, FEGameInterface* iface) {
    const FEVector3 position = object->GetPosition();
    FEMatrix4 context;
    if (iface == nullptr || object->RenderContext == 0 || !iface->GetContextTransform(object->RenderContext, context)) {
        return {position.x, position.y};
    }
    FEVector3 screen;
    FEMultMatrix(screen, context, position);
    // A group's context ends in the view (context 0), which maps the package onto the screen's pixels, while a
    // top-level button is measured by its own position: the view is taken back out so that both kinds are
    // measured in the package's units and a button inside a group can be reached from one outside.
    FEMatrix4 view;
    if (!iface->GetContextTransform(0, view)) {
        return {screen.x, screen.y};
    }
    // Determinant of the view's 2x2 part, needed to invert it; near zero there is no usable
    // inverse and the screen position is returned. With a scale of 2 and an offset of 100, screen
    // x 300 becomes (200 * 2) / 4 = 100.
    const float det = view.m11 * view.m22 - view.m21 * view.m12;
    if (det > -1.0e-6f && det < 1.0e-6f) {
        return {screen.x, screen.y};
    }
    const float x = screen.x - view.m41;
    const float y = screen.y - view.m42;
    return {(x * view.m22 - y * view.m21) / det, (y * view.m11 - x * view.m12) / det};
}

FEObject* FEButtonMap::GetButtonFrom(const FEObject* button, const std::int32_t direction, FEGameInterface* iface,
                                     const FEButtonWrapMode wrap) const {
    if (button == nullptr || direction < 0 || direction > 7) {
        return nullptr;
    }
    const FEVector2 origin = ComputeButtonLocation(button, iface);
    const FEVector2 dir = kDirections[direction];
    float best = 1.0e30f;
    std::uint32_t bestIndex = 0;
    for (const WrapPass& pass : kPasses) {
        if ((pass.needs & wrap) != pass.needs) {
            continue;
        }
        const FEVector2 from{origin.x + pass.shift.x, origin.y + pass.shift.y};
        for (std::uint32_t j = 0; j < Count; ++j) {
            const FEObject* candidate = pList[j];
            if (candidate == nullptr || candidate == button || (candidate->Flags & FEObjFlags::kDisabled) != 0) {
                continue;
            }
            const FEVector2 at = ComputeButtonLocation(candidate, iface);
            const FEVector2 d{at.x - from.x, at.y - from.y};
            const float dist = FEngSqrt(d.x * d.x + d.y * d.y);
            // A button at the origin has no direction, and dividing by its distance would fail.
            if (dist < 0.0001f) {
                continue;
            }
            float c = (d.x / dist) * dir.x + (d.y / dist) * dir.y;
            // Only a non-negative cosine is squared, since squaring a negative one would make a
            // button behind look ahead. The 0.25 below is then the squared cosine of 60 degrees.
            // Straight ahead at 100 units scores 100, while 45 degrees off at 60 units scores
            // about 160 and loses.
            if (c >= 0.0f) {
                c = c * c;
            }
            const float score = (c >= 0.25f) ? 200.0f * (1.0f - c) + dist : kNoCandidate;
            if (score < best) {
                best = score;
                bestIndex = j;
            }
        }
    }
    return best < kNoCandidate ? pList[bestIndex] : nullptr;
}

// A new press starts at 0 and later updates add ticks. Release leaves the count as it was until
// the next press.
void FEJoyPad::Update(const std::uint32_t mask, const std::uint32_t ticks) {
    LastMask = CurMask;
    CurMask = mask;
    for (std::uint32_t bit = 0; bit < 32; ++bit) {
        const std::uint32_t m = 1u << bit;
        if ((mask & m) != 0) {
            HeldCount[bit] = ((LastMask & m) != 0) ? HeldCount[bit] + ticks : 0;
        }
    }
}

// A combination has been held only as long as its latest button, hence the minimum. An empty mask
// gives 0xFFFFFFFF.
std::uint32_t FEJoyPad::HeldFor(const std::uint32_t m) const {
    std::uint32_t least = 0xFFFFFFFFu;
    for (std::uint32_t bit = 0; bit < 32; ++bit) {
        if ((m & (1u << bit)) != 0 && HeldCount[bit] < least) {
            least = HeldCount[bit];
        }
    }
    return least;
}

void FEJoyPad::DecrementHold(const std::uint32_t m, const std::uint32_t amount) {
    for (std::uint32_t bit = 0; bit < 32; ++bit) {
        if ((m & (1u << bit)) != 0) {
            // Stops at 0, because the unsigned count would otherwise wrap to a huge hold time.
            HeldCount[bit] = HeldCount[bit] > amount ? HeldCount[bit] - amount : 0;
        }
    }
}

void FEMouse::Update(const FEMouseInfo& info, const std::uint32_t ticks) {
    // Must be worked out before the stored position is overwritten.
    bMoved = info.XPos != XPos || info.YPos != YPos;
    XPos = info.XPos;
    YPos = info.YPos;
    WheelDelta = info.WheelDelta;
    LastMask = CurMask;
    CurMask = info.ButtonMask;
    for (std::uint32_t b = 0; b < 3; ++b) {
        const auto m = static_cast<std::uint16_t>(1u << b);
        if ((CurMask & m) != 0) {
            HeldCount[b] = ((LastMask & m) != 0) ? HeldCount[b] + ticks : 0;
        }
    }
}
