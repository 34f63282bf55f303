// Particles: the generator and waveforms, the evaluation of one particle from its seed and age, emission by
// the emitters, and the buckets that hold them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <map>
#include <vector>

#include "effects/particle_waveform.h"
#include "effects/pyra_runtime/particle_bucket.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/pyra_asset_handlers.h"
#include "effects/pyra_runtime/pyra_fog.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/tests/console_image.h"
#include "effects/tests/test_allocator.h"
#include "foundation/maths/colour8.h"
#include "tools/formats/effect_writer.h"

namespace {

using Pyra::Bin::cParticleBehaviour;
using Pyra::Bin::cParticleDescriptor;

// The generator written out again, for hand-computed expectations.
struct Draws {
    // The whole state of the generator. Comparing it with a seed's value tells whether both have
    // taken the same number of steps.
    std::uint32_t s;
    // The low 23 bits of the new state become the mantissa of a float in [1, 2), and taking 1 away
    // gives a draw in [0, 1). Mantissa bits 0x400000, for example, make 1.5 and so a draw of 0.5.
    float r() {
        s = s * 69069u + 41u;
        return std::bit_cast<float>((s & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
    }
    // Steps over draws the test does not check but which still move the sequence on.
    void skip(int n) {
        for (int i = 0; i < n; ++i) {
            (void)r();
        }
    }
};

TEST(ParticleRandom, SeedsStart42ApartAndDrawsFollowTheGenerator) {
    cParticleRandomSeed a;
    cParticleRandomSeed b;
    a.Init();
    b.Init();
    // The subtraction is unsigned, so it gives 42 even if the base seed wraps between the two
    // calls.
    EXPECT_EQ(b.mSeed - a.mSeed, 42u);
    cParticleRandomSeed s{0x12345678};
    EXPECT_EQ(s.Step(), 0x12345678u * 69069u + 41u);
    s.mSeed = 0;
    EXPECT_EQ(s.Draw(), std::bit_cast<float>((41u & 0x7FFFFFu) | 0x3F800000u) - 1.0f);
    // The largest mantissa, 0x7FFFFF, still lies one step short of 2.0, so no state can make a
    // draw of exactly 1.
    s.mSeed = 0xFFFFFFFFu;  // steps to 0xFFFEF2EC + ...: the draw stays below 1
    EXPECT_LT(s.Draw(), 1.0f);
    cVector v;
    s.mSeed = 7;
    Draws d{7};
    // Each component is its base plus its variance times a draw, taken in the order z, y, x. The
    // expected values are drawn in separate statements to fix that order, since function arguments
    // have no set evaluation order.
    s.Build(v, cVector(1.0f, 2.0f, 3.0f), cVector(1.0f, 1.0f, 1.0f));
    const float z = 3.0f + d.r();
    const float y = 2.0f + d.r();
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.x, 1.0f + d.r());
}

TEST(ParticleWaveForm, ShapesFromTheTablesClampedWithTheMinimumWinning) {
    struct Case {
        const char* what;
        // A plain number rather than the enum's names, so that a case can pass 9, a type without a
        // table.
        std::uint32_t type;
        float t, freq, phase, amp, base, lo, hi;
        float expected;
    };
    // The result is base + amp * table value, held to the maximum first and the minimum second.
    // The tables run from 0 to 1, so a sine at 0 reads 0.5. The square's first half gives 1 + 2 *
    // 1 = 3. Without a table the sample is 1, hence 0.5 + 2 * 1 = 2.5. With crossed clamps 0.5 is
    // cut to 0.25 and then raised to 0.75. Time -1/511 is entry -1, which wraps to 511, the top of
    // the saw.
    const Case cases[] = {
        {"sine at 0", ::cParticleWaveForm::kSin, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -9.0f, 9.0f, 0.5f},
        {"square, first half", ::cParticleWaveForm::kSquare, 0.25f, 1.0f, 0.0f, 2.0f, 1.0f, -9.0f, 9.0f, 3.0f},
        {"square, second half", ::cParticleWaveForm::kSquare, 0.75f, 1.0f, 0.0f, 2.0f, 1.0f, -9.0f, 9.0f, 1.0f},
        {"saw at entry 511", ::cParticleWaveForm::kSaw, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, -9.0f, 9.0f, 1.0f},
        {"inverse saw at entry 0", ::cParticleWaveForm::kSawInv, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -9.0f, 9.0f, 1.0f},
        {"triangle at its peak", ::cParticleWaveForm::kTriangle, 256.0f / 511.0f, 1.0f, 0.0f, 1.0f, 0.0f, -9.0f, 9.0f,
         1.0f},
        {"a negative time wraps", ::cParticleWaveForm::kSaw, -1.0f / 511.0f, 1.0f, 0.0f, 1.0f, 0.0f, -9.0f, 9.0f, 1.0f},
        {"no table", 9, 0.3f, 1.0f, 0.0f, 2.0f, 0.5f, -9.0f, 9.0f, 2.5f},
        {"clamped high", ::cParticleWaveForm::kSin, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.25f, 0.25f},
        {"crossed clamps", ::cParticleWaveForm::kSin, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.75f, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        ::cParticleWaveForm w;
        w.mType = c.type;
        w.mFreq = c.freq;
        w.mPhase = c.phase;
        w.mAmp = c.amp;
        w.mBase = c.base;
        w.mClampMin = c.lo;
        w.mClampMax = c.hi;
        EXPECT_FLOAT_EQ(w.Evaluate(c.t), c.expected) << c.what;
    }
    // The smooth noise runs between neighbouring entries; a drawn copy takes six steps, none for the null type.
    ::cParticleWaveForm noise;
    noise.Init();
    noise.mType = ::cParticleWaveForm::kNoiseSmooth;
    // The first noise entry, a 16-bit value scaled to the range 0 to 1: 22136 / 65535 is about
    // 0.338.
    const float e0 = static_cast<float>(0x5678) / 65535.0f;
    ::cParticleWaveForm rough = noise;
    // The plain noise type reads a single entry without blending, so this copy supplies the two
    // end points for the smooth one.
    rough.mType = ::cParticleWaveForm::kNoise;
    EXPECT_FLOAT_EQ(rough.Evaluate(0.0f), e0);
    const float e1 = rough.Evaluate(1.0f / 511.0f);
    // Time 0.5/511 falls half-way between entries 0 and 1, so the result must be their midpoint.
    EXPECT_FLOAT_EQ(noise.Evaluate(0.5f / 511.0f), e0 + 0.5f * (e1 - e0));
    cParticleRandomSeed seed{5};
    (void)noise.Evaluate(0.1f, seed);
    // Evaluating with a seed advances the caller's seed by a fixed six steps, so whoever shares
    // that seed can tell where the next draw falls.
    Draws d{5};
    d.skip(6);
    EXPECT_EQ(seed.mSeed, d.s);
    noise.mType = ::cParticleWaveForm::kNull;
    // The null type gives a neutral 1 and leaves the seed alone, so the state from the evaluation
    // before must still match.
    EXPECT_EQ(noise.Evaluate(0.1f, seed), 1.0f);
    EXPECT_EQ(seed.mSeed, d.s);
}

// Runs the real runtime on a test heap with a renderer that records what it is told to draw. A
// test builds a descriptor with Emitter, turns it into a loaded definition with Load, switches an
// instance on with Start and then steps time with Frame. What was drawn is read from
// mRecorder.mCalls and what is running from the managers' singletons.
class EffectsRunning : public testing::Test {
protected:
    class Recorder final : public iParticleRender {
    public:
        struct Call {
            // A copy, so that the particles can still be compared after the render call has
            // returned and later frames have run.
            std::vector<sParticle> particles;
            std::uint32_t stripOffset;
            // Not owned. It may be followed only while the emitter is still in use, so a test must
            // read through it before destroying the effect.
            cParticleEmitter* emitter;
            cVector at;  // the first particle's matrix translation
        };
        void Render(sParticle* particles, cMatrix** matrices, std::uint32_t count, std::uint32_t strip,
                    cParticleEmitter* emitter) override {
            // matrices[0] is read without a look at count, so this relies on being called with at
            // least one particle.
            mCalls.push_back({std::vector<sParticle>(particles, particles + count), strip, emitter, matrices[0]->wa});
        }
        void TextureRegister(Pyra::Bin::cParticleMaterial*, const char*) override {}
        void TextureUnRegister(Pyra::Bin::cParticleMaterial*) override {}
        std::vector<Call> mCalls;
    };

    // 32 * 16 particles make 16 buckets, and 32 * 2 give matrix storage for two of them. The
    // bucket test depends on these small sizes.
    void SetUp() override { cPyraFX::Init(&mHeap, &mRecorder, 8, 32 * 16, 32 * 2); }
    // Instances first, then the images their definitions live in, then the runtime.
    void TearDown() override {
        for (cPyraInstance& fx : mInstances) {
            fx.DeInit();
        }
        for (Image::ImageView& view : mViews) {
            (void)gPyraPefHandler.DeInit(view.Data(), view.Size(), nullptr);
        }
        cPyraFX::DeInit();
    }

    // A descriptor of one behaviour and a plain material, emitting for as long as it is on.
    static Tools::Effect::Descriptor Emitter(float rate, float life) {
        Tools::Effect::Descriptor d;
        d.mRecord.mEmitterLifeInfiniteFlag.Set(1);
        d.mBehaviours.emplace_back();
        cParticleBehaviour& b = d.mBehaviours.back().mRecord;
        b.mEmissionRateBase.Set(rate);
        b.mLifeBase.Set(life);
        b.mTimeScale.Set(1.0f);
        b.mScale.Set(1.0f);
        b.mRGBA0.Set(0x80808080u);
        // Fading out from 1.0, the very end of life, keeps the alpha level, so tests that compare
        // colours need not allow for a fade.
        b.mAlphaFadeOut.Set(1.0f);
        d.mMaterial.emplace();
        return d;
    }

    // Writes the effect out as an image, runs the asset handler over it and returns the definition
    // inside. The image is kept in mViews until TearDown, so the pointer stays good for the whole
    // test. Later changes to the source effect do not reach it.
    const void* Load(const Tools::Effect::Effect& effect) {
        mViews.push_back(ConsoleImage(Tools::Effect::WriteEffectImage(effect)));
        Image::ImageView& view = mViews.back();
        EXPECT_TRUE(gPyraPefHandler.Init(view.Data(), view.Size(), nullptr));
        return Pyra::LoadedDefinition(view.Data(), view.Size());
    }
    const void* Load(const Tools::Effect::Descriptor& d) {
        Tools::Effect::Effect effect;
        effect.mDescriptors.push_back(d);
        return Load(effect);
    }

    cPyraInstance& Start(const void* def, std::int32_t at) {
        mInstances.emplace_back();
        cPyraInstance& fx = mInstances.back();
        fx.Init();
        fx.mpDef = def;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return a reference.
        EXPECT_NE(fx.EffectInstantiate(), nullptr);
        cMatrix m;
        m.BuildIdentity();
        fx.mpLocator->Update(m, cTime{at});
        // The trigger goes on after the locator has its place at the same time, so the effect does
        // not start without a position.
        cPyraFX::TriggerUpdate(fx.mpTrigger, 1, cTime{at});
        return fx;
    }
    // One frame of one view.
    void Frame(std::int32_t at) {
        cPyraFX::Update(cTime{at}, 0);
        cPyraFX::Render(cTime{at}, 0, 0, 63);
    }
    // The head of the used list, or null when no emitter runs. Tests compare it with null to see
    // that an effect has given its emitter back.
    [[nodiscard]] static cParticleEmitter* FirstEmitter() { return cParticleEmitterManager::mSingleton.Used(); }

    EffectsTestAllocator mHeap;
    Recorder mRecorder;
    std::vector<Image::ImageView> mViews;
    // Start hands out references to these elements, and a deque keeps them valid while more
    // instances are added.
    std::deque<cPyraInstance> mInstances;
};

constexpr std::int32_t kSecond = cTime::kTicksPerSecond;

// ParticleBuild is called directly on an emitter that belongs to no effect. A Draws running from
// the same seed predicts the random values. The order and number of draws are part of the rule:
// one draw more or less would shift each value after it.
TEST_F(EffectsRunning, AParticleIsRebuiltFromItsSeedAndAgeInTheFixedDrawOrder) {
    Tools::Effect::Descriptor d = Emitter(1.0f, 2.0f);
    cParticleBehaviour& b = d.mBehaviours.back().mRecord;
    b.mLifeVariance.Set(1.0f);
    b.mPosBase.Set(1.0f, 2.0f, 3.0f, 0.0f);
    b.mVelBase.Set(0.0f, 1.0f, 0.0f, 0.0f);
    b.mVelVariance.Set(0.0f, 2.0f, 0.0f, 0.0f);
    b.mAccBase.Set(0.0f, -1.0f, 0.0f, 0.0f);
    b.mSizeXYZBase.Set(0.5f, 0.0f, 0.0f, 0.0f);
    b.mSizeXYZVariance.Set(0.25f, 0.0f, 0.0f, 0.0f);
    b.mRGBA0.Set(0x80FF4020u);
    b.mAlphaFadeIn.Set(0.25f);
    b.mAlphaFadeOut.Set(0.75f);
    // The step flags are consecutive bits, so shifting the first by one picks key 1, matching the
    // index used for mColour and mColourTime below.
    b.mFlags.Set(Pyra::kDoColourStep0 << 1);  // one colour key, at half life
    b.mColour[1].Set(0x80808080u);
    b.mColourTime[1].Set(0.5f);
    const auto* def = static_cast<const Pyra::Bin::cPyraEffectDefinition*>(Load(d));
    auto* desc = Pyra::Follow<cParticleDescriptor>(
        Pyra::Follow<Pyra::Bin::cPyraParticleEffect>(def->mpParticles)->mpDescriptors);

    cParticleEmitter e;
    e.Reset();
    cMatrix m;
    m.BuildIdentity();
    const sParticleNucleus birth{cTime{600}};
    constexpr std::uint32_t kSeed = 0xC0FFEE;
    Draws draws{kSeed};
    // Base 2 plus variance 1 times the first draw: a life from 2 up to just under 3 seconds.
    const float life = 2.0f + draws.r();
    // Seven draws are passed over although most of their variances are zero here. A draw is taken
    // whether or not its variance has any effect, which keeps the later positions fixed.
    draws.skip(3 + 3 + 1);  // time scale, the two flips, position z y x, velocity z
    const float vy = 1.0f + 2.0f * draws.r();
    draws.skip(1 + 3);  // velocity x, acceleration
    const float size = 0.5f + 0.25f * draws.r();

    struct Age {
        std::int32_t ticks;
        bool alive;
    };
    for (const Age age : {Age{0, true}, Age{kSecond / 4, true}, Age{kSecond, true}, Age{-1, false}}) {
        // The emitters' clock is static. ParticleBuild finds the age by comparing it with the
        // birth time, so it must be set before each call.
        cParticleEmitter::msNow = cTime{600 + age.ticks};
        sParticle p{};
        ASSERT_EQ(e.ParticleBuild(p, m, cParticleRandomSeedHW{kSeed}, birth, *desc, false), age.alive ? 1u : 0u);
        if (!age.alive) {
            continue;
        }
        // A second has 3000 ticks.
        const float a = static_cast<float>(age.ticks) / 3000.0f;
        EXPECT_EQ(p.mPos.x, 1.0f) << age.ticks;
        // The acceleration term is a * a * acc, without a factor of one half: at one second the
        // height is 2 + vy - 1. The comparison is exact, so the expression must round as the
        // runtime's does.
        EXPECT_EQ(p.mPos.y, 2.0f + a * vy + a * a * -1.0f) << age.ticks;
        EXPECT_EQ(p.mPos.z, 3.0f) << age.ticks;
        EXPECT_EQ(p.mPos.w, 1.0f);
        EXPECT_EQ(p.mSizeX, size);
        // The variance and base were set for x alone, yet the y size comes out the same.
        EXPECT_EQ(p.mSizeY, size);
        // One colour key of half intensity halves every channel; alpha rises over the first quarter of life.
        const float tn = a / life;
        // The full alpha is 0x80 halved by the key, which is 64. At a quarter second with a life
        // of 2 to 3 seconds, tn is about 0.08 to 0.125 and alpha lies between about 21 and 32. At
        // one second tn is past 0.25 and alpha is at its full 64.
        const float alpha = tn < 0.25f ? tn / 0.25f * 64.0f : 64.0f;
        // The colour 0xFF4020 halves to 0x7F2010. The same colour is expected at age 0, so the key
        // already applies before its own time of half life.
        EXPECT_EQ(p.mRGBA, 0x007F2010u | (static_cast<std::uint32_t>(alpha) << 24)) << age.ticks;
    }
    // Exactly at the end of its life it still shows; a tick later it is gone; born later than now, not yet.
    b.mLifeVariance.Set(0.0f);
    // The loaded image still has the old variance, so the changed descriptor is loaded anew. Life
    // is now exactly 2 seconds, or 6000 ticks.
    desc = Pyra::Follow<cParticleDescriptor>(
        Pyra::Follow<Pyra::Bin::cPyraParticleEffect>(
            static_cast<const Pyra::Bin::cPyraEffectDefinition*>(Load(d))->mpParticles)
            ->mpDescriptors);
    sParticle p{};
    for (const Age age : {Age{2 * kSecond, true}, Age{2 * kSecond + 1, false}, Age{-1, false}}) {
        cParticleEmitter::msNow = cTime{600 + age.ticks};
        EXPECT_EQ(e.ParticleBuild(p, m, cParticleRandomSeedHW{kSeed}, birth, *desc, false), age.alive ? 1u : 0u)
            << age.ticks;
    }

    // A texture of 4 x 4 frames at 15 a second: frame 5 at a third of a second, back to 0 after 16 frames.
    Tools::Effect::Descriptor frames = Emitter(1.0f, 100.0f);
    // Frame is seconds times rate, modulo 4 * 4 = 16. Tick 1000 gives 1/3 * 15 = 5, tick 3200
    // gives 16 and so 0, tick 3400 gives 17 and so 1. The life of 100 seconds keeps the particle
    // alive throughout.
    frames.mMaterial->mRecord.mFlags.Set(Pyra::Bin::kMaterialMultiFrame);
    frames.mMaterial->mRecord.mXFrames = 4;
    frames.mMaterial->mRecord.mYFrames = 4;
    frames.mMaterial->mRecord.mFPS = 15;
    desc = Pyra::Follow<cParticleDescriptor>(
        Pyra::Follow<Pyra::Bin::cPyraParticleEffect>(
            static_cast<const Pyra::Bin::cPyraEffectDefinition*>(Load(frames))->mpParticles)
            ->mpDescriptors);
    for (const auto& [ticks, frame] : {std::pair{1000, 5.0f}, std::pair{3200, 0.0f}, std::pair{3400, 1.0f}}) {
        cParticleEmitter::msNow = cTime{600 + ticks};
        ASSERT_EQ(e.ParticleBuild(p, m, cParticleRandomSeedHW{kSeed}, birth, *desc, false), 1u);
        EXPECT_NEAR(p.mFrame, frame, 1e-4f) << ticks;
    }
}

}  // namespace

namespace {

TEST_F(EffectsRunning, EmittersStreamBurstAndPreformWithinTheirBudget) {
    struct Case {
        const char* what;
        float rate;
        std::uint32_t behaviourFlags, descriptorFlags, clamp;
        // The count is the running total since the emitter started, not what one frame added.
        std::vector<std::pair<std::int32_t, std::uint32_t>> frames;  // ticks, emissions counted after
    };
    // An emitter's first frame emits nothing, so each case counts from one second. At 10 a second,
    // the next second brings 10. Preforming a life of 2 seconds gives 2 * 10 = 20 instead. In the
    // stall 1000 are due and 256 come out. The 30 ticks after it add 0.01 * 1000 = 10, so the
    // dropped ones are not made up. A clamp limits the total, and for a burst it is the number
    // emitted at once.
    const Case cases[] = {
        {"a rate of 0 emits every 10 s",
         0.0f,
         0,
         0,
         0,
         {{kSecond, 0}, {2 * kSecond, 1}, {11 * kSecond, 1}, {12 * kSecond, 2}, {25 * kSecond, 3}}},
        {"a stream", 10.0f, 0, 0, 0, {{kSecond, 0}, {2 * kSecond, 10}}},
        {"preformed for a particle life of 2 s", 10.0f, 0, Pyra::kDoPreform, 0, {{kSecond, 0}, {2 * kSecond, 20}}},
        {"a stall drops all but 256", 1000.0f, 0, 0, 0, {{kSecond, 0}, {2 * kSecond, 256}, {2 * kSecond + 30, 266}}},
        {"a clamp", 1000.0f, 0, 0, 40, {{kSecond, 0}, {2 * kSecond, 40}, {3 * kSecond, 40}}},
        {"a burst", 1.0f, Pyra::kDoBurst, 0, 5, {{kSecond, 0}, {2 * kSecond, 5}, {3 * kSecond, 5}}},
    };
    for (const Case& c : cases) {
        Tools::Effect::Descriptor d = Emitter(c.rate, 100.0f);
        d.mBehaviours.back().mRecord.mFlags.Set(c.behaviourFlags);
        // Among these cases only the preformed one sets a descriptor flag, so this test gives it
        // the 2-second life its expected count rests on.
        d.mBehaviours.back().mRecord.mLifeBase.Set(c.descriptorFlags != 0 ? 2.0f : 100.0f);
        d.mBehaviours.back().mRecord.mEmissionCountClamp.Set(c.clamp);
        d.mRecord.mFlags.Set(c.descriptorFlags);
        cPyraInstance& fx = Start(Load(d), 1);
        cParticleEmitter* const e = FirstEmitter();
        ASSERT_NE(e, nullptr) << c.what;
        for (const auto& [at, emitted] : c.frames) {
            Frame(at);
            EXPECT_EQ(e->mEmissionCount, emitted) << c.what << " at " << at;
        }
        // Destroying the effect must release its emitter at once. Otherwise the next case's
        // FirstEmitter could return this one.
        fx.EffectDestroy();
        EXPECT_EQ(FirstEmitter(), nullptr);
    }

    // A burst comes again only after the trigger has been off and on.
    Tools::Effect::Descriptor burst = Emitter(1.0f, 100.0f);
    burst.mBehaviours.back().mRecord.mFlags.Set(Pyra::kDoBurst);
    burst.mBehaviours.back().mRecord.mEmissionCountClamp.Set(5);
    cPyraInstance& fx = Start(Load(burst), 1);
    Frame(kSecond);
    Frame(2 * kSecond);
    Frame(3 * kSecond);
    cPyraFX::TriggerUpdate(fx.mpTrigger, 0, cTime{3 * kSecond + 1});
    Frame(4 * kSecond);
    // Switching off clears the emission count, which is what allows the next burst its full 5
    // again.
    EXPECT_EQ(FirstEmitter()->mEmissionCount, 0u);
    cPyraFX::TriggerUpdate(fx.mpTrigger, 1, cTime{5 * kSecond});
    Frame(6 * kSecond);
    Frame(7 * kSecond);
    // Two bursts of 5. With a life of 100 seconds the first five are still alive beside the second
    // five.
    EXPECT_EQ(FirstEmitter()->GetParticleCount(), 10u);
    ASSERT_FALSE(mRecorder.mCalls.empty());
    EXPECT_EQ(mRecorder.mCalls.back().particles.size(), 10u);
}

// With kDoClone, instances of one definition share a single emitter. It is bound to one of them
// and its particles are drawn again at each of the others, scaled by how long that instance has
// been on or off.
TEST_F(EffectsRunning, ASharedEmitterPassesBetweenInstancesAndDrawsAtEach) {
    Tools::Effect::Descriptor d = Emitter(10.0f, 100.0f);
    d.mBehaviours.back().mRecord.mFlags.Set(Pyra::kDoClone);
    d.mBehaviours.back().mRecord.mCloneScaleInTime.Set(1.0f);
    const void* def = Load(d);
    cPyraInstance& a = Start(def, 30);
    cPyraInstance& b = Start(def, 30);
    cParticleEmitter* const shared = FirstEmitter();
    // Two instances are running, but only one emitter has been taken from the pool.
    EXPECT_EQ(cParticleEmitterManager::mSingleton.UsedCount(), 1u);
    EXPECT_EQ(shared->mpBindings, &b.mpEff->mBindings);  // the newest instance carries it

    cMatrix at;
    at.BuildIdentity();
    // Moving a to x = 5 while b stays at the origin lets the recorded translation tell which
    // instance a call was for.
    at.wa = cVector(5.0f, 0.0f, 0.0f, 1.0f);
    a.mpLocator->Update(at, cTime{60});
    Frame(kSecond);
    Frame(2 * kSecond);
    // Drawn at b, then at a, which switched on 1.5 s ago: past its scale-in.
    ASSERT_GE(mRecorder.mCalls.size(), 2u);
    // The last frame makes two calls, the bound instance first. Both references point into mCalls
    // and must not be used after the clear further down.
    const auto& own = mRecorder.mCalls[mRecorder.mCalls.size() - 2];
    const auto& other = mRecorder.mCalls.back();
    EXPECT_EQ(own.at.x, 0.0f);
    EXPECT_EQ(other.at.x, 5.0f);
    EXPECT_EQ(other.particles.size(), own.particles.size());
    EXPECT_EQ(other.particles[0].mSizeX, own.particles[0].mSizeX);

    // Switched off half a second ago: drawn at half size and alpha while it scales out.
    cPyraFX::TriggerUpdate(a.mpTrigger, 0, cTime{2 * kSecond});
    mRecorder.mCalls.clear();
    Frame(2 * kSecond + kSecond / 2);
    ASSERT_EQ(mRecorder.mCalls.size(), 2u);
    // Half a second into a scale-out of one second leaves a factor of 0.5. The call for b, which
    // is still on, supplies the full size to compare with.
    EXPECT_FLOAT_EQ(mRecorder.mCalls[1].particles[0].mSizeX, 0.5f * mRecorder.mCalls[0].particles[0].mSizeX);
    mRecorder.mCalls.clear();
    Frame(3 * kSecond + 1);
    EXPECT_EQ(mRecorder.mCalls.size(), 1u);  // gone once the scale-out has run

    // Removing an instance it is not bound to leaves it; removing the one it is bound to hands it on.
    a.EffectDestroy();
    EXPECT_EQ(FirstEmitter(), shared);
    EXPECT_EQ(shared->mpBindings, &b.mpEff->mBindings);
    // Starting a third instance moves the binding to it, as b's start did before.
    cPyraInstance& c = Start(def, 30);
    EXPECT_EQ(shared->mpBindings, &c.mpEff->mBindings);
    c.EffectDestroy();
    EXPECT_EQ(shared->mpBindings, &b.mpEff->mBindings);
    // With the last instance gone nobody is left to take the emitter over, so it returns to the
    // pool.
    b.EffectDestroy();
    EXPECT_EQ(FirstEmitter(), nullptr);
}

// The parent emits a single particle that lives one second and rises at 2 units a second. Its
// child emits 10 a second with a life of half a second. The frames follow the sub-emitter from the
// parent particle's birth, past that particle's death, to the end of its own last particles.
TEST_F(EffectsRunning, ASubEmitterRidesItsParentParticleAndEndsAfterIt) {
    Tools::Effect::Descriptor parent = Emitter(1.0f, 1.0f);
    parent.mBehaviours.back().mRecord.mFlags.Set(Pyra::kDoBurst);
    parent.mBehaviours.back().mRecord.mEmissionCountClamp.Set(1);
    parent.mBehaviours.back().mRecord.mVelBase.Set(0.0f, 2.0f, 0.0f, 0.0f);
    parent.mChildren.push_back(Emitter(10.0f, 0.5f));
    cPyraInstance& fx = Start(Load(parent), 1);
    Frame(kSecond);
    Frame(2 * kSecond);  // the parent particle is born and its sub-emitter with it
    EXPECT_EQ(cParticleEmitterManager::mSingleton.UsedCount(), 2u);
    Frame(2 * kSecond + kSecond / 2);
    Frame(3 * kSecond);
    // The used list starts with the parent's emitter here and the sub-emitter follows it.
    cParticleEmitter* const child = FirstEmitter()->mpNext;
    ASSERT_NE(child, nullptr);
    EXPECT_NE(child->mFlags & cParticleEmitter::kSubEmitter, 0u);
    // Five emissions are what 10 a second gives in half a second.
    EXPECT_EQ(child->mEmissionCount, 5u);
    // The parent particle has been moving along y, but the base matrix stays at 0, so it does not
    // contain the particle's own movement.
    EXPECT_FLOAT_EQ(child->mParentBaseMatrix.wa.y, 0.0f);
    Frame(3 * kSecond + kSecond / 2);  // the parent particle has died: no more emission
    // The sub-emitter stops generating but keeps its place in the pool while its last particles
    // are alive.
    EXPECT_EQ(child->mFlags & cParticleEmitter::kGenerating, 0u);
    // Particles born by the third second have outlived their half second by now. The child pointer
    // must not be used after this frame, because its emitter has been released and the parent's is
    // the one left.
    Frame(4 * kSecond);  // and its own particles with it
    EXPECT_EQ(cParticleEmitterManager::mSingleton.UsedCount(), 1u);
    fx.EffectDestroy();
}

// Runs the same two effects twice under different conditions and compares each drawn value
// exactly. The result may depend on the effect and on time since its start, but not on start
// order, pool state or absolute time.
TEST_F(EffectsRunning, EffectsStartedInEitherOrderOrLaterDrawTheSameParticles) {
    // Two effects with random spreads, one of them with a sub-emitter; a third started and stopped first
    // in the second run leaves the pools in another state, and that run starts 7 s later, as after a longer
    // load.
    Tools::Effect::Effect sparks;
    sparks.mNameHash = 0x5A11;
    sparks.mDescriptors.push_back(Emitter(10.0f, 100.0f));
    cParticleBehaviour& s = sparks.mDescriptors.back().mBehaviours.back().mRecord;
    s.mPosVariance.Set(1.0f, 1.0f, 1.0f, 0.0f);
    s.mSizeXYZVariance.Set(1.0f, 0.0f, 0.0f, 0.0f);
    s.mEmissionRateVariance.Set(5.0f);
    sparks.mDescriptors.back().mChildren.push_back(Emitter(4.0f, 100.0f));
    sparks.mDescriptors.back().mChildren.back().mBehaviours.back().mRecord.mPosVariance.Set(2.0f, 0.0f, 0.0f, 0.0f);
    Tools::Effect::Effect dust = sparks;
    // dust and other begin as copies of an earlier effect, so each is given a name hash of its
    // own.
    dust.mNameHash = 0xD057;
    dust.mDescriptors.back().mChildren.clear();
    // A burst of 40 rather than a stream, so both ways of emitting are compared.
    dust.mDescriptors.back().mBehaviours.back().mRecord.mFlags.Set(Pyra::kDoBurst);
    dust.mDescriptors.back().mBehaviours.back().mRecord.mEmissionCountClamp.Set(40);
    Tools::Effect::Effect other = dust;
    other.mNameHash = 0x07E4;
    const void* const defs[] = {Load(sparks), Load(dust), Load(other)};

    // Each emitter's particles by descriptor, in the order drawn.
    using Drawn = std::map<const cParticleDescriptor*, std::vector<std::vector<float>>>;
    // Starts the effects in the given order with all times moved on by later, and returns what was
    // drawn. Both runs use the same loaded definitions, so the descriptor pointers can serve as
    // keys across them.
    const auto run = [&](std::initializer_list<int> order, std::int32_t later) {
        mRecorder.mCalls.clear();
        std::vector<cPyraInstance*> started;
        for (const int i : order) {
            started.push_back(&Start(defs[i], later + 1));
            // Effect 2 runs for two frames and is destroyed before the others start. Its calls are
            // dropped, so all that can remain of it is the state it left behind in the pools.
            if (i == 2) {
                Frame(later + kSecond);
                Frame(later + 2 * kSecond);
                started.back()->EffectDestroy();
                mRecorder.mCalls.clear();
            }
        }
        // Nine frames, a quarter of a second apart, from one to three seconds after the run's
        // start.
        for (std::int32_t at = kSecond; at <= 3 * kSecond; at += kSecond / 4) {
            Frame(later + at);
        }
        Drawn drawn;
        for (const auto& call : mRecorder.mCalls) {
            for (const sParticle& p : call.particles) {
                // The descriptor is reached through the recorded emitter, so this has to happen
                // before the effects are destroyed below.
                drawn[call.emitter->mpDescriptor].push_back({p.mPos.x, p.mPos.y, p.mPos.z, p.mSizeX, p.mRotZ,
                                                             static_cast<float>(p.mRGBA), call.at.x, call.at.y});
            }
        }
        // Effect 2, when it ran, was destroyed already, so EffectDestroy is called on it a second
        // time here and must cope with that.
        for (cPyraInstance* fx : started) {
            fx->EffectDestroy();
        }
        return drawn;
    };
    const Drawn first = run({0, 1}, 0);
    const Drawn second = run({2, 1, 0}, 7 * kSecond);
    ASSERT_EQ(first.size(), 3u);  // both effects' emitters and the sub-emitters
    for (const auto& [descriptor, particles] : first) {
        // Keeps the comparison from passing on empty or nearly empty lists.
        EXPECT_GT(particles.size(), 10u);
        EXPECT_EQ(second.count(descriptor), 1u);
        // The count is tested again because a failed EXPECT does not stop the test, and at()
        // throws for a missing key.
        EXPECT_TRUE(second.count(descriptor) == 1 && second.at(descriptor) == particles);
    }
}

TEST_F(EffectsRunning, BucketsKeepSlotSeedsStealTheOldestAndShareTheirStorage) {
    Tools::Effect::Descriptor d = Emitter(1.0f, 100.0f);
    cParticleBehaviour& b = d.mBehaviours.back().mRecord;
    b.mPosVariance.Set(1.0f, 1.0f, 1.0f, 0.0f);
    b.mSizeXYZVariance.Set(1.0f, 0.0f, 0.0f, 0.0f);
    cPyraInstance& fx = Start(Load(d), 1);
    cParticleEmitter* const e = FirstEmitter();
    (void)fx;
    cParticleBucketManager& buckets = cParticleBucketManager::mSingleton;

    // Slot 5's particle is the same whether or not slots 0 to 4 are live.
    cParticleBucket* const bucket = buckets.BucketAlloc(0, cTime{0});
    ASSERT_NE(bucket, nullptr);
    // The random spreads are in the emitter's descriptor, so the bucket needs its emitter before
    // particles are inserted and built.
    bucket->mpEmitter = e;
    cMatrix m;
    m.BuildIdentity();
    for (std::int32_t i = 0; i < 6; ++i) {
        // The return value is the number of slots taken so far, from 1 to 6 here.
        EXPECT_EQ(bucket->ParticleInsert(m, cTime{100 + i}, cVector(0.0f, 0.0f, 0.0f)),
                  static_cast<std::uint32_t>(i + 1));
    }
    sParticle all[6];
    // GetFirst builds the first live particle for the given time and GetNext carries on through
    // the following live slots.
    ASSERT_TRUE(bucket->GetFirst(all[0], cTime{200}));
    for (int i = 1; i < 6; ++i) {
        ASSERT_TRUE(bucket->GetNext(all[i]));
    }
    // Leaves slot 5 as the only live one. Its values must not change, so its seed comes from the
    // slot's position and not from the number of live particles before it.
    bucket->mActiveBits = 1u << 5;
    sParticle alone;
    ASSERT_TRUE(bucket->GetFirst(alone, cTime{200}));
    EXPECT_EQ(alone.mPos.x, all[5].mPos.x);
    EXPECT_EQ(alone.mSizeX, all[5].mSizeX);
    // Neighbouring slots must differ, or the two equalities above would hold for any seed.
    EXPECT_NE(all[4].mPos.x, all[5].mPos.x);
    buckets.Free(bucket);

    // With every bucket busy, the one whose newest particle is oldest goes; an empty one goes first; none
    // younger than a millisecond.
    std::vector<cParticleBucket*> taken;
    // Takes all 16 buckets. The single active bit marks each as busy, since an empty one would be
    // given out again ahead of any busy one.
    while (taken.size() < buckets.BucketCount()) {
        cParticleBucket* const next = buckets.BucketAlloc(0, cTime{0});
        ASSERT_NE(next, nullptr);
        next->mActiveBits = 1;
        next->mLatestBirthTime = cTime{1000};
        taken.push_back(next);
    }
    // Only 2 ticks have passed since the newest births, and a millisecond is 3, so no bucket may
    // be taken from its owner.
    EXPECT_EQ(buckets.BucketAlloc(0, cTime{1002}), nullptr);  // none a millisecond old
    taken[3]->mLatestBirthTime = cTime{500};
    taken[5]->mLatestBirthTime = cTime{600};
    // Births at 500 and 600 are both old enough, and the earlier one loses its bucket.
    EXPECT_EQ(buckets.BucketAlloc(0, cTime{1000}), taken[3]);
    // Makes the bucket busy and young again, so that it does not decide the next request.
    taken[3]->mActiveBits = 1;
    taken[3]->mLatestBirthTime = cTime{1000};
    taken[7]->mActiveBits = 0;
    // Bucket 5, with its birth at 600, would now be the oldest, but the empty bucket 7 is
    // preferred to taking live particles away.
    EXPECT_EQ(buckets.BucketAlloc(0, cTime{1000}), taken[7]);

    // Vectors from the top of the storage, matrices from the bottom, nothing once it is gone.
    for (cParticleBucket* t : taken) {
        buckets.Free(t);
    }
    cVector* const v0 = buckets.VectorBucketAlloc();
    cMatrix* const m0 = buckets.MatrixBucketAlloc();
    ASSERT_NE(v0, nullptr);
    ASSERT_NE(m0, nullptr);
    // Two matrix blocks of 2048 bytes make 4096, or eight vector blocks of 512. The first vector
    // block is the topmost, at byte 3584 = 7 * 512, and the first matrix block starts at byte 0.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(v0) - reinterpret_cast<std::uint8_t*>(m0), 7 * 512);
    // A second matrix block would need bytes 2048 to 4095, and v0 occupies the last 512 of them.
    EXPECT_EQ(buckets.MatrixBucketAlloc(), nullptr);  // the second one's slices hold the vectors
    cVector* const v1 = buckets.VectorBucketAlloc();
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(v0) - reinterpret_cast<std::uint8_t*>(v1), 512);
    buckets.VectorBucketFree(v0);
    buckets.VectorBucketFree(v1);
    // With both vector blocks returned, the upper 2048 bytes are whole again and can serve as a
    // matrix block.
    cMatrix* const m1 = buckets.MatrixBucketAlloc();
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(m1) - reinterpret_cast<std::uint8_t*>(m0), 2048);
    buckets.MatrixBucketFree(m0);
    buckets.MatrixBucketFree(m1);
}

TEST_F(EffectsRunning, ARibbonBucketThatFilledStaysBlocked) {
    Tools::Effect::Descriptor d = Emitter(1.0f, 100.0f);
    d.mRecord.mShape.Set(Pyra::kRibbonQuad);
    cPyraInstance& fx = Start(Load(d), 1);
    (void)fx;
    cParticleBucket* const bucket = cParticleBucketManager::mSingleton.BucketAlloc(0, cTime{0});
    bucket->mpEmitter = FirstEmitter();
    cMatrix m;
    m.BuildIdentity();
    for (std::uint32_t i = 0; i < cParticleBucket::kSlots; ++i) {
        // Each insert fills the next of the bucket's slots and returns the new number taken.
        ASSERT_EQ(bucket->ParticleInsert(m, cTime{1}, cVector(0.0f, 0.0f, 0.0f)), i + 1);
    }
    // Inserting into a full bucket returns 0 and, for this ribbon shape, also sets mBlocked.
    EXPECT_EQ(bucket->ParticleInsert(m, cTime{1}, cVector(0.0f, 0.0f, 0.0f)), 0u);
    EXPECT_EQ(bucket->mBlocked, 1u);
    // Slot 0 is free again, yet the next insert must still fail: the flag refuses it now, not a
    // lack of room.
    bucket->mActiveBits &= ~1u;  // one point died
    EXPECT_EQ(bucket->ParticleInsert(m, cTime{1}, cVector(0.0f, 0.0f, 0.0f)), 0u);
    cParticleBucketManager::mSingleton.Free(bucket);
}

}  // namespace

#include "effects/particle_render/particle_render_sc.h"
#include "framework/modules/render_scene.h"

namespace {

TEST(ParticleRenderSC, VisibleWithinTheGroupsDistanceAndTouchingEveryPlane) {
    cParticleRender::AppInit(nullptr);
    sRenderView view;
    cCamera& cam = view.mCam;
    cam.mPos = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    // A point is inside where normal · p + offset is at least 0. The left plane, with normal (1,
    // 0, 0) and offset 10, gives x + 10 >= 0.
    const auto plane = [](float nx, float ny, float nz, float offset) {
        cPlane p;
        p.normal = cVector(nx, ny, nz, 0.0f);
        p.offset = offset;
        return p;
    };
    cam.mLeft = plane(1.0f, 0.0f, 0.0f, 10.0f);  // x >= -10
    cam.mRight = plane(-1.0f, 0.0f, 0.0f, 10.0f);
    cam.mTop = plane(0.0f, -1.0f, 0.0f, 10.0f);
    cam.mBottom = plane(0.0f, 1.0f, 0.0f, 10.0f);
    cam.mFront = plane(0.0f, 0.0f, 1.0f, 0.0f);  // z >= 0
    cParticleRenderSC renderer;
    struct Case {
        const char* what;
        cVector at;
        float radius;
        std::uint32_t group;
        bool visible;
    };
    // A sphere passes if its distance less its radius is strictly below the group's limit, 100 for
    // group 0, and if it reaches each plane. At 100 a radius of 0 fails, while 0.5 gives 99.5 and
    // passes. For the left plane, -12 + 10 = -2 is just covered by a radius of 2, but -12.5 + 10 =
    // -2.5 is not. Groups run from 0 to 7, so group 8 is not visible at any distance.
    const Case cases[] = {
        {"ahead", cVector(0.0f, 0.0f, 10.0f), 0.0f, 0, true},
        {"exactly at the distance", cVector(0.0f, 0.0f, 100.0f), 0.0f, 0, false},
        {"the radius reaching in", cVector(0.0f, 0.0f, 100.0f), 0.5f, 0, true},
        {"beyond group 7's 30", cVector(0.0f, 0.0f, 35.0f), 0.0f, 7, false},
        {"touching the left plane from outside", cVector(-12.0f, 0.0f, 5.0f), 2.0f, 0, true},
        {"clear of the left plane", cVector(-12.5f, 0.0f, 5.0f), 2.0f, 0, false},
        {"behind the camera", cVector(0.0f, 0.0f, -5.0f), 1.0f, 0, false},
        {"a group past the table", cVector(0.0f, 0.0f, 10.0f), 0.0f, 8, false},
    };
    // The same point passes once a view is set, so it is the missing view that makes it invisible
    // here.
    EXPECT_FALSE(renderer.IsVisible(cases[0].at, 0.0f, 0)) << "no view";
    renderer.SetView(&view);
    for (const Case& c : cases) {
        EXPECT_EQ(renderer.IsVisible(c.at, c.radius, c.group), c.visible) << c.what;
    }
    // The switch is static and must be put back to 0, or later visibility checks in the process
    // would all pass. The point used lies behind the camera and would otherwise be culled.
    cParticleRenderSC::gPyraCullDisable = 1;
    EXPECT_TRUE(renderer.IsVisible(cVector(0.0f, 0.0f, -5.0f), 0.0f, 0));
    cParticleRenderSC::gPyraCullDisable = 0;

    // The billboard rows are the view's columns; the camera matrix keeps the view's rows at the camera.
    cam.mView.BuildRotateY(0.5f);
    // The rotation makes the matrix differ from its transpose, and the view's translation differs
    // from the camera position, so a mix-up of either pair shows in the checks below.
    cam.mView.wa = cVector(1.0f, 2.0f, 3.0f, 1.0f);
    cam.mPos = cVector(-4.0f, 5.0f, 6.0f, 1.0f);
    renderer.RenderGroupBegin(0, nullptr);
    // BackMat swaps rows and columns of the view's rotation but keeps the view's own translation,
    // x = 1. ViewMat is placed at the camera position instead, x = -4.
    EXPECT_EQ(renderer.BackMat().xa.z, cam.mView.za.x);
    EXPECT_EQ(renderer.BackMat().za.x, cam.mView.xa.z);
    EXPECT_EQ(renderer.BackMat().wa.x, 1.0f);
    EXPECT_EQ(renderer.ViewMat().wa.x, -4.0f);
    const cMatrix camera = renderer.GetCameraMatrix();
    EXPECT_EQ(camera.xa.z, cam.mView.xa.z);
    EXPECT_EQ(camera.wa.y, 5.0f);
}

TEST_F(EffectsRunning, TheRuntimeSeedsItsBucketsAlikeWhateverDrewSeedsBefore) {
    const std::uint32_t fresh = cParticleRandomSeed::mBaseSeed;
    cParticleRandomSeed other;
    // Drawing a seed moves the shared base on by 42, so it no longer has the value noted above.
    other.Init();  // a seed drawn elsewhere in the process
    // SetUp has already started the runtime, so it is shut down before being started again.
    // TearDown then ends this second start.
    cPyraFX::DeInit();
    cPyraFX::Init(&mHeap, &mRecorder, 8, 32 * 16, 32 * 2);
    // Init must put the base seed back to a fixed value. If it merely carried on from the current
    // one, particles would depend on what had run earlier.
    EXPECT_EQ(cParticleRandomSeed::mBaseSeed, fresh);
}

TEST_F(EffectsRunning, LitParticlesTakeTheLightingValueAtTheirEmitter) {
    Tools::Effect::Descriptor d = Emitter(10.0f, 100.0f);
    d.mRecord.mFlags.Set(Pyra::kDoLighting);
    Start(Load(d), 30);
    Frame(kSecond);
    Frame(2 * kSecond);
    ASSERT_FALSE(mRecorder.mCalls.empty());
    // Each channel is 0x80 * 0x80 / 0x100 = 0x40, alpha included.
    EXPECT_EQ(mRecorder.mCalls.back().particles[0].mRGBA, 0x40404040u);  // 0x80808080 halves every channel
}

// While the effects' fog is on, every particle tends to the fog colour of its distance, alpha to none.
TEST_F(EffectsRunning, FoggedParticlesTakeTheFogOfTheirDistance) {
    Start(Load(Emitter(10.0f, 100.0f)), 30);
    struct FogOff {
        // The fog is a singleton, so the destructor puts a default one back at the end of the
        // test, even when a failed ASSERT returns early.
        ~FogOff() { cPyraFog::mSingleton = cPyraFog{}; }
    } const off;
    cPyraFog& fog = cPyraFog::mSingleton;
    fog.mEnabledFlag = 1;
    // All planes get the same colour, so the first check does not depend on how far away the
    // particle is.
    std::fill(std::begin(fog.mPlaneRGBAs), std::end(fog.mPlaneRGBAs), 0x40FFFFFFu);  // half-way to white
    Frame(kSecond);
    Frame(2 * kSecond);
    ASSERT_FALSE(mRecorder.mCalls.empty());
    // Half-way from 0x80 to 0xFF is 128 + 63 = 191, or 0xBF, for each colour channel. Alpha goes
    // half-way from 0x80 to 0, which is 0x40.
    EXPECT_EQ(mRecorder.mCalls.back().particles[0].mRGBA, 0x40BFBFBFu);
    fog.mNearZ = 1.0e6f;  // every particle nearer than the fog begins
    Frame(3 * kSecond);
    // Nearer than mNearZ the fog has no effect, so the particle keeps the colour that Emitter gave
    // it.
    EXPECT_EQ(mRecorder.mCalls.back().particles[0].mRGBA, 0x80808080u);
}

}  // namespace
