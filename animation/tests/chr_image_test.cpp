/*
 * Checks that character and bank images hook up into usable run-time data, and that damaged ones
 * are refused with a message that tells why. The playing tests follow one path: hook up the
 * character and the bank, initialise the character, register the bank, enter the state through an
 * anim view and calculate a frame, then undo these steps in reverse. The refusal tests stop at
 * hook-up, damaging an image through the fixture's spoil callback, by editing its relocation list
 * or by cutting it short. Clip data is bound at registration and not at hook-up, so an unreadable
 * clip shows up only there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/chr_image.h"
#include "animation/tests/chr_image_fixture.h"
#include "animation/tests/frame_fixture.h"
#include "tools/formats/rcb_clip_encoders.h"

namespace {

using image_test::BankImage;
using image_test::BankImageWithClip;
using image_test::BankParts;
using image_test::CharacterImage;
using image_test::ImageBuilder;

TEST(CharacterImageTest, ReadsSkeletonsFiltersAndAdjustments) {
    const std::vector<std::uint8_t> image = CharacterImage();
    QV::QRT::CharacterImageStore store;
    std::string error;
    const auto character = QV::QRT::Character_HookUpImage("hero.rcb", image.data(),
                                                          static_cast<std::uint32_t>(image.size()), store, &error);
    ASSERT_NE(character, nullptr) << error;
    EXPECT_EQ(character->version, 26u);
    EXPECT_EQ(character->nameID[0], 0x1234u);
    ASSERT_EQ(character->skeletons.size(), 1u);
    const QV::QRT::Skeleton& skeleton = character->skeletons[0];
    EXPECT_EQ(skeleton.numBones, 2);
    EXPECT_EQ(skeleton.bones[0].parent, -1);
    EXPECT_EQ(skeleton.bones[1].bindType, 1);
    ASSERT_EQ(skeleton.mappingTables.size(), 1u);
    // The table's contents are compared in full, which also proves that both pointer levels of the
    // mapping were followed.
    EXPECT_EQ(skeleton.mappingTables[0], (std::vector<std::int32_t>{0, 1, 2}));
    ASSERT_EQ(character->skeletonFilterArr.size(), 1u);
    const QV::QRT::SkeletonFilterRef* filter = QV::QRT::Character_GetSkeletonFilterById(character.get(), 9);
    ASSERT_NE(filter, nullptr);
    // The filter's single word is 3, so bits 0 and 1 are set.
    EXPECT_TRUE(filter->m_filter->Has(0) && filter->m_filter->Has(1));
    ASSERT_EQ(character->poseAdjustments.size(), 1u);
    EXPECT_EQ(character->poseAdjustments[0].poseDeltas[0].translation[1], 0.5f);
}

TEST(CharacterImageTest, RefusesBadRelocationsAndRecords) {
    struct Case {
        const char* name;
        std::function<void(ImageBuilder&, std::uint32_t)> spoil;
        const char* reason;
        // Offsets added to the relocation list after the image is finished; spoil cannot add them
        // because the list is written after it runs.
        std::vector<std::uint32_t> extraRelocs;
    };
    // The first three cases damage only the relocation list: 0x10000 lies far beyond this small
    // image, 30 is not a multiple of 4, and 28 is the skeleton pointer's cell, which the builder
    // has already listed. The last two leave the list alone and put a bone number the frame has no
    // room for into a record. The mapping case finds its word by skipping the header, the skeleton
    // record of 24 bytes, two bones of 20 bytes and the 4-byte table pointer.
    const Case cases[] = {
        {"entry outside", nullptr, "outside the image", {0x10000}},
        {"entry misaligned", nullptr, "misaligned", {30}},
        {"entry listed twice", nullptr, "listed twice", {28}},
        {"pose bone outside", [](ImageBuilder& b, std::uint32_t bone) { b.Set(bone, 200); }, "outside the frame", {}},
        {"mapping entry outside",
         [](ImageBuilder& b, std::uint32_t) {
             // the first mapping entry sits 12 + 8 words after the skeleton record's start
             b.Set(QV::QRT::kCharacterHeaderBytes + 24 + 40 + 4, 131);
         },
         "outside the frame",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> image = CharacterImage(c.spoil);
        if (!c.extraRelocs.empty()) {
            // Insert the extra entries before the terminator.
            image.resize(image.size() - 4);
            // The list ends in a zero word, which was just cut off and is put back after these
            // entries; entries added behind it would not be reached.
            for (const std::uint32_t r : c.extraRelocs) {
                for (int i = 0; i < 4; ++i) {
                    // Entries are big-endian, so the shifts run 24, 16, 8, 0 and the highest byte
                    // goes first.
                    image.push_back(static_cast<std::uint8_t>(r >> (24 - 8 * i)));
                }
            }
            image.insert(image.end(), {0, 0, 0, 0});
        }
        QV::QRT::CharacterImageStore store;
        std::string error;
        EXPECT_EQ(QV::QRT::Character_HookUpImage("bad.rcb", image.data(), static_cast<std::uint32_t>(image.size()),
                                                 store, &error),
                  nullptr);
        // The reason is matched as well as the null result, so a case cannot pass because the
        // image was refused for some other defect.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("bad.rcb at offset"), std::string::npos) << error;
    }
}

// Takes its set-up from frame_test::FrameRuntime. The refusal tests further down never calculate a
// frame and use plain TEST.
class BankImageTest : public frame_test::FrameRuntime {};

TEST_F(BankImageTest, ABankRegistersItsStatesClipsAndRulesAndPlays) {
    const std::vector<std::uint8_t> characterImage = CharacterImage();
    const std::vector<std::uint8_t> bankImage = BankImage();
    QV::QRT::CharacterImageStore store;
    std::string error;
    auto character = QV::QRT::Character_HookUpImage("hero.rcb", characterImage.data(),
                                                    static_cast<std::uint32_t>(characterImage.size()), store, &error);
    ASSERT_NE(character, nullptr) << error;
    auto bank = QV::QRT::MotionBank_HookUpImage("hero.bnk", bankImage.data(),
                                                static_cast<std::uint32_t>(bankImage.size()), &error);
    ASSERT_NE(bank, nullptr) << error;
    ASSERT_EQ(bank->states.size(), 1u);
    EXPECT_STREQ(bank->states[0].stateName, "Walk");
    ASSERT_EQ(bank->motions.size(), 1u);
    EXPECT_EQ(bank->motions[0]->numEvents, 1);
    EXPECT_STREQ(bank->motions[0]->events[0].eventName, "footfall");
    EXPECT_EQ(bank->motions[0]->motion.compressedData, nullptr);  // not before registration

    // The character is initialised before a bank is registered on it, and deinitialised after that
    // bank is unregistered.
    QV::QRT::Character_Init(character.get());
    QV::QRT::Character_RegisterMotionBank(*bank, *character);
    // The bank holds "Walk", so the lookup below succeeds only if state ids ignore case.
    const std::int32_t walk = QV::QRT::Character_MakeStateId("WALK");
    ASSERT_NE(QV::QRT::Character_GetStateTree(character.get(), walk), nullptr);
    EXPECT_EQ(character->transitionRulesList->NumTransitions(), 1u);
    EXPECT_NE(bank->motions[0]->motion.compressedData, nullptr);

    // The state plays: a frame rate of 2 over 4 frames is 7 frames long; frame 3 shows data frame 1.5.
    ChrCntl_AnimViewInfo_s view;
    ChrCntl_AnimView_Init(&view, character.get(), nullptr);
    ASSERT_TRUE(ChrCntl_AnimView_InitInstVars(&view));
    view.skeletonIndex = 0;
    // Entering at frame 3 fixes what is sampled: the factor of 2 turns 4 data frames into (4 - 1)
    // * 2 + 1 = 7, and 3 / 2 = 1.5. The clip's x equals its frame number, so interpolating between
    // frames 1 and 2 gives x = 1.5.
    ASSERT_TRUE(ChrCntl_AnimView_EnterState(&view, walk, 3.0f));
    EXPECT_EQ(view.numFrames, 7.0f);
    ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&view, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->frame.transform[1].translation.x, 1.5f);
    // Gives back the frame that CalcFrame returned, while the view's instance variables still
    // exist.
    ChrCntl_AnimFrame_ReleaseFrame(frame);
    // The rule (from any state, condition true) is found at any time.
    view.flags = 0;
    // The rule leads to Walk, the state already playing, so this also shows that a state may be
    // its own target.
    EXPECT_EQ(ChrCntl_Transition_ConsiderTransitions(&view, kChrCntlEventAnyTime), 1);
    ChrCntl_AnimView_DeInitInstVars(&view);

    // Unregistering takes the state out of the character and clears the clip pointer that
    // registration had set, while the bank object itself stays alive and can still be read below.
    QV::QRT::Character_UnregisterMotionBank(*bank, *character);
    EXPECT_EQ(QV::QRT::Character_GetStateTree(character.get(), walk), nullptr);
    EXPECT_EQ(bank->motions[0]->motion.compressedData, nullptr);
    EXPECT_FALSE(character->transitionRulesList->BuildOrderedTransitionsIfDirty());
    QV::QRT::Character_DeInit(character.get());
}

// A SKA clip starts on the first 16-byte boundary of the image after its record's 64 bytes, so a record 4
// bytes past a boundary has its clip 12 bytes later than one on a boundary.
// A bank's relocation list may start on any byte; the image is only read, so hooking it up again gives
// the same bank and leaves every byte as it was.
TEST_F(BankImageTest, AnUnalignedRelocationListHooksUpAndASecondHookUpChangesNothing) {
    std::vector<std::uint8_t> image = BankImage();
    // The image's first word holds the relocation list's offset, big-endian.
    const std::uint32_t list =
        std::uint32_t{image[0]} << 24 | std::uint32_t{image[1]} << 16 | std::uint32_t{image[2]} << 8 | image[3];
    // A separate copy, because appending a vector's own elements to itself would use iterators
    // that a reallocation makes invalid. It runs to the end of the image and so includes the
    // terminator.
    const std::vector<std::uint8_t> entries(image.begin() + list, image.end());
    // The list is made of whole words up to the image's end, so its start and the image's size
    // have the same remainder modulo 4. One filler byte therefore moves the new list one byte off
    // the old alignment: a 400-byte image would get its list at 401.
    const auto moved = static_cast<std::uint32_t>(image.size() + 1);
    image.push_back(0xEE);
    image.insert(image.end(), entries.begin(), entries.end());
    // Points the first word at the copy. The old list stays in place as bytes that are no longer
    // referred to.
    for (int i = 0; i < 4; ++i) {
        image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(moved >> (24 - 8 * i));
    }
    const std::vector<std::uint8_t> before = image;
    // A hook-up that turned offsets into something else inside the buffer would fail the
    // comparison in the first pass, or hand the second pass offsets that were already changed.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::string error;
        auto bank =
            QV::QRT::MotionBank_HookUpImage("odd.bnk", image.data(), static_cast<std::uint32_t>(image.size()), &error);
        ASSERT_NE(bank, nullptr) << error;
        ASSERT_EQ(bank->states.size(), 1u);
        EXPECT_STREQ(bank->states[0].stateName, "Walk");
        ASSERT_EQ(bank->motions.size(), 1u);
        EXPECT_EQ(bank->motions[0]->numEvents, 1);
        EXPECT_EQ(image, before);
    }
}

TEST_F(BankImageTest, ASkaClipIsReadFromTheNextSixteenByteBoundaryOfTheImage) {
    Tools::ClipPoses poses(4, std::vector<Tools::ClipPose>(2));
    for (std::size_t f = 0; f < poses.size(); ++f) {
        for (Tools::ClipPose& pose : poses[f]) {
            // An identity rotation followed by a translation whose x is the frame number, the same
            // for both bones, so the x read back names the data frame.
            pose = {0.0f, 0.0f, 0.0f, 1.0f, static_cast<float>(f), 0.0f, 0.0f};
        }
    }
    std::vector<std::uint8_t> clip;
    std::string error;
    ASSERT_TRUE(Tools::EncodeClip(Tools::ClipEncoder::Ska, poses, false, clip, error)) << error;
    const std::vector<std::uint8_t> characterImage = CharacterImage();
    // The clip starts 64, 76 and 68 bytes after its record for these skews. A reader that always
    // took 64 would pass the first and begin 12 or 4 bytes too early in the others.
    for (const std::uint32_t skew : {0u, 4u, 12u}) {
        SCOPED_TRACE(skew);
        const std::vector<std::uint8_t> bankImage =
            BankImageWithClip(clip, Tools::ClipEncodingCode(Tools::ClipEncoder::Ska), skew);
        // Character and store are made anew for each skew, so no state registered by one pass can
        // help the next.
        QV::QRT::CharacterImageStore store;
        auto character = QV::QRT::Character_HookUpImage(
            "hero.rcb", characterImage.data(), static_cast<std::uint32_t>(characterImage.size()), store, &error);
        ASSERT_NE(character, nullptr) << error;
        auto bank = QV::QRT::MotionBank_HookUpImage("hero.bnk", bankImage.data(),
                                                    static_cast<std::uint32_t>(bankImage.size()), &error);
        ASSERT_NE(bank, nullptr) << error;
        QV::QRT::Character_Init(character.get());
        EXPECT_TRUE(QV::QRT::Character_RegisterMotionBank(*bank, *character, &error)) << error;
        // The state's frame 6 shows data frame 3.
        ChrCntl_AnimViewInfo_s view;
        ChrCntl_AnimView_Init(&view, character.get(), nullptr);
        ASSERT_TRUE(ChrCntl_AnimView_InitInstVars(&view));
        view.skeletonIndex = 0;
        // Frame 6 is the last of the 7, and 6 / 2 = 3 is the clip's last data frame, so the
        // decoder has to get through to the end of the clip.
        ASSERT_TRUE(ChrCntl_AnimView_EnterState(&view, QV::QRT::Character_MakeStateId("Walk"), 6.0f));
        ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&view, nullptr);
        ASSERT_NE(frame, nullptr);
        EXPECT_FLOAT_EQ(frame->frame.transform[1].translation.x, 3.0f);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
        ChrCntl_AnimView_DeInitInstVars(&view);
        QV::QRT::Character_UnregisterMotionBank(*bank, *character);
        QV::QRT::Character_DeInit(character.get());
    }
}

TEST(BankImageRefusalTest, BadTreesRulesAndEventsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(ImageBuilder&, const BankParts&)> spoil;
        // A part of the expected message, enough to tell which check refused the image.
        const char* reason;
    };
    // The offsets follow the fixture's layout. From rateNode, 12 is the child pointer, 16 the
    // factor and 32 the motion node's pointer to its motion; from motion, 44 is the event count
    // and 48 the event pointer; from rule, 16 is the condition pointer. A node's first word packs
    // kind, child count and slot: 0x00FF0000 gives a count byte of 0xFF, which is -1, and
    // 0x0001FFFF keeps one child but makes the slot -1. The value 0x7FFFFFF0 is a multiple of 16,
    // so it fails for its range and not for its alignment.
    const Case cases[] = {
        {"tree cycle", [](ImageBuilder& b, const BankParts& p) { b.Set(p.rateNode + 12, p.sequence); },
         "leads back to itself"},
        {"negative child count",
         [](ImageBuilder& b, const BankParts& p) { b.Set(p.sequence, (kNodeSequence << 24) | 0x00FF0000u); },
         "child count"},
        {"negative slot",
         [](ImageBuilder& b, const BankParts& p) { b.Set(p.sequence, (kNodeSequence << 24) | 0x0001FFFFu); }, "slot"},
        {"frame rate of 0", [](ImageBuilder& b, const BankParts& p) { b.Set(p.rateNode + 16, 0); }, "factor of 0"},
        {"rule target outside", [](ImageBuilder& b, const BankParts& p) { b.Set(p.rule + 16, 0x7FFFFFF0u); },
         "points outside"},
        {"events outside", [](ImageBuilder& b, const BankParts& p) { b.Set(p.motion + 44, 5000); }, "event count"},
        {"event block past the end", [](ImageBuilder& b, const BankParts& p) { b.Set(p.motion + 48, 0x7FFFFFF0u); },
         "points outside"},
        {"motion reference to no motion",
         [](ImageBuilder& b, const BankParts& p) { b.Set(p.rateNode + 32, p.motion + 4); }, "no motion"},
        {"version", [](ImageBuilder& b, const BankParts&) { b.Set(4, 10); }, "version 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new image for each case, so the damage does not add up and one case has one defect.
        const std::vector<std::uint8_t> image = BankImage(c.spoil);
        std::string error;
        EXPECT_EQ(
            QV::QRT::MotionBank_HookUpImage("bad.bnk", image.data(), static_cast<std::uint32_t>(image.size()), &error),
            nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(BankImageRefusalTest, EveryPrefixIsRefusedCleanly) {
    const std::vector<std::uint8_t> bank = BankImage();
    const std::vector<std::uint8_t> character = CharacterImage();
    // Runs from the empty image to one that lacks just the last byte of the relocation list's
    // terminator, so no cut length is left out.
    for (std::size_t n = 0; n < bank.size(); ++n) {
        // Declared inside the loop, so that a message from a shorter prefix cannot satisfy the
        // check for this one.
        std::string error;
        // A copy of exactly n bytes, so a read past n leaves the buffer instead of finding the
        // rest of the intact image. At n = 0 the vector is empty and data() may be null.
        const std::vector<std::uint8_t> prefix(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(QV::QRT::MotionBank_HookUpImage("cut.bnk", prefix.data(), static_cast<std::uint32_t>(n), &error),
                  nullptr)
            << n;
        EXPECT_FALSE(error.empty()) << n;
    }
    for (std::size_t n = 0; n < character.size(); ++n) {
        std::string error;
        QV::QRT::CharacterImageStore store;
        const std::vector<std::uint8_t> prefix(character.begin(), character.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(
            QV::QRT::Character_HookUpImage("cut.rcb", prefix.data(), static_cast<std::uint32_t>(n), store, &error),
            nullptr)
            << n;
        EXPECT_FALSE(error.empty()) << n;
    }
}

// A clip the decoders would read past is left unbound, named with its bank and offset; the bank's states
// and rules register all the same.
TEST_F(BankImageTest, AClipThatCannotBeReadStaysUnbound) {
    const std::vector<std::uint8_t> characterImage = CharacterImage();
    // The record has no skew here, so the clip starts exactly at kMotionDataOffset and the second
    // write replaces its first word. The damage lies in clip data, which hook-up does not refuse;
    // registration reports it.
    const std::vector<std::uint8_t> bankImage = BankImage([](ImageBuilder& b, const BankParts& parts) {
        b.Set(parts.motion + 36, 4);                                    // a curve clip
        b.Set(parts.motion + QV::QRT::kMotionDataOffset, 0x1C000000u);  // whose first channel is invalid
    });
    QV::QRT::CharacterImageStore store;
    std::string error;
    auto character = QV::QRT::Character_HookUpImage("hero.rcb", characterImage.data(),
                                                    static_cast<std::uint32_t>(characterImage.size()), store, &error);
    ASSERT_NE(character, nullptr) << error;
    auto bank = QV::QRT::MotionBank_HookUpImage("hero.bnk", bankImage.data(),
                                                static_cast<std::uint32_t>(bankImage.size()), &error);
    ASSERT_NE(bank, nullptr) << error;
    QV::QRT::Character_Init(character.get());
    // False reports the unbound clip and does not mean that nothing was registered: the state is
    // found below, so the bank still has to be unregistered.
    EXPECT_FALSE(QV::QRT::Character_RegisterMotionBank(*bank, *character, &error));
    // The message joins the name given at hook-up, the motion's id of 21 and the position in the
    // clip, which is 0 because its first word is the bad one.
    EXPECT_EQ(error, "hero.bnk clip 21 at offset 0: channel invalid, nested too deep or past the end of the clip");
    EXPECT_EQ(bank->motions[0]->motion.compressedData, nullptr);
    EXPECT_NE(QV::QRT::Character_GetStateTree(character.get(), QV::QRT::Character_MakeStateId("Walk")), nullptr);
    QV::QRT::Character_UnregisterMotionBank(*bank, *character);
    QV::QRT::Character_DeInit(character.get());
}

}  // namespace
