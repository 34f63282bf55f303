/*
 * Places background layers from a world position that is multiplied by a per-layer modifier. Two
 * classes wrap a row of images round a strip, and the third shifts a single object without
 * wrapping. Init places the images at once, and PostUpdate recomputes them from the current world
 * position, so that position has to be written before PostUpdate runs.
 */
#include "game/minigames/common/side_scrolling.h"

#include <algorithm>

#include "foundation/maths/float_convert.h"

namespace {

// The scroll -world × modifier, truncated, taken as unsigned and reduced to the strip's length. The
// unsigned reduction is deliberate: it is what places the layers, shift at zero and all.
std::uint32_t ScrollInStrip(const float world, const float modifier, const std::uint32_t length) {
    // For world 100 and modifier 0.5 the scroll is -50, which as unsigned is 4294967246. A length
    // of 1024 reduces it to 974, that is 1024 - 50, but a length of 1000 gives 246, not 950. The
    // length must not be zero.
    const std::int32_t s = TruncateToInt32(-world * modifier);
    return static_cast<std::uint32_t>(s) % length;
}

}  // namespace

void cMGComponentSideScrollingBG::Init(const FEVector3& position, FEObject* const* sprites, const std::uint8_t count,
                                       const std::uint32_t size, const float distanceModifier, const bool scrollInY,
                                       const float worldPos) {
    cMiniGameComponent::Init();
    mvPosition = position;
    // The clamp comes before the loop because the sprite array has room for kMaxSprites.
    mu8NumBGSprites = std::min(count, kMaxSprites);
    muSize = size;
    mrDistanceModifier = distanceModifier;
    m_ScrollInY = scrollInY;
    mrWorldPos = worldPos;
    for (std::uint8_t i = 0; i < mu8NumBGSprites; ++i) {
        maBGSprites[i].Init(sprites[i]);
    }
    Place();
}

void cMGComponentSideScrollingBG::PostUpdate(const cTime* /*time*/) {
    Place();
}

void cMGComponentSideScrollingBG::Place() {
    const std::int64_t size = muSize;
    const std::int64_t length = size * mu8NumBGSprites;
    // An empty strip would divide by zero in the reduction, and one beyond 32 bits would not fit
    // its argument; in both cases the images stay where they are. The product is taken in 64 bits
    // so that the test sees its true value.
    if (length == 0 || length > UINT32_MAX) {
        return;
    }
    std::int64_t c =
        -static_cast<std::int64_t>(ScrollInStrip(mrWorldPos, mrDistanceModifier, static_cast<std::uint32_t>(length)));
    const std::int64_t wrapAbove = size * (mu8NumBGSprites / 2);
    for (std::uint8_t i = 0; i < mu8NumBGSprites; ++i) {
        // A tile past half the strip moves back by a whole strip, so tiles lie on both sides of
        // the origin. Four tiles of 256 at world 0 get the offsets 256, 512, -256 and 0.
        if (c + size > wrapAbove) {
            c -= length;
        }
        FEVector3 position = mvPosition;
        (m_ScrollInY ? position.y : position.x) += static_cast<float>(c + size);
        maBGSprites[i].GetObject()->SetPosition(position, false);
        c += size;
    }
}

void cMGComponentSideScrollingBGObjects::Init(const FEVector3& position, FEObject* const* objects,
                                              const std::uint32_t count, const std::uint32_t spacing,
                                              const float distanceModifier) {
    cMiniGameComponent::Init();
    // The x goes into mrOffsetX and is zeroed here, since Place adds both and would otherwise
    // count it twice.
    mvPosition = FEVector3{0.0f, position.y, position.z};
    mrOffsetX = position.x;
    muNumBGObjects = std::min(count, kMaxObjects);
    muDistanceToNextObject = spacing;
    mrDistanceModifier = distanceModifier;
    mrWorldX = 0.0f;
    for (std::uint32_t i = 0; i < muNumBGObjects; ++i) {
        maBGObjects[i].Init(objects[i]);
    }
    Place();
}

void cMGComponentSideScrollingBGObjects::PostUpdate(const cTime* /*time*/) {
    Place();
}

void cMGComponentSideScrollingBGObjects::Place() {
    const std::uint64_t length = static_cast<std::uint64_t>(muDistanceToNextObject) * muNumBGObjects;
    if (length == 0 || length > UINT32_MAX) {
        return;
    }
    const auto spacing = static_cast<float>(muDistanceToNextObject);
    const auto r = static_cast<float>(ScrollInStrip(mrWorldX, mrDistanceModifier, static_cast<std::uint32_t>(length)));
    const auto wrapAbove = static_cast<float>(muDistanceToNextObject * (muNumBGObjects / 2));
    float x = mrOffsetX - spacing;
    for (std::uint32_t i = 0; i < muNumBGObjects; ++i) {
        // The limit is compared with the offset included. Four objects 200 apart, with offset 0
        // and a scroll of 100, land at -100, 100, 300 and, as 500 is above 400, at -300.
        if (x + r > wrapAbove) {
            x -= static_cast<float>(length);
        }
        maBGObjects[i].GetObject()->SetPosition(FEVector3{mvPosition.x + x + r, mvPosition.y, mvPosition.z}, false);
        x += spacing;
    }
}

void cMGComponentSideScrollingObject::Init(const FEVector3& position, FEObject* object, const float distanceModifier) {
    cMiniGameComponent::Init();
    mObject.Init(object);
    // Scaling the start as well makes the result (position.x - world) × modifier. A start of 1000
    // at modifier 0.5 is stored as 500 and stands at 300 when the world is at 400.
    mvPosition = FEVector3{position.x * distanceModifier, position.y, position.z};
    mrWorldX = 0.0f;
    mrDistanceModifier = distanceModifier;
    mObject.GetObject()->SetPosition(mvPosition, false);
}

void cMGComponentSideScrollingObject::PostUpdate(const cTime* /*time*/) {
    mObject.GetObject()->SetPosition(
        FEVector3{mvPosition.x - mrWorldX * mrDistanceModifier, mvPosition.y, mvPosition.z}, false);
}
