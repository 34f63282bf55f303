// Stream decompression: our ".rpk" expander (SOV::ResourceDePacker) against zlib's inflate, on the same
// source bytes compressed by each (our writer for ".rpk", zlib's compress2 at its default level).
// Prints the output rate of both and their ratio.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/compression/resource_depacker.h"
#include "tools/formats/rpk_writer.h"

namespace decompress_bench {

constexpr std::size_t kSourceSize = 4 * 1024 * 1024;

// Asset-like bytes: runs of repeated records with small changes, text and some noise, from a fixed seed.
std::vector<std::uint8_t> MakeSource() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kSourceSize);
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525U + 1013904223U;
        return state >> 8;
    };
    static const char* const kWords[] = {"board", "tile", "house", "hotel", "token", "card", "dice", "rent",
                                         "Texture", "Model", "Entity", "Group"};
    while (bytes.size() < kSourceSize) {
        switch (next() % 4) {
            case 0: {  // a record of floats that changes slowly
                const std::uint32_t base = next() % 64;
                for (int i = 0; i < 64; ++i) {
                    const std::uint32_t value = base + static_cast<std::uint32_t>(i / 8);
                    for (int b = 0; b < 4; ++b) {
                        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
                    }
                }
                break;
            }
            case 1: {  // names
                for (int i = 0; i < 16; ++i) {
                    const std::string word = kWords[next() % 12];
                    bytes.insert(bytes.end(), word.begin(), word.end());
                    bytes.push_back(static_cast<std::uint8_t>('0' + next() % 10));
                    bytes.push_back(0);
                }
                break;
            }
            case 2: {  // noise
                for (int i = 0; i < 48; ++i) {
                    bytes.push_back(static_cast<std::uint8_t>(next()));
                }
                break;
            }
            default: {  // padding
                bytes.insert(bytes.end(), 32 + next() % 96, 0);
                break;
            }
        }
    }
    bytes.resize(kSourceSize);
    return bytes;
}

struct Data {
    std::vector<std::uint8_t> source = MakeSource();
    std::vector<std::uint8_t> rpk;
    std::vector<std::uint8_t> zlib;

    Data() {
        Tools::RpkOutput out;
        std::string error;
        if (!Tools::WriteRpk(source, Tools::RpkHeader::Long, out, error)) {
            std::fprintf(stderr, "rpk: %s\n", error.c_str());
            std::abort();
        }
        rpk = std::move(out.bytes);
        uLongf length = compressBound(static_cast<uLong>(source.size()));
        zlib.resize(length);
        if (compress2(zlib.data(), &length, source.data(), static_cast<uLong>(source.size()), Z_DEFAULT_COMPRESSION) !=
            Z_OK) {
            std::abort();
        }
        zlib.resize(length);
    }
};

const Data& TheData() {
    static const Data data;
    return data;
}

void BM_RpkDepack(benchmark::State& state) {
    const Data& data = TheData();
    std::vector<std::uint8_t> output(data.source.size());
    auto depacker = std::make_unique<SOV::ResourceDePacker>();
    for (auto _ : state) {
        depacker->Init(std::as_bytes(std::span(data.rpk)), std::as_writable_bytes(std::span(output)));
        std::int32_t budget = 0x7FFFFFFF;
        while (!depacker->Update(budget)) {
            budget = 0x7FFFFFFF;
        }
        if (!depacker->Finish()) {
            state.SkipWithError(depacker->Error().c_str());
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    if (output != data.source) {
        state.SkipWithError("rpk output differs from the source");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(output.size()));
    state.counters["ratio"] = static_cast<double>(data.rpk.size()) / static_cast<double>(data.source.size());
}
BENCHMARK(BM_RpkDepack)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    const Data& data = TheData();
    std::vector<std::uint8_t> output(data.source.size());
    for (auto _ : state) {
        uLongf length = static_cast<uLongf>(output.size());
        if (uncompress(output.data(), &length, data.zlib.data(), static_cast<uLong>(data.zlib.size())) != Z_OK) {
            state.SkipWithError("inflate failed");
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    if (output != data.source) {
        state.SkipWithError("inflate output differs from the source");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(output.size()));
    state.counters["ratio"] = static_cast<double>(data.zlib.size()) / static_cast<double>(data.source.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// The console report, plus the output rate of each in MB/s and ours against zlib's.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
                mRates[run.benchmark_name()] = it->second.value / 1e6;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ours = mRates.find("BM_RpkDepack");
        const auto zlib = mRates.find("BM_ZlibInflate");
        if (ours == mRates.end() || zlib == mRates.end() || zlib->second <= 0) {
            return;
        }
        std::printf("rpk depack: %.1f MB/s, zlib inflate: %.1f MB/s, rpk/zlib: %.2f\n", ours->second, zlib->second,
                    ours->second / zlib->second);
    }

private:
    std::map<std::string, double> mRates;
};

}  // namespace decompress_bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    decompress_bench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
