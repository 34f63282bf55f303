// The music channel over the music path player: project files taken in and refused, registration in the
// bank-loading turn, events, pause and the bus level, with tracks that record instead of sounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "audio/engine/music/path_adapters.h"
#include "audio/engine/music/path_events.h"
#include "audio/engine/music/path_player.h"
#include "audio/engine/music/path_service.h"
#include "audio/engine/tests/path_fakes.h"
#include "audio/game/sound_tables.h"
#include "audio/runtime/music_handler.h"
#include "audio/runtime/services/audio_asset_handlers.h"
#include "audio/runtime/services/audio_module.h"
#include "audio/runtime/services/bank_loading_turn.h"
#include "audio/runtime/services/mixer_bus.h"
#include "audio/runtime/services/mixer_handler.h"
#include "audio/runtime/services/path_emitter.h"
#include "audio/runtime/services/path_resource.h"
#include "audio/runtime/tests/console_image.h"
#include "audio/runtime/tests/runtime_fixture.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "platform/ax/ax.h"
#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"
#include "tools/sound/sound_audio_recipe.h"
#include "tools/sound/sound_mixer_writer.h"
#include "tools/sound/sound_music_map_writer.h"
#include "tools/sound/sound_music_tunes.h"

namespace music_test {

using audio::PathProjectInfo;
using audio::PathResource;

constexpr const char* kStreamTrack = "track music selector=0x11000001 first=0\n";
constexpr const char* kBankTrack = "track perc selector=0x11000002 first=0\nsubbank aram=64\n";
constexpr const char* kMusic =
    "sample position=0 ms=2000\n"
    "node audio sample=0 beats=4 bars=1\n"
    "event Theme_A id=1\n"
    "event theme_b id=2\n"
    "event hidden id=3 nostart\n";

// Our disc's project and, when asked, its stream file's bytes.
std::vector<std::uint8_t> DiscProject(std::vector<std::uint8_t>* stream = nullptr);

// A project file from recipe lines, held on a 4-byte boundary.
struct ProjectFile {
    explicit ProjectFile(const std::string& tracks, const std::string& name = "vantor") {
        Tools::MusicProjectLayout layout;
        std::string error;
        EXPECT_TRUE(Tools::ParseMusicRecipe("project " + name + "\nmap id=0\n" + tracks + kMusic, name, layout, error))
            << error;
        const std::vector<std::uint8_t> bytes = Tools::WriteMusicProject(layout);
        size = static_cast<std::uint32_t>(bytes.size());
        words.assign(bytes.size() / 4 + 1, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    explicit ProjectFile(const std::vector<std::uint8_t>& bytes)
        : words(bytes.size() / 4 + 1, 0), size(static_cast<std::uint32_t>(bytes.size())) {
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    [[nodiscard]] std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(words.data()); }
    void PutWord(std::uint32_t at, std::uint32_t value) {
        for (int b = 0; b < 4; ++b) {
            Data()[at + static_cast<std::uint32_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
        }
    }
    [[nodiscard]] std::uint32_t Word(std::uint32_t at) {
        std::uint32_t value = 0;
        for (int b = 3; b >= 0; --b) {
            value = value << 8 | Data()[at + static_cast<std::uint32_t>(b)];
        }
        return value;
    }
    std::vector<std::uint32_t> words;
    std::uint32_t size = 0;
};

TEST(PathProjectFile, NamesAreHashedInPlaceAndTablesRead) {
    ProjectFile file(std::string(kStreamTrack) + kBankTrack);
    PathProjectInfo info;
    char why[128] = {};
    ASSERT_TRUE(info.SetData(file.Data(), file.size, why)) << why;
    EXPECT_STREQ(info.Name(), "vantor");
    ASSERT_EQ(info.TrackCount(), 2u);
    EXPECT_STREQ(info.Track(1).mName, "perc");
    EXPECT_EQ(info.Track(1).mTrackId, 0x11000002u);
    ASSERT_EQ(info.EventCount(), 3u);
    EXPECT_EQ(info.Event(0).mNameHash, audio::AudioServicesHandler::MakeHash("theme_a")) << "folded";
    EXPECT_EQ(info.Event(1).mPathEvent, 2u | 1u << 24);
    EXPECT_EQ(file.Word(file.Word(24) + 4), info.Event(0).mNameHash) << "written into the file";
    EXPECT_EQ(info.Track(5).mName, nullptr);
    EXPECT_EQ(std::memcmp(info.MapImage(), "WDLx", 4), 0);
}

// Each case spoils a good file; every one is refused and says why, and nothing of it is kept.
TEST(PathProjectFile, FilesThatDoNotHoldTogetherAreRefused) {
    struct Case {
        const char* what;
        std::function<void(ProjectFile&)> spoil;
    };
    const Case cases[] = {
        {"shorter than its header", [](ProjectFile& f) { f.size = 27; }},
        {"name past the end", [](ProjectFile& f) { f.PutWord(0, f.size); }},
        {"name unterminated", [](ProjectFile& f) { f.PutWord(0, f.size - 1), f.Data()[f.size - 1] = 'x'; }},
        {"map past the end", [](ProjectFile& f) { f.PutWord(8, f.size); }},
        {"map offset wraps", [](ProjectFile& f) { f.PutWord(4, 0xFFFFFFF0U); }},
        {"empty map", [](ProjectFile& f) { f.PutWord(8, 0); }},
        {"map off its boundary", [](ProjectFile& f) { f.PutWord(4, f.Word(4) + 2), f.PutWord(8, 8); }},
        {"track table too long", [](ProjectFile& f) { f.PutWord(12, 0x20000000U); }},
        {"event table past the end", [](ProjectFile& f) { f.PutWord(24, f.size - 4); }},
        {"an event's name outside", [](ProjectFile& f) { f.PutWord(f.Word(24) + 12, 0x7FFFFFFFU); }},
        {"a hash word over its own name", [](ProjectFile& f) { f.PutWord(f.Word(24), f.Word(24) + 4); }},
        {"a hash word over the header", [](ProjectFile& f) { f.PutWord(16, 8), f.PutWord(12, 1); }},
    };
    for (const Case& c : cases) {
        ProjectFile file(kStreamTrack);
        c.spoil(file);
        PathProjectInfo info;
        char why[128] = {};
        EXPECT_FALSE(info.SetData(file.Data(), file.size, why)) << c.what;
        EXPECT_NE(why[0], '\0') << c.what;
        EXPECT_FALSE(info.IsSet()) << c.what;
        EXPECT_EQ(info.EventCount(), 0u) << c.what;
    }
    PathProjectInfo none;
    char why[128] = {};
    EXPECT_FALSE(none.SetData(nullptr, 100, why));
}

TEST(PathErrors, EachResultHasItsText) {
    const struct {
        int code;
        const char* text;
    } cases[] = {{-1, "General failure performing function"},
                 {-8, "Error in parameter passed to function"},
                 {-13, "Too many sequences have been added"},
                 {-14, "Library/module not initialized."},
                 {-18, "Device/Module already in use"},
                 {-39, "Can't open file or other i/o"},
                 {-43, "Couldn't find what was requested"},
                 {-108, "Could not allocate memory"},
                 {-9999, "Pending"},
                 {-2, "Unknown error"},
                 {0, "Unknown error"}};
    for (const auto& c : cases) {
        char out[64] = {};
        PathResource::ResolvePathError(c.code, out);
        EXPECT_STREQ(out, c.text) << c.code;
    }
}

// Track implementations that record instead of sounding; a bank track's sub-bank loads at once unless the
// test holds it or fails it.
class FakeSound final : public Path::IPathToSnd {
public:
    FakeSound(std::vector<std::string>* log, std::vector<std::string>* bankLog) : mLog(log), mBankLog(bankLog) {}
    int CreateStreamTrack(Path::IPathTrack*& out, int, float, int) override {
        out = new path_fakes::FakeTrack(mLog);
        return 0;
    }
    int CreateBankTrack(Path::IPathTrack*& out, int slots) override {
        auto* track = new path_fakes::FakeTrack(mBankLog);
        track->banks.resize(static_cast<std::size_t>(slots));
        out = track;
        return 0;
    }
    void GetDefaultPlayOpts(SNDPLAYOPTS*) override {}

private:
    std::vector<std::string>* mLog;
    std::vector<std::string>* mBankLog;
};

class FakeFiles final : public Path::IPathToOrvik {
public:
    std::uint32_t GetMilliseconds() override { return now; }
    int GetMinStreamBufferSize(int) override { return 0; }
    void* LoadFile(const char* name, std::uint32_t& handle, int) override {
        loads.emplace_back(name);
        handle = static_cast<std::uint32_t>(loads.size());
        return PATHI_memalloc(16);
    }
    int LoadFileDone(std::uint32_t, void*) override { return done; }
    void* LoadFileSync(const char*, int) override { return nullptr; }
    bool FileExists(const char*) override { return true; }
    int FileSize(const char*) override { return 16; }
    std::uint32_t now = 0;
    int done = Path::kLoadDone;
    std::vector<std::string> loads;
};

// The audio module on a disc holding the music's files, with the player's adapters replaced by the
// recording ones above.
class MusicChannel : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        Host::Ax::Reset();
        mModule.Init(nullptr);
        KRELL::Framework::gAudioMain = &mModule;
        mFiles = new FakeFiles;
        Path::InstallFileAdapter(mFiles);
        Path::InstallSoundAdapter(new FakeSound(&mLog, &mBankLog));
        Write("Audio/Music/music.mus", {1});
        Write("Audio/Music/perc0.mus", {1});
        mMusic = mModule.GetChannelMusicHandler();
        ASSERT_NE(mMusic, nullptr);
    }
    void TearDown() override {
        mModule.DeInit();
        KRELL::Framework::gAudioMain = nullptr;
        KRELL::Framework::CommandLine::GetSingleton().Clear();
        runtime_fixture::TraceChannelsOff();
        Host::Ax::Reset();
        StartedDiscFixture::TearDown();
    }
    // Our disc's project, its stream file on the disc.
    ProjectFile& DiscProjectFile() {
        std::vector<std::uint8_t> stream;
        ProjectFile& file = mProjectFiles.emplace_back(DiscProject(&stream));
        Write("Audio/Music/music.mus", stream);
        return file;
    }
    // The asset system hands the project file to the "MPF" handler.
    void Load(ProjectFile& file, const char* path = "Game/vantor.mpf") {
        mId.mpFileName = path;
        ASSERT_TRUE(mHandler.Init(file.Data(), file.size, &mId));
    }
    void Unload(ProjectFile& file) { ASSERT_TRUE(mHandler.DeInit(file.Data(), file.size, &mId)); }
    // The level loader's wait, with the player's task service between passes: true when the turn let go
    // within the passes.
    bool LoadBanks(int passes = 10) {
        for (int pass = 0; pass < passes; ++pass) {
            PATHI_servicetask();
            if (!mModule.ProcessBankLoading()) {
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] static int Queued() {
        const WENDLOSTATE* project = Path::Project(0);
        return project != nullptr ? project->queued : -1;
    }
    static PATHTRACK* Track(int slot) { return Path::TrackOf(0x11000000U | (1U << slot)); }
    [[nodiscard]] audio::PathEmitter* Emitter() const { return mMusic->GetEmitter(); }

    static std::uint32_t Hash(const char* name) { return audio::AudioServicesHandler::MakeHash(name); }

    // A project file that outlives the module, as the asset system's memory outlives its handlers' calls.
    ProjectFile& File(const std::string& tracks, const std::string& name = "vantor") {
        return mProjectFiles.emplace_back(tracks, name);
    }

    std::list<ProjectFile> mProjectFiles;
    Host::ReportCapture mReport;
    audio::AudioModule mModule{TOLV::Common::DefaultIAllocator::GetSingletonPtr()};
    KRELL::audio::MusicResourceHandler mHandler{mModule};
    cVoskFileIdentifier mId;
    audio::ChannelMusicHandler* mMusic = nullptr;
    FakeFiles* mFiles = nullptr;
    std::vector<std::string> mLog;
    std::vector<std::string> mBankLog;  // the bank tracks'
};

// The channel opens with the file; the project waits for the turn, loads its first sub-bank and then plays
// events by name hash. Other hashes find no channel, and other channels play nothing.
TEST_F(MusicChannel, AProjectRegistersInTheBankTurnAndPlaysItsEventsOnceReady) {
    ProjectFile& file = File(std::string(kStreamTrack) + kBankTrack);
    EXPECT_EQ(mModule.GetMusicHandler(), mMusic);
    EXPECT_EQ(mMusic->GetChannel(Hash("vantor")), -1) << "the channel opens with the project";
    mMusic->PlayEvent(0, static_cast<int>(Hash("theme_a")));
    EXPECT_FALSE(mMusic->IsPlaying()) << "no channel: nothing to wait for";
    Load(file);
    EXPECT_EQ(mMusic->GetChannel(Hash("vantor")), 0);
    EXPECT_EQ(mMusic->GetChannel(Hash("other")), -1);
    EXPECT_EQ(mMusic->GetChannel(0), -1);
    ASSERT_NE(mMusic->GetFirstPendingRes(), nullptr);
    EXPECT_EQ(Path::Project(0), nullptr) << "nothing registers before the turn";
    EXPECT_EQ(Emitter()->Play(Hash("theme_a")), 0) << "not ready: the request is lost";

    mFiles->done = Path::kLoadPending;
    EXPECT_TRUE(mModule.ProcessBankLoading());
    PathResource* const resource = mMusic->GetCurrentRes();
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(resource->IsValid());
    EXPECT_STREQ(resource->MusName(), "Audio/Music/music.mus");
    EXPECT_STREQ(resource->BankMusName(), "Audio/Music/perc.mus");
    ASSERT_EQ(mFiles->loads, std::vector<std::string>{"Audio/Music/perc0.mus"});
    EXPECT_TRUE(mModule.ProcessBankLoading()) << "the sub-bank is still loading";
    EXPECT_EQ(resource->PlayEvent(static_cast<int>(Hash("theme_a"))), -1);

    mFiles->done = Path::kLoadDone;
    PATHI_servicetask();
    EXPECT_TRUE(LoadBanks());
    EXPECT_TRUE(resource->IsReady());

    mMusic->PlayEvent(-1, static_cast<int>(Hash("theme_a")));
    mMusic->PlayEvent(1, static_cast<int>(Hash("theme_a")));
    mMusic->PlayEvent(0, 0);
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(mMusic->GetCurrentEvent(0), -1);
    EXPECT_FALSE(mMusic->IsPlaying());
    mMusic->PlayEvent(0, static_cast<int>(Hash("THEME_A")));
    EXPECT_EQ(Queued(), 1);
    EXPECT_TRUE(mMusic->IsPlaying()) << "asked for: it plays before the player's service has started it";
    EXPECT_EQ(mMusic->GetCurrentEvent(0), static_cast<int>(Hash("theme_a")));
    EXPECT_EQ(resource->PlayEvent(static_cast<int>(Hash("missing"))), -8);
    EXPECT_EQ(resource->PlayEvent(static_cast<int>(Hash("hidden"))), -8) << "not to be started directly";
    EXPECT_EQ(Queued(), 1);
    PATHI_servicetask();
    EXPECT_EQ(Queued(), 0);
    EXPECT_FALSE(mMusic->IsPlaying()) << "an event that starts no node leaves nothing playing";

    mMusic->CloseChannel(0);
    EXPECT_EQ(mMusic->GetChannel(Hash("vantor")), 0) << "CloseChannel(0) does nothing";
    Unload(file);
    EXPECT_EQ(mMusic->GetChannel(Hash("vantor")), -1);
    EXPECT_EQ(Path::Project(0), nullptr) << "tracks and project gone";
    EXPECT_EQ(mModule.GetServices()->GetResourceManager()->Find(static_cast<int>(Hash("vantor"))), nullptr);
}

// The services' banks go first; the music's registration starts in the step in which they finish.
TEST_F(MusicChannel, RegistrationWaitsForTheServicesBanks) {
    ProjectFile& file = File(kStreamTrack);
    Load(file);
    struct Busy final : audio::IBankLoading {
        bool Pending() override { return pending; }
        void AllowBankLoading() override {}
        void StopBankLoading() override {}
        bool pending = true;
    } services;
    audio::BankLoadingTurn turn;
    EXPECT_TRUE(turn.Step(&services, mMusic));
    EXPECT_EQ(turn.Current(), audio::BankLoadingTurn::kServices);
    EXPECT_EQ(Path::Project(0), nullptr);
    services.pending = false;
    EXPECT_TRUE(turn.Step(&services, mMusic));
    EXPECT_EQ(turn.Current(), audio::BankLoadingTurn::kMusic);
    ASSERT_NE(Path::Project(0), nullptr);
    // A one-track project is ready as soon as it registers, so its turn ends at the next step.
    EXPECT_FALSE(turn.Step(&services, mMusic));
    EXPECT_NE(Track(0), nullptr);
    EXPECT_EQ(Track(1), nullptr);
    EXPECT_TRUE(mFiles->loads.empty());
    EXPECT_EQ(mMusic->GetCurrentRes(), nullptr);
}

// Only one project waits at a time: a second file loaded before the first registered is never offered, gets
// no channel and its events never play.
TEST_F(MusicChannel, ASecondProjectBeforeRegistrationIsNotOffered) {
    ProjectFile& first = File(kStreamTrack);
    ProjectFile& second = File(kStreamTrack, "extra");
    Load(first);
    Load(second, "Game/extra.mpf");
    EXPECT_EQ(mMusic->GetChannel(Hash("extra")), -1);
    EXPECT_TRUE(LoadBanks());
    const auto* extra =
        static_cast<PathResource*>(mModule.GetServices()->GetResourceManager()->Find(static_cast<int>(Hash("extra"))));
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->IsValid());
    EXPECT_EQ(Path::Project(1), nullptr);
    EXPECT_FALSE(mModule.ProcessBankLoading());
}

// A pause through the handler holds until an event is played or the channel resumed; UnHoldAll leaves it.
// Branches reach every track.
TEST_F(MusicChannel, APausedChannelResumesOnlyForItsOwnCallsAndBranchesReachEveryTrack) {
    ProjectFile& file = File(kStreamTrack);
    Load(file);
    ASSERT_TRUE(LoadBanks());
    mMusic->PauseChannel(0);
    ASSERT_TRUE(Track(0)->paused);
    mMusic->UnHoldAll();
    EXPECT_TRUE(Track(0)->paused) << "paused through the handler";
    mMusic->PlayEvent(0, static_cast<int>(Hash("theme_b")));
    EXPECT_FALSE(Track(0)->paused);
    EXPECT_EQ(Queued(), 1);
    // Quitting a game stops the channel of another category, which finds none: the game's plays on.
    mMusic->StopChannel(mMusic->GetChannel(Hash("vantor-legacy")));
    EXPECT_EQ(mMusic->GetCurrentEvent(0), static_cast<int>(Hash("theme_b")));

    Emitter()->Pause();  // held from outside the handler: UnHoldAll resumes it
    mMusic->UnHoldAll();
    EXPECT_FALSE(Track(0)->paused);
    mMusic->PauseChannel(0);
    mMusic->StopChannel(0);
    EXPECT_FALSE(Track(0)->paused);
    EXPECT_EQ(mMusic->GetCurrentEvent(0), -1);

    // A branch sets every track's control value; 128 and above are refused and said so.
    mMusic->PathBranch(5);
    EXPECT_EQ(Track(0)->control, 5);
    mMusic->PathBranch(128);
    EXPECT_EQ(Track(0)->control, 5);
    EXPECT_NE(mReport.Text().find("Failed to jump to PATH position"), std::string::npos);
}

// The project's bus scales every track: 0.5 gives 63, and the level is sent again after an event.
TEST_F(MusicChannel, TheBusLevelScalesEveryTrack) {
    ProjectFile& file = File(std::string(kStreamTrack) + kBankTrack);
    Load(file);
    ASSERT_TRUE(LoadBanks());
    audio::MixerImpl bus(77);
    audio::MixerManager& buses = *mModule.GetServices()->GetMixerManager();
    buses.push_front(&bus);
    Emitter()->AttachMixerBus(77);
    bus.SetPosition(0.5f);
    mModule.Update();
    EXPECT_EQ(Track(0)->volumeScale, 63);
    EXPECT_EQ(Track(1)->volumeScale, 63);
    Track(0)->volumeScale = 100;
    mModule.Update();
    EXPECT_EQ(Track(0)->volumeScale, 100) << "unchanged level: nothing sent";
    mMusic->PlayEvent(0, static_cast<int>(Hash("theme_a")));
    mModule.Update();
    EXPECT_EQ(Track(0)->volumeScale, 63);
    buses.remove(&bus);
}

// Registration that cannot finish is reported and lets the turn go, so a level load goes on without the
// music; a resource unloaded while it waits is never reached.
TEST_F(MusicChannel, FailedRegistrationsAreReportedAndEndTheTurn) {
    Host::ForgetReports();  // the damaged file is named again, however often the test runs
    struct Case {
        const char* what;
        const char* missing;  // a file taken off the disc
        int done;             // how the sub-bank's read ends
        const char* sample;   // a sample the stream's node plays in place of the project's own
        const char* said;
    };
    const Case cases[] = {
        {"no stream file", "Audio/Music/music.mus", Path::kLoadDone, "", "Audio/Music/music.mus"},
        {"no first sub-bank", "Audio/Music/perc0.mus", Path::kLoadDone, "", "Audio/Music/perc0.mus"},
        {"a failed read", nullptr, Path::kLoadFailed, "", "first sub-bank did not load"},
        // The node starts at byte 512 of a 1-byte stream file: a file cut short.
        {"a stream file cut short", nullptr, Path::kLoadDone, "sample position=4 ms=100\n",
         "its stream file Audio/Music/music.mus is cut short (1 bytes, its music reaches byte 512); its music is "
         "left out"},
    };
    for (const Case& c : cases) {
        Write("Audio/Music/music.mus", {1});
        Write("Audio/Music/perc0.mus", {1});
        if (c.missing != nullptr) {
            std::filesystem::remove(mRoot / c.missing);
        }
        mFiles->done = c.done;
        mReport.Clear();
        ProjectFile& file = File(std::string(kStreamTrack) + kBankTrack + c.sample);
        Load(file);
        EXPECT_TRUE(LoadBanks()) << c.what;
        EXPECT_NE(mReport.Text().find(c.said), std::string::npos) << c.what << ": " << mReport.Text();
        mMusic->PlayEvent(0, static_cast<int>(Hash("theme_a")));
        EXPECT_LE(Queued(), 0) << c.what;
        Unload(file);
        EXPECT_EQ(Path::Project(0), nullptr) << c.what;
    }

    ProjectFile& file = File(kStreamTrack);
    Load(file);
    Unload(file);
    EXPECT_EQ(mMusic->GetFirstPendingRes(), nullptr);
    EXPECT_TRUE(LoadBanks());
}

// Music off takes the file and leaves it alone; a refused file opens the channel but registers nothing.
TEST_F(MusicChannel, RefusedFilesAndMusicOffLeaveThePlayerAlone) {
    ProjectFile& bad = File(kStreamTrack);
    bad.PutWord(8, bad.size);
    Load(bad);
    EXPECT_NE(mReport.Text().find("map image"), std::string::npos) << mReport.Text();
    EXPECT_EQ(mMusic->GetFirstPendingRes(), nullptr);
    EXPECT_EQ(mModule.GetServices()->GetResourceManager()->Find(static_cast<int>(Hash("vantor"))), nullptr);
    EXPECT_TRUE(LoadBanks());
    EXPECT_EQ(Path::Project(0), nullptr);
    Unload(bad);

    ProjectFile& deep = File(kStreamTrack, "deep");
    PathResource resource(1);
    EXPECT_FALSE(resource.OnLoaded(deep.Data(), deep.size, std::string(130, 'd').c_str())) << "folder too long";
    EXPECT_TRUE(resource.OnLoaded(deep.Data(), deep.size, (std::string(120, 'd') + "/").c_str()));
    EXPECT_FALSE(resource.OnLoaded(deep.Data(), deep.size, "")) << "a project is held";
    EXPECT_FALSE(resource.RegisterTrack()) << "its stream's name would not fit the player's";

    mModule.SetNoMusic(true);
    ProjectFile& file = File(kStreamTrack);
    Load(file);
    mModule.SetNoMusic(false);
    EXPECT_EQ(mMusic->GetChannel(Hash("vantor")), -1);
}

// Our disc's project, written from its recipe as the disc's build writes it, and its stream file's bytes.
std::vector<std::uint8_t> DiscProject(std::vector<std::uint8_t>* stream) {
    std::ifstream in("data/demo/sounds/vantor.music");
    std::ostringstream text;
    text << in.rdbuf();
    Tools::MusicProjectLayout layout;
    std::string error;
    EXPECT_TRUE(Tools::ParseMusicRecipe(text.str(), "vantor.music", layout, error)) << error;
    std::vector<std::uint8_t> tunes = Tools::PackMusicTunes(layout, "data/demo/sounds", 96, error);
    EXPECT_EQ(error, "");
    if (stream != nullptr) {
        *stream = std::move(tunes);
    }
    return Tools::WriteMusicProject(layout);
}

// Every piece of music the mini-games and the intro ask for is an event of our disc's project. A
// mini-game's music stops what played and loops its one-bar tune over the percussion; its end is queued
// behind the bar playing, so it enters on the bar line; "stop" fades the music out and the next tune fades
// it in again.
TEST_F(MusicChannel, TheDiscsProjectLoopsAMiniGamesBarAndItsEndEntersOnTheBarLine) {
    std::vector<std::uint8_t> stream;
    const std::vector<std::uint8_t> bytes = DiscProject(&stream);
    Write("Audio/Music/music.mus", stream);
    ProjectFile copy(bytes);
    PathProjectInfo info;
    char why[128] = {};
    ASSERT_TRUE(info.SetData(copy.Data(), copy.size, why)) << why;
    EXPECT_STREQ(info.Name(), "vantor");
    namespace M = Sounds::Music::Minigame;
    const Sounds::Def* asked[] = {&M::g_GetOutOfJail,
                                  &M::g_GetOutOfJailEnd,
                                  &M::g_GoToJail,
                                  &M::g_GoToJailEnd,
                                  &M::g_GoToHospitalIntro,
                                  &M::g_GoToHospital,
                                  &M::g_GoToHospitalEnd,
                                  &M::g_ElectedChairperson,
                                  &M::g_DoctorsFee,
                                  &M::g_DoctorsFeeEnd,
                                  &M::g_SaleOfStock,
                                  &M::g_SaleOfStockEnd,
                                  &M::g_AdvanceToGo,
                                  &M::g_AdvanceToGoEnd,
                                  &M::g_ChristmasFund,
                                  &M::g_ChristmasFundEnd,
                                  &M::g_AdvanceToNearestRailroad,
                                  &M::g_AdvanceToNearestRailroadEnd,
                                  &M::g_BankDividend,
                                  &M::g_BankDividendEnd,
                                  &M::g_SchoolTax,
                                  &M::g_SchoolTaxEnd,
                                  &M::g_TrainRide,
                                  &M::g_TrainRideEnd,
                                  &M::g_Instructions,
                                  &Sounds::Music::g_ExitToGame,
                                  &Sounds::Music::g_FadeOut};
    for (const Sounds::Def* def : asked) {
        EXPECT_EQ(def->mCategory.mHash, Hash("vantor")) << def->mEvent.mName;
        bool found = false;
        for (std::uint32_t e = 0; e < info.EventCount(); ++e) {
            found = found || info.Event(e).mNameHash == def->mEvent.mHash;
        }
        EXPECT_TRUE(found) << def->mEvent.mName;
    }

    ProjectFile& file = mProjectFiles.emplace_back(bytes);
    Load(file);
    ASSERT_TRUE(LoadBanks());
    ASSERT_NE(Track(0), nullptr);
    auto* const track = static_cast<path_fakes::FakeTrack*>(Track(0)->imp);
    track->ready = 1;
    ASSERT_NE(Track(1), nullptr) << "the percussion's bank track";
    auto* const perc = static_cast<path_fakes::FakeTrack*>(Track(1)->imp);
    perc->ready = 1;
    mMusic->PlayEvent(0, static_cast<int>(M::g_GoToJail.mEvent.mHash));
    PATHI_servicetask();
    ASSERT_GE(mLog.size(), 2u);
    const std::string loop = mLog[1];
    EXPECT_EQ(mLog[0], "stop") << "what played before stops";
    EXPECT_EQ(mLog.back(), loop) << "the bar again";
    EXPECT_EQ(loop.rfind("play 1 at ", 0), 0u) << loop;
    EXPECT_NE(loop.find(" for 2000"), std::string::npos) << "one bar at 120 beats a minute: " << loop;
    // The percussion's bank track loaded its sub-bank and plays the bar beat by beat, its first hit first.
    ASSERT_FALSE(mBankLog.empty());
    EXPECT_EQ(mBankLog.back(), "play 6 at 0 beat 1 for 500");
    EXPECT_EQ(Track(1)->currentNode, 6);

    mLog.clear();
    mBankLog.clear();
    mMusic->PlayEvent(0, static_cast<int>(M::g_GoToJailEnd.mEvent.mHash));
    PATHI_servicetask();
    // The end broadens the tune track: its time stretch goes to 1.5 (the end's tune carries the analysis).
    ASSERT_EQ(mLog.size(), 2u) << "nothing stops: the end waits behind the bar";
    EXPECT_EQ(mLog[0].rfind("play 3 at ", 0), 0u) << mLog[0];
    EXPECT_NE(mLog[0], loop);
    EXPECT_EQ(mLog[1], "stretch 6144");
    EXPECT_EQ(std::count(mBankLog.begin(), mBankLog.end(), "stop"), 0) << "the percussion plays out its beat";
    EXPECT_EQ(Track(1)->currentNode, -1) << "and goes no further";

    mLog.clear();
    mMusic->PlayEvent(0, static_cast<int>(Sounds::Music::g_FadeOut.mEvent.mHash));
    PATHI_servicetask();
    EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "stop"), 0) << "a fade, not a cut";
}

// The intro's exit tune: the track's walk ends a lead time before the tune does (the player wants its next
// node by then), and the tune plays out. Whoever waits for the music's end hears the whole tune.
TEST_F(MusicChannel, TheExitTunePlaysUntilItsLastNodeHasPlayedOut) {
    ProjectFile& file = DiscProjectFile();
    Load(file);
    ASSERT_TRUE(LoadBanks());
    ASSERT_NE(Track(0), nullptr);
    auto* const track = static_cast<path_fakes::FakeTrack*>(Track(0)->imp);
    track->ready = 1;
    ASSERT_NE(Track(1), nullptr);
    static_cast<path_fakes::FakeTrack*>(Track(1)->imp)->ready = 1;  // the percussion stops at once
    track->left = {2000};
    track->status.timeremaining = 2000;
    mMusic->PlayEvent(0, static_cast<int>(Sounds::Music::g_ExitToGame.mEvent.mHash));
    PATHI_servicetask();
    ASSERT_GE(Track(0)->currentNode, 0) << "the tune plays";
    EXPECT_TRUE(mMusic->IsPlaying());
    EXPECT_EQ(PATH_eventsqueued(0x11000003), 0) << "the event has done all it does";

    track->left = {1400};
    track->status.timeremaining = 1400;
    PATHI_servicetask();
    EXPECT_EQ(Track(0)->currentNode, -1) << "within the lead time the walk ends: the tune has no next node";
    EXPECT_EQ(PATH_trackstatus(0x11000001U), 1);
    EXPECT_TRUE(mMusic->IsPlaying()) << "its last 1.4 s still to be heard";

    track->left.clear();
    track->status.timeremaining = 0;
    PATHI_servicetask();
    EXPECT_FALSE(mMusic->IsPlaying()) << "played out";
}

std::vector<std::uint8_t> DiscMixer() {
    std::ifstream in("data/demo/sounds/vantor.mixer");
    std::ostringstream text;
    text << in.rdbuf();
    Tools::MixerLayout layout;
    std::string error;
    EXPECT_TRUE(Tools::ParseMixerRecipe(text.str(), "vantor.mixer", layout, error)) << error;
    return Tools::WriteMixerImage(layout);
}

// The disc's mix gives the project's tracks a fader of their own: a level load's fade ("chapter-cutscene-in")
// takes every track down to silence over its time and "default" brings them back, while the other sounds'
// fader stays where it was.
TEST_F(MusicChannel, TheDiscsMixFadesTheMusicOverAChapterFadeAndBack) {
    audio_runtime_test::ConsoleImage mix("vantor.mxr", DiscMixer());
    const auto mixSize = static_cast<std::uint32_t>(mix.Bytes().size());
    KRELL::audio::MixerResourceHandler mixers{mModule};
    ASSERT_TRUE(mixers.Init(mix.Data(), mixSize, &mId));
    ProjectFile& file = DiscProjectFile();
    Load(file);
    ASSERT_TRUE(LoadBanks());
    audio::services::MixerHandler* const mixer = mModule.GetServicesMixerHandler();
    ASSERT_NE(mixer, nullptr);
    struct ClockBack {  // the render clock is shared by every test
        ~ClockBack() { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER] = saved; }
        cTime saved = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER];
    } clockBack;
    auto at = [this](std::int32_t ms) {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER] = cTime(ms * 3);  // a third of a millisecond a tick
        mModule.Update();
        mModule.Update();  // the emitters read the faders before they move, so the tracks follow a frame later
    };
    at(1000);
    mMusic->PlayEvent(0, static_cast<int>(Sounds::Music::Minigame::g_GoToJail.mEvent.mHash));
    at(1000);
    EXPECT_EQ(Track(0)->volumeScale, 100) << "the player's own level";
    const audio::MixerImpl* const sfx = mixer->GetFader(static_cast<int>(Hash("sfx")));
    ASSERT_NE(sfx, nullptr);

    struct Step {
        const char* snapshot;  // set before the update, or nullptr
        std::int32_t fade;
        std::int32_t ms;
        int volume;
    };
    const Step steps[] = {{"chapter-cutscene-in", 500, 1000, 100},
                          {nullptr, 0, 1250, 50},
                          {nullptr, 0, 1500, 0},
                          {nullptr, 0, 3000, 0},
                          {"default", 1000, 3000, 0},
                          {nullptr, 0, 3500, 50},
                          {nullptr, 0, 4000, 100}};
    for (const Step& step : steps) {
        if (step.snapshot != nullptr) {
            mixer->SetSnapshot(Hash(step.snapshot), step.fade);
        }
        at(step.ms);
        EXPECT_EQ(Track(0)->volumeScale, step.volume) << step.ms << " ms, the tune's track";
        EXPECT_EQ(Track(1)->volumeScale, step.volume) << step.ms << " ms, the percussion's";
        EXPECT_EQ(sfx->GetValue(), 1.0f) << step.ms << " ms";
    }
    ASSERT_TRUE(mixers.DeInit(mix.Data(), mixSize, &mId));
}

// Each snapshot the game holds is a preset of the disc's mix, and its release puts the faders back.
TEST_F(MusicChannel, TheDiscsMixHoldsTheGamesSnapshots) {
    audio_runtime_test::ConsoleImage mix("vantor.mxr", DiscMixer());
    const auto mixSize = static_cast<std::uint32_t>(mix.Bytes().size());
    KRELL::audio::MixerResourceHandler mixers{mModule};
    ASSERT_TRUE(mixers.Init(mix.Data(), mixSize, &mId));
    audio::services::MixerHandler* const mixer = mModule.GetServicesMixerHandler();
    ASSERT_NE(mixer, nullptr);
    const audio::MixerImpl* const sfx = mixer->GetFader(static_cast<int>(Hash("sfx")));
    const audio::MixerImpl* const environment = mixer->GetFader(static_cast<int>(Hash("environment")));
    const audio::MixerImpl* const music = mixer->GetFader(static_cast<int>(Hash("music")));
    ASSERT_NE(sfx, nullptr);
    ASSERT_NE(environment, nullptr);
    ASSERT_NE(music, nullptr);
    struct Row {
        const char* snapshot;
        float sfx;
        float environment;
        float music;
    };
    const Row rows[] = {{"environment-mute", 1.0f, 0.0f, 0.7875f}, {"speech-duck", 1.0f, 1.0f, 0.4f}};
    for (const Row& row : rows) {
        mixer->HoldSnapshot(Hash(row.snapshot), 0);
        mModule.Update();
        EXPECT_FLOAT_EQ(sfx->GetValue(), row.sfx) << row.snapshot;
        EXPECT_FLOAT_EQ(environment->GetValue(), row.environment) << row.snapshot;
        EXPECT_FLOAT_EQ(music->GetValue(), row.music) << row.snapshot;
        mixer->ReleaseSnapshot(Hash(row.snapshot), 0);
        mModule.Update();
        EXPECT_FLOAT_EQ(sfx->GetValue(), 1.0f) << row.snapshot << " released";
        EXPECT_FLOAT_EQ(environment->GetValue(), 1.0f) << row.snapshot << " released";
        EXPECT_FLOAT_EQ(music->GetValue(), 0.7875f) << row.snapshot << " released";
    }
    ASSERT_TRUE(mixers.DeInit(mix.Data(), mixSize, &mId));
}

// A screen over the board holds the environment mute: the board's surroundings fall silent under it, while
// a mini-game's sounds, the menus', the music and the screens' own sounds of the common table (the auction's,
// its deed card's, the leaderboard's, the trading screens' and the podium's) play on.
TEST_F(MusicChannel, TheDiscsEnvironmentMuteSilencesTheBoardAloneNotTheScreenOverIt) {
    audio_runtime_test::ConsoleImage mix("vantor.mxr", DiscMixer());
    const auto mixSize = static_cast<std::uint32_t>(mix.Bytes().size());
    KRELL::audio::MixerResourceHandler mixers{mModule};
    ASSERT_TRUE(mixers.Init(mix.Data(), mixSize, &mId));
    audio::services::MixerHandler* const mixer = mModule.GetServicesMixerHandler();
    const KRELL::audio::Mixer* const data = mModule.GetServices()->GetMixer();
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(data, nullptr);
    struct Row {
        const char* criterion;
        const char* name;
        const char* event;  // asked for under a category, or null
        bool heard;         // under the environment mute
    };
    // The level a sound (or the music track) is heard at, by the fader the mix gives it.
    auto level = [&](const Row& row) {
        const KRELL::audio::CriteriaNode event{Hash("event"), row.event != nullptr ? Hash(row.event) : 0};
        const KRELL::audio::CriteriaNode key{Hash(row.criterion), Hash(row.name),
                                             row.event != nullptr ? &event : nullptr};
        const audio::MixerImpl* const bus = mixer->GetFader(data->FindFader(key));
        return bus != nullptr ? bus->GetValue() : -1.0f;
    };
    std::vector<Row> rows = {
        {"category", "minigames_getoutofjail", nullptr, true},
        {"category", "minigames_common", nullptr, true},
        {"category", "GUI", nullptr, true},
        {"category", "common", nullptr, false},
        {"track", "vantor", nullptr, true},
        {"category", "themed_ambience", nullptr, false},
        {"category", "themed_sfx", nullptr, false},
        {"category", "board_tellus", nullptr, false},
    };
    auto sound = [&rows](const Sounds::Def& def, const bool heard) {
        rows.push_back({"category", def.mCategory.mName, def.mEvent.mName, heard});
    };
    namespace Sfx = Sounds::SFX;
    for (const Sounds::Def* screens : {&Sfx::Auction::g_Crowd,          &Sfx::Auction::g_TimerSlow,
                                       &Sfx::Auction::g_TimerMedium,    &Sfx::Auction::g_TimerFast,
                                       &Sfx::Auction::g_GoingOnce,      &Sfx::Auction::g_GoingTwice,
                                       &Sfx::Auction::g_Sold,           &Sfx::Auction::g_P1Bids,
                                       &Sfx::Auction::g_P2Bids,         &Sfx::Auction::g_P3Bids,
                                       &Sfx::Auction::g_P4Bids,         &Sfx::Auction::g_BidMoveStart,
                                       &Sfx::Auction::g_BidMoveEnd,     &Sfx::Properties::g_InfoOpen,
                                       &Sfx::Properties::g_InfoClose,   &Sfx::Leaderboard::g_BeginMove,
                                       &Sfx::Leaderboard::g_Move,       &Sfx::Leaderboard::g_Land,
                                       &Sfx::Leaderboard::g_EndMove,    &Sfx::Leaderboard::g_SparkleLoop,
                                       &Sfx::Trading::g_SelectProperty, &Sfx::Trading::g_AddToDeal,
                                       &Sfx::Trading::g_Deal,           &Sfx::Trading::g_Accepted,
                                       &Sfx::Trading::g_NumbersLoop,    &Sfx::Trading::g_NumbersUp,
                                       &Sfx::Trading::g_NumbersDown,    &Sfx::Trading::g_Error,
                                       &Sfx::Trading::g_Rejected,       &Sfx::Podium::g_Win,
                                       &Sfx::Podium::g_ScoreWhoosh,     &Sfx::Podium::g_ScoreHit,
                                       &Sfx::Podium::g_CardOn,          &Sfx::Podium::g_CardOff,
                                       &Sfx::Podium::g_CardDown}) {
        sound(*screens, true);
    }
    // The board's own sounds of the common table, and of the themed tables, stay under the mute.
    for (const Sounds::Def* board : {&Sfx::PlayerCorners::g_MoneyOn, &Sfx::Tags::g_CoinsFly, &Sfx::Jail::g_JailDown,
                                     &Sfx::Podium::g_DiceUp, &Sfx::Dice::g_Fall, &Sfx::g_Ambience}) {
        sound(*board, false);
    }
    mixer->HoldSnapshot(Hash("environment-mute"), 0);
    mModule.Update();
    for (const Row& row : rows) {
        const char* const what = row.event != nullptr ? row.event : row.name;
        const float held = level(row);
        EXPECT_GE(held, 0.0f) << what << " has no fader";
        EXPECT_EQ(held > 0.5f, row.heard) << what << " at " << held;
    }
    mixer->ReleaseSnapshot(Hash("environment-mute"), 0);
    mModule.Update();
    for (const Row& row : rows) {
        EXPECT_GT(level(row), 0.5f) << (row.event != nullptr ? row.event : row.name) << " released";
    }
    ASSERT_TRUE(mixers.DeInit(mix.Data(), mixSize, &mId));
}

}  // namespace music_test
