// The curve-carrying hybrids and the reading of curves from level data.
#include "entities/hybrids/hybrid_curves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrids/level_curve.h"
#include "entities/tests/test_arena.h"
#include "foundation/hash/elf_hash.h"

namespace {

// An asset image: a 16-byte header, then big-endian words.
class Asset {
public:
    // The zeroed header takes the first 16 bytes, so the first word put lands at offset 16 and no
    // data has offset 0.
    Asset() : mBytes(16, 0) {}
    std::uint32_t Put(std::uint32_t word) {
        const auto at = static_cast<std::uint32_t>(mBytes.size());
        // The highest byte goes first, so 0x01020304 is stored as 01 02 03 04 whatever the byte
        // order of the host.
        for (int shift = 24; shift >= 0; shift -= 8) {
            mBytes.push_back(static_cast<std::uint8_t>(word >> shift));
        }
        return at;
    }
    // A vector takes 16 bytes because w is stored as well, as zero. The returned offset is that of
    // x.
    std::uint32_t PutVector(float x, float y, float z) {
        const std::uint32_t at = PutFloat(x);
        PutFloat(y);
        PutFloat(z);
        PutFloat(0.0f);
        return at;
    }
    [[nodiscard]] HybridArrayRef Run(std::uint32_t offset, std::uint32_t count) const {
        // The run points into mBytes, and a later Put may reallocate it. Take a run only after the
        // last Put it has to survive. The base and size go along so that the reader can check
        // bounds.
        return {count, mBytes.data() + offset, mBytes.data(), static_cast<std::uint32_t>(mBytes.size())};
    }
    std::vector<std::uint8_t> mBytes;

private:
    std::uint32_t PutFloat(float value) {
        std::uint32_t word = 0;
        // Copies the bit pattern, so a float goes through the same big-endian path as an integer
        // word.
        std::memcpy(&word, &value, 4);
        return Put(word);
    }
};

TEST(LevelCurve, ReadsBigEndianVectorsAndRefusesRunsPastTheAsset) {
    Asset asset;
    const std::uint32_t first = asset.PutVector(1, 2, 3);
    asset.PutVector(4, 5, 6);
    const std::vector<cVector> curve = ReadLevelCurve(asset.Run(first, 2));
    ASSERT_EQ(curve.size(), 2u);
    EXPECT_EQ(curve[1].y, 5.0f);
    // The asset ends at byte 48. Three vectors from offset 16 would end at 64, and two vectors
    // from offset 20, tried below, would end at 52.
    EXPECT_TRUE(ReadLevelCurve(asset.Run(first, 3)).empty());            // one vector too many
    // 0x40000000 vectors of 16 bytes make 2^34 bytes, which is 0 in 32 bits, so a size check done
    // in 32 bits would let this count through.
    EXPECT_TRUE(ReadLevelCurve(asset.Run(first, 0x40000000u)).empty());  // a count that overflows
    EXPECT_TRUE(ReadLevelCurve(asset.Run(first + 4, 2)).empty());
    EXPECT_TRUE(ReadLevelCurve(HybridArrayRef{2, nullptr}).empty());
    EXPECT_TRUE(ReadLevelCurve(HybridArrayRef{2, curve.data()}).empty());  // no asset to check against
}

TEST(LevelCurve, ListRecordsAreCheckedOneByOne) {
    Asset asset;
    const std::uint32_t vectors = asset.PutVector(0, 0, 0);
    for (int k = 1; k < 4; ++k) {
        asset.PutVector(0, static_cast<float>(k), 0);
    }
    // A record is a vector count followed by an offset from the start of the asset. The list
    // begins at byte 80, and its three records end the asset at byte 104.
    const std::uint32_t list = asset.Put(4);
    asset.Put(vectors);
    // Five vectors from offset 32 need 80 bytes and would end at 112, past the end at 104.
    asset.Put(5);  // overruns into the list
    asset.Put(vectors + 16);
    asset.Put(4);
    // In 32 bits this offset plus the 64 bytes of four vectors wraps round to 0x30, so the offset
    // has to be checked without overflow.
    asset.Put(0xFFFFFFF0u);  // outside the asset
    const auto curves = ReadLevelCurveList(asset.Run(list, 3));
    // A bad record keeps its place as an empty curve, so the indices of the other curves do not
    // shift.
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0].size(), 4u);
    EXPECT_TRUE(curves[1].empty());
    EXPECT_TRUE(curves[2].empty());
    // A fourth record would reach byte 112, so the list itself does not fit and is refused as a
    // whole.
    EXPECT_TRUE(ReadLevelCurveList(asset.Run(list, 4)).empty());
}

class HybridCurvesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
    }
    void TearDown() override {
        // The hybrids are destroyed while the arena is still set, and only then is it taken away.
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
    }
    template <class Seed>
    Hybrid* Make(const char* type, HybridArrayRef Seed::*field, const HybridArrayRef& run) {
        auto* seed = reinterpret_cast<Seed*>(mSeed);
        if (CreateHybridSeed(ELFHASH::BuildHash(type), seed, sizeof mSeed) == nullptr) {
            return nullptr;
        }
        // The run is assigned after CreateHybridSeed, so that filling in the seed cannot overwrite
        // it.
        seed->*field = run;
        return gHybridManager.HybridCreate(seed);
    }

    probe::Heap mHeap;
    probe::Arena mArena;
    alignas(16) std::uint8_t mSeed[1024];
};

TEST_F(HybridCurvesTest, BezierAndPathHybridsOwnTheirCurves) {
    Asset asset;
    const std::uint32_t vectors = asset.PutVector(0, 0, 0);
    for (int k = 1; k < 7; ++k) {
        asset.PutVector(0, static_cast<float>(k), 0);
    }
    auto* bezier = static_cast<cHybridBezier*>(
        Make<HybridBezierSeed>("HybridBezier", &HybridBezierSeed::m_Bezier, asset.Run(vectors, 7)));
    ASSERT_NE(bezier, nullptr);
    // Seven vectors make two segments, and so three anchors.
    EXPECT_EQ(bezier->m_Bezier.GetControlPointCount(), 3);
    // t = 0.75 over two segments is segment 1 at u = 0.5, halfway between y 3 and y 6.
    EXPECT_NEAR(bezier->Evaluate(0.75f).y, 4.5f, 1e-4f);
    EXPECT_NEAR(bezier->m_Bezier.GetLength(), 6.0f, 1e-4f);  // written into the hybrid's copy only

    const std::uint32_t list = asset.Put(7);
    asset.Put(vectors);
    // Two vectors lie well inside the asset, so the reader accepts them; it is the curve class
    // that treats fewer than two anchors as empty.
    asset.Put(2);  // under two anchors: an empty curve
    asset.Put(vectors);
    auto* path = static_cast<cHybridPath*>(
        Make<HybridPathSeed>("HybridPath", &HybridPathSeed::m_BezierList, asset.Run(list, 2)));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->m_BezierList.size(), 2u);
    EXPECT_NEAR(path->m_BezierList[0].Evaluate(1.0f).y, 6.0f, 1e-4f);
    EXPECT_TRUE(path->m_BezierList[1].IsEmpty());
    EXPECT_TRUE(path->m_FirstUpdate);
    // The flag is true from creation, and the first update clears it.
    path->SimUpdate(cTime());
    EXPECT_FALSE(path->m_FirstUpdate);
    std::uint32_t firstWord = 0;
    std::memcpy(&firstWord, asset.mBytes.data() + vectors + 12, 4);
    EXPECT_EQ(firstWord, 0u);
}

}  // namespace
