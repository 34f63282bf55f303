// Hybrids, the type registry and the manager, over the probe types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "entities/entity_services.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_name_index.h"
#include "entities/tests/probe_types.h"
#include "foundation/hash/elf_hash.h"

namespace {

using probe::gLog;

// The manager is a global, so each test starts it afresh with the fixture's own heap and arena.
// TearDown destroys the hybrids while that memory still exists and then detaches the arena, which
// would otherwise be left dangling when the fixture goes.
class HybridCoreTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
        // Waiting references are kept outside the fixture, so those an earlier test left
        // unresolved would otherwise still be there.
        HybridRef::ClearPending();
        gLog.clear();
    }
    void TearDown() override {
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
    }

    // Builds the seed chain in the one shared buffer, so each call overwrites the seed of the call
    // before. Returns null when the type is unknown or when the manager refuses the hybrid, as
    // with a full arena. The seed holds the name as a pointer, which has to be valid during the
    // call.
    Hybrid* Make(const char* name, std::uint32_t flags = 0, const char* type = "HybridProbe") {
        HybridSeed* seed = mSeed.Seed();
        if (CreateHybridSeed(ELFHASH::BuildHash(type), seed, sizeof mSeed.bytes) == nullptr) {
            return nullptr;
        }
        seed->mpEntityName = name;
        seed->mFlags = flags;
        return gHybridManager.HybridCreate(seed);
    }
    // An unchecked cast: pass only hybrids made as HybridProbe, not HybridPlain.
    static probe::cHybridProbe* AsProbe(Hybrid* hybrid) { return static_cast<probe::cHybridProbe*>(hybrid); }
    static bool OnList(const Hybrid* head, const Hybrid* hybrid) {
        for (; head != nullptr; head = head->mpNext) {
            if (head == hybrid) {
                return true;
            }
        }
        return false;
    }

    probe::Heap mHeap;
    probe::Arena mArena;
    probe::SeedBuffer mSeed;
};

// mpFirstPluginOffset maps a plug-in enumeration value to the index of its first entry in
// mpOffsets, with 0xFF for none. The probe holds A, B, A, so A maps to 0, B to 1, and the second A
// is reached only through entry 2.
TEST_F(HybridCoreTest, StartUpFillsTheOffsetTablesFromTheEmbeddedPlugins) {
    const HybridInfo* info = gHybridManager.GetpHybridInfo("hybridprobe");  // names fold case
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mPlugInCount, 3u);
    EXPECT_EQ(info->mpFirstPluginOffset[probe::kProbeAEnum], 0);
    EXPECT_EQ(info->mpFirstPluginOffset[probe::kProbeBEnum], 1);
    EXPECT_EQ(info->mpFirstPluginOffset[3], 0xFF);
    EXPECT_EQ(info->mpOffsets[0].PluginTypeID(), probe::PluginProbeA::mBaseID);
    EXPECT_TRUE(info->mpOffsets[0].PluginHasSimUpdate());
    EXPECT_EQ(info->mpOffsets[1].PluginTypeID(), probe::PluginProbeB::mBaseID);
    EXPECT_FALSE(info->mpOffsets[1].PluginHasSimUpdate());
    EXPECT_EQ(info->mpOffsets[2].Enum(), probe::kProbeAEnum);
    EXPECT_EQ(gHybridManager.GetpHybridInfo("HybridPlain")->mfSeedInit, &HybridSeed_Init);
    EXPECT_EQ(gHybridManager.GetHybridID("HYBRIDPLAIN"), probe::cHybridPlain::mBaseID);
    // 0 is the answer for an unknown name, while the type count, used below, is the first ID past
    // the end.
    EXPECT_EQ(gHybridManager.GetHybridID("NoSuchType"), 0u);
    EXPECT_EQ(gHybridManager.GetPluginEnum("PluginProbeB"), probe::kProbeBEnum);
    EXPECT_EQ(gHybridManager.GetpPluginInfo(nullptr), nullptr);
    EXPECT_STREQ(gHybridManager.GetpHybridName(probe::cHybridProbe::mBaseID), "HybridProbe");
    EXPECT_EQ(gHybridManager.GetpHybridName(gHybridManager.HybridTypeCount()), nullptr);
}

TEST_F(HybridCoreTest, AttributeTablesCopyTheFirstMatchAndIgnoreTheUnknown) {
    const HybridAttributeTable* table = gHybridManager.GetpHybridInfo("HybridProbe")->mpAttributeTable;
    EXPECT_EQ(table->mEntryCount, 6u);
    probe::SeedHybridProbe seed{};
    const std::uint32_t value = 42;
    // The hash folds case, so "SPEED" finds the entry "Speed". Of two entries with the same hash
    // the first takes the value, and the second one's field stays 0.
    table->BuildAttribute(ELFHASH::BuildHash("SPEED"), &value, &seed);
    EXPECT_EQ(seed.mSpeed, 42u);
    EXPECT_EQ(seed.mTint[0], 0u);  // "speed" shares the hash but comes second
    // The copy is the yardstick for the next three calls: an unknown name, a null value and a null
    // seed must each leave the seed byte for byte as it was.
    const probe::SeedHybridProbe before = seed;
    table->BuildAttribute(ELFHASH::BuildHash("Nope"), &value, &seed);
    table->BuildAttribute(ELFHASH::BuildHash("Speed"), nullptr, &seed);
    table->BuildAttribute(ELFHASH::BuildHash("Speed"), &value, nullptr);
    EXPECT_EQ(std::memcmp(&before, &seed, sizeof seed), 0);

    Hybrid* hybrid = Make("probe");
    table->TweakHybridAttribute("Nope", &value, hybrid);
    // Making the hybrid has already logged its plug-ins' Init calls, so the log need not be empty.
    // rfind with position 0 tests for a prefix.
    EXPECT_TRUE(gLog.empty() || gLog.back().rfind("Hybrid.Tweak", 0) != 0);
    table->TweakHybridAttribute("Speed", &value, hybrid);
    EXPECT_EQ(gLog.back(), "Hybrid.Tweak0=42");
}

// Entries made without the builders carry no hash: the table works theirs out.
TEST(HybridAttributeTable, HashesTheNamesOfEntriesMadeWithoutTheBuilders) {
    // The array is not const because the table's constructor writes the missing hash into it. The
    // third field is the offset that the last expectation reads back, and the end marker is not
    // counted, which leaves 2 entries.
    HybridAttributeEntry entries[] = {{4, 0, 8, 0, "Made By Hand", 0}, AttrU32(1, "Built", 12), AttrEnd()};
    const HybridAttributeTable table(entries);
    EXPECT_EQ(table.mEntryCount, 2u);
    EXPECT_EQ(entries[0].mNameHash, ELFHASH::BuildHash("Made By Hand"));
    EXPECT_EQ(entries[1].mNameHash, ELFHASH::BuildHash("Built"));
    ASSERT_NE(table.Find(ELFHASH::BuildHash("MADE BY HAND")), nullptr);
    EXPECT_EQ(table.Find(ELFHASH::BuildHash("Made By Hand"))->mOffset, 8u);
}

TEST_F(HybridCoreTest, SeedChainsNumberRepeatedPluginsAndRunEachInitialiser) {
    HybridSeed* seed = mSeed.Seed();
    ASSERT_NE(CreateHybridSeed(ELFHASH::BuildHash("HybridProbe"), seed, sizeof mSeed.bytes), nullptr);
    EXPECT_EQ(seed->mType, kHybridSeedHybrid);
    EXPECT_EQ(seed->mID, probe::cHybridProbe::mBaseID);
    EXPECT_EQ(seed->mSize % 16, 0u);
    EXPECT_EQ(static_cast<probe::SeedHybridProbe*>(seed)->mSpeed, 3u);
    EXPECT_EQ(seed->mPosition.xa.x, 1.0f);
    std::string chain;
    // The plug-in seeds follow the hybrid's own seed and are walked with Next up to the end
    // marker. mIndex counts within one plug-in type, so the second A (ID 7) has index 1 although
    // it is third in the chain. The initialiser of A sets 7, which shows that it ran for both.
    for (const HybridSeedHeader* header = seed->Next(); header->mType != kHybridSeedEnd; header = header->Next()) {
        chain += std::to_string(header->mID) + ":" + std::to_string(header->mIndex) + " ";
        EXPECT_EQ(static_cast<const probe::SeedProbe*>(header)->mValue, header->mID == probe::kProbeAEnum ? 7u : 0u);
    }
    EXPECT_EQ(chain, "7:0 11:0 7:1 ");
    EXPECT_EQ(FindSeed(seed, ELFHASH::BuildHash("PluginProbeA"), 1)->mIndex, 1u);
    // The class has two A plug-ins, with indices 0 and 1, so index 2 is the first that does not
    // exist.
    EXPECT_EQ(FindSeed(seed, ELFHASH::BuildHash("PluginProbeA"), 2), nullptr);
    EXPECT_EQ(CreateHybridSeed(ELFHASH::BuildHash("NoSuchType"), seed, sizeof mSeed.bytes), nullptr);
    EXPECT_EQ(CreateHybridSeed(ELFHASH::BuildHash("HybridProbe"), seed, 64), nullptr);  // does not fit
}

TEST_F(HybridCoreTest, CreationDefersLinksAndInitialisesEveryPluginSeed) {
    Hybrid* hybrid = Make("alpha");
    ASSERT_NE(hybrid, nullptr);
    EXPECT_TRUE(hybrid->HasState(HybridState::kDeferredLoading));
    // The hybrid takes its buffer number from the arena it was made in; the sleep test below
    // changes mArena.mBuffer to tell hybrids apart.
    EXPECT_EQ(hybrid->mbufferId, 5);
    EXPECT_EQ(hybrid->mCellID, -1);
    EXPECT_EQ(hybrid->mEntityNameHash, ELFHASH::BuildHash("alpha"));
    EXPECT_EQ(gHybridManager.ActiveHybrids(), hybrid);
    // The arena pays for the hybrid alone, rounded up to a multiple of 16, with its plug-ins
    // embedded in it.
    EXPECT_EQ(mArena.mUsed, RoundUp16(sizeof(probe::cHybridProbe)));
    EXPECT_EQ(gLog, (std::vector<std::string>{"A.Init0", "B.Init0", "A.Init1"}));
    EXPECT_EQ(AsProbe(hybrid)->mFirst.mpHybrid, hybrid);
    EXPECT_EQ(AsProbe(hybrid)->mSecond.mpHybrid, hybrid);

    Hybrid* unnamed = Make(nullptr);
    EXPECT_EQ(unnamed->mpEntityName, nullptr);
    EXPECT_EQ(unnamed->mEntityNameHash, 0u);
    // A hybrid without a name is filed under hash 0 and can be found there.
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityNameHash(0), unnamed);

    HybridSeed bad{};
    bad.mID = gHybridManager.HybridTypeCount();
    EXPECT_EQ(gHybridManager.HybridCreate(&bad), nullptr);
}

TEST_F(HybridCoreTest, AFullArenaRefusesTheHybridAndLinksNothing) {
    // Leaves the arena 16 bytes short of one hybrid. The refusal must come before linking and
    // before the first plug-in Init, hence the empty lists and the empty log.
    mArena.Reset(RoundUp16(sizeof(probe::cHybridProbe)) - 16);
    EXPECT_EQ(Make("big"), nullptr);
    EXPECT_EQ(gHybridManager.ActiveHybrids(), nullptr);
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityName("big", 0), nullptr);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(HybridCoreTest, PluginLookupsStopAtTheTableAndTheEnumerationRange) {
    Hybrid* hybrid = Make("p");
    auto* probe = AsProbe(hybrid);
    Hybrid* plain = Make("q", 0, "HybridPlain");
    // The value 3 lies inside the table but no plug-in of the probe uses it, while 119 and 0xFFFF
    // lie outside the range. Index 0 must give the same answer through GetpPlugin as through
    // GetpPluginIndexed, so those rows are checked both ways.
    struct Case {
        Hybrid* hybrid;
        std::uint32_t value;
        std::uint32_t n;
        const HybridPlugin* expected;
    } const cases[] = {
        {hybrid, probe::kProbeAEnum, 0, &probe->mFirst},
        {hybrid, probe::kProbeAEnum, 1, &probe->mSecond},
        {hybrid, probe::kProbeAEnum, 2, nullptr},
        {hybrid, probe::kProbeBEnum, 0, &probe->mOther},
        {hybrid, probe::kProbeBEnum, 1, nullptr},
        {hybrid, 3, 0, nullptr},
        {hybrid, 119, 0, nullptr},
        {hybrid, 0xFFFF, 0, nullptr},
        {plain, probe::kProbeAEnum, 0, nullptr},
        {nullptr, probe::kProbeAEnum, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gHybridManager.GetpPluginIndexed(c.hybrid, c.value, c.n), c.expected) << c.value << "/" << c.n;
        if (c.n == 0) {
            EXPECT_EQ(gHybridManager.GetpPlugin(c.hybrid, c.value), c.expected) << c.value;
        }
    }
    const std::uint32_t typeID = hybrid->mTypeID;
    hybrid->mTypeID = 0xFFFF;  // a type outside the table has no plug-ins
    EXPECT_EQ(gHybridManager.GetpPlugin(hybrid, probe::kProbeAEnum), nullptr);
    // Put back because TearDown still has to destroy this hybrid by its type.
    hybrid->mTypeID = typeID;
}

TEST_F(HybridCoreTest, NameLookupsAreExactAndFindTheNewest) {
    Hybrid* older = Make("Door");
    Hybrid* newer = Make("Door");
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityName("Door", 0), newer);
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityName("Door", ELFHASH::BuildHash("Door")), newer);
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityName("door", 0), nullptr);  // same hash, other case
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityName("", 0), nullptr);
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityName(nullptr, 0), nullptr);
    // The first word of the GUID is the name's hash, so this finds the same hybrid as the lookup
    // by name.
    const std::uint32_t guid[4] = {ELFHASH::BuildHash("Door"), 0, 0, 0};
    EXPECT_EQ(gHybridManager.GetpHybridFromGUID(guid), newer);
    gHybridManager.HybridDestroy(newer);
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityName("Door", 0), older);
}

// Lookups answer as the chains' walk does (the newest hybrid of a name or hash) through creation and
// destruction in mixed order, with names sharing hashes, and past the most hashes the manager indexes,
// where it walks the chains until few enough hybrids are left to index again.
TEST_F(HybridCoreTest, NameLookupsFindTheNewestThroughAnyOrderOfCreationAndDestruction) {
    // Two names share each hash, so this makes kMostHashes + 700 different hashes, 700 more than
    // the index holds.
    constexpr int kNames = 2 * static_cast<int>(HybridNameIndex::kMostHashes) + 1400;
    // Allows 1024 bytes per creation. The test creates 300, then kNames, then 500 hybrids, which
    // is kNames + 800 and stays below the kNames + 1000 provided for.
    mArena.Reset(static_cast<std::uint32_t>(kNames + 1000) * 1024u);  // an arena never takes memory back
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i) {
        // Names 6 and 7 become "Crate_3" and "crate_3": equal by hash but not by text, so a lookup
        // by hash and one by name can rightly give different hybrids.
        names.push_back((i % 2 == 0 ? "Crate_" : "crate_") + std::to_string(i / 2));  // pairs of one hash
    }
    struct Made {
        Hybrid* hybrid;
        std::size_t name;
        std::size_t made;  // the order of creation
    };
    std::vector<Made> live;
    std::size_t made = 0;
    // The list of names is complete before the first call, so the pointers from c_str stay valid
    // to the end of the test. A failed ASSERT_NE leaves only the lambda, not the test.
    auto add = [&](std::size_t name) {
        Hybrid* hybrid = Make(names[name].c_str());
        ASSERT_NE(hybrid, nullptr);
        live.push_back({hybrid, name, made++});
    };
    // The model the manager is compared with: a plain scan for the highest creation number. The
    // position in live says nothing about age, since the removal below moves the last entry into
    // the gap.
    auto newest = [&](auto matches) -> Hybrid* {
        const Made* found = nullptr;
        for (const Made& m : live) {
            if (matches(m) && (found == nullptr || m.made > found->made)) {
                found = &m;
            }
        }
        return found != nullptr ? found->hybrid : nullptr;
    };
    auto check = [&](const char* when) {
        // Each answer of the model scans all live hybrids, so only every 397th name is tried. The
        // step is odd, which makes the sample alternate between the two spellings.
        for (std::size_t n = 0; n < names.size(); n += 397) {
            const std::uint32_t hash = ELFHASH::BuildHash(names[n].c_str());
            ASSERT_EQ(gHybridManager.GetpHybridFromEntityName(names[n].c_str(), 0),
                      newest([n](const Made& m) { return m.name == n; }))
                << when << " " << names[n];
            ASSERT_EQ(gHybridManager.GetpHybridFromEntityNameHash(hash),
                      newest([hash](const Made& m) { return m.hybrid->mEntityNameHash == hash; }))
                << when << " " << names[n];
        }
    };
    // A fixed start value makes every run destroy in the same order. The low 8 bits are dropped
    // because in a generator of this kind they repeat after a short cycle.
    std::uint32_t random = 12345;
    auto next = [&random](std::size_t below) {
        random = random * 1103515245u + 12345u;
        return static_cast<std::size_t>(random >> 8) % below;
    };
    // A few names twice, then all of them: more hashes than the index holds.
    for (std::size_t n = 0; n < 300; ++n) {
        add(n);
    }
    check("below the index's limit");
    for (std::size_t n = 0; n < names.size(); ++n) {
        add(n);
    }
    check("past the index's limit");
    // Destroyed in a shuffled order down to a tenth, checked on the way.
    while (live.size() > names.size() / 10) {
        const std::size_t at = next(live.size());
        gHybridManager.HybridDestroy(live[at].hybrid);
        live[at] = live.back();
        live.pop_back();
        if (live.size() % 5000 == 0) {
            check("destroying");
        }
    }
    check("a tenth left");
    for (std::size_t n = 0; n < 500; ++n) {
        add(n);
    }
    check("made again");
}

TEST_F(HybridCoreTest, LinkingSwitchesStartOffHybridsOffOnce) {
    Hybrid* plain = Make("plain");
    Hybrid* startOff = Make("startoff", HybridFlags::kStartOff);
    // Carries the off flag from the start, so linking has nothing to switch and the hybrid stays
    // on the active list.
    Hybrid* alreadyOff = Make("off", HybridFlags::kStartOff | HybridFlags::kOff);
    EXPECT_TRUE(OnList(gHybridManager.ActiveHybrids(), startOff));
    gLog.clear();
    gHybridManager.LinkDeferredHybrids();

    EXPECT_FALSE(plain->IsOff());
    EXPECT_TRUE(OnList(gHybridManager.ActiveHybrids(), plain));
    EXPECT_TRUE(startOff->IsOff());
    EXPECT_TRUE(OnList(gHybridManager.InactiveHybrids(), startOff));
    EXPECT_TRUE(OnList(gHybridManager.ActiveHybrids(), alreadyOff));  // left alone
    for (const Hybrid* hybrid : {plain, startOff, alreadyOff}) {
        EXPECT_FALSE(hybrid->HasState(HybridState::kDeferredLoading));
    }
    // Three PreUpdate passes over the two A plug-ins, one switch-off over all three plug-ins.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "A.PreUpdate"), 6);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "B.PreUpdate"), 0);
    // The first entry is a PreUpdate, so the switch-off comes after the plug-ins have had theirs.
    EXPECT_EQ(gLog[0], "A.PreUpdate");
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "B.Off"), 1);

    gLog.clear();
    startOff->SetOff(1);  // already off: no call, no move
    plain->SetOff(0);     // already on
    EXPECT_TRUE(gLog.empty());
    startOff->SetOff(0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"A.On", "B.On", "A.On"}));
    // Switching on puts the hybrid at the head of the active list, not back in its old place.
    EXPECT_EQ(gHybridManager.ActiveHybrids(), startOff);
    plain->SetCulled(1);
    EXPECT_TRUE(OnList(gHybridManager.InactiveHybrids(), plain));
    // These three are the On calls from before: culling moves the hybrid between lists without
    // telling its plug-ins.
    EXPECT_EQ(gLog.size(), 3u);  // culling calls nothing
}

TEST_F(HybridCoreTest, UpdatesSkipDeferredAndSleepingHybridsAndSurviveSwitchingOff) {
    std::string updates;
    Hybrid* hybrids[5];
    const char* names[5] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) {
        hybrids[i] = Make(names[i]);
        // All five append their letter to one string, so it records the order of the updates as
        // well as who took part.
        AsProbe(hybrids[i])->mpUpdates = &updates;
    }
    gHybridManager.LinkDeferredHybrids();
    // Active list order is newest first: e d c b a.
    AsProbe(hybrids[4])->mSwitchOffInUpdate = true;      // e switches itself off
    AsProbe(hybrids[3])->mpSwitchOffOther = hybrids[2];  // d switches off c, the next in the walk
    hybrids[1]->SetState(HybridState::kAsleep, true);    // b sleeps
    Hybrid* deferred = Make("f");
    AsProbe(deferred)->mpUpdates = &updates;
    gLog.clear();
    // The walk has to survive losing both the hybrid being updated and the one after it. e runs
    // and leaves the list, d runs and removes c, b is asleep, a runs, and f is still deferred:
    // "eda". On the second pass e and c are off, which leaves "da".
    EXPECT_EQ(gHybridManager.SimUpdate(cTime(0)), eCALL_SUCCESS);
    EXPECT_EQ(updates, "eda");
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "B.SimUpdate"), 0);
    updates.clear();
    EXPECT_EQ(gHybridManager.SimUpdate(cTime(1)), eCALL_SUCCESS);
    EXPECT_EQ(updates, "da");

    // Waiting to be unloaded excludes a hybrid from updates just as waiting to be linked does, so
    // only d is left.
    hybrids[0]->SetState(HybridState::kDeferredUnloading, true);
    updates.clear();
    (void)gHybridManager.SimUpdate(cTime(2));
    EXPECT_EQ(updates, "d");
}

TEST_F(HybridCoreTest, SleepAndWakeFollowTheBufferAndSpareTheSleepless) {
    Hybrid* ours = Make("ours");
    Hybrid* sleepless = Make("sleepless");
    sleepless->SetState(HybridState::kDontSleep, true);
    mArena.mBuffer = 6;
    Hybrid* other = Make("other");
    // One hybrid goes to sleep: sleepless is exempt and other belongs to buffer 6.
    EXPECT_EQ(gHybridManager.Sleep_Hybrids(5), 1u);
    EXPECT_TRUE(ours->HasState(HybridState::kAsleep));
    EXPECT_FALSE(sleepless->HasState(HybridState::kAsleep));
    EXPECT_FALSE(other->HasState(HybridState::kAsleep));
    sleepless->SetState(HybridState::kAsleep, true);
    // The result is no count of hybrids woken: ours wakes in this very call and it is still 0.
    EXPECT_EQ(gHybridManager.Wake_Hybrids(5), 0u);
    EXPECT_FALSE(ours->HasState(HybridState::kAsleep));
    EXPECT_TRUE(sleepless->HasState(HybridState::kAsleep));  // wake does not touch it either
}

TEST_F(HybridCoreTest, SaveRecordRoundTripsWithPluginData) {
    Hybrid* hybrid = Make("saved", 0x2004);
    hybrid->mPosition.wa = cVector(1.0f, 2.0f, 3.0f, 1.0f);
    AsProbe(hybrid)->mFirst.mValue = 11;
    AsProbe(hybrid)->mOther.mValue = 22;
    AsProbe(hybrid)->mSecond.mValue = 33;
    std::uint8_t buffer[128];
    // The fill pattern shows what Save touches: a buffer of 79 bytes must stay as it was, and
    // bytes 68 to 79 of a full record must really be written as 0.
    std::memset(buffer, 0xAB, sizeof buffer);
    EXPECT_EQ(hybrid->Save(buffer, 79), 0u);
    EXPECT_EQ(buffer[0], 0xAB);
    // The fixed part takes 80 bytes and each of the three probe plug-ins adds 4, which makes 92.
    // This is why 79 bytes hold nothing at all, and why 84 bytes, at the end of the test, hold the
    // fixed part and the first plug-in.
    ASSERT_EQ(hybrid->Save(buffer, sizeof buffer), 80u + 12u);
    for (int i = 68; i < 80; ++i) {
        EXPECT_EQ(buffer[i], 0) << i;
    }
    Hybrid* copy = Make("copy");
    EXPECT_EQ(copy->Load(buffer), 92u);
    EXPECT_EQ(copy->mFlags, 0x2004u);
    EXPECT_EQ(copy->mPosition.wa.y, 2.0f);
    EXPECT_EQ(AsProbe(copy)->mOther.mValue, 22u);
    EXPECT_EQ(AsProbe(copy)->mSecond.mValue, 33u);
    EXPECT_EQ(hybrid->Save(buffer, 84), 84u);  // plug-ins that cannot fit write nothing
}

TEST_F(HybridCoreTest, DestructionDeinitsEveryPluginAndLeavesTheTables) {
    Hybrid* hybrid = Make("gone");
    HybridRef ref;
    ref.Register(hybrid);
    gLog.clear();
    gHybridManager.HybridDestroy(hybrid);
    EXPECT_EQ(gLog, (std::vector<std::string>{"A.DeInit", "B.DeInit", "A.DeInit"}));
    EXPECT_EQ(gHybridManager.ActiveHybrids(), nullptr);
    EXPECT_EQ(gHybridManager.GetpHybridFromEntityNameHash(ELFHASH::BuildHash("gone")), nullptr);
    // A reference outlives its hybrid: it loses the binding but keeps the name hash.
    EXPECT_FALSE(ref.IsBound());
    EXPECT_EQ(ref.GetNameHash(), ELFHASH::BuildHash("gone"));
    gHybridManager.HybridDestroy(nullptr);
}

TEST_F(HybridCoreTest, StatsCountLiveHybridsAndTheirPlugins) {
    (void)Make("one");
    (void)Make("two");
    std::string text;
    gHybridManager.StatsShow([&](const char* line) { text += line; });
    const auto size = std::to_string(sizeof(probe::cHybridProbe));
    // The fields are name, size of one, number alive and total bytes, separated by tabs. Two
    // probes with two A plug-ins each make the 4 expected in the plug-in line below.
    EXPECT_NE(text.find("HybridProbe\t" + size + "\t2\t" + std::to_string(2 * sizeof(probe::cHybridProbe))),
              std::string::npos);
    EXPECT_NE(text.find("Total Hybrids = 2\n"), std::string::npos);
    EXPECT_NE(text.find("PluginProbeA\t" + std::to_string(sizeof(probe::PluginProbeA)) + "\t4\t"), std::string::npos);
    gHybridManager.StatsShow(nullptr);
}

}  // namespace

namespace {

TEST_F(HybridCoreTest, SwitchingOffATypeSparesTheKeptAndTheDeferredHybrids) {
    Hybrid* first = Make("first");
    Hybrid* kept = Make("Vantor_MrVant");
    Hybrid* second = Make("second");
    Hybrid* third = Make("third");
    gHybridManager.LinkDeferredHybrids();
    // Made after the linking call, so it is still deferred and must be passed over although its
    // type matches.
    Hybrid* late = Make("late");  // not linked yet
    iEntityServices* entities = Service<iEntityServices>::Get();
    ASSERT_NE(entities, nullptr);
    entities->SwitchOffActiveHybridsOfType(0, 0);  // names no type
    EXPECT_FALSE(first->IsOff());
    // The second argument is the name hash of the one hybrid to leave on.
    entities->SwitchOffActiveHybridsOfType(first->mTypeID, ELFHASH::BuildHash("Vantor_MrVant"));
    // Neighbours on the list go off one after the other: the walk survives each move.
    for (const Hybrid* hybrid : {first, second, third}) {
        EXPECT_TRUE(hybrid->IsOff());
        EXPECT_TRUE(OnList(gHybridManager.InactiveHybrids(), hybrid));
    }
    EXPECT_FALSE(kept->IsOff());
    EXPECT_FALSE(late->IsOff());
    entities->SwitchOffActiveHybridsOfType(first->mTypeID + 1, 0);  // another type: nothing left to switch
    EXPECT_FALSE(kept->IsOff());
}

}  // namespace
