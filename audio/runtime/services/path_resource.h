// A loaded music project as an audio resource: it registers the project's map with the music path
// player, makes the stream track (track 0) and the bank track (track 1, when the project has one) from the
// project's files, waits for the bank track's first sub-bank and plays the project's events by name hash.
#pragma once
#include <cstdint>

#include "audio/runtime/brisel/fixed_allocation.h"
#include "audio/runtime/services/audio_resources.h"
#include "audio/runtime/services/path_project_info.h"

namespace audio {

inline constexpr int kPathNameBytes = 256;
inline constexpr int kPathStreamLeadMs = 1500;
inline constexpr int kPathStreamRequests = 3;
inline constexpr float kPathStreamSeconds = 8.0f;

class PathResource final : public Resource, public FixedAllocation<PathResource, 8> {
public:
    static constexpr std::uint32_t kTypeId = 0x50415452;  // 'PATR'

    using FixedAllocation<PathResource, 8>::operator new;
    using FixedAllocation<PathResource, 8>::operator delete;

    explicit PathResource(int tag) : Resource(tag) {}

    // Takes in the project file (`size` bytes) whose music lies in `dir`; false when a project is already
    // held, the file does not hold together (said on the console) or `dir` leaves no room for a name.
    bool OnLoaded(void* data, std::uint32_t size, const char* dir);
    // Unregisters and forgets the project.
    void OnUnloaded();
    bool RegisterTrack();
    bool LoadStaticBank();
    bool UnRegisterTrack();
    // Registered and its first sub-bank ready.
    [[nodiscard]] bool IsReady();
    // Registered, but the first sub-bank's load has ended without it.
    [[nodiscard]] bool BankLoadFailed() const;
    // The player's answer, -1 before the resource is ready, 0 without a project, -8 for an event the project
    // does not name.
    int PlayEvent(int event);
    // Every track of the project, any instance.
    [[nodiscard]] int AllTracksInProject() const;
    [[nodiscard]] static bool FileExists(const char* name);
    // Copies the text of a player's result into `out` (at least 64 characters).
    static void ResolvePathError(int code, char* out);

    [[nodiscard]] std::uint32_t GetTypeId() const override { return kTypeId; }
    [[nodiscard]] bool IsValid() const override { return mRegistered; }
    [[nodiscard]] const PathProjectInfo& Project() const { return mProject; }
    [[nodiscard]] const char* MusName() const { return mpMusName; }
    [[nodiscard]] const char* BankMusName() const { return mpBankMusName; }
    [[nodiscard]] bool IsLoaded() const { return mLoaded; }
    // Kept for the services' shut-down; nothing reads it.
    static void SetInitVectors(bool on) { sInitVectors = on; }

private:
    void DeleteMe() override;
    // Stops and destroys every track of the project, and the project with them.
    void UnRegisterAll();
    // Reports a player's failure on the console; false.
    bool Failed(const char* what, int code) const;

    char mpMusName[kPathNameBytes] = {};
    char mpBankMusName[kPathNameBytes] = {};
    char mDir[kPathNameBytes] = {};
    PathProjectInfo mProject;
    bool mRegistered = false;
    bool mLoaded = false;

    static inline bool sInitVectors = true;
};

}  // namespace audio
