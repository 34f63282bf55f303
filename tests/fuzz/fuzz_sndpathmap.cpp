// Music path map images with their events: any bytes registered as a project (copied to 4-byte
// alignment, as the player reads them in place); when it registers, a track on every slot (stream and bank
// tracks in turn), each of the first event ids started, and the task and timer services run over a few
// hundred milliseconds, so that actions, routing, beat sync and sub-bank loads all walk the map; then all
// is destroyed. A map is either refused or plays whole, and nothing is read or written past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/engine/music/path_adapters.h"
#include "audio/engine/music/path_events.h"
#include "audio/engine/music/path_node.h"
#include "audio/engine/music/path_service.h"
#include "audio/engine/music/path_track.h"

namespace {

class FuzzMapAllocator : public QV::Allocator::IAllocator {
public:
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return std::malloc(size); }
    void Free(void* block, std::size_t) override { std::free(block); }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
};

// A track always ready for more, with nothing left to play, so that every service moves it on.
class FuzzMapTrack : public Path::IPathTrack {
public:
    FuzzMapTrack() {
        mStatus.nodeduration = 2000;
        mStatus.beatduration = 500;
        mStatus.barduration = 1000;
        mStatus.timeleftinnode = 1100;
        mStatus.timeleftinbar = 100;
        mStatus.timeleftinbeat = 100;
    }
    void Stop() override {}
    int Pause(int) override { return 0; }
    int ReadyForNewRequest() override { return 1; }
    int TimeRemaining(int request) override { return request <= 0 ? 0 : -1; }
    int TimeBuffered() override { return 100; }
    int Play(int, std::uint32_t, int, int, std::uint32_t) override { return 1; }
    int SetVolume(int) override { return 0; }
    PATHSUBBANKSTATUS* GetSubBankPtr(int n) override { return n == mSlot.subbanknum ? &mSlot : nullptr; }
    PATHSUBBANKSTATUS* GetAvailSubBankPtr() override { return GetSubBankPtr(-1); }
    int AddSubBank(int, void*) override { return 0; }
    bool AddSubBankDone(int) override { return true; }
    int RemoveSubBank(int n) override {
        if (PATHSUBBANKSTATUS* const s = GetSubBankPtr(n)) {
            PATHI_memfree(s->filedata);
            *s = PATHSUBBANKSTATUS{};
        }
        return 0;
    }
    ~FuzzMapTrack() override { PATHI_memfree(mSlot.filedata); }

private:
    PATHSUBBANKSTATUS mSlot;
};

// Files of 16 bytes, read at once, on a clock the input steps.
class FuzzMapFiles : public Path::IPathToOrvik {
public:
    std::uint32_t GetMilliseconds() override { return now; }
    int GetMinStreamBufferSize(int) override { return 0; }
    void* LoadFile(const char*, std::uint32_t& handle, int) override {
        handle = 1;
        return PATHI_memalloc(16);
    }
    int LoadFileDone(std::uint32_t, void*) override { return Path::kLoadDone; }
    void* LoadFileSync(const char*, int) override { return nullptr; }
    bool FileExists(const char*) override { return false; }
    int FileSize(const char*) override { return 16; }
    std::uint32_t now = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) {
        return 0;
    }
    static FuzzMapAllocator allocator;
    PATH_setallocator(&allocator, QV::TagValuePair{});
    auto* const files = new FuzzMapFiles;
    Path::InstallFileAdapter(files);
    std::vector<std::uint32_t> words((size + 3) / 4 + 1, 0);
    auto* image = reinterpret_cast<std::uint8_t*>(words.data());
    if (size > 0) {
        std::memcpy(image, data, size);
    }
    const int id = PATH_addmapfile(image, static_cast<int>(size));
    if (id >= 0) {
        if (Path::Project(0) == nullptr || Path::Project(0)->counts.projectId != id) {
            __builtin_trap();
        }
        const std::uint32_t project = 1U << (24 + id);
        for (int slot = 0; slot < PATH_MAX_TRACKS; ++slot) {
            const auto sel = static_cast<int>(project | (1U << 28) | (1U << slot));
            const int made =
                slot % 2 == 0 ? PATH_createstreamtrack(sel, "fuzz", 50) : PATH_createbanktrack(sel, "fuzz.mus", 1);
            if (made == 0) {
                auto* const track = new FuzzMapTrack;
                const Path::PlayerLock lock;
                track->SetTrackInfo(PATHI_trackinfo(*Path::ProjectAt(0), slot));
                Path::TrackOf(static_cast<std::uint32_t>(sel))->imp = track;
            }
        }
        for (std::uint32_t event = 0; event < 8; ++event) {
            static_cast<void>(PATH_event(-1, project | event));
            static_cast<void>(PATH_loadbank(static_cast<int>(project | (1U << 28) | 2U), static_cast<int>(event)));
        }
        for (int step = 0; step < 30; ++step) {
            files->now += 10;
            PATHI_servicetimer();
            if (step % 5 == 0) {
                PATHI_servicetask();
            }
        }
        static_cast<void>(PATH_destroy(-1));
    }
    if (!PATH_shutdown()) {
        __builtin_trap();
    }
    PATH_setallocator(nullptr, QV::TagValuePair{});
    return 0;
}
