// Character data through the writer and by hand, and the runtime that plays it.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "animation/character_data.h"
#include "animation/chr_cntl.h"
#include "tools/formats/byte_put.h"
#include "tools/formats/rcb_writer.h"

namespace {

// Two bones; "Walk" loops over 4 frames with bone 1 moving up by 1 a frame and the root stepping 0.5 in
// z; "Wave" plays 3 frames once.
Tools::RcbSource Source(std::uint32_t version = 26) {
    // The frames are written as a flat list: for each frame one vector per bone, then one for the
    // root's movement. With two bones that is three vectors a frame.
    Tools::RcbSource source;
    source.version = version;
    source.bones = {"Root", "Hand_L"};
    // Blend shapes exist from version 26 on, so an older source must leave them out to be
    // loadable.
    if (version >= 26) {
        source.blendShapes = {"face.Smile"};
    }
    Tools::RcbStateSource walk{"Walk", true, {}};
    for (int f = 0; f < 4; ++f) {
        walk.motion.push_back({0.0f, 0.0f, 0.0f});
        walk.motion.push_back({1.0f, static_cast<float>(f), 0.0f});
        walk.motion.push_back({0.0f, 0.0f, 0.5f});
    }
    Tools::RcbStateSource wave{"Wave", false, {}};
    for (int f = 0; f < 3; ++f) {
        wave.motion.push_back({0.0f, 0.0f, 0.0f});
        wave.motion.push_back({-1.0f, 10.0f, 0.0f});
        wave.motion.push_back({0.0f, 0.0f, 0.0f});
    }
    source.states = {walk, wave};
    return source;
}

// Loads from memory under a fixed name, which the loader puts into its error text. The error
// pointer may be null when a test needs just the result.
std::unique_ptr<ChrCntl_ChrInfo_s> Load(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr) {
    return QV::QRT::Character_Load("hero.rcb", bytes.data(), static_cast<std::uint32_t>(bytes.size()), error);
}

TEST(CharacterData, ReadsWhatTheWriterWrites) {
    const auto character = Load(Tools::WriteRcb(Source()));
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->version, 26u);
    EXPECT_EQ(character->boneNames, (std::vector<std::string>{"Root", "Hand_L"}));
    EXPECT_EQ(character->mNumBlendShapes, 1);
    EXPECT_EQ(character->mBlendShapeNames[0], "face.Smile");
    ASSERT_EQ(character->states.size(), 2u);
    EXPECT_EQ(character->states[0].numFrames, 4u);
    EXPECT_TRUE(character->states[0].loops);
    EXPECT_FALSE(character->states[1].loops);
    // Positions are stored frame by frame: frame 3 times 2 bones plus bone 1 is index 7, where y
    // equals the frame number.
    EXPECT_FLOAT_EQ(character->states[0].bonePositions[2 * 3 + 1].y, 3.0f);
    EXPECT_FLOAT_EQ(character->states[0].rootMotion[2].z, 0.5f);
    ASSERT_NE(Load(Tools::WriteRcb(Source(25))), nullptr);
}

// Bytes laid down by hand: one bone "B", one state "a" (id 0x61) of one frame at (1, 2, 3), version 25.
TEST(CharacterData, ReadsAHandAssembledCharacter) {
    std::vector<std::uint8_t> bytes(16, 0xEE);  // the record's bytes are not read
    // Version, bone count, blend-shape count and state count, as big-endian words after the
    // 16-byte record.
    for (const std::uint32_t word : {25u, 1u, 0u, 1u}) {
        Tools::AppendBe(bytes, word, 4);
    }
    bytes.push_back('B');
    // One letter and 31 zeros fill a 32-byte name field. The state name below is padded in the
    // same way.
    bytes.resize(bytes.size() + 31, 0);
    Tools::AppendBe(bytes, 0x61, 4);
    bytes.push_back('a');
    bytes.resize(bytes.size() + 31, 0);
    // The first word is the frame count. The three float patterns are 1.0, 2.0 and 3.0, the bone's
    // position, and the last three words are the root's movement of zero.
    for (const std::uint32_t word : {1u, 0u, 0u, 0x3F800000u, 0x40000000u, 0x40400000u, 0u, 0u, 0u}) {
        Tools::AppendBe(bytes, word, 4);
    }
    const auto character = Load(bytes);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->boneNames[0], "B");
    EXPECT_EQ(character->states[0].id, 0x61u);
    EXPECT_EQ(QV::QRT::Character_MakeStateId("A"), 0x61);
    EXPECT_FLOAT_EQ(character->states[0].bonePositions[0].z, 3.0f);
}

TEST(CharacterData, RefusesBadDataWithTheOffset) {
    struct Case {
        const char* what;
        std::size_t at;  // byte patched (big-endian word), or SIZE_MAX to use the edit below
        std::uint32_t value;
        // Part of the expected error text, so a case cannot pass by being refused for some other
        // reason.
        const char* message;
    };
    const std::vector<std::uint8_t> good = Tools::WriteRcb(Source());
    // The header's words start at 16. The first state starts at 16 + 16 + 3 * 32 = 128, after two
    // bone names and one blend-shape name, and its frame count follows a 4-byte id and a 32-byte
    // name, hence 0x24. A count of 4096 is within the limit but needs more bytes than the data
    // holds; 4097 is refused as a count.
    const Case cases[] = {
        {"version 24", 16, 24, "version 24"},
        {"version 27", 16, 27, "version 27"},
        {"no bones", 20, 0, "bone count 0"},
        {"too many bones", 20, 129, "bone count 129"},
        {"too many shapes", 24, 65, "blend-shape count 65"},
        {"too many states", 28, 257, "state count 257"},
        {"huge motion", 16 + 16 + 3 * 32 + 0x24, 4096, "motion runs past the end"},
        {"too many frames", 16 + 16 + 3 * 32 + 0x24, 4097, "frame count 4097"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        Tools::PatchBe(bytes, c.at, c.value, 4);
        std::string error;
        EXPECT_EQ(Load(bytes, &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("hero.rcb at "), std::string::npos) << error;
    }
    // A version-25 character cannot carry blend shapes; a name must end inside its 32 bytes; ids are unique.
    std::vector<std::uint8_t> old = Tools::WriteRcb(Source());
    // The patch changes the version alone, so the data still declares its one blend shape.
    Tools::PatchBe(old, 16, 25, 4);
    EXPECT_EQ(Load(old), nullptr);
    std::vector<std::uint8_t> unterminated = good;
    // Bytes 32 to 63 are the first bone's name; filled to the brim, it has no terminating zero.
    std::fill(unterminated.begin() + 32, unterminated.begin() + 64, 'x');
    EXPECT_EQ(Load(unterminated), nullptr);
    Tools::RcbSource twice = Source();
    // Ids ignore case, so "WALK" gets the same id as the first state's "Walk".
    twice.states[1].name = "WALK";
    EXPECT_EQ(Load(Tools::WriteRcb(twice)), nullptr);
}

TEST(CharacterData, EveryTruncationIsRefused) {
    const std::vector<std::uint8_t> good = Tools::WriteRcb(Source());
    // Cuts the data at every length from 0 to one byte short of whole, so each read in the loader
    // meets the end of the data at some point.
    for (std::size_t size = 0; size < good.size(); ++size) {
        const std::vector<std::uint8_t> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(Load(prefix), nullptr) << size;
    }
    // A null pointer is refused even with a size of 100, and the null error pointer must be
    // tolerated on this failing path.
    EXPECT_EQ(QV::QRT::Character_Load("null", nullptr, 100, nullptr), nullptr);
}

// A view playing the two-state character from Source. The view gets a raw pointer to the
// character, so it is shut down in TearDown, before the members are destroyed.
class RuntimeTest : public testing::Test {
protected:
    void SetUp() override {
        mCharacter = Load(Tools::WriteRcb(Source()));
        ASSERT_NE(mCharacter, nullptr);
        // The model is given 3 bones against the character's 2, and the fixture itself serves as
        // the parent object that the variable test looks for.
        QRTUtils::SetupAnimViewInfo(&mView, mCharacter.get(), this, nullptr, 3, 0, "");
    }
    void TearDown() override { QRTUtils::DeinitAnimViewInfo(&mView); }
    // Looks up an id through the view. A missing name fails the test without stopping it and gives
    // -1.
    [[nodiscard]] std::int32_t Id(const char* name) const {
        std::int32_t id = -1;
        EXPECT_TRUE(Character_StateIdFromName(name, &mView, &id)) << name;
        return id;
    }

    std::unique_ptr<ChrCntl_ChrInfo_s> mCharacter;
    ChrCntl_AnimViewInfo_s mView;
};

TEST_F(RuntimeTest, StatesByIdAndNameAndBones) {
    EXPECT_EQ(mView.maxBones, 3);  // the model's count when it has more bones than the character
    EXPECT_EQ(Id("walk"), QV::QRT::Character_MakeStateId("Walk"));
    std::int32_t id = 7;
    EXPECT_FALSE(Character_StateIdFromName("Run", &mView, &id));
    // A failed lookup leaves the caller's value untouched.
    EXPECT_EQ(id, 7);
    EXPECT_FALSE(QV::QRT::Character_IsValidStateId(mCharacter.get(), 12345));
    EXPECT_FALSE(ChrCntl_Extensions_SetToStateById(&mView, 12345, 0.0f));
    EXPECT_EQ(ChrCntl_LengthOfFirstMotionInState(&mView, Id("Wave")), 3);
    EXPECT_EQ(ChrCntl_Extensions_BoneIndexFromName(&mView, "hand_l"), 1);
    EXPECT_EQ(ChrCntl_Extensions_BoneIndexFromHashedName(&mView, ChrCntl_HashName("ROOT")), 0);
    EXPECT_EQ(ChrCntl_IndexLookup_IndexFromName(mCharacter.get(), "Hand_L", 1), -1);  // beyond the count
    EXPECT_EQ(ChrCntl_Locator_IndexFromName(&mView, "Hand_L"), -1);
    // No state has been set yet, so there is nothing to advance and the call reports failure.
    EXPECT_FALSE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, 1.0f / 30.0f, nullptr, -1, nullptr));
}

TEST_F(RuntimeTest, AdvanceBuildsMatricesRootMotionAndTheEndTest) {
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Walk"), 0.0f));
    // A step of 1/30 second is one frame at speed 1, so bone 1 rises to 1 and the root moves by
    // one frame's 0.5.
    ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, 1.0f / 30.0f, nullptr, -1, nullptr));
    EXPECT_FLOAT_EQ(mView.frameNum, 1.0f);
    EXPECT_FLOAT_EQ(mView.boneMatrices[1].wa.y, 1.0f);
    EXPECT_FLOAT_EQ(mView.boneMatrices[1].wa.x, 1.0f);
    EXPECT_FLOAT_EQ(mView.gameMovement.translation.z, 0.5f);
    mView.m_AnimSpeed = 0.5f;
    ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, 1.0f / 30.0f, nullptr, -1, nullptr));
    EXPECT_FLOAT_EQ(mView.boneMatrices[1].wa.y, 1.5f);  // between frames 1 and 2
    // Going from 1 to 1.5 reaches no new whole frame, so the root does not move, although the
    // bones are interpolated.
    EXPECT_FLOAT_EQ(mView.gameMovement.translation.z, 0.0f);
    mView.m_AnimSpeed = 1.0f;
    // A looping state wraps and never ends by flag; the end test still sees the last frame coming.
    ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, 2.0f / 30.0f, nullptr, -1, nullptr));
    // 1.5 + 2 = 3.5 passes the last frame, 3, and wraps by the length minus one: 3.5 - 3 = 0.5.
    EXPECT_FLOAT_EQ(mView.frameNum, 0.5f);
    EXPECT_EQ(mView.flags & ChrCntl_AnimViewInfo_s::kFlagEnded, 0u);

    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Wave"), 0.0f));
    EXPECT_FALSE(ChrCntl_Extensions_AnimEnd(&mView));
    ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, 1.0f / 30.0f, nullptr, -1, nullptr));
    EXPECT_TRUE(ChrCntl_Extensions_AnimEnd(&mView));  // one frame left
    // The end test and the flag differ: at frame 1 of 3 the test already answers yes, while the
    // flag waits until the motion has run out.
    EXPECT_EQ(mView.flags & ChrCntl_AnimViewInfo_s::kFlagEnded, 0u);
    ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, 5.0f / 30.0f, nullptr, -1, nullptr));
    // 1 + 5 = 6 lies beyond the motion, so a state that does not loop is held at its last frame,
    // 2.
    EXPECT_FLOAT_EQ(mView.frameNum, 2.0f);
    EXPECT_NE(mView.flags & ChrCntl_AnimViewInfo_s::kFlagEnded, 0u);
}

// Backwards play, times that are not numbers and huge steps keep the frame inside the motion.
TEST_F(RuntimeTest, OddTimesStayInsideTheMotion) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::infinity();
    for (const char* state : {"Walk", "Wave"}) {
        for (const float dt : {-1.0f, nan, huge, 1.0e30f}) {
            // The start position is not a number here and must become frame 0, as the next check
            // shows.
            ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateByIdDynamic(&mView, Id(state), nan, 0.1f, CHRCNTL_LOOP,
                                                                        CHRCNTL_PLAY_LOOP, false));
            EXPECT_EQ(mView.frameNum, 0.0f);
            // Starts inside the motion so that a step in either direction has room to move before
            // it meets an end.
            mView.frameNum = 1.5f;
            ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, dt, nullptr, -1, nullptr));
            // Comparisons with NaN are false, so these two checks also fail if the frame itself is
            // no longer a number.
            EXPECT_GE(mView.frameNum, 0.0f) << state << " " << dt;
            EXPECT_LE(mView.frameNum, mView.numFrames - 1.0f) << state << " " << dt;
        }
    }
}

TEST_F(RuntimeTest, TransitionsBlendOutOfTheLastPose) {
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Walk"), 0.0f));
    // A step of zero time builds the pose of frame 0, with bone 1 at (1, 0, 0). The blend below
    // starts from that pose.
    ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, 0.0f, nullptr, -1, nullptr));
    ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateByIdDynamic(&mView, Id("Wave"), 0.0f, 0.2f, CHRCNTL_HOLD,
                                                                CHRCNTL_PLAY_LOOP, false));
    EXPECT_TRUE(ChrCntl_Transition_CurrentlyTransitioning(&mView, mView.prevStateHeadIndex));
    ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, 0.1f, nullptr, -1, nullptr));
    // 0.1 of 0.2 seconds is half the blend: x goes from 1 towards -1 and stands at 0, y from 0
    // towards 10 and stands at 5. Wave holds the same pose in all its frames, so the numbers
    // depend on the blend alone.
    EXPECT_FLOAT_EQ(mView.boneMatrices[1].wa.x, 0.0f);  // halfway from 1 to -1
    EXPECT_FLOAT_EQ(mView.boneMatrices[1].wa.y, 5.0f);
    ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, 0.1f, nullptr, -1, nullptr));
    // The second 0.1 seconds completes the 0.2, which leaves Wave's own pose.
    EXPECT_FALSE(ChrCntl_Transition_CurrentlyTransitioning(&mView, 0));
    EXPECT_FLOAT_EQ(mView.boneMatrices[1].wa.x, -1.0f);
    // A cut does not blend.
    ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(&mView, Id("Walk"), false, false));
    EXPECT_FALSE(ChrCntl_Transition_CurrentlyTransitioning(&mView, 0));
}

TEST_F(RuntimeTest, OptionFlagsReachChainedViewsAndVariablesAnswerThroughTheTable) {
    ChrCntl_AnimViewInfo_s secondary;
    mView.next = &secondary;
    // One option bit and one ordinary bit: setting 0x1000 turns 0x4002 into 0x1002, and setting 0
    // then leaves 0x2.
    secondary.flags = 0x4000 | 0x2;
    ChrCntl_AnimView_SetOptFlags(&mView, 0x1000);
    EXPECT_EQ(secondary.optFlags, 0x1000u);
    EXPECT_EQ(secondary.flags, 0x1000u | 0x2u);  // the other option bits go, the rest stay
    ChrCntl_AnimView_SetOptFlags(&mView, 0);
    EXPECT_EQ(secondary.optFlags, 0u);
    EXPECT_EQ(secondary.flags, 0x2u);
    // Unlinks the local view, which is gone by the time TearDown shuts down the main one.
    mView.next = nullptr;

    static const ChrCntl_VariableFnEntry table[] = {
        {"nada", nullptr},
        {"half", [](ChrCntl_AnimViewInfo_s* view) { return view->parentObject != nullptr ? 0.5f : 2.0f; }},
    };
    ChrCntl_RegisterVariableFnTable(table, 2);
    // Entry 1 sees the fixture as parent object and answers 0.5. An entry without a function and
    // an index past the table both answer 1, unlike a negative index in a condition tree, which
    // gives 0.
    EXPECT_FLOAT_EQ(ChrCntl_Variable_Evaluate(&mView, 1), 0.5f);
    EXPECT_FLOAT_EQ(ChrCntl_Variable_Evaluate(&mView, 0), 1.0f);
    EXPECT_FLOAT_EQ(ChrCntl_Variable_Evaluate(&mView, 2), 1.0f);
    ChrCntl_RegisterVariableFnTable(static_cast<const ChrCntl_VariableFnEntry*>(nullptr), 0);
}

// Replaced translations: every bone but the ignored one takes its override; a leg of 0.4 + 0.5 keeps the
// root at a desired length of 0.9 and doubles it at 1.8; with a leg not named, or too short to measure,
// the root takes its override too; a zero step replaces nothing.
TEST(RuntimeOverrides, BonesTakeTheCallersTranslationsAndTheRootFollowsTheLeg) {
    Tools::RcbSource source;
    source.bones = {"Root", "Thigh", "Shin", "Camera"};
    Tools::RcbStateSource stand{"Stand", true, {}};
    for (int f = 0; f < 2; ++f) {
        // Four bones and a zero root movement per frame. Both frames are alike, so the time step
        // cannot change the pose, and the shin's offset (0.3, 0.4, 0) has length 0.5.
        stand.motion.insert(stand.motion.end(),
                            {{1.0f, 2.0f, 2.0f}, {0.0f, 0.4f, 0.0f}, {0.3f, 0.4f, 0.0f}, {0.0f, 0.0004f, 0.0f}, {}});
    }
    source.states = {stand};
    const auto character = Load(Tools::WriteRcb(source));
    ASSERT_NE(character, nullptr);
    // The 7 in the second entry is there to show that the fourth value is ignored.
    const cVector overrides[4] = {{9.0f, 9.0f, 9.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 7.0f}, {0.0f, 2.0f, 0.0f, 0.0f},
                                  {0.0f, 3.0f, 0.0f, 0.0f}};
    struct Case {
        RootBoneScaleCalc leg;
        std::int32_t ignore;
        cVector root;  // the root's translation after the step
    };
    // The leg is measured on the animated pose, not on the overrides, whose lengths 1 and 2 would
    // add up to 3. So 1.8 / 0.9 = 2 doubles the root from (1, 2, 2) to (2, 4, 4).
    const Case cases[] = {
        {{1, 2, 0.9f}, 3, {1.0f, 2.0f, 2.0f, 1.0f}},
        {{1, 2, 1.8f}, 3, {2.0f, 4.0f, 4.0f, 1.0f}},
        {{-1, 2, 1.8f}, 3, {9.0f, 9.0f, 9.0f, 1.0f}},
        {{3, 3, 1.8f}, -1, {9.0f, 9.0f, 9.0f, 1.0f}},  // a leg of 0.0008
    };
    for (const Case& c : cases) {
        // A new view for each case, so no matrices carry over from the one before.
        ChrCntl_AnimViewInfo_s view;
        QRTUtils::SetupAnimViewInfo(&view, character.get(), nullptr, nullptr, 0, 0, "");
        ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&view, QV::QRT::Character_MakeStateId("Stand"), 0.0f));
        ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&view, 1.0f / 30.0f, overrides, c.ignore, &c.leg));
        const cVector& root = view.boneMatrices[0].wa;
        EXPECT_FLOAT_EQ(root.x, c.root.x) << c.leg.m_DesiredLegLength;
        EXPECT_FLOAT_EQ(root.y, c.root.y) << c.leg.m_DesiredLegLength;
        EXPECT_FLOAT_EQ(root.z, c.root.z) << c.leg.m_DesiredLegLength;
        EXPECT_EQ(view.boneMatrices[1].wa.y, 1.0f);
        EXPECT_EQ(view.boneMatrices[1].wa.w, 1.0f) << "the override's fourth value is not read";
        EXPECT_EQ(view.boneMatrices[2].wa.y, 2.0f);
        // The ignored bone keeps its animated 0.0004. In the last case -1 ignores no bone, so the
        // override's 3 applies.
        EXPECT_EQ(view.boneMatrices[3].wa.y, c.ignore == 3 ? 0.0004f : 3.0f);
        QRTUtils::DeinitAnimViewInfo(&view);
    }

    ChrCntl_AnimViewInfo_s view;
    QRTUtils::SetupAnimViewInfo(&view, character.get(), nullptr, nullptr, 0, 0, "");
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&view, QV::QRT::Character_MakeStateId("Stand"), 0.0f));
    const RootBoneScaleCalc leg{1, 2, 1.8f};
    // Same overrides and leg as before but no time passes, so root and thigh keep their animated
    // values of 1 and 0.4.
    ASSERT_TRUE(ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&view, 0.0f, overrides, -1, &leg));
    EXPECT_EQ(view.boneMatrices[0].wa.x, 1.0f);
    EXPECT_EQ(view.boneMatrices[1].wa.y, 0.4f);
    QRTUtils::DeinitAnimViewInfo(&view);
}

}  // namespace
