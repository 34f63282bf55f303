// Music path map images with their events: any bytes registered as a project (copied to 4-byte
// alignment, as the player reads them in place); when it registers, a track on every slot and each of the
// first event ids started and stepped over a few milliseconds; then all is destroyed. A map is either
// refused or plays whole, and nothing is read or written past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/engine/music/path_events.h"
#include "audio/engine/music/path_track.h"

namespace {

class FuzzMapAllocator : public QV::Allocator::IAllocator {
public:
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return std::malloc(size); }
    void Free(void* block, std::size_t) override { std::free(block); }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
};

class FuzzMapTrack : public Path::IPathTrack {
public:
    void Stop() override {}
    int Pause(int) override { return 0; }
    int ReadyForNewRequest() override { return 1; }
    int TimeRemaining(int request) override { return request <= 0 ? 100 : -1; }
    int TimeBuffered() override { return 100; }
    int Play(int, std::uint32_t, int, int, std::uint32_t) override { return 1; }
    int GetVolume() override { return 127; }
    int SetVolume(int) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) {
        return 0;
    }
    static FuzzMapAllocator allocator;
    PATH_setallocator(&allocator, QV::TagValuePair{});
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
            if (PATH_createstreamtrack(static_cast<int>(project | (1U << 28) | (1U << slot)), "fuzz", 50) == 0) {
                Path::TrackOf(project | (1U << 28) | (1U << slot))->imp = new FuzzMapTrack;
            }
        }
        for (std::uint32_t event = 0; event < 8; ++event) {
            static_cast<void>(PATH_event(-1, project | event));
        }
        for (std::uint32_t ms = 0; ms < 6; ++ms) {
            const Path::PlayerLock lock;
            Path::SetMilliseconds(ms);
            Path::SetCurrent(Path::ProjectAt(0));
            for (int pass = 0; pass < 50 && PATHI_serviceeventqueue() > 0; ++pass) {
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
