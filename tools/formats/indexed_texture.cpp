/*
 * Reduces a picture to 16 or 256 RGB5A3 colours and packs the indices and palette into a shape
 * file. Pixels become RGB5A3 words first, so colours are counted as the texture can store them;
 * ReduceColours then keeps the words as they are or has MedianCut choose a palette, and matches
 * each distinct word to an entry. EncodeIndexedTexture checks the palette size, sides and pixel
 * count beforehand, which ReduceColours relies on. IndexedPixels goes the other way, from indices
 * to RGBA.
 */
#include "tools/formats/indexed_texture.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/gx/gx_draw.h"
#include "platform/gx/texel_decode.h"
#include "tools/formats/shape_writer.h"
#include "tools/formats/texture_image_writer.h"

namespace Tools {

namespace {

constexpr std::uint8_t kShapeC4 = 0x18;
constexpr std::uint8_t kShapeC8 = 0x19;
constexpr std::uint8_t kShapePaletteRGB5A3 = 0x32;
constexpr std::uint32_t kIndexedMaxSide = 1024;

using Channels = std::array<int, 4>;  // r, g, b, a

// What the console shows for an RGB5A3 word.
Channels DecodeWord(const std::uint16_t word) {
    const Host::GXRgba c = Host::GXDecodeEntry(GX_TL_RGB5A3, word);
    return {c.r, c.g, c.b, c.a};
}

// How far apart two colours look once blended: a clear pixel's colour does not count.
int ShownDistance(const Channels& x, const Channels& y) {
    // Colours are scaled by their alpha before they are compared, so clear red and clear black are
    // 0 apart, while opaque red and clear red are 255 * 255 for the red plus 255 * 255 for the
    // alpha. The largest sum, 4 * 65025, fits an int easily.
    int d = 0;
    for (int i = 0; i < 3; ++i) {
        const int e = x[i] * x[3] / 255 - y[i] * y[3] / 255;
        d += e * e;
    }
    const int e = x[3] - y[3];
    return d + e * e;
}

// One distinct word with the number of pixels that use it and its decoded channels. The count
// weights the spread, the median and the mean, so common colours pull the palette towards them.
struct SeenColour {
    std::uint16_t word;
    std::uint32_t count;
    Channels c;
};

// The channel over which colours [begin, end) spread the most, and their pixels' squared spread along it.
double WidestChannel(const std::vector<SeenColour>& colours, const std::size_t begin, const std::size_t end,
                     int& channel) {
    // Starting below 0 lets the first channel win even when its spread is 0, so `channel` gets
    // set; on a tie the earlier channel stays.
    double best = -1.0;
    for (int ch = 0; ch < 4; ++ch) {
        double pixels = 0.0;
        double sum = 0.0;
        double squares = 0.0;
        for (std::size_t i = begin; i < end; ++i) {
            const double v = colours[i].c[ch];
            pixels += colours[i].count;
            sum += v * colours[i].count;
            squares += v * v * colours[i].count;
        }
        // The sum of squared distances from the mean, found in one pass. Three pixels of 0 and one
        // of 8 give 64 - 8 * 8 / 4 = 48. It is not divided by the pixel count, so a box of many
        // pixels outranks an equally varied box of few.
        const double spread = pixels > 0.0 ? squares - sum * sum / pixels : 0.0;
        if (spread > best) {
            best = spread;
            channel = ch;
        }
    }
    return best;
}

// Boxes of colours split at their pixels' median along their widest channel, the box of most spread first,
// until there are `size`; each box's entry is its pixels' mean.
std::vector<std::uint16_t> MedianCut(std::vector<SeenColour>& colours, const std::uint32_t size) {
    // A box is a range of `colours`. The boxes together cover the list without overlap, and
    // sorting inside one leaves the ranges of the others valid.
    struct Box {
        std::size_t begin, end;
        int channel = 0;
        double score = 0.0;  // 0: nothing to split
    };
    const auto measured = [&colours](const std::size_t begin, const std::size_t end) {
        Box box{begin, end};
        const double spread = WidestChannel(colours, begin, end, box.channel);
        box.score = end - begin >= 2 ? spread : 0.0;
        return box;
    };
    std::vector<Box> boxes{measured(0, colours.size())};
    while (boxes.size() < size) {
        const auto pick =
            std::max_element(boxes.begin(), boxes.end(), [](const Box& x, const Box& y) { return x.score < y.score; });
        // No box has two differing colours left, so the palette may end up shorter than `size`;
        // ReduceColours pads it.
        if (pick->score <= 0.0) {
            break;
        }
        // Copied because the entry behind `pick` is overwritten with the lower half, and the
        // push_back after that may move the vector, while the old end is still needed.
        const Box box = *pick;
        const auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
        const int channel = box.channel;
        std::sort(first, last,
                  [channel](const SeenColour& x, const SeenColour& y) { return x.c[channel] < y.c[channel]; });
        double total = 0.0;
        for (auto it = first; it != last; ++it) {
            total += it->count;
        }
        double below = 0.0;
        std::size_t split = box.begin + 1;
        // Stopping one short of the end leaves at least one colour on either side. Counts 5, 1, 1,
        // 1 split after the first colour, as 5 * 2 >= 8; counts 1, 1, 1, 5 never reach half within
        // the loop and split before the last.
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            below += colours[i].count;
            split = i + 1;
            if (below * 2.0 >= total) {
                break;
            }
        }
        *pick = measured(box.begin, split);
        boxes.push_back(measured(split, box.end));
    }
    std::vector<std::uint16_t> palette;
    for (const Box& box : boxes) {
        std::array<double, 4> sum{};
        double pixels = 0.0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int ch = 0; ch < 4; ++ch) {
                sum[ch] += static_cast<double>(colours[i].c[ch]) * colours[i].count;
            }
            pixels += colours[i].count;
        }
        // A box holds at least one colour seen at least once, so `pixels` is above 0. The 0.5
        // rounds to nearest, and 255 still truncates to 255. A mean alpha below 255 puts the entry
        // in the 4-bit colour layout.
        const auto mean = [&](const int ch) { return static_cast<std::uint8_t>(sum[ch] / pixels + 0.5); };
        palette.push_back(ToRGB5A3(mean(0), mean(1), mean(2), mean(3)));
    }
    return palette;
}

}  // namespace

IndexedPicture ReduceColours(const RgbaImage& image, const std::uint32_t colours) {
    const std::size_t count = std::size_t{image.width} * image.height;
    std::vector<std::uint16_t> words(count);
    std::map<std::uint16_t, std::uint32_t> seen;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        words[i] = ToRGB5A3(p[0], p[1], p[2], p[3]);
        ++seen[words[i]];
    }
    IndexedPicture out;
    // With few enough words the palette is the words themselves, in ascending order as the map
    // yields them.
    if (seen.size() <= colours) {
        for (const auto& [word, n] : seen) {
            out.palette.push_back(word);
        }
    } else {
        std::vector<SeenColour> list;
        for (const auto& [word, n] : seen) {
            list.push_back(SeenColour{word, n, DecodeWord(word)});
        }
        out.palette = MedianCut(list, colours);
    }
    // Decoded before the palette is padded, so the search below cannot pick an unused slot.
    std::vector<Channels> shown;
    for (const std::uint16_t word : out.palette) {
        shown.push_back(DecodeWord(word));
    }
    // The search runs once for each distinct word instead of once for each pixel. Strict
    // comparison keeps the lowest index on a tie, so duplicate entries, or clear words of
    // different colours, share the first one. An index fits a byte because `colours` is at most
    // 256.
    std::map<std::uint16_t, std::uint8_t> nearest;
    for (const auto& [word, n] : seen) {
        const Channels c = DecodeWord(word);
        std::size_t best = 0;
        for (std::size_t e = 1; e < shown.size(); ++e) {
            if (ShownDistance(c, shown[e]) < ShownDistance(c, shown[best])) {
                best = e;
            }
        }
        nearest[word] = static_cast<std::uint8_t>(best);
    }
    out.palette.resize(colours, 0);
    out.indices.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        out.indices[i] = nearest[words[i]];
    }
    return out;
}

std::vector<std::uint8_t> IndexedPixels(const IndexedPicture& picture) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(picture.indices.size() * 4);
    // Indices have to lie inside the palette, which holds for ReduceColours' result since it pads
    // to the full size.
    for (const std::uint8_t index : picture.indices) {
        const Channels c = DecodeWord(picture.palette[index]);
        for (const int v : c) {
            pixels.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return pixels;
}

std::vector<std::uint8_t> EncodeIndexedTexture(const RgbaImage& image, const std::uint32_t colours,
                                               std::string& error) {
    if (colours != 16 && colours != 256) {
        error = "a palette has 16 or 256 colours, not " + std::to_string(colours);
        return {};
    }
    // Both formats fill 32 bytes a tile: 8 x 8 texels of 4 bits or 8 x 4 of 8 bits. A 64 x 64
    // picture takes 2048 bytes of C4 indices and a 32-byte palette, against 8192 bytes as RGB5A3.
    const bool four = colours == 16;
    const std::uint32_t tileW = 8;
    const std::uint32_t tileH = four ? 8 : 4;
    const auto fits = [](const std::uint32_t side, const std::uint32_t tile) {
        return side >= tile && side <= kIndexedMaxSide && side % tile == 0;
    };
    if (!fits(image.width, tileW) || !fits(image.height, tileH)) {
        error = "a texture of " + std::to_string(colours) + " colours has sides that are multiples of " +
                std::to_string(tileW) + " x " + std::to_string(tileH) + " up to 1024, not " +
                std::to_string(image.width) + " x " + std::to_string(image.height);
        return {};
    }
    if (image.pixels.size() != std::size_t{image.width} * image.height * 4) {
        error = "the pixels do not match the size";
        return {};
    }
    const IndexedPicture picture = ReduceColours(image, colours);
    std::vector<Rgba> indices;
    indices.reserve(picture.indices.size());
    for (const std::uint8_t index : picture.indices) {
        indices.push_back(Rgba{index, 0, 0, 0});
    }
    // The words are already RGB5A3, so they are stored directly, high byte first, padding
    // included.
    std::vector<std::uint8_t> entries;
    for (const std::uint16_t word : picture.palette) {
        entries.push_back(static_cast<std::uint8_t>(word >> 8));
        entries.push_back(static_cast<std::uint8_t>(word));
    }
    const TexelFormat format = four ? TexelFormat::kC4 : TexelFormat::kC8;
    ShapeWriter writer;
    writer.AddEntry({ShapeItem::Image(four ? kShapeC4 : kShapeC8, static_cast<std::uint16_t>(image.width),
                                      static_cast<std::uint16_t>(image.height),
                                      {WriteTexels(format, indices, image.width, image.height)}),
                     ShapeItem::Palette(kShapePaletteRGB5A3, static_cast<std::uint16_t>(colours), 1, entries)});
    return writer.Build();
}

}  // namespace Tools
