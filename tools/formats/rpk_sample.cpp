/*
 * Builds a repeatable byte stream by appending randomly chosen kinds of record until the size is
 * reached. The generator starts from a constant and its draws come in a fixed order, so a smaller
 * size gives a prefix of a larger one, and adding or moving a draw changes the bytes after it.
 */
#include "tools/formats/rpk_sample.h"

#include <string>

namespace Tools {

std::vector<std::uint8_t> MakeAssetLikeBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525U + 1013904223U;
        // The low bits of such a generator repeat soon, bit 0 after two steps, so they are dropped
        // before the % operations use the low end.
        return state >> 8;
    };
    static const char* const kWords[] = {"board", "tile", "house",   "hotel", "token",  "card",
                                         "dice",  "rent", "Texture", "Model", "Entity", "Group"};
    while (bytes.size() < size) {
        switch (next() % 4) {
            case 0: {  // a record of floats that changes slowly
                const std::uint32_t base = next() % 64;
                for (int i = 0; i < 64; ++i) {
                    // Base 5 gives the values 5 to 12, eight times each, as 256 little-endian
                    // bytes.
                    const std::uint32_t value = base + static_cast<std::uint32_t>(i / 8);
                    for (int b = 0; b < 4; ++b) {
                        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
                    }
                }
                break;
            }
            case 1: {  // names
                for (int i = 0; i < 16; ++i) {
                    const std::string word = kWords[next() % 12];
                    bytes.insert(bytes.end(), word.begin(), word.end());
                    bytes.push_back(static_cast<std::uint8_t>('0' + next() % 10));
                    bytes.push_back(0);
                }
                break;
            }
            case 2: {  // noise
                for (int i = 0; i < 48; ++i) {
                    bytes.push_back(static_cast<std::uint8_t>(next()));
                }
                break;
            }
            default: {  // padding
                bytes.insert(bytes.end(), 32 + next() % 96, 0);
                break;
            }
        }
    }
    // The last record can run past size, so it is cut here.
    bytes.resize(size);
    return bytes;
}

}  // namespace Tools
