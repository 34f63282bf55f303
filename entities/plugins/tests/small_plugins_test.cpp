// The groper's value channels, the information and event-condition plug-ins' fields, the streaming-aware
// plug-in's zones and the agent's input blanking, on hybrids made through the real manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "assets/zone/zone_manager.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/navigation_services.h"
#include "entities/plugins/agent/plugin_agent.h"
#include "entities/plugins/behaviour/plugin_groper.h"
#include "entities/plugins/behaviour/plugin_nav_lock.h"
#include "entities/plugins/event_condition/plugin_event_condition.h"
#include "entities/plugins/information/plugin_information.h"
#include "entities/plugins/plugin_time.h"
#include "entities/plugins/streaming_aware/plugin_streaming_aware.h"
#include "entities/plugins/tests/model_managers.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/visibility/visibility.h"
#include "tools/formats/level_writer.h"

namespace {

// Holds one plug-in of each kind under test by value, so a test can reach a plug-in through a
// member, such as h->mGroper, with no lookup. A plug-in member added here also needs an entry in
// the offset table below.
class cHybridTestSmallPlugins final : public Hybrid {
public:
    PluginGroper mGroper;
    PluginInformation mInformation;
    PluginEventCondition mCondition;
    PluginStreamingAware mStreaming;
    PluginAgent mAgent;
    static inline std::uint32_t mBaseID = 0;
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Pairs each member's byte offset with its plug-in type id, and End() closes the list. offsetof on
// a class with virtual functions is only conditionally supported, which is why the compiler
// warning is switched off around the table.
HybridPluginOffset gTestSmallPluginsOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestSmallPlugins, mGroper), PluginGroper::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSmallPlugins, mInformation), PluginInformation::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSmallPlugins, mCondition), PluginEventCondition::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSmallPlugins, mStreaming), PluginStreamingAware::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSmallPlugins, mAgent), PluginAgent::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
// Both hybrid types of these tests pass this table's address to their HybridInfo, so it is defined
// before either of them.
HybridAttributeTable gTestSmallPluginsAttributes(nullptr);
// The quoted name is the key that Make passes to Create. The seed size is plain sizeof(HybridSeed)
// because this hybrid adds no seed fields of its own; tests edit the plug-in seeds instead.
HybridInfo gTestSmallPluginsInfo("HybridTestSmallPlugins", &ConstructHybrid<cHybridTestSmallPlugins>,
                                 gTestSmallPluginsOffsets, &cHybridTestSmallPlugins::mBaseID,
                                 sizeof(cHybridTestSmallPlugins), sizeof(HybridSeed), &gTestSmallPluginsAttributes,
                                 nullptr);

// Puts a nav lock and an agent on one hybrid, so that the height check can be followed from the
// first to the second without any of the other plug-ins.
class cHybridTestNavAgent final : public Hybrid {
public:
    PluginNavLock mNavLock;
    PluginAgent mAgent;
    static inline std::uint32_t mBaseID = 0;
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gTestNavAgentOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestNavAgent, mNavLock), PluginNavLock::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestNavAgent, mAgent), PluginAgent::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridInfo gTestNavAgentInfo("HybridTestNavAgent", &ConstructHybrid<cHybridTestNavAgent>, gTestNavAgentOffsets,
                             &cHybridTestNavAgent::mBaseID, sizeof(cHybridTestNavAgent), sizeof(HybridSeed),
                             &gTestSmallPluginsAttributes, nullptr);

// Answers whether a cell's navigation is loaded from a switch the test sets; every cell's advanced height
// check is 4.
class SwitchedNavigation final : public iNavigationServices {
public:
    // Does nothing, since the nav lock test ticks its plug-in by hand rather than through the
    // services.
    void ProcessNavLockedEntities() override {}
    [[nodiscard]] bool IsCellLoaded(std::uint32_t) const override { return mLoaded; }
    [[nodiscard]] float GetAdvancedHeightForCellId(std::uint32_t) const override { return 4.0f; }
    bool RegisterNavLocked(Hybrid*) override { return true; }
    // Starts as loaded, so only a test that cares about unloaded navigation has to touch it.
    bool mLoaded = true;
};

class SmallPluginsTest : public ModelPluginFixture {
protected:
    // Builds a one-cell, two-zone level in memory and installs it as the current one. Zones are
    // numbered in the order they are pushed: HarbourUH is 0 and MarketDD is 1, and the zone tests
    // below depend on those numbers.
    void SetUp() override {
        ModelPluginFixture::SetUp();
        Tools::LevelDescription level;
        level.name = "Town";
        Tools::LevelDescription::Cell cell;
        cell.name = "CELL1000Square";
        // The box reaches 5 units either way from the origin, so a hybrid standing at the origin
        // is inside cell 0.
        cell.volumes.push_back(Tools::BoxVolume({-5, -5, -5, 0}, {5, 5, 5, 0}));
        level.cells.push_back(cell);
        level.zones.push_back({"HarbourUH", {}, {0}, 0xFFFFFFFF});
        level.zones.push_back({"MarketDD", {}, {0}, 0xFFFFFFFF});
        // Kept in a fixture member rather than a local, so the image bytes stay in place for as
        // long as the level loaded from them is installed.
        mLevelImage = Tools::WriteLevel(level);
        const Visibility::Level* loaded =
            Visibility::Level::Load(mLevelImage.data(), static_cast<std::uint32_t>(mLevelImage.size()), "town");
        // A fatal failure here leaves SetUp before a null level is installed, and the framework
        // then skips the test body.
        ASSERT_NE(loaded, nullptr);
        Visibility::VisibilityModule::msSingleton.SetLevel(loaded);
        // The mask belongs to a process-wide singleton, so zones marked resident by an earlier
        // test would otherwise still count here.
        SOV::ZoneManager::It().mResidentZonesMask.Reset();
    }
    // The base goes first, so whatever it takes down still finds the level in place. The level
    // pointer is then cleared before mLevelImage is freed along with the fixture object.
    void TearDown() override {
        ModelPluginFixture::TearDown();
        SOV::ZoneManager::It().mResidentZonesMask.Reset();
        Visibility::VisibilityModule::msSingleton.SetLevel(nullptr);
    }

    // The cast is valid because the type name asked for is fixed to the matching class. The edit
    // callback is offered seeds of different plug-ins, so it must check mID before it casts one.
    cHybridTestSmallPlugins* Make(const char* name, const std::function<void(HybridPluginSeed&)>& edit = {}) {
        return static_cast<cHybridTestSmallPlugins*>(Create("HybridTestSmallPlugins", name, edit));
    }

    // The U32 variable at a node path (null: the root), or ~0 when there is none.
    static std::uint32_t ReadChannel(const char* path, const char* variable) {
        // Opens a new reader for each call, so the result depends on what is published now and not
        // on an earlier lookup.
        cScubiReader* reader = SCUBI::ReaderCreate(nullptr, path, variable, "U32", PluginNow(), 0);
        if (reader == nullptr) {
            return ~0u;
        }
        // Preset to the same value that stands for no variable, so an update that delivers nothing
        // also reads as ~0. A channel that really holds 0xFFFFFFFF can't be told apart from that.
        std::uint32_t value = ~0u;
        (void)SCUBI::ReaderUpdate(reader, &value, PluginNow());
        SCUBI::ReaderDestroy(reader, PluginNow());
        return value;
    }

    std::vector<std::uint8_t> mLevelImage;
};

TEST_F(SmallPluginsTest, AGroperPublishesUnderItsHybridAndGlobalGropersShareTheRoot) {
    cHybridTestSmallPlugins* own = Make("own", [](HybridPluginSeed& s) {
        if (s.mID == PluginGroper::kEnum) {
            auto& seed = static_cast<PluginSeedGroper&>(s);
            seed.mpVarName = "Owner";
            seed.mValue = 3;
        }
    });
    ASSERT_NE(own, nullptr);
    char path[96];
    // The node is the type name, two slashes and the low 32 bits of the hybrid's address as eight
    // hex digits: an address of 0x7f1234abcdef gives 34abcdef. The cast to unsigned drops the
    // upper half on 64-bit builds.
    std::snprintf(path, sizeof path, "HybridTestSmallPlugins//%08x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(own)));
    // The seeded 3 can be read before any SetValue call, so creating the hybrid already publishes
    // it.
    EXPECT_EQ(ReadChannel(path, "Owner"), 3u);
    own->mGroper.SetValue(5);
    EXPECT_EQ(ReadChannel(path, "Owner"), 5u);
    EXPECT_EQ(own->mGroper.mValue, 3u) << "the stored value is left as it was";
    const std::uint32_t seven = 7;
    // Number 1 is the value and is passed by pointer; the change has to reach the channel at once,
    // without a tick.
    own->mGroper.Tweak(1, &seven);
    EXPECT_EQ(ReadChannel(path, "Owner"), 7u);

    // Used for two hybrids, so both groper plug-ins publish a variable of the same name at the
    // root node instead of under their own nodes.
    const auto global = [](HybridPluginSeed& s) {
        if (s.mID == PluginGroper::kEnum) {
            auto& seed = static_cast<PluginSeedGroper&>(s);
            seed.mpVarName = "Shared";
            seed.mValue = 1;
            seed.mGlobal = 1;
        }
    };
    cHybridTestSmallPlugins* first = Make("first", global);
    cHybridTestSmallPlugins* second = Make("second", global);
    ASSERT_NE(second, nullptr);
    // Moves the clock on before each write. ReadChannel takes its time from PluginNow as well, so
    // each read happens at the time of the write it checks.
    SetNow(30);
    first->mGroper.SetValue(11);
    EXPECT_EQ(ReadChannel(nullptr, "Shared"), 11u);
    SetNow(60);
    // Replaces the 11 written by the first hybrid, which shows there is one variable and the
    // latest writer wins.
    second->mGroper.SetValue(12);
    EXPECT_EQ(ReadChannel(nullptr, "Shared"), 12u);

    // Switching global off moves the variable under the hybrid's own node.
    const std::uint32_t off = 0;
    // Number 2 is the global flag.
    first->mGroper.Tweak(2, &off);
    std::snprintf(path, sizeof path, "HybridTestSmallPlugins//%08x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(first)));
    // Reads 1 and not 11: the new variable starts from the stored value, and SetValue(11) wrote
    // only to the channel.
    EXPECT_EQ(ReadChannel(path, "Shared"), 1u);
}

TEST_F(SmallPluginsTest, AGroperWithoutANameHasNoWriter) {
    cHybridTestSmallPlugins* h = Make("nameless");
    ASSERT_NE(h, nullptr);
    // The default seed carries no variable name, and without a name there is nothing to open a
    // writer on.
    EXPECT_EQ(h->mGroper.mpWriter, nullptr);
    h->mGroper.SetValue(9);  // nothing to write through
    // Number 0 is the variable name. Giving one later opens the writer that creation left out.
    h->mGroper.Tweak(0, "Late");
    EXPECT_NE(h->mGroper.mpWriter, nullptr);
    // A null name closes the writer again, which brings the plug-in back to its nameless state.
    h->mGroper.SetVarName(nullptr, h);
    EXPECT_EQ(h->mGroper.mpWriter, nullptr);
}

TEST_F(SmallPluginsTest, InformationAndConditionKeepTheirSeedsAndTweaks) {
    cHybridTestSmallPlugins* h = Make("info", [](HybridPluginSeed& s) {
        if (s.mID == PluginInformation::kEnum) {
            auto& seed = static_cast<PluginSeedInformation&>(s);
            seed.m_CharId = 42;
            seed.m_CombatThreat = 0.5f;
            // The seed field is a number but the plug-in keeps a flag, so 9 has to come out as
            // true.
            seed.m_ThrowTarget = 9;
            seed.m_DisableHeadLoading = 1;
        } else if (s.mID == PluginEventCondition::kEnum) {
            auto& seed = static_cast<PluginEventConditionSeed&>(s);
            seed.mEventConditionType = 4;
            seed.mEventConditionValue = 2.5f;
        }
    });
    ASSERT_NE(h, nullptr);
    PluginInformation& info = h->mInformation;
    EXPECT_EQ(info.m_CharId, 42u);
    EXPECT_EQ(info.m_CombatThreat, 0.5f);
    EXPECT_TRUE(info.m_ThrowTarget);
    EXPECT_TRUE(info.m_DisableHeadLoading);
    // Left out of the seed edit above, so it shows the default, and the later tweak to true is a
    // real change.
    EXPECT_FALSE(info.m_CanBeThrown);
    EXPECT_TRUE(info.m_FirstUpdate);
    // The first tick clears the first-update flag, whatever time it is given.
    info.SimUpdate(cTime(0));
    EXPECT_FALSE(info.m_FirstUpdate);
    const std::uint32_t one = 1;
    const std::uint32_t zero = 0;
    const float threat = 2.0f;
    // Number 2 is the can-be-thrown flag and number 1 the combat threat. The data pointer has no
    // type, so the caller must pass the type the field expects, here an integer and a float.
    info.Tweak(2, &one);
    info.Tweak(1, &threat);
    info.Tweak(6, &zero);  // not tweakable
    EXPECT_TRUE(info.m_CanBeThrown);
    EXPECT_EQ(info.m_CombatThreat, 2.0f);
    // Still true although a zero was sent with number 6, so the number was ignored.
    EXPECT_TRUE(info.m_DisableHeadLoading);
    EXPECT_EQ(h->mCondition.mEventConditionType, 4u);
    EXPECT_EQ(h->mCondition.mEventConditionValue, 2.5f);
}

TEST_F(SmallPluginsTest, ZoneNamesAreRetriedWithTheOtherEnding) {
    // Only HarbourUH (0) and MarketDD (1) exist. HarbourDD is not found as it stands, becomes
    // HarbourUH and gives 0; MarketUH becomes MarketDD and gives 1. The lower-case marketdd
    // matches too, so case doesn't matter. Names with no ending to swap, a bare ending, an empty
    // name and null all give kNoZone.
    const struct {
        const char* name;
        std::uint32_t zone;
    } cases[] = {
        {"HarbourUH", 0},
        {"HarbourDD", 0},
        {"marketdd", 1},
        {"MarketUH", 1},
        {"Market", PluginStreamingAware::kNoZone},
        {"DD", PluginStreamingAware::kNoZone},
        {"", PluginStreamingAware::kNoZone},
        {nullptr, PluginStreamingAware::kNoZone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "null");
        EXPECT_EQ(PluginStreamingAware::GetZoneIdFromName(c.name), c.zone);
    }
    char out[PluginStreamingAware::kSwitchedNameSize];
    // Filled with a visible letter so that bytes the call leaves alone can be told from bytes it
    // writes.
    std::memset(out, 'z', sizeof out);
    PluginStreamingAware::SwitchZoneName("Plain", out);
    EXPECT_EQ(out[0], 'z') << "a name without either ending leaves the copy alone";
    // The terminator goes in even when no name is copied, so the buffer can't be read past its end
    // as a string.
    EXPECT_EQ(out[126], 0);
    // The 202-character name is cut so that the new ending still fits: 124 letters plus UH make
    // 126 characters, and the terminator follows at index 126.
    const std::string longName = std::string(200, 'a') + "DD";
    PluginStreamingAware::SwitchZoneName(longName.c_str(), out);
    EXPECT_EQ(std::string(out), std::string(124, 'a') + "UH");
}

TEST_F(SmallPluginsTest, OnlyTheFirstZoneDecidesWhetherZonesAreLoaded) {
    cHybridTestSmallPlugins* none = Make("none");
    cHybridTestSmallPlugins* market = Make("market", [](HybridPluginSeed& s) {
        if (s.mID == PluginStreamingAware::kEnum) {
            auto& seed = static_cast<PluginSeedStreamingAware&>(s);
            seed.m_ZoneName1 = "MarketUH";
            seed.m_ZoneName2 = "HarbourUH";
        }
    });
    ASSERT_NE(market, nullptr);
    // Names are turned into ids when the hybrid is created. MarketUH is not in the level, so its
    // id 1 comes from the retry as MarketDD.
    EXPECT_EQ(market->mStreaming.m_ZoneIds[0], 1u);
    EXPECT_EQ(market->mStreaming.m_ZoneIds[1], 0u);
    // With no zone named there is nothing to wait for, so the flag is true even though the mask is
    // empty.
    none->mStreaming.SimUpdate(cTime(0));
    EXPECT_TRUE(none->mStreaming.m_ZonesLoaded);

    // Bits in the mask are zone ids. Bit 0 is HarbourUH, this hybrid's second zone, and on its own
    // it must not make the flag true.
    SOV::ZoneManager::It().mResidentZonesMask.Set(0);  // the second zone only
    market->mStreaming.SimUpdate(cTime(0));
    EXPECT_FALSE(market->mStreaming.m_ZonesLoaded);
    SOV::ZoneManager::It().mResidentZonesMask.Set(1);
    market->mStreaming.SimUpdate(cTime(0));
    EXPECT_TRUE(market->mStreaming.m_ZonesLoaded);

    market->mStreaming.Tweak(0, "Nowhere");
    market->mStreaming.SimUpdate(cTime(0));
    EXPECT_TRUE(market->mStreaming.m_ZonesLoaded) << "an unknown first zone counts as none";
}

TEST_F(SmallPluginsTest, TheAgentBlanksWhatItsModeIgnores) {
    // Has to exist before the hybrid is made, because the agent plug-in starts using it while it
    // is created.
    AgentManager agents;
    cHybridTestSmallPlugins* h = Make("walker", [](HybridPluginSeed& s) {
        if (s.mID == PluginAgent::kEnum) {
            static_cast<PluginSeedAgent&>(s).mIgnoreInput = PluginAgent::MOVEMENT;
            static_cast<PluginSeedAgent&>(s).mAgentType = 2;
        }
    });
    ASSERT_NE(h, nullptr);
    PluginAgent& agent = h->mAgent;
    // The pointer leads to the object inside the plug-in itself, not to a separate allocation;
    // DeInit sets it back to null.
    ASSERT_EQ(agent.m_pAgentInterface, &agent.m_AgentInterface);
    EXPECT_EQ(agent.m_AgentInterface.m_HybridRef, h->mEntityNameHash);
    EXPECT_EQ(agent.m_AgentType, PluginAgent::AGENT_TYPE_2);
    EXPECT_EQ(agent.m_NavHeightCheck, 2.5f);
    EXPECT_EQ(agent.m_LastCellID, PluginAgent::kNoCell);

    // Makes every checked field non-zero, so a zero found afterwards can only come from blanking.
    const auto fill = [](AgentInputData& in) {
        for (float& axis : in.mAxes) {
            axis = 1.0f;
        }
        in.mButtons = in.mButtons2 = ~0u;
        in.mMoveDirection = in.mWandDirection = in.mFacingDirection = cVector(1.0f, 1.0f, 1.0f, 1.0f);
        in.mMoveSpeed = in.mWandSpeed = 1.0f;
    };
    using In = AgentInputData;
    const std::uint32_t camera =
        In::kCameraLeftState | In::kCameraLeftChanged | In::kCameraRightState | In::kCameraRightChanged;
    const std::uint32_t combat = In::kDodgeState | In::kDodgeChanged | In::kAttackState | In::kAttackChanged |
                                 In::kDefendState | In::kDefendChanged;
    const std::uint32_t pointer =
        In::kWandKeyPairs | In::kMouseGesturingState | In::kLMBState | In::kLMBChanged | In::kRMBState;
    // The last two columns are the exact button words expected after blanking, starting from all
    // bits set, so ~0u means nothing was cleared. For ALL, the first word keeps only the camera
    // bits, while the second loses the pointer bits and keeps the rest.
    const struct {
        PluginAgent::EIgnoreInput mode;
        bool movement;   // move axes, direction and speed blanked
        bool otherAxes;  // gesture, wand and free-style axes, wand and facing directions blanked
        std::uint32_t first;
        std::uint32_t second;
    } cases[] = {
        {PluginAgent::NONE, false, false, ~0u, ~0u},
        {PluginAgent::MOVEMENT, true, false, ~0u, ~0u},
        {PluginAgent::POTION_MINIGAME_CONTROLS, true, false, ~0u, ~0u},
        {PluginAgent::ALL, true, true, camera, ~pointer},
        {PluginAgent::ALL_FROM_DISCOVERY_VIEW, true, true, camera, ~pointer},
        {PluginAgent::ALL_EXCEPT_MAP, true, true, camera, ~(pointer | In::kBidUp | In::kBidUpPressed)},
        {PluginAgent::ACTION, false, false, ~0u, ~(In::kTalkState | In::kTalkChanged)},
        {PluginAgent::ALL_EXCEPT_WAND, true, false, camera | combat, ~In::kPinchState},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        AgentInputData in;
        fill(in);
        // Static, so each mode can be tried on a fresh input block without changing the agent's
        // own mode.
        PluginAgent::BlankInput(in, c.mode);
        // Compares two truth values, so a case fails both when a field should be zero and isn't
        // and when it is zero and shouldn't be.
        EXPECT_EQ(in.mAxes[In::AXIS_MOVE_X] == 0.0f, c.movement);
        EXPECT_EQ(in.mAxes[In::AXIS_MOVE_Y] == 0.0f, c.movement);
        EXPECT_EQ(in.mMoveSpeed == 0.0f, c.movement && !c.otherAxes);  // the ALL modes keep the speed
        // fill sets w to 1 as well, so this shows that the fourth component is cleared with the
        // others.
        EXPECT_EQ(in.mMoveDirection.w == 0.0f, c.movement);
        EXPECT_EQ(in.mAxes[In::AXIS_WAND_X] == 0.0f, c.otherAxes);
        EXPECT_EQ(in.mAxes[In::AXIS_FREESTYLE_Y] == 0.0f, c.otherAxes);
        EXPECT_EQ(in.mFacingDirection.x == 0.0f, c.otherAxes);
        EXPECT_EQ(in.mAxes[In::AXIS_FLIGHT_X], 1.0f) << "flight and mini-game axes are never blanked";
        EXPECT_EQ(in.mButtons, c.first);
        EXPECT_EQ(in.mButtons2, c.second);
    }

    // A tick polls and blanks by the mode, unless the navigation of the hybrid's cell is not loaded.
    SwitchedNavigation navigation;
    // Declared after the navigation object, so it is destroyed first and the service is not left
    // installed once its object is gone.
    const ScopedService<iNavigationServices> installed(&navigation);
    // The origin lies inside the level's only cell, which gives the cell id 0 checked below.
    h->mPosition.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    navigation.mLoaded = false;
    fill(agent.m_AgentInterface.m_InputData);
    agent.SimUpdate(cTime(0));
    EXPECT_EQ(agent.m_LastCellID, 0u);
    // The unloaded cell was still recorded, but the tick stopped short of blanking, so the speed
    // keeps its filled value.
    EXPECT_EQ(agent.m_AgentInterface.m_InputData.mMoveSpeed, 1.0f);
    navigation.mLoaded = true;
    agent.SimUpdate(cTime(0));
    EXPECT_EQ(agent.m_AgentInterface.m_InputData.mMoveSpeed, 0.0f);
    // Under MOVEMENT the wand axis survives the tick, which also shows that the values from fill
    // are still there without a second fill.
    EXPECT_EQ(agent.m_AgentInterface.m_InputData.mAxes[In::AXIS_WAND_X], 1.0f);
    // Clears the wand axis that the mode had spared, so a reset does not depend on the ignore
    // mode.
    agent.ResetAll();
    EXPECT_EQ(agent.m_AgentInterface.m_InputData.mAxes[In::AXIS_WAND_X], 0.0f);

    // Done by hand while the agent manager above is still alive; the fixture's own clean-up runs
    // only after this body's locals are gone.
    agent.DeInit();
    EXPECT_EQ(agent.m_pAgentInterface, nullptr);
}

// The nav lock hands its height check to the agent: the advanced distance of a new cell, and the override
// while one is set.
TEST_F(SmallPluginsTest, TheNavLockPassesItsHeightCheckToTheAgent) {
    SwitchedNavigation navigation;
    const ScopedService<iNavigationServices> installed(&navigation);
    // Calls Create directly because Make is tied to the other hybrid type, which has no nav lock.
    auto* h = static_cast<cHybridTestNavAgent*>(Create("HybridTestNavAgent", "walker", [](HybridPluginSeed& s) {
        if (s.mID == PluginNavLock::kEnum) {
            // Makes the nav lock take its height from the services' advanced check, which is 4 for
            // every cell here.
            static_cast<PluginSeedNavLock&>(s).mAdvanced = 1;
        }
    }));
    ASSERT_NE(h, nullptr);
    // The agent's own default stands until the nav lock ticks for the first time.
    EXPECT_EQ(h->mAgent.m_NavHeightCheck, 2.5f);
    h->mNavLock.SimUpdate(cTime(0));  // enters cell 0
    EXPECT_EQ(h->mAgent.m_NavHeightCheck, 4.0f);
    // The cell stays the same, so the move from 4 to 6 comes from the override alone.
    h->mNavLock.SetOverride(true, 6.0f);
    h->mNavLock.SimUpdate(cTime(0));
    EXPECT_EQ(h->mAgent.m_NavHeightCheck, 6.0f);
}

}  // namespace
