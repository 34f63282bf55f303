#include "tools/formats/bool_encoder.h"

namespace Tools {

void BoolEncoder::CarryIntoOutput() {
    // A carry out of the low word ripples back through the bytes already written (never past the first:
    // the interval never leaves the range the first bytes started).
    for (std::size_t i = mOut.size(); i-- > 0;) {
        if (mOut[i] != 0xFF) {
            ++mOut[i];
            return;
        }
        mOut[i] = 0;
    }
}

void BoolEncoder::Put(bool bit, std::uint8_t zeroChance) {
    const std::uint32_t split = 1 + (((mRange - 1) * zeroChance) >> 8);
    if (bit) {
        mLow += split;
        mRange -= split;
    } else {
        mRange = split;
    }
    while (mRange < 128) {
        mRange <<= 1;
        if ((mLow & 0x80000000u) != 0) {
            CarryIntoOutput();
        }
        mLow <<= 1;
        if (--mShiftsToByte == 0) {
            mOut.push_back(static_cast<std::uint8_t>(mLow >> 24));
            mLow &= 0xFFFFFF;
            mShiftsToByte = 8;
        }
    }
}

void BoolEncoder::PutBits(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        PutEven(((value >> i) & 1) != 0);
    }
}

std::vector<std::uint8_t> BoolEncoder::Finish() {
    // Enough even zeros to push every pending bit of the interval's bottom out, then slack for the
    // decoder's three-byte window.
    for (int i = 0; i < 32; ++i) {
        PutEven(false);
    }
    mOut.insert(mOut.end(), 4, 0);
    return std::move(mOut);
}

}  // namespace Tools
