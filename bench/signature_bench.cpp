// The save file's integrity value (MemvoIface::_CalcSignature, a table-driven MSB-first CRC primed with
// the data's first four bytes) beside Boost.CRC's CRC-32/BZIP2 of the same bytes, on buffers the size of
// the profile's body and of a whole save file.
#include <benchmark/benchmark.h>

#include <boost/crc.hpp>

#include <cstdint>
#include <random>
#include <vector>

#include "save/memvocard/memvo_signature.h"

namespace signature_bench {

// One megabyte of random bytes; each run reads its first `size`.
const std::vector<std::uint8_t>& Bytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> data(1 << 20);
        std::mt19937 random(41);
        for (std::uint8_t& b : data) {
            b = static_cast<std::uint8_t>(random());
        }
        return data;
    }();
    return bytes;
}

// The signature leaves its last four bytes unreduced: it is Boost's CRC of the bytes before them, with
// those four (most significant first) added in.
std::uint32_t BoostSignature(const std::uint8_t* bytes, std::size_t size) {
    boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false> crc;
    crc.process_bytes(bytes, size - 4);
    const std::uint8_t* const last = bytes + size - 4;
    return crc.checksum() ^
           ((std::uint32_t{last[0]} << 24) | (std::uint32_t{last[1]} << 16) | (std::uint32_t{last[2]} << 8) | last[3]);
}

void Signature(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t>& bytes = Bytes();
    if (MemvoIface::_CalcSignature(bytes.data(), size) != BoostSignature(bytes.data(), size)) {
        state.SkipWithError("the signature differs from Boost's CRC-32/BZIP2 of the same bytes");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(MemvoIface::_CalcSignature(bytes.data(), size));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void BoostCrc32Bzip2(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t>& bytes = Bytes();
    for (auto _ : state) {
        boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false> crc;
        crc.process_bytes(bytes.data(), size);
        benchmark::DoNotOptimize(crc.checksum());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

BENCHMARK(Signature)->Arg(8192)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BoostCrc32Bzip2)->Arg(8192)->Arg(16384)->Arg(1 << 20);

}  // namespace signature_bench

BENCHMARK_MAIN();
