/*
 * Runs effect texts through the parser and checks the records that come out, the values left at
 * their defaults and the errors for malformed input. SplitEffectLine is tested alone first, since
 * its upper-casing and splitting explain the values expected later. Two sample texts then go
 * through ParseEffectText, one for particles and forces and one for geometry and post-processing,
 * and both results are also passed to WriteEffectImage. The particle sample is used again at the
 * end, cut at many lengths, so an edit to it affects two tests.
 */
#include "tools/formats/effect_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/pyra_runtime/geom/pyra_geom_records.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_records.h"

namespace {

using Tools::Effect::Effect;
using Tools::Effect::ParseEffectText;
using Tools::Effect::SplitEffectLine;
using Args = std::vector<std::string>;

TEST(EffectText, LinesSplitIntoUpperCaseArguments) {
    struct Case {
        const char* line;
        Args args;
    };
    // The signs <, >, = and { become arguments of their own even without spaces around them, while
    // a comma only separates. Quotes hold a space inside one argument and are dropped. Tabs and a
    // carriage return count as blanks, so texts with either kind of line end split alike.
    const Case cases[] = {
        {"name = \"Big spark\"", {"NAME", "=", "BIG SPARK"}},
        {"RGBA0 = 255, 128, 0, 64", {"RGBA0", "=", "255", "128", "0", "64"}},
        {"pair = left,right", {"PAIR", "=", "LEFT", "RIGHT"}},
        {"pair = \"left,right\"", {"PAIR", "=", "LEFT", "RIGHT\""}},  // a comma ends even a quoted argument
        {"<DESCRIPTOR name=\"sparks\">{", {"<", "DESCRIPTOR", "NAME", "=", "SPARKS", ">", "{"}},
        {"\t}  \r", {"}"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitEffectLine(c.line), c.args) << c.line;
    }
    // A line keeps at most 32 arguments: of the 33 words a0 to a32 the last is dropped without an
    // error.
    std::string many;
    for (int i = 0; i < 33; ++i) {
        many += "a" + std::to_string(i) + " ";
    }
    const Args kept = SplitEffectLine(many);
    ASSERT_EQ(kept.size(), 32u);
    EXPECT_EQ(kept.back(), "A31");
}

// Mixes valid lines with ones to be passed over: an unknown keyword line, a wave name particles do
// not know, a shape given as a number and an editor section holding an unknown section.
constexpr const char* kSparks = R"(<PYRA_EFFECT name="fx_sparks.pef">
{
  <PYRA_PARTICLES name="particles">
  {
    <DESCRIPTOR name="burst">
    {
      NAME = "gold burst"
      SHAPE = tilt
      DO_REPEAT = 1
      DO_PREFORM = 1
      DO_REPEAT = 0
      LODGROUP = 2
      unknown keyword lines = pass over
      <BEHAVIOUR name="b0">
      {
        RGBA0 = 255, 128, 0, 64
        VEL_BASE = 1.5, 2, -3
        LIFE_BASE = 0.75
        DO_BURST = 1
        <WAVEFORM name="WAVEFORM_X">
        {
          TYPE = sin
          AMP = 2
        }
        <WAVEFORM_ALPHA name="w">
        {
          TYPE = SAWTOOTH
        }
      }
      <MATERIAL name="m">
      {
        TEXTURE = fx_spark
        FLAG_MULTIFRAME = 1
        XFRAMES = 4
        YFRAMES = 2
        BLEND_MODE = SRCALPHA_ADD
      }
      <DESCRIPTOR name="trail">
      {
        SHAPE = 3
      }
    }
  }
  <PYRA_FORCES name="forces">
  {
    VECTOR = 0, -9.8, 0
  }
  <PYRA_EDITOR_METADATA name="editor">
  {
    <ANYTHING name="x">
    {
      WHATEVER = 1
    }
  }
}
)";

TEST(EffectText, ATextBecomesTheRecordsOfItsSections) {
    Effect effect;
    std::string error;
    // Success also shows that the editor section is skipped whole, whatever it nests. The test
    // must stop on failure, as the lines below index into the result.
    ASSERT_TRUE(ParseEffectText(kSparks, effect, error)) << error;
    ASSERT_EQ(effect.mDescriptors.size(), 1u);
    const Tools::Effect::Descriptor& burst = effect.mDescriptors[0];
    // The NAME line wins over the name "burst" in the section header.
    EXPECT_EQ(burst.mName, "GOLD BURST");
    EXPECT_EQ(burst.mRecord.mShape.Get(), 3u);
    EXPECT_EQ(burst.mRecord.mFlags.Get(), 0x2000u);  // DO_REPEAT set, then cleared alone
    EXPECT_EQ(burst.mRecord.mLodGroup.Get(), 2u);
    EXPECT_EQ(burst.mRecord.mRepeatTime.Get(), 1.0f);  // a descriptor's starting values
    ASSERT_EQ(burst.mBehaviours.size(), 1u);
    const auto& b = burst.mBehaviours[0].mRecord;
    // Red sits in the lowest byte and alpha in the highest: 255, 128, 0, 64 are FF, 80, 00, 40,
    // which read from the top give 0x400080FF.
    EXPECT_EQ(b.mRGBA0.Get(), 0x400080FFu);
    // RGBA1 is not in the text, so this is a behaviour's starting colour, 128 in each channel. The
    // emission rate of 7 below is a starting value too.
    EXPECT_EQ(b.mRGBA1.Get(), 0x80808080u);
    EXPECT_EQ(b.mVelBase.x.Get(), 1.5f);
    EXPECT_EQ(b.mVelBase.z.Get(), -3.0f);
    // VEL_BASE gives three numbers, and the fourth component stays zero.
    EXPECT_EQ(b.mVelBase.w.Get(), 0.0f);
    EXPECT_EQ(b.mLifeBase.Get(), 0.75f);
    EXPECT_EQ(b.mEmissionRateBase.Get(), 7.0f);
    EXPECT_EQ(b.mFlags.Get(), 0x200u);
    const auto& waves = burst.mBehaviours[0].mWaves;
    // The section WAVEFORM finds its slot by its name, WAVEFORM_X, while WAVEFORM_ALPHA is a
    // section of its own and goes to slot 3 though it is named "w". Slots without a section stay
    // empty, so they must be tested before use.
    ASSERT_TRUE(waves[0] && waves[3]);
    EXPECT_FALSE(waves[1] || waves[2] || waves[4]);
    EXPECT_EQ(waves[0]->mType.Get(), 6u);
    EXPECT_EQ(waves[0]->mAmp.Get(), 2.0f);
    EXPECT_EQ(waves[3]->mType.Get(), 0u);  // not a particle wave name
    ASSERT_TRUE(burst.mMaterial);
    EXPECT_EQ(burst.mMaterial->mTexture, "FX_SPARK");
    EXPECT_EQ(burst.mMaterial->mRecord.mFlags.Get(), 0x15u);
    EXPECT_EQ(burst.mMaterial->mRecord.mXFrames, 4);
    EXPECT_EQ(burst.mMaterial->mRecord.mBlendMode, 6);
    // The text sets no frame rate; 15 is what a new material starts with.
    EXPECT_EQ(burst.mMaterial->mRecord.mFPS, 15);
    // A descriptor nested in another becomes its child and does not join the effect's own list,
    // which is why that list holds one entry.
    ASSERT_EQ(burst.mChildren.size(), 1u);
    EXPECT_EQ(burst.mChildren[0].mRecord.mShape.Get(), 0u);  // enumerated members are read by name only
    ASSERT_TRUE(effect.mForces);
    // A VECTOR line directly in the forces section is enough to make a force; it needs no section
    // of its own.
    ASSERT_EQ(effect.mForces->mForces.size(), 1u);
    EXPECT_EQ(effect.mForces->mForces[0].mVector.y.Get(), -9.8f);
    EXPECT_NE(effect.mNameHash, 0u);

    const std::vector<std::uint8_t> image = Tools::Effect::WriteEffectImage(effect);
    ASSERT_GE(image.size(), 36u);
    // The first word is put together byte by byte, highest first, so the check gives the same
    // result on hosts of either byte order.
    EXPECT_EQ(image[0] << 24 | image[1] << 16 | image[2] << 8 | image[3], 0x0001000F);
}

// A ring and a camera shake: the header names the plug-in, whose keywords read its behaviour record.
constexpr char kRingAndShake[] = R"(<PYRA_EFFECT name="ring.pef">
{
  <PYRA_GEOM_EFFECT name="geom">
  {
    RENDER_GROUP = 2
    <PYRA_GEOM_DESCRIPTOR name="Cylinder">
    {
      DURATION = 1.5
      FLAG_INFINITE = 0
      FLAG_CAMFACE = 1
      SCALE_BASE = 2, 1, 2
      POS_WAVEY_TYPE = SAWTOOTH
      ROT_WAVEZ_CLAMPMAX_VARIANCE = 0.25
      <PYRA_GEOM_BEHAVIOUR name="0">
      {
        SUBDIVISIONS = 12
        TOP_WIDTH = 0.5
        DEPTH = 9
      }
      <MATERIAL name="m">
      {
        TEXTURE = fx_glow
      }
    }
  }
  <PYRA_POSTPRO_EFFECT name="post">
  {
    <PYRA_POSTPRO_DESCRIPTOR name="CameraShake">
    {
      DURATION = 0.6
      DO_INFINITE = 0
      TEXTURENAME = screen
      <PYRA_POSTPRO_BEHAVIOUR name="0">
      {
        FLAG_DECAY = 1
        DECAY_RADIUS_MAX = 25
        POS_BASE = 0, 0.1, 0
        ROT_WAVEZ_TYPE = SAW_INV
        POS_WAVEY_FREQ = 12
      }
    }
  }
}
)";

TEST(EffectText, GeometryAndPostProcessingReadTheirPlugInsKeywords) {
    Effect effect;
    std::string error;
    ASSERT_TRUE(ParseEffectText(kRingAndShake, effect, error)) << error;
    EXPECT_EQ(effect.mGeomRenderGroup, 2u);
    ASSERT_EQ(effect.mGeom.size(), 1u);
    const auto& ring = effect.mGeom[0];
    // The header's name picks the plug-in, in upper case like the other arguments, and with it the
    // layout of the behaviour bytes read below.
    EXPECT_EQ(ring.mPlugin, "CYLINDER");
    EXPECT_EQ(ring.mRecord.mDuration.Get(), 1.5f);
    EXPECT_EQ(ring.mRecord.mFlags.Get(), 0x100u);
    EXPECT_EQ(ring.mRecord.mScale.mPosBase.x.Get(), 2.0f);
    // SAWTOOTH is 4 here but 0 in a particle wave, so the two kinds of section do not share their
    // wave names.
    EXPECT_EQ(ring.mRecord.mPos.mWaveFormY.mType.Get(), 4u);
    EXPECT_EQ(ring.mRecord.mRot.mWaveFormZ.mClampMaxVariance.Get(), 0.25f);
    EXPECT_EQ(ring.mRecord.mDotProdMul.Get(), 1.0f);  // a new descriptor's values kept
    EXPECT_EQ(ring.mRecord.mPivot.y.Get(), 0.5f);
    ASSERT_EQ(ring.mBehaviours.size(), 1u);
    const Pyra::Geom::cPyraGeomBehaviourCylinder* cylinder = nullptr;
    // Behaviours are kept as raw bytes, so the size is checked before the cast. The pointer is
    // still null here, which is fine because sizeof does not evaluate its operand.
    ASSERT_EQ(ring.mBehaviours[0].size(), sizeof *cylinder);
    cylinder = reinterpret_cast<const Pyra::Geom::cPyraGeomBehaviourCylinder*>(ring.mBehaviours[0].data());
    EXPECT_EQ(cylinder->mSubdivisions.Get(), 12u);
    EXPECT_EQ(cylinder->mTopWidth.Get(), 0.5f);
    EXPECT_EQ(cylinder->mHeight.Get(), 0.0f) << "DEPTH is a cube's";
    ASSERT_TRUE(ring.mMaterial);
    EXPECT_EQ(ring.mMaterial->mTexture, "FX_GLOW");

    ASSERT_EQ(effect.mPostPro.size(), 1u);
    const auto& shake = effect.mPostPro[0];
    EXPECT_EQ(shake.mPlugin, "CAMERASHAKE");
    EXPECT_EQ(shake.mRecord.mFlags.Get(), 0u);
    EXPECT_EQ(shake.mTexture, "SCREEN");
    ASSERT_EQ(shake.mBehaviours.size(), 1u);
    ASSERT_EQ(shake.mBehaviours[0].size(), 400u);
    const auto& record =
        *reinterpret_cast<const Pyra::PostPro::cPyraPostProBehaviourCameraShake*>(shake.mBehaviours[0].data());
    EXPECT_EQ(record.mFlags.Get(), 1u);
    EXPECT_EQ(record.mDecayRadiusMax.Get(), 25.0f);
    EXPECT_EQ(record.mPosBase.y.Get(), 0.1f);
    // Waves lie in the order position X, Y, Z and then rotation X, Y, Z: ROT_WAVEZ is 3 + 2 = 5
    // and POS_WAVEY is 0 + 1 = 1.
    EXPECT_EQ(record.mWaveForms[5].mType.Get(), 5u);
    EXPECT_EQ(record.mWaveForms[1].mFreq.Get(), 12.0f);
    // This effect has no particle section, so an image must also be written from geometry and
    // post-processing alone.
    EXPECT_FALSE(Tools::Effect::WriteEffectImage(effect).empty());
}

TEST(EffectText, MalformedTextsAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "not an effect"},
        {"NAME = 1\n", "not an effect"},
        {"<PYRA_EFFECT name=x>\nNAME = 1\n", "line 1: section PYRA_EFFECT has no { body"},
        {"<PYRA_EFFECT name=x>\n{\n", "line 1: section PYRA_EFFECT has no closing }"},
        {"<PYRA_EFFECT name=x>\n{\n<PYRA_GEOM_EFFECT name=g>\n{\n<PYRA_GEOM_ANIM name=a>\n{\n}\n}\n}\n",
         "line 5: section PYRA_GEOM_ANIM is not read"},
        {"<PYRA_EFFECT name=x>\n{\n<PYRA_GEOM_EFFECT name=g>\n{\n<PYRA_GEOM_DESCRIPTOR name=Cube>\n{\n"
         "<PYRA_GEOM_BEHAVIOUR name=0>\n{\n}\n<PYRA_GEOM_BEHAVIOUR name=1>\n{\n}\n}\n}\n}\n",
         "line 10: a shape keeps one behaviour"},
        {"<PYRA_EFFECT name=x>\n{\n<PYRA_POSTPRO_EFFECT name=p>\n{\n<PYRA_POSTPRO_DESCRIPTOR name=SWIRL>\n{\n"
         "<PYRA_POSTPRO_BEHAVIOUR name=0>\n{\n}\n}\n}\n}\n",
         "line 7: a behaviour of the unknown plug-in SWIRL"},
        {"<PYRA_EFFECT name=x>\n{\n<PYRA_PARTICLES name=p>\n{\n<MATERIAL name=m>\n{\n}\n}\n}\n",
         "line 5: section MATERIAL"},
        {"<PYRA_EFFECT name=x>\n{\n{\n}\n}\n", "line 3: a { without a section header"},
        {"<PYRA_EFFECT name=x>\n{\n}\n}\n", "line 4: text after"},
    };
    for (const Case& c : cases) {
        Effect effect;
        std::string error;
        EXPECT_FALSE(ParseEffectText(c.text, effect, error)) << c.text;
        // Only a part of the message has to match, so a case may give just its beginning.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
    // Every text cut before its last brace is refused.
    const std::string text = kSparks;
    // The last brace closes the outermost section, so each shorter text leaves at least that
    // section open. Size 0 covers the empty text.
    const std::size_t last = text.rfind('}');
    for (std::size_t size = 0; size < last; ++size) {
        Effect effect;
        std::string error;
        EXPECT_FALSE(ParseEffectText(text.substr(0, size), effect, error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

}  // namespace
