/*
 * Packs frame parameters into a bit stream, least significant bit first. WriteMtStream checks each
 * frame's ranges, writes its fields at fixed widths and hands the excitation values to
 * WriteExcitation, which uses variable-length codes; both append to one LsbWriter. Whether a frame
 * is in full or simple mode is not stored: it follows from the first reflection index and the
 * header's threshold. A failure drops everything written so far and returns an empty vector with
 * the error set.
 */
#include "tools/sound/sound_mt_writer.h"

#include <cstdlib>

namespace Tools {

namespace {

// Holds to one rule: bytes has exactly as many entries as bits_ needs when rounded up to whole
// bytes. Put adds a byte when bits_ reaches a multiple of 8, and takes only the low n bits of v.
// Pad can therefore just move bits_ on, as the skipped bits are already 0.
class LsbWriter {
public:
    void Put(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            if (bits_ % 8 == 0) {
                bytes.push_back(0);
            }
            bytes.back() = static_cast<std::uint8_t>(bytes.back() | (((v >> i) & 1u) << (bits_ % 8)));
            ++bits_;
        }
    }
    void Ones(int n) {
        for (int i = 0; i < n; ++i) {
            Put(1, 1);
        }
    }
    void Pad() { bits_ = (bits_ + 7) / 8 * 8; }
    void Byte(std::uint8_t b) {
        Pad();
        bytes.push_back(b);
        bits_ += 8;
    }
    std::vector<std::uint8_t> bytes;

private:
    std::size_t bits_ = 0;
};

// context is 1 after a value of magnitude 2 or more and 0 otherwise, and it selects the code set
// for the next value. Simple mode uses no context: one bit for 0, two for +-2.
bool WriteExcitation(LsbWriter& w, const std::vector<int>& values, bool full, std::string& error) {
    int context = 0;
    for (std::size_t n = 0; n < values.size();) {
        const int v = values[n];
        if (!full) {
            if (v == 0) {
                w.Put(0, 1);
            } else if (v == 2 || v == -2) {
                w.Put(1, 1);
                w.Put(v > 0 ? 1 : 0, 1);
            } else {
                error = "simple mode takes only 0 and +-2";
                return false;
            }
            ++n;
            continue;
        }
        std::size_t run = 0;
        // The cap of 70 keeps run - 7 within six bits (0 to 63). Of 75 zeros, 70 go out as one run
        // and the last 5 singly.
        while (n + run < values.size() && values[n + run] == 0 && run < 70) {
            ++run;
        }
        if (run >= 7) {
            w.Ones(context == 0 ? 8 : 7);
            w.Put(static_cast<std::uint32_t>(run - 7), 6);
            context = 0;
            n += run;
            continue;
        }
        const int m = std::abs(v);
        if (m <= 1) {
            if (context == 0) {
                w.Put(v == 0 ? 0 : v < 0 ? 2 : 1, 2);  // 00, 01 (-1), 10 (+1), in reading order
            } else {
                w.Put(0, 1);
                if (v == 0) {
                    w.Put(0, 1);
                } else {
                    w.Put(1, 1);
                    w.Put(v > 0 ? 1 : 0, 1);
                }
            }
            context = 0;
        } else {
            // In context 0 one bit pair is taken by each of 0, -1 and +1, so larger values start
            // with 11; in context 1 a single leading 1 is enough. The value 3 is thus 1110 and a
            // sign bit in context 0, but 110 and a sign bit in context 1.
            const int ones = context == 0 ? m : m - 1;
            if (m <= 6) {
                w.Ones(ones);
                w.Put(0, 1);
            } else {
                // One more 1 than magnitude 6 uses, and one fewer than the zero run's prefix, so
                // the three cannot be confused. The rest, m - 7, follows in unary.
                w.Ones(context == 0 ? 7 : 6);
                w.Put(0, 1);
                w.Ones(m - 7);
                w.Put(0, 1);
            }
            w.Put(v > 0 ? 1 : 0, 1);
            context = 1;
        }
        ++n;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> WriteMtStream(const MtStreamHeader& header, const std::vector<MtFrame>& frames, int version,
                                        std::string& error, const bool opening) {
    LsbWriter w;
    const int threshold = 32 - header.b;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const MtFrame& frame = frames[f];
        if (version == 1) {
            w.Byte(frame.patch.empty() ? 0x00 : 0xEE);
        }
        if (f == 0 && opening) {
            w.Put(static_cast<std::uint32_t>(header.halfRate), 1);
            w.Put(static_cast<std::uint32_t>(header.b), 4);
            w.Put(static_cast<std::uint32_t>(header.c), 4);
            w.Put(static_cast<std::uint32_t>(header.d), 6);
        }
        for (int i = 0; i < 12; ++i) {
            // The last eight indexes run from 16 to 47 and are stored less 16, which fits five
            // bits.
            const int low = i < 4 ? 0 : 16;
            if (frame.reflection[i] < low || frame.reflection[i] > low + (i < 4 ? 63 : 31)) {
                error = "frame " + std::to_string(f) + ": reflection index out of range";
                return {};
            }
            w.Put(static_cast<std::uint32_t>(frame.reflection[i] - low), i < 4 ? 6 : 5);
        }
        // With b = 0 the threshold is 32, so index 31 means full mode and 32 simple mode.
        const bool full = frame.reflection[0] < threshold;
        for (const MtSubframe& s : frame.subframes) {
            const std::size_t want = header.halfRate != 0 ? 54 : 108;
            if (s.excitation.size() != want || s.lag < 0 || s.lag > 255 || s.pitchGain < 0 || s.pitchGain > 15 ||
                s.gainIndex < 0 || s.gainIndex > 63) {
                error = "frame " + std::to_string(f) + ": subframe parameters out of range";
                return {};
            }
            w.Put(static_cast<std::uint32_t>(s.lag), 8);
            w.Put(static_cast<std::uint32_t>(s.pitchGain), 4);
            w.Put(static_cast<std::uint32_t>(s.gainIndex), 6);
            if (header.halfRate != 0) {
                w.Put(static_cast<std::uint32_t>(s.phase), 1);
                w.Put(static_cast<std::uint32_t>(s.zeroed), 1);
            }
            if (!WriteExcitation(w, s.excitation, full, error)) {
                error = "frame " + std::to_string(f) + ": " + error;
                return {};
            }
        }
        if (version == 1) {
            w.Pad();
            if (!frame.patch.empty()) {
                // Patch start, patch length and samples go out high byte first, unlike the bit
                // fields around them.
                for (const int v : {frame.patchStart, static_cast<int>(frame.patch.size())}) {
                    w.Byte(static_cast<std::uint8_t>((v >> 8) & 0xFF));
                    w.Byte(static_cast<std::uint8_t>(v & 0xFF));
                }
                for (const std::int16_t s : frame.patch) {
                    w.Byte(static_cast<std::uint8_t>((s >> 8) & 0xFF));
                    w.Byte(static_cast<std::uint8_t>(s & 0xFF));
                }
            }
        }
    }
    if (version == 1) {
        w.Byte(0x00);  // the marker after the last frame
    }
    return w.bytes;
}

}  // namespace Tools
