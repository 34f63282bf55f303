#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/chr_image.h"
#include "animation/tests/frame_fixture.h"

namespace {

// Big-endian images assembled word by word; pointer fields are listed for the relocation table.
class ImageBuilder {
public:
    std::uint32_t Here() const { return static_cast<std::uint32_t>(mBytes.size()); }
    std::uint32_t U32(std::uint32_t v) {
        const std::uint32_t at = Here();
        for (int i = 0; i < 4; ++i) {
            mBytes.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
        }
        return at;
    }
    std::uint32_t F32(float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    std::uint32_t Ptr(std::uint32_t target = 0) {
        mRelocs.push_back(Here());
        return U32(target);
    }
    std::uint32_t Bytes(std::initializer_list<std::uint8_t> bytes) {
        const std::uint32_t at = Here();
        mBytes.insert(mBytes.end(), bytes);
        return at;
    }
    std::uint32_t String(const char* text) {
        const std::uint32_t at = Here();
        mBytes.insert(mBytes.end(), text, text + std::strlen(text) + 1);
        while (mBytes.size() % 4 != 0) {
            mBytes.push_back(0);
        }
        return at;
    }
    void Align(std::uint32_t to) {
        while (mBytes.size() % to != 0) {
            mBytes.push_back(0);
        }
    }
    void Set(std::uint32_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            mBytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        }
    }
    std::vector<std::uint8_t> Finish(std::vector<std::uint32_t> extraRelocs = {}) {
        Align(4);
        Set(0, Here());
        for (const std::uint32_t r : mRelocs) {
            U32(r);
        }
        for (const std::uint32_t r : extraRelocs) {
            U32(r);
        }
        U32(0);
        return mBytes;
    }
    std::vector<std::uint32_t>& Relocs() { return mRelocs; }

private:
    std::vector<std::uint8_t> mBytes;
    std::vector<std::uint32_t> mRelocs;
};

// A character of two bones in one skeleton, one filter over both, one pose adjustment.
std::vector<std::uint8_t> CharacterImage(const std::function<void(ImageBuilder&, std::uint32_t)>& spoil = {}) {
    ImageBuilder b;
    b.U32(0);    // relocation table, set at the end
    b.U32(26);   // version
    b.U32(0x1234);  // type id
    b.U32(0);
    b.U32(0);
    b.U32(0);
    b.U32(1);                            // 24 skeletons
    const std::uint32_t skeletons = b.Ptr();
    b.U32(1);                            // 32 filters
    const std::uint32_t filters = b.Ptr();
    for (int i = 0; i < 4; ++i) {        // 40 run-time fields
        b.U32(0);
    }
    b.F32(1.0f);                         // 56 base scale
    b.U32(0);                            // 60
    b.U32(0);                            // 64 locators
    b.U32(0);                            // 68 containers
    b.U32(0);
    b.U32(1);                            // 76 pose adjustments
    const std::uint32_t adjustments = b.Ptr();
    for (int i = 0; i < 9; ++i) {        // 84 .. 116
        b.U32(0);
    }
    EXPECT_EQ(b.Here(), QV::QRT::kCharacterHeaderBytes);
    b.Set(skeletons, b.Here());
    b.U32(0x77);  // skeleton id
    b.U32(2);
    const std::uint32_t bones = b.Ptr();
    b.U32(0);
    b.U32(0);
    const std::uint32_t mapping = b.Ptr();
    b.Set(bones, b.Here());
    for (int i = 0; i < 2; ++i) {
        b.U32(static_cast<std::uint32_t>(i - 1));  // parent
        b.U32(0);
        b.U32(0);
        b.U32(1);  // animated
        b.U32(0);
    }
    b.Set(mapping, b.Here());
    const std::uint32_t table = b.Ptr();
    b.Set(table, b.Here());
    b.U32(0);
    b.U32(1);
    b.U32(2);
    b.Set(filters, b.Here());
    b.U32(9);  // filter id
    const std::uint32_t filter = b.Ptr();
    b.Set(filter, b.Here());
    const std::uint32_t words = b.Ptr();
    b.U32(2);
    b.Set(words, b.Here());
    b.U32(3);
    b.Set(adjustments, b.Here());
    b.U32(4);
    b.U32(1);
    const std::uint32_t deltas = b.Ptr();
    b.Set(deltas, b.Here());
    b.F32(0.0f);
    b.F32(0.0f);
    b.F32(0.0f);
    b.F32(1.0f);
    b.F32(0.0f);
    b.F32(0.5f);
    b.F32(0.0f);
    const std::uint32_t bone = b.U32(1);
    if (spoil) {
        spoil(b, bone);
    }
    return b.Finish();
}

// A bank: state "Walk" plays an uncompressed motion of 4 frames through a sequence; one rule into it
// with a condition; one event on the motion.
struct BankParts {
    std::uint32_t sequence = 0;
    std::uint32_t motion = 0;
    std::uint32_t rule = 0;
    std::uint32_t event = 0;
    std::uint32_t rateNode = 0;
};
std::vector<std::uint8_t> BankImage(const std::function<void(ImageBuilder&, const BankParts&)>& spoil = {}) {
    ImageBuilder b;
    BankParts parts;
    b.U32(0);
    b.U32(11);
    b.U32(0x55);    // container id
    b.U32(0x1234);  // character type
    b.U32(0);
    b.U32(0);
    b.U32(0);
    b.U32(0);  // 28 flags
    b.U32(16);
    b.U32(1);  // 36 states
    const std::uint32_t states = b.Ptr();
    b.U32(1);  // 44 motions
    const std::uint32_t motions = b.Ptr();
    b.U32(1);  // 52 rules
    const std::uint32_t rules = b.Ptr();
    b.U32(0);
    b.U32(0);
    EXPECT_EQ(b.Here(), QV::QRT::kBankHeaderBytes);
    const std::uint32_t name = b.String("Walk");
    const std::uint32_t eventName = b.String("footfall");
    b.Set(states, b.Here());
    const std::uint32_t stateSlot = b.Ptr();
    b.Set(stateSlot, b.Here());
    b.Ptr(name);
    const std::uint32_t tree = b.Ptr();
    // Sequence -> FrameRate(2) -> Motion
    parts.sequence = b.Here();
    b.Set(tree, parts.sequence);
    b.Bytes({kNodeSequence, 1, 0, 0});
    b.U32(0);
    b.U32(0);
    const std::uint32_t seqChild = b.Ptr();
    parts.rateNode = b.Here();
    b.Set(seqChild, parts.rateNode);
    b.Bytes({kNodeFrameRate, 1, 0, 1});
    const std::uint32_t rateInfo = b.Ptr();
    b.U32(0);
    const std::uint32_t rateChild = b.Ptr();
    b.Set(rateInfo, b.Here());
    b.F32(2.0f);
    const std::uint32_t motionNode = b.Here();
    b.Set(rateChild, motionNode);
    b.Bytes({kNodeMotion, 0, 0, 2});
    b.U32(0);
    const std::uint32_t rounding = b.Ptr();
    const std::uint32_t motionRef = b.Ptr();
    b.Set(rounding, b.Here());
    b.U32(0);  // whole frames
    b.Set(motions, b.Here());
    const std::uint32_t motionSlot = b.Ptr();
    b.Align(16);
    parts.motion = b.Here();
    b.Set(motionSlot, parts.motion);
    b.Set(motionRef, parts.motion);
    for (const std::uint32_t v : {21u, 1u, 1u, 0u, 0xFFFFFFFFu, 9u, 0u, 4u, 0u, 3u, 0u, 1u}) {
        b.U32(v);  // id .. events count
    }
    const std::uint32_t events = b.Ptr();
    b.Align(16);
    EXPECT_EQ(b.Here(), parts.motion + QV::QRT::kMotionDataOffset);
    const std::vector<std::uint8_t> clip = frame_test::MakeUncompressedClip(
        4, 2, [](std::int32_t f, std::int32_t) { return frame_test::Translation(static_cast<float>(f), 0.0f, 0.0f); });
    for (const std::uint8_t byte : clip) {
        b.Bytes({byte});
    }
    parts.event = b.Here();
    b.Set(events, parts.event);
    b.F32(2.0f);
    b.Ptr(eventName);
    b.Bytes({0, 0xFF, 0xFF, 0});
    b.U32(0);
    b.Set(rules, b.Here());
    const std::uint32_t ruleSlot = b.Ptr();
    parts.rule = b.Here();
    b.Set(ruleSlot, parts.rule);
    b.U32(0xFFFFFFFFu);  // from any state
    b.F32(0.0f);
    b.F32(100.0f);
    b.U32(static_cast<std::uint32_t>(-4));
    const std::uint32_t condition = b.Ptr();
    b.U32(static_cast<std::uint32_t>(QV::QRT::Character_MakeStateId("walk")));
    b.F32(0.0f);
    for (int i = 0; i < 5; ++i) {
        b.U32(0);
    }
    b.U32(0);
    b.U32(0);
    b.Set(condition, b.Here());
    b.Bytes({kCondConstant, 0, 0, 0});
    b.F32(1.0f);
    b.U32(0);
    if (spoil) {
        spoil(b, parts);
    }
    return b.Finish();
}

TEST(CharacterImageTest, ReadsSkeletonsFiltersAndAdjustments) {
    const std::vector<std::uint8_t> image = CharacterImage();
    QV::QRT::CharacterImageStore store;
    std::string error;
    const auto character = QV::QRT::Character_HookUpImage("hero.rcb", image.data(), static_cast<std::uint32_t>(image.size()),
                                                          store, &error);
    ASSERT_NE(character, nullptr) << error;
    EXPECT_EQ(character->version, 26u);
    EXPECT_EQ(character->nameID[0], 0x1234u);
    ASSERT_EQ(character->skeletons.size(), 1u);
    const QV::QRT::Skeleton& skeleton = character->skeletons[0];
    EXPECT_EQ(skeleton.numBones, 2);
    EXPECT_EQ(skeleton.bones[0].parent, -1);
    EXPECT_EQ(skeleton.bones[1].bindType, 1);
    ASSERT_EQ(skeleton.mappingTables.size(), 1u);
    EXPECT_EQ(skeleton.mappingTables[0], (std::vector<std::int32_t>{0, 1, 2}));
    ASSERT_EQ(character->skeletonFilterArr.size(), 1u);
    const QV::QRT::SkeletonFilterRef* filter = QV::QRT::Character_GetSkeletonFilterById(character.get(), 9);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->m_filter->Has(0) && filter->m_filter->Has(1));
    ASSERT_EQ(character->poseAdjustments.size(), 1u);
    EXPECT_EQ(character->poseAdjustments[0].poseDeltas[0].translation[1], 0.5f);
}

TEST(CharacterImageTest, RefusesBadRelocationsAndRecords) {
    struct Case {
        const char* name;
        std::function<void(ImageBuilder&, std::uint32_t)> spoil;
        const char* reason;
        std::vector<std::uint32_t> extraRelocs;
    };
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
         "outside the frame", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> image = CharacterImage(c.spoil);
        if (!c.extraRelocs.empty()) {
            // Insert the extra entries before the terminator.
            image.resize(image.size() - 4);
            for (const std::uint32_t r : c.extraRelocs) {
                for (int i = 0; i < 4; ++i) {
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
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("bad.rcb at offset"), std::string::npos) << error;
    }
}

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

    QV::QRT::Character_Init(character.get());
    QV::QRT::Character_RegisterMotionBank(*bank, *character);
    const std::int32_t walk = QV::QRT::Character_MakeStateId("WALK");
    ASSERT_NE(QV::QRT::Character_GetStateTree(character.get(), walk), nullptr);
    EXPECT_EQ(character->transitionRulesList->NumTransitions(), 1u);
    EXPECT_NE(bank->motions[0]->motion.compressedData, nullptr);

    // The state plays: a frame rate of 2 over 4 frames is 7 frames long; frame 3 shows data frame 1.5.
    ChrCntl_AnimViewInfo_s view;
    ChrCntl_AnimView_Init(&view, character.get(), nullptr);
    view.skeletonIndex = 0;
    ASSERT_TRUE(ChrCntl_AnimView_EnterState(&view, walk, 3.0f));
    EXPECT_EQ(view.numFrames, 7.0f);
    ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&view, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->frame.transform[1].translation.x, 1.5f);
    ChrCntl_AnimFrame_ReleaseFrame(frame);
    // The rule (from any state, condition true) is found at any time.
    view.flags = 0;
    EXPECT_EQ(ChrCntl_Transition_ConsiderTransitions(&view, kChrCntlEventAnyTime), 1);

    QV::QRT::Character_UnregisterMotionBank(*bank, *character);
    EXPECT_EQ(QV::QRT::Character_GetStateTree(character.get(), walk), nullptr);
    EXPECT_EQ(bank->motions[0]->motion.compressedData, nullptr);
    EXPECT_FALSE(character->transitionRulesList->BuildOrderedTransitionsIfDirty());
    QV::QRT::Character_DeInit(character.get());
}

TEST(BankImageRefusalTest, BadTreesRulesAndEventsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(ImageBuilder&, const BankParts&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"tree cycle", [](ImageBuilder& b, const BankParts& p) { b.Set(p.rateNode + 12, p.sequence); },
         "leads back to itself"},
        {"negative child count",
         [](ImageBuilder& b, const BankParts& p) { b.Set(p.sequence, (kNodeSequence << 24) | 0x00FF0000u); },
         "child count"},
        {"negative slot",
         [](ImageBuilder& b, const BankParts& p) { b.Set(p.sequence, (kNodeSequence << 24) | 0x0001FFFFu); },
         "slot"},
        {"frame rate of 0", [](ImageBuilder& b, const BankParts& p) { b.Set(p.rateNode + 16, 0); }, "factor of 0"},
        {"rule target outside", [](ImageBuilder& b, const BankParts& p) { b.Set(p.rule + 16, 0x7FFFFFF0u); },
         "points outside"},
        {"events outside", [](ImageBuilder& b, const BankParts& p) { b.Set(p.motion + 44, 5000); }, "event count"},
        {"event block past the end",
         [](ImageBuilder& b, const BankParts& p) { b.Set(p.motion + 48, 0x7FFFFFF0u); }, "points outside"},
        {"motion reference to no motion",
         [](ImageBuilder& b, const BankParts& p) { b.Set(p.rateNode + 32, p.motion + 4); }, "no motion"},
        {"version", [](ImageBuilder& b, const BankParts&) { b.Set(4, 10); }, "version 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> image = BankImage(c.spoil);
        std::string error;
        EXPECT_EQ(QV::QRT::MotionBank_HookUpImage("bad.bnk", image.data(), static_cast<std::uint32_t>(image.size()),
                                                  &error),
                  nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(BankImageRefusalTest, EveryPrefixIsRefusedCleanly) {
    const std::vector<std::uint8_t> bank = BankImage();
    const std::vector<std::uint8_t> character = CharacterImage();
    for (std::size_t n = 0; n < bank.size(); ++n) {
        std::string error;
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
        EXPECT_EQ(QV::QRT::Character_HookUpImage("cut.rcb", prefix.data(), static_cast<std::uint32_t>(n), store, &error),
                  nullptr)
            << n;
        EXPECT_FALSE(error.empty()) << n;
    }
}

}  // namespace
