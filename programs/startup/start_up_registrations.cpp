/*
 * Runs three tables of parameterless functions, one after another, from the constructor of a
 * single file-local object, so the work is done during static initialisation. Many entries are
 * instances of two templates: one calls Construct on the start-up object it is given, the other
 * calls a registration function and compares the head of the type list before and after to tell
 * whether the record was made just then. The other entries are small functions that reset a global
 * by assignment or touch a singleton through its accessor. An entry's place in its table is the
 * moment it runs, so moving one changes both the build order and the log.
 */
#include "programs/startup/start_up_registrations.h"

#include <ios>
#include <span>

#include "assets/manager/injected_asset_handler.h"
#include "audio/game/qrt_audio_mailbox.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrid_system/start_up_types.h"
#include "entities/hybrids/audio/audio_mailboxes.h"
#include "foundation/core/start_up_object.h"
#include "foundation/maths/vector.h"
#include "foundation/memory/allocator_adaptors.h"
#include "framework/commandline/command_line.h"
#include "framework/movie/movie_data_manager.h"
#include "framework/movie/movie_start_up_tables.h"
#include "framework/movie/sm_player.h"
#include "framework/text/dictionary_asset_handler.h"
#include "framework/text/font_asset_handlers.h"
#include "framework/text/rundel_database.h"
#include "framework/text/string_table_data_manager.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_multi_pool.h"
#include "frontend/engine/feng/fe_object_callbacks.h"
#include "frontend/engine/frontend_screen_implementation/fe_debug_font.h"
#include "frontend/engine/overlays/dice_score.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/pause_menu.h"
#include "game/minigames/helpers/minigame_input_manager.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/random/random_channels.h"
#include "game/scene/actions/presentation_actions.h"
#include "game/scene/board/board_scene_constants.h"
#include "game/scene/board/game_scene_board.h"
#include "programs/startup/maximum_obj_data.h"
#include "save/storage/memcard_icon.h"
#include "world/camera_system/fe_camera_shot.h"
#include "world/corvel_igc/corvel_actor_event_hash_names.h"
#include "world/corvel_igc/cutscene_memory_manager.h"
#include "world/presentation/presentation_manager.h"
#include "world/presentation/string_manager.h"
#include "world/script_manager/script_enum_hash_names.h"

namespace {

// Each unit's own file-static objects: its creation point and the standard streams' initialisation.
constexpr cVector kStartUpCreationPoint(0.0f, -10.0f, 0.0f, 1.0f);
// constinit makes the wrapper ready without any run-time initialisation. The tables run ahead of
// default-priority initialisers, so a wrapper that needed one could be used before it was set up.
constinit StartUpObject<cVector> gUnitFourCreationPoint{"creation point (first unit)",
                                                        &StartUpCopy<kStartUpCreationPoint>};
// No copy function is named here, unlike for the vectors, as there is no constant to copy from.
// The standard library counts the living Init objects: the first sets the streams up and the last
// to go flushes them.
constinit StartUpObject<std::ios_base::Init> gUnitFourStreams{"std::ios_base::Init (first unit)"};
constinit StartUpObject<cVector> gUnitEightCreationPoint{"creation point (second unit)",
                                                         &StartUpCopy<kStartUpCreationPoint>};
constinit StartUpObject<std::ios_base::Init> gFrameworkStreams{"std::ios_base::Init (framework unit)"};

using StartUpStep = void (*)();

// Taking the object as a template argument gives each one its own function without parameters,
// whose address fits StartUpStep. The object must therefore have static storage.
template <auto& Object>
void BuildStartUpObject() {
    (void)Object.Construct();  // the object notes itself in the log when it is built
}

// Only the parameter's type matters, to choose between the two lists; the pointer is never read,
// so null will do. The untyped result lets one comparison serve both kinds of record.
const void* StartUpListHead(const HybridInfo*) {
    return HybridTypeLists::mpHybridInfosList;
}
const void* StartUpListHead(const HybridPluginInfo*) {
    return HybridTypeLists::mpPluginInfosList;
}

// A record links itself at the head of its list when it is made: a record made earlier (by its own
// file) is noted as such, so the log shows that the order was not kept.
template <auto Registration>
void RegisterStartUpType() {
    // The call inside decltype is not evaluated, so it yields the record's type without making the
    // record. The head has to be read before the real call below: read afterwards, it would
    // already be the new record and the first test below would fail.
    const void* const before = StartUpListHead(static_cast<decltype(&Registration())>(nullptr));
    const auto& info = Registration();
    // Both tests are needed. Say the head is A and the call makes B: before is A and the head is
    // now B, so B counts as new. If B was made earlier and is still the head, before equals B and
    // the first test fails. If C was linked after B, the head is C and the second test fails. An
    // empty list gives a null before, which passes the first test.
    const bool madeNow = before != &info && StartUpListHead(&info) == &info;
    StartUpLog::Note(madeNow ? info.mpName : "a type registered before its unit");
}

// The whole object is replaced by a freshly initialised one, so flags set before this step are
// lost.
void ResetStartUpSpeechLogic() {
    Vant::g_VN_SpeechLogic = Vant::VN_SpeechLogic{};  // every presenter line due again
    // A plain assignment leaves no trace in the log, so this step notes itself.
    StartUpLog::Note("Vant::g_VN_SpeechLogic.ResetAllFlags");
}

// The position is a static member, so it can be set before any accounts screen exists.
void ClearStartUpPopupPosition() {
    cFeAccounts2::msvPopupPosition = FEVector3{0.0f, 0.0f, 0.0f};
    StartUpLog::Note("cFeAccounts2::msvPopupPosition");
}

// Overwrites the complete manager, which is why it belongs here, ahead of any game code that fills
// it.
void ZeroStartUpMiniGameInput() {
    gMiniGameInputManager = cMiniGameInputManager{};
    StartUpLog::Note("gMiniGameInputManager");
}

// The call is made for its effect and the result is dropped: an instance created on first use is
// created at this place in the order.
void BuildStartUpFEngCamera() {
    (void)FEngCameraShot::Instance();
}

// Works on the same singleton that Main later fills with Parse. Run after that, it would throw
// away the options of the command line.
void BuildStartUpCommandLine() {
    KRELL::Framework::CommandLine::GetSingleton().Clear();
}

// Only the address of SAA is stored and nothing is read from it, so this step does not depend on
// what SAA holds at this moment.
void MakeStartUpShapeAllocatorSingleton() {
    KRELL::Framework::ShapeAlignedAllocator::s_pInstance = &KRELL::Framework::SAA;
    StartUpLog::Note("KRELL::Framework::SAA");
}

void BuildStartUpTextData() {
    (void)KRELL::TxData::Instance();
}

// The eight type registrations here follow the order of kUnitFour in the header, so a change to
// one needs the same change in the other. As new records go to the head, the type registered last
// stands first in its list.
constexpr StartUpStep kUnitFourSteps[] = {
    &BuildStartUpObject<gUnitFourCreationPoint>,
    &BuildStartUpObject<FE::gDiceScoreStartUp>,
    &BuildStartUpObject<gQRTAudioMailboxStartUp>,
    &RegisterStartUpType<&HybridBillboardRegistration>,
    &RegisterStartUpType<&HybridCorvelObjectRegistration>,
    &RegisterStartUpType<&HybridScriptGlobalRegistration>,
    &RegisterStartUpType<&HybridMixerPlayerRegistration>,
    &BuildStartUpObject<gMixerMailboxStartUp>,
    &BuildStartUpObject<gUnitFourStreams>,
    &RegisterStartUpType<&cPluginAnimModelRegistration>,
    &RegisterStartUpType<&PluginAmbienceRegistration>,
    &RegisterStartUpType<&PluginRegionRegistration>,
    &BuildStartUpObject<CharacterId::gCharacterIdEnumHashNames>,
    &BuildStartUpObject<ScriptId::gScriptIdEnumHashNames>,
    &BuildStartUpObject<MissionId::gMissionIdEnumHashNames>,
    &BuildStartUpObject<TimeOfDay::gTimeOfDayEnumHashNames>,
    &BuildStartUpObject<ConversationEmotion::gConversationEmotionEnumHashNames>,
    &BuildStartUpObject<GlobalSaveFlags::gGlobalSaveFlagsEnumHashNames>,
    &BuildStartUpObject<GlobalSaveInts::gGlobalSaveIntsEnumHashNames>,
    &BuildStartUpObject<Presentation::gPresentationModuleStartUp>,
    &BuildStartUpObject<g_InjectedAssetAssetHandlerStartUp>,
    &RegisterStartUpType<&HybridVNTokenRegistration>,
    &BuildStartUpObject<gVnGameSceneBoardStartUp>,
    &BuildStartUpObject<gc_GSBInternal_DefaultCounterPosStartUp>,
    &BuildStartUpObject<sSubOffsetsStartUp>,
    &BuildStartUpObject<gcGameSceneTile_Internal_InsideBoardOffsetsStartUp>,
    &BuildStartUpObject<gcGameSceneTile_Internal_InsideBoardPlayerOffsetsStartUp>,
    &BuildStartUpObject<gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAILStartUp>,
    &BuildStartUpObject<gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAILStartUp>,
    &BuildStartUpObject<gcGameSceneTile_Internal_PropOffsetStartUp>,
    &BuildStartUpObject<gBeginTileProcessedActionStartUp>,
    &BuildStartUpObject<gEndTileProcessedActionStartUp>,
    // The mini-games' sound timelines are constant tables of their own files, in place before any step.
    &ResetStartUpSpeechLogic,
    &ClearStartUpPopupPosition,
};

// Runs after the first unit, so the records made here are linked in front of those already in the
// same lists. Its nine registrations match kUnitEight in the header, with VNCameraHybrid coming
// well after the other eight.
constexpr StartUpStep kUnitEightSteps[] = {
    &BuildStartUpObject<gUnitEightCreationPoint>,
    &BuildStartUpObject<FE::gDebugFontStartUp>,
    &RegisterStartUpType<&HybridBrimboRailCameraRegistration>,
    &RegisterStartUpType<&HybridFogMapRegistration>,
    &RegisterStartUpType<&HybridWorldRegistration>,
    &RegisterStartUpType<&HybridRenderDebugText_OnlyUseInSandboxRegistration>,
    &RegisterStartUpType<&PluginNonCombatRegistration>,
    &RegisterStartUpType<&cPluginLightRegistration>,
    &RegisterStartUpType<&PluginMusicRegistration>,
    &RegisterStartUpType<&PluginNavLockRegistration>,
    &BuildStartUpObject<CorvelActorEventType::gCorvelActorEventTypeEnumHashNames>,
    &BuildStartUpObject<CorvelActorEventIdType::gCorvelActorEventIdTypeEnumHashNames>,
    &BuildStartUpObject<gCutsceneMemoryManagerStartUp>,
    &BuildStartUpObject<StringManager::gStringManagerStartUp>,
    &BuildStartUpFEngCamera,
    &BuildStartUpObject<g_RandomNumberChannelManagerStartUp>,
    &BuildStartUpObject<gEndGameActionStartUp>,
    &ZeroStartUpMiniGameInput,
    // Of the rest of the mini-games' data only the end-game speech choice is an object; the doctor's-fee
    // flash and cross sizes, the sale-of-stock timelines and the bag throw's constants are constants of
    // their own files, in place before any step.
    &BuildStartUpObject<s_EndGameSpeechSelectionStartUp>,
    &RegisterStartUpType<&VNCameraHybridRegistration>,
    &BuildStartUpObject<ObjDataPoolStartUp>,
    &BuildStartUpObject<MaximumObjDataStartUp>,
    &BuildStartUpObject<gEnableCallBackStartUp>,
    &BuildStartUpObject<gDisableCallBackStartUp>,
    &BuildStartUpObject<gPauseStartUp>,
};

// Registers no types, so it has no list of names in the header and leaves the type lists as the
// second unit left them.
constexpr StartUpStep kFrameworkSteps[] = {
    &BuildStartUpCommandLine,
    &MakeStartUpShapeAllocatorSingleton,
    &BuildStartUpObject<gFrameworkStreams>,
    // The clock arrays are constants (all zero), in place before any step.
    &BuildStartUpObject<KRELL::gFontAssetHandlerStartUp>,
    &BuildStartUpObject<KRELL::gGlyphAssetHandlerStartUp>,
    &BuildStartUpObject<KRELL::gDictionaryAssetHandlerStartUp>,
    &BuildStartUpObject<KRELL::gStringTableAssetHandlerStartUp>,
    &BuildStartUpObject<KRELL::gRundelDataBaseStartUp>,
    &BuildStartUpTextData,
    &BuildStartUpObject<gFMVAssetHandlerStartUp>,
    &BuildStartUpObject<KRELL::gFontMapAssetHandlerStartUp>,
    &BuildStartUpObject<KRELL::MEMCARD::gICOAssetHandlerStartUp>,
    &BuildStartUpObject<MOVRA::gCutsceneSubtitleEventsStartUp>,
    &BuildStartUpObject<MOVRA::gCutsceneSubtitleClipRectStartUp>,
    &BuildStartUpObject<MOVRA::gMovieArgumentMapStartUp>,
    &BuildStartUpObject<MOVRA::gSMPlayerStartUp>,
};

// Holds no data; constructing it is its whole purpose. A second instance would run every table
// again, so there must be just the one below.
class StartUpUnits {
public:
    StartUpUnits() {
        // The spans give three arrays of different lengths one common type, so a single loop can
        // walk them. Their order in the braces is the order of the units.
        for (const auto& unit :
             {std::span<const StartUpStep>(kUnitFourSteps), std::span<const StartUpStep>(kUnitEightSteps),
              std::span<const StartUpStep>(kFrameworkSteps)}) {
            for (const StartUpStep step : unit) {
                // Steps return nothing, so a failure cannot be reported here and the next step
                // runs regardless. An exception leaving a step would end the program, as this is
                // static initialisation.
                step();
            }
        }
    }
};

// Before the program's other start-up objects (default priority), so before each object's own file
// would build it.
[[gnu::init_priority(1000)]] const StartUpUnits gStartUpUnits;

}  // namespace
