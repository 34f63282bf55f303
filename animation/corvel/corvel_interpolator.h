// The key cursor of every animated cut-scene value: its own clock from the moment its owner armed it, the
// index of the first key still ahead, and evaluation as a float, a vector or a quaternion. The keys stay in
// the sequence binary.
#pragma once
#include <cstdint>

#include "animation/corvel/sequence_bin.h"

namespace QV::Corvel {

class Interpolator {
public:
    enum KeyType : std::uint16_t { kKey1d = 0, kKey3d = 1, kKey4d = 2, kCoeff = 3, kNoKeys = 4 };

    void Reset();
    // Takes count keys of the type (time 0, current key 1); a count of 65536 or more is asserted and cut
    // to 16 bits; a count of 0 (after the cut) leaves everything as it was.
    void Arm(long count, const void* keys, KeyType type);
    void Tick(float dt);
    // Each gives true when the value is final: no keys, one key, or the last key has passed. s scales the
    // slopes of Coeff keys.
    bool GetFloatValue(float& value, float s) const;
    bool GetVector3Value(float (&value)[3]) const;
    bool GetVector4Value(float (&value)[4]) const;

    [[nodiscard]] float KeyTime(std::uint16_t index) const;

    float mfCurrentTime = 0.0f;
    std::uint16_t mCurrentKey = 0;
    std::uint16_t mNumKeys = 0;
    std::uint16_t mKeyType = kNoKeys;
    std::uint16_t pad = 0;
    const void* mpKeys = nullptr;

private:
    // The segment's parameter from the key before it to the key after it; keys of equal time give 1,
    // the later key.
    [[nodiscard]] float SegmentParameter(float before, float after) const;
};

}  // namespace QV::Corvel
