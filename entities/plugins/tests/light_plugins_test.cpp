// The light and light-modulator plug-ins: the light slot each fills, the cells a local light is kept to,
// and the modulation map that follows its hybrid while its image is loaded.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "entities/plugins/lights/plugin_light.h"
#include "entities/plugins/lights/plugin_light_modulator.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "platform/os/os_report.h"
#include "render/framework/lights/lights.h"
#include "render/framework/visibility/visibility.h"
#include "tools/formats/level_writer.h"
#include "tools/formats/modulation_image_writer.h"

namespace {

// Holds the plug-in as a direct member, so its place is a fixed offset from the start of the
// hybrid, which the table below records.
class cHybridTestLight final : public Hybrid {
public:
    cPluginLight mLight;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridTestModulator final : public Hybrid {
public:
    cPluginLightModulator mModulator;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Tells the hybrid system where each plug-in sits and of which kind it is; End() closes the list.
// The warning is silenced because offsetof is used here on classes that derive from Hybrid.
HybridPluginOffset gHybridTestLightOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestLight, mLight), cPluginLight::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHybridTestModulatorOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestModulator, mModulator), cPluginLightModulator::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gHybridTestLightAttributes(nullptr);
// Create() finds the class by this name. The offset and attribute tables are defined above it in
// the same source, so they are initialised before this object takes their addresses.
HybridInfo gHybridTestLightInfo("HybridTestLight", &ConstructHybrid<cHybridTestLight>, gHybridTestLightOffsets,
                                &cHybridTestLight::mBaseID, sizeof(cHybridTestLight), sizeof(HybridSeed),
                                &gHybridTestLightAttributes, nullptr);
HybridInfo gHybridTestModulatorInfo("HybridTestModulator", &ConstructHybrid<cHybridTestModulator>,
                                    gHybridTestModulatorOffsets, &cHybridTestModulator::mBaseID,
                                    sizeof(cHybridTestModulator), sizeof(HybridSeed), &gHybridTestLightAttributes,
                                    nullptr);

// Builds lamps through the hybrid system and looks at the slots they fill in the cLights
// singleton. That singleton and the visibility module outlive a test, so both are reset around
// each one.
class LightPluginTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        cLights::Singleton.PreInit(nullptr);
    }
    void TearDown() override {
        // The base goes first, while the level and the light slots are still in place. The level
        // pointer is then cleared before mLevelImage, the bytes it was loaded from, is destroyed
        // with the fixture.
        PluginFixture::TearDown();
        Visibility::VisibilityModule::msSingleton.SetLevel(nullptr);
        cLights::Singleton.PreInit(nullptr);
    }

    // Creates a new lamp on each call, with edit changing the seed first; an empty edit keeps the
    // seed's defaults. The reference points into the hybrid, so it is good only while that hybrid
    // lives.
    cPluginLight& Make(const std::function<void(cPluginSeedLight&)>& edit = {},
                       const cVector& position = cVector(0, 0, 0, 1)) {
        Hybrid* hybrid = Create(
            "HybridTestLight", "lamp",
            [&](HybridPluginSeed& seed) {
                if (edit) {
                    edit(static_cast<cPluginSeedLight&>(seed));
                }
            },
            position);
        return static_cast<cHybridTestLight*>(hybrid)->mLight;
    }
    // The handle is used directly as an index, so the lamp must hold a slot: after DeInit it is
    // kNone and must not be passed here.
    static const cLight& Slot(const cPluginLight& plugin) {
        return cLights::Singleton.world_lights.light[plugin.mLightHandle];
    }

    // Two box cells side by side along z: [0, 10] and [10, 20].
    void InstallTwoCells() {
        Tools::LevelDescription level;
        level.name = "Two";
        for (int k = 0; k < 2; ++k) {
            Tools::LevelDescription::Cell cell;
            cell.name = "CELL100" + std::to_string(k) + "Room";
            const float z0 = 10.0f * static_cast<float>(k);
            cell.volumes.push_back(Tools::BoxVolume({-5, -5, z0, 0}, {5, 5, z0 + 10, 0}));
            level.cells.push_back(cell);
        }
        // One zone takes in both cells, by their indices 0 and 1.
        level.zones.push_back({"All", {}, {0, 1}, 0xFFFFFFFF});
        // Kept in a member because the level stays installed after this function returns.
        mLevelImage = Tools::WriteLevel(level);
        const Visibility::Level* loaded =
            Visibility::Level::Load(mLevelImage.data(), static_cast<std::uint32_t>(mLevelImage.size()), "two");
        ASSERT_NE(loaded, nullptr);
        Visibility::VisibilityModule::msSingleton.SetLevel(loaded);
    }

    std::vector<std::uint8_t> mLevelImage;
};

TEST_F(LightPluginTest, DefaultsMakeAWhiteDirectionalLightShiningDownTheHybridsZAxis) {
    // Cleared first, so that finding it set at the end shows that making the lamp raised it.
    cLights::Singleton.has_changed = false;
    const cPluginLight& light = Make();
    EXPECT_EQ(light.mRGBA, 0x00FFFFFFu) << "127.5 x 2.0 packs each channel as 255";
    ASSERT_NE(light.mLightHandle, cLightSettings::kNone);
    const cLight& slot = Slot(light);
    EXPECT_EQ(slot.type, cLight::eDIRECTIONAL);
    // The slot's colour is the packed channel over 128, so a full 255 gives about 1.992 and not 2.
    EXPECT_FLOAT_EQ(slot.colour.x, 255.0f / 128.0f);
    EXPECT_FLOAT_EQ(slot.colour.z, 255.0f / 128.0f);
    EXPECT_EQ(slot.colour.w, 0.0f);
    EXPECT_EQ(slot.direction.z, -1.0f) << "towards the light: the reversed z axis";
    EXPECT_EQ(slot.lightset, cLight::LIGHTSET_GLOBAL);
    EXPECT_EQ(slot.flags, 0u);
    EXPECT_EQ(slot.size, 100.0f);
    EXPECT_TRUE(cLights::Singleton.has_changed);
}

TEST_F(LightPluginTest, EachTypeFillsItsSlotAndOtherTypesSwitchTheLightOffKeepingTheHandle) {
    // Types 1 to 4 each have a light of their own; 0, 5 and 99 lie outside that range and must
    // give eNONE.
    const struct {
        std::uint32_t type;
        cLight::Type expected;
    } cases[] = {
        {1, cLight::eAMBIENT}, {2, cLight::eDIRECTIONAL}, {3, cLight::ePOINT}, {4, cLight::eRIM},
        {0, cLight::eNONE},    {5, cLight::eNONE},        {99, cLight::eNONE},
    };
    for (const auto& c : cases) {
        cPluginLight& light = Make(
            [&](cPluginSeedLight& seed) {
                seed.mType = c.type;
                seed.mRadius = 40.0f;
                seed.mFallOffStart = 25.0f;
                seed.mShadowCast = 1;
                seed.mModulation = 0.5f;
                seed.mLocalLight = 0;
            },
            cVector(1, 2, 3, 1));
        // Checked for the unknown types too: they are switched off but still hold a slot.
        ASSERT_NE(light.mLightHandle, cLightSettings::kNone) << c.type;
        const cLight& slot = Slot(light);
        EXPECT_EQ(slot.type, c.expected) << c.type;
        // For a light that is off, only the type is checked; the other fields are left open.
        if (c.expected == cLight::eNONE) {
            continue;
        }
        EXPECT_EQ(slot.flags, cLight::FLAG_SHADOW | cLight::FLAG_MODULATED) << c.type;
        EXPECT_EQ(slot.modulation, 0.5f) << c.type;
        // Only the ambient light has 1 in w.
        EXPECT_EQ(slot.colour.w, c.type == 1 ? 1.0f : 0.0f) << c.type;
    }
    const cPluginLight& point = Make([](cPluginSeedLight& seed) {
        seed.mType = cPluginLight::kPoint;
        seed.mRadius = 40.0f;
        seed.mFallOffStart = 25.0f;
    });
    EXPECT_FLOAT_EQ(Slot(point).falloff_start, 10.0f) << "25 percent of 40";
    const cPluginLight& rim = Make([](cPluginSeedLight& seed) { seed.mType = cPluginLight::kRim; });
    EXPECT_EQ(Slot(rim).direction.SquaredLength(), 0.0f) << "a rim light not used as key has no direction";
    EXPECT_EQ(Slot(rim).horiz_offset, 45.0f);
    const cPluginLight& key = Make([](cPluginSeedLight& seed) {
        seed.mType = cPluginLight::kRim;
        seed.mRimAsKey = 1;
    });
    EXPECT_EQ(Slot(key).direction.z, -1.0f);
}

TEST_F(LightPluginTest, ALocalLightIsKeptToTheCellsAroundItWhenALevelIsLoaded) {
    // With a radius of 5 the light reaches z = 14, past the wall at z = 10, while the position
    // itself lies in the first cell alone. That is what separates the two kinds of mask below.
    const cVector nearWall(0, 0, 9, 1);  // in the first cell, one unit from the second
    // Makes a fresh lamp for each call, so each mask is worked out against the level installed at
    // that moment.
    const auto mask = [&](std::uint32_t local, float radius) {
        const cPluginLight& light = Make(
            [&](cPluginSeedLight& seed) {
                seed.mLocalLight = local;
                seed.mRadius = radius;
            },
            nearWall);
        EXPECT_EQ(Slot(light).localmask_type, static_cast<cLight::LocalMaskType>(local));
        return Slot(light).localmask;
    };
    // Has to come before InstallTwoCells(), since the level then stays for the rest of the test.
    EXPECT_TRUE(mask(1, 5.0f).IsEmpty()) << "no level: no mask";
    InstallTwoCells();
    Visibility::CellMask first;
    first.SetBit(0);
    Visibility::CellMask both = first;
    both.SetBit(1);
    EXPECT_EQ(mask(1, 5.0f), first) << "'Local' 1 masks the position as a point";
    EXPECT_EQ(mask(2, 5.0f), both) << "'Local' 2 takes the radius";
    // With 'Local' 0 the mask stays empty even though a level is loaded.
    EXPECT_TRUE(mask(0, 5.0f).IsEmpty());
}

TEST_F(LightPluginTest, TweaksAndMovesRewriteTheSlotAndDeInitFreesIt) {
    cPluginLight& light = Make([](cPluginSeedLight& seed) { seed.mType = cPluginLight::kPoint; });
    const std::uint32_t handle = light.mLightHandle;
    // Red sits in bits 16 to 23 here but in the lowest byte once packed, hence 0x000000FF below.
    // The intensity is still the default 2.0, so the channel keeps its full 255.
    const std::uint32_t red = 0xFFFF0000u;
    light.Tweak(cPluginLight::kColour, &red);
    EXPECT_EQ(light.mRGBA, 0x000000FFu);
    // Half of the default intensity: 127.5 x 1.0 is cut to 127, or 0x7F, and the slot's colour
    // follows from that packed value.
    const float half = 1.0f;
    light.Tweak(cPluginLight::kIntensity, &half);
    EXPECT_EQ(light.mRGBA, 0x0000007Fu) << "127.5 truncated";
    EXPECT_FLOAT_EQ(Slot(light).colour.x, 127.0f / 128.0f);
    const std::uint32_t on = 1;
    const std::uint32_t off = 0;
    light.Tweak(cPluginLight::kLightPeople, &on);
    // With people on and all off, the light set narrows from the global one to people.
    light.Tweak(cPluginLight::kLightAll, &off);
    EXPECT_EQ(Slot(light).lightset, cLight::LIGHTSET_PEOPLE);
    // Writing the hybrid's position does not touch the slot; TweakPosition() carries it over.
    light.mpHybrid->mPosition.wa = cVector(7, 8, 9, 1);
    light.TweakPosition();
    EXPECT_EQ(Slot(light).position.x, 7.0f);
    // The tweaks rewrite the slot in place, so a handle stays good until DeInit.
    EXPECT_EQ(light.mLightHandle, handle);

    cLights::Singleton.has_changed = false;
    light.DeInit();
    EXPECT_EQ(light.mLightHandle, cLightSettings::kNone);
    EXPECT_TRUE(cLights::Singleton.has_changed);
    EXPECT_EQ(cLights::Singleton.world_lights.lights, 0u);
    light.DeInit();  // a second time changes nothing
}

TEST(LightColour, PackingKeepsTheLowByteOfEachScaledChannel) {
    // A channel is scaled by 127.5 times the intensity, so 2.0 gives each byte back unchanged:
    // 0x10 is 16 / 255 x 255 = 16. Only the order turns round, with red going to the low byte.
    EXPECT_EQ(PackLightColour(UnpackLightColour(0x00102030u), 2.0f), 0x00302010u);
    // 1.0 x 4.0 x 127.5 is 510, or 0x1FE. The channel wraps to its low byte and is not held at
    // 255, and the top byte stays 0 whatever the alpha was.
    EXPECT_EQ(PackLightColour(UnpackLightColour(0xFFFFFFFFu), 4.0f), 0x00FEFEFEu) << "510 keeps 0xFE";
    EXPECT_EQ(PackLightColour(UnpackLightColour(0xFFFFFFFFu), 0.0f), 0u);
    const cVector colour = UnpackLightColour(0x80FF0000u);
    // Unpacking does keep alpha, in w, and puts red in x.
    EXPECT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.w, 128.0f / 255.0f);
}

// Adds the asset manager to the light fixture, since a modulator gets its map only through a
// loaded image. The manager is global, so it is emptied before and after each test.
class LightModulatorPluginTest : public LightPluginTest {
protected:
    void SetUp() override {
        LightPluginTest::SetUp();
        gVoskAssetManager.Assets().Clear();
        // The same hash of "glow" goes into the seed in the tests; that match is what brings the
        // loaded image to the plug-in.
        mImageId.SetFileName(ELFHASH::BuildHash("glow"), cPluginLightModulator::kImageType);
    }
    void TearDown() override {
        // The plug-ins are torn down before the assets are cleared.
        LightPluginTest::TearDown();
        gVoskAssetManager.Assets().Clear();
    }
    // Takes the hash of the image to follow, or 0 for none, and checks the seed's default mMax on
    // the way.
    cPluginLightModulator& MakeModulator(std::uint32_t image) {
        Hybrid* hybrid = Create("HybridTestModulator", "projector", [&](HybridPluginSeed& seed) {
            auto& modulator = static_cast<cPluginSeedLightModulator&>(seed);
            EXPECT_EQ(modulator.mMax, 2.0f);
            modulator.mTexture.m_Data[0] = image;
        });
        return static_cast<cHybridTestModulator*>(hybrid)->mModulator;
    }

    cVoskFileIdentifier mImageId;
    Host::ReportCapture mCapture;
};

TEST_F(LightModulatorPluginTest, TheMapExistsWhileItsImageIsLoadedAndFollowsTheHybrid) {
    std::vector<std::uint8_t> image = Tools::WriteModulationImage({{1, 2, 3, 4}, {5, 6, 7, 8}}, 2, 1, false);
    cPluginLightModulator& plugin = MakeModulator(ELFHASH::BuildHash("glow"));
    EXPECT_EQ(plugin.mModClient.GetModulator(), nullptr) << "nothing before the image arrives";
    // Loaded after the plug-in was made, so the map must come from the arrival of the image and
    // not from the plug-in's start.
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(image.data(), static_cast<std::uint32_t>(image.size()), mImageId));
    cLightModulator* modulator = plugin.mModClient.GetModulator();
    ASSERT_NE(modulator, nullptr);
    EXPECT_EQ(modulator->width, 2);

    // The x axis is given length 2 to show that basis_u takes it as it is, without normalising.
    // The z axis is left alone, so basis_v.z stays 1.
    plugin.mpHybrid->mPosition.wa = cVector(3, 4, 5, 1);
    plugin.mpHybrid->mPosition.xa = cVector(2, 0, 0, 0);
    plugin.SimUpdate(PluginNow());
    EXPECT_EQ(modulator->origin.y, 4.0f);
    EXPECT_EQ(modulator->basis_u.x, 2.0f);
    EXPECT_EQ(modulator->basis_v.z, 1.0f);

    // The map goes back with the image, so the modulator pointer taken above must not be used from
    // here on.
    gVoskAssetManager.AssetUnLoad(image.data(), static_cast<std::uint32_t>(image.size()), mImageId);
    EXPECT_EQ(plugin.mModClient.GetModulator(), nullptr);
    EXPECT_EQ(cLights::Singleton.light_modulators, 0u);
    plugin.SimUpdate(PluginNow());  // nothing to place

    // The same plug-in gets a map again without being made anew: an unload takes the map away but
    // leaves it waiting for the image.
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(image.data(), static_cast<std::uint32_t>(image.size()), mImageId));
    EXPECT_EQ(cLights::Singleton.light_modulators, 1u);
    plugin.DeInit();
    EXPECT_EQ(cLights::Singleton.light_modulators, 0u) << "leaving while loaded gives the map back";
}

TEST_F(LightModulatorPluginTest, AnImageOfAnotherKindMakesNoMapAndNoImageAsksForNone) {
    std::vector<std::uint8_t> image = Tools::WriteModulationImage({{1, 2, 3, 4}}, 1, 1, true);
    // This one byte changes the image's kind. AssetLoad still returns true, so a successful load
    // does not promise a map; GetModulator() has to be checked for null.
    image[16] = 24;
    const cPluginLightModulator& plugin = MakeModulator(ELFHASH::BuildHash("glow"));
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(image.data(), static_cast<std::uint32_t>(image.size()), mImageId));
    EXPECT_EQ(plugin.mModClient.GetModulator(), nullptr);
    EXPECT_EQ(cLights::Singleton.light_modulators, 0u);

    // An image of 0 registers no client at all, so there is no asset to wait for.
    const cPluginLightModulator& none = MakeModulator(0);
    EXPECT_FALSE(none.mClientAdded);
    EXPECT_EQ(none.mModClient.mpAsset, nullptr);
}

}  // namespace
