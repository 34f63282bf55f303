// Stream decompression: our ".rpk" expander (SOV::ResourceDePacker) against zlib's inflate and LZ4's
// decoder, on the same source bytes compressed by each (our writer for ".rpk", zlib's compress2 at its
// default level, LZ4's default compressor). Prints the output rate of each and ours against the others.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/compression/resource_depacker.h"
#include "tools/formats/rpk_sample.h"
#include "tools/formats/rpk_writer.h"

namespace decompress_bench {

// 4 MiB, or 4,194,304 bytes, which fits the int sizes that LZ4's functions take as well as zlib's
// uLong.
constexpr std::size_t kSourceSize = 4 * 1024 * 1024;

// The source bytes and their three compressed forms. The member initializer fills `source` before
// the constructor body runs, so each compressor there reads the same finished input. A compressor
// that fails aborts the program, since no comparison could be made without its stream.
struct Data {
    std::vector<std::uint8_t> source = Tools::MakeAssetLikeBytes(kSourceSize);
    std::vector<std::uint8_t> rpk;
    std::vector<std::uint8_t> zlib;
    std::vector<std::uint8_t> lz4;

    Data() {
        Tools::RpkOutput out;
        std::string error;
        if (!Tools::WriteRpk(source, Tools::RpkHeader::Long, out, error)) {
            std::fprintf(stderr, "rpk: %s\n", error.c_str());
            std::abort();
        }
        rpk = std::move(out.bytes);
        // compress2 reads `length` as the room available and overwrites it with the size written,
        // so the buffer starts at zlib's worst case and is cut down afterwards. The cut matters:
        // the vector's size is later both the input length for uncompress and the numerator of the
        // ratio.
        uLongf length = compressBound(static_cast<uLong>(source.size()));
        zlib.resize(length);
        if (compress2(zlib.data(), &length, source.data(), static_cast<uLong>(source.size()), Z_DEFAULT_COMPRESSION) !=
            Z_OK) {
            std::abort();
        }
        zlib.resize(length);
        lz4.resize(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(source.size()))));
        const int lz4Length =
            LZ4_compress_default(reinterpret_cast<const char*>(source.data()), reinterpret_cast<char*>(lz4.data()),
                                 static_cast<int>(source.size()), static_cast<int>(lz4.size()));
        // LZ4_compress_default returns the bytes written, or 0 when it fails.
        if (lz4Length <= 0) {
            std::abort();
        }
        lz4.resize(static_cast<std::size_t>(lz4Length));
    }
};

// Built on the first call and shared from then on. Each benchmark calls this before its timed
// loop, so compression never counts towards a rate, and the library's repeated calls of a
// benchmark function don't compress again.
const Data& TheData() {
    static const Data data;
    return data;
}

// Each pass runs Init, then Update until it returns true, then Finish, whose result decides
// whether the pass succeeded. The depacker and the output buffer are made once outside the loop,
// so their allocation is not timed, while Init is.
void BM_RpkDepack(benchmark::State& state) {
    const Data& data = TheData();
    std::vector<std::uint8_t> output(data.source.size());
    auto depacker = std::make_unique<SOV::ResourceDePacker>();
    for (auto _ : state) {
        depacker->Init(std::as_bytes(std::span(data.rpk)), std::as_writable_bytes(std::span(output)));
        // The largest 32-bit signed value, set again before each further Update so that every call
        // starts with the full budget.
        std::int32_t budget = 0x7FFFFFFF;
        while (!depacker->Update(budget)) {
            budget = 0x7FFFFFFF;
        }
        if (!depacker->Finish()) {
            state.SkipWithError(depacker->Error().c_str());
            // SkipWithError does not leave the loop by itself; the break has to follow it.
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    // Compared outside the timed loop. Every pass overwrites the same buffer, so this checks the
    // last one.
    if (output != data.source) {
        state.SkipWithError("rpk output differs from the source");
    }
    // Counts decompressed bytes, not compressed ones, so the rates stay comparable although the
    // three streams differ in length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(output.size()));
    // Compressed size over source size, so smaller is tighter: 1 MiB from the 4 MiB source would
    // give 0.25.
    state.counters["ratio"] = static_cast<double>(data.rpk.size()) / static_cast<double>(data.source.size());
}
BENCHMARK(BM_RpkDepack)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    const Data& data = TheData();
    std::vector<std::uint8_t> output(data.source.size());
    for (auto _ : state) {
        // Set anew in each pass, because uncompress takes the capacity here and replaces it with
        // the number of bytes produced.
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

void BM_Lz4Decompress(benchmark::State& state) {
    const Data& data = TheData();
    std::vector<std::uint8_t> output(data.source.size());
    for (auto _ : state) {
        const int length =
            LZ4_decompress_safe(reinterpret_cast<const char*>(data.lz4.data()), reinterpret_cast<char*>(output.data()),
                                static_cast<int>(data.lz4.size()), static_cast<int>(output.size()));
        // LZ4_decompress_safe returns the decoded size, or a negative number on malformed input,
        // so this one test catches both an error and a short result.
        if (length != static_cast<int>(output.size())) {
            state.SkipWithError("LZ4 decompression failed");
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    if (output != data.source) {
        state.SkipWithError("LZ4 output differs from the source");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(output.size()));
    state.counters["ratio"] = static_cast<double>(data.lz4.size()) / static_cast<double>(data.source.size());
}
BENCHMARK(BM_Lz4Decompress)->Unit(benchmark::kMillisecond);

// The console report, plus the output rate of each in MB/s and ours against zlib's.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            // With repetitions, the median of them; a single run stands for itself.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (it != run.counters.end() && (single || median)) {
                // Bytes to decimal megabytes: 4,194,304 bytes in 4 ms is about 1048.6 MB/s.
                mRates[run.run_name.function_name] = it->second.value / 1e6;
            }
        }
    }
    // Runs after the last report, when the rates are complete. The lookups must match the
    // benchmark function names exactly; a name with no stored rate reads as 0.
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double ours = mRates["BM_RpkDepack"];
        const double zlib = mRates["BM_ZlibInflate"];
        const double lz4 = mRates["BM_Lz4Decompress"];
        // Both are divisors below, so a run filtered to leave out zlib or LZ4 prints no summary
        // line.
        if (zlib <= 0 || lz4 <= 0) {
            return;
        }
        std::printf("rpk depack: %.1f MB/s, zlib inflate: %.1f MB/s, LZ4: %.1f MB/s; rpk/zlib: %.2f, rpk/LZ4: %.2f\n",
                    ours, zlib, lz4, ours / zlib, ours / lz4);
    }

private:
    // Output rate in MB/s by benchmark function name, filled by ReportRuns and read in Finalize.
    std::map<std::string, double> mRates;
};

}  // namespace decompress_bench

// Written out in place of BENCHMARK_MAIN so that RateReporter can be passed as the display
// reporter. Initialize comes first because it takes the library's flags, such as the filter and
// repetitions, from the command line.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    decompress_bench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
