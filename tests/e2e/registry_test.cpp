// Every self-registering type and service must survive static linking into the program.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animation/animation_services.h"
#include "audio/game/game_audio_services.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/behaviour_services.h"
#include "entities/plugins/collision_asset_client.h"
#include "foundation/core/service.h"
#include "framework/modules/module_manager.h"
#include "framework/services/flow_neighbour_services.h"
#include "framework/services/service_hooks.h"
#include "game/rules/rules_engine_services.h"
#include "input/input_mapping_services.h"
#include "input/input_services.h"
#include "physics/dynamics/physics_helper.h"
#include "render/framework/game_render.h"
#include "render/framework/render_framework_services.h"
#include "render/shader/shader_core_services.h"
#include "world/presentation_services.h"
#include "world/script_manager_services.h"
#include "world/string_manager_services.h"
#include "world/world_services.h"

namespace {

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
                                   "ScriptManager"};
    for (const char* name : modules) {
        EXPECT_NE(cModuleManager::GetMe()->FindByName(name), nullptr) << name;
    }
}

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
        EXPECT_NE(KRELL::GetServiceHook(hooked).open, nullptr) << static_cast<int>(hooked);
    }
    EXPECT_NE(Service<iZTPhysicsWorld>::Get(), nullptr);
    EXPECT_NE(Service<iCollisionArchiveReader>::Get(), nullptr);
    EXPECT_NE(Service<iBehaviourPluginServices>::Get(), nullptr);
}

}  // namespace

namespace {

// The plug-in types of the engine built so far, with their enumeration values and attribute keys in
// enumerator order.
TEST(Registry, EveryBuiltPluginTypeIsRegisteredWithItsAttributes) {
    const struct {
        const char* name;
        std::uint32_t value;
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
        const HybridPluginInfo* found = nullptr;
        for (const HybridPluginInfo* info = HybridTypeLists::mpPluginInfosList; info != nullptr; info = info->mpNext) {
            if (std::strcmp(info->mpName, type.name) == 0) {
                EXPECT_EQ(found, nullptr) << type.name << " registered twice";
                found = info;
            }
        }
        ASSERT_NE(found, nullptr) << type.name;
        EXPECT_EQ(found->mEnum, type.value) << type.name;
        ASSERT_EQ(found->mpAttributeTable->mEntryCount, type.attributes.size()) << type.name;
        for (std::uint32_t i = 0; i < type.attributes.size(); ++i) {
            EXPECT_STREQ(found->mpAttributeTable->mpEntries[i].mpName, type.attributes[i]) << type.name;
            EXPECT_EQ(found->mpAttributeTable->mpEntries[i].mEnum, i) << type.name;
        }
    }
}

}  // namespace

namespace {

// The hybrid types of the engine built so far, with their attribute keys in enumerator order.
TEST(Registry, EveryBuiltHybridTypeIsRegisteredWithItsAttributes) {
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
        for (const HybridInfo* info = HybridTypeLists::mpHybridInfosList; info != nullptr; info = info->mpNext) {
            if (std::strcmp(info->mpName, type.name) == 0) {
                EXPECT_EQ(found, nullptr) << type.name << " registered twice";
                found = info;
            }
        }
        ASSERT_NE(found, nullptr) << type.name;
        ASSERT_EQ(found->mpAttributeTable->mEntryCount, type.attributes.size()) << type.name;
        for (std::uint32_t i = 0; i < type.attributes.size(); ++i) {
            EXPECT_STREQ(found->mpAttributeTable->mpEntries[i].mpName, type.attributes[i]) << type.name;
            EXPECT_EQ(found->mpAttributeTable->mpEntries[i].mEnum, i) << type.name;
        }
    }
}

}  // namespace
