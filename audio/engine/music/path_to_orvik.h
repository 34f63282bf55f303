// The music path player's file adapters over the engine's file system: the synchronous one, and the
// asynchronous one installed at start-up, which reads sub-banks through the whole-file loads. Each puts
// the player's task service among the synchronous tasks (every 5 ticks, first 100 ticks on).
#pragma once
#include <cstdint>

#include "audio/engine/music/path_adapters.h"

namespace Path {

// The handle of a load finished at once (synchronous mode).
inline constexpr std::uint32_t kSyncLoadHandle = 0xBEEFDEAF;

// Milliseconds of a tick count at a tick rate, reckoned in 64 bits and wrapped as the 32-bit clock wraps
// (1000 x ticks overflows 32 bits after about 12 hours at 100 ticks a second).
[[nodiscard]] std::uint32_t TicksToMilliseconds(std::uint32_t ticks, std::int32_t rate);

class PathToOrvik6 : public IPathToOrvik {
public:
    PathToOrvik6();
    ~PathToOrvik6() override;
    PathToOrvik6(const PathToOrvik6&) = delete;
    PathToOrvik6& operator=(const PathToOrvik6&) = delete;
    [[nodiscard]] std::uint32_t GetMilliseconds() override;
    [[nodiscard]] int GetMinStreamBufferSize(int requests) override;
    void* LoadFile(const char* name, std::uint32_t& handle, int size) override;
    [[nodiscard]] int LoadFileDone(std::uint32_t handle, void* data) override;
    void* LoadFileSync(const char* name, int size) override;
    [[nodiscard]] bool FileExists(const char* name) override;
    [[nodiscard]] int FileSize(const char* name) override;
};

class PathToOrvik6Async final : public PathToOrvik6 {
public:
    PathToOrvik6Async() { SetSynchMode(1); }
    void* LoadFile(const char* name, std::uint32_t& handle, int size) override;
    // A read that found no file or read nothing is failed, not done: its buffer holds no sub-bank.
    [[nodiscard]] int LoadFileDone(std::uint32_t handle, void* data) override;
    void AbandonLoad(std::uint32_t handle) override;
};

}  // namespace Path
