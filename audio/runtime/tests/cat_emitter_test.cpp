/*
 * Tests emitters that play the events of a category, together with the resources they depend on.
 * The fixture joins the runtime, the lists of resources, emitters and buses, and a handler over
 * them; data is registered under a tag, and emitters look it up by that tag. Playing yields a
 * handle, through which the tests inspect the instance in the runtime. An emitter learns of
 * changes, such as an ended instance or a new bus level, in its Update, so the tests call that
 * where they expect it to notice.
 */
#include "audio/runtime/services/cat_emitter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/runtime/brisel/brisel_main.h"
#include "audio/runtime/services/audio_resources.h"
#include "audio/runtime/services/sfx_handler.h"
#include "audio/runtime/tests/runtime_fixture.h"

namespace cat_emitter_test {

namespace rt = audio::BriselRT;
using runtime_fixture::ConsoleImage;
using runtime_fixture::Event;
using runtime_fixture::kBrief;
using runtime_fixture::kContinuous;
using runtime_fixture::kShort;
using runtime_fixture::Sound;

constexpr int kDice = 0x51;  // the category's name hash
constexpr int kBusTag = 0x77;
constexpr int kBankTag = 0x88;

class TestBus final : public audio::MixerBus {
public:
    using MixerBus::MixerBus;
    [[nodiscard]] std::uint32_t GetTypeId() const override { return 0; }
    // Levels multiply up the chain of parents: a bus at 0.5 under a root at 0.5 gives 0.25. A bus
    // without a parent returns its own position.
    [[nodiscard]] float GetValue() const override {
        return mpParent != nullptr ? mPosition * mpParent->GetValue() : mPosition;
    }
    void Update(unsigned int) override {}
};

class Emitters : public runtime_fixture::Runtime {
protected:
    void SetUp() override {
        Runtime::SetUp();
        // The class allocators have to be set before the first object of each class is made, and
        // are cleared only after the last one is gone.
        audio::CatResource::SetClassAllocator(TOLV::Common::DefaultIAllocator::GetSingletonPtr());
        audio::CatEmitter::SetClassAllocator(TOLV::Common::DefaultIAllocator::GetSingletonPtr());
        audio::BankResource::SetClassAllocator(TOLV::Common::DefaultIAllocator::GetSingletonPtr());
        // The handler works on these lists, so they are filled in before Init receives them.
        mLists.mpRuntime = &mMain;
        mLists.mpResources = &mResources;
        mLists.mpEmitters = &mEmitterList;
        mLists.mpBuses = &mBuses;
        ASSERT_TRUE(mSfx.Init(&mLists));
        ASSERT_TRUE(mSfx.CreateBankResource("Game/tones.sdt", kBankTag, mBank->Data(),
                                            static_cast<unsigned>(mBank->Bytes().size())));
    }
    void TearDown() override {
        // Walks a copy, because RemoveEmitter takes the emitter off the very list being walked.
        for (audio::IEmitter* emitter :
             std::vector<audio::IEmitter*>(mEmitterList.List().begin(), mEmitterList.List().end())) {
            mSfx.RemoveEmitter(emitter);
        }
        // Emitters go first, then the category they play, then the bank that category uses. A test
        // may have removed either already, or never loaded the category, so finding nothing is
        // allowed.
        mSfx.RemoveResource(kDice);
        mSfx.RemoveBankResource(kBankTag);
        audio::BankResource::SetClassAllocator(nullptr);
        audio::CatEmitter::SetClassAllocator(nullptr);
        audio::CatResource::SetClassAllocator(nullptr);
        Runtime::TearDown();
    }

    // What the category data's asset does when it loads (each load brings the image afresh): fix up,
    // list, register.
    void LoadDice() {
        Tools::CategoryLayout layout;
        layout.bankName = "Game/tones";
        layout.events = {Event(1, {Sound(kShort)}, kContinuous), Event(2, {Sound(kBrief)}, kContinuous)};
        // Held by pointer so that an image keeps its address when the vector grows, and kept until
        // the fixture ends because the resource is given the image's own memory.
        ConsoleImage& image =
            *mCategories.emplace_back(std::make_unique<ConsoleImage>("dice", Tools::WriteCategoryImage(layout)));
        const auto size = static_cast<unsigned>(image.Bytes().size());
        ASSERT_TRUE(mSfx.CreateFixedUpResource(kDice, image.Data(), size));
        ASSERT_TRUE(mSfx.RegisterFixedUpResource(nullptr, kDice, image.Data(), size));
    }
    audio::CatEmitter* NewEmitter(int tag = kDice) {
        return static_cast<audio::CatEmitter*>(mSfx.CreateSFXEmitter(tag));
    }

    audio::ResourceManager mResources;
    audio::EmitterManager mEmitterList;
    audio::MixerManager mBuses;
    audio::AudioServiceLists mLists;
    audio::services::SFXHandler mSfx;
    std::vector<std::unique_ptr<ConsoleImage>> mCategories;
};

// An emitter can be made for a tag that has no data yet. Play then returns 0 and leaves it idle,
// and the same emitter works after LoadDice without being made again.
TEST_F(Emitters, AnEmitterMadeBeforeItsDataPlaysOnceTheDataIsRegistered) {
    audio::CatEmitter* emitter = NewEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetTypeId(), 0x43415445u);
    EXPECT_EQ(emitter->Play(1), 0);
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_EQ(emitter->GetVolume(), 100.0f);
    LoadDice();
    EXPECT_TRUE(mSfx.CheckResourceLoaded(kDice));
    EXPECT_EQ(emitter->Play(1), 1);
    EXPECT_TRUE(emitter->IsPlaying());
    // The failed play still ends what was playing: event 1 was running, and afterwards the emitter
    // is idle.
    EXPECT_EQ(emitter->Play(99), 0);  // an event the category lacks
    EXPECT_FALSE(emitter->IsPlaying());
}

TEST_F(Emitters, APlayStopsTheEventBeforeItAndFollowsTheOwner) {
    LoadDice();
    audio::CatEmitter* emitter = NewEmitter();
    ASSERT_EQ(emitter->Play(1), 1);
    const std::uint32_t first = emitter->GetHandle();
    ASSERT_EQ(emitter->Play(2), 1);
    EXPECT_NE(emitter->GetHandle(), first);
    // The stopped instance needs some updates of the runtime before it is gone.
    Run(10);
    EXPECT_EQ(Find(first), nullptr);  // one instance per emitter
    emitter->SetPos(cVector(3.0f, 0.0f, 4.0f));
    emitter->SetMinMaxDistances(1.0f, 50.0f, 0.25f);
    // Position and distances are stored on the emitter first; Update carries them to the playing
    // instance.
    emitter->Update();
    EXPECT_EQ(Of(emitter->GetHandle()).mPosition.z, 4.0f);
    EXPECT_EQ(Of(emitter->GetHandle()).mMaxDistanceGainOverride, 0.25f);
}

// Levels become gains in percent: 0.5 under 0.5 is 0.25, sent as 25. An Update at the same level
// sends nothing, so the marker 77 stays. With the bus at 1.0 the product is 0.5, and 50 replaces
// the marker.
TEST_F(Emitters, TheBusLevelIsSentOnlyWhenItChanges) {
    LoadDice();
    TestBus root(1), bus(kBusTag);
    root.SetPosition(0.5f);
    bus.SetPosition(0.5f);
    bus.SetParentBus(&root);
    // The buses must be on the list before the emitter attaches, as it names its bus by tag.
    mBuses.push_front(&root);
    mBuses.push_front(&bus);
    audio::CatEmitter* emitter = NewEmitter();
    emitter->AttachMixerBus(kBusTag);
    ASSERT_EQ(emitter->Play(1), 1);
    EXPECT_EQ(emitter->GetLastMixPos(), 0.25f);
    EXPECT_EQ(Of(emitter->GetHandle()).mGain, 25);
    Of(emitter->GetHandle()).mGain = 77;  // marks whether a gain command comes
    emitter->Update();
    EXPECT_EQ(Of(emitter->GetHandle()).mGain, 77);
    bus.SetPosition(1.0f);
    emitter->Update();
    EXPECT_EQ(Of(emitter->GetHandle()).mGain, 50);
}

TEST_F(Emitters, AnEndedInstanceOrUnloadedCategoryLeavesTheEmitterIdle) {
    LoadDice();
    audio::CatEmitter* emitter = NewEmitter();
    ASSERT_EQ(emitter->Play(1), 1);
    // Stops the instance directly in the runtime, without the emitter being told.
    EXPECT_EQ(Player().StopEvent(emitter->GetHandle()), 1);
    Run(20);
    EXPECT_TRUE(emitter->IsPlaying());  // until its next update
    emitter->Update();
    EXPECT_FALSE(emitter->IsPlaying());

    ASSERT_EQ(emitter->Play(1), 1);
    const std::uint32_t handle = emitter->GetHandle();
    // Removing the category ends its instances immediately, with no runtime update in between,
    // since they play from data that is going away.
    EXPECT_TRUE(mSfx.RemoveResource(kDice));
    EXPECT_EQ(Find(handle), nullptr);  // its instances went with it
    emitter->Update();
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_EQ(emitter->Play(1), 0);
    LoadDice();
    EXPECT_EQ(emitter->Play(1), 1);  // the same emitter, the data back
}

TEST_F(Emitters, RemovingAnEmitterStopsItAndTakesItOffTheList) {
    LoadDice();
    audio::CatEmitter* emitter = NewEmitter();
    ASSERT_EQ(emitter->Play(1), 1);
    const std::uint32_t handle = emitter->GetHandle();
    // Either a time or -1 will do here; -1 is also the answer for a null emitter below.
    EXPECT_GE(mSfx.GetStreamCurrentTime(emitter), -1);
    mSfx.RemoveEmitter(emitter);
    EXPECT_TRUE(mEmitterList.List().empty());
    // The runtime has not been updated since the removal, so the instance can still be found,
    // already marked finished.
    EXPECT_TRUE(Of(handle).IsFlagSet(rt::kPhFinished));
    EXPECT_EQ(mSfx.GetStreamCurrentTime(nullptr), -1);
}

// Bank names are the key: a second registration under the same name fails even with another tag.
// Removing a bank stops the instances playing from it.
TEST_F(Emitters, BanksRegisterUnderTheirNameAndStopTheirInstancesWhenRemoved) {
    EXPECT_EQ(mMain.GetMapStreamer().BankExists("Game/tones.sdt"), 0);  // the extension went before ".sdt"
    EXPECT_FALSE(mSfx.CreateBankResource("Game/tones.sdt", kBankTag + 1, mBank->Data(), 8));  // registered already
    EXPECT_EQ(mResources.Find(kBankTag + 1), nullptr);  // a refused registration leaves nothing behind
    LoadDice();
    audio::CatEmitter* emitter = NewEmitter();
    ASSERT_EQ(emitter->Play(1), 1);
    const std::uint32_t handle = emitter->GetHandle();
    EXPECT_FALSE(mSfx.RemoveBankHeaderResource(kBankTag));  // of the other kind: nothing changes
    // Succeeds only because the call before it, for the wrong kind of resource, left the bank in
    // place.
    EXPECT_TRUE(mSfx.RemoveBankResource(kBankTag));
    EXPECT_EQ(Find(handle), nullptr);

    // Sixteen bytes are a complete header and eight are not. The refused attempt leaves tag 0x99
    // free, so the next one can use it.
    std::vector<std::uint8_t> header = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0xAA};
    EXPECT_FALSE(mSfx.CreateBankHeaderResource("Speech/", "lines", 0x99, header.data(), 8));  // cut short
    EXPECT_TRUE(mSfx.CreateBankHeaderResource("Speech/", "lines", 0x99, header.data(), 16));
    // The folder and the name are joined and can be looked up with the extension. Any slot number
    // from 0 up means the bank exists.
    EXPECT_GE(mMain.GetMapStreamer().BankExists("Speech/lines.sdt"), 0);
    EXPECT_TRUE(mSfx.RemoveBankHeaderResource(0x99));
}

}  // namespace cat_emitter_test
