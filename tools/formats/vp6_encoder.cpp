#include "tools/formats/vp6_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/formats/bool_encoder.h"
#include "tools/formats/vp6_tables.h"

namespace Tools {

YuvPicture YuvFromRgba(const std::uint8_t* rgba, int width, int height) {
    YuvPicture out;
    out.width = width;
    out.height = height;
    const auto at = [&](int x, int y) { return rgba + (static_cast<std::size_t>(y) * width + x) * 4; };
    const auto clamp = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    out.y.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = at(x, y);
            out.y[static_cast<std::size_t>(y) * width + x] = clamp(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
        }
    }
    const int cw = out.ChromaWidth();
    const int ch = out.ChromaHeight();
    out.u.resize(static_cast<std::size_t>(cw) * ch);
    out.v.resize(out.u.size());
    for (int cy = 0; cy < ch; ++cy) {
        for (int cx = 0; cx < cw; ++cx) {
            double r = 0, g = 0, b = 0;
            int n = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = 2 * cx + dx;
                    const int y = 2 * cy + dy;
                    if (x < width && y < height) {
                        const std::uint8_t* p = at(x, y);
                        r += p[0];
                        g += p[1];
                        b += p[2];
                        ++n;
                    }
                }
            }
            r /= n;
            g /= n;
            b /= n;
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            out.u[static_cast<std::size_t>(cy) * cw + cx] = clamp(128.0 + (b - luma) / 1.772);
            out.v[static_cast<std::size_t>(cy) * cw + cx] = clamp(128.0 + (r - luma) / 1.402);
        }
    }
    return out;
}

namespace {

using Block = std::array<int, 64>;  // raster order, row * 8 + column
using Models = std::array<std::uint8_t, 11>;

// A plane of the coded picture: padded to whole macroblocks by repeating its last row and column, and
// upside down, since the format stores the bottom row first.
class CodedPlane {
public:
    CodedPlane(const std::vector<std::uint8_t>& samples, int width, int height, int codedWidth, int codedHeight)
        : mWidth(codedWidth), mSamples(static_cast<std::size_t>(codedWidth) * codedHeight) {
        for (int row = 0; row < codedHeight; ++row) {
            const int source = std::min(codedHeight - 1 - row, height - 1);
            for (int col = 0; col < codedWidth; ++col) {
                mSamples[static_cast<std::size_t>(row) * codedWidth + col] =
                    samples[static_cast<std::size_t>(source) * width + std::min(col, width - 1)];
            }
        }
    }
    [[nodiscard]] int At(int x, int y) const { return mSamples[static_cast<std::size_t>(y) * mWidth + x]; }

private:
    int mWidth;
    std::vector<std::uint8_t> mSamples;
};

// The orthonormal 8-point DCT's basis: kBasis[u][x].
const std::array<std::array<double, 8>, 8> kBasis = [] {
    std::array<std::array<double, 8>, 8> basis{};
    for (int u = 0; u < 8; ++u) {
        const double scale = u == 0 ? std::sqrt(1.0 / 8.0) : 0.5;
        for (int x = 0; x < 8; ++x) {
            basis[u][x] = scale * std::cos((2 * x + 1) * u * std::numbers::pi / 16.0);
        }
    }
    return basis;
}();

// The 8 x 8 block at (x, y), transformed (less 128, as an intra block is rebuilt about mid-grey) and
// quantized: DC by its step, the rest by the AC step.
Block Quantized(const CodedPlane& plane, int x0, int y0, int dcStep, int acStep) {
    std::array<std::array<double, 8>, 8> rows{};  // each row transformed across
    for (int y = 0; y < 8; ++y) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int x = 0; x < 8; ++x) {
                sum += kBasis[u][x] * (plane.At(x0 + x, y0 + y) - 128);
            }
            rows[y][u] = sum;
        }
    }
    Block out{};
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y) {
                sum += kBasis[v][y] * rows[y][u];
            }
            const int step = u == 0 && v == 0 ? dcStep : acStep;
            out[v * 8 + u] = static_cast<int>(std::lround(sum / step));
        }
    }
    return out;
}

// The largest magnitude a token codes: the longest token's base and its eleven extra bits.
constexpr int kLargestMagnitude = 67 + 2047;

// The scan: scan index to raster position, the default bands taken in turn.
const std::array<int, 64> kScan = [] {
    std::array<int, 64> scan{};
    int next = 1;
    scan[0] = 0;
    for (int band = 0; band < 16; ++band) {
        for (int pos = 1; pos < 64; ++pos) {
            if (Vp6::kDefaultReorder[pos] == band) {
                scan[next++] = Vp6::kZigZag[pos];
            }
        }
    }
    return scan;
}();

// A nonzero coefficient's magnitude and sign. `dct` holds the zero/end, one, two and three-or-four
// chances (its nodes 0 to 4); `values` the three-or-four bit (node 5) and the long tokens' tree (6 to 10).
// After a run of zeros the decoder knows a coefficient comes and reads no zero flag.
void PutCoefficient(BoolEncoder& out, int value, bool afterRun, const Models& dct, const Models& values) {
    const int magnitude = std::min(std::abs(value), kLargestMagnitude);
    if (!afterRun) {
        out.Put(true, dct[0]);
    }
    if (magnitude == 1) {
        out.Put(false, dct[2]);
    } else {
        out.Put(true, dct[2]);
        if (magnitude <= 4) {
            out.Put(false, dct[3]);
            out.Put(magnitude > 2, dct[4]);
            if (magnitude > 2) {
                out.Put(magnitude == 4, values[5]);
            }
        } else {
            out.Put(true, dct[3]);
            int token = 5;
            while (token > 0 && magnitude < Vp6::kLongTokenBase[token]) {
                --token;
            }
            // The tree: node 6 splits tokens 0-1 from 2-5; 7 splits 0 from 1; 8 splits 2-3 from 4-5; 9 and 10
            // split those pairs.
            out.Put(token >= 2, values[6]);
            if (token < 2) {
                out.Put(token == 1, values[7]);
            } else {
                out.Put(token >= 4, values[8]);
                out.Put(token == 3 || token == 5, token < 4 ? values[9] : values[10]);
            }
            const int extra = magnitude - Vp6::kLongTokenBase[token];
            for (int bit = Vp6::kLongTokenTopBit[token]; bit >= 0; --bit) {
                out.Put(((extra >> bit) & 1) != 0, Vp6::kLongTokenBitChance[token][bit]);
            }
        }
    }
    out.PutEven(value < 0);
}

// A run of zeros before the next coefficient (1 to 72) through the run models of its band.
void PutRun(BoolEncoder& out, int run, const Vp6::Row14& model) {
    if (run <= 8) {
        out.Put(run >= 5, model[0]);
        if (run < 5) {
            out.Put(run >= 3, model[1]);
            out.Put(run == 2 || run == 4, run < 3 ? model[2] : model[3]);
        } else {
            out.Put(false, model[4]);  // not a long run
            out.Put(run >= 7, model[5]);
            out.Put(run == 6 || run == 8, run < 7 ? model[6] : model[7]);
        }
        return;
    }
    out.Put(true, model[0]);
    out.Put(true, model[4]);
    for (int bit = 0; bit < 6; ++bit) {
        out.Put((((run - 9) >> bit) & 1) != 0, model[8 + bit]);
    }
}

// The state a decoder keeps to predict each block's DC and pick its DC model: the blocks above (one entry
// per 8-pixel column of each plane, in one array) and to the left, and each plane's last DC.
struct DcNeighbour {
    bool coded = false;
    int dc = 0;
    bool nonzero = false;  // the coded (residual) DC was not zero
};

class KeyFrameCoder {
public:
    KeyFrameCoder(int mbCols, int quantizer)
        : mCols(mbCols),
          mAbove(static_cast<std::size_t>(4 * mbCols + 6)),
          mDcStep(Vp6::kDcStep[quantizer]),
          mAcStep(Vp6::kAcStep[quantizer]) {
        // Two marks the decoder sets beside the chroma columns.
        mAbove[static_cast<std::size_t>(2 * mbCols + 2)].coded = true;
        mAbove[static_cast<std::size_t>(3 * mbCols + 4)].coded = true;
        for (int context = 0; context < 3; ++context) {
            for (int node = 0; node < 5; ++node) {
                const auto& [scale, offset] = Vp6::kDcContextMix[context][node];
                mDcModels[context][node] =
                    static_cast<std::uint8_t>(std::clamp(((128 * scale + 128) >> 8) + offset, 1, 255));
            }
            for (int node = 5; node < 11; ++node) {
                mDcModels[context][node] = 128;
            }
        }
        mFlat.fill(128);
    }

    void StartRow() {
        mLeft = {};
        mAboveIndex = {1, 2, 1, 2, 2 * mCols + 3, 3 * mCols + 5};
    }

    void Macroblock(BoolEncoder& out, const CodedPlane& y, const CodedPlane& u, const CodedPlane& v, int col, int row) {
        static constexpr std::array<int, 6> kLeftOf = {0, 0, 1, 1, 2, 3};
        static constexpr std::array<int, 6> kPlaneOf = {0, 0, 0, 0, 1, 2};
        for (int b = 0; b < 6; ++b) {
            Block block;
            if (b < 4) {
                block = Quantized(y, col * 16 + (b & 1) * 8, row * 16 + (b >> 1) * 8, mDcStep, mAcStep);
            } else {
                block = Quantized(b == 4 ? u : v, col * 8, row * 8, mDcStep, mAcStep);
            }
            DcNeighbour& above = mAbove[static_cast<std::size_t>(mAboveIndex[b])];
            DcNeighbour& left = mLeft[kLeftOf[b]];
            int predicted = 0;
            int count = 0;
            if (left.coded) {
                predicted += left.dc;
                ++count;
            }
            if (above.coded) {
                predicted += above.dc;
                ++count;
            }
            if (count == 0) {
                predicted = mLastDc[kPlaneOf[b]];
            } else if (count == 2) {
                predicted /= 2;  // toward zero, as the decoder divides
            }
            const int context = (left.nonzero ? 1 : 0) + (above.nonzero ? 1 : 0);
            const int dc = block[0];
            block[0] = std::clamp(dc - predicted, -kLargestMagnitude, kLargestMagnitude);
            PutBlock(out, block, b < 4 ? 0 : 1, context);

            const int rebuilt = predicted + block[0];
            mLastDc[kPlaneOf[b]] = rebuilt;
            above = {true, rebuilt, block[0] != 0};
            left = {true, rebuilt, block[0] != 0};
        }
        for (int b = 0; b < 4; ++b) {
            mAboveIndex[b] += 2;
        }
        mAboveIndex[4] += 1;
        mAboveIndex[5] += 1;
    }

private:
    // The block's coefficients in scan order as tokens: each a coefficient, or a zero, a run of zeros or the
    // end of the block, each against the models of its place (DC models for the first, then by the
    // previous token's kind and the position's group).
    void PutBlock(BoolEncoder& out, const Block& block, int planeKind, int context) const {
        (void)planeKind;  // no model is updated, so both kinds of plane code alike
        std::array<int, 64> scanned{};
        int last = -1;
        for (int i = 0; i < 64; ++i) {
            scanned[i] = block[kScan[i]];
            if (scanned[i] != 0) {
                last = i;
            }
        }
        const Models* dct = &mDcModels[context];
        const Models* values = &mFlat;
        int kind = 1;  // the previous token: 0 a zero, 1 a one, 2 larger
        for (int i = 0; i < 64;) {
            int step = 1;
            if (scanned[i] != 0) {
                PutCoefficient(out, scanned[i], i > 1 && kind == 0, *dct, *values);
                kind = std::abs(scanned[i]) == 1 ? 1 : 2;
            } else {
                out.Put(false, (*dct)[0]);
                kind = 0;
                if (i > 0) {
                    const bool more = last > i;
                    out.Put(more, (*dct)[1]);
                    if (!more) {
                        return;
                    }
                    int next = i + 1;
                    while (scanned[next] == 0) {
                        ++next;
                    }
                    step = next - i;
                    PutRun(out, step, Vp6::kDefaultRunModel[i >= 6 ? 1 : 0]);
                }
            }
            i += step;
            dct = &mFlat;
            values = &mFlat;
        }
    }

    int mCols;
    std::vector<DcNeighbour> mAbove;
    std::array<DcNeighbour, 4> mLeft{};
    std::array<int, 6> mAboveIndex{};
    std::array<int, 3> mLastDc = {0, 128, 128};
    int mDcStep;
    int mAcStep;
    std::array<Models, 3> mDcModels{};
    Models mFlat{};
};

}  // namespace

std::vector<std::uint8_t> Vp6KeyFrame(const YuvPicture& picture, int quantizer) {
    const int w = picture.width;
    const int h = picture.height;
    if (w < 1 || h < 1 || w > kVp6MaxPictureSide || h > kVp6MaxPictureSide || quantizer < 0 || quantizer > 63 ||
        picture.y.size() != static_cast<std::size_t>(w) * h ||
        picture.u.size() != static_cast<std::size_t>(picture.ChromaWidth()) * picture.ChromaHeight() ||
        picture.v.size() != picture.u.size()) {
        return {};
    }
    const int cols = (w + 15) / 16;
    const int rows = (h + 15) / 16;
    const CodedPlane y(picture.y, w, h, cols * 16, rows * 16);
    const CodedPlane u(picture.u, picture.ChromaWidth(), picture.ChromaHeight(), cols * 8, rows * 8);
    const CodedPlane v(picture.v, picture.ChromaWidth(), picture.ChromaHeight(), cols * 8, rows * 8);

    constexpr int kVersion = 6;
    std::vector<std::uint8_t> frame = {
        static_cast<std::uint8_t>(quantizer << 1),          // bit 7 clear: a key frame; one coefficient partition
        static_cast<std::uint8_t>(kVersion << 3 | 1 << 1),  // version, filter header present, progressive
        static_cast<std::uint8_t>(rows),
        static_cast<std::uint8_t>(cols),
        static_cast<std::uint8_t>(rows),
        static_cast<std::uint8_t>(cols),  // stored, then displayed
    };
    BoolEncoder out;
    out.PutBits(0, 2);   // no scaling
    out.PutEven(false);  // no loop filter ...
    out.PutEven(false);  // ... of either kind
    out.PutEven(false);  // coefficients through the boolean coder, not Huffman codes
    for (const auto& plane : Vp6::kDcUpdateChance) {
        for (const std::uint8_t chance : plane) {
            out.Put(false, chance);
        }
    }
    out.PutEven(false);  // the default scan
    for (const auto& band : Vp6::kRunUpdateChance) {
        for (const std::uint8_t chance : band) {
            out.Put(false, chance);
        }
    }
    for (const auto& kind : Vp6::kAcUpdateChance) {
        for (const auto& plane : kind) {
            for (const auto& group : plane) {
                for (const std::uint8_t chance : group) {
                    out.Put(false, chance);
                }
            }
        }
    }
    KeyFrameCoder coder(cols, quantizer);
    for (int row = 0; row < rows; ++row) {
        coder.StartRow();
        for (int col = 0; col < cols; ++col) {
            coder.Macroblock(out, y, u, v, col, row);
        }
    }
    const std::vector<std::uint8_t> coded = out.Finish();
    frame.insert(frame.end(), coded.begin(), coded.end());
    return frame;
}

}  // namespace Tools
