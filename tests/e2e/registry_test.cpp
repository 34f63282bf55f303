// Every self-registering type and service must survive static linking into the program.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "animation/animation_services.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrid_system/hybrid_seed.h"
#include "entities/hybrids/cutscene_zone_services.h"
#include "entities/hybrids/scripts/script_manager_services.h"
#include "entities/plugins/behaviour_services.h"
#include "entities/plugins/collision_asset_client.h"
#include "entities/presentation/presentation_services.h"
#include "entities/presentation/string_manager_services.h"
#include "foundation/core/service.h"
#include "foundation/hash/elf_hash.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "framework/modules/module_manager.h"
#include "framework/movie/movie_data_manager.h"
#include "framework/movie/sm_player.h"
#include "framework/services/flow_neighbour_services.h"
#include "framework/services/game_audio_services.h"
#include "framework/services/game_render.h"
#include "framework/services/input_services.h"
#include "framework/services/render_framework_services.h"
#include "framework/services/rules_engine_services.h"
#include "framework/services/service_hooks.h"
#include "framework/services/shader_core_services.h"
#include "framework/text/font_asset_handlers.h"
#include "framework/text/rundel_database.h"
#include "framework/text/string_table_data_manager.h"
#include "framework/text/tx_data.h"
#include "input/input_mapping_services.h"
#include "physics/dynamics/physics_helper.h"
#include "programs/startup/start_up_registrations.h"
#include "save/storage/memcard_icon.h"
#include "world/effects/effect_array.h"
#include "world/world_services.h"

namespace {

// Modules are looked up by string at run time because a linker leaves out a static library's
// object file when nothing refers to its symbols, and that file's static initialisers go with it.
// Such a loss gives no build error; the module is simply not found by name.
TEST(Registry, EveryModuleIsRegistered) {
    const char* const modules[] = {"Vantor",
                                   "WiiPointer",
                                   "Pointer",
                                   "Motion",
                                   "WiiMotion",
                                   "ScubiModule",
                                   "Lights",
                                   "Presentation::Manager",
                                   "List::Manager",
                                   "StringManagerManager",
                                   "StringRenderManager",
                                   "HybridClassManager",
                                   "DebugTeleport",
                                   "ScriptManager",
                                   "CutsceneMemoryManager",
                                   "BrimboTextDisplay",
                                   "DrawSphereAndCircle",
                                   "TheAnimManager",
                                   "CorvelCLI",
                                   "AudioManager"};
    for (const char* name : modules) {
        // EXPECT rather than ASSERT, so one run reports every missing module instead of stopping
        // at the first.
        EXPECT_NE(cModuleManager::GetMe()->FindByName(name), nullptr) << name;
    }
}

// The names come from the movie code's own array rather than a copy, so a name added there is
// checked here without editing this test, and a name that matches no module fails.
TEST(Registry, EveryModuleAMovieSwitchesOffIsRegistered) {
    for (const char* name : MOVRA::kMovieDisabledModules) {
        EXPECT_NE(cModuleManager::GetMe()->FindByName(name), nullptr) << name;
    }
}

// A non-null pointer shows only that an implementation was installed for the interface; nothing is
// called through it, so this test says nothing of how a service behaves. A new service interface
// needs its own line here.
TEST(Registry, EveryServiceIsInstalled) {
    EXPECT_NE(GAMERENDER, nullptr);
    EXPECT_NE(Service<iShaderCoreServices>::Get(), nullptr);
    EXPECT_NE(Service<iRenderFrameworkServices>::Get(), nullptr);
    EXPECT_NE(Service<iInputServices>::Get(), nullptr);
    EXPECT_NE(Service<iInputMappingServices>::Get(), nullptr);
    EXPECT_NE(Service<iRulesEngineServices>::Get(), nullptr);
    EXPECT_NE(Service<iWorldServices>::Get(), nullptr);
    EXPECT_NE(Service<iScriptManagerServices>::Get(), nullptr);
    EXPECT_NE(Service<iFlowWorldServices>::Get(), nullptr);
    EXPECT_NE(Service<iPresentationServices>::Get(), nullptr);
    EXPECT_NE(Service<iStringManagerServices>::Get(), nullptr);
    EXPECT_NE(Service<iAnimationServices>::Get(), nullptr);
    EXPECT_NE(Service<iGameAudioServices>::Get(), nullptr);
    // Services the game services open at start-up through hooks.
    for (const KRELL::ExternalService hooked :
         {KRELL::ExternalService::CameraManager, KRELL::ExternalService::CameraManagerClean}) {
        // For these two the test looks at the hook's open function and not at an installed
        // service, so it holds without the hook having been run. The cast to int gives the failure
        // message a printable value, as a scoped enumeration has no stream output of its own.
        EXPECT_NE(KRELL::GetServiceHook(hooked).open, nullptr) << static_cast<int>(hooked);
    }
    EXPECT_NE(Service<iZTPhysicsWorld>::Get(), nullptr);
    EXPECT_NE(Service<iCollisionArchiveReader>::Get(), nullptr);
    EXPECT_NE(Service<iBehaviourPluginServices>::Get(), nullptr);
    EXPECT_NE(Service<iCutsceneZoneServices>::Get(), nullptr);
    EXPECT_NE(Service<iEffectArrayServices>::Get(), nullptr);
}

}  // namespace

namespace {

// The plug-in types of the engine built so far, with their enumeration values and attribute keys in
// enumerator order.
TEST(Registry, EveryBuiltPluginTypeIsRegisteredWithItsAttributes) {
    // Each row is an exact expectation: the registered number and the full attribute list. For
    // example PluginPyra must carry number 2 and four entries, PefName as 0 up to WorldIndex as 3.
    // Adding, removing or reordering an attribute in the engine means changing its row here too.
    const struct {
        const char* name;
        // Must equal the registered mEnum. The rows themselves are not in numeric order, so the
        // position in this table has no meaning.
        std::uint32_t value;
        // The position in the list is the expected enumerator, and the text is compared byte for
        // byte, so letter case, spaces and punctuation count, as in "Fader/Snapshot Name".
        std::vector<const char*> attributes;
    } types[] = {
        {"PluginAnimate",
         0,
         {"RcbFileName", "AdditionalBlends", "PuppetEventName", "AccurateMotion", "EnableMotion", "PhysicsMotion",
          "EnableViewCull", "DebuggingOutput", "LogQRT", "UseFootIK", "DisableAnimTranslations", "PuppetAnimState",
          "Scale", "QRTLogChannels"}},
        {"PluginPyra", 2, {"PefName", "StartOn", "OffInDebug", "WorldIndex"}},
        {"PluginRender",
         3,
         {"MeshName", "LightType", "Colour", "Hidden", "Shadow", "AttachType", "WorldIndex", "Recieve Shadow"}},
        {"PluginRenderSkinned",
         4,
         {"MeshName", "RigidFlag", "ClipNode", "LightNode", "LightType", "Colour", "Hidden", "Shadow", "WorldIndex"}},
        {"PluginRenderSkinnedSubordinate", 5, {"MeshName", "Hidden"}},
        {"PluginRenderSkinnedSubordinateSimple", 6, {"MeshName", "Hidden"}},
        {"PluginMultiRender",
         70,
         {"MeshName", "LightType", "Colour", "Hidden", "Shadow", "AttachType", "WorldIndex", "ThisIndex"}},
        {"PluginAudio", 21, {"CatName", "EventName", "StartOn"}},
        {"PluginMusic", 22, {"MpfName", "EventName"}},
        {"PluginAmbience", 23, {"CatName", "EventName"}},
        {"PluginMixer", 24, {"Fader/Snapshot Name", "EventType", "Time", "Volume", "Enable"}},
        {"PluginReverb", 25, {"SoftwareName", "HardwareType", "NG Decay", "NG Room Size", "NG Brightness"}},
        {"PluginCollisionAudio", 26, {"ObjectMaterial", "ObjectSize", "ObjectType"}},
        {"PluginSfx", 41, {"PlayMessage", "StopMessage", "CategoryName", "EventName"}},
        {"PluginBaseCamera", 15, {"CameraName"}},
        {"PluginGenericCamera", 71, {"Radius", "MinYaw", "MaxYaw", "MinPitch", "MaxPitch"}},
        {"PluginBrimboRailCamera",
         118,
         {"FOV", "NearClip", "FarClip", "RailPath", "GuidePath", "ForwardWanderLimit", "ForwardWanderGuide",
          "LookSpringStiffness", "PositionSpringStiffness", "LookOffset"}},
        {"PluginPhysics",
         8,
         {"PrimitiveType", "PhysicType", "Size", "CollisionMesh", "Mass", "Friction", "Restitution", "Stiction",
          "LinearDamping", "AngularDamping", "VelocityPadding", "WorldCollisionGroup", "DontCollideId", "OriginAtBase",
          "ForceUpright", "AntiGravity", "Static"}},
        {"PluginPhysicsFake", 9, {"Size", "Offset", "Moving"}},
        {"PluginCollisionMesh", 12, {"CollisionMesh"}},
        {"PluginRegion", 31, {"RegionType"}},
        {"PluginNavigationMesh",
         14,
         {"Navigation Mesh", "Dynamic", "Up Height Distance", "Height Check", "Advanced Height Check"}},
        {"PluginNavigationWorld", 61, {"Navigation World"}},
        {"cPluginModel",
         45,
         {"MeshName", "HiddenFlag", "Lighting", "Shadow", "Colour", "RenderLayer", "ShadowReceive", "WorldIndex",
          "CameraAttach", "FadeFlag", "FadeLevel", "LightPeople", "LightCreature", "LightProp", "RimLight",
          "VizCellName"}},
        {"PluginTrigger",
         32,
         {"RegionType", "Active", "DisableTime", "EnableTime", "One-Shot", "FilterFlags", "CharacterId",
          "Max Objects"}},
        {"cPluginAnimModel",
         42,
         {"MeshName",
          "RcbName",
          "BnkName",
          "AnimState",
          "SecondaryAnimState",
          "EnableAnimation",
          "ApplyGameMovement",
          "Hidden",
          "Lighting",
          "Shadow",
          "Colour",
          "ScubiNode",
          "ClipNode",
          "LightNode",
          "ShadowNode",
          "ClipScale",
          "ParentNode",
          "ParentLocator",
          "RenderLayer",
          "RigidAnimation",
          "WorldIndex",
          "FadeEnable",
          "FadeLevel",
          "LitByPeopleLightSet",
          "LitByCreatureLightSet",
          "LitByPropLightSet"}},
        {"cPluginLight",
         43,
         {"Type", "ShadowCast", "ShadowLevel", "Modulation", "Radius", "FallOffStart", "LightAll", "LightPeople",
          "LightCreature", "LightProp", "HorizontalOffset", "VerticalOffset", "RimAsKey", "Colour", "Intensity",
          "Local"}},
        {"cPluginLightModulator", 44, {"Texture", "Min", "Max"}},
        {"cPluginBloom",
         54,
         {"Active", "Colour0", "Active0", "Colour1", "Active1", "Colour2", "Active2", "Colour3", "Active3"}},
        {"cPluginBloomRay",
         56,
         {"Active", "Colour0", "Colour1", "Scale0", "Scale1", "LayerCount", "Radius0", "Radius1"}},
        {"cPluginFogMap",
         67,
         {"Texture", "Colour", "Projection", "Near", "Far", "Bottom", "Top", "Radius", "Falloff start"}},
        {"PluginFade", 105, {"EnableFade", "FadeInTime", "FadeOutTime", "FadeRangeUpper", "FadeRangeLower"}},
        {"PluginPresentationString",
         76,
         {"AcquireStringFrom", "String ID", "List ID", "List Item Number", "Font Name", "LineHeight", "LineSpacing",
          "FontColour", "VerticalAlign", "HorizontalAlign", "RenderClipRegion"}},
        {"PluginPresentationBitmap",
         77,
         {"UseGlyph", "IsAnimated", "TGAName", "StringID", "FontColour", "RenderClipRegion", "Stretch", "FileName"}},
        {"PluginPresentationBitmapUVAnimation",
         78,
         {"AnimateOnStartup", "Looping", "ImageSizeXPixels", "ImageSizeYPixels", "FrameSizeXPixels", "FrameSizeYPixels",
          "FPS", "FramesAcross", "AnimationDataFrameID", "AnimationDataFrameDuration"}},
        {"PluginPresentationAnim",
         79,
         {"AnimFilename", "OnActivateTransition", "OnDeactivateTransition", "OnFocusTransition", "OnUnfocusTransition",
          "OnSelectTransition", "OnDeselectTransition", "ActiveState", "FocussedState", "SelectState"}},
        {"PluginPresentationOrderedGroup", 80, {"HybridRefs"}},
        {"PluginDebugText", 89, {"TextMessage"}},
        {"PluginGroper", 1, {"VarName", "Value", "Global"}},
        {"PluginNonCombat",
         30,
         {"Spells To React With", "Casters Required", "Targetable", "TargetRangeOverride", "QuondaHeight",
          "UseAbsoluteHeight", "OstrelLandReorientForce", "UseOstrelSnapto", "Snap To Radius", "EnableVerticalSnapping",
          "EnableOstrelVertical", "MaximumVerticalHeightSnap", "OstrelSnapToType", "UseOstrelGravityWell",
          "OnlyTargetableFromInFront"}},
        {"PluginNavLock", 63, {"Active", "AdvancedLocking", "ZoneLocked"}},
        {"VNCameraPlugin",
         17,
         {"FOV", "FollowOrbitOffset", "LerpSpeed", "Near", "Far", "Type", "PathNodeType", "NextPathCam"}},
        {"VNCameraHotSpotPlugin", 16, {"CameraToSelect"}},
    };
    for (const auto& type : types) {
        // Starts as null for each row and is set by a match, so it serves both as the result and
        // as the sign that an earlier match was seen.
        const HybridPluginInfo* found = nullptr;
        // The walk goes on to the end of the list after a match. Stopping there would hide a
        // second registration under the same name.
        for (const HybridPluginInfo* info = HybridTypeLists::mpPluginInfosList; info != nullptr; info = info->mpNext) {
            if (std::strcmp(info->mpName, type.name) == 0) {
                // Still null at the first match, so this passes once; at a second match it already
                // points to the first one and the check fails.
                EXPECT_EQ(found, nullptr) << type.name << " registered twice";
                found = info;
            }
        }
        // The lines below go through this pointer, so a missing type has to end the test here. The
        // rows after it are then not checked in that run.
        ASSERT_NE(found, nullptr) << type.name;
        EXPECT_EQ(found->mEnum, type.value) << type.name;
        // Fatal because the loop below indexes the registered table by the expected count; with
        // fewer registered entries it would read past the table's end.
        ASSERT_EQ(found->mpAttributeTable->mEntryCount, type.attributes.size()) << type.name;
        for (std::uint32_t i = 0; i < type.attributes.size(); ++i) {
            EXPECT_STREQ(found->mpAttributeTable->mpEntries[i].mpName, type.attributes[i]) << type.name;
            // Each entry's number must equal its position, so a table entry can be reached
            // directly by its enumerator.
            EXPECT_EQ(found->mpAttributeTable->mpEntries[i].mEnum, i) << type.name;
        }
    }
}

}  // namespace

namespace {

// The hybrid types of the engine built so far, with their attribute keys in enumerator order.
TEST(Registry, EveryBuiltHybridTypeIsRegisteredWithItsAttributes) {
    // Hybrid types are identified here by name alone, with no number column. An empty list is a
    // real expectation: the type must have an attribute table whose count is zero, not a null
    // table, since the count is read through the pointer.
    const struct {
        const char* name;
        std::vector<const char*> attributes;
    } types[] = {
        {"HybridBezier", {"Bezier"}},
        {"HybridPath", {"Bezier List"}},
        {"HybridLocator",
         {"Staircase Node", "Party Node 1", "Party Node 2", "Party Node 3", "Combat Node", "Combat Node Radius",
          "Additional Player Restrain Radius", "NPC Converstation Point"}},
        {"HybridLocatorCamera", {"Field of View", "Depth of Field", "Range"}},
        {"HybridDebugTeleportLocator", {"Name"}},
        {"HybridScriptTrigger", {}},
        {"HybridScriptGlobal", {}},
        {"HybridScriptChapterTransitions", {}},
        {"HybridScriptWanderMusicActions", {}},
        {"HybridWorld", {"LoadingScreenDisable"}},
        {"HybridWorldLevel", {}},
        {"HybridAudioTrigger", {"LineOnEnter", "LineOnExit", "LineOnInside"}},
        {"HybridPyraEffectTrigger", {"TriggerState", "Action", "PyraEffect"}},
        {"HybridLocationTrigger", {"StringId", "ShowNotifier", "IsMapLocation", "MapPosition"}},
        {"HybridCutscenePreloadTrigger",
         {"StartOff", "LoadZone1", "LoadZone2", "LoadZone3", "LoadZone4", "UnloadZone1", "UnloadZone2", "UnloadZone3"}},
        {"HybridAmbiencePlayer", {"PlayMsg", "StopMsg", "Retrigger", "TimeofDay", "Priority"}},
        {"HybridAmbienceSplinePlayer",
         {"PlayMsg", "StopMsg", "Bezier", "Retrigger", "TimeofDay", "Priority", "Streamed?", "SnapTo Ctrl Pts"}},
        {"HybridSoundFXPlayer", {"PlayMsg", "StopMsg"}},
        {"HybridMusicPlayer", {"PlayMsg"}},
        {"HybridMixerPlayer", {"ApplyMsg"}},
        {"HybridReverbPlayer", {"SetReverbMsg", "Level", "Type"}},
        {"HybridPyraEffect", {}},
        {"HybridBlendablePyra", {"BlendZeroValue", "BlendOneValue"}},
        {"HybridPyraEffectBlender",
         {"Type", "Base", "Phase", "Freq", "Amp", "ClampMin", "ClampMax", "BaseVariance", "PhaseVariance",
          "FreqVariance", "AmpVariance", "ClampMinVariance", "ClampMaxVariance"}},
        {"HybridPyraControl", {"LOD0", "LOD1", "LOD2", "LOD3", "LOD4", "LOD5", "LOD6", "LOD7"}},
        {"HybridPyraEffectTimerTrigger",
         {"RepeatBase", "RepeatVariance", "DurationBase", "DurationVariance", "Effect1", "Effect2", "Effect3",
          "Effect4", "Effect5"}},
        {"HybridPresentationTextBasic", {}},
        {"HybridRenderDebugText_OnlyUseInSandbox", {}},
        {"HybridModel", {}},
        {"HybridModelFading", {}},
        {"HybridLight", {}},
        {"HybridLightModulator", {}},
        {"HybridBloom", {}},
        {"HybridBloomRay", {}},
        {"HybridFogMap", {}},
        {"HybridRender", {}},
        {"HybridBillboard", {"FadeOutTimeInSec", "LoadZone1", "LoadZone2", "LoadZone3", "LoadZone4"}},
        {"HybridAmbientClutter", {"HeightOffset"}},
        {"HybridLoadZone", {"Zone", "PlayerEntity"}},
        {"HybridNoLoadBox", {}},
        {"HybridWalkRegion", {}},
        {"HybridNonCombatBasic", {"FilterFlags"}},
        {"HybridCorvelObject", {"Identifier"}},
        {"HybridBrimboRailCamera", {}},
        {"HybridPyraEffectTargetable", {}},
        {"VNCameraHybrid", {}},
        {"VNCameraHotSpotHybrid", {}},
    };
    for (const auto& type : types) {
        const HybridInfo* found = nullptr;
        // Walks the whole list for the same reason as the plug-in test: a second type with the
        // same name must be noticed and not shadowed by the first.
        for (const HybridInfo* info = HybridTypeLists::mpHybridInfosList; info != nullptr; info = info->mpNext) {
            if (std::strcmp(info->mpName, type.name) == 0) {
                EXPECT_EQ(found, nullptr) << type.name << " registered twice";
                found = info;
            }
        }
        ASSERT_NE(found, nullptr) << type.name;
        // Also covers the types without attributes: for HybridModel both sides are 0 and the loop
        // below does not run.
        ASSERT_EQ(found->mpAttributeTable->mEntryCount, type.attributes.size()) << type.name;
        for (std::uint32_t i = 0; i < type.attributes.size(); ++i) {
            EXPECT_STREQ(found->mpAttributeTable->mpEntries[i].mpName, type.attributes[i]) << type.name;
            EXPECT_EQ(found->mpAttributeTable->mpEntries[i].mEnum, i) << type.name;
        }
    }
}

}  // namespace

namespace {

// A default seed of a registered type, made by its seed initialiser, as the level loader starts it.
struct DefaultSeed {
    // Zero-filled at construction, so a word the initialiser leaves alone reads as 0 and a pointer
    // as null. The alignment lets the buffer be used as a seed structure. The capacity is fixed,
    // and Build does not check it: callers first assert that the rounded seed size fits.
    alignas(16) std::uint8_t bytes[4096] = {};

    // The type and size are written into the header before the initialiser runs, so the
    // initialiser finds them in place. It is called without a null test, so this overload needs a
    // type that has a seed initialiser.
    void Build(const HybridInfo& info) {
        auto* seed = reinterpret_cast<HybridSeed*>(bytes);
        seed->mType = kHybridSeedHybrid;
        seed->mSize = RoundUp16(info.mSeedSize);
        info.mfSeedInit(seed);
    }
    void Build(const HybridPluginInfo& info) {
        auto* seed = reinterpret_cast<HybridPluginSeed*>(bytes);
        seed->mType = kHybridSeedPlugin;
        seed->mSize = RoundUp16(info.mSeedSize);
        // The common plug-in initialiser comes first and the type's own second, so a type can
        // replace a value the common step has set. In the other order its defaults could be
        // overwritten.
        HybridPluginSeed_Init(seed);
        // A plug-in type may have no initialiser of its own. Its seed is then what the common step
        // left, with zeros elsewhere.
        if (info.mfPluginSeedInit != nullptr) {
            info.mfPluginSeedInit(seed);
        }
    }
    // Reads four bytes at a byte offset from the start of the seed. Copying avoids reading the
    // byte buffer through a pointer of another type and makes no demand on the alignment of the
    // offset. The offset is not checked here.
    [[nodiscard]] std::uint32_t Word(std::uint32_t offset) const {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
    // Compares a whole native pointer, eight bytes on a 64-bit build, and not just the 4 that the
    // tables give as the size of a pointer attribute. Testing only four bytes could miss a pointer
    // whose other half is set.
    [[nodiscard]] bool NullPointer(std::uint32_t offset) const {
        const void* value = nullptr;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value == nullptr;
    }
};

// Turns a float default into the word that the seed holds, so floats and integers share one
// comparison. 1.0f gives 0x3F800000 and 0.5f gives 0x3F000000. The match is exact, with no
// tolerance, and 0.0f and -0.0f count as different.
[[nodiscard]] std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One attribute: its name, value size, pointer or inline, and the default the seed initialiser gives (for
// inline values; kAny when it sets none).
struct Attribute {
    // All 64 bits set, which no 32-bit seed word can equal. This is why the defaults are held in
    // 64 bits: cPluginLight's Colour really expects 0xFFFFFFFF, and a 32-bit marker would have
    // turned that check off.
    static constexpr std::uint64_t kAny = ~std::uint64_t{0};
    const char* name;
    // The size the registered table states, which is 4 for the pointer attributes in these tests.
    // The room taken in the seed is asked of the entry itself through NativeSize.
    std::uint32_t size;
    bool pointer;
    // Left out in a row, it becomes kAny and the default is not compared. Pointer attributes
    // ignore it, as they are always expected to be null.
    std::uint64_t initial = kAny;
};

// Checks a table entry by entry and the defaults against a seed the type's initialiser made; every value
// lies inside the seed.
void ExpectAttributes(const char* type, const HybridAttributeTable& table, std::uint32_t seedSize,
                      const DefaultSeed& seed, const std::vector<Attribute>& expected) {
    // A fatal failure returns from this helper only; the calling test carries on with its next
    // type. It must be fatal, because the loop indexes the registered table by the expected count.
    ASSERT_EQ(table.mEntryCount, expected.size()) << type;
    for (std::uint32_t i = 0; i < expected.size(); ++i) {
        const HybridAttributeEntry& entry = table.mpEntries[i];
        const Attribute& want = expected[i];
        // Puts the type and attribute, such as "PluginMusic.MpfName", on each failure in this
        // pass, so the checks below need no message of their own.
        SCOPED_TRACE(std::string(type) + "." + want.name);
        EXPECT_STREQ(entry.mpName, want.name);
        EXPECT_EQ(entry.mEnum, i);
        EXPECT_EQ(entry.mTypeSize, want.size);
        // The registered flag may be any non-zero value, so it is reduced to a bool before it is
        // compared.
        EXPECT_EQ(entry.mTypePointerFlag != 0, want.pointer);
        // The hash is worked out from the expected name, so a table whose stored hash does not
        // belong to its name fails even when the name itself is right.
        EXPECT_EQ(entry.mNameHash, ELFHASH::BuildHash(want.name));
        // The limit is the seed size before rounding, so an attribute may not reach into the
        // padding behind the seed. A pointer of eight bytes at offset 32, for instance, needs a
        // seed size of at least 40.
        EXPECT_LE(entry.mOffset + entry.NativeSize(), seedSize);
        if (want.pointer) {
            EXPECT_TRUE(seed.NullPointer(entry.mOffset));
        } else if (want.initial != Attribute::kAny) {
            // Compares one word only, so a default can be given just for four-byte values. The
            // 16-byte attributes in the tables below leave theirs unset for this reason.
            EXPECT_EQ(seed.Word(entry.mOffset), want.initial);
        }
    }
}

// Works for hybrid and plug-in types alike, as both link through mpNext and carry mpName. It
// returns the first match, or null for an unknown name or an empty list, and does not notice
// duplicates; the two tests above do that. The comparison is case-sensitive.
template <class Info>
[[nodiscard]] const Info* FindRegisteredType(const Info* list, const char* name) {
    for (const Info* info = list; info != nullptr; info = info->mpNext) {
        if (std::strcmp(info->mpName, name) == 0) {
            return info;
        }
    }
    return nullptr;
}

[[nodiscard]] const HybridInfo* FindHybridType(const char* name) {
    return FindRegisteredType(HybridTypeLists::mpHybridInfosList, name);
}

[[nodiscard]] const HybridPluginInfo* FindPluginType(const char* name) {
    return FindRegisteredType(HybridTypeLists::mpPluginInfosList, name);
}

// A registered plug-in type: its number, a seed that holds its header, an object that holds the plug-in,
// and its attributes against a default seed.
void ExpectPluginType(const char* name, std::uint32_t number, const std::vector<Attribute>& attributes) {
    SCOPED_TRACE(name);
    const HybridPluginInfo* info = FindPluginType(name);
    // Ends this helper and not the calling test, so one missing plug-in type does not keep the
    // following ones from being checked.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mEnum, number);
    // A plug-in's seed and object begin with the common base structures, so a smaller registered
    // size would mean that the base does not fit.
    EXPECT_GE(info->mSeedSize, sizeof(HybridPluginSeed));
    EXPECT_GE(info->mSize, sizeof(HybridPlugin));
    // Has to come before Build, which writes into the fixed buffer without looking at its
    // capacity.
    ASSERT_LE(RoundUp16(info->mSeedSize), sizeof(DefaultSeed::bytes));
    // A new buffer for each type, so no default left by one type can make the next one pass.
    DefaultSeed seed;
    seed.Build(*info);
    ExpectAttributes(name, *info->mpAttributeTable, info->mSeedSize, seed, attributes);
}

// The entity types registered at start-up with their embedded plug-ins, in table order, and attributes.
TEST(Registry, StartUpEntityTypesCarryTheirPluginsSeedsAndAttributes) {
    const float one = 1.0f;
    const struct {
        const char* name;
        // The numbers of the embedded plug-ins in the order of the type's offset table.
        // HybridWorld's 12, 45 and 14 are PluginCollisionMesh, cPluginModel and
        // PluginNavigationMesh by the table of plug-in types above. The order counts, because the
        // vectors are compared element by element.
        std::vector<std::uint32_t> plugins;
        std::vector<Attribute> attributes;
    } types[] = {
        {"HybridBillboard",
         {3},
         {{"FadeOutTimeInSec", 4, false, Bits(one)},
          {"LoadZone1", 4, true},
          {"LoadZone2", 4, true},
          {"LoadZone3", 4, true},
          {"LoadZone4", 4, true}}},
        {"HybridCorvelObject", {4, 5, 1}, {{"Identifier", 4, true}}},
        {"HybridScriptGlobal", {}, {}},
        {"HybridMixerPlayer", {24}, {{"ApplyMsg", 4, true}}},
        {"HybridVNToken",
         {},
         {{"CounterMeshName", 16, false},
          {"TokenMoveEffect", 16, false},
          {"MoveEffectBlend", 4, false},
          {"MoveEffectOffset", 16, false},
          {"Index", 4, false},
          {"OwnerShipGroperIndex", 4, false},
          {"Name", 4, true},
          {"IconTextureName", 4, true}}},
        {"HybridBrimboRailCamera", {118}, {}},
        {"HybridFogMap", {67}, {}},
        {"HybridWorld", {12, 45, 14}, {{"LoadingScreenDisable", 4, false, 0}}},
        {"HybridRenderDebugText_OnlyUseInSandbox", {89}, {}},
        {"VNCameraHybrid", {17}, {}},
    };
    for (const auto& type : types) {
        SCOPED_TRACE(type.name);
        const HybridInfo* info = FindHybridType(type.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->mNameHash, ELFHASH::BuildHash(type.name));
        EXPECT_GE(info->mSeedSize, sizeof(HybridSeed));
        std::vector<std::uint32_t> plugins;
        // The offset table has no stored length: it ends at the entry whose offset is kEndOffset.
        // A null table is accepted as well and means no plug-ins, the same as an end entry in
        // first place.
        for (const HybridPluginOffset* entry = info->mpOffsets;
             entry != nullptr && entry->mOffset != HybridPluginOffset::kEndOffset; ++entry) {
            plugins.push_back(entry->Enum());
            // The offset is a place inside the entity object, so it is held against the object's
            // size and not the seed's.
            EXPECT_LT(entry->mOffset, info->mSize);
        }
        EXPECT_EQ(plugins, type.plugins);
        // The count is registered apart from the offset table, so the two could disagree; both are
        // compared with the same expected list.
        EXPECT_EQ(info->mPlugInCount, type.plugins.size());
        for (std::uint32_t i = 0; i < type.plugins.size(); ++i) {
            // This table is indexed by plug-in number and gives the first position of that plug-in
            // in the offset table. For HybridWorld entry 12 must hold 0, entry 45 must hold 1 and
            // entry 14 must hold 2. A type with a number twice would fail here at the second one,
            // whose position is not the first.
            EXPECT_EQ(info->mpFirstPluginOffset[type.plugins[i]], i);  // each number once here
        }
        // Being directly in the test body, this and the other ASSERT above end the whole test and
        // not just the current type.
        ASSERT_LE(RoundUp16(info->mSeedSize), sizeof(DefaultSeed::bytes));
        DefaultSeed seed;
        seed.Build(*info);
        ExpectAttributes(type.name, *info->mpAttributeTable, info->mSeedSize, seed, type.attributes);
    }
}

// The plug-in types registered at start-up with their numbers and attribute tables A3 to A5.
TEST(Registry, StartUpPluginTypesCarryTheirNumbersSeedsAndDefaults) {
    // Shortens the tables whose attributes are all four-byte inline values: each pair of name and
    // default becomes a full row with size 4 and no pointer. A type with even one pointer or
    // 16-byte value has to write its rows out. Only the name pointers are copied, which is enough
    // for string literals.
    const auto inlineWords = [](std::initializer_list<std::pair<const char*, std::uint64_t>> entries) {
        std::vector<Attribute> out;
        for (const auto& [name, initial] : entries) {
            out.push_back({name, 4, false, initial});
        }
        return out;
    };
    // A short local name for the marker, used in rows where the default is left unchecked, such as
    // PluginNonCombat's last attribute.
    constexpr std::uint64_t kAny = Attribute::kAny;
    const struct {
        const char* name;
        std::uint32_t number;
        std::vector<Attribute> attributes;
    } types[] = {
        {"cPluginAnimModel",
         42,
         {{"MeshName", 16, false},
          {"RcbName", 16, false},
          {"BnkName", 16, false},
          {"AnimState", 4, true},
          {"SecondaryAnimState", 4, true},
          {"EnableAnimation", 4, false},
          {"ApplyGameMovement", 4, false},
          {"Hidden", 4, false},
          {"Lighting", 4, false},
          {"Shadow", 4, false},
          {"Colour", 4, false},
          {"ScubiNode", 4, true},
          {"ClipNode", 4, true},
          {"LightNode", 4, true},
          {"ShadowNode", 4, true},
          {"ClipScale", 4, false},
          {"ParentNode", 4, false},
          {"ParentLocator", 4, false},
          {"RenderLayer", 4, false},
          {"RigidAnimation", 4, false},
          {"WorldIndex", 4, false},
          {"FadeEnable", 4, false},
          {"FadeLevel", 4, false},
          {"LitByPeopleLightSet", 4, false},
          {"LitByCreatureLightSet", 4, false},
          {"LitByPropLightSet", 4, false}}},
        {"PluginAmbience", 23, {{"CatName", 4, true}, {"EventName", 4, true}}},
        {"PluginRegion", 31, {{"RegionType", 4, false, 0}}},
        {"PluginNonCombat", 30,
         inlineWords({{"Spells To React With", 63},
                      {"Casters Required", 1},
                      {"Targetable", 1},
                      {"TargetRangeOverride", Bits(0.0f)},
                      {"QuondaHeight", Bits(1.5f)},
                      {"UseAbsoluteHeight", 0},
                      {"OstrelLandReorientForce", Bits(0.0f)},
                      {"UseOstrelSnapto", 0},
                      {"Snap To Radius", Bits(2.5f)},
                      {"EnableVerticalSnapping", 0},
                      {"EnableOstrelVertical", 0},
                      {"MaximumVerticalHeightSnap", Bits(3.0f)},
                      {"OstrelSnapToType", 0},
                      {"UseOstrelGravityWell", 0},
                      {"OnlyTargetableFromInFront", kAny}})},
        {"cPluginLight", 43,
         inlineWords({{"Type", 2},
                      {"ShadowCast", 0},
                      {"ShadowLevel", Bits(0.5f)},
                      {"Modulation", Bits(0.0f)},
                      {"Radius", Bits(100.0f)},
                      {"FallOffStart", Bits(0.0f)},
                      {"LightAll", 1},
                      {"LightPeople", 0},
                      {"LightCreature", kAny},
                      {"LightProp", 0},
                      {"HorizontalOffset", Bits(45.0f)},
                      {"VerticalOffset", Bits(45.0f)},
                      {"RimAsKey", 0},
                      {"Colour", 0xFFFFFFFFu},
                      {"Intensity", Bits(2.0f)},
                      {"Local", 1}})},
        {"PluginMusic", 22, {{"MpfName", 4, true}, {"EventName", 4, true}}},
        {"PluginNavLock", 63, inlineWords({{"Active", 0}, {"AdvancedLocking", 0}, {"ZoneLocked", 1}})},
    };
    for (const auto& type : types) {
        ExpectPluginType(type.name, type.number, type.attributes);
    }
}

// The plug-in types no entity of the game carries, registered all the same, with their seeds' defaults.
TEST(Registry, DormantPluginTypesCarryTheirNumbersSeedsAndDefaults) {
    // Marks the group attributes below that have no default to compare.
    constexpr std::uint64_t kAny = Attribute::kAny;
    // Each reaction group: prod types, response, animation (default 1), transition, wind-up, two sound names.
    std::vector<std::string> groupNames;
    // Three letters times seven fields give 21 names, from "A: Prod types" to "C: Audio
    // EventName". The list is completed before any row is made from it, because the rows keep
    // pointers into these strings and a later push_back could move them.
    for (const char letter : {'A', 'B', 'C'}) {
        for (const char* field : {"Prod types", "Prod response", "Anim num", "Transition type", "Wind up amount needed",
                                  "Audio Loop CatName", "Audio EventName"}) {
            groupNames.push_back(std::string(1, letter) + ": " + field);
        }
    }
    // The attribute order of PluginState is built in three steps: these three rows, the 21 group
    // rows and seven closing rows, 31 in all. The steps must stay in this order, as the position
    // of a row is its expected enumerator.
    std::vector<Attribute> state = {
        {"State Descriptor", 4, true}, {"Centre Of Mass Offset Y", 4, false}, {"Spells To React With", 4, false, 63}};
    for (std::size_t i = 0; i < groupNames.size(); ++i) {
        // The field's place within its group, which decides the row. Index 9 gives 2, "B: Anim
        // num", with default 1; index 12 gives 5, "B: Audio Loop CatName", a pointer.
        const std::size_t field = i % 7;
        // Fields 5 and 6 are the two sound names and are held as pointers, the other five inline.
        // The row borrows the character pointer, so groupNames must stay unchanged and alive until
        // the checks at the end of the test.
        state.push_back({groupNames[i].c_str(), 4, field >= 5, field == 2 ? std::uint64_t{1} : kAny});
    }
    // These rows state name and size only. Their defaults stay unchecked, as the fourth member is
    // left out.
    for (const char* name : {"Physics Option", "Looping", "Always interruptable looping", "Delay timer (min)",
                             "Delay timer (max)", "Random timer (min)", "Random timer (max)"}) {
        state.push_back({name, 4, false});
    }
    const struct {
        const char* name;
        std::uint32_t number;
        std::vector<Attribute> attributes;
    } types[] = {
        {"PluginGroper", 1, {{"VarName", 4, true}, {"Value", 4, false, 0}, {"Global", 4, false, 0}}},
        {"PluginAgent",
         10,
         {{"PlayerControllable", 4, false, 0}, {"IgnoreInput", 4, false, 0}, {"AgentType", 4, false, 0}}},
        {"PluginInformation",
         13,
         {{"CharId", 4, false},
          {"CombatThreat", 4, false},
          {"CanBeThrown", 4, false},
          {"ThrowableWeapon", 4, false},
          {"ThrowTarget", 4, false},
          {"PilotingInteractable", 4, false},
          {"DisableHeadLoading", 4, false}}},
        {"PluginStateManager",
         51,
         {{"Initial State", 4, false, 0},
          {"Play Transitions", 4, false, 1},
          {"Play Static/Loop", 4, false, 1},
          {"Break Factor", 4, false, 2},
          {"Combat cover", 4, false}}},
        {"PluginState", 52, state},
        {"PluginStreamingAware",
         73,
         {{"Zone 1", 4, true}, {"Zone 2", 4, true}, {"Zone 3", 4, true}, {"Zone 4", 4, true}}},
        {"PluginEventCondition", 117, {{"EventConditionType", 4, false, 0}, {"Value", 4, false, Bits(0.0f)}}},
    };
    for (const auto& type : types) {
        ExpectPluginType(type.name, type.number, type.attributes);
    }
}

// The two units' tables registered their types in the units' order before anything else, so each
// registry list (newest first) ends with them in the reverse order, whatever the link order.
TEST(Registry, StartUpUnitsRegisterTheirTypesFirstInTheirOrder) {
    // Unit four's names followed by unit eight's, which is the expected order of registration over
    // both units.
    std::vector<std::string> expected(StartUpRegistrations::kUnitFour.begin(), StartUpRegistrations::kUnitFour.end());
    expected.insert(expected.end(), StartUpRegistrations::kUnitEight.begin(), StartUpRegistrations::kUnitEight.end());
    std::vector<std::string> hybridTail;
    // Copies all the names from head to end; only the last part is compared below. Types
    // registered later stand in front of it, so their number and order do not matter here.
    for (const HybridInfo* info = HybridTypeLists::mpHybridInfosList; info != nullptr; info = info->mpNext) {
        hybridTail.emplace_back(info->mpName);
    }
    std::vector<std::string> pluginTail;
    for (const HybridPluginInfo* info = HybridTypeLists::mpPluginInfosList; info != nullptr; info = info->mpNext) {
        pluginTail.emplace_back(info->mpName);
    }
    std::vector<std::string> hybrids;
    std::vector<std::string> plugins;
    for (const std::string& name : expected) {
        // The units' lists mix hybrid and plug-in names, so each one is sorted by looking it up
        // among the hybrid types. A name registered nowhere lands with the plug-ins and makes the
        // comparison there fail.
        std::vector<std::string>& into = FindHybridType(name.c_str()) != nullptr ? hybrids : plugins;
        // Inserting at the front reverses the order: names registered as A, B, C are expected in
        // the list as C, B, A.
        into.insert(into.begin(), name);  // newest first
    }
    // These two must be fatal: if a list were shorter than its expected part, the iterators below
    // would be moved to before its beginning.
    ASSERT_GE(hybridTail.size(), hybrids.size());
    ASSERT_GE(pluginTail.size(), plugins.size());
    // Compares exactly the last entries. With 10 expected names in a list of 50, these are
    // positions 40 to 49, so any other type registered before or between them shifts the entries
    // and fails.
    EXPECT_EQ(
        std::vector<std::string>(hybridTail.end() - static_cast<std::ptrdiff_t>(hybrids.size()), hybridTail.end()),
        hybrids);
    EXPECT_EQ(
        std::vector<std::string>(pluginTail.end() - static_cast<std::ptrdiff_t>(plugins.size()), pluginTail.end()),
        plugins);
}

// The framework unit's objects that this program has, each its own object from start-up and the one its
// accessor hands out.
TEST(Registry, TheFrameworkUnitsObjectsExistFromStartUp) {
    // Addresses are kept as plain const void pointers so that objects of unrelated types can stand
    // in one table and be compared with each other.
    const struct {
        const char* name;
        const void* object;
    } objects[] = {
        {"command line", &KRELL::Framework::CommandLine::GetSingleton()},
        {"clocks", &KRELL::Clocks::m_Clocks[0]},
        {"font handler", &KRELL::gFontAssetHandler},
        {"glyph handler", &KRELL::gGlyphAssetHandler},
        {"string table handler", &KRELL::gStringTableAssetHandler},
        {"string database", &KRELL::gRundelDataBase},
        {"text data", &KRELL::TxData::Instance()},
        {"movie handler", &gFMVAssetHandler},
        {"font map handler", &KRELL::gFontMapAssetHandler},
        {"icon handler", &KRELL::MEMCARD::gICOAssetHandler},
        {"movie player", &MOVRA::gSMPlayer},
    };
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        EXPECT_NE(objects[i].object, nullptr) << objects[i].name;
        // Compares each object only with those before it, so each pair is tested once, 55 pairs
        // for the 11 objects, and none is compared with itself.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(objects[i].object, objects[j].object) << objects[i].name << " is " << objects[j].name;
        }
    }
    // The pointer and the reference accessor must lead to the same command line, or code using one
    // would not see what code using the other has set.
    EXPECT_EQ(KRELL::Framework::CommandLine::GetSingletonPtr(), &KRELL::Framework::CommandLine::GetSingleton());
}

// Holds only if BuildHash gives the same value for upper and lower case letters, as the registered
// hash is compared with the hash of each spelling. The lookup goes by hash alone; the name is
// checked only afterwards.
TEST(Registry, HybridWorldIsFoundByItsNameInAnyLetterCase) {
    for (const char* spelling : {"HybridWorld", "hybridworld", "HYBRIDWORLD", "hYbRiDwOrLd"}) {
        SCOPED_TRACE(spelling);
        const std::uint32_t hash = ELFHASH::BuildHash(spelling);
        const HybridInfo* found = nullptr;
        // Counts the matches instead of stopping at the first, so another hybrid type whose name
        // had the same hash would be noticed.
        int matches = 0;
        for (const HybridInfo* info = HybridTypeLists::mpHybridInfosList; info != nullptr; info = info->mpNext) {
            if (info->mNameHash == hash) {
                found = info;
                ++matches;
            }
        }
        // One match also means that the pointer is set, which makes the two lines below valid.
        // With none it would still be null.
        ASSERT_EQ(matches, 1);
        EXPECT_STREQ(found->mpName, "HybridWorld");
        // The three plug-ins are those listed for HybridWorld in the start-up entity test, so a
        // change to the type has to be made in both places.
        EXPECT_EQ(found->mPlugInCount, 3u);
    }
}

}  // namespace
