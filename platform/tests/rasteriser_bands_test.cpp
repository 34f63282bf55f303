// The drawing threads' runs: every band once a run, each seeing what the caller wrote before it, and the caller
// seeing what every band wrote once the run returns.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gx/rasteriser_bands.h"

namespace rasteriser_bands_test {

TEST(RasteriserBandsTest, EveryBandRunsOnceARunAndItsWritesAreSeen) {
    for (const std::uint32_t bands : {2u, 4u}) {
        Host::GXBandThreads threads(bands);
        ASSERT_EQ(threads.Bands(), bands);
        std::vector<std::uint32_t> cells(bands, 0);  // plain memory: the run's start and end must order it
        for (std::uint32_t run = 1; run <= 300; ++run) {
            const std::uint32_t given = run * 3;
            threads.Run(
                [&cells, given](std::uint32_t band) {
                    cells[band] += given;  // each band its own cell
                },
                run % 2 == 0);
            for (std::uint32_t band = 0; band < bands; ++band) {
                ASSERT_EQ(cells[band], 3 * run * (run + 1) / 2) << bands << " bands, band " << band << ", run " << run;
            }
        }
        EXPECT_GE(threads.SpentSoFar().all, threads.SpentSoFar().slowest);
    }
}

}  // namespace rasteriser_bands_test
