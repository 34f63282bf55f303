// A keyframe channel of one record member: key times ascending and one packed value per key, the member's
// size each, in the member's big-endian form.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/pyra_tokeniser.h"

struct sPyraChannel {
    const sPyraMemberToken* mpToken = nullptr;
    std::uint32_t mKeyCount = 0;
    const float* mpTimes = nullptr;
    const std::uint8_t* mpValues = nullptr;

    // Writes the member's value at time into record: the keys around it blended, extrapolated before the
    // first key and held from the last. Nothing without keys, a token or a record.
    void Evaluate(float time, void* record) const;
};
