// Character and bank assets from our text sources, read back by the runtime's hook-up and played.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "animation/chr_cntl.h"
#include "animation/qrt_event_handler.h"
#include "animation/qrt_runtime/anim_trace.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/chr_image.h"
#include "animation/qrt_runtime/transition.h"
#include "animation/tests/frame_fixture.h"
#include "foundation/maths/vector.h"
#include "platform/os/os_report.h"
#include "tools/formats/rcb_writer.h"

namespace {

constexpr std::uint32_t kRecord = 16;

constexpr std::string_view kCharacter = R"(# a test character
character hero
version 26
scale 2
skeleton body
bone root -
bone spine root
bone hand spine bind=delta source=1 flags=7
bone prop hand bind=fixed table=0
model 0 1 2 3
model 3 2 1 0
filter 9 root spine
uvfilter 2 all
adjust 4 hand 0 0 0 1 0 0.5 0
adjust 4 spine 0 0 0 1 0 1 0
adjust 7 root 0 0 0 1 1 0 0
blendshape Smile
blendshape Blink
container shared_moves
binding 0 0 0 1 0 0 0
binding 0 0.70710678 0 0.70710678 0 2 0
locator 1 tip hand 0 0 0 1 0 0.25 0
locator 0 grip prop 0 0 1 0 1 2 3
locator 0 tip spine 0 0 0 1 0 0 0
)";

// Every node type once: the Walk state plays a frame rate of 2 over a 5-frame clip; All holds the rest.
constexpr std::string_view kBank = R"(bank hero_moves
character hero
shared 100
bones root hand
motion walk frames=5 loop=1 filter=9 gmbone=0 gmflags=1
key 0 root 0 0 0 1 0 0 0
key 4 root 0 0 0 1 0 0 4
key 0 hand 0 0 0 1 1 0 0
key 2 hand 0 0 0.70710678 0.70710678 1 2 0
event 1 footfall int:1 float:0.5 enum:3 string:left time=0 history=1
motion wave frames=3 positions=2 filter=9
state Walk (sequence (framerate factor=2 (motion walk)))
state All (overlay
  (transition delay=1 duration=2 out=1 in=1 flags=4 (motion walk))
  (random (motion walk weight=3) (motion wave))
  (reverse (motion wave))
  (varblend var=2 start=0.5 range=2 (motion walk) (motion wave))
  (varselect var=1 continuous=1 duration=0.25 (motion walk min=0 max=1) (motion wave min=1 max=2))
  (blend interp=0.25 (motion walk) (motion wave))
  (framerange start=1 end=3 (motion walk))
  (scalegm x=2 y=1 z=0.5 (motion walk))
  (eventcheck (motion walk))
  (stitch (motion walk) (motion wave))
  (add (motion walk) (motion wave))
  (subtract (motion walk) (motion wave))
  (scale factor=1.5 (motion walk))
  (varscale var=3 start=1 range=2 (motion walk))
  (repeat count=2 slot=40 min=1 max=3 (motion walk))
  (varframerate var=4 (motion walk rounding=2))
  (framerateint factor=2 (motion walk))
  (varblendpose var=5 (motion walk) (motion wave))
  (primary walk start=1 end=4 factor=2 frames=41)
  (varselectframe var=6 start=0 range=4 (motion walk))
  (ragdoll single)
  (adjustpose id=4 (motion walk)))
rule * Walk end=100 when (and (> v3 0.5) (not v2))
event 0 turn
rule Walk All start=2 end=4 event=-2 toframe=1 delay=0.5 duration=0.25 out=2 in=1 flags=8
)";

std::vector<std::uint8_t> Write(bool (*writer)(std::string_view, std::vector<std::uint8_t>&, std::string&),
                                std::string_view source) {
    std::vector<std::uint8_t> asset;
    std::string error;
    EXPECT_TRUE(writer(source, asset, error)) << error;
    return asset;
}

std::unique_ptr<ChrCntl_ChrInfo_s> HookCharacter(const std::vector<std::uint8_t>& asset,
                                                 QV::QRT::CharacterImageStore& store, std::string& error) {
    if (asset.size() < kRecord) {
        return nullptr;
    }
    return QV::QRT::Character_HookUpImage("hero.rcb", asset.data() + kRecord,
                                          static_cast<std::uint32_t>(asset.size() - kRecord), store, &error);
}

std::unique_ptr<QV::QRT::MotionBank> HookBank(const std::vector<std::uint8_t>& asset, std::string& error) {
    if (asset.size() < kRecord) {
        return nullptr;
    }
    return QV::QRT::MotionBank_HookUpImage("hero.bnk", asset.data() + kRecord,
                                           static_cast<std::uint32_t>(asset.size() - kRecord), &error);
}

// A character and a bank hooked up from their assets.
struct RegisteredPair {
    std::vector<std::uint8_t> characterAsset;  // set only where the pair owns its images
    std::vector<std::uint8_t> bankAsset;
    QV::QRT::CharacterImageStore store;
    std::unique_ptr<ChrCntl_ChrInfo_s> character;
    std::unique_ptr<QV::QRT::MotionBank> bank;
    std::string error;
};

// Hooks both up, starts the character and registers the bank with it; false, with the error, when a step
// fails.
bool HookAndRegister(const std::vector<std::uint8_t>& characterAsset, const std::vector<std::uint8_t>& bankAsset,
                     RegisteredPair& pair) {
    pair.character = HookCharacter(characterAsset, pair.store, pair.error);
    if (pair.character == nullptr) {
        return false;
    }
    pair.bank = HookBank(bankAsset, pair.error);
    if (pair.bank == nullptr) {
        return false;
    }
    QV::QRT::Character_Init(pair.character.get());
    return QV::QRT::Character_RegisterMotionBank(*pair.bank, *pair.character, &pair.error);
}

TEST(RcbWriterTest, CharacterSourceReadsBack) {
    const std::vector<std::uint8_t> asset = Write(Tools::WriteCharacterAsset, kCharacter);
    ASSERT_GE(asset.size(), kRecord);
    EXPECT_EQ(std::vector<std::uint8_t>(asset.begin(), asset.begin() + kRecord), std::vector<std::uint8_t>(kRecord, 0));
    QV::QRT::CharacterImageStore store;
    std::string error;
    const auto character = HookCharacter(asset, store, error);
    ASSERT_NE(character, nullptr) << error;
    EXPECT_EQ(character->version, 26u);
    EXPECT_EQ(character->nameID[0], Tools::RcbNameHash("HERO"));
    EXPECT_EQ(character->baseScale, 2.0f);
    ASSERT_EQ(character->skeletons.size(), 1u);
    const QV::QRT::Skeleton& skeleton = character->skeletons[0];
    EXPECT_EQ(skeleton.nameID, Tools::RcbNameHash("body"));
    ASSERT_EQ(skeleton.numBones, 4);
    EXPECT_EQ(skeleton.bones[2].parent, 1);
    EXPECT_EQ(skeleton.bones[2].bindType, 3);
    EXPECT_EQ(skeleton.bones[2].bindSourceIdx, 1);
    EXPECT_EQ(skeleton.bones[2].flags, 7u);
    EXPECT_EQ(skeleton.bones[3].bindType, 2);
    ASSERT_EQ(skeleton.boneIndexLookupTable.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& [hash, bone] = skeleton.boneIndexLookupTable[i];
        EXPECT_EQ(hash, Tools::RcbNameHash(std::vector<std::string>{"root", "spine", "hand", "prop"}[bone]));
        EXPECT_TRUE(i == 0 || skeleton.boneIndexLookupTable[i - 1].first < hash);
    }
    EXPECT_EQ(skeleton.mappingTables, (std::vector<std::vector<std::int32_t>>{{0, 1, 2, 3, 4}, {3, 2, 1, 0, 4}}));
    const QV::QRT::SkeletonFilterRef* filter = QV::QRT::Character_GetSkeletonFilterById(character.get(), 9);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->m_filter->Has(0) && filter->m_filter->Has(1) && !filter->m_filter->Has(2));
    ASSERT_EQ(character->animatedUVFilterArr.size(), 1u);
    EXPECT_EQ(character->animatedUVFilterArr[0].m_ID, 2);
    EXPECT_TRUE(character->animatedUVFilterArr[0].m_filter->Has(3));
    ASSERT_EQ(character->poseAdjustments.size(), 2u);
    EXPECT_EQ(character->poseAdjustments[0].adjustmentId, 4);
    ASSERT_EQ(character->poseAdjustments[0].poseDeltas.size(), 2u);
    EXPECT_EQ(character->poseAdjustments[0].poseDeltas[1].boneIdx, 1);
    EXPECT_EQ(character->poseAdjustments[0].poseDeltas[1].translation[1], 1.0f);
    EXPECT_EQ(character->mNumBlendShapes, 2);
    ASSERT_EQ(character->mBlendShapeHashes.size(), 2u);
    EXPECT_LT(character->mBlendShapeHashes[0], character->mBlendShapeHashes[1]);
    EXPECT_EQ(character->referencedContainerIds, std::vector<std::uint32_t>{Tools::RcbNameHash("shared_moves")});
    ASSERT_EQ(character->skeletonBindings.size(), 2u);
    EXPECT_EQ(character->skeletonBindings[1].translation.y, 2.0f);
    EXPECT_EQ(character->skeletonBindings[1].rotation.y, 0.70710678f);
    // One header a model; each holds its own locators in their order.
    ASSERT_EQ(character->locatorTable.size(), 2u);
    ASSERT_EQ(character->locatorTable[0].locators.size(), 2u);
    ASSERT_EQ(character->locatorTable[1].locators.size(), 1u);
    const ChrCntl_Locator_s& grip = character->locatorTable[0].locators[0];
    EXPECT_EQ(grip.id, Tools::RcbNameHash("grip"));
    EXPECT_EQ(grip.boneIndex, 3);
    EXPECT_EQ(grip.rotation.z, 1.0f);
    EXPECT_EQ(grip.translation.z, 3.0f);
    EXPECT_EQ(character->locatorTable[1].locators[0].boneIndex, 2);
    EXPECT_EQ(character->locatorTable[1].locators[0].translation.y, 0.25f);

    // Without filter lines a character has filter 0 over every bone, and one model of slot j for bone j.
    const auto plain = Write(Tools::WriteCharacterAsset, "character c\nskeleton s\nbone a -\nbone b a\n");
    QV::QRT::CharacterImageStore plainStore;
    const auto minimal = HookCharacter(plain, plainStore, error);
    ASSERT_NE(minimal, nullptr) << error;
    const QV::QRT::SkeletonFilterRef* all = QV::QRT::Character_GetSkeletonFilterById(minimal.get(), 0);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->m_filter->Has(0) && all->m_filter->Has(1));
    EXPECT_EQ(minimal->skeletons[0].mappingTables, (std::vector<std::vector<std::int32_t>>{{0, 1, 2}}));
}

TEST(RcbWriterTest, BankSourceReadsBackWithEveryNodeType) {
    const std::vector<std::uint8_t> asset = Write(Tools::WriteBankAsset, kBank);
    std::string error;
    const auto bank = HookBank(asset, error);
    ASSERT_NE(bank, nullptr) << error;
    EXPECT_EQ(bank->sourceCharNameId, Tools::RcbNameHash("hero_moves"));
    EXPECT_EQ(bank->chrInfoNameID[0], Tools::RcbNameHash("hero"));
    EXPECT_GE(bank->maxInstVars, 42u);  // slot 41 named, the rest given above it
    EXPECT_NE(bank->flags, 0);
    ASSERT_EQ(bank->numBytesShared, 100);
    ASSERT_NE(bank->sharedBuffer, nullptr);
    EXPECT_LE(bank->sharedBuffer + 100, asset.data() + asset.size());
    EXPECT_TRUE(std::all_of(bank->sharedBuffer, bank->sharedBuffer + 100, [](std::uint8_t b) { return b == 0; }));
    // A size past the image, or below 0, refuses the bank.
    for (const auto& [size, reason] : {std::pair{0x00100000u, "shared buffer points outside"},
                                       std::pair{0xFFFFFFFFu, "shared buffer size -1 outside"}}) {
        std::vector<std::uint8_t> bad = asset;
        for (int i = 0; i < 4; ++i) {
            bad[kRecord + 60 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
        }
        std::string why;
        EXPECT_EQ(HookBank(bad, why), nullptr);
        EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
    ASSERT_EQ(bank->states.size(), 2u);
    EXPECT_STREQ(bank->states[1].stateName, "All");

    const ChrCntl_AnimNode_s* walk = bank->states[0].stateTree;
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->Type(), kNodeSequence);
    const ChrCntl_AnimNode_s* rate = walk->Child(0);
    ASSERT_EQ(rate->Type(), kNodeFrameRate);
    EXPECT_EQ(rate->InfoAs<ChrCntl_BlendInfo>()->interp, 2.0f);
    EXPECT_EQ(rate->Child(0)->Type(), kNodeMotion);
    EXPECT_EQ(rate->Child(0)->motionRef, bank->motions[0]);
    EXPECT_NE(rate->numFramesInstVarIndex, walk->numFramesInstVarIndex);  // each node its own slot

    const ChrCntl_AnimNode_s* all = bank->states[1].stateTree;
    ASSERT_EQ(all->Type(), kNodeOverlay);
    const std::vector<std::uint8_t> types = {kNodeTransition,
                                             kNodeRandomSelect,
                                             kNodeReverse,
                                             kNodeVariableBlend,
                                             kNodeVariableSelect,
                                             kNodeBlend,
                                             kNodeFrameRange,
                                             kNodeScaleGMTrans,
                                             kNodeEventCheck,
                                             kNodeStitch,
                                             kNodeAdd,
                                             kNodeSubtract,
                                             kNodeScale,
                                             kNodeVariableScale,
                                             kNodeRepeat,
                                             kNodeVariableFrameRate,
                                             kNodeFrameRateInt,
                                             kNodeVariableBlendPose,
                                             kNodePrimary,
                                             kNodeVariableSelectFrame,
                                             kNodeRagdoll,
                                             kNodeAdjustPose};
    ASSERT_EQ(all->numChildren, static_cast<std::int8_t>(types.size()));
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(all->Child(static_cast<std::int32_t>(i))->Type(), types[i]) << i;
    }
    const auto child = [&](std::uint8_t type) {
        return all->Child(static_cast<std::int32_t>(std::find(types.begin(), types.end(), type) - types.begin()));
    };
    const auto* transition = child(kNodeTransition)->InfoAs<ChrCntl_TransitionInfo_s>();
    EXPECT_EQ(transition->duration, 2.0f);
    EXPECT_EQ(transition->outType, CHRCNTL_LOOP);
    EXPECT_EQ(transition->flags, 4);
    EXPECT_EQ(static_cast<const ChrCntl_RandomChildInfo*>(child(kNodeRandomSelect)->Child(0)->childInfo)->weight, 3.0f);
    EXPECT_EQ(static_cast<const ChrCntl_RandomChildInfo*>(child(kNodeRandomSelect)->Child(1)->childInfo)->weight, 1.0f);
    const auto* range =
        static_cast<const ChrCntl_VariableSelectRangeInfo*>(child(kNodeVariableSelect)->Child(1)->childInfo);
    EXPECT_EQ(range->min, 1.0f);
    EXPECT_EQ(range->max, 2.0f);
    EXPECT_EQ(
        static_cast<const ChrCntl_RateChildInfo*>(child(kNodeVariableFrameRate)->Child(0)->childInfo)->fractionalLength,
        2);
    EXPECT_EQ(child(kNodeRepeat)->InfoAs<ChrCntl_RepeatInfo>()->numRepeatsInstVarIndex, 40);
    EXPECT_EQ(child(kNodeRepeat)->InfoAs<ChrCntl_RepeatInfo>()->maxNumRepeats, 3.0f);
    const ChrCntl_AnimNode_s* primary = child(kNodePrimary);
    EXPECT_EQ(primary->motionRef, bank->motions[0]);
    EXPECT_EQ(primary->numFramesInstVarIndex, 41);
    EXPECT_EQ(primary->InfoAs<ChrCntl_PrimaryInfo>()->endFrame, 4.0f);
    EXPECT_EQ(child(kNodeRagdoll)->animFnIndex, kNodeRagdoll | 0x80);
    EXPECT_EQ(child(kNodeAdjustPose)->InfoAs<ChrCntl_AdjustPoseInfo>()->adjustmentId, 4);

    ASSERT_EQ(bank->motions.size(), 2u);
    const ChrCntl_MotionRef_s& motion = *bank->motions[0];
    EXPECT_EQ(motion.isLooping, 1);
    EXPECT_EQ(motion.gameMovementBone, 0);
    EXPECT_EQ(motion.gameMovementFlags, 1);
    EXPECT_EQ(motion.skeletonFilterId, 9);
    EXPECT_EQ(motion.motion.numFrames, 5);
    EXPECT_EQ(motion.motion.compression, ChrCntl_Motion_s::kUncompressed);
    ASSERT_EQ(motion.numEvents, 1);
    const ChrCntl_EventInfo_s& event = motion.events[0];
    EXPECT_STREQ(event.eventName, "footfall");
    EXPECT_EQ(event.frameNum, 1.0f);
    EXPECT_EQ(event.paramBlock.exclusionTimeIdx, 0);
    EXPECT_EQ(event.paramBlock.exclusionHistoryIdx, 1);
    ASSERT_EQ(event.paramBlock.numParams, 4);
    EXPECT_EQ(event.paramBlock.params[0].intVal, 1);
    EXPECT_EQ(event.paramBlock.params[1].floatVal, 0.5f);
    EXPECT_EQ(event.paramBlock.params[2].type, CHRCNTL_EVENT_PARAM_ENUM);
    EXPECT_STREQ(event.paramBlock.params[3].stringVal, "left");

    ASSERT_EQ(bank->transitions.size(), 2u);
    const ChrCntl_StateTransition_s& any = *bank->transitions[0];
    EXPECT_EQ(any.fromStateId, -1);
    EXPECT_EQ(any.toStateId, QV::QRT::Character_MakeStateId("walk"));
    EXPECT_EQ(any.numEvents, 1);
    ASSERT_NE(any.condition, nullptr);
    EXPECT_EQ(any.condition->conditionFnIndex, kCondAnd);
    ASSERT_EQ(any.condition->numChildren, 2);
    const ChrCntl_ConditionNode_s* greater = any.condition->Child(0);
    EXPECT_EQ(greater->conditionFnIndex, kCondGreaterThan);
    EXPECT_EQ(greater->Child(0)->conditionFnIndex, kCondVariable);
    EXPECT_EQ(greater->Child(0)->variableIndex, 3);
    EXPECT_EQ(greater->Child(1)->constant, 0.5f);
    EXPECT_EQ(any.condition->Child(1)->conditionFnIndex, kCondNot);
    const ChrCntl_StateTransition_s& timed = *bank->transitions[1];
    EXPECT_EQ(timed.fromStateId, QV::QRT::Character_MakeStateId("Walk"));
    EXPECT_EQ(timed.onEventIndex, -2);
    EXPECT_EQ(timed.endFrame, 4.0f);
    EXPECT_EQ(timed.parameters.outType, CHRCNTL_HOLD);
    EXPECT_EQ(timed.parameters.flags, 8);
    EXPECT_EQ(timed.condition, nullptr);
}

class RcbWriterPlayTest : public frame_test::FrameRuntime {};

// Keys between are blended: the root's z steps 1 a frame, the hand turns a quarter about z by frame 2.
TEST_F(RcbWriterPlayTest, WrittenStatesPlayTheirKeys) {
    const std::vector<std::uint8_t> characterAsset =
        Write(Tools::WriteCharacterAsset, "character hero\nskeleton s\nbone root -\nbone hand root\nfilter 9 all\n");
    const std::vector<std::uint8_t> bankAsset = Write(Tools::WriteBankAsset, kBank);
    QV::QRT::CharacterImageStore store;
    std::string error;
    auto character = HookCharacter(characterAsset, store, error);
    ASSERT_NE(character, nullptr) << error;
    auto bank = HookBank(bankAsset, error);
    ASSERT_NE(bank, nullptr) << error;
    QV::QRT::Character_Init(character.get());
    QV::QRT::Character_RegisterMotionBank(*bank, *character);
    ChrCntl_AnimViewInfo_s view;
    ChrCntl_AnimView_Init(&view, character.get(), nullptr);
    ASSERT_TRUE(ChrCntl_AnimView_InitInstVars(&view));
    view.skeletonIndex = 0;
    const float halfTurn = std::sqrt(0.5f);
    const struct {
        float at;
        float rootZ;
        float handRotZ;
    } cases[] = {{2.0f, 1.0f, std::sin(0.39269908f)}, {4.0f, 2.0f, halfTurn}, {7.0f, 3.5f, halfTurn}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        ASSERT_TRUE(ChrCntl_AnimView_EnterState(&view, QV::QRT::Character_MakeStateId("walk"), c.at));
        ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&view, nullptr);
        ASSERT_NE(frame, nullptr);
        EXPECT_NEAR(frame->frame.transform[0].translation.z, c.rootZ, 1e-5f);
        EXPECT_NEAR(frame->frame.transform[1].rotation.z, c.handRotZ, 2e-2f);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
    ChrCntl_AnimView_DeInitInstVars(&view);
    QV::QRT::Character_UnregisterMotionBank(*bank, *character);
    QV::QRT::Character_DeInit(character.get());
}

// A motion in each encoding registers, and its state plays the keys within the encoding's quantisation.
TEST_F(RcbWriterPlayTest, StatesOfEveryEncodingPlayTheirKeys) {
    const std::vector<std::uint8_t> characterAsset =
        Write(Tools::WriteCharacterAsset, "character hero\nskeleton s\nbone root -\nbone hand root\nfilter 9 all\n");
    std::string bankSource = "bank moves\ncharacter hero\nbones root hand\n";
    const char* encodings[] = {"uncompressed", "ska", "skaold", "diraze", "quillmoor"};
    for (const char* encoding : encodings) {
        bankSource += std::string("motion ") + encoding + " frames=9 filter=9 encoding=" + encoding + "\n" +
                      "key 0 root 0 0 0 1 0 0 0\nkey 8 root 0 0 0 1 0 0 8\nkey 0 hand 0 0 0.38268 0.92388 0 1 0\n" +
                      "state " + encoding + " (motion " + encoding + ")\n";
    }
    const std::vector<std::uint8_t> bankAsset = Write(Tools::WriteBankAsset, bankSource);
    RegisteredPair pair;
    ASSERT_TRUE(HookAndRegister(characterAsset, bankAsset, pair)) << pair.error;
    const auto& character = pair.character;
    const auto& bank = pair.bank;
    ChrCntl_AnimViewInfo_s view;
    ChrCntl_AnimView_Init(&view, character.get(), nullptr);
    ASSERT_TRUE(ChrCntl_AnimView_InitInstVars(&view));
    view.skeletonIndex = 0;
    for (const char* encoding : encodings) {
        SCOPED_TRACE(encoding);
        ASSERT_TRUE(ChrCntl_AnimView_EnterState(&view, QV::QRT::Character_MakeStateId(encoding), 5.0f));
        ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&view, nullptr);
        ASSERT_NE(frame, nullptr);
        EXPECT_NEAR(frame->frame.transform[0].translation.z, 5.0f, 1e-3f);
        EXPECT_NEAR(std::abs(frame->frame.transform[1].rotation.z), 0.38268f, 3e-4f);
        EXPECT_NEAR(frame->frame.transform[1].translation.y, 1.0f, 1e-4f);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
    ChrCntl_AnimView_DeInitInstVars(&view);
    QV::QRT::Character_UnregisterMotionBank(*bank, *character);
    QV::QRT::Character_DeInit(character.get());
}

// Keyed weights come out by the character's blend-shape table (ordered by name hash, not by line): blended
// between keys, held after the last, and 0 for a shape the clip does not key.
TEST_F(RcbWriterPlayTest, KeyedBlendShapeWeightsPlayByTheCharactersTable) {
    const std::vector<std::uint8_t> characterAsset = Write(Tools::WriteCharacterAsset,
                                                           "character hero\nskeleton s\nbone root -\nfilter 9 all\n"
                                                           "blendshape grow\nblendshape frown\nblendshape wink\n");
    const std::vector<std::uint8_t> bankAsset =
        Write(Tools::WriteBankAsset,
              "bank moves\ncharacter hero\nbones root\nmotion m frames=11 filter=9 encoding=ska\n"
              "shapekey 0 grow 0\nshapekey 10 grow 1\nshapekey 4 frown -0.5\nstate S (motion m)\n");
    RegisteredPair pair;
    ASSERT_TRUE(HookAndRegister(characterAsset, bankAsset, pair)) << pair.error;
    const auto& hashes = pair.character->mBlendShapeHashes;
    ASSERT_EQ(hashes.size(), 3u);
    const auto slot = [&](const char* name) {
        return static_cast<std::size_t>(std::find(hashes.begin(), hashes.end(), Tools::RcbNameHash(name)) -
                                        hashes.begin());
    };
    ChrCntl_AnimViewInfo_s view;
    ChrCntl_AnimView_Init(&view, pair.character.get(), nullptr);
    ASSERT_TRUE(ChrCntl_AnimView_InitInstVars(&view));
    view.skeletonIndex = 0;
    view.numBlendShapes = 3;
    for (const float at : {0.0f, 3.0f, 7.0f, 10.0f}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(ChrCntl_AnimView_EnterState(&view, QV::QRT::Character_MakeStateId("S"), at));
        ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&view, nullptr);
        ASSERT_NE(frame, nullptr);
        const float* weights = frame->frame.blendShapeWeight;
        EXPECT_NEAR(weights[slot("grow")], at / 10.0f, 0.5f / 127.0f);
        EXPECT_NEAR(weights[slot("frown")], -0.5f, 0.5f / 127.0f);
        EXPECT_EQ(weights[slot("wink")], 0.0f);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
    ChrCntl_AnimView_DeInitInstVars(&view);
    QV::QRT::Character_UnregisterMotionBank(*pair.bank, *pair.character);
    QV::QRT::Character_DeInit(pair.character.get());
}

// A locator whose bone lies outside the frame is refused at hook-up, naming its offset.
TEST(RcbWriterTest, ALocatorOutsideTheFrameIsRefused) {
    std::vector<std::uint8_t> asset = Write(Tools::WriteCharacterAsset, kCharacter);
    const std::uint32_t grip = Tools::RcbNameHash("grip");
    const std::uint8_t id[4] = {static_cast<std::uint8_t>(grip >> 24), static_cast<std::uint8_t>(grip >> 16),
                                static_cast<std::uint8_t>(grip >> 8), static_cast<std::uint8_t>(grip)};
    const auto at = std::search(asset.begin() + kRecord, asset.end(), std::begin(id), std::end(id));
    ASSERT_NE(at, asset.end());
    *(at + 44 + 2) = 0x01;  // bone 256 + 3
    QV::QRT::CharacterImageStore store;
    std::string error;
    EXPECT_EQ(HookCharacter(asset, store, error), nullptr);
    EXPECT_NE(error.find("locator bone 259 outside the frame"), std::string::npos) << error;
}

// A rest pose becomes the inverse of its rigid matrix; bones without one get the identity. The matrices
// are checked when read: a non-finite element or a block past the image refuses the character.
TEST(RcbWriterTest, RestPosesBecomeInverseBindMatrices) {
    constexpr std::string_view kPosed = R"(character posed
skeleton body
bone root -
bone arm root
rest arm 0 0.70710678 0 0.70710678 2 0 1234.5
)";
    std::vector<std::uint8_t> asset = Write(Tools::WriteCharacterAsset, kPosed);
    QV::QRT::CharacterImageStore store;
    std::string error;
    {
        const auto character = HookCharacter(asset, store, error);
        ASSERT_NE(character, nullptr) << error;
        const auto& mats = character->skeletons[0].invBindMats;
        ASSERT_EQ(mats.size(), 2u);
        const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        EXPECT_EQ(mats[0], identity);
        // A quarter turn about y takes x to -z and z to x; undone, the rest position (2, 0, 1234.5) comes
        // back to the origin.
        const std::array<float, 16> inverse{0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1234.5f, 0, -2, 1};
        for (std::size_t e = 0; e < 16; ++e) {
            EXPECT_NEAR(mats[1][e], inverse[e], 1e-3f) << "element " << e;
        }
    }

    const auto word = [](std::uint32_t v) {
        return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    };
    const auto put = [&](std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
        const auto w = word(v);
        std::copy(w.begin(), w.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // The skeleton record: name hash, bone count, bones, then the inverse bind matrices' pointer.
    const auto hash = word(Tools::RcbNameHash("body"));
    const auto record = static_cast<std::size_t>(
        std::search(asset.begin() + kRecord, asset.end(), hash.begin(), hash.end()) - asset.begin());
    ASSERT_LT(record + 16, asset.size());
    const std::uint32_t matrices = std::uint32_t{asset[record + 12]} << 24 | std::uint32_t{asset[record + 13]} << 16 |
                                   std::uint32_t{asset[record + 14]} << 8 | asset[record + 15];
    const std::size_t translation = kRecord + matrices + 64 + 4 * 12;  // bone 1, element 12
    ASSERT_LT(translation, asset.size());
    const struct {
        std::size_t at;
        std::uint32_t value;
        const char* reason;
    } spoils[] = {
        {translation, 0x7FC00000u, "inverse bind matrix of bone 1 is not finite"},
        {record + 12, static_cast<std::uint32_t>(asset.size() - kRecord - 64), "inverse bind matrices points outside"},
    };
    for (const auto& spoil : spoils) {
        SCOPED_TRACE(spoil.reason);
        std::vector<std::uint8_t> bad = asset;
        put(bad, spoil.at, spoil.value);
        QV::QRT::CharacterImageStore badStore;
        EXPECT_EQ(HookCharacter(bad, badStore, error), nullptr);
        EXPECT_NE(error.find(spoil.reason), std::string::npos) << error;
    }
}

TEST(RcbWriterTest, BadSourcesAreRefusedWithTheirLine) {
    struct Case {
        bool bank;
        const char* source;
        const char* reason;
    };
    const Case cases[] = {
        {false, "skeleton s\nbone a -\n", "no character line"},
        {false, "character c\n", "no skeleton"},
        {false, "character c\nskeleton s\n", "has no bones"},
        {false, "character c\nbone a -\n", "before any skeleton"},
        {false, "character c\nskeleton s\nbone a b\n", "line 3: parent 'b' is not an earlier bone"},
        {false, "character c\nskeleton s\nbone a -\nbone a a\n", "named twice"},
        {false, "character c\nskeleton s\nbone a - bind=sideways\n", "bind is"},
        {false, "character c\nskeleton s\nbone a - colour=red\n", "unexpected 'colour=red'"},
        {false, "character c\nskeleton s\nbone a -\nlocator 1 l a 0 0 0 1 0 0 0\n", "locator model: "},
        {false, "character c\nskeleton s\nbone a -\nlocator 0 l b 0 0 0 1 0 0 0\n", "no bone 'b'"},
        {false, "character c\nskeleton s\nbone a -\nbinding 0 0 0 1 0 0\n", "binding takes"},
        {false, "character c\nskeleton s\nbone a -\nrest b 0 0 0 1 0 0 0\n", "no bone 'b'"},
        {false, "character c\nskeleton s\nbone a -\nrest a 0 0 0 1 0 0\n", "rest takes"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1 encoding=zip\n", "line 3: unknown encoding 'zip'"},
        {true, "bank b\ncharacter c\nmotion m frames=5000 positions=1 encoding=diraze\n",
         "motion 'm': frame count of 5000"},
        {false, "character c\nskeleton s\nbone a -\nmodel 0 1\n", "one frame slot for each"},
        {false, "character c\nskeleton s\nbone a -\nmodel 130\n", "from 0 to 129"},
        {false, "character c\nskeleton s\nbone a -\nfilter 1 b\n", "no bone 'b'"},
        {false, "character c\nversion 27\nskeleton s\nbone a -\n", "from 25 to 26"},
        {false, "character c\nscale nan\nskeleton s\nbone a -\n", "not a finite number"},
        {false, "character c\nskeleton s\nbone a -\nwobble\n", "line 4: 'wobble' is not a directive"},
        {true, "character c\nmotion m frames=1 positions=1\n", "a bank line"},
        {true, "bank b\ncharacter c\nshared 0\n", "from 1 to"},
        {true, "bank b\ncharacter c\nmotion m positions=1\n", "needs frames="},
        {true, "bank b\ncharacter c\nmotion m frames=1\n", "needs positions="},
        {true, "bank b\ncharacter c\nmotion m frames=0 positions=1\n", "from 1 to"},
        {true, "bank b\ncharacter c\nmotion m frames=1 positions=131\n", "from 1 to 130"},
        {true, "bank b\ncharacter c\nkey 0 0 0 0 0 1 0 0 0\n", "key before any motion"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1\nkey 2 0 0 0 0 1 0 0 0\n", "key frame"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1\nkey 0 1 0 0 0 1 0 0 0\n", "positions"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1\nkey 0 0 0 0 0 1 0 0\n", "takes a frame"},
        {true, "bank b\ncharacter c\nshapekey 0 s 1\n", "line 3: shapekey before any motion"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1\nshapekey 0 s 1\n", "line 4: motion 'm' keys blend"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1 encoding=ska\nshapekey 0 s\n", "shapekey takes"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1 encoding=ska\nshapekey 2 s 1\n", "shapekey frame"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1 encoding=ska\nshapekey 0 s 1.5\n", "from -1 to 1"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1 encoding=ska\nshapekey 0 s nan\n", "finite"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1 encoding=ska\nshapekey 1 s 1\nshapekey 1 s 0\n",
         "line 5: blend shape s keyed twice at frame 1"},
        {true,
         "bank b\ncharacter c\nmotion m frames=20000 positions=1 encoding=ska\nshapekey 0 a 1\n"
         "shapekey 0 b 1\nshapekey 0 c 1\nshapekey 0 d 1\n",
         "motion 'm': blend-shape block of 80020"},
        {true, "bank b\ncharacter c\nevent 0 x\n", "event before any motion"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1\nevent 0 x colour:red\n", "int:, float:"},
        {true, "bank b\ncharacter c\nstate S (sequence\n", "line 3: a '(' is never closed"},
        {true, "bank b\ncharacter c\nstate S (sequence))\n", "closes nothing"},
        {true, "bank b\ncharacter c\nstate S (wiggle)\n", "line 3: 'wiggle' is not a node type"},
        {true, "bank b\ncharacter c\nstate S (motion nothing)\n", "names no motion"},
        {true, "bank b\ncharacter c\nstate S sequence\n", "one bracketed tree"},
        {true, "bank b\ncharacter c\nstate S ((motion m))\n", "start with a word"},
        {true, "bank b\ncharacter c\nstate S (sequence)\nstate s (sequence)\n", "named twice"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1\nstate S (framerate factor=0 (motion m))\n",
         "a factor of 0"},
        {true, "bank b\ncharacter c\nstate S (random slot=40000)\n", "slot: "},
        {true, "bank b\ncharacter c\nstate S (sequence weight=2)\n", "unexpected 'weight=2'"},
        {true, "bank b\ncharacter c\nmotion m frames=2 positions=1\nstate S (motion m (sequence))\n",
         "takes no children"},
        {true, "bank b\ncharacter c\nrule * S when (> v1)\n", "takes 2 operands"},
        {true, "bank b\ncharacter c\nrule * S when (maybe v1)\n", "not a condition"},
        {true, "bank b\ncharacter c\nrule * S when (> v1 2) extra\n", "words after the condition"},
        {true, "bank b\ncharacter c\nrule * S out=7\n", "out: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::vector<std::uint8_t> asset;
        std::string error;
        EXPECT_FALSE(c.bank ? Tools::WriteBankAsset(c.source, asset, error)
                            : Tools::WriteCharacterAsset(c.source, asset, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Depth beyond the reader's: refused by the writer rather than written.
    std::string deep = "bank b\ncharacter c\nstate S ";
    for (int i = 0; i < 80; ++i) {
        deep += "(sequence ";
    }
    deep += std::string(80, ')');
    std::vector<std::uint8_t> asset;
    std::string error;
    EXPECT_FALSE(Tools::WriteBankAsset(deep, asset, error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

// Whatever a cut source still says is either refused or written as an image the runtime accepts.
TEST(RcbWriterTest, EveryPrefixOfASourceIsRefusedOrReadable) {
    constexpr std::string_view kShapeBank =
        "bank b\ncharacter c\nbones root\nmotion m frames=12 encoding=ska\nshapekey 0 grow 0.25\n"
        "shapekey 11 grow -1\nshapekey 3 blink 1\n";
    const std::pair<bool, std::string_view> sources[] = {{false, kCharacter}, {true, kBank}, {true, kShapeBank}};
    for (const auto& [isBank, source] : sources) {
        for (std::size_t n = 0; n <= source.size(); ++n) {
            std::vector<std::uint8_t> asset;
            std::string error;
            const std::string_view prefix = source.substr(0, n);
            if (!(isBank ? Tools::WriteBankAsset(prefix, asset, error)
                         : Tools::WriteCharacterAsset(prefix, asset, error))) {
                EXPECT_FALSE(error.empty()) << n;
                continue;
            }
            std::string refusal;
            QV::QRT::CharacterImageStore store;
            const bool read =
                isBank ? HookBank(asset, refusal) != nullptr : HookCharacter(asset, store, refusal) != nullptr;
            EXPECT_TRUE(read) << n << ": " << refusal;
        }
    }
}

std::string DemoSource(const char* path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path << " (run from the repository root)";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The bank written for the character, as the disc's build writes it.
std::vector<std::uint8_t> WriteFor(std::string_view bank, std::string_view character) {
    std::vector<std::uint8_t> asset;
    std::string error;
    EXPECT_TRUE(Tools::WriteBankAssetFor(bank, character, asset, error)) << error;
    return asset;
}

// The demo disc's presenter: his character and bank of motions write, hook up and register, every state
// with its tree.
TEST(RcbWriterTest, ThePresentersCharacterAndBankPlayTogether) {
    const auto source = DemoSource;
    const std::string characterSource = source("data/demo/presenter_vantor.character");
    const std::vector<std::uint8_t> characterAsset = Write(Tools::WriteCharacterAsset, characterSource);
    const std::vector<std::uint8_t> bankAsset = WriteFor(source("data/demo/presenter_vantor.bank"), characterSource);
    QV::QRT::CharacterImageStore store;
    std::string error;
    auto character = HookCharacter(characterAsset, store, error);
    ASSERT_NE(character, nullptr) << error;
    auto bank = HookBank(bankAsset, error);
    ASSERT_NE(bank, nullptr) << error;
    EXPECT_EQ(bank->chrInfoNameID[0], character->nameID[0]);
    QV::QRT::Character_Init(character.get());
    // His clips come in every encoding, and every one passes the registration check.
    ASSERT_TRUE(QV::QRT::Character_RegisterMotionBank(*bank, *character, &error)) << error;
    std::set<std::int32_t> encodings;
    for (const ChrCntl_MotionRef_s* motion : bank->motions) {
        EXPECT_NE(motion->motion.compressedData, nullptr) << motion->id;
        encodings.insert(motion->motion.compression & 0xFFFF);
    }
    EXPECT_EQ(encodings, (std::set<std::int32_t>{0, 1, 3, 4}));
    ASSERT_EQ(character->locatorTable.size(), 1u);
    EXPECT_EQ(character->locatorTable[0].locators.size(), 3u);
    for (const char* state : {"idle", "walk", "run", "turn_45", "turn_90", "into_walk", "outof_run_straight",
                              "cutscene_S6_1056A_MRV_ALL"}) {
        EXPECT_NE(QV::QRT::Character_GetStateTree(character.get(), QV::QRT::Character_MakeStateId(state)), nullptr)
            << state;
    }
    QV::QRT::Character_UnregisterMotionBank(*bank, *character);
    QV::QRT::Character_DeInit(character.get());
}

// The disc's presenter, his character and bank written from their sources (kept in the pair: the bank reads
// its shared buffer in place), hooked up and registered.
bool RegisterPresenter(RegisteredPair& pair) {
    const std::string characterSource = DemoSource("data/demo/presenter_vantor.character");
    pair.characterAsset = Write(Tools::WriteCharacterAsset, characterSource);
    pair.bankAsset = WriteFor(DemoSource("data/demo/presenter_vantor.bank"), characterSource);
    return HookAndRegister(pair.characterAsset, pair.bankAsset, pair);
}

// The presenter's bank with every motion in one encoding (those that key blend shapes in the encodings that
// carry them), written for his character: each registers whole, every clip bound. His character has a blend
// shape, so each Diraze clip carries its channel; written alone, the last of them read past its end.
TEST(RcbWriterTest, ThePresentersBankInEveryEncodingRegistersWhole) {
    const std::string characterSource = DemoSource("data/demo/presenter_vantor.character");
    const std::string source = DemoSource("data/demo/presenter_vantor.bank");
    const std::pair<const char*, std::int32_t> encodings[] = {
        {"uncompressed", 3}, {"ska", 0}, {"skaold", 0}, {"diraze", 1}, {"quillmoor", 4}};
    for (const auto& [encoding, code] : encodings) {
        SCOPED_TRACE(encoding);
        const std::string bank = Tools::BankSourceInEncoding(source, encoding);
        RegisteredPair pair;
        pair.characterAsset = Write(Tools::WriteCharacterAsset, characterSource);
        pair.bankAsset = WriteFor(bank, characterSource);
        ASSERT_TRUE(HookAndRegister(pair.characterAsset, pair.bankAsset, pair)) << pair.error;
        std::size_t inIt = 0;  // all but his resting motion, which keys his blend shape
        for (const ChrCntl_MotionRef_s* motion : pair.bank->motions) {
            EXPECT_NE(motion->motion.compressedData, nullptr) << motion->id;
            inIt += (motion->motion.compression & 0xFFFF) == code ? 1 : 0;
        }
        EXPECT_GE(inIt + 1, pair.bank->motions.size());
        QV::QRT::Character_UnregisterMotionBank(*pair.bank, *pair.character);
        QV::QRT::Character_DeInit(pair.character.get());
    }
}

// A bank written for another character than its own is refused, and so are blend shapes the character
// lacks and Diraze blend shapes in a bank written alone.
TEST(RcbWriterTest, ABankWrittenForItsCharacterMustMatchIt) {
    const std::string character = "character hero\nskeleton body\nbone root -\nblendshape smile\n";
    const std::string head = "bank moves\ncharacter hero\nbones root\nmotion m frames=2 encoding=diraze\n";
    struct Case {
        std::string bank;
        bool forCharacter;
        const char* reason;
    };
    const Case cases[] = {
        {"bank moves\ncharacter villain\n", true, "for character villain, not hero"},
        {head + "shapekey 0 frown 1\n", true, "frown is not the character's"},
        {head + "shapekey 0 smile 1\n", false, "written for its character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::uint8_t> asset;
        std::string error;
        EXPECT_FALSE(c.forCharacter ? Tools::WriteBankAssetFor(c.bank, character, asset, error)
                                    : Tools::WriteBankAsset(c.bank, asset, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::vector<std::uint8_t> asset;
    std::string error;
    EXPECT_TRUE(Tools::WriteBankAssetFor(head + "shapekey 0 smile 1\n", character, asset, error)) << error;
}

// The presenter's frame in a state entered afresh at a frame number, from a bare view of his character.
class PresenterFrames {
public:
    explicit PresenterFrames(RegisteredPair& pair) : mPair(pair) {
        ChrCntl_AnimView_Init(&mView, pair.character.get(), nullptr);
        mReady = ChrCntl_AnimView_InitInstVars(&mView);
        mView.skeletonIndex = 0;
        mView.numBlendShapes = static_cast<std::int16_t>(pair.character->mNumBlendShapes);
    }
    ~PresenterFrames() {
        ChrCntl_AnimView_DeInitInstVars(&mView);
        QV::QRT::Character_UnregisterMotionBank(*mPair.bank, *mPair.character);
        QV::QRT::Character_DeInit(mPair.character.get());
    }
    PresenterFrames(const PresenterFrames&) = delete;
    PresenterFrames& operator=(const PresenterFrames&) = delete;
    [[nodiscard]] std::optional<ChrCntl_AnimFrame> At(const char* state, float at) {
        if (!mReady || !ChrCntl_AnimView_EnterState(&mView, QV::QRT::Character_MakeStateId(state), at)) {
            return std::nullopt;
        }
        ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&mView, nullptr);
        if (frame == nullptr) {
            return std::nullopt;
        }
        const ChrCntl_AnimFrame copy = frame->frame;
        ChrCntl_AnimFrame_ReleaseFrame(frame);
        return copy;
    }
    // The state's length as the last frame left it.
    [[nodiscard]] float Length() const { return mView.numFrames; }

private:
    RegisteredPair& mPair;
    ChrCntl_AnimViewInfo_s mView;
    bool mReady = false;
};

// Names each footfall the view's handler receives by the leg it names.
class FootfallRecorder final : public IQRTEventHandler {
public:
    void HandleEvent(const char* eventName, const ChrCntl_EventParamBlock* block) override {
        if (std::string_view(eventName) == "particle_trigger" && block->numParams >= 3 &&
            block->params[2].type == CHRCNTL_EVENT_PARAM_STRING) {
            mLegs.emplace_back(block->params[2].stringVal);
            if (block->params[0].type == CHRCNTL_EVENT_PARAM_STRING) {
                mEffects.insert(block->params[0].stringVal);
            }
        }
    }
    std::vector<std::string> mLegs;
    std::set<std::string> mEffects;
};

// The game's animation variables as the animate plug-in gives a character it plays: 1.0 in the slots it
// starts at 1.0 (the walk-to-run ratio 5, the walk speed 6, the jog and walk frame rates 40 and 41, and
// every slot it leaves unnamed), 0.0 in the pitch (15) and the variant (24).
float GameDefault(ChrCntl_AnimViewInfo_s*, std::int32_t index) {
    return index == 15 || index == 24 ? 0.0f : 1.0f;
}
class GameVariables {
public:
    GameVariables() {
        std::fill(std::begin(mTable), std::end(mTable), ChrCntl_VariableFnTableEntry{"default", &GameDefault});
        ChrCntl_RegisterVariableFnTable(mTable, static_cast<std::int32_t>(std::size(mTable)));
    }
    ~GameVariables() { ChrCntl_RegisterVariableFnTable(nullptr, 0); }
    GameVariables(const GameVariables&) = delete;
    GameVariables& operator=(const GameVariables&) = delete;

private:
    ChrCntl_VariableFnTableEntry mTable[64];
};

// The presenter's walk, played a second at the game's rate of 60 ticks, sets his left foot down as it
// starts, his right a third of a second later and his left again as the stride comes round; the
// footfalls reach the view's event handler, naming an effect of the disc.
TEST_F(RcbWriterPlayTest, ThePresentersWalkSendsHisFootfallsToTheHandler) {
    const GameVariables variables;
    RegisteredPair pair;
    ASSERT_TRUE(RegisterPresenter(pair)) << pair.error;
    const auto& character = pair.character;
    const auto& bank = pair.bank;
    FootfallRecorder handler;
    ChrCntl_AnimViewInfo_s view;
    QRTUtils::SetupAnimViewInfo(&view, character.get(), nullptr, &handler, 0, 0, "");
    ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(&view, QV::QRT::Character_MakeStateId("walk"), false, false));
    for (int tick = 0; tick < 60; ++tick) {
        EXPECT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&view, 1.0f / 60.0f, nullptr, -1, nullptr));
    }
    EXPECT_EQ(handler.mLegs, (std::vector<std::string>{"leg_l", "leg_r", "leg_l"}));
    // He has no body on the ground to name a surface, so each footfall plays the effect it names: the disc
    // carries it.
    ASSERT_FALSE(handler.mEffects.empty());
    for (const std::string& effect : handler.mEffects) {
        EXPECT_TRUE(std::ifstream("data/demo/effects/" + effect + ".pyra")) << effect;
    }
    QRTUtils::DeinitAnimViewInfo(&view);
    QV::QRT::Character_UnregisterMotionBank(*bank, *character);
    QV::QRT::Character_DeInit(character.get());
}

// His joy cheers two to four times (the repeat's draw), each cheer's end striking a puff of dust at his cane's
// tip: the event names the locator, not a bone.
TEST_F(RcbWriterPlayTest, TheJoysCheersEachStrikeAPuffAtTheCanesTip) {
    const GameVariables variables;
    RegisteredPair pair;
    ASSERT_TRUE(RegisterPresenter(pair)) << pair.error;
    FootfallRecorder handler;
    ChrCntl_AnimViewInfo_s view;
    QRTUtils::SetupAnimViewInfo(&view, pair.character.get(), nullptr, &handler, 0, 0, "");
    ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(
        &view, QV::QRT::Character_MakeStateId("cutscene_S6_0154A_MRV_ALL"), false, false));
    int ticks = 0;
    for (; ticks < 600 && !ChrCntl_Extensions_AnimEnd(&view); ++ticks) {
        EXPECT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&view, 1.0f / 60.0f, nullptr, -1, nullptr));
    }
    EXPECT_GE(ticks, 78);
    EXPECT_LE(ticks, 162);
    EXPECT_GE(handler.mLegs.size(), 2u);
    EXPECT_LE(handler.mLegs.size(), 4u);
    for (const std::string& at : handler.mLegs) {
        EXPECT_EQ(at, "cane_tip");
    }
    QRTUtils::DeinitAnimViewInfo(&view);
    QV::QRT::Character_UnregisterMotionBank(*pair.bank, *pair.character);
    QV::QRT::Character_DeInit(pair.character.get());
}

// His moves carry him by their root motion: from his stance, blended in as the game starts them, a move
// along a side covers a square's width (10 units) a square straight ahead along his own z, footfalls on
// the way (two squares in the one square's stride at half pace, its ground doubled: two footfalls). Round a corner he
// ends where the corner has him stand, on the next side's first square: on along the side and in towards the board (his
// -x) by a square less his stance's 7.5 in from a square's centre, his hips turned to the corner's facing (the game
// turns him as the move ends); from the square before a corner the step onto it crosses the same ground as the quarter
// turn round it, and off the corner he turns on the spot. His hips stay over the ground he stands on, and the blend
// into his stance after the move carries him no further: held on its last frame, the move stands still under the blend.
TEST_F(RcbWriterPlayTest, ThePresentersMovesCarryHimToHisSquares) {
    RegisteredPair pair;
    ASSERT_TRUE(RegisterPresenter(pair)) << pair.error;
    const auto& character = pair.character;
    struct Case {
        const char* state;
        float x, z;              // ground covered in his axes as he sets off
        float facingX, facingZ;  // his hips' facing at the end
        std::size_t footfalls;
    };
    constexpr float kHalf = 0.70710678f;
    const Case cases[] = {
        {"walk_1sq", 0.0f, 10.0f, 0.0f, 1.0f, 2},        {"walk_2sq", 0.0f, 20.0f, 0.0f, 1.0f, 2},
        {"walk_1sq_45", -2.5f, 12.5f, -kHalf, kHalf, 4}, {"walk_2sq_45", -2.5f, 22.5f, -kHalf, kHalf, 6},
        {"turn_90", -2.5f, 2.5f, -1.0f, 0.0f, 0},        {"turn_45_into_corner", -2.5f, 2.5f, -kHalf, kHalf, 0},
        {"turn_45", 0.0f, 0.0f, -kHalf, kHalf, 0},
    };
    const std::int32_t idle = QV::QRT::Character_MakeStateId("idle");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        FootfallRecorder handler;
        ChrCntl_AnimViewInfo_s view;
        QRTUtils::SetupAnimViewInfo(&view, character.get(), nullptr, &handler, 0, 0, "");
        cVector moved(0.0f, 0.0f, 0.0f, 0.0f);
        const auto tick = [&view, &moved] {
            const bool played =
                ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&view, 1.0f / 60.0f, nullptr, -1, nullptr);
            const ChrCntl_Transform& step = view.gameMovement;
            moved =
                cVector(moved.x + step.translation.x, moved.y + step.translation.y, moved.z + step.translation.z, 0.0f);
            EXPECT_NEAR(step.rotation.w, 1.0f, 1e-6f);
            EXPECT_NEAR(view.boneMatrices[0].wa.z, 0.0f, 1e-4f);
            return played;
        };
        ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(&view, idle, false, false));
        for (int t = 0; t < 30; ++t) {
            ASSERT_TRUE(tick());
        }
        moved = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(
            ChrCntl_Extensions_TransitionToStateById(&view, QV::QRT::Character_MakeStateId(c.state), true, false));
        int ticks = 0;
        for (; ticks < 600 && !ChrCntl_Extensions_AnimEnd(&view); ++ticks) {
            ASSERT_TRUE(tick());
        }
        EXPECT_LT(ticks, 600);
        const cVector facing = Normalised(view.boneMatrices[0].za);
        EXPECT_NEAR(facing.x, c.facingX, 1e-3f);
        EXPECT_NEAR(facing.y, 0.0f, 1e-3f);
        EXPECT_NEAR(facing.z, c.facingZ, 1e-3f);
        // The game hears of the end a few ticks late, then blends him into his stance.
        for (int t = 0; t < 3; ++t) {
            ASSERT_TRUE(tick());
        }
        ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(&view, idle, true, false));
        EXPECT_TRUE(ChrCntl_Transition_CurrentlyTransitioning(&view, view.prevStateHeadIndex));
        for (int t = 0; t < 30; ++t) {
            ASSERT_TRUE(tick());
        }
        EXPECT_FALSE(ChrCntl_Transition_CurrentlyTransitioning(&view, view.prevStateHeadIndex));
        EXPECT_NEAR(moved.x, c.x, 1e-3f);
        EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
        EXPECT_NEAR(moved.z, c.z, 1e-3f);
        EXPECT_EQ(handler.mLegs.size(), c.footfalls);
        QRTUtils::DeinitAnimViewInfo(&view);
    }
    QV::QRT::Character_UnregisterMotionBank(*pair.bank, *character);
    QV::QRT::Character_DeInit(character.get());
}

// Resting, the presenter weighs his one blend shape, his hat's crown, up to full halfway through the loop
// and back down: the keys of his resting motion, played by his character's table.
// He pulls up from a walk or a run by his setting off played backwards: his legs start as far apart as
// the stride or the run leaves them (and bent forward from a run) and close together at the pull-up's end,
// from a run four times as slowly (61 frames, its last frame the set-off's first).
TEST_F(RcbWriterPlayTest, HePullsUpByHisSettingOffPlayedBackwards) {
    RegisteredPair pair;
    ASSERT_TRUE(RegisterPresenter(pair)) << pair.error;
    PresenterFrames frames(pair);
    struct Case {
        const char* state;
        float at;
        float leg;   // the left leg's rotation about x (quaternion x)
        float body;  // the body's
    };
    for (const Case& c : {Case{"outof_walk", 0.0f, -0.21644f, 0.0f}, Case{"outof_walk_straight", 19.0f, 0.0f, 0.0f},
                          Case{"outof_run", 0.0f, -0.34202f, 0.08716f}, Case{"outof_run", 30.0f, -0.17365f, 0.04362f},
                          Case{"outof_run_straight", 60.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.at));
        const std::optional<ChrCntl_AnimFrame> frame = frames.At(c.state, c.at);
        ASSERT_TRUE(frame.has_value());
        EXPECT_NEAR(frame->transform[1].rotation.x, c.leg, 1e-3f);
        EXPECT_NEAR(frame->transform[0].rotation.x, c.body, 1e-3f);
    }
}

// His trees on the values the game keeps: the walk picks his stride and the run blends fully to the dash,
// his head level over both (pitch 0); looking round, the head's turn lies over his stance; shining the cane
// his head bows to it; his gestures add to his stance, some at half strength (a scale, and the variant's
// weighing); the joy, entered, draws how often it cheers (two to four times); going once he holds the gavel
// raised at the range's end, and at the sale strikes it. Each case: a bone's rotation component (x, y or z) at a frame,
// and the state's length.
TEST_F(RcbWriterPlayTest, HisTreesPlayAsTheGamesVariablesChoose) {
    const GameVariables variables;
    RegisteredPair pair;
    ASSERT_TRUE(RegisterPresenter(pair)) << pair.error;
    PresenterFrames frames(pair);
    enum Bone { kBody = 0, kLegL = 1, kHead = 3, kCane = 6 };
    struct Case {
        const char* state;
        float at;
        Bone bone;
        int axis;
        float value;
        float lowest;  // the state's length, within these
        float highest;
    };
    const Case cases[] = {
        {"walk", 0.0f, kLegL, 0, -0.21644f, 40.0f, 40.0f},
        {"walk", 10.0f, kHead, 0, 0.0f, 40.0f, 40.0f},
        {"run", 0.0f, kBody, 0, 0.08716f, 24.0f, 24.0f},
        {"run", 0.0f, kLegL, 0, -0.34202f, 24.0f, 24.0f},
        {"run", 6.0f, kHead, 0, 0.0f, 24.0f, 24.0f},
        {"idle_lookaround", 20.0f, kHead, 1, 0.34202f, 80.0f, 80.0f},
        {"idle_shinecane", 0.0f, kHead, 0, 0.10453f, 60.0f, 60.0f},
        {"cutscene_S6_0142A_MRV_ALL", 30.0f, kCane, 0, -0.38268f, 90.0f, 90.0f},
        {"cutscene_S6_0144A_MRV_ALL", 30.0f, kCane, 0, -0.19509f, 90.0f, 90.0f},
        {"cutscene_S6_0152A_MRV_ALL", 30.0f, kCane, 0, -0.19509f, 90.0f, 90.0f},
        {"cutscene_S6_0146A_MRV_ALL", 0.0f, kCane, 0, 0.0f, 85.0f, 85.0f},
        {"cutscene_S6_0150A_MRV_ALL", 64.0f, kCane, 0, -0.76604f, 65.0f, 65.0f},
        {"cutscene_S6_0154A_MRV_ALL", 0.0f, kCane, 2, 0.0f, 80.0f, 160.0f},
        {"cutscene_S6_0335A_MRV_ALL", 0.0f, kCane, 0, 0.0f, 85.0f, 85.0f},
        {"cutscene_S6_0345A_MRV_ALL", 64.0f, kCane, 0, -0.76604f, 65.0f, 65.0f},
        {"cutscene_S6_0347A_MRV_ALL", 72.0f, kCane, 0, -0.17365f, 100.0f, 100.0f},
        {"walk_2sq", 0.0f, kLegL, 0, -0.21644f, 79.0f, 79.0f},
        {"into_run", 30.0f, kLegL, 0, -0.34202f, 31.0f, 31.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.at));
        const std::optional<ChrCntl_AnimFrame> frame = frames.At(c.state, c.at);
        ASSERT_TRUE(frame.has_value());
        const cQuat& r = frame->transform[c.bone].rotation;
        EXPECT_NEAR(c.axis == 0 ? r.x : c.axis == 1 ? r.y : r.z, c.value, 2e-3f);
        EXPECT_GE(frames.Length(), c.lowest);
        EXPECT_LE(frames.Length(), c.highest);
    }
}

// Traced, each state names each kind of node its tree plays, once: his walk on the game's values.
TEST_F(RcbWriterPlayTest, TheTraceNamesEachKindAStatePlaysOnce) {
    const GameVariables variables;
    RegisteredPair pair;
    ASSERT_TRUE(RegisterPresenter(pair)) << pair.error;
    PresenterFrames frames(pair);
    std::string text;
    {
        const Host::ReportCapture capture;
        QV::QRT::AnimTrace_Enable(true);
        ASSERT_TRUE(frames.At("walk", 0.0f).has_value());
        ASSERT_TRUE(frames.At("walk", 10.0f).has_value());
        QV::QRT::AnimTrace_Enable(false);
        ASSERT_TRUE(frames.At("run", 0.0f).has_value());  // not traced
        text = capture.Text();
    }
    std::set<std::string> kinds;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        char kind[32] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "vantor: animation: state walk plays a %31s node", kind), 1) << line;
        EXPECT_TRUE(kinds.insert(kind).second) << "twice: " << line;
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"VariableFrameRate", "Add", "VariableSelect", "Primary",
                                            "VariableBlendPose", "Motion"}));
    EXPECT_STREQ(QV::QRT::AnimTrace_NodeName(0), "Motion");
    EXPECT_STREQ(QV::QRT::AnimTrace_NodeName(25), "AdjustPose");
    EXPECT_EQ(QV::QRT::AnimTrace_NodeName(26), nullptr);
}

TEST_F(RcbWriterPlayTest, ThePresentersCrownRisesAndSettlesWhileHeRests) {
    RegisteredPair pair;
    ASSERT_TRUE(RegisterPresenter(pair)) << pair.error;
    ASSERT_EQ(pair.character->mBlendShapeNames, std::vector<std::string>{"hat_tall"});
    PresenterFrames frames(pair);
    for (const auto& [at, weight] : {std::pair{0.0f, 0.0f}, {22.5f, 0.5f}, {45.0f, 1.0f}, {89.0f, 0.0f}}) {
        SCOPED_TRACE(at);
        const std::optional<ChrCntl_AnimFrame> frame = frames.At("rest_idle", at);
        ASSERT_TRUE(frame.has_value());
        EXPECT_NEAR(frame->blendShapeWeight[0], weight, 1.0f / 127.0f);
    }
}

// The presenter's own data as the board plays it: his character makes him three times his model's size
// (his hips at 3 x 0.8 and his head's joint at 3 x 1.7, the bones' axes scaled alike); standing still he
// now and then leans on his cane (the random choice of his stance); and leaving his walk takes his rule's
// blend, the stride cycling on under it, where a change without a rule takes the default.
TEST_F(RcbWriterPlayTest, ThePresenterStandsAtHisSizeChoosesHisStanceAndBlendsByHisRules) {
    RegisteredPair pair;
    ASSERT_TRUE(RegisterPresenter(pair)) << pair.error;
    const auto& character = pair.character;
    ChrCntl_AnimViewInfo_s view;
    QRTUtils::SetupAnimViewInfo(&view, character.get(), nullptr, nullptr, 0, 0, "");
    EXPECT_FLOAT_EQ(view.uniformScale, 3.0f);
    const auto tick = [&view] {
        ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&view, 1.0f / 60.0f, nullptr, -1, nullptr));
    };
    ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(&view, QV::QRT::Character_MakeStateId("idle"), false, false));
    tick();
    const cMatrix& hips = view.boneMatrices[0];
    const cMatrix& head = view.boneMatrices[3];
    EXPECT_NEAR(hips.wa.y, 2.4f, 0.05f);
    EXPECT_NEAR(head.wa.y, 5.1f, 0.1f);
    EXPECT_NEAR(hips.ya.Length(), 3.0f, 1e-3f);
    // Halfway through each two-second turn of his stance the lean has the cane tilted about z.
    for (int t = 0; t < 60; ++t) {
        tick();
    }
    int leaning = 0, upright = 0;
    for (int turn = 0; turn < 24; ++turn) {
        for (int t = 0; t < 120; ++t) {
            tick();
        }
        const cMatrix& cane = view.boneMatrices[6];
        (std::fabs(cane.xa.y) > 0.3f ? leaning : upright) += 1;
    }
    EXPECT_GT(leaning, 0);
    EXPECT_GT(upright, 0);

    const auto lastBlend = [&view]() -> const ChrCntl_TransitionInfo_s& {
        return view
            .prevState[(view.prevStateHeadIndex + ChrCntl_AnimViewInfo_s::kPrevStates - 1) %
                       ChrCntl_AnimViewInfo_s::kPrevStates]
            .transitionInfo;
    };
    ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(&view, QV::QRT::Character_MakeStateId("walk"), true, false));
    EXPECT_FLOAT_EQ(lastBlend().duration, 10.0f);  // no rule leads from idle to walk
    EXPECT_EQ(lastBlend().outType, CHRCNTL_PLAY_TILL_LAST);
    for (int t = 0; t < 30; ++t) {
        tick();
    }
    ASSERT_TRUE(
        ChrCntl_Extensions_TransitionToStateById(&view, QV::QRT::Character_MakeStateId("outof_walk"), true, false));
    EXPECT_FLOAT_EQ(lastBlend().duration, 8.0f);
    EXPECT_EQ(lastBlend().outType, CHRCNTL_LOOP);
    ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(&view, QV::QRT::Character_MakeStateId("idle"), true, false));
    EXPECT_FLOAT_EQ(lastBlend().duration, 15.0f);
    QRTUtils::DeinitAnimViewInfo(&view);
    QV::QRT::Character_UnregisterMotionBank(*pair.bank, *character);
    QV::QRT::Character_DeInit(character.get());
}

}  // namespace
