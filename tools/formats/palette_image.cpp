/*
 * Reduces an RGBA image to a palette of 16-bit RGB5A3 words and one byte index per pixel. Pixels
 * are first converted to words and counted, so all later work runs once per distinct word. If the
 * words fit within the limit they become the palette unchanged; otherwise median cut groups them
 * into boxes and each box gives its weighted mean. Either way, each distinct word is then matched
 * to its nearest palette entry, and the pixels look their index up from that.
 */
#include "tools/formats/palette_image.h"

#include <algorithm>
#include <array>
#include <map>

namespace Tools {

namespace {

struct Entry {
    std::array<int, 4> c;  // r, g, b, a
    std::uint64_t count;
};

// A group of colours that will share one palette entry. Range is the spread of one channel, 0 for
// a single entry; entry counts play no part in it.
struct Box {
    std::vector<Entry> entries;
    [[nodiscard]] int Range(int ch) const {
        int lo = 255, hi = 0;
        for (const Entry& e : entries) {
            lo = std::min(lo, e.c[ch]);
            hi = std::max(hi, e.c[ch]);
        }
        return hi - lo;
    }
};

// An alpha of 0xE0 or more has its top three bits set, so it is passed on as fully opaque.
std::uint16_t Encode(const std::array<int, 4>& c) {
    const auto byte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    return ToRGB5A3(byte(c[0]), byte(c[1]), byte(c[2]), c[3] >= 0xE0 ? 0xFF : byte(c[3]));
}

// The box must not be empty, as n is the divisor. Adding n / 2 rounds to nearest: a sum of 11 over
// 4 pixels gives 13 / 4 = 3.
std::uint16_t Mean(const Box& box) {
    std::array<std::uint64_t, 4> sum{};
    std::uint64_t n = 0;
    for (const Entry& e : box.entries) {
        for (int ch = 0; ch < 4; ++ch) {
            sum[ch] += static_cast<std::uint64_t>(e.c[ch]) * e.count;
        }
        n += e.count;
    }
    std::array<int, 4> c{};
    for (int ch = 0; ch < 4; ++ch) {
        c[ch] = static_cast<int>((sum[ch] + n / 2) / n);
    }
    return Encode(c);
}

// Squared distance, with alpha differences counting double.
int Distance(const Rgba& a, const std::array<int, 4>& b) {
    const int dr = a.r - b[0], dg = a.g - b[1], db = a.b - b[2], da = a.a - b[3];
    return dr * dr + dg * dg + db * db + 2 * da * da;
}

}  // namespace

Rgba DecodeRGB5A3(const std::uint16_t word) {
    if ((word & 0x8000u) != 0) {
        // Repeating the high bits below stretches five bits to the full range: 31 gives 255, 16
        // gives 132.
        const auto five = [](unsigned v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); };
        return {five(word >> 10 & 31u), five(word >> 5 & 31u), five(word & 31u), 0xFF};
    }
    const auto four = [](unsigned v) { return static_cast<std::uint8_t>(v * 17); };
    const unsigned a = word >> 12 & 7u;
    return {four(word >> 8 & 15u), four(word >> 4 & 15u), four(word & 15u),
            static_cast<std::uint8_t>(a << 5 | a << 2 | a >> 1)};
}

// Indices are bytes, so maxColours must not exceed 256. An empty image gives an empty palette and
// no indices.
PalettedImage QuantizeRGB5A3(const RgbaImage& image, const std::size_t maxColours) {
    const std::size_t pixels = std::size_t{image.width} * image.height;
    std::vector<std::uint16_t> words(pixels);
    std::map<std::uint16_t, std::uint64_t> counts;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        words[i] = ToRGB5A3(p[0], p[1], p[2], p[3]);
        ++counts[words[i]];
    }
    PalettedImage out;
    if (counts.size() <= maxColours) {
        for (const auto& [word, count] : counts) {
            out.palette.push_back(word);
        }
    } else {
        // Median cut: the box spanning most of one channel is split at its pixels' median there.
        std::vector<Box> boxes(1);
        for (const auto& [word, count] : counts) {
            const Rgba c = DecodeRGB5A3(word);
            boxes[0].entries.push_back({{c.r, c.g, c.b, c.a}, count});
        }
        while (boxes.size() < maxColours) {
            std::size_t widest = boxes.size();
            int widestRange = 0, widestChannel = 0;
            for (std::size_t b = 0; b < boxes.size(); ++b) {
                for (int ch = 0; ch < 4; ++ch) {
                    if (boxes[b].entries.size() > 1 && boxes[b].Range(ch) > widestRange) {
                        widest = b;
                        widestRange = boxes[b].Range(ch);
                        widestChannel = ch;
                    }
                }
            }
            // No box with several entries has any spread left, so the palette stays below the
            // limit.
            if (widest == boxes.size()) {
                break;
            }
            std::vector<Entry>& e = boxes[widest].entries;
            std::sort(e.begin(), e.end(),
                      [ch = widestChannel](const Entry& x, const Entry& y) { return x.c[ch] < y.c[ch]; });
            std::uint64_t total = 0;
            for (const Entry& x : e) {
                total += x.count;
            }
            // Both halves keep at least one entry. Counts 1, 1, 1, 1 cut at 2; counts 5, 1, 1, 1
            // cut at 1, as the first already holds half the pixels.
            std::size_t cut = 1;
            for (std::uint64_t seen = e[0].count; cut + 1 < e.size() && seen * 2 < total; ++cut) {
                seen += e[cut].count;
            }
            Box split;
            split.entries.assign(e.begin() + static_cast<std::ptrdiff_t>(cut), e.end());
            // This must come before push_back, which may reallocate boxes and leave e dangling.
            e.resize(cut);
            boxes.push_back(std::move(split));
        }
        for (const Box& box : boxes) {
            out.palette.push_back(Mean(box));
        }
        // Different boxes can average to the same word, so duplicates are dropped.
        std::sort(out.palette.begin(), out.palette.end());
        out.palette.erase(std::unique(out.palette.begin(), out.palette.end()), out.palette.end());
    }
    std::vector<std::array<int, 4>> decoded;
    for (const std::uint16_t word : out.palette) {
        const Rgba c = DecodeRGB5A3(word);
        decoded.push_back({c.r, c.g, c.b, c.a});
    }
    std::map<std::uint16_t, std::uint8_t> nearest;
    for (const auto& [word, count] : counts) {
        const Rgba c = DecodeRGB5A3(word);
        std::size_t best = 0;
        // On a tie the lower index wins.
        for (std::size_t k = 1; k < decoded.size(); ++k) {
            if (Distance(c, decoded[k]) < Distance(c, decoded[best])) {
                best = k;
            }
        }
        nearest[word] = static_cast<std::uint8_t>(best);
    }
    out.indices.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        out.indices[i] = nearest[words[i]];
    }
    return out;
}

}  // namespace Tools
