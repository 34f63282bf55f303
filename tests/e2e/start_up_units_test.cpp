// The program's start-up: the objects and types of the first, second and framework units exist before
// main, built in the units' order whatever the link order, with their start-up values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/game/qrt_audio_mailbox.h"
#include "entities/hybrids/audio/audio_mailboxes.h"
#include "foundation/core/start_up_object.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/memory/allocator_adaptors.h"
#include "framework/mail/post_office.h"
#include "framework/modules/module_manager.h"
#include "framework/movie/movie_start_up_tables.h"
#include "game/scene/actions/presentation_actions.h"
#include "game/scene/board/board_scene_constants.h"
#include "programs/startup/maximum_obj_data.h"
#include "world/camera_system/fe_camera_shot.h"
#include "world/corvel_igc/corvel_actor_event_hash_names.h"
#include "world/presentation/presentation_manager.h"
#include "world/presentation/string_manager.h"
#include "world/script_manager/script_enum_hash_names.h"

namespace {

// Every construction and registration of the three units, in their order.
const char* const kStartUpOrder[] = {
    // The first unit.
    "creation point (first unit)",
    "FE::gDiceScore",
    "QRTAudioManager::smMailbox",
    "HybridBillboard",
    "HybridCorvelObject",
    "HybridScriptGlobal",
    "HybridMixerPlayer",
    "cHybridMixerPlayer::smMailbox",
    "std::ios_base::Init (first unit)",
    "cPluginAnimModel",
    "PluginAmbience",
    "PluginRegion",
    "CharacterId::gCharacterIdEnumHashNames",
    "ScriptId::gScriptIdEnumHashNames",
    "MissionId::gMissionIdEnumHashNames",
    "TimeOfDay::gTimeOfDayEnumHashNames",
    "ConversationEmotion::gConversationEmotionEnumHashNames",
    "GlobalSaveFlags::gGlobalSaveFlagsEnumHashNames",
    "GlobalSaveInts::gGlobalSaveIntsEnumHashNames",
    "Presentation::iManager::m_Singleton",
    "g_InjectedAssetAssetHandler",
    "HybridVNToken",
    "cVNGameSceneBoard",
    "gc_GSBInternal_DefaultCounterPos",
    "sSubOffsets",
    "gcGameSceneTile_Internal_InsideBoardOffsets",
    "gcGameSceneTile_Internal_InsideBoardPlayerOffsets",
    "gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAIL",
    "gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAIL",
    "gcGameSceneTile_Internal_PropOffset",
    "gBeginTileProcessedAction",
    "gEndTileProcessedAction",
    "Vant::g_VN_SpeechLogic.ResetAllFlags",
    "cFeAccounts2::msvPopupPosition",
    // The second unit.
    "creation point (second unit)",
    "FE::gDebugFont",
    "HybridBrimboRailCamera",
    "HybridFogMap",
    "HybridWorld",
    "HybridRenderDebugText_OnlyUseInSandbox",
    "PluginNonCombat",
    "cPluginLight",
    "PluginMusic",
    "PluginNavLock",
    "CorvelActorEventType::gCorvelActorEventTypeEnumHashNames",
    "CorvelActorEventIdType::gCorvelActorEventIdTypeEnumHashNames",
    "gCutsceneMemoryManager",
    "StringManager::Manager::m_Singleton",
    "VantorFEng::sm_FEngCamera",
    "g_RandomNumberChannelManager",
    "gEndGameAction",
    "gMiniGameInputManager",
    "s_EndGameSpeechSelection",
    "VNCameraHybrid",
    "ObjDataPool",
    "MaximumObjData",
    "gEnableCallBack",
    "gDisableCallBack",
    "gPause",
    // The framework unit.
    "KRELL::Framework::CommandLine",
    "KRELL::Framework::SAA",
    "std::ios_base::Init (framework unit)",
    "KRELL::gFontAssetHandler",
    "KRELL::gGlyphAssetHandler",
    "KRELL::gDictionaryAssetHandler",
    "KRELL::gStringTableAssetHandler",
    "KRELL::gRundelDataBase",
    "KRELL::g_TxData",
    "gFMVAssetHandler",
    "KRELL::gFontMapAssetHandler",
    "KRELL::MEMCARD::gICOAssetHandler",
    "MOVRA::gCutsceneSubtitleEvents",
    "MOVRA::gCutsceneSubtitleClipRect",
    "MOVRA::gMovieArgumentMap",
    "MOVRA::gSMPlayer",
};

// The log starts with the units: nothing of theirs was built earlier (it would come first, and the unit
// would not build it again), nothing else was built in between.
TEST(StartUpUnits, BuildTheirObjectsFirstInTheirOrder) {
    // Names are copied into std::string so the comparison below is by text rather than by pointer.
    std::vector<std::string> logged;
    // The loop stops at the shorter of the log and the table. Whatever is logged after the last
    // expected name is left out, while a log that ends early yields a shorter vector, which fails
    // the comparison on size instead of reading past the log's end.
    for (std::size_t i = 0; i < StartUpLog::Count() && i < std::size(kStartUpOrder); ++i) {
        logged.emplace_back(StartUpLog::Name(i));
    }
    // Comparing whole vectors makes position count: one extra entry in the middle shifts each
    // later name by one and pushes the last expected name out of the copied range.
    EXPECT_EQ(logged, std::vector<std::string>(std::begin(kStartUpOrder), std::end(kStartUpOrder)));
}

// Compares as many vectors as `expected` holds, starting at `vectors`, which must point to at
// least that many in a row. A longer table passes as long as its beginning matches. A single
// object is checked by passing its address with a one-element list.
void ExpectStartUpVectors(const char* name, const cVector* vectors, const std::vector<cVector>& expected) {
    // The failures below print only an index, so the trace adds which table it belongs to.
    SCOPED_TRACE(name);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The comparison is exact, with no tolerance: a value such as -0.33f has to be the same
        // float as the literal in the expected list.
        EXPECT_EQ(vectors[i].x, expected[i].x) << i;
        EXPECT_EQ(vectors[i].y, expected[i].y) << i;
        EXPECT_EQ(vectors[i].z, expected[i].z) << i;
        // The fourth component is compared too. It is 0 in the board placements but 1 in the last
        // row of the camera's view matrix.
        EXPECT_EQ(vectors[i].w, expected[i].w) << i;
    }
}

// At rest means zero everywhere except the rotation's w, which is 1, the quaternion for no
// rotation. A block that was only zero-filled would fail.
TEST(StartUpUnits, TheLargestObjectDataIsAtRest) {
    // The expected vector takes its length from the object itself, so comparing the two cannot
    // reveal a wrong size. The last check of this test covers that.
    std::vector<float> expected(MaximumObjData.size(), 0.0f);
    expected[MaximumObjDataLayout::kRotationW] = 1.0f;
    EXPECT_EQ(std::vector<float>(MaximumObjData.begin(), MaximumObjData.end()), expected);
    // size() counts floats and the constant counts bytes, hence the multiplication.
    EXPECT_EQ(MaximumObjData.size() * sizeof(float), kFEColoredImageDataSize);
}

// Each table is checked entry by entry in x, y, z, w order, so two swapped entries fail even
// though the set of positions is the same.
TEST(StartUpUnits, BoardPlacementsHoldTheirValues) {
    ExpectStartUpVectors("default counter position", &gc_GSBInternal_DefaultCounterPos, {{0.0f, 256.0f, 0.0f, 0.0f}});
    // Entry 0 is the middle. Entries 1 to 3 run along z from -0.33 to 0.33 at x -0.25, and 4 to 6
    // come back from 0.33 to -0.33 at x 0.25, so the six go round the middle in a ring.
    ExpectStartUpVectors("sub-offsets", sSubOffsets.data(),
                         {{0.0f, 0.0f, 0.0f, 0.0f},
                          {-0.25f, 0.0f, -0.33f, 0.0f},
                          {-0.25f, 0.0f, 0.0f, 0.0f},
                          {-0.25f, 0.0f, 0.33f, 0.0f},
                          {0.25f, 0.0f, 0.33f, 0.0f},
                          {0.25f, 0.0f, 0.0f, 0.0f},
                          {0.25f, 0.0f, -0.33f, 0.0f}});
    // The two entries differ only in x, by 1.0.
    ExpectStartUpVectors("inside the board", gcGameSceneTile_Internal_InsideBoardOffsets.data(),
                         {{0.0f, 0.2f, 1.5f, 0.0f}, {1.0f, 0.2f, 1.5f, 0.0f}});
    // The four entries form a row along z at x 0, with steps of 0.33, 0.33 and 0.34.
    ExpectStartUpVectors(
        "players inside the board", gcGameSceneTile_Internal_InsideBoardPlayerOffsets.data(),
        {{0.0f, 0.0f, -0.6f, 0.0f}, {0.0f, 0.0f, -0.27f, 0.0f}, {0.0f, 0.0f, 0.06f, 0.0f}, {0.0f, 0.0f, 0.4f, 0.0f}});
    // Again a row along z, here at x 0.3 with even steps of 0.3 from -0.2 to 0.7.
    ExpectStartUpVectors(
        "in jail", gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAIL.data(),
        {{0.3f, 0.0f, -0.2f, 0.0f}, {0.3f, 0.0f, 0.1f, 0.0f}, {0.3f, 0.0f, 0.4f, 0.0f}, {0.3f, 0.0f, 0.7f, 0.0f}});
    // These four turn a corner instead of forming a row: the first two share z -0.6, the last two
    // share x -0.55.
    ExpectStartUpVectors("out of jail", gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAIL.data(),
                         {{0.6f, 0.0f, -0.6f, 0.0f},
                          {-0.12f, 0.0f, -0.6f, 0.0f},
                          {-0.55f, 0.0f, -0.16f, 0.0f},
                          {-0.55f, 0.0f, 0.5f, 0.0f}});
    ExpectStartUpVectors("prop", &gcGameSceneTile_Internal_PropOffset, {{0.0f, 0.0f, 0.8f, 0.0f}});
}

TEST(StartUpUnits, NameHashTablesHaveTheirSizesAndHashes) {
    // One row per table, filled when the array is initialised. Braced initialisers are evaluated
    // from left to right, so each row reads IsBuilt() before it calls Object() on the same table.
    const struct {
        const char* name;
        bool built;
        std::size_t size;
        std::size_t expected;
    } tables[] = {
        {"character ids", CharacterId::gCharacterIdEnumHashNames.IsBuilt(),
         CharacterId::gCharacterIdEnumHashNames.Object().size(), 99},
        {"script ids", ScriptId::gScriptIdEnumHashNames.IsBuilt(), ScriptId::gScriptIdEnumHashNames.Object().size(),
         149},
        {"mission ids", MissionId::gMissionIdEnumHashNames.IsBuilt(),
         MissionId::gMissionIdEnumHashNames.Object().size(), 807},
        {"times of day", TimeOfDay::gTimeOfDayEnumHashNames.IsBuilt(),
         TimeOfDay::gTimeOfDayEnumHashNames.Object().size(), 4},
        {"emotions", ConversationEmotion::gConversationEmotionEnumHashNames.IsBuilt(),
         ConversationEmotion::gConversationEmotionEnumHashNames.Object().size(), 9},
        {"save flags", GlobalSaveFlags::gGlobalSaveFlagsEnumHashNames.IsBuilt(),
         GlobalSaveFlags::gGlobalSaveFlagsEnumHashNames.Object().size(), 557},
        {"save ints", GlobalSaveInts::gGlobalSaveIntsEnumHashNames.IsBuilt(),
         GlobalSaveInts::gGlobalSaveIntsEnumHashNames.Object().size(), 32},
    };
    // Sums the actual sizes, not the expected ones: 99 + 149 + 807 + 4 + 9 + 557 + 32 = 1657.
    std::size_t total = 0;
    for (const auto& table : tables) {
        EXPECT_TRUE(table.built) << table.name;
        EXPECT_EQ(table.size, table.expected) << table.name;
        total += table.size;
    }
    EXPECT_EQ(total, 1657u);

    // The order of both lists matters, as a name's position is the index of its hash. HIDE is in
    // both, at index 1 here and at index 0 in the list of ids.
    const char* const events[] = {"SHOW", "HIDE", "TELEPORT", "ALLOW_FRAME", "PREVENT_FRAME", "ENABLE_HEAD_TRACKING"};
    const char* const ids[] = {"HIDE",         "WALK_TO",        "RUN_TO",
                               "TELEPORT_CUT", "LOOK_AT",        "PLAY_CONVERSATION_ANIM",
                               "EMOTION",      "SET_EYE_OFFSET", "SET_EYE_TARGET"};
    const auto& eventHashes = CorvelActorEventType::gCorvelActorEventTypeEnumHashNames.Object();
    const auto& idHashes = CorvelActorEventIdType::gCorvelActorEventIdTypeEnumHashNames.Object();
    // The sizes are asserted rather than expected because the loops below index the hash tables by
    // the lists' lengths. A shorter table has to end the test before it is read past its end.
    ASSERT_EQ(eventHashes.size(), std::size(events));
    ASSERT_EQ(idHashes.size(), std::size(ids));
    for (std::size_t i = 0; i < std::size(events); ++i) {
        // The table holds hashes without their names, so the expected hash is computed here from
        // the name, and the name is printed on failure.
        EXPECT_EQ(eventHashes[i], ELFHASH::BuildHash(events[i], 0)) << events[i];
    }
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(idHashes[i], ELFHASH::BuildHash(ids[i], 0)) << ids[i];
    }
}

// Addresses are compared, not contents: a lookup has to return the start-up object itself, and an
// equal copy would fail. The names looked up are the registered ones, which differ from those in
// the start-up log.
TEST(StartUpUnits, ObjectsAreTheOnesFoundByTheirNames) {
    EXPECT_EQ(cPostOffice::GetMailboxByName("qrtaudio"), &QRTAudioManager::smMailbox);
    EXPECT_EQ(cPostOffice::GetMailboxByName("AudioMixer"), &gMixerMailbox);  // cHybridMixerPlayer::smMailbox
    EXPECT_EQ(cModuleManager::GetMe()->FindByName("Presentation::Manager"), &Presentation::iManager::m_Singleton);
    EXPECT_EQ(cModuleManager::GetMe()->FindByName("StringManagerManager"), &StringManager::Manager::m_Singleton);
    // Here nothing is looked up by name; the allocator's static instance pointer must already
    // point at the start-up object.
    EXPECT_EQ(KRELL::Framework::ShapeAlignedAllocator::s_pInstance, &KRELL::Framework::SAA);

    // The end-game speech choice: 8 lines, none of the last 6 again (none picked yet), on the scene channel.
    EXPECT_EQ(s_EndGameSpeechSelection.mSetSize, 8);
    // With 8 lines and the last 6 barred, at least two are left to choose from.
    EXPECT_EQ(s_EndGameSpeechSelection.mMemory, 6);
    for (const std::int32_t previous : s_EndGameSpeechSelection.mPrevious) {
        EXPECT_EQ(previous, -1);
    }
    EXPECT_EQ(s_EndGameSpeechSelection.mRandomChannel, RAND_SCENE);
    // The check above compares by name and would still pass if the enum were renumbered; this one
    // pins the channel's number itself.
    EXPECT_EQ(static_cast<int>(RAND_SCENE), 4);

    // The front end's camera shot.
    const FEngCameraShot& camera = FEngCameraShot::Instance();
    // EXPECT_STREQ compares the characters; EXPECT_EQ on C strings would compare pointers.
    EXPECT_STREQ(camera.GetName(), "FEng");
    EXPECT_EQ(camera.m_State.m_Fov, 90.0f);
    // The f suffix matters: 0.1 as a double is not equal to 0.1f, so the exact comparison would
    // fail without it.
    EXPECT_EQ(camera.m_State.m_NearClipDistance, 0.1f);
    EXPECT_EQ(camera.m_State.m_FarClipDistance, 5000.0f);
    const cMatrix& view = camera.m_State.m_ViewMatrix;
    // The four vectors of the matrix are checked one at a time, each as a one-element table, and
    // together make up the identity.
    ExpectStartUpVectors("view matrix", &view.xa, {{1.0f, 0.0f, 0.0f, 0.0f}});
    ExpectStartUpVectors("view matrix", &view.ya, {{0.0f, 1.0f, 0.0f, 0.0f}});
    ExpectStartUpVectors("view matrix", &view.za, {{0.0f, 0.0f, 1.0f, 0.0f}});
    ExpectStartUpVectors("view matrix", &view.wa, {{0.0f, 0.0f, 0.0f, 1.0f}});

    // The cut-scene subtitle table: 280 entries, none in use, and a clear clip rectangle.
    EXPECT_EQ(MOVRA::gCutsceneSubtitleEvents.size(), 280u);
    // A table that was merely zeroed would fail, as an unused entry holds 0xFFFFFFFF for its frame
    // and not 0. The size is checked first because this loop would pass on an empty table.
    for (const MOVRA::AV_SUBTITLE& entry : MOVRA::gCutsceneSubtitleEvents) {
        EXPECT_EQ(entry.mFrameNumber, 0xFFFFFFFFu);
    }
    for (const float edge : MOVRA::gCutsceneSubtitleClipRect) {
        EXPECT_EQ(edge, 0.0f);
    }
}

}  // namespace
