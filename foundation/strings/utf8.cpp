/*
 * Turns UTF-8 into UTF-16 one code point at a time: DecodeOne checks and reads a sequence,
 * EncodeUtf16 makes units of it, and both public functions loop over the two until the input ends
 * or a sequence is bad. One appends to a growing string; the other fills a fixed buffer and also
 * stops when it is full.
 */
#include "foundation/strings/utf8.h"

#include <cstdint>

namespace KRELL {

namespace {

// Lies above 0x10FFFF, so no decoded code point can equal it.
constexpr std::uint32_t kBadSequence = 0xFFFFFFFFu;

// The code point starting at in[i], advancing i past it; kBadSequence for a malformed, overlong,
// surrogate or NUL sequence or one cut at the end.
std::uint32_t DecodeOne(std::string_view in, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(in[i]);
    std::uint32_t cp = 0;
    std::size_t extra = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return kBadSequence;
    }
    // Callers pass i below in.size(), so the subtraction cannot wrap.
    if (extra > in.size() - i - 1) {
        return kBadSequence;  // cut inside a character
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(in[i + k]);
        if ((next & 0xC0) != 0x80) {
            return kBadSequence;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // The minimum is indexed by the count of continuation bytes: C0 AF decodes to 0x2F, which is
    // below 0x80 and so overlong.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0) {
        return kBadSequence;
    }
    i += extra + 1;
    return cp;
}

// The code point as one or two 16-bit units; the count written.
std::size_t EncodeUtf16(std::uint32_t cp, char16_t (&units)[2]) {
    if (cp < 0x10000) {
        units[0] = static_cast<char16_t>(cp);
        return 1;
    }
    // For 0x1F600 this leaves 0xF600, which splits into 0xD83D and 0xDE00.
    cp -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
}

}  // namespace

bool DecodeUtf8(std::string_view in, std::u16string& out) {
    std::size_t i = 0;
    while (i < in.size()) {
        const std::uint32_t cp = DecodeOne(in, i);
        if (cp == kBadSequence) {
            return false;
        }
        char16_t units[2];
        out.append(units, EncodeUtf16(cp, units));
    }
    return true;
}

std::size_t DecodeUtf8Prefix(std::string_view in, char16_t* out, std::size_t capacity) {
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < in.size()) {
        const std::uint32_t cp = DecodeOne(in, i);
        if (cp == kBadSequence) {
            break;
        }
        char16_t units[2];
        const std::size_t count = EncodeUtf16(cp, units);
        // Equality also stops, which keeps one unit for the terminator: a capacity of 4 holds at
        // most 3 units.
        if (written + count >= capacity) {
            break;
        }
        for (std::size_t k = 0; k < count; ++k) {
            out[written++] = units[k];
        }
    }
    out[written] = u'\0';
    return written;
}

}  // namespace KRELL
