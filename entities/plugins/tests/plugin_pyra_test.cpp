// The effect plug-in: its effect follows the hybrid, switches with it and on request, and starts once its
// effect file arrives.
#include <gtest/gtest.h>

#include "entities/plugins/rfw/plugin_pyra.h"
#include "entities/plugins/tests/loaded_effect_asset.h"
#include "entities/plugins/tests/plugin_fixture.h"

namespace {

// Embeds the plug-in as a plain member, so the offset table below can find it inside the object
// and Make can hand it back after a cast to this type.
class cHybridTestEffect final : public Hybrid {
public:
    PluginPyra mPyra;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Pairs the plug-in's byte offset inside the hybrid with its enum, and End closes the list.
// offsetof on a class with virtual functions is only conditionally supported in C++, hence the
// silenced warning around the table.
HybridPluginOffset gHybridTestEffectOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestEffect, mPyra), PluginPyra::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gHybridTestEffectAttributes(nullptr);
HybridInfo gHybridTestEffectInfo("HybridTestEffect", &ConstructHybrid<cHybridTestEffect>, gHybridTestEffectOffsets,
                                 &cHybridTestEffect::mBaseID, sizeof(cHybridTestEffect), sizeof(HybridSeed),
                                 &gHybridTestEffectAttributes, nullptr);

class AcceptAll final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
};

class PluginPyraTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        // Assets left by an earlier test go first, since a record already loaded under this name
        // could start the effect too soon. mSpark uses the same hash that Make puts into the seed,
        // so LoadEffectFile delivers the file the plug-in is waiting for.
        gVoskAssetManager.Assets().Clear();
        gVoskAssetManager.AssetHandlerAdd(&mHandler, cPyraInstance::kEffectFileType);
        mSpark.SetFileName(ELFHASH::BuildHash("spark"), cPyraInstance::kEffectFileType);
    }
    void TearDown() override {
        PluginFixture::TearDown();
        // The manager was given the handler's address and the handler dies with the test object,
        // so it has to be taken out here.
        gVoskAssetManager.AssetHandlerRemove(&mHandler);
        gVoskAssetManager.Assets().Clear();
    }
    PluginPyra& Make(std::uint32_t startOn, std::uint32_t worldIndex = 0) {
        Hybrid* hybrid = Create("HybridTestEffect", "fx", [&](HybridPluginSeed& seed) {
            auto& pyra = static_cast<PluginSeedPyra&>(seed);
            EXPECT_EQ(pyra.mStartOn, 1u);  // the default
            pyra.mPefName.m_Data[0] = ELFHASH::BuildHash("spark");
            pyra.mStartOn = startOn;
            pyra.mWorldIndex = worldIndex;
        });
        return static_cast<cHybridTestEffect*>(hybrid)->mPyra;
    }
    void LoadEffectFile() {
        // ASSERT_TRUE returns from this helper only; a failed load does not end the calling test.
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(mDefinition.mData, LoadedEffectAsset::kSize, mSpark));
    }

    AcceptAll mHandler;
    cVoskFileIdentifier mSpark;
    LoadedEffectAsset mDefinition;
};

TEST_F(PluginPyraTest, AStartOnEffectWaitsForItsFileThenFollowsTheHybrid) {
    // The world index is cut to its low byte: 0x1FF & 0xFF = 0xFF, both in the waiting effect and
    // later in the started one's bindings.
    PluginPyra& pyra = Make(1, 0x1FF);
    EXPECT_FALSE(pyra.IsOn());
    EXPECT_EQ(pyra.mPyraEffect.GetWorldIndex(), 0xFFu);
    SetNow(30);
    LoadEffectFile();
    pyra.mpHybrid->mPosition.wa = cVector(4.0f, 5.0f, 6.0f, 1.0f);
    (void)gHybridManager.SimUpdate(cTime(30));
    ASSERT_TRUE(pyra.IsOn());  // the pending switch-on starts once the file is there
    EXPECT_EQ(pyra.mPyraEffect.mpEff->mBindings.mWorldIndex, 0xFFu);
    (void)gHybridManager.SimUpdate(cTime(31));
    EXPECT_EQ(pyra.mPyraEffect.mpLocator->NewestPos().y, 5.0f);
    EXPECT_NE(pyra.mPyraEffect.GetFlags() & cPyraInstance::kFlagLocatorPlaced, 0u);
}

TEST_F(PluginPyraTest, SwitchingFollowsTheHybridAndWhatWasAskedLast) {
    LoadEffectFile();
    PluginPyra& pyra = Make(1);
    ASSERT_TRUE(pyra.IsOn());
    pyra.mpHybrid->SetOff(1);
    EXPECT_FALSE(pyra.IsOn());
    // SetOff stops the effect but leaves the wish in mDesiredActive, and SetOff(0) restarts from
    // that wish.
    EXPECT_TRUE(pyra.mDesiredActive);
    pyra.mpHybrid->SetOff(0);
    EXPECT_TRUE(pyra.IsOn());  // survives a turn off and on

    pyra.TurnOn();
    pyra.TurnOff();
    EXPECT_FALSE(pyra.IsOn());
    pyra.mpHybrid->SetOff(1);
    pyra.mpHybrid->SetOff(0);
    EXPECT_FALSE(pyra.IsOn());  // turned off on request: stays off

    pyra.TurnOn();
    const std::uint32_t zero = 0;
    // Unlike TurnOff, clearing kStartOn stops the effect without clearing mDesiredActive, so the
    // next off and on of the hybrid starts it again.
    pyra.Tweak(PluginPyra::kStartOn, &zero);
    EXPECT_FALSE(pyra.IsOn());
    EXPECT_TRUE(pyra.mDesiredActive);
    pyra.mpHybrid->SetOff(1);
    pyra.mpHybrid->SetOff(0);
    EXPECT_TRUE(pyra.IsOn());
}

TEST_F(PluginPyraTest, CloneCopiesTheFileAndTheWishAndDeInitLeavesTheFile) {
    LoadEffectFile();
    PluginPyra& pyra = Make(0);
    EXPECT_FALSE(pyra.IsOn());
    pyra.TurnOn();
    Hybrid* other = Create("HybridTestEffect", "copy");
    PluginPyra& copy = static_cast<cHybridTestEffect*>(other)->mPyra;
    // The copy was made from the seed's defaults, which start it on. Turning it off first means
    // that IsOn after the clone can only come from the wish copied from pyra.
    copy.TurnOff();
    pyra.Clone(copy, *other);
    EXPECT_TRUE(copy.IsOn());
    EXPECT_EQ(copy.mPefName, pyra.mPefName);
    gHybridManager.HybridDestroy(other);
    cVoskAsset* record = gVoskAssetManager.Assets().Find(mSpark);
    ASSERT_NE(record, nullptr);
    int clients = 0;
    // The original still uses the file, so the record must survive the destroy with one client on
    // its linked list.
    for (cVoskAssetClient* client = record->mpClients; client != nullptr; client = client->mpNext) {
        ++clients;
    }
    EXPECT_EQ(clients, 1);  // the destroyed hybrid's effect left the file
}

}  // namespace
