/*
 * Exercises the light pools, the light modulators and the mixing that reduces them to the ambient
 * colour and few directional lights an object is drawn with. Most tests put lights into the world
 * pool through World, call Find for a box around the origin seen from z = 10, and read the
 * cSceneLights it returns. Others drive cLightMixer, cLightModulator or ModulationLevel directly.
 * The pools and modulators belong to the shared cLights::Singleton, so the fixture runs PreInit
 * before and after each test to keep lights from leaking into the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/framework/lights/lights.h"

namespace {

constexpr std::uint32_t kNone = cLightSettings::kNone;

class LightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        lights.PreInit(nullptr);
        // The box is centred on the origin and the matrix is identity, so a point light's position
        // is also its offset from the object.
        bound = cBound{cVector(-1, -1, -1, 0), cVector(1, 1, 1, 0)};
        xform.BuildIdentity();
        view.mCam.mPos = cVector(0, 0, 10, 0);
        view.mCam.mUp = cVector(0, 1, 0, 0);
    }
    void TearDown() override { lights.PreInit(nullptr); }

    // Puts one light into the world pool and returns its slot, which tests use to adjust it
    // through GetLight. The vector v is stored as the position of a point light and as the
    // direction of every other type. The pool must have a free slot, because the light is
    // dereferenced unchecked.
    std::uint32_t World(cLight::Type type, const cVector& colour, const cVector& v, std::uint32_t flags = 0) {
        const std::uint32_t i = lights.world_lights.CreateLight();
        cLight& l = *lights.world_lights.GetLight(i);
        // With the local mask off the light reaches objects whatever cells they are in, so tests
        // need no cell setup unless cells are their subject.
        l.localmask_type = cLight::LOCALMASK_OFF;
        l.type = type;
        l.colour = colour;
        (type == cLight::ePOINT ? l.position : l.direction) = v;
        l.flags = flags;
        return i;
    }

    // Runs the full search for the fixture's box and matrix as they stand at the call, so tests
    // change xform or a light first and then call it again. The function's own result is kept in
    // effectLit; the shadow outputs are dropped.
    cSceneLights Find(cLights::LOCALLIGHT_TYPE kind = cLights::LOCALLIGHT_DYNAMIC,
                      cLights::eLightSpace space = cLights::eLIGHTSPACE_WORLD,
                      const Visibility::CellMask* cells = nullptr) {
        cSceneLights out;
        cVector shadowDir;
        float shadowLevel = 0.0f;
        effectLit = lights.FindLocalLights(view, out, shadowDir, shadowLevel, bound, xform, space, cells, nullptr,
                                           cLight::LIGHTSET_PROP, kind, cLight::eMASK_ALL, nullptr);
        return out;
    }

    cLights& lights = cLights::Singleton;
    sRenderView view;
    cBound bound;
    cMatrix xform;
    bool effectLit = false;
};

TEST_F(LightsTest, PoolsHandOutTheLowestFreeSlotAndRefuseTheHundredAndTwentyNinth) {
    cLightSettings& pool = lights.world_lights;
    for (std::uint32_t i = 0; i < cLightSettings::kLights; ++i) {
        ASSERT_EQ(pool.CreateLight(), i);
    }
    EXPECT_EQ(pool.CreateLight(), kNone);
    // Cleared first, so that the flag seen below can only come from DestroyLight and not from the
    // creations above.
    lights.has_changed = false;
    pool.DestroyLight(5);
    EXPECT_TRUE(lights.has_changed);
    pool.DestroyLight(5);  // no longer in use
    pool.DestroyLight(kNone);
    // 128 lights less one is 127: neither the repeated destroy nor the one on kNone lowers the
    // count a second time.
    EXPECT_EQ(pool.lights, 127u);
    EXPECT_EQ(pool.CreateLight(), 5u);
    // Valid slots run from 0 to 127, so 128 is the first index past the pool.
    EXPECT_EQ(pool.GetLight(128), nullptr);
    pool.SetPointLight(200, cVector(1, 1, 1, 0), cVector(0, 0, 0, 0), 1, 1, 0);  // ignored
}

TEST_F(LightsTest, ModulatorsRunOutAtSixteenAndComeBackInOrder) {
    std::vector<cLightModulator*> made;
    for (int i = 0; i < cLights::kModulators; ++i) {
        made.push_back(lights.CreateLightModulator(cVector(0, 0, 0, 0), cVector(1, 0, 0, 0), cVector(0, 0, 1, 0), 1, 1,
                                                   4, nullptr));
        ASSERT_NE(made.back(), nullptr);
    }
    EXPECT_EQ(
        lights.CreateLightModulator(cVector(0, 0, 0, 0), cVector(1, 0, 0, 0), cVector(0, 0, 1, 0), 1, 1, 4, nullptr),
        nullptr);
    lights.DestroyLightModulator(made[3]);
    // The repeated call and the null must leave the count alone: 16 less one gives the 15 checked
    // below.
    lights.DestroyLightModulator(made[3]);  // inactive: ignored
    lights.DestroyLightModulator(nullptr);
    EXPECT_EQ(lights.light_modulators, 15u);
    // The only free slot is the fourth, so creating again returns the very pointer released
    // before.
    EXPECT_EQ(
        lights.CreateLightModulator(cVector(0, 0, 0, 0), cVector(1, 0, 0, 0), cVector(0, 0, 1, 0), 1, 1, 4, nullptr),
        made[3]);
}

TEST_F(LightsTest, PrelitObjectsGetOnlyTheEffectsAmbient) {
    World(cLight::eDIRECTIONAL, cVector(1, 0, 0, 0), cVector(0, 1, 0, 0));
    World(cLight::eAMBIENT, cVector(0.5f, 0.5f, 0.5f, 0), cVector(0, 0, 0, 0));
    const std::uint32_t fx = lights.fx_lights.CreateLight();
    lights.fx_lights.SetAmbientLight(fx, cVector(0.25f, 0, 0, 0));
    lights.fx_lights.GetLight(fx)->localmask_type = cLight::LOCALMASK_OFF;

    // Of the directional light, the world ambient of 0.5 and the effect ambient of 0.25, only the
    // last may arrive, which leaves red at 0.25 and green at 0.
    const cSceneLights prelit = Find(cLights::LOCALLIGHT_PRELIT);
    EXPECT_TRUE(effectLit);
    EXPECT_EQ(prelit.m_NumDirectionalLights, 0u);
    EXPECT_FLOAT_EQ(prelit.m_AmbientColour.x, 0.25f);
    EXPECT_FLOAT_EQ(prelit.m_AmbientColour.y, 0.0f);
    EXPECT_FLOAT_EQ(prelit.m_AmbientColour.w, 1.0f);

    const cSceneLights dynamic = Find(cLights::LOCALLIGHT_DYNAMIC);
    EXPECT_EQ(dynamic.m_NumDirectionalLights, 1u);
    // World and effect ambients add up: 0.5 + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(dynamic.m_AmbientColour.x, 0.75f);
    // The shared mixer still holds the state of the last Find, so its modulation is read after
    // that call. Without a modulator each factor stays at 1.
    const cLightMixer& mixer = cLights::Mixer();
    EXPECT_EQ(mixer.modulation, 1.0f) << "no modulator";
    EXPECT_EQ(mixer.ambientModulation.x, 1.0f);
    EXPECT_EQ(mixer.ambientModulation.w, 1.0f);
}

TEST_F(LightsTest, CellMasksDecideWhoIsReached) {
    const std::uint32_t i = World(cLight::eDIRECTIONAL, cVector(1, 1, 1, 0), cVector(0, 1, 0, 0));
    cLight& l = *lights.world_lights.GetLight(i);
    l.localmask.SetBit(3);
    Visibility::CellMask object;
    // The light's cell is 3 and the object's is 4, so the masks share nothing. LOCALMASK_ON
    // therefore keeps the light away, while LOCALMASK_OFF ignores the masks and lets it through.
    object.SetBit(4);
    struct Case {
        cLight::LocalMaskType type;
        std::uint32_t expected;
    };
    for (const Case c : {Case{cLight::LOCALMASK_ON, 0u}, Case{cLight::LOCALMASK_OFF, 1u}}) {
        l.localmask_type = c.type;
        EXPECT_EQ(Find(cLights::LOCALLIGHT_DYNAMIC, cLights::eLIGHTSPACE_WORLD, &object).m_NumDirectionalLights,
                  c.expected)
            << c.type;
    }
}

TEST_F(LightsTest, ScaledModelsGetShortenedOrModelSpaceDirections) {
    World(cLight::eDIRECTIONAL, cVector(1, 1, 1, 0), cVector(0, 1, 0, 0));
    xform.BuildScale(2.0f);
    const cSceneLights compensated = Find(cLights::LOCALLIGHT_DYNAMIC, cLights::eLIGHTSPACE_WORLD_SCALE_COMPENSATED);
    ASSERT_EQ(compensated.m_NumDirectionalLights, 1u);
    // A model scaled by 2 gets a direction of length 1/2, so that its own matrix brings the length
    // back to 1.
    EXPECT_NEAR(compensated.m_DirectionalLight[0].direction.Length(), 0.5f, 1e-6f);

    // Turned a quarter about z: the world's up is the model's x, at unit length.
    cMatrix turn;
    turn.BuildRotateZ(3.14159265f / 2.0f);
    cMatrix scale;
    scale.BuildScale(2.0f);
    xform.Mul(scale, turn);
    const cSceneLights model = Find(cLights::LOCALLIGHT_DYNAMIC, cLights::eLIGHTSPACE_MODEL);
    const cVector d = model.m_DirectionalLight[0].direction;
    EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
    // The sign depends on the sense of the turn and is left open; the check is that up has moved
    // wholly onto the model's x axis.
    EXPECT_NEAR(std::fabs(d.x), 1.0f, 1e-5f);
}

TEST_F(LightsTest, PointLightsFadeBetweenFalloffAndSize) {
    const std::uint32_t i = World(cLight::ePOINT, cVector(1, 0.5f, 0, 0), cVector(4, 0, 0, 0));
    cLight& l = *lights.world_lights.GetLight(i);
    l.falloff_start = 2.0f;
    l.size = 6.0f;
    // The light is 4 units away, halfway between falloff start 2 and size 6: (6 - 4) / (6 - 2) =
    // 0.5. Red goes from 1 to 0.5 and green from 0.5 to 0.25, and the light arrives as a
    // directional one pointing from the object to it.
    const cSceneLights half = Find();
    ASSERT_EQ(half.m_NumDirectionalLights, 1u);
    EXPECT_FLOAT_EQ(half.m_DirectionalLight[0].diffuse_colour.x, 0.5f);
    EXPECT_FLOAT_EQ(half.m_DirectionalLight[0].diffuse_colour.y, 0.25f);
    EXPECT_FLOAT_EQ(half.m_DirectionalLight[0].direction.x, 1.0f);
    // At 7 units the light is beyond its size of 6 and is dropped altogether, not passed on in
    // black.
    l.position = cVector(7, 0, 0, 0);
    EXPECT_EQ(Find().m_NumDirectionalLights, 0u);
}

TEST_F(LightsTest, OppositeLightsMixIntoTwoGroups) {
    World(cLight::eDIRECTIONAL, cVector(1, 1, 1, 0), cVector(0, 1, 0, 0));
    World(cLight::eDIRECTIONAL, cVector(1, 1, 1, 0), cVector(0, -1, 0, 0));
    const cSceneLights out = Find();
    // Opposite directions must not be averaged, since their sum would be zero and leave no
    // direction to light from.
    ASSERT_EQ(out.m_NumDirectionalLights, 2u);
    EXPECT_FLOAT_EQ(out.m_DirectionalLight[0].direction.y, 1.0f);
    EXPECT_FLOAT_EQ(out.m_DirectionalLight[1].direction.y, -1.0f);
}

TEST_F(LightsTest, BeyondFourGroupsALightJoinsTheNearestDirection) {
    cLightMixer mixer;
    const Visibility::CellMask cells;
    mixer.Init(&view, bound, xform, cVector(0, 0, 0, 0), cells, cLight::LIGHTSET_ALL);
    // The first four directions are far enough apart to take the four groups. The fifth leans to
    // +y, with a dot product of about 0.98, and the sixth to -x, with about 0.96.
    const cVector dirs[] = {cVector(1, 0, 0, 0),
                            cVector(-1, 0, 0, 0),
                            cVector(0, 1, 0, 0),
                            cVector(0, -1, 0, 0),
                            Normalised(cVector(0.2f, 1, 0, 0)),
                            Normalised(cVector(-1, 0, 0.3f, 0))};
    float strength = 6.0f;
    for (const cVector& d : dirs) {
        sMixerLight l;
        l.dir = d;
        l.diffuse = cVector(strength, 0, 0, 0);  // weaker each time, so that priority would point elsewhere
        l.type = cLight::eDIRECTIONAL;
        strength -= 1.0f;
        mixer.AddLight(l);
    }
    mixer.PartitionLights();
    ASSERT_EQ(mixer.mixed_lights, 4u);
    // Finds the group whose list holds a light of direction d and returns the direction of that
    // list's first light. The tolerance of 0.9999 absorbs rounding. A light found nowhere gives a
    // zero vector, which fails both checks below.
    const auto groupOf = [&mixer](const cVector& d) {
        for (std::uint32_t g = 0; g < cLightMixer::kGroups; ++g) {
            for (const sMixerLight* l = mixer.mixed[g]; l != nullptr; l = l->next) {
                if (l->dir.Dot(d) > 0.9999f) {
                    return mixer.mixed[g]->dir;
                }
            }
        }
        return cVector(0, 0, 0, 0);
    };
    EXPECT_FLOAT_EQ(groupOf(dirs[4]).y, 1.0f);
    EXPECT_FLOAT_EQ(groupOf(dirs[5]).x, -1.0f);
}

TEST_F(LightsTest, AFullMapOfRangeZeroToTwoDoublesModulatedLightsOverItsArea) {
    const std::vector<std::uint8_t> texels(2 * 2 * 4, 255);
    // The map starts at (-5, -5) in x and z and spans 10 each way, so it covers -5 to 5. Its pitch
    // of 8 bytes is two texels of four bytes.
    cLightModulator* m = lights.CreateLightModulator(cVector(-5, 0, -5, 0), cVector(10, 0, 0, 0), cVector(0, 0, 10, 0),
                                                     2, 2, 8, texels.data());
    // The range maps texel values 0 to 255 onto factors 0 to 2, so these full texels double a
    // light.
    m->SetRange(0.0f, 2.0f);
    World(cLight::eDIRECTIONAL, cVector(0.25f, 0.25f, 0.25f, 0), cVector(0, 1, 0, 0), cLight::FLAG_MODULATED);
    const std::uint32_t a =
        World(cLight::eAMBIENT, cVector(0.125f, 0, 0, 0), cVector(0, 0, 0, 0), cLight::FLAG_MODULATED);
    lights.world_lights.GetLight(a)->modulation = 1.0f;
    // Slot 0 is the directional light, the first one created after the fixture's reset.
    lights.world_lights.GetLight(0)->modulation = 1.0f;

    struct Case {
        const char* where;
        cVector at;
        float factor;
    };
    // Height does not matter: points above and below the map both get factor 2, so the diffuse
    // 0.25 becomes 0.5 and the ambient 0.125 becomes 0.25. At x = 20 the point is off the map and
    // the lights stay as they are.
    for (const Case c : {Case{"above", cVector(0, 1, 0, 0), 2.0f}, Case{"below", cVector(1, -3, 2, 0), 2.0f},
                         Case{"off the map", cVector(20, 1, 0, 0), 1.0f}}) {
        xform.BuildTranslation(c.at);
        const cSceneLights out = Find();
        ASSERT_EQ(out.m_NumDirectionalLights, 1u) << c.where;
        EXPECT_FLOAT_EQ(out.m_DirectionalLight[0].diffuse_colour.x, 0.25f * c.factor) << c.where;
        EXPECT_FLOAT_EQ(out.m_AmbientColour.x, 0.125f * c.factor) << c.where;
    }
}

TEST_F(LightsTest, ModulatorAnswersBlendBilinearlyAndKeepTheNearestMap) {
    // Rows bottom-up: the first stored row is the map's last, reached through a negative pitch.
    const std::uint8_t texels[] = {0, 0, 200, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 100, 0};
    cLightModulator m;
    m.SetPos(cVector(0, 0, 0, 0), cVector(2, 0, 0, 0), cVector(0, 0, 2, 0));
    m.width = 2;
    m.height = 2;
    m.pitch = -8;
    // Points at the second stored row, and the pitch of -8 steps back to the first. Row 0 then has
    // reds 0 and 100, row 1 has 200 and 200; red is the third byte of a texel.
    m.modmap = texels + 8;
    // A range of 0 to 255 makes the factor equal to the texel's byte, so the expected values can
    // be read off the table.
    m.SetRange(0.0f, 255.0f);
    cMatrix identity;
    identity.BuildIdentity();
    float level = 0.0f;
    float alpha = 0.0f;
    const cVector centre(1, 0.5f, 1, 0);
    const cVector c = m.GetModulationFactor(level, alpha, bound, identity, &centre);
    // The centre lies equally far from all four texels, so each weighs a quarter: 500 / 4 = 125.
    EXPECT_NEAR(c.x, (0 + 100 + 200 + 200) / 4.0f, 1e-3f);  // red of all four texels
    EXPECT_FLOAT_EQ(std::fabs(level), 0.5f);
    EXPECT_EQ(alpha, 1.0f);
    const cVector off(5, 0, 1, 0);
    // A w of -1 marks a point outside the map, which a caller must tell apart from a real factor.
    EXPECT_EQ(m.GetModulationFactor(level, alpha, bound, identity, &off).w, -1.0f);

    ModulationLevel nearest;
    nearest.Add(cVector(1, 1, 1, 1), 3.0f, 1.0f);
    nearest.Add(cVector(2, 2, 2, 2), 1.0f, 1.0f);
    nearest.Add(cVector(3, 3, 3, 3), 1.0f, 1.0f);  // equal: the first stays
    float l = 0.0f;
    EXPECT_EQ(nearest.BlendModulationLevel(l, alpha).x, 2.0f);
    EXPECT_EQ(l, 1.0f);
    // The nearer answer weighs more: with distances 1 and 2 the weights are 2/3 and 1/3, and 1 *
    // 2/3 + 4 * 1/3 = 2.
    EXPECT_FLOAT_EQ(BlendModulation(cVector(1, 1, 1, 1), 1.0f, cVector(4, 4, 4, 4), 2.0f).x, 2.0f);
}

TEST_F(LightsTest, ARimLightTurnsTheReversedEyeDirectionTowardsTheKeySide) {
    World(cLight::eAMBIENT, cVector(0.1f, 0.1f, 0.1f, 0), cVector(0, 0, 0, 0));
    const std::uint32_t rim = World(cLight::eRIM, cVector(1, 1, 1, 0), cVector(1, 0, 0, 0));
    lights.world_lights.GetLight(rim)->horiz_offset = 30.0f;
    float turned[2] = {};
    // The light's direction points to +x in the first pass and to -x in the second. Both are at
    // right angles to the eye's direction, so the strength stays full.
    for (int k = 0; k < 2; ++k) {
        lights.world_lights.GetLight(rim)->direction = cVector(k == 0 ? 1.0f : -1.0f, 0, 0, 0);
        const cSceneLights out = Find();
        ASSERT_EQ(out.m_NumDirectionalLights, 1u);
        const cVector d = out.m_DirectionalLight[0].direction;
        // The eye is on +z, so the reversed eye direction is (0, 0, -1). Turned by 30 degrees
        // about the up axis it keeps a dot product of cos 30 with it, has no y part, and gains an
        // x of sin 30 = 0.5.
        EXPECT_NEAR(d.Dot(cVector(0, 0, -1, 0)), std::cos(30.0f * 3.14159265f / 180.0f), 1e-5f);
        EXPECT_NEAR(d.y, 0.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(d.x), 0.5f, 1e-5f);
        EXPECT_NEAR(out.m_DirectionalLight[0].diffuse_colour.x, 1.0f, 1e-5f) << "full strength side-on";
        turned[k] = d.x;
    }
    // The two x values have opposite signs exactly when their product is negative.
    EXPECT_LT(turned[0] * turned[1], 0.0f) << "the turn follows the key's side";
}

}  // namespace
