/*
 * Turns a clip, held as frames of positions with seven numbers each, into the bytes of one of five
 * encodings. EncodeClip refuses input the encoders cannot take, wraps the caller's vector in a
 * ClipOut and hands over to the chosen encoder; the uncompressed form is written in EncodeClip
 * itself. The encoders check that counts fit their fields before writing them. They read the
 * number of positions from the first frame, so every frame must have at least that many.
 * ClipEncoderByName and ClipEncodingCode turn a name into an encoder and an encoder into its
 * number.
 */
#include "tools/formats/rcb_clip_encoders.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace Tools {
namespace {

constexpr std::uint32_t kSkaHeader = 208;
constexpr std::uint32_t kSkaOldHeader = 240;
constexpr float kQuatUnit = 4096.0f;
// A full turn is 65536 units, so 90 degrees is 16384.
constexpr double kAngleUnits = 65536.0 / (2.0 * std::numbers::pi);

// Writes into the caller's vector, which must outlive it and is cleared on construction. The plain
// writers append at the end, while the Put ones write at a fixed offset. Header fields can be put
// in any order, but the header must be padded to its full size before the first append, or the
// body would start inside it.
class ClipOut {
public:
    explicit ClipOut(std::vector<std::uint8_t>& out) : mOut(out) { mOut.clear(); }
    void U8(std::uint32_t v) { mOut.push_back(static_cast<std::uint8_t>(v)); }
    void BeU16(std::uint32_t v) {
        U8(v >> 8 & 0xFF);
        U8(v & 0xFF);
    }
    void BeU32(std::uint32_t v) {
        BeU16(v >> 16);
        BeU16(v & 0xFFFF);
    }
    void BeF32(float v) { BeU32(std::bit_cast<std::uint32_t>(v)); }
    void LeU16(std::uint32_t v) {
        U8(v & 0xFF);
        U8(v >> 8 & 0xFF);
    }
    void LeF32(float v) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        LeU16(bits & 0xFFFF);
        LeU16(bits >> 16);
    }
    // Only ever grows the data; a size already passed changes nothing.
    void PadTo(std::size_t size) { mOut.resize(std::max(mOut.size(), size), 0); }
    void PutBeU16(std::size_t at, std::uint32_t v) {
        // Grows the data when the field lies past its end, so a header can be filled before
        // anything is appended.
        PadTo(at + 2);
        mOut[at] = static_cast<std::uint8_t>(v >> 8 & 0xFF);
        mOut[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
    }
    void PutBeU32(std::size_t at, std::uint32_t v) {
        PutBeU16(at, v >> 16);
        PutBeU16(at + 2, v & 0xFFFF);
    }
    [[nodiscard]] std::size_t Size() const { return mOut.size(); }

private:
    std::vector<std::uint8_t>& mOut;
};

std::int32_t QuatComponent(float v) {
    // 1.0 becomes 4096 and -0.5 becomes -2048. The clamp keeps larger values from wrapping round
    // in 16 bits.
    return std::clamp(static_cast<std::int32_t>(std::lround(v * kQuatUnit)), -32768, 32767);
}

// Gathers one number of one position over all frames, for the encodings that store each channel in
// one run.
std::vector<float> Component(const ClipPoses& poses, std::size_t position, std::size_t component) {
    std::vector<float> values;
    for (const auto& frame : poses) {
        values.push_back(frame[position][component]);
    }
    return values;
}

// The limit itself still fits. Callers pass 64-bit products, so a size is compared before it is
// cut down to its field.
bool Fits(std::uint64_t value, std::uint64_t limit, const char* what, std::string& error) {
    if (value > limit) {
        error = std::string(what) + " of " + std::to_string(value) + " does not fit its field";
        return false;
    }
    return true;
}

// Type 3 records (id, then a signed byte a frame) and their offsets; the header's counts at 80 and 82.
bool EncodeSkaShapes(const ClipShapes& shapes, std::size_t frames, ClipOut& out, std::string& error) {
    if (shapes.empty()) {
        // Both header fields stay 0 from the padding, and no offset table is written.
        return true;
    }
    // Pointers are sorted in place of the shapes, so the caller's order stays and no weights are
    // copied.
    std::vector<const ClipShape*> sorted;
    for (const ClipShape& shape : shapes) {
        if (shape.weights.size() != frames) {
            error = "a blend shape has " + std::to_string(shape.weights.size()) + " weights for " +
                    std::to_string(frames) + " frames";
            return false;
        }
        sorted.push_back(&shape);
    }
    // Sorting by hash puts equal hashes side by side, so comparing neighbours is enough to find a
    // duplicate.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ClipShape* a, const ClipShape* b) { return a->hash < b->hash; });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i]->hash == sorted[i - 1]->hash) {
            error = "two blend shapes of one name hash";
            return false;
        }
    }
    // A record is 1 type byte, 4 id bytes and 1 byte a frame: 3 shapes over 10 frames take 45
    // bytes.
    const std::uint64_t total = sorted.size() * (5 + std::uint64_t{frames});
    // The total is also the largest offset in the table below, so this limit keeps every offset
    // within 16 bits.
    if (!Fits(sorted.size(), 0xFFFE, "blend-shape count", error) || !Fits(total, 0xFFFF, "blend-shape block", error)) {
        return false;
    }
    out.PutBeU16(80, static_cast<std::uint32_t>(sorted.size()));
    out.PutBeU16(82, static_cast<std::uint32_t>(total));
    for (const ClipShape* shape : sorted) {
        out.U8(3);
        out.LeU16(shape->hash & 0xFFFF);  // the id is little-endian
        out.LeU16(shape->hash >> 16);
        for (const float w : shape->weights) {
            // 1.0 becomes 127 and 0.5 becomes 64, since lround takes 63.5 away from zero. The mask
            // keeps the two's complement byte, so -1.0 is stored as 0x81.
            out.U8(static_cast<std::uint32_t>(std::clamp<long>(std::lround(w * 127.0f), -127, 127)) & 0xFF);
        }
    }
    // One more offset than there are shapes; the last is the end of the records. Two shapes over
    // 10 frames give 0, 15 and 30.
    for (std::size_t i = 0; i <= sorted.size(); ++i) {
        out.BeU16(static_cast<std::uint32_t>(i * (5 + frames)));
    }
    return true;
}

// The order is header, bone flags, rotation modes, translations, quaternions and then blend
// shapes. The header sizes are worked out beforehand and must agree with what is appended.
bool EncodeSka(const ClipPoses& poses, const ClipShapes& shapes, ClipOut& out, std::string& error) {
    const std::uint64_t frames = poses.size();
    const std::uint64_t bones = poses.front().size();
    const std::uint64_t pitch = 8 * bones;
    const std::uint64_t quatBytes = pitch * frames;
    // Rounded up: 3 bones over 5 frames make 120 bytes, which is 8 units or 128 bytes.
    const std::uint64_t quatUnits = (quatBytes + 15) / 16;
    // At most 4095 bones, so the pitch of 8 bytes a bone stays at or below 32760.
    if (!Fits(frames, 0xFFFF, "frame count", error) || !Fits(bones, 0x7FFF / 8, "bone count", error) ||
        !Fits(quatUnits, 0xFFFF, "quaternion block", error)) {
        return false;
    }
    out.PutBeU32(0, 1u | 2u);  // the newer layout; quaternion block size in 16-byte units
    out.PutBeU32(8, static_cast<std::uint32_t>(12 * bones * frames));
    out.PutBeU16(20, static_cast<std::uint32_t>(pitch));
    out.PutBeU16(28, static_cast<std::uint32_t>(bones));
    out.PutBeU16(30, static_cast<std::uint32_t>(2 * bones));
    out.PutBeU16(40, static_cast<std::uint32_t>(frames));
    out.PutBeU16(46, static_cast<std::uint32_t>(bones));
    out.PutBeU16(50, static_cast<std::uint32_t>(quatUnits));
    out.PutBeU16(52, static_cast<std::uint32_t>(bones));
    out.PadTo(kSkaHeader);
    for (std::uint64_t b = 0; b < bones; ++b) {
        // One 16-bit word a bone, the 2 * bones bytes given at offset 30. It is little-endian,
        // unlike the header.
        out.LeU16(0x0040 | 0x0004);
    }
    // Rounded up to a multiple of 16: with 3 bones, 208 + 6 = 214 becomes 224.
    out.PadTo((kSkaHeader + 2 * bones + 15) & ~std::uint64_t{15});
    // Eight zero bytes for each started group of 8 bones: 8 bones take 8 bytes, 9 take 16.
    // EncodeClip has made sure of at least one bone, so bones - 1 cannot wrap.
    out.PadTo(out.Size() + ((bones - 1) / 8 + 1) * 8);  // rotation modes: none needed
    for (const auto& frame : poses) {
        for (const ClipPose& p : frame) {
            out.BeF32(p[4]);
            out.BeF32(p[5]);
            out.BeF32(p[6]);
        }
    }
    const std::size_t quatAt = out.Size();
    for (const auto& frame : poses) {
        for (const ClipPose& p : frame) {
            for (int i = 0; i < 4; ++i) {
                // The mask keeps the low 16 bits of a negative value, so -2048 is written as
                // 0xF800.
                out.BeU16(static_cast<std::uint32_t>(QuatComponent(p[static_cast<std::size_t>(i)])) & 0xFFFF);
            }
        }
    }
    // Brings the block up to the size stored at offset 50, so the shape records start right behind
    // it.
    out.PadTo(quatAt + 16 * quatUnits);
    return EncodeSkaShapes(shapes, poses.size(), out, error);
}

// Yaw, pitch and roll in 16-bit units for q = qZ(-yaw) qY(-pitch) qX(-roll).
std::array<std::uint32_t, 3> AnglesOf(const ClipPose& p) {
    const double x = p[0];
    const double y = p[1];
    const double z = p[2];
    const double w = p[3];
    const double aboutX = std::atan2(2.0 * (w * x + y * z), 1.0 - 2.0 * (x * x + y * y));
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    const double aboutY = std::asin(std::clamp(2.0 * (w * y - z * x), -1.0, 1.0));
    const double aboutZ = std::atan2(2.0 * (w * z + x * y), 1.0 - 2.0 * (y * y + z * z));
    const auto units = [](double angle) {
        // The mask wraps the negated angle into one turn: +90 degrees gives -16384, stored as
        // 0xC000, and -90 degrees gives 0x4000.
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::llround(-angle * kAngleUnits)) & 0xFFFF);
    };
    return {units(aboutZ), units(aboutY), units(aboutX)};
}

// Stores rotations as three angles a bone where EncodeSka stores quaternions, and puts them before
// the translations, not after. It takes no blend shapes; EncodeClip refuses them for this layout.
bool EncodeSkaOlder(const ClipPoses& poses, ClipOut& out, std::string& error) {
    const std::uint64_t frames = poses.size();
    const std::uint64_t bones = poses.front().size();
    // At most 10922 bones, so 3 * bones stays within 32767. With both counts at their limits the
    // 12 * bones * frames below is 4294574088, which still fits 32 bits.
    if (!Fits(frames, 0x7FFF, "frame count", error) || !Fits(bones, 0x7FFF / 3, "bone count", error)) {
        return false;
    }
    // Each bone's entry is the 4-byte flags and two 16-bit words written in the loop below.
    const std::uint64_t infoBytes = 8 * bones;
    out.PutBeU32(0, 0);
    out.PutBeU16(10, static_cast<std::uint32_t>(bones));
    out.PutBeU16(12, static_cast<std::uint32_t>(frames));
    out.PutBeU32(28, static_cast<std::uint32_t>(bones));
    out.PutBeU32(36, static_cast<std::uint32_t>(infoBytes));
    out.PutBeU32(48, static_cast<std::uint32_t>(6 * bones * frames));
    out.PutBeU32(64, static_cast<std::uint32_t>(12 * bones * frames));
    out.PutBeU16(88, static_cast<std::uint32_t>(3 * bones));
    out.PutBeU32(92, static_cast<std::uint32_t>(6 * bones));
    out.PutBeU16(114, static_cast<std::uint32_t>(bones));
    out.PadTo(kSkaOldHeader);
    for (std::uint64_t b = 0; b < bones; ++b) {
        out.BeU32(0x0020 | 0x0040);  // 16-bit angles, float translation
        out.BeU16(3);
        out.BeU16(0);
    }
    // With 3 bones, 240 + 24 = 264 is padded to 272.
    out.PadTo((kSkaOldHeader + infoBytes + 15) & ~std::uint64_t{15});
    out.PadTo(out.Size() + ((bones - 1) / 8 + 1) * 8);  // codes 0: all three angles
    out.PadTo(out.Size() + 6 * bones);                  // bases, not read with code 0
    for (const auto& frame : poses) {
        for (const ClipPose& p : frame) {
            for (const std::uint32_t a : AnglesOf(p)) {
                out.BeU16(a);
            }
        }
    }
    for (const auto& frame : poses) {
        for (const ClipPose& p : frame) {
            out.BeF32(p[4]);
            out.BeF32(p[5]);
            out.BeF32(p[6]);
        }
    }
    // The total size is known only now. The header is already there, so this overwrites four of
    // its bytes and does not grow the data.
    out.PutBeU32(40, static_cast<std::uint32_t>(out.Size()));
    return true;
}

// Float samples, exact at every data frame; a component that never changes is one sample.
void DirazeChannel(ClipOut& out, const std::vector<float>& values) {
    // An exact comparison: the smallest change keeps all samples. values must not be empty, since
    // one sample is written even for a constant channel.
    const bool constant = std::all_of(values.begin(), values.end(), [&](float v) { return v == values.front(); });
    const auto n = static_cast<std::uint32_t>(constant ? 1 : values.size());
    // The low four bits hold the sample type 4 and the twelve above them the count, low byte
    // first. 20 samples give 0x44 0x01, and a constant channel gives 0x14 0x00.
    out.U8(4 | (n & 0xF) << 4);
    out.U8(n >> 4);
    for (std::uint32_t i = 0; i < n; ++i) {
        out.LeF32(values[i]);
    }
}

bool EncodeDiraze(const ClipPoses& poses, const ClipShapes& shapes, bool withoutScale, ClipOut& out,
                  std::string& error) {
    // 4095 is the most the 12-bit count of a channel can hold.
    if (!Fits(poses.size(), 4095, "frame count", error)) {
        return false;
    }
    for (std::size_t b = 0; b < poses.front().size(); ++b) {
        // Channels carry no label, so their order alone tells them apart: the seven numbers of a
        // position, then its scale unless left out.
        for (std::size_t c = 0; c < 7; ++c) {
            DirazeChannel(out, Component(poses, b, c));
        }
        // Each scale axis is these two bytes alone, with no samples after them.
        for (int s = 0; s < (withoutScale ? 0 : 3); ++s) {
            out.U8(0x0D);  // 1.0
            out.U8(0x00);
        }
    }
    // Shapes follow all the positions in the caller's order. No hash is written, so that order is
    // the only link between a channel and its shape.
    for (const ClipShape& shape : shapes) {
        if (shape.weights.size() != poses.size()) {
            error = "a blend shape has " + std::to_string(shape.weights.size()) + " weights for " +
                    std::to_string(poses.size()) + " frames";
            return false;
        }
        DirazeChannel(out, shape.weights);
    }
    return true;
}

// One code byte, a 16-bit count and the samples, all little-endian. Nothing is shortened for a
// constant channel, unlike DirazeChannel.
void QuillmoorScalar(ClipOut& out, const std::vector<float>& values) {
    out.U8(4);
    out.LeU16(static_cast<std::uint32_t>(values.size()));
    for (const float v : values) {
        out.LeF32(v);
    }
}

// Writes three neighbouring numbers, from first on, together for each frame under a single count.
void QuillmoorVector(ClipOut& out, const ClipPoses& poses, std::size_t b, std::size_t first) {
    out.U8(18);
    out.LeU16(static_cast<std::uint32_t>(poses.size()));
    for (const auto& frame : poses) {
        for (std::size_t c = 0; c < 3; ++c) {
            out.LeF32(frame[b][first + c]);
        }
    }
}

bool EncodeQuillmoor(const ClipPoses& poses, ClipOut& out, std::string& error) {
    if (!Fits(poses.size(), 0xFFFF, "frame count", error)) {
        return false;
    }
    // Each position is x, y, z of the rotation, then w alone, then the translation. That is 9 + 28
    // * frames bytes, or 289 for 10 frames.
    for (std::size_t b = 0; b < poses.front().size(); ++b) {
        QuillmoorVector(out, poses, b, 0);
        QuillmoorScalar(out, Component(poses, b, 3));
        QuillmoorVector(out, poses, b, 4);
    }
    return true;
}

}  // namespace

bool ClipEncoderByName(const std::string& name, ClipEncoder& encoder) {
    static const std::pair<const char*, ClipEncoder> kNames[] = {{"uncompressed", ClipEncoder::Uncompressed},
                                                                 {"ska", ClipEncoder::Ska},
                                                                 {"skaold", ClipEncoder::SkaOlder},
                                                                 {"diraze", ClipEncoder::Diraze},
                                                                 {"quillmoor", ClipEncoder::Quillmoor}};
    for (const auto& [n, e] : kNames) {
        // The match is exact, case included; an unknown name leaves encoder as it was.
        if (name == n) {
            encoder = e;
            return true;
        }
    }
    return false;
}

std::uint32_t ClipEncodingCode(ClipEncoder encoder) {
    switch (encoder) {
        case ClipEncoder::Ska:
        // Both layouts share the code 0; their first words differ, 3 for the newer and 0 for the
        // older.
        case ClipEncoder::SkaOlder:
            return 0;
        case ClipEncoder::Diraze:
            return 1;
        case ClipEncoder::Quillmoor:
            return 4;
        case ClipEncoder::Uncompressed:
            break;
    }
    return 3;
}

bool EncodeClip(ClipEncoder encoder, const ClipPoses& poses, bool withoutScale, std::vector<std::uint8_t>& out,
                std::string& error, const ClipShapes& shapes) {
    // The encoders take poses.front() and the first sample of a channel without asking, so an
    // empty clip must stop here.
    if (poses.empty() || poses.front().empty()) {
        error = "a clip needs a frame and a position";
        return false;
    }
    // The other encoders are not given the shapes, so without this check the weights would be lost
    // with no message.
    if (!shapes.empty() && encoder != ClipEncoder::Ska && encoder != ClipEncoder::Diraze) {
        error = "blend-shape weights need the ska or diraze encoding";
        return false;
    }
    // Clears out, so a clip refused above leaves the caller's bytes alone, while a failure inside
    // an encoder does not.
    ClipOut clip(out);
    switch (encoder) {
        case ClipEncoder::Ska:
            return EncodeSka(poses, shapes, clip, error);
        case ClipEncoder::SkaOlder:
            return EncodeSkaOlder(poses, clip, error);
        case ClipEncoder::Diraze:
            return EncodeDiraze(poses, shapes, withoutScale, clip, error);
        case ClipEncoder::Quillmoor:
            return EncodeQuillmoor(poses, clip, error);
        case ClipEncoder::Uncompressed:
            break;
    }
    // A 16-byte header, zero but for the count at offset 4, comes before the big-endian poses.
    clip.PadTo(16);
    clip.PutBeU16(4, static_cast<std::uint32_t>(std::min<std::size_t>(poses.front().size(), 255)));
    for (const auto& frame : poses) {
        for (const ClipPose& p : frame) {
            for (const float v : p) {
                clip.BeF32(v);
            }
            // Three zero floats fill up the record after the pose's own numbers.
            for (int unread = 0; unread < 3; ++unread) {
                clip.BeF32(0.0f);
            }
        }
    }
    return true;
}

}  // namespace Tools
