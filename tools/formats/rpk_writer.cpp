/*
 * Compresses bytes into a stream of commands, each carrying literals, a copy from earlier output,
 * or both, and works out how large a buffer needs to be to expand it in place. WriteRpk writes the
 * header, then RpkEncoder appends the commands to the same vector. Encode searches earlier
 * positions through hash chains and emits the matches, while Account and Produce follow the
 * expander's progress on the side. InPlaceGap reads that record, so it has to come after Encode.
 */
#include "tools/formats/rpk_writer.h"

#include <algorithm>
#include <array>

namespace Tools {

namespace rpk_writer {

constexpr std::uint32_t kWindow = 16384;  // the expander's window: no distance may reach further back
constexpr std::uint32_t kMaxCopy = 1028;  // the longest copy one command carries
constexpr std::uint32_t kMaxRun = 112;    // the longest literal run
// Hash keeps 15 bits, so its shift has to change together with this size.
constexpr std::uint32_t kHashSize = 1u << 15;
// Bounds the candidates tried at one position, so that highly repetitive data does not make the
// search crawl.
constexpr int kMaxChain = 64;
// Marks an empty slot; the size limit in WriteRpk keeps real positions below it.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

struct Match {
    std::uint32_t length = 0;
    std::uint32_t distance = 0;
};

// Mirrors the three copy commands in EmitMatch: the two-byte one starts at length 3, the
// three-byte one at 4 and the four-byte one at 5. Length 5 and up needs no distance test because
// Find never looks back further than kWindow.
[[nodiscard]] bool Encodable(const Match& m) {
    return m.length >= 5 || (m.length == 4 && m.distance <= kWindow) || (m.length == 3 && m.distance <= 1024);
}

class RpkEncoder {
public:
    RpkEncoder(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) : mData(data), mOut(out) {
        mHead.fill(kNone);
        mPrev.assign(kWindow, kNone);
    }

    // Bytes from literalStart to pos are literals not yet written; they go out with the next match
    // or with the end command. Each position is inserted once: a second Insert would link the
    // position to itself and cut its chain in Find.
    void Encode() {
        const std::uint32_t size = static_cast<std::uint32_t>(mData.size());
        std::uint32_t pos = 0;
        std::uint32_t literalStart = 0;
        while (pos < size) {
            Match match = Find(pos);
            // Matches of 32 bytes or more are taken at once, without a second search.
            if (Encodable(match) && match.length < 32 && pos + 1 < size) {
                // One step of lazy matching: a longer match one byte on wins over this one.
                Insert(pos);
                const Match next = Find(pos + 1);
                // The later match must gain at least two bytes, since the byte at pos then becomes
                // one more literal.
                if (Encodable(next) && next.length > match.length + 1) {
                    ++pos;
                    match = next;
                    Insert(pos);
                    EmitMatch(literalStart, pos - literalStart, match);
                    for (std::uint32_t i = 1; i < match.length; ++i) {
                        Insert(pos + i);
                    }
                    pos += match.length;
                    literalStart = pos;
                    continue;
                }
                EmitMatch(literalStart, pos - literalStart, match);
                for (std::uint32_t i = 1; i < match.length; ++i) {
                    Insert(pos + i);
                }
                pos += match.length;
                literalStart = pos;
                continue;
            }
            if (Encodable(match)) {
                EmitMatch(literalStart, pos - literalStart, match);
                // Starts at 0, unlike the loops above, because pos has not been inserted on this
                // path.
                for (std::uint32_t i = 0; i < match.length; ++i) {
                    Insert(pos + i);
                }
                pos += match.length;
                literalStart = pos;
                continue;
            }
            Insert(pos);
            ++pos;
        }
        EmitEnd(literalStart, size - literalStart);
    }

    // The largest gap between a window block's end and the compressed bytes read when it is written.
    [[nodiscard]] std::int64_t InPlaceGap() const {
        // With the compressed bytes at the end of the buffer, a block ending at blockEnd must not
        // pass the bytes still unread. That holds when the buffer exceeds the compressed size by
        // at least blockEnd - consumed, for each block.
        std::int64_t gap = 0;
        for (const auto& [blockEnd, consumed] : mFlushes) {
            if (consumed < mOut.size()) {  // once everything is read, nothing is left to overwrite
                gap = std::max(gap, static_cast<std::int64_t>(blockEnd) - static_cast<std::int64_t>(consumed));
            }
        }
        return gap;
    }

private:
    [[nodiscard]] std::uint32_t Hash(std::uint32_t pos) const {
        const std::uint32_t v =
            (std::uint32_t{mData[pos]} << 16) | (std::uint32_t{mData[pos + 1]} << 8) | mData[pos + 2];
        return (v * 2654435761u) >> (32 - 15);
    }

    // Chains are linked through mPrev, a ring of kWindow slots, so a position's link is
    // overwritten once the window has moved past it. The last two positions are left out because
    // Hash needs three bytes.
    void Insert(std::uint32_t pos) {
        if (pos + 3 > mData.size()) {
            return;
        }
        const std::uint32_t h = Hash(pos);
        mPrev[pos % kWindow] = mHead[h];
        mHead[h] = pos;
    }

    [[nodiscard]] Match Find(std::uint32_t pos) const {
        Match best;
        const std::uint32_t size = static_cast<std::uint32_t>(mData.size());
        if (pos + 3 > size) {
            return best;
        }
        const std::uint32_t limit = std::min(kMaxCopy, size - pos);
        std::uint32_t candidate = mHead[Hash(pos)];
        for (int chain = 0; chain < kMaxChain && candidate != kNone && candidate < pos; ++chain) {
            const std::uint32_t distance = pos - candidate;
            if (distance > kWindow) {
                break;
            }
            std::uint32_t length = 0;
            // The candidate may run on into the bytes being matched: in a run of one byte,
            // distance 1 covers the whole rest of the run.
            while (length < limit && mData[candidate + length] == mData[pos + length]) {
                ++length;
            }
            const Match m{length, distance};
            // The chain runs from the nearest position to the furthest, so on equal length the
            // nearer one stays, which never needs a longer command.
            if (length > best.length && Encodable(m)) {
                best = m;
                if (length == limit) {
                    break;
                }
            }
            const std::uint32_t previous = mPrev[candidate % kWindow];
            if (previous == kNone || previous >= candidate) {
                break;  // the slot was reused by a newer position
            }
            candidate = previous;
        }
        return best;
    }

    // Literal runs of multiples of four; 0 to 3 literals are left for the command that follows.
    void EmitRuns(std::uint32_t& start, std::uint32_t& count) {
        while (count > 3) {
            // A count of 118 gives a run of 112 (0xFB), then one of 4 (0xE0), and leaves 2. A
            // longer run would reach 0xFC, where the end commands begin.
            const std::uint32_t run = std::min(kMaxRun, count & ~3u);
            mOut.push_back(static_cast<std::uint8_t>(0xE0 | ((run - 4) / 4)));
            Account(start, run, 0);
            start += run;
            count -= run;
        }
    }

    void EmitMatch(std::uint32_t start, std::uint32_t count, const Match& m) {
        EmitRuns(start, count);
        const std::uint32_t d = m.distance - 1;
        // Two bytes, with the top two bits of d in bits 5 and 6. Length 5, distance 300 and 2
        // literals: d is 0x12B, which gives 0x2A 0x2B.
        if (m.length <= 10 && m.distance <= 1024) {
            mOut.push_back(static_cast<std::uint8_t>(((d >> 3) & 0x60) | ((m.length - 3) << 2) | count));
            mOut.push_back(static_cast<std::uint8_t>(d & 0xFF));
        } else if (m.length <= 67 && m.distance <= 16384) {
            // Length 20, distance 5000 and 1 literal give 0x90 0x53 0x87. d >> 8 stays below 64
            // here, so it does not touch count.
            mOut.push_back(static_cast<std::uint8_t>(0x80 | (m.length - 4)));
            mOut.push_back(static_cast<std::uint8_t>((count << 6) | (d >> 8)));
            mOut.push_back(static_cast<std::uint8_t>(d & 0xFF));
        } else {
            // Length 300 at distance 10 without literals: l is 0x127, which gives 0xC4 0x00 0x09
            // 0x27.
            const std::uint32_t l = m.length - 5;
            mOut.push_back(static_cast<std::uint8_t>(0xC0 | ((d >> 16) << 4) | ((l >> 8) << 2) | count));
            mOut.push_back(static_cast<std::uint8_t>((d >> 8) & 0xFF));
            mOut.push_back(static_cast<std::uint8_t>(d & 0xFF));
            mOut.push_back(static_cast<std::uint8_t>(l & 0xFF));
        }
        Account(start, count, m.length);
    }

    void EmitEnd(std::uint32_t start, std::uint32_t count) {
        EmitRuns(start, count);
        mOut.push_back(static_cast<std::uint8_t>(0xFC | count));
        Account(start, count, 0);
    }

    // Appends a command's literals and follows the expander: its command bytes are read first, then
    // each literal, and a window block is written whenever 16 KB of output are complete.
    void Account(std::uint32_t start, std::uint32_t literals, std::uint32_t copy) {
        for (std::uint32_t i = 0; i < literals; ++i) {
            mOut.push_back(mData[start + i]);
            Produce(1);
        }
        Produce(copy);
    }

    // Splits the output at window blocks and notes how much input was read at each. From 16000, a
    // copy of 1000 takes 384 bytes to the block end at 16384, then the other 616. The command
    // bytes must already be in mOut, or the note would be too low.
    void Produce(std::uint32_t count) {
        while (count > 0) {
            const std::uint64_t toBlock = kWindow - (mProduced % kWindow);
            const std::uint64_t step = std::min<std::uint64_t>(count, toBlock);
            mProduced += step;
            count -= static_cast<std::uint32_t>(step);
            if (mProduced % kWindow == 0) {
                mFlushes.emplace_back(mProduced, mOut.size());
            }
        }
    }

    std::span<const std::uint8_t> mData;
    std::vector<std::uint8_t>& mOut;
    std::array<std::uint32_t, kHashSize> mHead{};
    std::vector<std::uint32_t> mPrev;
    std::uint64_t mProduced = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> mFlushes;  // block end, compressed bytes read
};

}  // namespace rpk_writer

// data must not view out.bytes, which is replaced before data is read. Empty data still gives a
// header and an end command, six bytes with the Short header.
bool WriteRpk(std::span<const std::uint8_t> data, RpkHeader header, RpkOutput& out, std::string& error) {
    out = RpkOutput{};
    const std::uint64_t length = data.size();
    if (header != RpkHeader::Long && length >= (1u << 24)) {
        error = "data of " + std::to_string(length) + " bytes does not fit a 3-byte length";
        return false;
    }
    // The encoder counts positions in 32 bits; this margin keeps sums such as pos + 3 from
    // wrapping.
    if (length > 0xFFFFFF00u) {
        error = "data of " + std::to_string(length) + " bytes is too large";
        return false;
    }
    std::vector<std::uint8_t>& bytes = out.bytes;
    switch (header) {
        case RpkHeader::Short:
            bytes = {0x10, 0xFB};
            break;
        case RpkHeader::Skip:
            bytes = {0x11, 0xFB, 0, 0, 0};
            break;
        case RpkHeader::Long:
            bytes = {0x16, 0xFB, static_cast<std::uint8_t>(length >> 24)};
            break;
    }
    bytes.push_back(static_cast<std::uint8_t>(length >> 16));
    bytes.push_back(static_cast<std::uint8_t>(length >> 8));
    bytes.push_back(static_cast<std::uint8_t>(length));

    rpk_writer::RpkEncoder encoder(data, bytes);
    encoder.Encode();

    const std::uint64_t gap = static_cast<std::uint64_t>(encoder.InPlaceGap());
    // Rounds up to a multiple of 128: a gap of 5000 becomes 5120.
    const std::uint64_t rounded = (gap + 127) / 128 * 128;
    // The buffer must also hold the whole output, which decides the size when the data compresses
    // well.
    const std::uint64_t size = std::max<std::uint64_t>(length, bytes.size() + rounded);
    if (size > 0xFFFFFFFFu) {
        error = "compressed form does not fit a 32-bit stream buffer";
        return false;
    }
    out.inPlaceBufferSize = static_cast<std::uint32_t>(size);
    return true;
}

}  // namespace Tools
