// The presentation animation plug-in: the animation of each state it enters, eased onto its hybrid.
#include "entities/plugins/animate/plugin_presentation_anim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entities/plugins/tests/plugin_fixture.h"

namespace {

class cHybridTestPresentationAnim final : public Hybrid {
public:
    PluginPresentationAnim mAnim;
    // The hybrid information below takes the address of this variable, so it needs one definition
    // shared by the whole class, which the inline static gives.
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The table tells the hybrid system where the plug-in lies inside the object, and the End entry
// closes it. The class is not of standard layout, so offsetof would raise the warning that is
// silenced around it.
HybridPluginOffset gHybridTestPresentationAnimOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestPresentationAnim, mAnim), PluginPresentationAnim::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gHybridTestPresentationAnimAttributes(nullptr);
// Globals in one source are built from top to bottom, so the offsets and attributes this refers to
// must stay above it. Make() creates the hybrid by the name given here.
HybridInfo gHybridTestPresentationAnimInfo("HybridTestPresentationAnim",
                                           &ConstructHybrid<cHybridTestPresentationAnim>,
                                           gHybridTestPresentationAnimOffsets, &cHybridTestPresentationAnim::mBaseID,
                                           sizeof(cHybridTestPresentationAnim), sizeof(HybridSeed),
                                           &gHybridTestPresentationAnimAttributes, nullptr);

class PresentationAnimTest : public PluginFixture {
protected:
    // A hybrid at x = 1 whose activation slides it 3 along x over a second; "Broken" lacks its rotate z.
    cHybridTestPresentationAnim& Make() {
        Hybrid* hybrid = Create(
            "HybridTestPresentationAnim", "panel",
            [](HybridPluginSeed& seed) {
                auto& anim = static_cast<PluginSeedPresentationAnim&>(seed);
                EXPECT_EQ(anim.m_OnActivateAnim, nullptr);
                anim.m_AnimFile.m_Data[0] = 0x77;
                anim.m_OnActivateAnim = "Slide";
                anim.m_FocussedStateAnim = "Broken";
            },
            cVector(1.0f, 0.0f, 0.0f, 1.0f));
        auto& panel = *static_cast<cHybridTestPresentationAnim*>(hybrid);
        std::vector<AnimAssetClient::Channel> channels;
        for (const char* node : {"Slide", "Broken"}) {
            for (const char* suffix : SimpleAnimPlayer::kTransformSuffixes) {
                const std::string name = std::string(node) + suffix;
                if (name == "Broken.rotateZ") {
                    continue;
                }
                // The channel carries its full name and the hash of it. "Broken" gets all its
                // transform curves but one, so it tests an incomplete animation and not an absent
                // one.
                AnimAssetClient::Channel channel{name, ELFHASH::BuildHash(name.c_str()), {}};
                const float end = name == "Slide.translateX" ? 3.0f : 0.0f;
                // Two keys, at 0 and 1, make each curve. Only Slide.translateX ends at 3. The
                // cache is cleared after the keys are set so that nothing worked out from an
                // earlier list is used.
                channel.mCurve.keyList = {{0.0f, 0.0f, 1.0f, end, 1.0f, end}, {1.0f, end, 1.0f, end, 1.0f, end}};
                channel.mCurve.ClearCache();
                channels.push_back(std::move(channel));
            }
        }
        panel.mAnim.m_AnimAssetClient.SetChannels(std::move(channels));
        return panel;
    }
    // Steps of a thirtieth of a second up to seconds.
    void RunTo(cHybridTestPresentationAnim& panel, float seconds) {
        // Time counts 3000 units a second, so a step of 100 is a thirtieth. The target is absolute
        // and mNow is kept between calls: going from 0.5 to 0.6 runs three steps, not eighteen.
        while (mNow < static_cast<std::int32_t>(seconds * 3000.0f)) {
            mNow += 100;
            SetNow(mNow);
            panel.mAnim.SimUpdate(cTime(mNow));
        }
    }

    std::int32_t mNow = 0;
};

TEST_F(PresentationAnimTest, ActivationGlidesTheHybridAlongItsAnimationAndInactiveStopsIt) {
    cHybridTestPresentationAnim& panel = Make();
    PresentationBase& element = panel.mAnim.m_Interface;
    EXPECT_STREQ(element.GetName(), "PluginPresentationAnim");
    EXPECT_EQ(element.GetPlugin(panel.mAnim.GetTypeID()), &panel.mAnim);
    EXPECT_EQ(element.GetPlugin(panel.mAnim.GetTypeID() + 1), nullptr);

    RunTo(panel, 0.5f);
    EXPECT_EQ(panel.mPosition.wa.x, 1.0f) << "still before any animation";
    element.OnStateEnter(PresentationBase::INACTIVE_TO_ACTIVE, PresentationBase::ACTIVATE);
    EXPECT_TRUE(panel.mAnim.m_Animating);
    RunTo(panel, 0.6f);
    const float early = panel.mPosition.wa.x;
    EXPECT_GT(early, 1.0f);
    EXPECT_LT(early, 1.5f) << "eased, not jumped";
    // The slide starts at 0.5 and lasts a second, so by 4 the easing has had about 2.5 seconds to
    // settle on 1 + 3 = 4.
    RunTo(panel, 4.0f);
    EXPECT_NEAR(panel.mPosition.wa.x, 4.0f, 0.01f) << "the slide is added to where the hybrid stood";
    EXPECT_NEAR(panel.mPosition.xa.x, 1.0f, 1e-4f);

    element.OnStateEnter(PresentationBase::INACTIVE, PresentationBase::DEACTIVATE);
    EXPECT_FALSE(panel.mAnim.m_Animating);
    // Stopping the animation does not stop the movement. SimUpdate has to keep running for the
    // hybrid to ease back, and the converging flag clears once it has arrived.
    RunTo(panel, 6.0f);
    EXPECT_NEAR(panel.mPosition.wa.x, 1.0f, 0.01f) << "the spring settles back on the stopped pose";
    EXPECT_FALSE(panel.mAnim.m_AnimationConverging);
}

TEST_F(PresentationAnimTest, AnAnimationMissingACurveOrAStateWithoutOnePlaysNothing) {
    cHybridTestPresentationAnim& panel = Make();
    PresentationBase& element = panel.mAnim.m_Interface;
    // The two states fail for different reasons: FOCUSSED names "Broken", which lacks a curve, and
    // SELECTED was given no animation in the seed.
    for (const PresentationBase::State state : {PresentationBase::FOCUSSED, PresentationBase::SELECTED}) {
        element.OnStateEnter(state, PresentationBase::UPDATE);
        EXPECT_FALSE(panel.mAnim.m_Animating) << state;
    }
    RunTo(panel, 2.0f);
    // The comparison is exact because nothing may have moved the hybrid at all, not even by a
    // small easing step.
    EXPECT_EQ(panel.mPosition.wa.x, 1.0f);
}

}  // namespace
