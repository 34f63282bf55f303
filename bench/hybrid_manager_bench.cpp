// The hybrid manager's per-tick walk and entity-name lookups with 2,000 and 10,000 hybrids, beside the
// same objects walked in a boost::intrusive::list and found by name in an absl::flat_hash_map; binding
// and parking 10,000 references by name; and the longest chain of the name table and of the pending
// reference table for those names. The lookups are timed with the name alone (the manager hashes it) and
// with its hash given, as the references pass it, and the names' hashes alone, the manager's beside the
// map's. Before timing, every name and some that no hybrid has
// are looked up in both, which must give the same hybrid (or none).
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>

#include <algorithm>
#include <boost/intrusive/list.hpp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "foundation/hash/elf_hash.h"

namespace {

class Heap final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return std::aligned_alloc(16, Round(size)); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) override {
        return std::aligned_alloc(16, Round(size));
    }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return std::aligned_alloc(16, Round(size)); }
    void Free(void* block, std::size_t) override { std::free(block); }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

private:
    static std::size_t Round(std::size_t size) { return (size + 15) & ~std::size_t{15}; }
};

class Arena final : public iHybridArena {
public:
    explicit Arena(std::size_t bytes)
        : mMemory(static_cast<std::uint8_t*>(std::aligned_alloc(16, bytes))), mSize(bytes) {}
    ~Arena() override { std::free(mMemory); }
    void* Alloc(std::uint32_t size) override {
        if (size > mSize - mUsed) {
            return nullptr;
        }
        void* block = mMemory + mUsed;
        mUsed += size;
        return block;
    }
    std::uint8_t CurrentBuffer() const override { return 5; }
    std::uint8_t* mMemory;
    std::size_t mSize;
    std::size_t mUsed = 0;
};

// A hybrid whose update does a little work, so the walk is what differs.
class cHybridBench final : public Hybrid, public boost::intrusive::list_base_hook<> {
public:
    void SimUpdate(const cTime& time) override { mCounter += static_cast<std::uint32_t>(time.mTicks) | 1u; }
    std::uint32_t mCounter = 0;
    static inline std::uint32_t mBaseID = 0;
};

HybridPluginOffset gHybridBenchOffsets[] = {HybridPluginOffset::End()};
HybridAttributeTable gHybridBenchAttributes(nullptr);
HybridInfo gHybridBenchInfo("HybridBench", &ConstructHybrid<cHybridBench>, gHybridBenchOffsets, &cHybridBench::mBaseID,
                            sizeof(cHybridBench), sizeof(HybridSeed), &gHybridBenchAttributes, nullptr);

// count hybrids named "entity_<n>", created and linked by the real manager.
class Level {
public:
    explicit Level(int count) : mArena(static_cast<std::size_t>(count) * RoundUp16(sizeof(cHybridBench)) + 64) {
        (void)gHybridManager.PreInit(&mHeap);
        gHybridManager.SetArena(&mArena);
        HybridRef::ClearPending();
        alignas(16) static std::uint8_t seedBytes[1024];
        auto* seed = reinterpret_cast<HybridSeed*>(seedBytes);
        mNames.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            mNames.push_back("entity_" + std::to_string(i));
        }
        for (const std::string& name : mNames) {
            (void)CreateHybridSeed(ELFHASH::BuildHash("HybridBench"), seed, sizeof seedBytes);
            seed->mpEntityName = name.c_str();
            mHybrids.push_back(static_cast<cHybridBench*>(gHybridManager.HybridCreate(seed)));
        }
        gHybridManager.LinkDeferredHybrids();
    }
    ~Level() {
        mList.clear();
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
    }

    Heap mHeap;
    Arena mArena;
    std::vector<std::string> mNames;
    std::vector<cHybridBench*> mHybrids;
    boost::intrusive::list<cHybridBench> mList;
};

void BM_ManagerTick(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    std::int32_t tick = 0;
    for (auto _ : state) {
        (void)gHybridManager.SimUpdate(cTime(++tick));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_IntrusiveListTick(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    for (cHybridBench* hybrid : level.mHybrids) {
        level.mList.push_front(*hybrid);
    }
    std::int32_t tick = 0;
    for (auto _ : state) {
        const cTime now(++tick);
        for (cHybridBench& hybrid : level.mList) {
            hybrid.SimUpdate(now);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

using NameMap = absl::flat_hash_map<std::string_view, Hybrid*>;

NameMap MapOf(const Level& level) {
    NameMap byName;
    for (std::size_t n = 0; n < level.mNames.size(); ++n) {
        byName[level.mNames[n]] = level.mHybrids[n];
    }
    return byName;
}

// Every name, and as many that no hybrid has, through the manager and the map.
bool LookupsAgree(benchmark::State& state, const Level& level, const NameMap& byName) {
    for (std::size_t n = 0; n < 2 * level.mNames.size(); ++n) {
        const std::string name = n < level.mNames.size() ? level.mNames[n] : "absent_" + std::to_string(n);
        const auto found = byName.find(std::string_view(name));
        Hybrid* const expected = found != byName.end() ? found->second : nullptr;
        if (gHybridManager.GetpHybridFromEntityName(name.c_str(), 0) != expected ||
            gHybridManager.GetpHybridFromEntityName(name.c_str(), ELFHASH::BuildHash(name.c_str())) != expected) {
            state.SkipWithError(("the manager's lookup of " + name + " differs from the map's").c_str());
            return false;
        }
    }
    return true;
}

void BM_ManagerNameLookup(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    if (!LookupsAgree(state, level, MapOf(level))) {
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& name = level.mNames[i++ % level.mNames.size()];
        benchmark::DoNotOptimize(gHybridManager.GetpHybridFromEntityName(name.c_str(), 0));
    }
    // The longest chain a lookup may walk.
    std::vector<int> buckets(HybridManager::kNameBuckets, 0);
    for (const std::string& name : level.mNames) {
        ++buckets[HybridManager::NameBucket(ELFHASH::BuildHash(name.c_str()))];
    }
    state.counters["longest_chain"] = *std::max_element(buckets.begin(), buckets.end());
}

// The hash given, as a reference registered by name passes it.
void BM_ManagerHashedNameLookup(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    std::vector<std::uint32_t> hashes;
    for (const std::string& name : level.mNames) {
        hashes.push_back(ELFHASH::BuildHash(name.c_str()));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t n = i++ % level.mNames.size();
        benchmark::DoNotOptimize(gHybridManager.GetpHybridFromEntityName(level.mNames[n].c_str(), hashes[n]));
    }
}

void BM_FlatHashMapNameLookup(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    const NameMap byName = MapOf(level);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& name = level.mNames[i++ % level.mNames.size()];
        const auto found = byName.find(std::string_view(name));
        benchmark::DoNotOptimize(found != byName.end() ? found->second : nullptr);
    }
}

// The hashes alone, over the names the lookups take: the manager's, whose steps wait one on another a
// character at a time, and the one the map keys its names by.
std::vector<std::string> EntityNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("entity_" + std::to_string(i));
    }
    return names;
}

void BM_ManagerNameHash(benchmark::State& state) {
    const std::vector<std::string> names = EntityNames(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ELFHASH::BuildHash(names[i++ % names.size()].c_str()));
    }
}

void BM_FlatHashMapNameHash(benchmark::State& state) {
    const std::vector<std::string> names = EntityNames(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(absl::Hash<std::string_view>{}(std::string_view(names[i++ % names.size()])));
    }
}

// Every reference detached and parked (its hybrid's stream unloads), then bound again (the stream is
// prepared again): one cycle of each per iteration.
void BM_ReferenceParkAndBind(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Level level(count);
    std::unique_ptr<HybridRef[]> refs(new HybridRef[static_cast<std::size_t>(count)]);
    for (int i = 0; i < count; ++i) {
        refs[static_cast<std::size_t>(i)].Register(level.mNames[static_cast<std::size_t>(i)].c_str());
    }
    for (auto _ : state) {
        for (cHybridBench* hybrid : level.mHybrids) {
            HybridRef_OnHybridDestroy(hybrid);
        }
        for (cHybridBench* hybrid : level.mHybrids) {
            HybridRef_OnHybridCreate(hybrid);
        }
    }
    std::vector<int> pending(HybridRef::kPendingBuckets, 0);
    for (const std::string& name : level.mNames) {
        ++pending[ELFHASH::BuildHash(name.c_str()) & 0xFFu];
    }
    state.counters["longest_pending_chain"] = *std::max_element(pending.begin(), pending.end());
    state.SetItemsProcessed(state.iterations() * count * 2);
}

BENCHMARK(BM_ManagerTick)->Arg(2000)->Arg(10000);
BENCHMARK(BM_IntrusiveListTick)->Arg(2000)->Arg(10000);
BENCHMARK(BM_ManagerNameLookup)->Arg(2000)->Arg(10000);
BENCHMARK(BM_ManagerHashedNameLookup)->Arg(2000)->Arg(10000);
BENCHMARK(BM_FlatHashMapNameLookup)->Arg(2000)->Arg(10000);
BENCHMARK(BM_ManagerNameHash)->Arg(10000);
BENCHMARK(BM_FlatHashMapNameHash)->Arg(10000);
BENCHMARK(BM_ReferenceParkAndBind)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
