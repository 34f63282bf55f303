// The "ANIM" asset: a table of named channels, each an animation curve. Big-endian on disc:
//
//   header (20 bytes): 0x00 magic 'ANIM'  0x04 version (float 1.0)  0x08 start time  0x0C end time
//                      0x10 channel count, then the channel entries
//   channel entry (12 bytes): offset of the zero-terminated name, ELF hash of the name, offset of the curve
//   curve (60-byte head, then its keys): 0x00 key count  0x04 weighted  0x05 static  0x06 pre-infinity
//                      0x07 post-infinity  0x08..0x3B evaluation cache (stored cleared)
//   key (24 bytes): time, value, in-tangent x and y, out-tangent x and y
//
// The loader checks every offset and count against the asset's size and converts the curves once into
// native curves kept by the asset's client; players read those.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "animation/anim_manager/anim_curve.h"
#include "assets/manager/asset_manager.h"
#include "foundation/image/byte_order.h"

namespace AnimFile {

using Image::BeF32;
using Image::BeI32;
using Image::BeU32;

inline constexpr std::uint32_t kMagic = 0x414E494Du;  // "ANIM"
inline constexpr float kVersion = 1.0f;
// More than any exported node needs; larger counts are refused before anything is read.
inline constexpr std::uint32_t kMaxChannels = 4096;
inline constexpr std::int32_t kMaxKeys = 65536;

struct animDataHeader {
    BeU32 Magic;        // 0x00
    BeF32 Version;      // 0x04
    BeF32 StartTime;    // 0x08
    BeF32 EndTime;      // 0x0C
    BeU32 numChannels;  // 0x10
};
static_assert(sizeof(animDataHeader) == 0x14);

struct animChannel {
    BeU32 channel;      // 0x00 offset of the name
    BeU32 channelHash;  // 0x04
    BeU32 curve;        // 0x08 offset of the curve
};
static_assert(sizeof(animChannel) == 0x0C);

struct animCurveHead {
    BeI32 numKeys;              // 0x00
    std::uint8_t isWeighted;    // 0x04
    std::uint8_t isStatic;      // 0x05
    std::uint8_t preInfinity;   // 0x06
    std::uint8_t postInfinity;  // 0x07
    std::uint8_t cache[0x34];   // 0x08 lastKey .. fPolyY: rebuilt natively, never read
};
static_assert(sizeof(animCurveHead) == 0x3C);

struct animKeyRecord {
    BeF32 time;     // 0x00
    BeF32 value;    // 0x04
    BeF32 inTanX;   // 0x08
    BeF32 inTanY;   // 0x0C
    BeF32 outTanX;  // 0x10
    BeF32 outTanY;  // 0x14
};
static_assert(sizeof(animKeyRecord) == 0x18);

}  // namespace AnimFile

// One loaded animation: its channels by name hash, each with its curve.
class AnimAssetClient : public cVoskAssetClient {
public:
    struct Channel {
        std::string mName;
        std::uint32_t mHash = 0;
        animCurve mCurve;
    };

    // The checked contents of an "ANIM" image; false (and nothing kept) for a bad one, reported with the
    // image's name and the offset at fault.
    bool Parse(const void* data, std::size_t size, std::string_view name = "anim");
    // Channels made in memory (the links between animations); the client then counts as loaded.
    void SetChannels(std::vector<Channel> channels);

    // The curve of the first channel with that hash; null when none or nothing is attached.
    [[nodiscard]] animCurve* FindCurve(std::uint32_t hash);
    [[nodiscard]] animCurve* GetCurveAt(std::uint32_t index);
    // Channel 0's name up to its last '.', the whole name without one; empty without data or channels.
    [[nodiscard]] std::string GetChannelName() const;
    [[nodiscard]] std::size_t ChannelCount() const { return mChannels.size(); }

private:
    std::vector<Channel> mChannels;
};

// Keeps a client for every "ANIM" asset while it is loaded, found by the hash of its name.
class AnimAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    // Refuses a bad image (false, no client); otherwise makes a client and registers it for the asset.
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    // Drops the client that holds this data.
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;

    // The first client registered under the hash, or null.
    [[nodiscard]] AnimAssetClient* Find(std::uint32_t hash) const;

private:
    struct Entry {
        std::uint32_t mHash;
        std::unique_ptr<AnimAssetClient> mpClient;
    };
    std::vector<Entry> m_Anims;  // in registration order, so the first of equal hashes is found first
};

extern AnimAssetHandler g_AnimAssetHandler;
