// Script hybrids: registration and the completed-script start, the first-update hooks, the one-time
// shutdown, and the helpers that move hybrids and fade the screen.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "entities/hybrids/scripts/script_manager_services.h"
#include "entities/hybrids/scripts/script_types.h"
#include "entities/plugins/behaviour_services.h"
#include "entities/plugins/state_manager/plugin_state_manager.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "framework/chapters/environment_manager.h"
#include "framework/services/flow_neighbour_services.h"

namespace {

// Stands in for the script manager: what scripts report is kept in call order, and the mission
// queries are answered from sets a test fills beforehand. An id in neither set reads as not
// available and not complete.
class FakeScripts final : public iScriptManagerServices {
public:
    void RegisterScript(Hybrid* script, std::int32_t id) override { registered.push_back({script, id}); }
    void UnregisterScript(std::int32_t id) override { unregistered.push_back(id); }
    bool GetMissionAvailable(std::int32_t id) const override { return available.count(id) != 0; }
    bool GetMissionComplete(std::int32_t id) const override { return complete.count(id) != 0; }
    std::int32_t GetCurrentChapter() const override { return chapter; }
    // Counts the call even when the value equals the current one, so a script that sets chapter 10
    // while the chapter is 10 still leaves a trace.
    void SetCurrentChapter(std::int32_t value) override {
        chapter = value;
        ++changes;
    }
    void AddMissionLink(std::int32_t, std::int32_t) override { ++changes; }
    void UpdateAvailableMissions() override {}
    void UpdateChapter() override {}
    void SetSuspendProgressUpdate(bool suspend) override { suspended = suspend; }

    // The pointer is kept for comparison and is not owned; destroying the script is up to
    // gHybridManager.
    struct Registration {
        Hybrid* script;
        std::int32_t id;
    };
    std::vector<Registration> registered;
    std::vector<std::int32_t> unregistered;
    std::set<std::int32_t> available;
    std::set<std::int32_t> complete;
    std::int32_t chapter = 10;
    // Shared by chapter writes and mission links, so one expected value rules out extra calls of
    // both kinds.
    int changes = 0;
    bool suspended = false;
};

// A level script of its own id that counts its hooks.
class cHybridCountingScript final : public cHybridScriptBase {
public:
    static inline std::uint32_t mBaseID = 0;
    static constexpr std::int32_t kId = 7;

    // FakeScripts looks missions up by this id, so a test puts kId into complete or available to
    // decide how the script starts.
    std::int32_t GetScriptId() const override { return kId; }
    void PostInit() override { ++postInits; }
    void Update(const cTime&) override { ++updates; }
    void Shutdown() override { ++shutdowns; }
    // One entry per call, holding its flag, lets a single comparison check both how often the
    // mission ended and with what result.
    void EndMission(bool success) override { endMissions.push_back(success); }
    void MissionAvailable() override { ++availables; }

    int postInits = 0;
    int updates = 0;
    int shutdowns = 0;
    int availables = 0;
    std::vector<bool> endMissions;
};

// Just the end mark, because the script carries no plug-ins. That also lets it serve as the plain
// hybrid in the teleport test.
HybridPluginOffset gCountingScriptOffsets[] = {HybridPluginOffset::End()};
HybridAttributeTable gCountingScriptAttributes(nullptr);
// Ties the name given to Create to this class. The constructor, base id and size must all belong
// to the same class, since MakeScript casts the result without a check.
HybridInfo gCountingScriptInfo("HybridCountingScript", &ConstructHybrid<cHybridCountingScript>, gCountingScriptOffsets,
                               &cHybridCountingScript::mBaseID, sizeof(cHybridCountingScript), sizeof(HybridSeed),
                               &gCountingScriptAttributes, nullptr);

// A body with a physics plug-in, to see what Teleport asks of it.
class PhysicsProbe final : public HybridPlugin {
public:
    bool HasSimUpdate() const override { return false; }
    std::uint32_t GetTypeID() const override { return mBaseID; }
    static inline std::uint32_t mBaseID = 0;
};
HybridAttributeTable gPhysicsProbeAttributes(nullptr);
// The 8 is repeated in the entry for mPhysics in gBodyOffsets; the two belong together and have to
// change together.
HybridPluginInfo gPhysicsProbeInfo("PluginPhysicsProbe", &PhysicsProbe::mBaseID, 8, sizeof(PhysicsProbe),
                                   sizeof(HybridPluginSeed), &gPhysicsProbeAttributes, nullptr);
class cHybridBody final : public Hybrid {
public:
    PhysicsProbe mPhysics;
    static inline std::uint32_t mBaseID = 0;
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// offsetof on a class with virtual functions is only conditionally supported in C++, hence the
// silenced warning around this table. New entries go before the end mark.
HybridPluginOffset gBodyOffsets[] = {HybridPluginOffset::Entry(offsetof(cHybridBody, mPhysics), 8),
                                     HybridPluginOffset::End()};
#pragma GCC diagnostic pop
HybridAttributeTable gBodyAttributes(nullptr);
HybridInfo gBodyInfo("HybridBodyProbe", &ConstructHybrid<cHybridBody>, gBodyOffsets, &cHybridBody::mBaseID,
                     sizeof(cHybridBody), sizeof(HybridSeed), &gBodyAttributes, nullptr);

// Notes the last teleport and moves nothing, so the test can tell the matrix handed over from the
// hybrid's own.
class RecordingBehaviour final : public iBehaviourPluginServices {
public:
    void UpdatePhysics(HybridPlugin*, Hybrid*) override {}
    void TeleportAndDeactivate(HybridPlugin* physics, const cMatrix& matrix, bool withCut) override {
        moved = physics;
        where = matrix;
        cut = withCut;
    }
    HybridPlugin* moved = nullptr;
    cMatrix where;
    bool cut = false;
};

class ScriptHybridsTest : public PluginFixture {
protected:
    cHybridCountingScript* MakeScript() {
        return static_cast<cHybridCountingScript*>(Create("HybridCountingScript", "s"));
    }

    FakeScripts mScripts;
    // Declared after mScripts, so it is built later and destroyed earlier: the fake outlives its
    // installation as the service.
    ScopedService<iScriptManagerServices> mInstall{&mScripts};
};

TEST_F(ScriptHybridsTest, AScriptCompletedBeforeCreationStartsOffAndEndsItsMissionOnce) {
    // Has to be set before MakeScript. The test makes no SimUpdate call, so everything checked up
    // to the destroy comes from creation alone.
    mScripts.complete.insert(cHybridCountingScript::kId);
    cHybridCountingScript* script = MakeScript();
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(mScripts.registered.size(), 1u);
    EXPECT_EQ(mScripts.registered[0].script, script);
    EXPECT_EQ(mScripts.registered[0].id, cHybridCountingScript::kId);
    EXPECT_TRUE(script->IsOff());
    // The flag is set although the Shutdown hook has not run; it is what keeps the hook from
    // running later.
    EXPECT_TRUE(script->m_Shutdown);
    EXPECT_EQ(script->endMissions, std::vector<bool>{true});
    EXPECT_TRUE(script->HasState(HybridState::kDontSleep));
    // Already shut down: destroying it runs no Shutdown.
    gHybridManager.HybridDestroy(script);
    EXPECT_EQ(mScripts.unregistered, std::vector<std::int32_t>{cHybridCountingScript::kId});
    EXPECT_EQ(script->shutdowns, 0);
}

TEST_F(ScriptHybridsTest, FirstUpdatePostInitsThenUpdatesAndShutdownRunsOnce) {
    mScripts.available.insert(cHybridCountingScript::kId);
    cHybridCountingScript* script = MakeScript();
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(script->IsOff());
    EXPECT_TRUE(script->endMissions.empty());
    // The first update is spent on PostInit and MissionAvailable; Update starts with the second.
    // Three SimUpdate calls therefore give one postInit and two updates.
    script->SimUpdate(cTime(0));
    EXPECT_EQ(script->postInits, 1);
    EXPECT_EQ(script->availables, 1);
    EXPECT_EQ(script->updates, 0);
    script->SimUpdate(cTime(100));
    script->SimUpdate(cTime(200));
    EXPECT_EQ(script->postInits, 1);
    EXPECT_EQ(script->updates, 2);
    // Its waits on state changes go with it.
    HybridRef target;
    target.Register(ELFHASH::BuildHash("door"));
    // The count is shared by all scripts, so the checks compare against its value here instead of
    // assuming zero.
    const int before = PluginStateManager::GetScriptCallbackCount();
    PluginStateManager::EnableScriptCallback(
        script, target,
        [](Hybrid*, const HybridRef&, PossibleStates::EPossibleStates, PossibleStates::EPossibleStates) {});
    EXPECT_EQ(PluginStateManager::GetScriptCallbackCount(), before + 1);
    // Shutting down also drops the callback enabled above, so no state change can later call into
    // a script that has finished.
    script->CommonShutdown();
    EXPECT_EQ(PluginStateManager::GetScriptCallbackCount(), before);
    // Neither this repeat nor the destroy after it may run the hook again: three chances to shut
    // down, one Shutdown.
    script->CommonShutdown();
    gHybridManager.HybridDestroy(script);
    EXPECT_EQ(script->shutdowns, 1);
}

TEST_F(ScriptHybridsTest, TeleportMovesAPlainHybridToTheNormalisedTargetPlusOffset) {
    Hybrid* plain = MakeScript();
    ASSERT_NE(plain, nullptr);
    HybridRef ref;
    ref.Register(plain);
    cMatrix target;
    target.BuildIdentity();
    // Normalised, the axes are x = (0, 0, -1), y = (0, 1, 0), z = (1, 0, 0). The offset (1, 2, 3)
    // is added as it stands in world space, giving (11, 22, 33). In local space it becomes 1x + 2y
    // + 3z = (3, 2, -1), giving (13, 22, 29). With the scaled axes the local case would land on
    // (22, 26, 28) instead.
    target.xa = cVector(0.0f, 0.0f, -2.0f, 0.0f);  // scaled axes come back unit length
    target.ya = cVector(0.0f, 3.0f, 0.0f, 0.0f);
    target.za = cVector(4.0f, 0.0f, 0.0f, 0.0f);
    // The w of 7 must not survive: a position carries w = 1, as checked below.
    target.wa = cVector(10.0f, 20.0f, 30.0f, 7.0f);
    const struct {
        bool local;
        cVector expected;
    } cases[] = {{false, cVector(11.0f, 22.0f, 33.0f, 1.0f)}, {true, cVector(13.0f, 22.0f, 29.0f, 1.0f)}};
    // Both rounds move the same hybrid. The second result starts from the target again and not
    // from where the first round left it.
    for (const auto& c : cases) {
        EXPECT_EQ(cHybridScriptBase::Teleport(ref, target, 1.0f, 2.0f, 3.0f, c.local, false, false), 0);
        const cMatrix& m = plain->mPosition;
        EXPECT_FLOAT_EQ(m.wa.x, c.expected.x) << c.local;
        EXPECT_FLOAT_EQ(m.wa.y, c.expected.y) << c.local;
        EXPECT_FLOAT_EQ(m.wa.z, c.expected.z) << c.local;
        EXPECT_EQ(m.wa.w, 1.0f);
        EXPECT_NEAR(m.xa.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(m.za.x, 1.0f, 1e-5f);
    }
    // An unbound reference also returns 0, so 0 does not prove that a hybrid was moved. Reading
    // its position yields the identity matrix.
    HybridRef empty;
    EXPECT_EQ(cHybridScriptBase::Teleport(empty, target, 0, 0, 0, false, false, true), 0);
    const cMatrix& identity = cHybridScriptBase::GetPosition(empty);
    EXPECT_EQ(identity.xa.x, 1.0f);
    EXPECT_EQ(identity.ya.y, 1.0f);
    EXPECT_EQ(identity.wa.x, 0.0f);
    EXPECT_EQ(identity.wa.w, 1.0f);
}

TEST_F(ScriptHybridsTest, TeleportHandsABodyToPhysicsAndLeavesTheHybridMatrix) {
    RecordingBehaviour behaviour;
    ScopedService<iBehaviourPluginServices> install(&behaviour);
    auto* body = static_cast<cHybridBody*>(Create("HybridBodyProbe", "body"));
    ASSERT_NE(body, nullptr);
    HybridRef ref;
    ref.Register(body);
    cMatrix target;
    target.BuildIdentity();
    // Returns 1 when the move goes to physics, against 0 for the plain hybrid. The recorder gets
    // target plus offset, y = 0 + 5, while mPosition keeps y = 0.
    EXPECT_EQ(cHybridScriptBase::Teleport(ref, target, 0.0f, 5.0f, 0.0f, false, false, true), 1);
    EXPECT_EQ(behaviour.moved, &body->mPhysics);
    EXPECT_TRUE(behaviour.cut);
    EXPECT_EQ(behaviour.where.wa.y, 5.0f);
    EXPECT_EQ(body->mPosition.wa.y, 0.0f);
}

class FadeRecorder final : public iFlowRenderServices {
public:
    void FadeRequest(std::int32_t d, float s, bool, std::uint32_t c) override {
        direction = d;
        seconds = s;
        colour = c;
    }
    bool IsFadeActive() const override { return false; }
    bool IsFadeTransitioning() const override { return false; }
    bool HasVisibilityLevel() const override { return false; }
    std::int32_t VisibilityZoneCount() const override { return 0; }
    void DefragFirstHeap() override {}
    // Starts at a value that neither fade uses (out is 1, in is 0), so a request that did not
    // arrive shows up.
    std::int32_t direction = -1;
    float seconds = 0.0f;
    std::uint32_t colour = 0;
};

TEST(ScriptFades, ColourWordsTruncateEachChannelTimes128) {
    EXPECT_EQ(cHybridScriptBase::FadeColour(1.0f, 1.0f, 1.0f), 0x80808080u);
    EXPECT_EQ(cHybridScriptBase::FadeColour(0.0f, 0.0f, 0.0f), 0x80000000u);
    // The first channel lands in the lowest byte: 0.5 * 128 = 64 = 0x40, 0.999 * 128 = 127.87 cut
    // to 127 = 0x7F, 0.25 * 128 = 32 = 0x20. The top byte is 0x80 whatever the channels are, as
    // the black case shows.
    EXPECT_EQ(cHybridScriptBase::FadeColour(0.5f, 0.999f, 0.25f), 0x80207F40u);
    FadeRecorder render;
    ScopedService<iFlowRenderServices> install(&render);
    EnvironmentManager environment;
    cHybridScriptBase::ScreenFadeOut(2.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(render.direction, 1);
    EXPECT_EQ(render.seconds, 2.0f);
    EXPECT_EQ(render.colour, 0x808080u);  // the fade takes the colour's low 24 bits
    // Only the third channel is full, so 0x80 sits in bits 16 to 23.
    cHybridScriptBase::ScreenFadeIn(0.5f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(render.direction, 0);
    EXPECT_EQ(render.colour, 0x800000u);
}

TEST_F(ScriptHybridsTest, LeftoverScriptsRegisterUnderTheirIdsAndChangeNothing) {
    auto* global = static_cast<cHybridScriptGlobal*>(Create("HybridScriptGlobal", "global"));
    auto* transitions = static_cast<cHybridScriptChapterTransitions*>(Create("HybridScriptChapterTransitions", "ct"));
    ASSERT_NE(global, nullptr);
    ASSERT_NE(transitions, nullptr);
    ASSERT_EQ(mScripts.registered.size(), 2u);
    EXPECT_EQ(mScripts.registered[0].id, 1);
    EXPECT_EQ(mScripts.registered[1].id, 68);
    // A copy, not a reference; otherwise the later check would compare the matrix with itself.
    const cMatrix before = transitions->mPosition;
    for (int tick = 0; tick < 3; ++tick) {
        global->SimUpdate(cTime(tick * 100));
        transitions->SimUpdate(cTime(tick * 100));
    }
    EXPECT_EQ(mScripts.chapter, 10);  // set to itself
    // One counted call over three ticks of both scripts: the chapter is written once and not on
    // each tick, and no mission link is added.
    EXPECT_EQ(mScripts.changes, 1);
    EXPECT_FALSE(mScripts.suspended);
    EXPECT_EQ(transitions->mPosition.wa.y, before.wa.y);
    EXPECT_FALSE(cHybridScriptBase::GetSaveFlag(3));
    global->SetSaveFlag(9, true, true);
    EXPECT_TRUE(global->GetSaveFlag(9));
    global->ResetGameState();
    EXPECT_FALSE(global->GetSaveFlag(9));
    // An index far beyond the flags in use reads as false instead of failing.
    EXPECT_FALSE(global->GetSaveFlag(100000));
    EXPECT_FALSE(DispatchGainedReward(4, 3, 2, 0, true));
}

TEST_F(ScriptHybridsTest, ReferenceListsBindByNumberedNames) {
    // Created in reverse order, so the binding can be seen to follow the number in the name and
    // not the order of creation.
    Hybrid* second = Create("HybridCountingScript", "Lamp2On");
    Hybrid* first = Create("HybridCountingScript", "Lamp1");
    HybridRef withSuffix[2];
    HybridRef plain[2];
    // Entry i looks for prefix, i + 1, suffix: index 1 finds "Lamp2On", while index 0 wants
    // "Lamp1On", which does not exist, and stays unbound. A null suffix adds nothing, so plain[0]
    // finds "Lamp1".
    ScriptUtils::RegisterHybridrefList(withSuffix, 2, "Lamp", "On");
    ScriptUtils::RegisterHybridrefList(plain, 2, "Lamp", nullptr);
    EXPECT_EQ(withSuffix[1].GetHybrid(), second);
    EXPECT_FALSE(withSuffix[0].IsBound());
    EXPECT_EQ(plain[0].GetHybrid(), first);
    EXPECT_EQ(ScriptUtils::GetGameCompletionPercentage(), 0);
}

}  // namespace
