// The generic-player music pair: the track's path from the project, the memory copy, and the emitter's
// pending, playing and bus-volume states over the engine's generic player.
#include "audio/runtime/services/gen_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "audio/engine/streams/snd_generic_player.h"
#include "audio/engine/streams/snd_pktplay.h"
#include "audio/engine/tests/engine_start.h"
#include "audio/engine/tests/generic_player_stream.h"
#include "audio/runtime/services/mixer_bus.h"
#include "foundation/containers/default_allocator.h"
#include "platform/os/os_thread.h"
#include "tools/sound/sound_music_map_writer.h"

namespace gen_player_test {

using audio::GenPlayerEmitter;
using audio::GenPlayerResource;

// A project of one track, "tune", held on a 4-byte boundary.
struct Project {
    Project() {
        Tools::MusicProjectLayout layout;
        std::string error;
        EXPECT_TRUE(
            Tools::ParseMusicRecipe("project gp\nmap id=0\ntrack tune selector=0x11000001 first=0\n"
                                    "sample position=0 ms=2000\nnode audio sample=0 beats=4 bars=1\n"
                                    "event start id=1\n",
                                    "gp", layout, error))
            << error;
        const std::vector<std::uint8_t> bytes = Tools::WriteMusicProject(layout);
        size = static_cast<std::uint32_t>(bytes.size());
        words.assign(bytes.size() / 4 + 1, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    [[nodiscard]] void* Data() { return words.data(); }
    std::vector<std::uint32_t> words;
    std::uint32_t size = 0;
};

// A memory handler that takes any image and reports the status the test sets.
Snd::Status gStatus = Snd::STATUS_STOPPED;
std::vector<float> gVolumes;
int gInstance = 0;
const Snd::GenericHandlerOps kOps = {
    [](float*, void*, int, const Snd::GenericHandlerOps*) -> void* { return &gInstance; },
    nullptr,
    [](void*) {
        gStatus = Snd::STATUS_PAUSED;
        return 0;
    },
    [](float*, void*) {
        gStatus = Snd::STATUS_PLAYING;
        return 0;
    },
    [](void*) {
        gStatus = Snd::STATUS_STOPPED;
        return 0;
    },
    [](float* volume, void*) {
        gVolumes.push_back(*volume);
        return 0;
    },
    [](void*, Snd::Status* status, const Snd::GenericHandlerOps*) {
        *status = gStatus;
        return 0;
    },
    nullptr,
    nullptr,
};

class Bus final : public audio::IMixerBus {
public:
    void SetPosition(float value) override { mValue = value; }
    [[nodiscard]] float GetPosition() const override { return mValue; }
    void SetParentBus(IMixerBus*) override {}
    [[nodiscard]] IMixerBus* GetParentBus() override { return nullptr; }
    [[nodiscard]] int GetTagId() const override { return 42; }
    [[nodiscard]] std::uint32_t GetTypeId() const override { return 0; }
    [[nodiscard]] float GetValue() const override { return mValue; }
    void Update(unsigned int) override {}
    float mValue = 0.5f;
};

class GenPlayer : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        engine_start::Start();
        ASSERT_TRUE(engine_start::OpenGenericPlayerStream(mPlayer, mBlock));
        mSavedHandlers = Snd::memFormatHandlers.head;
        mEntry.probe = [](const void*, unsigned long, const Snd::GenericHandlerOps** ops, std::int32_t*) {
            *ops = &kOps;
            return 100;
        };
        Snd::memFormatHandlers.Push(&mEntry.node);
        gStatus = Snd::STATUS_STOPPED;
        gVolumes.clear();
        GenPlayerResource::mpPlayer = &mPlayer;
        GenPlayerResource::mpAlloc = TOLV::Common::DefaultIAllocator::GetSingletonPtr();
        GenPlayerResource::SetClassAllocator(GenPlayerResource::mpAlloc);
        GenPlayerEmitter::SetClassAllocator(GenPlayerResource::mpAlloc);
        GenPlayerEmitter::mpPlayer = &mPlayer;
        GenPlayerEmitter::mpResourceManager = &mResources;
        GenPlayerEmitter::mpMixerManager = &mBuses;
        mBuses.push_front(&mBus);
        mResource = new GenPlayerResource(7);
        ASSERT_NE(mResource, nullptr);
        ASSERT_TRUE(mResource->OnLoaded(mProject.Data(), mProject.size, "music/"));
        mResources.Add(mResource);
    }
    void TearDown() override {
        mResources.Remove(mResource);
        mResource->DecRef();
        GenPlayerResource::mPlayFromMemory = false;
        GenPlayerResource::SetClassAllocator(nullptr);
        GenPlayerEmitter::SetClassAllocator(nullptr);
        GenPlayerResource::mpPlayer = nullptr;
        GenPlayerEmitter::mpPlayer = nullptr;
        GenPlayerEmitter::mpResourceManager = nullptr;
        GenPlayerEmitter::mpMixerManager = nullptr;
        Snd::GenericPlayer::Stop(&mPlayer);
        Snd::memFormatHandlers.head = mSavedHandlers;
        OrvikFile::Stream::Destroy(mPlayer.stream);
        engine_start::Stop();
        StartedDiscFixture::TearDown();
    }

    Project mProject;
    std::vector<std::uint8_t> mBlock;
    Snd::GenericPlayer mPlayer;
    Snd::GenericFormatEntry mEntry{};
    CListDNode* mSavedHandlers = nullptr;
    audio::ResourceManager mResources;
    audio::MixerManager mBuses;
    Bus mBus;
    GenPlayerResource* mResource = nullptr;
};

TEST_F(GenPlayer, TheTypesAndTheProjectsTracks) {
    EXPECT_EQ(GenPlayerEmitter::kTypeId, 0x47504C45u);
    EXPECT_EQ(GenPlayerResource::kTypeId, 0x47504C52u);
    ASSERT_NE(mResource->Project(), nullptr);
    EXPECT_EQ(mResource->Project()->TrackCount(), 1u);
    ASSERT_TRUE(mResource->Project()->GetTrackInfo(0).has_value());
    EXPECT_STREQ(mResource->Project()->GetTrackInfo(0)->mName, "tune");
    EXPECT_FALSE(mResource->Project()->GetTrackInfo(1).has_value());  // the count itself
    EXPECT_FALSE(mResource->Project()->GetTrackInfo(-1).has_value());
}

// Streaming from the file: the track's path is the folder, track 0's name and ".mus"; a second call
// finds it registered. Without a handler for the file, the play ends over and the emitter is idle again.
TEST_F(GenPlayer, AStreamedTrackIsNamedFromTheProjectAndEndsItsPlay) {
    Write("music/tune.mus", file_test::Pattern(200));
    EXPECT_EQ(mResource->RegisterTrack(), 0);
    EXPECT_STREQ(mResource->MusName(), "music/tune.mus");
    EXPECT_EQ(mResource->RegisterTrack(), 1);
    GenPlayerEmitter* emitter = new GenPlayerEmitter;
    emitter->AttachResource(audio::ResourceId{7});
    ASSERT_EQ(emitter->GetResource(), mResource);
    EXPECT_EQ(emitter->Play(1), 1);
    for (int pass = 0; pass < 100 && emitter->IsPlaying(); ++pass) {
        Host::SettleThreads();
    }
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_EQ(emitter->Play(1), 1);
    delete emitter;
}

// In memory mode the file is read whole into the class allocator and played from there; a track that
// plays refuses a new event; the bus level reaches the player once a change, and again after each play.
TEST_F(GenPlayer, AMemoryTrackPlaysAndTheBusLevelFollows) {
    Write("music/tune.mus", file_test::Pattern(300));
    GenPlayerResource::mPlayFromMemory = true;
    GenPlayerEmitter* emitter = new GenPlayerEmitter;
    emitter->AttachResource(audio::ResourceId{7});
    emitter->AttachMixerBus(42);
    EXPECT_EQ(emitter->GetMixerBusId(), 42u);
    EXPECT_EQ(emitter->Play(1), 1);
    EXPECT_TRUE(mResource->IsRegistered());
    EXPECT_EQ(mResource->MemTrackSize(), 300u);
    EXPECT_EQ(std::memcmp(mResource->MemTrack(), file_test::Pattern(300).data(), 300), 0);
    EXPECT_TRUE(emitter->IsPlaying());  // asked for, not yet started by the player
    EXPECT_EQ(emitter->Play(1), 0);
    gStatus = Snd::STATUS_PLAYING;
    EXPECT_TRUE(emitter->IsPlaying());
    EXPECT_EQ(emitter->Play(1), 0);  // never restarted while it plays
    emitter->Update();
    emitter->Update();
    EXPECT_EQ(gVolumes, std::vector<float>{0.5f});
    mBus.mValue = 0.25f;
    emitter->Update();
    EXPECT_EQ(gVolumes, (std::vector<float>{0.5f, 0.25f}));
    emitter->Pause();
    EXPECT_TRUE(emitter->IsPlaying());
    emitter->UnPause();
    emitter->Stop();
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_EQ(emitter->Play(1), 1);
    emitter->Update();
    EXPECT_EQ(gVolumes.size(), 3u);  // the same level, sent again after the new play
    emitter->DetachMixerBus();
    EXPECT_EQ(emitter->GetMixerBusId(), 0u);
    delete emitter;
}

// A track file that cannot be read in memory mode leaves the resource unregistered, and the track is then
// streamed by its name; the name does not grow with each try.
TEST_F(GenPlayer, AMissingMemoryTrackIsStreamedByName) {
    GenPlayerResource::mPlayFromMemory = true;
    EXPECT_EQ(mResource->PlayEvent(1), 0);
    EXPECT_FALSE(mResource->IsRegistered());
    Snd::Status status = Snd::STATUS_STOPPED;
    for (int pass = 0; pass < 100 && status != Snd::STATUS_OVER; ++pass) {
        Host::SettleThreads();
        (void)Snd::GenericPlayer::GetPlayStatus(&mPlayer, &status);
    }
    EXPECT_EQ(mResource->PlayEvent(1), 0);
    EXPECT_STREQ(mResource->MusName(), "music/tune.mus");
    EXPECT_STREQ(mPlayer.fileName, "music/tune.mus");
}

// Only a resource of this kind attaches; one that stops being valid is let go at the next update.
TEST_F(GenPlayer, OnlyAGenericPlayerResourceAttaches) {
    GenPlayerEmitter* emitter = new GenPlayerEmitter;
    emitter->AttachResource(audio::ResourceId{8});
    EXPECT_EQ(emitter->GetResource(), nullptr);
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_EQ(emitter->Play(1), 1);  // nothing to play: taken as done
    delete emitter;
}

}  // namespace gen_player_test
