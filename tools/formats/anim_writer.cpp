#include "tools/formats/anim_writer.h"

#include <bit>

#include "foundation/hash/elf_hash.h"
#include "tools/formats/byte_put.h"

namespace Tools {

namespace {
constexpr std::size_t kAnimHeaderSize = 20;
constexpr std::size_t kAnimChannelSize = 12;
constexpr std::size_t kAnimCurveHeadSize = 60;
constexpr std::size_t kAnimKeySize = 24;

}  // namespace

AnimChannelSource LinearAnimChannel(const std::string& name,
                                    const std::vector<std::pair<float, float>>& timesAndValues) {
    AnimChannelSource channel;
    channel.name = name;
    for (std::size_t i = 0; i < timesAndValues.size(); ++i) {
        AnimKeySource key;
        key.time = timesAndValues[i].first;
        key.value = timesAndValues[i].second;
        if (i + 1 < timesAndValues.size()) {
            key.outTanX = timesAndValues[i + 1].first - key.time;
            key.outTanY = timesAndValues[i + 1].second - key.value;
        }
        if (i > 0) {
            key.inTanX = key.time - timesAndValues[i - 1].first;
            key.inTanY = key.value - timesAndValues[i - 1].second;
        } else {
            key.inTanX = key.outTanX;
            key.inTanY = key.outTanY;
        }
        if (i + 1 == timesAndValues.size()) {
            key.outTanX = key.inTanX;
            key.outTanY = key.inTanY;
        }
        channel.keys.push_back(key);
    }
    return channel;
}

std::vector<std::uint8_t> WriteAnim(const AnimSource& source) {
    std::vector<std::uint8_t> out;
    AppendBe(out, 0x414E494Du, 4);
    AppendFloatBe(out, 1.0f);
    AppendFloatBe(out, source.startTime);
    AppendFloatBe(out, source.endTime);
    AppendBe(out, source.channels.size(), 4);
    out.resize(kAnimHeaderSize + kAnimChannelSize * source.channels.size(), 0);
    for (std::size_t i = 0; i < source.channels.size(); ++i) {
        const AnimChannelSource& channel = source.channels[i];
        const std::size_t entry = kAnimHeaderSize + kAnimChannelSize * i;
        PatchBe(out, entry, static_cast<std::uint32_t>(out.size()), 4);
        PatchBe(out, entry + 4, ELFHASH::BuildHash(channel.name.c_str()), 4);
        out.insert(out.end(), channel.name.begin(), channel.name.end());
        out.push_back(0);
        out.resize((out.size() + 3) & ~std::size_t{3}, 0);
        PatchBe(out, entry + 8, static_cast<std::uint32_t>(out.size()), 4);
        AppendBe(out, channel.keys.size(), 4);
        out.push_back(channel.weighted ? 1 : 0);
        out.push_back(channel.isStatic ? 1 : 0);
        out.push_back(channel.preInfinity);
        out.push_back(channel.postInfinity);
        AppendBe(out, 0, 4);                                  // lastKey
        AppendBe(out, 0xFFFF, 2);                             // lastIndex -1
        AppendBe(out, 0xFFFF, 2);                             // lastInterval -1
        out.resize(out.size() - 16 + kAnimCurveHeadSize, 0);  // the rest of the cache, cleared
        for (const AnimKeySource& key : channel.keys) {
            for (const float v : {key.time, key.value, key.inTanX, key.inTanY, key.outTanX, key.outTanY}) {
                AppendFloatBe(out, v);
            }
        }
        static_assert(kAnimKeySize == 6 * 4);
    }
    return out;
}

}  // namespace Tools
