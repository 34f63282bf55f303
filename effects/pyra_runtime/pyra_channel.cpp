/*
 * Computes one record member's value at a given time by picking the pair of keys around it,
 * copying both into aligned buffers and blending them into the record through the member's token.
 */
#include "effects/pyra_runtime/pyra_channel.h"

#include <cstring>

#include "effects/pyra_runtime/pyra_member_lerp.h"
#include "foundation/maths/colour8.h"

void sPyraChannel::Evaluate(float time, void* record) const {
    const std::uint32_t size = mpToken != nullptr ? mpToken->GetSize() : 0;
    // Keys are read as records of their own, at most a matrix each.
    alignas(16) std::uint8_t a[64] = {}, b[64] = {};
    if (mKeyCount == 0 || size == 0 || size > sizeof a || record == nullptr || mpTimes == nullptr ||
        mpValues == nullptr) {
        return;
    }
    std::uint32_t i = 0;
    while (i + 1 < mKeyCount && time >= mpTimes[i + 1]) {
        ++i;
    }
    // On the last key j equals i, so the span and f are 0 and its value holds. With times 0, 10
    // and 20, time 15 gives i 1, j 2 and f 0.5.
    const std::uint32_t j = i + 1 < mKeyCount ? i + 1 : mKeyCount - 1;
    const float span = mpTimes[j] - mpTimes[i];
    const float f = span != 0.0f ? (time - mpTimes[i]) / span : 0.0f;
    std::memcpy(a, mpValues + static_cast<std::size_t>(i) * size, size);
    std::memcpy(b, mpValues + static_cast<std::size_t>(j) * size, size);
    auto* const member = static_cast<std::uint8_t*>(record) + mpToken->mOffset;
    if (mpToken->mType == ePyraMember::Rgba) {
        // Colours blend as colour words here, not byte by byte as members do.
        std::uint32_t ca, cb;
        std::memcpy(&ca, a, 4);
        std::memcpy(&cb, b, 4);
        const std::uint32_t c = cColour8::Lerp(cColour8(ca), cColour8(cb), f).m_RGBA;
        std::memcpy(member, &c, 4);
        return;
    }
    // The buffers hold just the member, so the token's copy addresses it at offset 0.
    sPyraMemberToken key = *mpToken;
    key.mOffset = 0;
    alignas(16) std::uint8_t out[64];
    std::memcpy(out, member, size);
    Pyra::MemberLerp(key, a, b, f, out);
    std::memcpy(member, out, size);
}
