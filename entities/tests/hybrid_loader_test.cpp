// The "Entity" loader: assets from our writer and by hand, every kind of bad input, live-edit paths.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/tests/probe_types.h"
#include "foundation/hash/elf_hash.h"
#include "tools/formats/byte_put.h"
#include "tools/formats/entity_writer.h"

namespace {

// The order of the attributes matters to the bad-input test, which patches the written asset at
// fixed offsets counted from Speed, Label and Targets. The plug-in blocks are out of order on
// purpose: each finds its plug-in by type and index, not by its position. The unknown attribute,
// the unknown plug-in and index 2 must be passed over without refusing the asset.
constexpr const char* kCrate = R"(
entity crate
class HybridProbe
position 1 2 3
ref door
ref lamp
attr Speed u32 9
attr Label string wooden
attr Targets refs 0 2
attr Tint id 0x01020304 5 6 7
attr Unknown u32 1
plugin PluginProbeA 1
attr Value u32 21
attr Label string second
plugin PluginProbeA 2     # the class has only two: ignored
attr Value u32 99
plugin PluginProbeB 0
attr Value u32 5
plugin NoSuchPlugin 0
attr Value u32 77
plugin PluginProbeA 0
attr Value u32 11
)";

// Does no range check: at + 3 has to lie inside the bytes.
std::uint32_t Be32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// The loader keeps a reference table for each asset, looked up by the address of the asset's
// bytes, and hybrids point into those bytes. The fixture therefore owns every loaded copy until
// TearDown has deleted its hybrid and references.
class HybridLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
        HybridRef::ClearPending();
        probe::gLog.clear();
        Tools::EntitySource source;
        std::string error;
        ASSERT_TRUE(Tools::ParseEntitySource(kCrate, source, error)) << error;
        mCrate = Tools::WriteEntityAsset(source);
    }
    void TearDown() override {
        // Runs before the bytes are freed, and releases the references of assets whose class was
        // unknown too. The result is ignored because a test may have deleted its asset already.
        // DestroyAll then removes what is left.
        for (Loaded& asset : mLoaded) {
            cVoskFileIdentifier id;
            id.SetFileName(asset.name.c_str(), "Entity");
            (void)HybridLoader_HybridDelete(asset.bytes.data(), static_cast<std::uint32_t>(asset.bytes.size()), &id);
        }
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
    }

    // Loads a copy that lives until the test ends (the hybrid points into it); returns the copy.
    std::vector<std::uint8_t>& Load(const std::vector<std::uint8_t>& bytes, const char* name, int expected) {
        // A deque does not move its elements when it grows at the end, so references returned by
        // earlier calls and pointers into their bytes stay valid.
        Loaded& asset = mLoaded.emplace_back(Loaded{bytes, name});
        EXPECT_EQ(HybridLoader_HybridCreate(asset.bytes.data(), static_cast<std::uint32_t>(asset.bytes.size()), name),
                  expected)
            << name;
        return asset.bytes;
    }

    // Nothing of the entity model changed.
    void ExpectUntouched(const std::vector<std::uint8_t>& bytes) const {
        EXPECT_EQ(gHybridManager.ActiveHybrids(), nullptr);
        EXPECT_EQ(mArena.mUsed, 0u);
        // "door" is the crate's first reference, so a load given up halfway, after registering
        // references, would show here.
        EXPECT_EQ(HybridRef::PendingHead(ELFHASH::BuildHash("door")), nullptr);
        EXPECT_EQ(HybridLoader_References(bytes.data()), nullptr);
        EXPECT_TRUE(probe::gLog.empty());
    }

    probe::Heap mHeap;
    probe::Arena mArena;
    std::vector<std::uint8_t> mCrate;
    struct Loaded {
        std::vector<std::uint8_t> bytes;
        std::string name;
    };
    std::deque<Loaded> mLoaded;
};

TEST_F(HybridLoaderTest, WrittenAssetBuildsTheHybridWithItsAttributesAndReferences) {
    std::vector<std::uint8_t>& crateAsset = Load(mCrate, "crate.Entity", 1);
    Hybrid* hybrid = gHybridManager.GetpHybridFromEntityName("crate", 0);
    ASSERT_NE(hybrid, nullptr);
    auto* crate = static_cast<probe::cHybridProbe*>(hybrid);
    EXPECT_TRUE(hybrid->HasState(HybridState::kDeferredLoading));
    EXPECT_EQ(hybrid->mPosition.wa.x, 1.0f);
    EXPECT_EQ(hybrid->mPosition.wa.z, 3.0f);
    // The source gives a position and no rotation, so the axes come out as the identity.
    EXPECT_EQ(hybrid->mPosition.ya.y, 1.0f);
    EXPECT_EQ(crate->mSpeed, 9u);
    EXPECT_STREQ(crate->mpLabel, "wooden");
    EXPECT_EQ(crate->mTint[0], 0x01020304u);
    EXPECT_EQ(crate->mTint[3], 7u);
    // The block for index 0 is the last one in the source, yet it reaches the first plug-in.
    EXPECT_EQ(crate->mFirst.mValue, 11u);
    EXPECT_EQ(crate->mSecond.mValue, 21u);  // block index 1 reaches the second plug-in of its type
    EXPECT_STREQ(crate->mSecond.mpLabel, "second");
    EXPECT_EQ(crate->mOther.mValue, 5u);

    std::uint32_t count = 0;
    HybridRef* refs = HybridLoader_References(crateAsset.data(), &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(crate->mTargets.mCount, 2u);
    EXPECT_EQ(crate->mTargets.mpData, refs);  // the run addresses the live references by record position
    // No hybrid called "door" exists yet, so the reference waits. It is bound once the door has
    // been loaded and linked below.
    EXPECT_TRUE(refs[0].IsWaiting());
    EXPECT_EQ(refs[1].GetNameHash(), ELFHASH::BuildHash("lamp"));

    Tools::EntitySource door;
    door.name = "door";
    door.className = "HybridPlain";
    (void)Load(Tools::WriteEntityAsset(door), "door.Entity", 1);
    gHybridManager.LinkDeferredHybrids();
    EXPECT_EQ(refs[0].GetHybrid(), gHybridManager.GetpHybridFromEntityName("door", 0));

    cVoskFileIdentifier id;
    // The folder in front makes no difference: the hybrid is found by the file's own name.
    id.SetFileName("zone/crate.Entity", "Entity");
    const auto crateSize = static_cast<std::uint32_t>(crateAsset.size());
    EXPECT_EQ(HybridLoader_HybridDelete(crateAsset.data(), crateSize, &id), 1);
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityName("crate", 0), nullptr);
    EXPECT_EQ(HybridLoader_References(crateAsset.data()), nullptr);
    // "lamp" never appeared, so its reference was still waiting. Deleting the asset has to
    // withdraw it, or the list would point into a table that is gone.
    EXPECT_EQ(HybridRef::PendingHead(ELFHASH::BuildHash("lamp")), nullptr);
    EXPECT_EQ(HybridLoader_HybridDelete(crateAsset.data(), crateSize, &id), 0);  // gone: "not found"
}

// Assembled byte by byte: a stored attribute size larger than the table's copies only the table's size.
TEST_F(HybridLoaderTest, HandAssembledAssetReadsBigEndianFieldsAndStepsByTheStoredSize) {
    std::vector<std::uint8_t> bytes;
    const auto word = [&](std::uint32_t value) { Tools::AppendBe(bytes, value, 4); };
    word(0x66600001);
    word(2);     // fixups
    word(0xA0);  // fixup table
    word(0);     // references
    word(0);
    word(0);     // reserved
    word(0x90);  // entity name
    word(ELFHASH::BuildHash("HybridProbe"));
    // Elements 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix, and 12 is the x of its last
    // row. Its value has four different bytes, so any wrong byte order would show.
    for (std::uint32_t i = 0; i < 16; ++i) {
        word(i == 12 ? 0x01020304u : (i % 5 == 0 ? 0x3F800000u : 0u));  // identity, wa.x a byte pattern
    }
    word(2);  // attributes
    word(ELFHASH::BuildHash("Speed"));
    // Speed is a 4-byte attribute stored here with 8. The 0xEEEEEEEE must be stepped over, or the
    // hash of Label would be read from the wrong place.
    word(8);
    word(0x0A0B0C0D);
    word(0xEEEEEEEE);
    word(ELFHASH::BuildHash("Label"));
    word(4);
    word(0x98);
    word(0);  // plug-in blocks
    bytes.resize(0x90, 0);
    // The length is given because the string has zeros inside, which would otherwise end it after
    // "hand". The 12 bytes put "hand" at 0x90 and "tag" at 0x98, the two offsets stored above.
    for (const char c : std::string("hand\0\0\0\0tag\0", 12)) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    bytes.resize(0xA0, 0);
    // The fixups list where the pointer fields are, not what they point to: 0x18 is the entity
    // name field and 0x7C the value of Label, at 100 + 16 + 8 = 124.
    word(0x18);
    word(0x7C);
    ASSERT_EQ(bytes.size(), 0xA8u);

    (void)Load(bytes, "hand.Entity", 1);
    auto* hand = static_cast<probe::cHybridProbe*>(gHybridManager.GetpHybridFromEntityName("hand", 0));
    ASSERT_NE(hand, nullptr);
    std::uint32_t bits = 0;
    // Compared as raw bits, so the check does not depend on how the pattern reads as a float.
    std::memcpy(&bits, &hand->mPosition.wa.x, 4);
    EXPECT_EQ(bits, 0x01020304u);
    EXPECT_EQ(hand->mPosition.xa.x, 1.0f);
    EXPECT_EQ(hand->mSpeed, 0x0A0B0C0Du);
    EXPECT_STREQ(hand->mpLabel, "tag");
}

TEST_F(HybridLoaderTest, BadInputIsRefusedWithItsOffsetAndChangesNothing) {
    const std::uint32_t size = static_cast<std::uint32_t>(mCrate.size());
    const std::uint32_t fixups = Be32(mCrate, 8);
    // The attribute count is at 96, so the first attribute starts at 100. Speed and Label take 12
    // bytes each (hash, size, value), which puts the value of Targets at 100 + 24 + 8 = 132.
    const std::uint32_t firstAttribute = 100;
    // The unterminated-string case points the name at the last byte, which only works if that byte
    // is not a terminator.
    ASSERT_NE(mCrate.back(), 0);
    using Patch = std::function<void(std::vector<std::uint8_t>&)>;
    const auto set = [](std::size_t at, std::uint32_t value) {
        return Patch([at, value](std::vector<std::uint8_t>& bytes) { Tools::PatchBe(bytes, at, value, 4); });
    };
    // Each case changes a single word of a good asset. A fixup count of 0x40000000 times 4 bytes
    // is 2^32, which would wrap to 0 in 32 bits and seem to fit. Writing 24 over the second fixup
    // repeats the entity name's. Lowering the count by one leaves the last pointer field unlisted,
    // and a 3 in the run of Targets goes past its two references.
    struct Case {
        const char* what;
        Patch patch;
        const char* error;
    } const cases[] = {
        {"magic", set(0, 0x66600002), "wrong magic"},
        {"fixup table past the end", set(8, size - 2), "fixup table out of range"},
        {"fixup count past the end", set(4, 0x40000000), "fixup table out of range"},
        {"fixup out of range", set(fixups, size), "fixup out of range"},
        {"misaligned fixup", set(fixups, 26), "misaligned fixup"},
        {"repeated fixup", set(fixups + 4, 24), "repeated fixup"},
        {"relocated offset out of range", set(24, size + 8), "relocated offset out of range"},
        {"unlisted pointer", set(4, Be32(mCrate, 4) - 1), "pointer field without a fixup"},
        {"reference count", set(12, 0x10000000), "reference table out of range"},
        {"reference table", set(16, size - 4), "reference table out of range"},
        {"attribute count", set(96, 0x01000000), "attribute count overruns"},
        {"attribute size", set(firstAttribute + 4, 0xFFFFFFF0), "truncated attribute value"},
        {"attribute shorter than its kind", set(firstAttribute + 4, 2), "shorter than its kind"},
        {"unterminated string", set(24, size - 1), "unterminated string"},  // the last byte is not 0
        {"reference run past the table", set(firstAttribute + 2 * 12 + 8, 3), "reference run outside"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the patches do not add up.
        std::vector<std::uint8_t> bytes = mCrate;
        c.patch(bytes);
        std::string error;
        EXPECT_EQ(HybridLoader_HybridCreate(bytes.data(), size, "fixture", &error), 0) << c.what;
        EXPECT_NE(error.find("Entity asset fixture refused at offset 0x"), std::string::npos)
            << c.what << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        ExpectUntouched(bytes);
    }
}

TEST_F(HybridLoaderTest, EveryTruncationIsRefused) {
    // Starts at 0, the empty asset, and stops one byte short of the whole. Each prefix gets a
    // vector of its own, so there is no rest of the asset behind the cut that a read too far could
    // find.
    for (std::size_t length = 0; length < mCrate.size(); ++length) {
        std::vector<std::uint8_t> prefix(mCrate.begin(), mCrate.begin() + static_cast<std::ptrdiff_t>(length));
        std::string error;
        EXPECT_EQ(HybridLoader_HybridCreate(prefix.data(), static_cast<std::uint32_t>(length), "cut", &error), 0)
            << length;
        EXPECT_FALSE(error.empty()) << length;
        ExpectUntouched(prefix);
    }
}

TEST_F(HybridLoaderTest, AnUnknownClassCreatesNothingButKeepsItsReferences) {
    Tools::EntitySource source;
    source.name = "ghost";
    source.className = "HybridNobody";
    source.references = {"door"};
    // The references are registered even though no hybrid results, so the asset still has to be
    // deleted. That call returns 0, as there is no hybrid to remove, but withdraws the waiting
    // reference.
    std::vector<std::uint8_t>& bytes = Load(Tools::WriteEntityAsset(source), "ghost.Entity", 0);
    EXPECT_EQ(gHybridManager.ActiveHybrids(), nullptr);
    EXPECT_NE(HybridRef::PendingHead(ELFHASH::BuildHash("door")), nullptr);

    cVoskFileIdentifier id;
    id.SetFileName("ghost.Entity", "Entity");
    EXPECT_EQ(HybridLoader_HybridDelete(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &id), 0);
    EXPECT_EQ(HybridRef::PendingHead(ELFHASH::BuildHash("door")), nullptr);
}

TEST_F(HybridLoaderTest, TokeniserCutsLongPathsWithoutOverrunning) {
    HybridAttTokeniser tokens;
    // Two dots in a row give an empty part that counts, so there are 4 parts and "Hidden" keeps
    // its place.
    tokens.Build("0.HybridModel..Hidden");
    EXPECT_EQ(tokens.mStringCount, 4u);
    EXPECT_STREQ(tokens.mpStrings[2], "");
    EXPECT_EQ(tokens.mHashes[1], ELFHASH::BuildHash("HybridModel"));

    std::string many;
    for (int i = 0; i < 20; ++i) {
        many += std::to_string(i) + ".";
    }
    tokens.Build(many.c_str());
    // Of the 20 parts the first 16 are kept, and the last of them is "15", not the rest of the
    // path run together.
    EXPECT_EQ(tokens.mStringCount, 16u);
    EXPECT_STREQ(tokens.mpStrings[15], "15");

    const std::string longPath = std::string(600, 'x') + ".y";
    tokens.Build(longPath.c_str());
    // The path is cut at 511 characters before it is split, so the dot at position 601 is lost and
    // one part remains.
    EXPECT_EQ(tokens.mStringCount, 1u);
    EXPECT_EQ(std::strlen(tokens.mpStrings[0]), 511u);

    // Here the dot is the last character to survive the cut. With nothing after it, it starts no
    // second part.
    const std::string edge = std::string(510, 'x') + ".y";  // the dot is the 511th character
    tokens.Build(edge.c_str());
    EXPECT_EQ(tokens.mStringCount, 1u);
    tokens.Build(nullptr);
    EXPECT_EQ(tokens.mStringCount, 0u);
}

TEST_F(HybridLoaderTest, TweakPathsReachTheHybridOrTheIndexedPlugin) {
    (void)Load(mCrate, "crate.Entity", 1);
    const std::uint32_t value = 5;
    probe::gLog.clear();
    // A path is the plug-in index, the hybrid type, the type that owns the attribute, and the
    // attribute. The result says whether the type's table was found, not whether the attribute
    // was, hence the 1 for NoSuchAttribute. Index 2 fails because the probe has two A plug-ins,
    // and so does a path of three parts.
    struct Case {
        const char* path;
        int result;
        const char* logged;
    } const cases[] = {
        {"1.HybridProbe.PluginProbeA.Value", 1, "A.Tweak0=5"},
        {"0.HybridProbe.PluginProbeB.Label", 1, "B.Tweak1=5"},
        {"0.HybridProbe.HybridProbe.Speed", 1, "Hybrid.Tweak0=5"},
        {"0.HybridProbe.HybridProbe.NoSuchAttribute", 1, nullptr},  // table found, name not
        {"2.HybridProbe.PluginProbeA.Value", 0, nullptr},
        {"0.HybridProbe.NoSuchPlugin.Value", 0, nullptr},
        {"0.NoSuchType.NoSuchType.Value", 0, nullptr},
        {"0.HybridProbe.PluginProbeA", 0, nullptr},
    };
    for (const Case& c : cases) {
        probe::gLog.clear();
        EXPECT_EQ(HybridLoader_HybridTweak("crate", c.path, &value), c.result) << c.path;
        if (c.logged != nullptr) {
            EXPECT_EQ(probe::gLog, std::vector<std::string>{c.logged}) << c.path;
        } else {
            EXPECT_TRUE(probe::gLog.empty()) << c.path;
        }
    }
    EXPECT_EQ(HybridLoader_HybridTweak("nobody", "0.HybridProbe.HybridProbe.Speed", &value), 0);
    probe::gLog.clear();
    EXPECT_EQ(HybridLoader_HybridMoveTweak(gHybridManager.GetpHybridFromEntityName("crate", 0)), 1);
    // One entry for each of the probe's three plug-ins.
    EXPECT_EQ(probe::gLog.size(), 3u);
    EXPECT_EQ(HybridLoader_HybridMoveTweak(nullptr), 0);
}

}  // namespace

namespace {

// A class whose plug-in type is not registered gets that plug-in's seed at the least size; an attribute of
// the plug-in then has no room in it and is skipped, instead of running into the next seed's header.
TEST_F(HybridLoaderTest, APluginAttributeWithoutRoomInItsSeedIsSkipped) {
    HybridInfo* info = gHybridManager.GetpHybridInfoByNameHash(ELFHASH::BuildHash("HybridProbe"));
    ASSERT_NE(info, nullptr);
    // The offset table belongs to the registered type, not to this test, so the original bits are
    // kept to be put back after the load.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> saved;  // entry, plug-in type bits
    for (std::uint32_t i = 0; i < info->mPlugInCount; ++i) {
        HybridPluginOffset& entry = info->mpOffsets[i];
        if (entry.Enum() == probe::kProbeAEnum) {
            saved.emplace_back(i, entry.mBits);
            entry.SetPluginType(0x7FFF, entry.PluginHasSimUpdate());  // no such plug-in type
        }
    }
    // Without an altered entry the rest would pass without testing anything.
    ASSERT_FALSE(saved.empty());
    Tools::EntitySource source;
    std::string error;
    ASSERT_TRUE(Tools::ParseEntitySource(R"(
entity roomless
class HybridProbe
plugin PluginProbeA 0
attr Value u32 21
attr Label string long-enough-to-matter
plugin PluginProbeB 0
attr Value u32 5
)",
                                         source, error))
        << error;
    (void)Load(Tools::WriteEntityAsset(source), "roomless.Entity", 1);
    // Put back before the next assertion, which could leave the test early, and before TearDown
    // destroys the hybrid through this table.
    for (const auto& [index, bits] : saved) {
        info->mpOffsets[index].mBits = bits;
    }
    Hybrid* hybrid = gHybridManager.GetpHybridFromEntityName("roomless", 0);
    ASSERT_NE(hybrid, nullptr);
    // The seeds run A, B, A, so B's seed directly follows the undersized first one. Its 5 would be
    // damaged if the value or label of A had been written past the end.
    EXPECT_EQ(static_cast<const probe::cHybridProbe*>(hybrid)->mOther.mValue, 5u) << "the seeds after it are intact";
}

}  // namespace
