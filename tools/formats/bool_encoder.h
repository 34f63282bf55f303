// The boolean entropy coder of VP6 pictures: each bool is coded against the chance, out of 256, that it
// is zero, as the format's range decoder reads it back (its split point is 1 + ((range - 1) * chance >> 8)).
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

class BoolEncoder {
public:
    void Put(bool bit, std::uint8_t zeroChance);
    // A bool that is as likely either way.
    void PutEven(bool bit) { Put(bit, 128); }
    // `bits` bits of `value`, most significant first, each as likely either way.
    void PutBits(std::uint32_t value, int bits);
    // The coded bytes; the coder takes no more bools after it. The tail lets a decoder read ahead.
    [[nodiscard]] std::vector<std::uint8_t> Finish();

private:
    void CarryIntoOutput();

    std::vector<std::uint8_t> mOut;
    std::uint32_t mRange = 255;  // 128 to 255 between bools
    std::uint32_t mLow = 0;      // the interval's bottom; its top byte goes out after 24 more shifts
    int mShiftsToByte = 24;
};

}  // namespace Tools
