// The animation runtime's decoded-frame cache (one fixed ring of 65,536 bytes, 256 entry records, FIFO
// overwrite) against a std::unordered_map cache of the same keys with the same FIFO eviction and byte
// budget: a fixed-seed stream of requests over a crowd's motions, mostly repeats of recent frames, as a
// crowd of one character type playing a few motions gives them. Before timing, a round through the ring
// must give back, at every hit, the bytes written into that frame's entry at its miss.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/qrt_runtime/anim_frame.h"
#include "animation/qrt_runtime/frame_cache.h"
#include "animation/qrt_runtime/frame_util.h"
#include "foundation/containers/default_allocator.h"

namespace {

struct Request {
    std::uint32_t motion;
    std::int32_t frame;
    std::int32_t bones;
};

// Eight motions of 30 frames; each request is near the last frame its motion was asked for.
const std::vector<Request>& Requests() {
    static const std::vector<Request> requests = [] {
        std::mt19937 random(0xA1B2C3D4u);
        std::vector<Request> out;
        std::int32_t at[8] = {};
        for (int i = 0; i < 200000; ++i) {
            const std::uint32_t motion = random() % 8;
            at[motion] = (at[motion] + static_cast<std::int32_t>(random() % 3)) % 30;
            out.push_back({motion, at[motion], motion % 2 == 0 ? 60 : 130});
        }
        return out;
    }();
    return requests;
}

constexpr std::uintptr_t kDataBase = 0x80100000u;

// The index of the first request whose hit gives other bytes than its miss wrote, or -1.
long FirstWrongHit(QV::QRT::AnimFrameCache& cache) {
    for (std::size_t i = 0; i < Requests().size(); ++i) {
        const Request& r = Requests()[i];
        std::uint8_t* bytes = nullptr;
        const bool hit = cache.CacheFrame(r.motion, kDataBase + 0x1000 * r.motion, r.frame, r.bones, &bytes);
        if (bytes == nullptr) {
            return static_cast<long>(i);
        }
        if (!hit) {
            bytes[0] = static_cast<std::uint8_t>(r.frame);
            bytes[1] = static_cast<std::uint8_t>(r.motion);
        } else if (bytes[0] != r.frame || bytes[1] != r.motion) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void BM_AnimFrameCache(benchmark::State& state) {
    QV::QRT::AnimFrameCache cache(TOLV::Common::DefaultIAllocator::GetSingletonPtr(), 256, 65536, 12);
    if (const long wrong = FirstWrongHit(cache); wrong >= 0) {
        state.SkipWithError(("request " + std::to_string(wrong) + " got another frame's bytes, or none").c_str());
        return;
    }
    cache.ClearCache();
    for (auto _ : state) {
        std::uint64_t hits = 0;
        for (const Request& r : Requests()) {
            std::uint8_t* bytes = nullptr;
            if (cache.CacheFrame(r.motion, kDataBase + 0x1000 * r.motion, r.frame, r.bones, &bytes)) {
                ++hits;
            } else if (bytes != nullptr) {
                bytes[0] = static_cast<std::uint8_t>(r.frame);  // the caller decodes into a miss
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Requests().size()));
}
BENCHMARK(BM_AnimFrameCache);

struct MapKey {
    std::uint32_t motion;
    std::uintptr_t data;
    std::int32_t frame;
    std::int32_t bones;
    bool operator==(const MapKey&) const = default;
};
struct MapKeyHash {
    std::size_t operator()(const MapKey& k) const {
        return std::hash<std::uint64_t>{}((std::uint64_t{k.motion} << 40) ^ (std::uint64_t(k.data) << 16) ^
                                          (std::uint64_t(std::uint32_t(k.frame)) << 8) ^ std::uint32_t(k.bones));
    }
};

void BM_UnorderedMapCache(benchmark::State& state) {
    for (auto _ : state) {
        std::unordered_map<MapKey, std::vector<std::uint8_t>, MapKeyHash> map;
        std::deque<MapKey> order;
        std::uint32_t bytesHeld = 0;
        std::uint64_t hits = 0;
        for (const Request& r : Requests()) {
            const MapKey key{r.motion, kDataBase + 0x1000 * r.motion, r.frame, r.bones};
            if (map.find(key) != map.end()) {
                ++hits;
                continue;
            }
            const std::uint32_t size = ChrCntl_PackedFrameBytes(r.bones);
            while (bytesHeld + size > 65536 && !order.empty()) {
                bytesHeld -= static_cast<std::uint32_t>(map[order.front()].size());
                map.erase(order.front());
                order.pop_front();
            }
            std::vector<std::uint8_t>& bytes = map[key];
            bytes.assign(size, 0);
            bytes[0] = static_cast<std::uint8_t>(r.frame);
            order.push_back(key);
            bytesHeld += size;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Requests().size()));
}
BENCHMARK(BM_UnorderedMapCache);

}  // namespace

BENCHMARK_MAIN();
