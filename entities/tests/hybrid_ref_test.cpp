// References: binding, parking, re-binding across destruction, and the subclasses' notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_reference/script_hybrid_ref.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/navigation_services.h"
#include "entities/tests/probe_types.h"
#include "foundation/hash/elf_hash.h"

namespace {

// Counts the notifications a reference delivers and, given a log, also writes down the bindings.
// Several references can share one log, which then shows the order between them. Destructions are
// only counted, not logged.
class CountingRef final : public HybridRef {
public:
    explicit CountingRef(std::vector<std::string>* log = nullptr, const char* name = "") : mLog(log), mName(name) {}
    void OnHybridCreate() override {
        ++mCreated;
        if (mLog != nullptr) {
            mLog->push_back(std::string(mName) + ".in");
        }
    }
    void OnHybridDestroy() override { ++mDestroyed; }
    // Borrowed, and null when only the counters matter. The log has to outlive the last binding of
    // the reference.
    std::vector<std::string>* mLog;
    const char* mName;
    int mCreated = 0;
    int mDestroyed = 0;
};

class HybridRefTest : public testing::Test {
protected:
    // The list of waiting references belongs to HybridRef itself, not to an object, so entries
    // left from an earlier test would carry over into this one without ClearPending.
    void SetUp() override {
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
        HybridRef::ClearPending();
    }
    // The manager is global while the arena is a member of the fixture. The hybrids are destroyed
    // first, with the arena still set, and only then is the manager's pointer to it dropped.
    // References local to a test body are already gone by now.
    void TearDown() override {
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
    }
    // Builds a hybrid of the given type through the fixture's single seed buffer, which each call
    // overwrites. The name is stored as a pointer, after the seed has been built. The new hybrid
    // stays deferred until LinkDeferredHybrids runs, which matters to references that were already
    // waiting for it.
    Hybrid* Make(const char* name, const char* type = "HybridProbe") {
        HybridSeed* seed = mSeed.Seed();
        EXPECT_NE(CreateHybridSeed(ELFHASH::BuildHash(type), seed, sizeof mSeed.bytes), nullptr);
        seed->mpEntityName = name;
        return gHybridManager.HybridCreate(seed);
    }
    probe::Heap mHeap;
    probe::Arena mArena;
    probe::SeedBuffer mSeed;
};

// Null and empty names are ignored, whereas a null Hybrid pointer really unbinds: the name hash
// drops to 0 and the hybrid's client list is empty again.
TEST_F(HybridRefTest, NullOrEmptyNamesLeaveABoundReferenceBound) {
    Hybrid* hybrid = Make("lamp");
    CountingRef ref;
    ref.Register(hybrid);
    EXPECT_EQ(ref.mCreated, 1);
    // The cast picks the overload, since a bare nullptr would fit the name and the Hybrid pointer
    // alike.
    ref.Register(static_cast<const char*>(nullptr));
    ref.Register("");
    EXPECT_EQ(ref.GetHybrid(), hybrid);
    ref.Register(static_cast<Hybrid*>(nullptr));
    EXPECT_EQ(ref.GetNameHash(), 0u);
    EXPECT_EQ(hybrid->mpClients, nullptr);
}

// Creating a hybrid does not wake the references waiting for its name; linking does, and it also
// takes them off the pending list.
TEST_F(HybridRefTest, AWaitingReferenceBindsWhenItsHybridIsLinked) {
    CountingRef ref;
    ref.Register(ELFHASH::BuildHash("gate"));
    EXPECT_TRUE(ref.IsWaiting());
    EXPECT_EQ(HybridRef::PendingHead(ELFHASH::BuildHash("gate")), &ref);
    Hybrid* gate = Make("gate");
    EXPECT_FALSE(ref.IsBound());  // created but deferred
    gHybridManager.LinkDeferredHybrids();
    EXPECT_EQ(ref.GetHybrid(), gate);
    EXPECT_EQ(ref.mCreated, 1);
    EXPECT_EQ(HybridRef::PendingHead(ELFHASH::BuildHash("gate")), nullptr);

    CountingRef byName;
    // The hybrid is linked by now, so registering by name binds without any waiting.
    byName.Register("gate");
    EXPECT_EQ(byName.GetHybrid(), gate);
    byName.Register("GATE");  // same hash, no hybrid of that exact name: parked under it
    EXPECT_TRUE(byName.IsWaiting());
    // Unregistering a waiting reference has to take it off the pending list. Looking under the
    // hash of "gate" proves it, because "GATE" was parked under that same hash.
    byName.UnRegister();
    EXPECT_EQ(HybridRef::PendingHead(ELFHASH::BuildHash("gate")), nullptr);
}

// New entries go to the head of the client list and of the pending list, so the order is reversed
// twice. The clients stand as second, first; parking them one by one leaves first, second; binding
// from the head then notifies in the order of registration.
TEST_F(HybridRefTest, DestructionParksEveryReferenceAndRecreationNotifiesTheLastParkedFirst) {
    std::vector<std::string> log;
    Hybrid* statue = Make("statue");
    gHybridManager.LinkDeferredHybrids();
    CountingRef first(&log, "first");
    CountingRef second(&log, "second");
    first.Register(statue);
    second.Register(statue);
    // Registering with a live hybrid notifies at once, so both references have already logged a
    // binding that must not count here.
    log.clear();
    gHybridManager.HybridDestroy(statue);
    EXPECT_EQ(first.mDestroyed, 1);
    EXPECT_EQ(second.mDestroyed, 1);
    EXPECT_TRUE(first.IsWaiting());
    EXPECT_TRUE(second.IsWaiting());
    // second headed the client list, so it was parked first and first was parked last.
    Hybrid* again = Make("statue");
    gHybridManager.LinkDeferredHybrids();
    EXPECT_EQ(log, (std::vector<std::string>{"first.in", "second.in"}));
    EXPECT_EQ(first.GetHybrid(), again);
    EXPECT_EQ(second.GetHybrid(), again);
}

// References compare equal when they stand for the same hybrid, whether both are bound or both
// wait under the same hash.
TEST_F(HybridRefTest, ComparisonAndTypedAccess) {
    Hybrid* probeHybrid = Make("probe");
    CountingRef bound;
    bound.Register(probeHybrid);
    CountingRef waiting;
    // Flipping the lowest bit gives a hash that surely differs from that of "probe", so this
    // reference has to wait.
    waiting.Register(ELFHASH::BuildHash("probe") ^ 1u);
    EXPECT_FALSE(bound == waiting);
    waiting.Register(ELFHASH::BuildHash("probe"));  // the hybrid is live: bound at once
    EXPECT_TRUE(bound == waiting);
    CountingRef parked;
    parked.Register(ELFHASH::BuildHash("elsewhere"));
    CountingRef parkedToo;
    // Registering from a waiting reference takes over its hash and waits as well.
    parkedToo.Register(parked);
    EXPECT_TRUE(parked == parkedToo);
    EXPECT_TRUE(parkedToo.IsWaiting());
    parkedToo.Register(cHybridRef_Null);
    EXPECT_EQ(parkedToo.GetNameHash(), 0u);

    // Typed access returns the hybrid only if it is of the type asked for. This one was made as a
    // HybridProbe, so asking for the plain type yields null.
    EXPECT_EQ(bound.GetHybrid(probe::cHybridProbe::mBaseID), probeHybrid);
    EXPECT_EQ(bound.GetHybrid(probe::cHybridPlain::mBaseID), nullptr);
}

// The callbacks receive the owner given with them, not the target that came or went. The lambdas
// capture nothing and reach the log because it is static; it is cleared first, as it would survive
// a repeated run.
TEST_F(HybridRefTest, CallbackReferencesCallTheirOwnersOnEachEvent) {
    static std::vector<std::string> calls;
    calls.clear();
    Hybrid* owner = Make("owner");
    Hybrid* target = Make("target");
    CallbackHybridRef ref;
    const auto in = [](Hybrid* who, CallbackHybridRef&, std::int32_t data) {
        calls.push_back(std::string("in ") + who->mpEntityName + " " + std::to_string(data));
    };
    const auto out = [](Hybrid* who, CallbackHybridRef&, std::int32_t data) {
        calls.push_back(std::string("out ") + who->mpEntityName + " " + std::to_string(data));
    };
    ref.SetStreamInCallback(owner, 4, in);
    ref.SetStreamOutCallback(owner, 9, out);  // the data is shared
    // Registering after both setters means that even the first callback sees 9, which has replaced
    // the 4.
    ref.Register(target);
    gHybridManager.HybridDestroy(target);
    EXPECT_EQ(calls, (std::vector<std::string>{"in owner 9", "out owner 9"}));
}

class Scripts final : public iScriptProgressServices {
public:
    bool IsScriptComplete(std::int32_t script) const override { return script == 12; }
};

// The bool in Configure is the on state for a completed script, and the opposite applies until
// then. Script 12 is complete, so false switches off and true leaves on; script 0 is not, so false
// switches on, which shows because that hybrid was switched off beforehand.
TEST_F(HybridRefTest, OnOffReferencesSwitchByScriptCompletion) {
    Scripts scripts;
    ScopedService<iScriptProgressServices> installed(&scripts);
    Hybrid* done = Make("done");
    Hybrid* pending = Make("pending");
    pending->SetOff(1);
    Hybrid* disabled = Make("disabled");
    OnOffHybridRef a;
    a.Configure(12, false);
    a.Register(done);
    OnOffHybridRef b;
    b.Configure(0, false);  // script 0 is never complete
    b.Register(pending);
    OnOffHybridRef c;
    c.Configure(12, true);
    c.Register(disabled);
    EXPECT_TRUE(done->IsOff());
    EXPECT_FALSE(pending->IsOff());
    EXPECT_FALSE(disabled->IsOff());
}

// Turns each replayed call into text, so that one comparison covers the calls, their values and
// their order.
class RecordingReplay final : public iScriptReplay {
public:
    void Apply(ScriptHybridRef&, HybridRef::PropertyFlags flag, bool value) override {
        mCalls.push_back("flag " + std::to_string(flag) + "=" + (value ? "1" : "0"));
    }
    void SetGivesMission(ScriptHybridRef&, std::int32_t mission) override {
        mCalls.push_back("gives " + std::to_string(mission));
    }
    void SetQuondaHeight(ScriptHybridRef&, float height) override {
        // The cast gives "5"; converting the float directly would give "5.000000".
        mCalls.push_back("height " + std::to_string(static_cast<int>(height)));
    }
    void SetLineIdOverride(ScriptHybridRef&, std::uint32_t line, const char* text) override {
        mCalls.push_back("line " + std::to_string(line) + " " + text);
    }
    void UnsetLineIdOverride(ScriptHybridRef&, std::uint32_t line) override {
        mCalls.push_back("unset " + std::to_string(line));
    }
    void SetPortraitAnims(ScriptHybridRef&, const char* anims) override {
        mCalls.push_back(std::string("portrait ") + anims);
    }
    std::vector<std::string> mCalls;
};

TEST_F(HybridRefTest, ScriptReferencesReplayWhatScriptsRecordedInOrder) {
    ScriptHybridRef ref;
    EXPECT_TRUE(ref.IsSafeToReassign());
    EXPECT_EQ(ref.m_QuondaHeight, 2.0f);
    ref.SetFlag(HybridRef::ePF_On, false);
    EXPECT_FALSE(ref.IsSafeToReassign());  // any setter, also one that clears
    ref.SetFlag(HybridRef::ePF_Hidden, true);
    ref.SetQuondaHeight(5.0f);
    ref.SetGivesMission(7);
    ref.SetLineIdOverride(5, "hello");
    ref.UnsetLineIdOverride(5);  // only the unset is replayed
    ref.SetLineIdOverride(32, "last");
    ref.SetPortraitAnims("wave");
    ref.ResetPortraitAnims();
    ref.SetLineIdOverride(33, "out of range");

    RecordingReplay replay;
    ScopedService<iScriptReplay> installed(&replay);
    ref.Register("scripted");
    (void)Make("scripted");
    gHybridManager.LinkDeferredHybrids();
    EXPECT_EQ(replay.mCalls,
              (std::vector<std::string>{"flag 0=0", "flag 8=1", "gives 7", "height 5", "unset 5", "line 32 last"}));
}

// With no iScriptReplay installed, the recorded flags act on the hybrid: a cleared ePF_On switches
// it off and ePF_DontSleep sets the matching state.
TEST_F(HybridRefTest, WithoutAScriptSideTheReplaySwitchesTheHybridItself) {
    ScriptHybridRef ref;
    ref.SetFlag(HybridRef::ePF_On, false);
    ref.SetFlag(HybridRef::ePF_DontSleep, true);
    Hybrid* hybrid = Make("door");
    ref.Register(hybrid);
    // The cast selects the constructor taking a HybridRef instead of the copy constructor of
    // ScriptHybridRef.
    ScriptHybridRef copy(static_cast<const HybridRef&>(ref));  // registered like the one it copies
    EXPECT_EQ(copy.GetHybrid(), hybrid);
    EXPECT_TRUE(hybrid->IsOff());
    EXPECT_TRUE(hybrid->HasState(HybridState::kDontSleep));
}

}  // namespace
