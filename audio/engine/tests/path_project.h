// A music path project for the player's tests: a map written from recipe lines, registered, with tracks
// whose implementations record into one log, and a file adapter whose clock and loads the test sets.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/engine/music/path_adapters.h"
#include "audio/engine/music/path_node.h"
#include "audio/engine/music/path_player.h"
#include "audio/engine/tests/path_fakes.h"
#include "platform/os/os_report.h"
#include "tools/sound/sound_music_map_writer.h"

namespace path_project {

// Operation words: opcode, operand kinds, control sub-kind and comparison.
constexpr std::uint32_t Op(std::uint32_t opcode, std::uint32_t kindA = 0, std::uint32_t kindB = 0,
                           std::uint32_t sub = 0, std::uint32_t compare = 0) {
    return (opcode << 17) | (kindA << 14) | (kindB << 12) | (sub << 9) | (compare << 6);
}
// A recipe line of an action.
inline std::string Action(std::uint32_t target, std::uint32_t op, std::uint32_t operand) {
    return "action " + std::to_string(target) + " " + std::to_string(op) + " " + std::to_string(operand) + "\n";
}

// A file adapter whose clock the test moves; loads hand out a buffer from the player's hooks (or none),
// and finish as the test says.
class FakeFiles : public Path::IPathToOrvik {
public:
    explicit FakeFiles(std::vector<std::string>* log) : mLog(log) {}
    std::uint32_t GetMilliseconds() override { return now; }
    int GetMinStreamBufferSize(int) override { return 0; }
    void* LoadFile(const char* name, std::uint32_t& handle, int size) override {
        mLog->push_back(std::string("load ") + name + " " + std::to_string(size));
        if (!readable) {
            return nullptr;
        }
        handle = ++loads;
        return PATHI_memalloc(16);
    }
    int LoadFileDone(std::uint32_t, void*) override { return done; }
    void AbandonLoad(std::uint32_t) override { mLog->push_back("abandon"); }
    void* LoadFileSync(const char*, int) override { return nullptr; }
    bool FileExists(const char*) override { return false; }
    int FileSize(const char*) override { return 0; }
    std::uint32_t now = 0;
    bool readable = true;
    int done = Path::kLoadDone;
    std::uint32_t loads = 0;

private:
    std::vector<std::string>* mLog;
};

class ProjectTest : public testing::Test {
protected:
    void SetUp() override {
        PATH_setallocator(&allocator, QV::TagValuePair{});
        files = new FakeFiles(&log);
        Path::InstallFileAdapter(files);
    }
    void TearDown() override {
        PATH_pause(-1, 0);
        PATH_destroy(-1);
        EXPECT_TRUE(PATH_shutdown());
        PATH_setallocator(nullptr, QV::TagValuePair{});
        EXPECT_EQ(allocator.live, 0);
    }
    // Registers the map of the recipe lines (project id 0).
    void Load(const std::string& lines) {
        Tools::MusicProjectLayout layout;
        std::string error;
        ASSERT_TRUE(Tools::ParseMusicRecipe("project p\nmap id=0\n" + lines, "p", layout, error)) << error;
        const std::vector<std::uint8_t> bytes = Tools::WriteMusicMap(layout);
        words.assign(bytes.size() / 4 + 1, 0);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        ASSERT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(words.data()), static_cast<int>(bytes.size())), 0);
    }
    // A track on a slot of project 0 with a recording implementation.
    path_fakes::FakeTrack* Track(int slot, bool bank, int lead = 1500) {
        const auto sel = static_cast<int>((1U << 24) | (1U << 28) | (1U << slot));
        const int made = bank ? PATH_createbanktrack(sel, "music/perc.mus", 4) : PATH_createstreamtrack(sel, "t", lead);
        EXPECT_EQ(made, 0);
        PATHTRACK* const t = Path::TrackOf(static_cast<std::uint32_t>(sel));
        auto* fake = new path_fakes::FakeTrack(&log);
        t->imp = fake;
        fake->SetTrackInfo(PATHI_trackinfo(*Path::ProjectAt(0), slot));
        if (bank) {
            t->lead = 10;
            fake->banks.resize(4);
        }
        return fake;
    }
    static PATHTRACK* TrackAt(int slot) { return Path::TrackOf((1U << 24) | (1U << 28) | (1U << slot)); }
    // The current project for direct calls, under the player's lock.
    struct Inside {
        Inside(std::uint32_t ms = 0) {
            Path::SetCurrent(Path::ProjectAt(0));
            Path::SetMilliseconds(ms);
        }
        Path::PlayerLock lock;
    };
    std::vector<std::uint32_t> words;
    path_fakes::MallocAllocator allocator;
    std::vector<std::string> log;
    FakeFiles* files = nullptr;
    Host::ReportCapture report;
};

}  // namespace path_project
