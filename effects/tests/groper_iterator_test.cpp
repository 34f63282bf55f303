// The walk of a texture slot at draw time: pass timing, frames, texture-coordinate operations, colours,
// cross-fades between a binding's states, and the order of the answers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/gropers/groper_iterator.h"
#include "effects/particle_waveform.h"
#include "effects/tests/recording_groper_renderer.h"

namespace GroperIteratorTests {

using namespace Groper::Bin;
using GroperTests::MakeBindGroup;
using GroperTests::MakeGroper;
using GroperTests::New;

// The case table fills these by position, in the order pause, fade-in, duration, fade-out, loop
// and flags, so moving a field here changes the meaning of each row without a compile error.
struct Timing {
    float pause, fadeIn, duration, fadeOut, loop;
    std::uint32_t flags;
};

// Everything but the timing stays zero, so the result depends on these six values alone.
cGroperPass TimedPass(const Timing& timing) {
    cGroperPass pass{};
    pass.mPauseTime.Set(timing.pause);
    pass.mFadeInTime.Set(timing.fadeIn);
    pass.mDuration.Set(timing.duration);
    pass.mFadeOutTime.Set(timing.fadeOut);
    pass.mLoopTime.Set(timing.loop);
    pass.mFlags.Set(timing.flags);
    return pass;
}

// The stages here end at 0.5, 1.5, 3.5 and 4.5 seconds. The time handed back has the pause taken
// off: at 4.0 the pass is 3.5 seconds in, halfway through a fade-out that starts at 3.0, so its
// weight is 0.5. A loop counts the pause in its period: 3.0 + 0.5 makes 3.5, which takes 4.0 back
// to 0.5 and, less the pause, to 0. The weight there is 1 and not 0, so the fade-in is not played
// again on the second round.
TEST(GroperPassTiming, FadesPausesLoopsAndHolds) {
    constexpr Timing kPlain{0.5f, 1.0f, 2.0f, 1.0f, 0.0f, 0};
    constexpr Timing kLooping{0.5f, 1.0f, 2.0f, 1.0f, 3.0f, FLAG_LOOPING};
    constexpr Timing kLongLoop{0.5f, 1.0f, 2.0f, 1.0f, 5.0f, FLAG_LOOPING};
    constexpr Timing kHeld{0.5f, 1.0f, 2.0f, 1.0f, 5.0f, FLAG_LOOPING | FLAG_HOLD};
    constexpr Timing kEndless{0.5f, 1.0f, 2.0f, 1.0f, 0.0f, FLAG_INFINITE};
    const struct {
        Timing timing;
        float t;
        bool shown;
        // The time argument as the call leaves it. It is written even when the pass is not shown:
        // 0 during the pause, 5.0 once the pass is over.
        float time;
        float weight;
    } cases[] = {
        {kPlain, 0.25f, false, 0.0f, 0.0f},  // still paused
        {kPlain, 1.0f, true, 0.5f, 0.5f},    // fading in
        {kPlain, 2.0f, true, 1.5f, 1.0f},    // the incoming weight kept
        {kPlain, 4.0f, true, 3.5f, 0.5f},    // fading out
        {kPlain, 5.5f, false, 5.0f, 0.0f},   // over
        {kLooping, 4.0f, true, 0.0f, 1.0f},  // 4.0 - 3.5, less the pause
        {kLongLoop, 5.0f, false, 4.5f, 0.0f},
        {kHeld, 5.0f, true, 0.0f, 1.0f},  // past its fade-out, held at its start
        {kEndless, 50.0f, true, 49.5f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const cGroperPass pass = TimedPass(c.timing);
        // Time and weight go in and come back through the same variables, so each case needs fresh
        // copies. With 1 going in, the weight that comes back is the fade alone.
        float t = c.t;
        float w = 1.0f;
        EXPECT_EQ(Groper::PassBuildTime(pass, t, w), c.shown);
        EXPECT_FLOAT_EQ(t, c.time);
        EXPECT_FLOAT_EQ(w, c.weight);
    }
}

// The base values stay zero here. A stretch takes its scale from them, so the test below sets them
// itself.
cGroperUV Operation(std::uint32_t type, float speedU, float speedV, float quantiseU = 0.0f, float quantiseV = 0.0f) {
    cGroperUV uv{};
    uv.mType.Set(type);
    uv.mSpeedU.Set(speedU);
    uv.mSpeedV.Set(speedV);
    uv.mQuantiseU.Set(quantiseU);
    uv.mQuantiseV.Set(quantiseV);
    return uv;
}

TEST(GroperUV, ScrollQuantisesAndWrapsAndRotationTurnsAboutTheCentre) {
    // After three seconds the raw offsets are 3 x 0.25 = 0.75 and 3 x 0.3 = 0.9. Quantising rounds
    // down to whole steps: 0.9 in steps of 0.4 becomes 0.8, and 0.75 in steps of 0.5 becomes 0.5.
    // A step of zero leaves the offset as it is.
    const struct {
        float quantiseU, quantiseV, u, v;
    } scrolls[] = {{0.0f, 0.0f, 0.75f, 0.9f}, {0.0f, 0.4f, 0.75f, 0.8f}, {0.5f, 0.0f, 0.5f, 0.9f}};
    cMatrix identity;
    identity.BuildIdentity();
    for (const auto& c : scrolls) {
        cMatrix m = identity;
        cParticleRandomSeed seed;
        Groper::UVBuild(Operation(UV_SCROLL, 0.25f, 0.3f, c.quantiseU, c.quantiseV), 3.0f, m, identity, seed);
        // The offset sits in the matrix's translation row, za. The tolerance takes up float error
        // in the products.
        EXPECT_NEAR(m.za.x, c.u, 1e-5f);
        EXPECT_NEAR(m.za.y, c.v, 1e-5f);
    }

    // A quarter turn at one second: table entries 128 and 256.
    cMatrix m = identity;
    cParticleRandomSeed seed;
    Groper::UVBuild(Operation(UV_ROTATE, 0.25f, 0.0f), 1.0f, m, identity, seed);
    const auto& sine = cParticleWaveFormTable::Get().mSinTable;
    // The table holds its wave between 0 and 1, hence the shift and doubling to reach -1 to 1. The
    // cosine is the same table read a quarter turn, 128 entries, further on.
    const float s = 2.0f * (sine[128] - 0.5f);
    const float c = 2.0f * (sine[256] - 0.5f);
    EXPECT_FLOAT_EQ(m.xa.x, c);
    EXPECT_FLOAT_EQ(m.xa.y, s);
    EXPECT_FLOAT_EQ(m.ya.x, -s);
    // This offset keeps the centre where it is: u of (0.5, 0.5) comes out as 0.5c - 0.5s + za.x,
    // which is 0.5 again. For a quarter turn s is close to 1 and c to 0, so the offset is close to
    // (1, 0).
    EXPECT_FLOAT_EQ(m.za.x, 0.5f - 0.5f * c + 0.5f * s);
    EXPECT_FLOAT_EQ(m.za.y, 0.5f - 0.5f * s - 0.5f * c);

    // Operations multiply on in order: a stretch about the centre after a scroll keeps the scroll's
    // offset scaled; a projection replaces whatever came before.
    cGroperUV stretch = Operation(UV_STRETCH, 0.0f, 0.0f);
    stretch.mBaseU.Set(2.0f);
    stretch.mBaseV.Set(2.0f);
    // The rotation is still in m and would otherwise be multiplied into the scroll.
    m = identity;
    Groper::UVBuild(Operation(UV_SCROLL, 0.25f, 0.0f), 1.0f, m, identity, seed);
    Groper::UVBuild(stretch, 1.0f, m, identity, seed);
    // The scroll's 0.25 is doubled to 0.5, and the stretch's own offset, 0.5 - 0.5 x 2 = -0.5,
    // brings it to 0. In the opposite order the result would be -0.25.
    EXPECT_FLOAT_EQ(m.za.x, 0.25f * 2.0f - 0.5f);
    cMatrix projection;
    projection.BuildScale(3.0f);
    Groper::UVBuild(Operation(UV_PROJECTED, 0.0f, 0.0f), 1.0f, m, projection, seed);
    // xa.x was 2 after the stretch, so a projection that multiplied on would give 6 here and not
    // 3.
    EXPECT_EQ(m.xa.x, 3.0f);
    EXPECT_EQ(m.za.x, 0.0f);
}

TEST(GroperColour, ConstantsAndWavesMakeTheColourWord) {
    cGroperPass pass{};
    pass.mRGBA0.Set(0x400080FFu);  // red 255, green 128, blue 0, alpha 64
    pass.mRGBA1.Set(0x80FF0000u);
    // The wave path works from a start and a range per channel, held as floats with the lowest
    // byte first. Green starts at 128 with a range of -128, and alpha starts at 64 with a range of
    // 64, so a wave of 1 takes it to 0x80.
    for (std::uint32_t i = 0; i < 4; ++i) {
        const auto b0 = static_cast<float>((0x400080FFu >> (8 * i)) & 0xFF);
        const auto b1 = static_cast<float>((0x80FF0000u >> (8 * i)) & 0xFF);
        pass.mRGBAVec0[i].Set(b0);
        pass.mRGBAVar[i].Set(b1 - b0);
    }
    // A waveform of the null type answers 1: the colour runs to RGBA1's, the alpha by its range.
    auto* const wave = New<Groper::Bin::cParticleWaveForm>();
    pass.mpWaveForms[PASSWAVE_RGB].Set(AddressOf(wave));
    pass.mpWaveForms[PASSWAVE_ALPHA].Set(AddressOf(wave));
    // With neither source the call answers false but still writes the neutral 0x80808080. A
    // constant or waving colour without an alpha source takes its alpha from RGBA0, hence 0x40 in
    // the second and fourth rows. A constant alpha alone leaves the colour bytes at 0x80.
    const struct {
        std::uint8_t rgb, alpha;
        bool given;
        std::uint32_t colour;
    } cases[] = {
        {GROPE_NONE, GROPE_NONE, false, 0x80808080u},
        {GROPE_CONST, GROPE_NONE, true, 0x400080FFu},
        {GROPE_NONE, GROPE_CONST, true, 0x40808080u},
        {GROPE_WAVE, GROPE_NONE, true, 0x40FF0000u},
        {GROPE_WAVE, GROPE_WAVE, true, 0x80FF0000u},
    };
    for (const auto& c : cases) {
        pass.mRGBGrope = c.rgb;
        pass.mAlphaGrope = c.alpha;
        // Zero is not among the expected words, so a call that left the colour unwritten would
        // fail the comparison.
        std::uint32_t colour = 0;
        cParticleRandomSeed seed;
        EXPECT_EQ(Groper::PassBuildRGBA(pass, 1.0f, colour, seed), c.given);
        EXPECT_EQ(colour, c.colour) << std::hex << colour;
    }
    // Bytes are truncated and wrap, unclamped: 255 + 2 x 1 runs past white.
    pass.mRGBAVar[0].Set(2.0f);
    pass.mRGBGrope = GROPE_WAVE;
    pass.mAlphaGrope = GROPE_NONE;
    std::uint32_t colour = 0;
    cParticleRandomSeed seed;
    ASSERT_TRUE(Groper::PassBuildRGBA(pass, 1.0f, colour, seed));
    EXPECT_EQ(colour & 0xFFu, 1u);
}

// One slot of a model texture whose bind group shows the named gropers by each binding's value.
class GroperIteratorTest : public GroperTests::RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        mRenderer.mInstance = &mIdentity;
    }

    // The tests attach their gropers and bind groups before calling this, because the slot is
    // matched with the group for its texture as it is registered. Controls and handles are read
    // after both steps have run.
    std::uint16_t Model(const char* texture) {
        const std::uint16_t slot = GROPERS::TextureRegister(texture, "PROPS", 5, 0, 0, &mIdentity, 0.0f, false);
        GROPERS::TexturePostRegister(slot);
        return slot;
    }
    // The binary structures hold stored addresses, which At turns back into pointers. The result
    // is writable, and tests change passes and bindings through it, some of them after the slot is
    // registered.
    static cGroperPass* Passes(cGroper* groper) { return At<cGroperPass>(groper->mpPasses.Get()); }
    static cGroperBinding* Bindings(cGroperBindGroup* group) { return At<cGroperBinding>(group->mpBindings.Get()); }
    // A groper whose passes show for ever at the weight they are given.
    cGroper* Endless(const std::string& name, const std::vector<GroperTests::PassSpec>& specs) {
        cGroper* const groper = MakeGroper(name, specs);
        for (std::uint32_t p = 0; p < specs.size(); ++p) {
            // This replaces the whole flag word. A test that sets other flags later has to include
            // FLAG_INFINITE again, or the pass goes back to its own timing.
            Passes(groper)[p].mFlags.Set(FLAG_INFINITE);
        }
        GROPERS::GroperAttach(groper);
        return groper;
    }
    // The slot must have a groper instance, so a bind group has to be attached for its texture
    // first. The binding is not range-checked here.
    cGroperControl& Control(std::uint16_t slot, std::uint32_t binding) {
        return GROPERS::mMaterials[slot].mpGroperInstance->Controls()[binding];
    }
    // This only plants the value with the renderer. The slot takes it up at its next walk, which
    // is why the cross-fade tests walk once directly after setting it.
    void SetValue(std::uint16_t slot, std::uint32_t binding, std::uint32_t value) {
        mRenderer.mValues[Control(slot, binding).mpInstanceHandle] = value;
    }
    // For a flip book the index is the frame number.
    std::uint32_t Handle(std::uint16_t slot, std::uint32_t binding, std::uint32_t state, std::uint32_t index) {
        return Control(slot, binding).Handles(state)[index];
    }

    // The defaulted comparison lets a test check a whole walk, order included, in one expectation.
    struct Answer {
        std::uint32_t material;
        std::uint32_t flags;
        std::uint32_t alpha;
        bool operator==(const Answer&) const = default;
    };
    // Every answer of one draw at a time in seconds.
    static std::vector<Answer> Walk(std::uint16_t slot, float seconds) {
        // Each walk has an iterator of its own, so what carries over between walks, such as the
        // start of a cross-fade, is not kept here. The tests therefore never step back in time on
        // one slot.
        cGroperIterator it;
        std::vector<Answer> answers;
        cTime time;
        time.SetTimeSeconds(seconds);
        it.Init(slot, time);
        // The size limit ends the loop if PassBuild should keep answering.
        while (it.PassBuild() && answers.size() < 16) {
            // The top byte stands for the weight: 0x80 is full and 0x40 is half.
            answers.push_back({it.mMaterialHandle, it.mFlags, it.mRGBA >> 24});
        }
        return answers;
    }

    // Only its address is used, as the identity the slots are registered with.
    int mIdentity = 0;
};

// The fade lasts one second from the walk that first sees the new value, at 10.0. A quarter of the
// way in, the new state has 2 x 0.25 of 0x80, which is 0x40, and the old one is still full. At
// three quarters the new one is full and the old one has 2 x 0.25 left. One of the two is thus at
// full weight at every moment, and the new state answers first.
TEST_F(GroperIteratorTest, ACrossFadeShowsTheNewStateOverTheFirstHalfAndFadesTheOldOverTheSecond) {
    Endless("calm", {{1}});
    Endless("lit", {{1}});
    cGroperBindGroup* const group = MakeBindGroup("tag", FLAG_GLOBAL, {{"calm", "lit"}});
    Bindings(group)[0].mFlags.Set(FLAG_CROSSFADE);
    Bindings(group)[0].mCrossFadeTime.Set(1.0f);
    GROPERS::BindGroupAttach(group);
    const std::uint16_t slot = Model("tag");
    const std::uint32_t calm = Handle(slot, 0, 0, 0);
    const std::uint32_t lit = Handle(slot, 0, 1, 0);
    (void)Walk(slot, 1.0f);
    // This is two seconds after the first walk, longer than the fade, so no fade from the start
    // can still be running.
    EXPECT_EQ(Walk(slot, 3.0f), (std::vector<Answer>{{calm, 0, 0x80}}));  // settled
    SetValue(slot, 0, 1);
    (void)Walk(slot, 10.0f);
    EXPECT_EQ(Walk(slot, 10.25f), (std::vector<Answer>{{lit, cGroperIterator::kColour, 0x40}, {calm, 0, 0x80}}));
    EXPECT_EQ(Walk(slot, 10.75f), (std::vector<Answer>{{lit, 0, 0x80}, {calm, cGroperIterator::kColour, 0x40}}));
    EXPECT_EQ(Walk(slot, 11.0f), (std::vector<Answer>{{lit, 0, 0x80}}));
}

// With no new state to bring in, the old one fades over the whole two seconds: at 10.5 a quarter
// has gone, and 0x80 x 0.75 leaves 0x60. The fade ends at 12.0 and the walk is empty.
TEST_F(GroperIteratorTest, AValueOutsideTheStatesFadesTheOldGroperOutAlone) {
    Endless("calm", {{1}});
    cGroperBindGroup* const group = MakeBindGroup("tag", FLAG_GLOBAL, {{"calm"}});
    Bindings(group)[0].mFlags.Set(FLAG_CROSSFADE);
    Bindings(group)[0].mCrossFadeTime.Set(2.0f);
    GROPERS::BindGroupAttach(group);
    const std::uint16_t slot = Model("tag");
    const std::uint32_t calm = Handle(slot, 0, 0, 0);
    (void)Walk(slot, 1.0f);
    (void)Walk(slot, 4.0f);
    SetValue(slot, 0, 7);
    (void)Walk(slot, 10.0f);
    EXPECT_EQ(Walk(slot, 10.5f), (std::vector<Answer>{{calm, cGroperIterator::kColour, 0x60}}));
    EXPECT_TRUE(Walk(slot, 12.0f).empty());
    cGroperIterator it;
    // Init itself answers false when nothing is left to show, so a caller knows before the first
    // PassBuild.
    EXPECT_FALSE(it.Init(slot, cTime(3000 * 13)));
}

TEST_F(GroperIteratorTest, ControlsWithNothingToShowAreSkippedAndTheBaseMaterialComesFirstWhenAsked) {
    Endless("a", {{1}});
    Endless("c", {{1}});
    // Bindings 0 and 2 both answer, in binding order, so an empty control between them does not
    // end the walk.
    GROPERS::BindGroupAttach(MakeBindGroup("tag", FLAG_GLOBAL | FLAG_BASEMATERIAL, {{"a"}, {"a"}, {"c"}}));
    const std::uint16_t slot = Model("tag");
    SetValue(slot, 1, 5);  // no such state and no cross-fade: nothing for binding 1
    const std::uint32_t base = GROPERS::mMaterials[slot].mBaseMaterialHandle;
    EXPECT_EQ(Walk(slot, 1.0f),
              (std::vector<Answer>{{base, 0, 0x80}, {Handle(slot, 0, 0, 0), 0, 0x80}, {Handle(slot, 2, 0, 0), 0, 0x80}}));
}

TEST_F(GroperIteratorTest, ASlotWithoutAnInstanceAnswersItsPrePassAndBaseMaterials) {
    // The 1 in the flags argument asks for a pre-pass material. No bind group is attached here, so
    // the slot gets no groper instance and the walk falls back on the slot's own materials,
    // pre-pass first.
    const std::uint16_t slot = GROPERS::TextureRegister("dice", "FADE", 6, 0, 1, nullptr, 0.0f, false);
    const cGroperMaterial& material = GROPERS::mMaterials[slot];
    ASSERT_NE(material.mPrePassMaterialHandle, 0u);
    cGroperIterator it;
    EXPECT_TRUE(it.Init(slot, cTime(3000)));
    EXPECT_EQ(Walk(slot, 1.0f), (std::vector<Answer>{{material.mPrePassMaterialHandle, cGroperIterator::kPrePass, 0x80},
                                                     {material.mBaseMaterialHandle, 0, 0x80}}));
    // This index is one past the last slot.
    EXPECT_FALSE(it.Init(GROPERS::kMaterialCount, cTime(3000)));
}

TEST_F(GroperIteratorTest, FlipBooksPickTheirFrameAndBlendIntoTheNext) {
    // These references stay in use after the slot is registered. Speed and flags are read at draw
    // time, so a change made through them shows in the next walk.
    cGroperPass& book = Passes(Endless("book", {{3}}))[0];
    cGroperPass& swing = Passes(Endless("swing", {{4}}))[0];
    GROPERS::BindGroupAttach(MakeBindGroup("tag", FLAG_GLOBAL, {{"book", "swing"}}));
    const std::uint16_t slot = Model("tag");
    book.mAnimSpeed.Set(2.0f);
    const auto frame = [&](std::uint32_t state, std::uint32_t n) { return Handle(slot, 0, state, n); };
    (void)Walk(slot, 1.0f);
    // 1.25 s at speed 2: f = 2.5, frame 2.
    EXPECT_EQ(Walk(slot, 2.25f), (std::vector<Answer>{{frame(0, 2), 0, 0x80}}));
    // Blended, the same pass answers again for the next frame (wrapping to 0), at half the weight.
    book.mFlags.Set(FLAG_INFINITE | FLAG_INTERFRAMEBLEND);
    // The time is the same as before, so f is still 2.5. Its fraction, 0.5, is the weight of the
    // next frame, 0x40 of 0x80, while the current frame stays at full weight.
    EXPECT_EQ(Walk(slot, 2.25f),
              (std::vector<Answer>{{frame(0, 2), 0, 0x80}, {frame(0, 0), cGroperIterator::kColour, 0x40}}));

    // Four frames back and forth: f = 5.0 is on the way back, at frame 2.
    swing.mAnimSpeed.Set(2.0f);
    swing.mFlags.Set(FLAG_INFINITE | FLAG_ANIM_PINGPONG);
    // The new state's clock starts at the walk that first sees it, at 5.0. By 7.5 it has run 2.5
    // seconds, and at speed 2 that makes f = 5.0.
    SetValue(slot, 0, 1);
    (void)Walk(slot, 5.0f);
    // Frame 2 fits the eight-step run 0 1 2 3 3 2 1 0, where the end frames show twice. A six-step
    // run, 0 1 2 3 2 1, would give frame 1.
    EXPECT_EQ(Walk(slot, 7.5f), (std::vector<Answer>{{frame(1, 2), 0, 0x80}}));
    // A negative speed from a file keeps to the pass's own textures.
    swing.mAnimSpeed.Set(-3.0f);
    swing.mFlags.Set(FLAG_INFINITE);
    // 2.5 seconds at speed -3 gives f = -7.5, and an index made straight from that would lie
    // before the first handle. Frame 0 is expected in its place.
    const std::vector<Answer> backwards = Walk(slot, 7.5f);
    ASSERT_EQ(backwards.size(), 1u);
    EXPECT_EQ(backwards[0].material, frame(1, 0));
}

TEST_F(GroperIteratorTest, AnAlphaTestWaveSetsThePassMaterialsValue) {
    cGroper* const groper = Endless("cut", {{1}});
    cGroperPass& pass = Passes(groper)[0];
    auto* const wave = New<Groper::Bin::cParticleWaveForm>();
    // With no frequency and no amplitude the wave stays at its base value, so the expected result
    // does not depend on the time.
    wave->mType.Set(::cParticleWaveForm::kSaw);
    wave->mFreq.Set(0.0f);
    wave->mAmp.Set(0.0f);
    wave->mBase.Set(300.0f);  // held to a byte's range
    // This is far above 300, so the wave's own clamp does not cut the value, and the limit of 255
    // has to come from the alpha-test step.
    wave->mClampMax.Set(1000.0f);
    pass.mpWaveForms[PASSWAVE_ALPHATEST].Set(AddressOf(wave));
    pass.mAlphaTestGrope = GROPE_WAVE;
    GROPERS::BindGroupAttach(MakeBindGroup("tag", FLAG_GLOBAL, {{"cut"}}));
    const std::uint16_t slot = Model("tag");
    (void)Walk(slot, 1.0f);
    const std::uint32_t material = Handle(slot, 0, 0, 0);
    // The lookup throws if no alpha-test value was recorded for this material, and that fails the
    // test as well.
    EXPECT_EQ(mRenderer.mAlphaTests.at(material), 255);
}

}  // namespace GroperIteratorTests
