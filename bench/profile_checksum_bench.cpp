// The profile image's checksum (cVantorProfile::MakeCheckSum, a byte-wise table CRC-32 without the final
// inversion) beside zlib's crc32 on the same 8,184 bytes: the part of the 8192-byte image it covers. The
// two must agree, once inverted.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "game/rules/vantor_profile.h"

namespace profile_checksum_bench {

constexpr std::size_t kCovered = 8184;

const std::vector<std::uint8_t>& Bytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> data(kCovered);
        std::mt19937 random(42);
        for (std::uint8_t& b : data) {
            b = static_cast<std::uint8_t>(random());
        }
        return data;
    }();
    return bytes;
}

void MakeCheckSum(benchmark::State& state) {
    const cVantorProfile profile;
    const std::vector<std::uint8_t>& data = Bytes();
    // The same CRC as zlib's, short of its final inversion.
    const auto zlib = static_cast<std::uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
    if (profile.MakeCheckSum(data.data(), data.size()) != ~zlib) {
        state.SkipWithError("the checksum differs from zlib's crc32, inverted");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.MakeCheckSum(data.data(), data.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCovered));
}
BENCHMARK(MakeCheckSum);

void ZlibCrc32(benchmark::State& state) {
    const std::vector<std::uint8_t>& data = Bytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(~crc32(0L, data.data(), static_cast<uInt>(data.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCovered));
}
BENCHMARK(ZlibCrc32);

}  // namespace profile_checksum_bench

BENCHMARK_MAIN();
