#include "audio/engine/codecs/snd_layer3.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

#include "audio/engine/codecs/snd_layer3_tables.h"

namespace snd_layer3 {

using Snd::Layer3::BandEdges;

constexpr int kLines = Snd::kLayer3GranuleSamples;

// Reads MSB first; bits past the end read as zeros, so no read leaves the packet. Away from the end a
// read takes the eight bytes from its first one at once; near it, only the bytes that hold its bits.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::int64_t bytes) : data_(data), bytes_(bytes) {}
    // The next n bits (0 to 25) without moving.
    [[nodiscard]] std::uint32_t Peek(int n) const {
        const std::int64_t first = pos_ >> 3;
        if (first + 8 <= bytes_) {
            std::uint64_t word = 0;
            std::memcpy(&word, data_ + first, sizeof word);
            if constexpr (std::endian::native == std::endian::little) {
                word = __builtin_bswap64(word);
            }
            // Shifted by one and 63 - n, so that n = 0 gives 0 without a shift by 64.
            return static_cast<std::uint32_t>(((word << (pos_ & 7)) >> 1) >> (63 - n));
        }
        if (n == 0) {
            return 0;
        }
        const std::int64_t last = (pos_ + n - 1) >> 3;
        std::uint32_t window = 0;
        for (std::int64_t b = first; b <= last; ++b) {
            window = (window << 8) | (b < bytes_ ? data_[b] : 0u);
        }
        const int held = static_cast<int>(last - first + 1) * 8;
        return (window >> (held - static_cast<int>(pos_ & 7) - n)) & ((1u << n) - 1u);
    }
    std::uint32_t Get(int n) {
        const std::uint32_t v = Peek(n);
        pos_ += n;
        return v;
    }
    std::uint32_t Bit() { return Get(1); }
    void Skip(int n) { pos_ += n; }
    [[nodiscard]] std::int64_t Position() const { return pos_; }
    void Seek(std::int64_t pos) { pos_ = pos; }

private:
    const std::uint8_t* data_;
    std::int64_t bytes_;
    std::int64_t pos_ = 0;
};

// A code tree: each node holds two children; a child above 0 is a node, below 0 a leaf -(value + 1),
// 0 no code.
struct Tree {
    std::vector<std::array<std::int16_t, 2>> nodes;

    void Add(std::uint32_t code, int length, int value) {
        if (nodes.empty()) {
            nodes.push_back({0, 0});
        }
        std::size_t node = 0;
        for (int b = length - 1; b >= 0; --b) {
            const int bit = static_cast<int>((code >> b) & 1u);
            if (b == 0) {
                nodes[node][static_cast<std::size_t>(bit)] = static_cast<std::int16_t>(-(value + 1));
                return;
            }
            std::int16_t next = nodes[node][static_cast<std::size_t>(bit)];
            if (next <= 0) {
                next = static_cast<std::int16_t>(nodes.size());
                nodes[node][static_cast<std::size_t>(bit)] = next;
                nodes.push_back({0, 0});
            }
            node = static_cast<std::size_t>(next);
        }
    }
    // The value, or -1 for a path with no code, a bit at a time from a node.
    int ReadFrom(BitReader& br, std::size_t node) const {
        if (nodes.empty()) {
            return -1;
        }
        for (int depth = 0; depth < 32; ++depth) {
            const std::int16_t next = nodes[node][br.Bit()];
            if (next < 0) {
                return -next - 1;
            }
            if (next == 0) {
                return -1;
            }
            node = static_cast<std::size_t>(next);
        }
        return -1;
    }
    int Read(BitReader& br) const { return ReadFrom(br, 0); }
};

// A code tree as tables of kPeekBits bits: an entry of the root's table says what the next bits lead to,
// a value and its code's length, no code, or a node deeper down, whose own table the next bits index.
// A read whose bits would reach past the channel's end walks the tree a bit at a time instead, so that
// it takes only the bits the walk takes.
class TreeLookup {
public:
    static constexpr int kPeekBits = 8;
    static constexpr std::int16_t kNoCode = -1;

    // False when the tables do not fit in the room left (the tree is then read a bit at a time).
    bool Build(const Tree& tree, std::int16_t* room, std::size_t roomEntries) {
        tree_ = &tree;
        entries_ = room;
        if (tree.nodes.empty()) {
            return true;
        }
        if (tree.nodes.size() > kMostNodes) {
            entries_ = nullptr;
            return false;
        }
        tableOf_.fill(-1);
        std::size_t used = 0;
        Pending pending;
        pending.nodes[pending.count++] = 0;
        while (pending.count > 0) {
            const std::size_t node = pending.nodes[--pending.count];
            if (tableOf_[node] >= 0) {
                continue;
            }
            if (used + kSize > roomEntries) {
                entries_ = nullptr;
                return false;
            }
            tableOf_[node] = static_cast<std::int32_t>(used);
            for (std::uint32_t bits = 0; bits < kSize; ++bits) {
                room[used + bits] = Entry(node, bits, pending);
            }
            used += kSize;
        }
        used_ = used;
        usable_ = true;
        return true;
    }
    [[nodiscard]] std::size_t Used() const { return used_; }
    [[nodiscard]] bool Usable() const { return usable_; }

    // The value of the code at the top of window (the reader's next kWindowBits bits) and the code's
    // length, with no bit taken; kNoCode, or kDeeper for a code longer than the window. Read gives the
    // same value from the same bits.
    static constexpr int kWindowBits = 3 * kPeekBits;
    static constexpr int kDeeper = -2;
    [[gnu::always_inline]] int Decode(std::uint32_t window, int& length) const {
        std::size_t table = 0;  // the root's table comes first
        for (int taken = 0; taken < kWindowBits; taken += kPeekBits) {
            const std::int16_t e = entries_[table + ((window >> (kWindowBits - kPeekBits - taken)) & (kSize - 1))];
            if (e >= 0) {
                length = taken + (e >> 8);
                return e & 0xFF;
            }
            if (e == kNoCode) {
                return -1;
            }
            table = static_cast<std::size_t>(tableOf_[static_cast<std::size_t>(-e - 2)]);
        }
        return kDeeper;
    }

    // As Tree::Read; end is the bit position the channel's data ends at.
    int Read(BitReader& br, std::int64_t end) const {
        if (!usable_) {
            return tree_->Read(br);
        }
        std::size_t node = 0;
        for (;;) {
            if (br.Position() + kPeekBits > end) {
                return tree_->ReadFrom(br, node);
            }
            const std::int16_t e = entries_[static_cast<std::size_t>(tableOf_[node]) + br.Peek(kPeekBits)];
            if (e >= 0) {
                br.Skip(e >> 8);
                return e & 0xFF;
            }
            if (e == kNoCode) {
                return -1;
            }
            br.Skip(kPeekBits);
            node = static_cast<std::size_t>(-e - 2);
        }
    }

private:
    static constexpr std::uint32_t kSize = 1u << kPeekBits;
    static constexpr std::size_t kMostNodes = 512;  // the largest table's 256 values need 255 nodes
    // Nodes whose tables are still to make: one path of bits leads to each node, so each is pushed once.
    struct Pending {
        std::array<std::size_t, kMostNodes> nodes;
        std::size_t count = 0;
    };

    // A value (below 256) and its length (up to kPeekBits) as value | length << 8, kNoCode, or the node
    // reached as -(node + 2).
    std::int16_t Entry(std::size_t node, std::uint32_t bits, Pending& pending) const {
        for (int depth = 1; depth <= kPeekBits; ++depth) {
            const std::int16_t next = tree_->nodes[node][(bits >> (kPeekBits - depth)) & 1u];
            if (next < 0) {
                return static_cast<std::int16_t>(((-next - 1) & 0xFF) | (depth << 8));
            }
            if (next == 0) {
                return kNoCode;
            }
            node = static_cast<std::size_t>(next);
        }
        pending.nodes[pending.count++] = node;
        return static_cast<std::int16_t>(-static_cast<int>(node) - 2);
    }

    const Tree* tree_ = nullptr;
    std::int16_t* entries_ = nullptr;
    std::array<std::int32_t, kMostNodes> tableOf_{};
    std::size_t used_ = 0;
    bool usable_ = false;  // built, for a tree with codes
};

// The 32-point DCT-II X[m] = sum of x[k] cos((2k + 1) m pi / 64), by halving (even outputs from the
// sums of mirrored inputs, odd ones from their scaled differences). T is a float, or lanes of floats
// each running the float's arithmetic.
template <int N, class T = float>
struct Dct {
    static const std::array<float, N / 2>& Scales() {
        static const std::array<float, N / 2> scales = [] {
            std::array<float, N / 2> s{};
            for (int k = 0; k < N / 2; ++k) {
                s[static_cast<std::size_t>(k)] =
                    static_cast<float>(0.5 / std::cos(std::numbers::pi * (2 * k + 1) / (2.0 * N)));
            }
            return s;
        }();
        return scales;
    }
    static void Run(const T* x, T* out) {
        T u[N / 2];
        T v[N / 2];
        const std::array<float, N / 2>& scales = Scales();
        for (int k = 0; k < N / 2; ++k) {
            u[k] = x[k] + x[N - 1 - k];
            v[k] = (x[k] - x[N - 1 - k]) * scales[static_cast<std::size_t>(k)];
        }
        T even[N / 2];
        T odd[N / 2];
        Dct<N / 2, T>::Run(u, even);
        Dct<N / 2, T>::Run(v, odd);
        for (int m = 0; m < N / 2; ++m) {
            out[2 * m] = even[m];
            out[2 * m + 1] = odd[m] + (m + 1 < N / 2 ? odd[m + 1] : T{});
        }
    }
};

template <class T>
struct Dct<1, T> {
    static void Run(const T* x, T* out) { out[0] = x[0]; }
};

struct Tables {
    Tree bigValues[32];
    Tree count1A;
    float pow43[8207];
    float imdctLong[18][36];
    float imdctShort[6][12];
    float windows[4][36];
    float window[512];
    float aliasCs[8];
    float aliasCa[8];
};

const Tables& GetTables() {
    static const Tables* const tables = [] {
        auto* t = new Tables();
        for (int n = 0; n < 32; ++n) {
            const Snd::Layer3::HuffCodeTable& h = Snd::Layer3::BigValueTable(n);
            if (h.xlen == 0 || (n > 16 && n != 24 && h.codes == Snd::Layer3::BigValueTable(n - 1).codes)) {
                continue;
            }
            for (int x = 0; x < h.xlen; ++x) {
                for (int y = 0; y < h.xlen; ++y) {
                    const int i = x * h.xlen + y;
                    t->bigValues[n].Add(h.codes[i], h.lengths[i], (x << 4) | y);
                }
            }
        }
        for (int n = 17; n < 32; ++n) {
            if (n != 24) {
                t->bigValues[n].nodes = t->bigValues[n < 24 ? 16 : 24].nodes;
            }
        }
        for (int i = 0; i < 16; ++i) {
            t->count1A.Add(Snd::Layer3::kCount1ACodes[i], Snd::Layer3::kCount1ALengths[i], i);
        }
        for (int i = 0; i < 8207; ++i) {
            t->pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
        }
        const double pi = std::numbers::pi;
        for (int k = 0; k < 18; ++k) {
            for (int i = 0; i < 36; ++i) {
                t->imdctLong[k][i] = static_cast<float>(std::cos(pi / 72.0 * (2 * i + 1 + 18) * (2 * k + 1)));
            }
        }
        for (int k = 0; k < 6; ++k) {
            for (int i = 0; i < 12; ++i) {
                t->imdctShort[k][i] = static_cast<float>(std::cos(pi / 24.0 * (2 * i + 1 + 6) * (2 * k + 1)));
            }
        }
        for (int i = 0; i < 36; ++i) {
            t->windows[0][i] = static_cast<float>(std::sin(pi / 36.0 * (i + 0.5)));
        }
        for (int i = 0; i < 18; ++i) {
            t->windows[1][i] = t->windows[0][i];
            t->windows[3][i + 18] = t->windows[0][i + 18];
        }
        for (int i = 18; i < 24; ++i) {
            t->windows[1][i] = 1.0f;
        }
        for (int i = 24; i < 30; ++i) {
            t->windows[1][i] = static_cast<float>(std::sin(pi / 12.0 * (i - 18 + 0.5)));
        }
        for (int i = 6; i < 12; ++i) {
            t->windows[3][i] = static_cast<float>(std::sin(pi / 12.0 * (i - 6 + 0.5)));
        }
        for (int i = 12; i < 18; ++i) {
            t->windows[3][i] = 1.0f;
        }
        for (int i = 0; i < 12; ++i) {
            t->windows[2][i] = static_cast<float>(std::sin(pi / 12.0 * (i + 0.5)));
        }
        for (int i = 0; i <= 256; ++i) {
            const double d = Snd::Layer3::kSynthesisWindow[i] * 32768.0;
            t->window[i] = static_cast<float>(d);
            if (i > 0) {
                t->window[512 - i] = static_cast<float>(i % 64 == 0 ? d : -d);
            }
        }
        for (int i = 0; i < 8; ++i) {
            const double c = Snd::Layer3::kAliasCoefficients[i];
            const double s = std::sqrt(1.0 + c * c);
            t->aliasCs[i] = static_cast<float>(1.0 / s);
            t->aliasCa[i] = static_cast<float>(c / s);
        }
        return t;
    }();
    return *tables;
}

// Four floats; each lane's arithmetic is the scalar arithmetic, in the same order.
using Lanes = float __attribute__((vector_size(16)));
using UnalignedLanes = float __attribute__((vector_size(16), aligned(4)));

inline Lanes LoadLanes(const float* p) {
    return *reinterpret_cast<const UnalignedLanes*>(p);
}
inline void StoreLanes(float* p, Lanes v) {
    *reinterpret_cast<UnalignedLanes*>(p) = v;
}

// The long IMDCT's 36 outputs come from 18 sums: output 17 - i is the negated sum of output i (i below
// 9) and output 53 - i equals output i (i from 18 to 26), as the cosines are for every input. The 18
// sums' cosines are laid out in rows of 24 (six groups of four lanes or three of eight, the last six
// lanes 0).
inline constexpr int kHalfRow = 24;

// What the decoder adds to the standard's tables for speed: the code trees as lookup tables and the
// long IMDCT's half rows. In storage of their own, so that the game heap, where the tables are made,
// keeps its layout.
struct FastTables {
    static constexpr std::size_t kRoom = 1u << 16;  // the code tables need 55,296 entries
    TreeLookup bigValues[32];
    TreeLookup count1A;
    alignas(32) float imdctHalf[18][kHalfRow];
    // 2^(n / 4) for n from kLeastQuarters, as exp2 gives it in double, rounded to float: the range the
    // gains and scale factors reach.
    static constexpr int kLeastQuarters = -512;
    static constexpr int kMostQuarters = 64;
    float quarterPowers[kMostQuarters - kLeastQuarters + 1];
    bool imdctSymmetric = false;  // the cosines have the symmetries exactly (else the plain sum serves)
    std::array<std::int16_t, kRoom> room{};
};

const FastTables& GetFastTables() {
    static const FastTables* const fast = [] {
        static FastTables made;
        const Tables& t = GetTables();
        std::size_t used = 0;
        auto build = [&](TreeLookup& lookup, const Tree& tree) {
            if (lookup.Build(tree, made.room.data() + used, made.room.size() - used)) {
                used += lookup.Used();
            }
        };
        for (int n = 0; n < 32; ++n) {
            if (n > 16 && n != 24) {
                made.bigValues[n] = made.bigValues[n < 24 ? 16 : 24];  // the same codes
            } else {
                build(made.bigValues[n], t.bigValues[n]);
            }
        }
        build(made.count1A, t.count1A);
        bool symmetric = true;
        for (int k = 0; k < 18; ++k) {
            for (int i = 0; i < 9; ++i) {
                made.imdctHalf[k][i] = t.imdctLong[k][i];
                made.imdctHalf[k][9 + i] = t.imdctLong[k][18 + i];
                symmetric = symmetric && t.imdctLong[k][17 - i] == -t.imdctLong[k][i] &&
                            t.imdctLong[k][35 - i] == t.imdctLong[k][18 + i];
            }
            std::fill(made.imdctHalf[k] + 18, made.imdctHalf[k] + kHalfRow, 0.0f);
        }
        made.imdctSymmetric = symmetric;
        for (int n = FastTables::kLeastQuarters; n <= FastTables::kMostQuarters; ++n) {
            made.quarterPowers[n - FastTables::kLeastQuarters] = static_cast<float>(std::exp2(0.25 * n));
        }
        return &made;
    }();
    return *fast;
}

// 2^(quarters / 4) as a float: exp2 of the same double, from the table where it reaches.
inline float PowerOfTwoInQuarters(const FastTables& fast, int quarters) {
    if (quarters < FastTables::kLeastQuarters || quarters > FastTables::kMostQuarters) {
        return static_cast<float>(std::exp2(0.25 * quarters));
    }
    return fast.quarterPowers[quarters - FastTables::kLeastQuarters];
}

using SideInfo = Snd::Layer3SideInfo;

bool ReadSideInfo(BitReader& br, bool lsf, SideInfo& si) {
    si = {};
    si.part23 = static_cast<int>(br.Get(12));
    si.bigValues = static_cast<int>(br.Get(9));
    si.globalGain = static_cast<int>(br.Get(8));
    si.scalefacCompress = static_cast<int>(br.Get(lsf ? 9 : 4));
    si.windowSwitching = static_cast<int>(br.Get(1));
    if (si.windowSwitching != 0) {
        si.blockType = static_cast<int>(br.Get(2));
        si.mixed = static_cast<int>(br.Get(1));
        si.table[0] = static_cast<int>(br.Get(5));
        si.table[1] = static_cast<int>(br.Get(5));
        for (int& g : si.subblockGain) {
            g = static_cast<int>(br.Get(3));
        }
        if (si.blockType == 0) {
            return false;  // window switching needs a block type
        }
        si.region0 = si.blockType == 2 && si.mixed == 0 ? 8 : 7;
        si.region1 = 20 - si.region0;
    } else {
        for (int& t : si.table) {
            t = static_cast<int>(br.Get(5));
        }
        si.region0 = static_cast<int>(br.Get(4));
        si.region1 = static_cast<int>(br.Get(3));
    }
    if (!lsf) {
        si.preflag = static_cast<int>(br.Get(1));
    }
    si.scalefacScale = static_cast<int>(br.Get(1));
    si.count1Table = static_cast<int>(br.Get(1));
    return si.bigValues <= 288;
}

// The plain sum over the inputs that are not zero, in their order, for each of the 18 outputs the
// others follow from, a lane each: as many at a time as Group has lanes.
// Every lane v (through a reference: an eight-float vector is not passed by value outside its build).
template <class Group, std::size_t... Lane>
[[gnu::always_inline]] inline void Splat(Group& lanes, float v, std::index_sequence<Lane...> /*lanes*/) {
    lanes = Group{((void)Lane, v)...};
}

template <class Group>
[[gnu::always_inline]] inline void HalfSums(const float* in, const float (*half)[kHalfRow], float* h) {
    constexpr int kWidth = static_cast<int>(sizeof(Group) / sizeof(float));
    constexpr int kGroups = kHalfRow / kWidth;
    Group sums[kGroups] = {};
    for (int k = 0; k < 18; ++k) {
        if (in[k] == 0.0f) {
            continue;
        }
        Group x;
        Splat(x, in[k], std::make_index_sequence<kWidth>());
        for (int g = 0; g < kGroups; ++g) {
            Group c;
            std::memcpy(&c, &half[k][kWidth * g], sizeof c);
            sums[g] += x * c;
        }
    }
    for (int g = 0; g < kGroups; ++g) {
        std::memcpy(h + kWidth * g, &sums[g], sizeof sums[g]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
[[gnu::target("arch=x86-64-v3"), gnu::flatten]] void WideHalfSums(const float* in, const float (*half)[kHalfRow],
                                                                  float* h) {
    HalfSums<float __attribute__((vector_size(32)))>(in, half, h);
}
#endif

// Sums start at +0 and so are never -0; the negated sum of terms each negated is then the sum's
// negation, or +0 where the sum is 0, which is 0 - sum. wide: eight lanes (only where HasWideLanes).
void ImdctLongBySymmetry(const float* in, const float (*half)[kHalfRow], float* raw, bool wide) {
    float h[kHalfRow];
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    if (wide) {
        WideHalfSums(in, half, h);
    } else {
        HalfSums<Lanes>(in, half, h);
    }
#else
    (void)wide;
    HalfSums<Lanes>(in, half, h);
#endif
    for (int i = 0; i < 9; ++i) {
        raw[i] = h[i];
        raw[17 - i] = 0.0f - h[i];
        raw[18 + i] = h[9 + i];
        raw[35 - i] = h[9 + i];
    }
}

// The eight butterflies across a subband boundary, four lanes at a time: a = the line i below it,
// b = the line i above it, each lane's arithmetic the scalar arithmetic.
void ReduceAliases(float* boundary, const float* cs, const float* ca) {
    for (int half = 0; half < 2; ++half) {
        float* const below = boundary - 4 - 4 * half;
        float* const above = boundary + 4 * half;
        const Lanes a = __builtin_shufflevector(LoadLanes(below), LoadLanes(below), 3, 2, 1, 0);
        const Lanes b = LoadLanes(above);
        const Lanes s = LoadLanes(cs + 4 * half);
        const Lanes c = LoadLanes(ca + 4 * half);
        const Lanes newA = a * s - b * c;
        StoreLanes(above, b * s + a * c);
        StoreLanes(below, __builtin_shufflevector(newA, newA, 3, 2, 1, 0));
    }
}

namespace {

// |q|^(4/3) x factor with q's sign, a line at a time. v is +0 or above: a negative q sets its sign, as -v
// would.
inline void RequantiseLine(int q, float* xr, const float* pow43, float factor) {
    const float v = pow43[std::min(q < 0 ? -q : q, 8206)] * factor;
    *xr = std::bit_cast<float>(std::bit_cast<std::uint32_t>(v) | (static_cast<std::uint32_t>(q) & 0x80000000u));
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Eight lines at a time, the table read by a gather: each lane the line's arithmetic.
[[gnu::target("arch=x86-64-v3")]] void WideRequantise(const int* q, float* xr, int n, const float* pow43,
                                                      float factor) {
    const __m256 factors = _mm256_set1_ps(factor);
    const __m256i most = _mm256_set1_epi32(8206);
    const __m256i signs = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + k));
        const __m256i at = _mm256_min_epi32(_mm256_abs_epi32(values), most);
        const __m256 v = _mm256_mul_ps(_mm256_i32gather_ps(pow43, at, 4), factors);
        _mm256_storeu_ps(xr + k, _mm256_or_ps(v, _mm256_castsi256_ps(_mm256_and_si256(values, signs))));
    }
    for (; k < n; ++k) {
        RequantiseLine(q[k], xr + k, pow43, factor);
    }
}
#endif

}  // namespace

void Requantise(const int* q, float* xr, int n, const float* pow43, float factor, bool wide) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    if (wide) {
        WideRequantise(q, xr, n, pow43, factor);
        return;
    }
#endif
    (void)wide;
    for (int k = 0; k < n; ++k) {
        RequantiseLine(q[k], xr + k, pow43, factor);
    }
}

bool IsShort(const SideInfo& si) {
    return si.windowSwitching != 0 && si.blockType == 2;
}

namespace {

// Each output's sum in the order of the window's terms, whatever the lanes' width: a lane group of
// Lanes holds consecutive outputs, each lane's arithmetic the scalar arithmetic in the same order.
template <class Group>
[[gnu::always_inline]] inline void WindowSums(const float* ring, const float* window, float* out) {
    constexpr int kWidth = static_cast<int>(sizeof(Group) / sizeof(float));
    constexpr int kGroups = 32 / kWidth;
    Group sums[kGroups] = {};
    for (int i = 0; i < 8; ++i) {
        const float* near = ring + 128 * i;
        const float* far = near + 96;
        const float* nearWindow = window + 64 * i;
        const float* farWindow = nearWindow + 32;
        for (int g = 0; g < kGroups; ++g) {
            Group a;
            Group b;
            std::memcpy(&a, near + kWidth * g, sizeof a);
            std::memcpy(&b, nearWindow + kWidth * g, sizeof b);
            sums[g] += a * b;
            std::memcpy(&a, far + kWidth * g, sizeof a);
            std::memcpy(&b, farWindow + kWidth * g, sizeof b);
            sums[g] += a * b;
        }
    }
    std::memcpy(out, sums, sizeof sums);
}

// A granule's 18 slots of 32 subband samples into 576 output samples.
template <class Group>
[[gnu::always_inline]] inline void SynthesizeSlots(float* ring, int& offset, const float (*bySubband)[kSlotRow],
                                                   float* out) {
    const float* const window = GetTables().window;
    // The slots' DCTs need nothing of one another: as many slots at a time as Group has lanes, each
    // slot's inputs and outputs a lane (the slots past the 18th are zeros, their outputs unused).
    constexpr int kWidth = static_cast<int>(sizeof(Group) / sizeof(float));
    constexpr int kPadded = (18 + kWidth - 1) / kWidth * kWidth;
    static_assert(kPadded <= kSlotRow);
    float transformed[32][kPadded];
    for (int first = 0; first < kPadded; first += kWidth) {
        Group in[32];
        Group dct[32];
        for (int k = 0; k < 32; ++k) {
            std::memcpy(&in[k], &bySubband[k][first], sizeof in[k]);
        }
        Dct<32, Group>::Run(in, dct);
        for (int m = 0; m < 32; ++m) {
            std::memcpy(&transformed[m][first], &dct[m], sizeof dct[m]);
        }
    }
    for (int slot = 0; slot < 18; ++slot) {
        // The 1024-value FIFO is kept as a ring, written twice (at the offset and 1024 past it) so that
        // the window's reads run on without wrapping: the newest 64 values start at the offset.
        offset = (offset + 1024 - 64) & 1023;
        // V[i] = sum of S[k] cos((16 + i)(2k + 1) pi / 64), every one of them a DCT output or its negative.
        const auto x = [&](int m) { return transformed[m][slot]; };
        float values[64];
        for (int i = 0; i < 16; ++i) {
            values[i] = x(16 + i);
        }
        values[16] = 0.0f;
        for (int i = 17; i < 48; ++i) {
            values[i] = -x(48 - i);
        }
        for (int i = 48; i < 64; ++i) {
            values[i] = -x(i - 48);
        }
        std::memcpy(ring + offset, values, sizeof values);
        std::memcpy(ring + offset + 1024, values, sizeof values);
        WindowSums<Group>(ring + offset, window, out + 32 * slot);
    }
}

// GCC alone: the clang of the fuzz build knows no "x86-64-v3" processor check, and takes four lanes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
using WideGroup = float __attribute__((vector_size(32)));

// Everything the synthesis calls is built here for the wider vectors too. Without contraction (the build's
// -ffp-contract=off) or reassociation, each float operation is the one the baseline build makes.
[[gnu::target("arch=x86-64-v3"), gnu::flatten]] void WideSynthesize(float* ring, int& offset,
                                                                    const float (*bySubband)[kSlotRow], float* out) {
    SynthesizeSlots<WideGroup>(ring, offset, bySubband, out);
}
#endif

}  // namespace

bool HasWideLanes() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("x86-64-v3") != 0;
#else
    return false;
#endif
}

void Synthesize(float* ring, int& offset, const float (*bySubband)[kSlotRow], float* out, bool wide) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    if (wide) {
        WideSynthesize(ring, offset, bySubband, out);
        return;
    }
#endif
    (void)wide;
    SynthesizeSlots<Lanes>(ring, offset, bySubband, out);
}

}  // namespace snd_layer3

namespace Snd {

using snd_layer3::BitReader;
using snd_layer3::SideInfo;

Layer3Header ParseLayer3Header(std::uint8_t header) {
    Layer3Header h{};
    const int version = header >> 6;
    const int rate = (header >> 4) & 3;
    h.valid = version != 1 && rate != 3;
    h.lsf = version != 3;
    h.rateIndex = (version == 3 ? 0 : version == 2 ? 3 : 6) + (rate == 3 ? 0 : rate);
    h.sampleRate = Layer3::kSampleRates[h.rateIndex];
    h.mode = (header >> 2) & 3;
    h.modeExtension = header & 3;
    h.channels = h.mode == 3 ? 1 : 2;
    return h;
}

CQVLayer3DecF::CQVLayer3DecF() {
    static_cast<void>(snd_layer3::GetFastTables());
}

void CQVLayer3DecF::Reset() {
    cursor_ = nullptr;
    bytesLeft_ = 0;
    samplesLeft_ = 0;
    available_ = 0;
    readIndex_ = 0;
    discard_ = 0;
    needsOpen_ = true;
}

int CQVLayer3DecF::Feed(const std::uint8_t* data, int budget, int samples) {
    if (samplesLeft_ > 0 || (samplesLeft_ < 0 && bytesLeft_ > 0)) {
        return -1;
    }
    if (budget < 10 || data == nullptr) {
        return -2;
    }
    cursor_ = data;
    bytesLeft_ = budget;
    samplesLeft_ = samples;
    available_ = 0;
    readIndex_ = 0;
    return 0;
}

void CQVLayer3DecF::EndFeed() {
    // Samples the data cannot give are not owed: the next feed is taken.
    bytesLeft_ = 0;
    samplesLeft_ = 0;
}

void CQVLayer3DecF::Open() {
    std::memset(saved_, 0, sizeof(saved_));
    std::memset(overlap_, 0, sizeof(overlap_));
    std::memset(synthesis_, 0, sizeof(synthesis_));
    synthesisOffset_[0] = synthesisOffset_[1] = 0;
    discard_ = kLayer3LeadIn;
    needsOpen_ = false;
}

int CQVLayer3DecF::Decode(float* const* outputs, int count) {
    if (samplesLeft_ == 0 || outputs == nullptr || count <= 0) {
        return 0;
    }
    int wanted = samplesLeft_ > 0 ? std::min(count, samplesLeft_) : count;
    int delivered = 0;
    while (wanted > 0) {
        if (available_ == 0) {
            if (bytesLeft_ <= 1) {
                EndFeed();
                break;
            }
            if (needsOpen_) {
                Open();
            }
            int length = 0;
            if (!DecodePacket(cursor_ + 1, bytesLeft_ - 1, &length)) {
                EndFeed();  // a packet that cannot be decoded ends the feed
                break;
            }
            cursor_ += length + 1;
            bytesLeft_ -= length + 1;
            if (bytesLeft_ > 0 && *cursor_ == kLayer3PatchMark) {
                ApplyPatch();
            }
            available_ = kLayer3GranuleSamples;
            readIndex_ = 0;
            const int dropped = std::min(discard_, available_);
            discard_ -= dropped;
            readIndex_ += dropped;
            available_ -= dropped;
            continue;
        }
        const int n = std::min(available_, wanted);
        for (int c = 0; c < channels_; ++c) {
            if (outputs[c] != nullptr) {
                std::memcpy(outputs[c] + delivered, output_[c] + readIndex_, sizeof(float) * static_cast<std::size_t>(n));
            }
        }
        readIndex_ += n;
        available_ -= n;
        wanted -= n;
        delivered += n;
        if (samplesLeft_ > 0) {
            samplesLeft_ -= n;
        }
    }
    return delivered;
}

void CQVLayer3DecF::ApplyPatch() {
    // 0xEE, start, count, then count samples a channel, interleaved: they replace the packet's samples
    // from start before its end. A patch running past the budget ends the feed instead.
    if (bytesLeft_ < 5) {
        bytesLeft_ = 0;
        return;
    }
    const int start = (cursor_[1] << 8) | cursor_[2];
    const int count = (cursor_[3] << 8) | cursor_[4];
    const std::int64_t size = 5 + 2 * static_cast<std::int64_t>(channels_) * count;
    if (size > bytesLeft_) {
        bytesLeft_ = 0;
        return;
    }
    const std::uint8_t* p = cursor_ + 5;
    for (int i = 0; i < count; ++i) {
        const int at = kLayer3GranuleSamples - start + i;
        for (int c = 0; c < channels_; ++c, p += 2) {
            if (at >= 0 && at < kLayer3GranuleSamples) {
                output_[c][at] = static_cast<float>(static_cast<std::int16_t>((p[0] << 8) | p[1]));
            }
        }
    }
    cursor_ += size;
    bytesLeft_ -= size;
}

namespace {

// Scale factors of the lower sample rates; the right channel of intensity stereo has its own splits.
void ReadLsfScaleFactors(BitReader& br, const SideInfo& si, bool intensityRight,
                         std::uint8_t* longSf, std::uint8_t (*shortSf)[3], std::uint8_t* illegalLong,
                         std::uint8_t* illegalShort) {
    int slen[4] = {};
    int table = 0;
    int sfc = si.scalefacCompress;
    if (intensityRight) {
        sfc >>= 1;
        if (sfc < 180) {
            slen[0] = sfc / 36;
            slen[1] = (sfc % 36) / 6;
            slen[2] = sfc % 6;
            table = 3;
        } else if (sfc < 244) {
            sfc -= 180;
            slen[0] = (sfc & 63) >> 4;
            slen[1] = (sfc & 15) >> 2;
            slen[2] = sfc & 3;
            table = 4;
        } else {
            sfc -= 244;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            table = 5;
        }
    } else if (sfc < 400) {
        slen[0] = (sfc >> 4) / 5;
        slen[1] = (sfc >> 4) % 5;
        slen[2] = (sfc & 15) >> 2;
        slen[3] = sfc & 3;
    } else if (sfc < 500) {
        sfc -= 400;
        slen[0] = (sfc >> 2) / 5;
        slen[1] = (sfc >> 2) % 5;
        slen[2] = sfc & 3;
        table = 1;
    } else {
        sfc -= 500;
        slen[0] = sfc / 3;
        slen[1] = sfc % 3;
        table = 2;
    }
    const int block = snd_layer3::IsShort(si) ? (si.mixed != 0 ? 2 : 1) : 0;
    std::uint8_t values[45] = {};
    std::uint8_t limits[45] = {};
    int n = 0;
    for (int g = 0; g < 4; ++g) {
        for (int i = 0; i < Layer3::kLsfBands[table][block][g]; ++i, ++n) {
            values[n] = static_cast<std::uint8_t>(slen[g] != 0 ? br.Get(slen[g]) : 0);
            limits[n] = static_cast<std::uint8_t>((1 << slen[g]) - 1);
        }
    }
    n = 0;
    if (block == 0) {
        for (int b = 0; b < 21; ++b, ++n) {
            longSf[b] = values[n];
            illegalLong[b] = limits[n];
        }
    } else {
        int firstShort = 0;
        if (block == 2) {
            for (int b = 0; b < 6; ++b, ++n) {
                longSf[b] = values[n];
                illegalLong[b] = limits[n];
            }
            firstShort = 3;
        }
        for (int b = firstShort; b < 12; ++b) {
            for (int w = 0; w < 3; ++w, ++n) {
                shortSf[b][w] = values[n];
                illegalShort[b] = limits[n];
            }
        }
    }
}

}  // namespace

bool CQVLayer3DecF::DecodePacket(const std::uint8_t* packet, std::int64_t bytes, int* length) {
    const snd_layer3::Tables& t = snd_layer3::GetTables();
    const snd_layer3::FastTables& fast = snd_layer3::GetFastTables();
    static const bool wide = snd_layer3::HasWideLanes();
    BitReader br(packet, bytes);
    const Layer3Header h = ParseLayer3Header(static_cast<std::uint8_t>(br.Get(8)));
    if (!h.valid) {
        return false;
    }
    const Layer3::BandEdges& bands = Layer3::Bands(h.rateIndex);
    const int granule = static_cast<int>(br.Get(1));
    int scfsi[2][4] = {};
    if (!h.lsf && granule == 1) {
        for (int c = 0; c < h.channels; ++c) {
            for (int& s : scfsi[c]) {
                s = static_cast<int>(br.Get(1));
            }
        }
    }
    GranuleChannel* const gc = granule_;
    for (int c = 0; c < h.channels; ++c) {
        if (!snd_layer3::ReadSideInfo(br, h.lsf, gc[c].si)) {
            return false;
        }
    }
    const bool intensity = h.mode == 1 && (h.modeExtension & 1) != 0;
    for (int c = 0; c < h.channels; ++c) {
        GranuleChannel& g = gc[c];
        const SideInfo& si = g.si;
        const std::int64_t start = br.Position();
        const std::int64_t end = start + si.part23;
        g.sf = {};
        // Scale factors.
        if (h.lsf) {
            ReadLsfScaleFactors(br, si, intensity && c == 1, g.sf.longSf, g.sf.shortSf, g.sf.illegalLong,
                                g.sf.illegalShort);
        } else {
            const int slen1 = Layer3::kSlen[0][si.scalefacCompress];
            const int slen2 = Layer3::kSlen[1][si.scalefacCompress];
            if (snd_layer3::IsShort(si)) {
                int firstShort = 0;
                if (si.mixed != 0) {
                    for (int b = 0; b < 8; ++b) {
                        g.sf.longSf[b] = static_cast<std::uint8_t>(br.Get(slen1));
                    }
                    firstShort = 3;
                }
                for (int b = firstShort; b < 12; ++b) {
                    for (int w = 0; w < 3; ++w) {
                        g.sf.shortSf[b][w] = static_cast<std::uint8_t>(br.Get(b < 6 ? slen1 : slen2));
                    }
                }
            } else {
                static constexpr int kGroups[5] = {0, 6, 11, 16, 21};
                for (int group = 0; group < 4; ++group) {
                    for (int b = kGroups[group]; b < kGroups[group + 1]; ++b) {
                        g.sf.longSf[b] = granule == 1 && scfsi[c][group] != 0
                                             ? saved_[c].longSf[b]
                                             : static_cast<std::uint8_t>(br.Get(group < 2 ? slen1 : slen2));
                    }
                }
            }
            std::copy(g.sf.longSf, g.sf.longSf + 22, saved_[c].longSf);
            std::fill(g.sf.illegalLong, g.sf.illegalLong + 22, std::uint8_t{7});
            std::fill(g.sf.illegalShort, g.sf.illegalShort + 13, std::uint8_t{7});
        }
        // Huffman data.
        const int bigEnd = std::min(si.bigValues * 2, kLayer3GranuleSamples);
        int region1 = 0;
        int region2 = 0;
        if (si.windowSwitching != 0) {
            region1 = si.blockType == 2 ? (h.rateIndex == 8 ? 72 : 36) : bands.longEdge[8];
            region2 = kLayer3GranuleSamples;
        } else {
            region1 = bands.longEdge[std::min(si.region0 + 1, 22)];
            region2 = bands.longEdge[std::min(si.region0 + si.region1 + 2, 22)];
        }
        constexpr int kWindow = snd_layer3::TreeLookup::kWindowBits;
        int i = 0;
        bool broken = false;
        // Region by region, each with one table: a pair's code, then each value's extra bits and sign.
        const int regionEnds[3] = {std::min(region1, bigEnd), std::min(std::max(region1, region2), bigEnd), bigEnd};
        for (int region = 0; region < 3 && !broken; ++region) {
            const int tableNo = si.table[region];
            const Layer3::HuffCodeTable& table = Layer3::BigValueTable(tableNo);
            const int regionEnd = regionEnds[region];
            if (table.xlen == 0) {
                for (; i < regionEnd; i += 2) {
                    g.spectrum[i] = 0;
                    g.spectrum[i + 1] = 0;
                }
                continue;
            }
            const snd_layer3::TreeLookup& lookup = fast.bigValues[tableNo];
            const int linbits = table.linbits;
            for (; i < regionEnd; i += 2) {
                int v = -1;
                int x = 0;
                int y = 0;
                if (lookup.Usable()) {
                    // One read for the code and, where no extra bits come between, both signs.
                    const std::uint32_t window = br.Peek(kWindow);
                    int length = 0;
                    v = lookup.Decode(window, length);
                    if (v >= 0 && linbits == 0 && length + 2 <= kWindow) {
                        x = v >> 4;
                        y = v & 15;
                        if (x != 0) {
                            x = ((window >> (kWindow - 1 - length++)) & 1u) != 0 ? -x : x;
                        }
                        if (y != 0) {
                            y = ((window >> (kWindow - 1 - length++)) & 1u) != 0 ? -y : y;
                        }
                        br.Skip(length);
                        g.spectrum[i] = x;
                        g.spectrum[i + 1] = y;
                        continue;
                    }
                    if (v >= 0) {
                        br.Skip(length);
                    } else if (v == snd_layer3::TreeLookup::kDeeper) {
                        v = lookup.Read(br, end);
                    }
                } else {
                    v = lookup.Read(br, end);
                }
                if (v < 0) {
                    broken = true;
                    break;
                }
                x = v >> 4;
                y = v & 15;
                if (x == 15 && linbits != 0) {
                    x += static_cast<int>(br.Get(linbits));
                }
                if (x != 0 && br.Bit() != 0) {
                    x = -x;
                }
                if (y == 15 && linbits != 0) {
                    y += static_cast<int>(br.Get(linbits));
                }
                if (y != 0 && br.Bit() != 0) {
                    y = -y;
                }
                g.spectrum[i] = x;
                g.spectrum[i + 1] = y;
            }
        }
        // Quadruples of 0 and 1 with their signs, while the channel's bits last.
        while (!broken && i + 4 <= kLayer3GranuleSamples && br.Position() < end) {
            const std::uint32_t window = br.Peek(kWindow);
            int v = 0;
            int length = 4;
            if (si.count1Table != 0) {
                v = static_cast<int>(window >> (kWindow - 4)) ^ 15;
            } else if (fast.count1A.Usable()) {
                v = fast.count1A.Decode(window, length);  // codes of up to six bits: never deeper
            } else {
                const std::int64_t at = br.Position();
                v = fast.count1A.Read(br, end);
                length = static_cast<int>(br.Position() - at);
                br.Seek(at);
            }
            if (v < 0) {
                break;
            }
            int q[4] = {(v >> 3) & 1, (v >> 2) & 1, (v >> 1) & 1, v & 1};
            for (int& value : q) {
                if (value != 0 && ((window >> (kWindow - 1 - length++)) & 1u) != 0) {
                    value = -1;
                }
            }
            if (br.Position() + length > end) {
                break;  // the last code word ran past the channel's bits: it is not part of the data
            }
            br.Skip(length);
            std::copy(q, q + 4, g.spectrum + i);
            i += 4;
        }
        std::fill(g.spectrum + std::min(i, kLayer3GranuleSamples), g.spectrum + kLayer3GranuleSamples, 0);
        g.nonzero = 0;
        for (int k = std::min(i, kLayer3GranuleSamples) - 1; k >= 0; --k) {  // the rest is zero
            if (g.spectrum[k] != 0) {
                g.nonzero = k + 1;
                break;
            }
        }
        br.Seek(end);
        // Requantisation.
        // Each band's power of two, 2^(n / 4) for a whole n of quarters, from the table of them. A zero
        // takes 0 x factor, +0, as the factor is finite and above 0; the lines past the last value are +0.
        const int quarterStep = si.scalefacScale != 0 ? 4 : 2;
        const int baseQuarters = si.globalGain - 210;
        auto scale = [&](int from, int to, int quarters) {
            if (from >= g.nonzero) {
                std::fill(g.xr + from, g.xr + to, 0.0f);
                return;
            }
            snd_layer3::Requantise(g.spectrum + from, g.xr + from, to - from, t.pow43,
                                   snd_layer3::PowerOfTwoInQuarters(fast, quarters), wide);
        };
        int longEnd = kLayer3GranuleSamples;
        int firstShort = 0;
        if (snd_layer3::IsShort(si)) {
            longEnd = si.mixed != 0 ? bands.longEdge[h.lsf ? 6 : 8] : 0;
            firstShort = si.mixed != 0 ? 3 : 0;
        }
        for (int b = 0; b < 22 && bands.longEdge[b] < longEnd; ++b) {
            const int sf = g.sf.longSf[b] + (si.preflag != 0 ? Layer3::kPretab[b] : 0);
            scale(bands.longEdge[b], std::min<int>(bands.longEdge[b + 1], longEnd), baseQuarters - quarterStep * sf);
        }
        if (longEnd < kLayer3GranuleSamples) {
            for (int b = firstShort; b < 13; ++b) {
                const int width = bands.shortEdge[b + 1] - bands.shortEdge[b];
                for (int w = 0; w < 3; ++w) {
                    const int from = bands.shortEdge[b] * 3 + w * width;
                    scale(from, from + width, baseQuarters - 8 * si.subblockGain[w] - quarterStep * g.sf.shortSf[b][w]);
                }
            }
        }
    }
    *length = static_cast<int>((br.Position() + 7) / 8);
    if (*length > bytes) {
        return false;  // the packet runs past the budget
    }
    channels_ = h.channels;

    // Stereo.
    if (h.channels == 2 && h.mode == 1) {
        GranuleChannel& l = gc[0];
        GranuleChannel& r = gc[1];
        const bool ms = (h.modeExtension & 2) != 0;
        const float root = static_cast<float>(std::numbers::sqrt2 / 2.0);
        std::array<bool, kLayer3GranuleSamples> done{};
        if (intensity) {
            auto ratios = [&](int pos, int illegal, float& kl, float& kr) {
                if (pos == illegal) {
                    return false;
                }
                if (h.lsf) {
                    const double io = (r.si.scalefacCompress & 1) != 0 ? std::numbers::sqrt2 / 2.0 : std::exp2(-0.25);
                    kl = 1.0f;
                    kr = 1.0f;
                    if (pos % 2 == 1) {
                        kl = static_cast<float>(std::pow(io, (pos + 1) / 2));
                    } else if (pos > 0) {
                        kr = static_cast<float>(std::pow(io, pos / 2));
                    }
                } else {
                    if (pos >= 7) {
                        return false;
                    }
                    const double tangent = std::tan(pos * std::numbers::pi / 12.0);
                    kl = pos == 6 ? 1.0f : static_cast<float>(tangent / (1.0 + tangent));
                    kr = pos == 6 ? 0.0f : static_cast<float>(1.0 / (1.0 + tangent));
                }
                return true;
            };
            auto apply = [&](int from, int to, float kl, float kr) {
                for (int k = from; k < to; ++k) {
                    const float v = l.xr[k];
                    l.xr[k] = v * kl;
                    r.xr[k] = v * kr;
                    done[static_cast<std::size_t>(k)] = true;
                }
            };
            if (!snd_layer3::IsShort(r.si)) {
                int b = 0;
                while (b < 22 && bands.longEdge[b + 1] <= r.nonzero) {
                    ++b;
                }
                if (r.nonzero > 0) {
                    ++b;  // the band holding the last non-zero line is coded normally
                }
                for (; b < 22; ++b) {
                    const int sb = b < 21 ? b : 20;
                    float kl = 0;
                    float kr = 0;
                    if (ratios(r.sf.longSf[sb], r.sf.illegalLong[sb], kl, kr)) {
                        apply(bands.longEdge[b], bands.longEdge[b + 1], kl, kr);
                    }
                }
            } else {
                for (int w = 0; w < 3; ++w) {
                    int last = -1;
                    for (int b = 0; b < 13; ++b) {
                        const int width = bands.shortEdge[b + 1] - bands.shortEdge[b];
                        const int from = bands.shortEdge[b] * 3 + w * width;
                        for (int k = from; k < from + width; ++k) {
                            if (r.spectrum[k] != 0) {
                                last = b;
                            }
                        }
                    }
                    for (int b = std::max(last + 1, r.si.mixed != 0 ? 3 : 0); b < 13; ++b) {
                        const int width = bands.shortEdge[b + 1] - bands.shortEdge[b];
                        const int from = bands.shortEdge[b] * 3 + w * width;
                        const int sb = b < 12 ? b : 11;
                        float kl = 0;
                        float kr = 0;
                        if (ratios(r.sf.shortSf[sb][w], r.sf.illegalShort[sb], kl, kr)) {
                            apply(from, from + width, kl, kr);
                        }
                    }
                }
            }
        }
        if (ms) {
            for (int k = 0; k < kLayer3GranuleSamples; ++k) {
                if (!done[static_cast<std::size_t>(k)]) {
                    const float m = l.xr[k];
                    const float s = r.xr[k];
                    l.xr[k] = (m + s) * root;
                    r.xr[k] = (m - s) * root;
                }
            }
        }
    }

    for (int c = 0; c < h.channels; ++c) {
        GranuleChannel& g = gc[c];
        const SideInfo& si = g.si;
        float* xr = g.xr;
        // Reordering of short blocks into window-interleaved order.
        if (snd_layer3::IsShort(si)) {
            float reordered[kLayer3GranuleSamples];
            std::copy(xr, xr + kLayer3GranuleSamples, reordered);
            for (int b = si.mixed != 0 ? 3 : 0; b < 13; ++b) {
                const int width = bands.shortEdge[b + 1] - bands.shortEdge[b];
                const int base = bands.shortEdge[b] * 3;
                for (int w = 0; w < 3; ++w) {
                    for (int k = 0; k < width; ++k) {
                        reordered[base + 3 * k + w] = xr[base + w * width + k];
                    }
                }
            }
            std::copy(reordered, reordered + kLayer3GranuleSamples, xr);
        }
        // Alias reduction between long-block subbands.
        // Lines from the last value of either channel on are +0 (stereo mixes the two), and a butterfly
        // of +0s gives +0s: those of long blocks stop there. Short blocks' lines have moved within
        // their bands, so mixed blocks take their one butterfly whatever.
        const int aliasBounds = snd_layer3::IsShort(si) ? (si.mixed != 0 ? 2 : 0) : 32;
        const int silentFrom = snd_layer3::IsShort(si) ? kLayer3GranuleSamples
                                                       : std::max(gc[0].nonzero, h.channels == 2 ? gc[1].nonzero : 0);
        for (int sb = 1; sb < aliasBounds && 18 * sb - 8 < silentFrom; ++sb) {
            snd_layer3::ReduceAliases(xr + 18 * sb, t.aliasCs, t.aliasCa);
        }
        // Hybrid filterbank: IMDCT, window, overlap-add, frequency inversion.
        float bySubband[32][snd_layer3::kSlotRow];
        for (int sb = 0; sb < 32; ++sb) {
            std::fill(bySubband[sb] + 18, bySubband[sb] + snd_layer3::kSlotRow, 0.0f);
            const int type = si.windowSwitching != 0 && si.mixed != 0 && sb < 2 ? 0 : si.windowSwitching != 0 ? si.blockType : 0;
            const float* in = xr + 18 * sb;
            std::uint32_t magnitudes = 0;  // any bit but the signs': a value that is not +0 or -0
            for (int k = 0; k < 18; ++k) {
                magnitudes |= std::bit_cast<std::uint32_t>(in[k]) & 0x7FFFFFFFu;
            }
            if (magnitudes == 0) {
                // Every sum and windowed value is then +0 (the windows are 0 or above), whatever the block.
                for (int i = 0; i < 18; ++i) {
                    float v = 0.0f + overlap_[c][sb][i];
                    overlap_[c][sb][i] = 0.0f;
                    if ((sb & 1) != 0 && (i & 1) != 0) {
                        v = -v;
                    }
                    bySubband[sb][i] = v;
                }
                continue;
            }
            float raw[36];
            if (type != 2 && fast.imdctSymmetric) {
                snd_layer3::ImdctLongBySymmetry(in, fast.imdctHalf, raw, wide);
                for (int i = 0; i < 36; ++i) {
                    raw[i] *= t.windows[type][i];
                }
            } else if (type != 2) {
                std::fill(raw, raw + 36, 0.0f);
                for (int k = 0; k < 18; ++k) {
                    if (in[k] == 0.0f) {
                        continue;
                    }
                    for (int i = 0; i < 36; ++i) {
                        raw[i] += in[k] * t.imdctLong[k][i];
                    }
                }
                for (int i = 0; i < 36; ++i) {
                    raw[i] *= t.windows[type][i];
                }
            } else {
                std::fill(raw, raw + 36, 0.0f);
                for (int w = 0; w < 3; ++w) {
                    for (int i = 0; i < 12; ++i) {
                        float sum = 0.0f;
                        for (int k = 0; k < 6; ++k) {
                            sum += in[3 * k + w] * t.imdctShort[k][i];
                        }
                        raw[6 + 6 * w + i] += sum * t.windows[2][i];
                    }
                }
            }
            for (int i = 0; i < 18; ++i) {
                float v = raw[i] + overlap_[c][sb][i];
                overlap_[c][sb][i] = raw[i + 18];
                if ((sb & 1) != 0 && (i & 1) != 0) {
                    v = -v;
                }
                bySubband[sb][i] = v;
            }
        }
        Synthesize(c, bySubband);
    }
    if (h.channels == 1) {
        std::copy(output_[0], output_[0] + kLayer3GranuleSamples, output_[1]);
    }
    return true;
}

void CQVLayer3DecF::Synthesize(int channel, const float (*bySubband)[snd_layer3::kSlotRow]) {
    static const bool wide = snd_layer3::HasWideLanes();
    snd_layer3::Synthesize(synthesis_[channel], synthesisOffset_[channel], bySubband, output_[channel], wide);
}

}  // namespace Snd
