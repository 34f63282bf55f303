// The event runtime's root: it starts and stops the runtime with its heap and managers, runs the
// per-frame step and hands out the player, through which every sound event passes: a request for one
// event of one category at one position becomes a playing instance addressed by its handle.
#pragma once
#include <array>
#include <cstdint>

#include "audio/runtime/brisel/audio_event.h"
#include "audio/runtime/brisel/map_streamer.h"
#include "audio/runtime/brisel/orvik_module.h"
#include "audio/runtime/brisel/placeholder_manager.h"
#include "audio/runtime/brisel/runtime_commands.h"
#include "audio/runtime/brisel/sound_manager.h"
#include "foundation/memory/allocator.h"

struct SNDUSERDATACBINFO;

namespace audio::BriselRT {

struct CAudioConfig {
    void* mHwnd = nullptr;  // only its presence matters
    float mRolloff = 64.0f;
    std::int32_t mCacheSize = 0x80000;
    std::int32_t mMaxSampleRamSize = 0x2000000;  // 0: 32 MiB
    std::int32_t mSystemRamSize = 0x100000;      // the runtime heap
    std::int32_t mMaxBanks = 32;
    void* mpSystemRam = nullptr;  // null: the runtime allocates its heap
};

// The least memory a heap given by the caller must hold.
inline constexpr std::int32_t kMinSystemRam = 3 * 15 + 6 * 16;

// Receives the user data of banks.
class INotifyBnkUserData {
public:
    virtual ~INotifyBnkUserData() = default;
    virtual void NotifyBnkUserData(char* data, int size, int type) = 0;
};

class BriselPlayer {
public:
    explicit BriselPlayer(PlaceHolderManager& placeHolders, TbSoundManager& sound, TbMapStreamer& mapStreamer)
        : mPlaceHolders(placeHolders), mSound(sound), mMapStreamer(mapStreamer) {}

    void Init();
    // The handle of the instance that now plays the request, or 0. `handle` names an earlier instance
    // the request may replace when it outranks it.
    std::uint32_t PlayEvent(std::uint32_t handle, const TbAudioEvent& event);
    [[nodiscard]] int StopEvent(std::uint32_t handle) const;
    std::uint32_t UpdateEvent(std::uint32_t handle, const TbSoundPosition& position, const TbSoundPosition& velocity);
    bool PauseEvent(std::uint32_t handle);
    bool UnPauseEvent(std::uint32_t handle);
    bool SetEventVolume(std::uint32_t handle, std::uint32_t volume);
    bool SetEventPitch(std::uint32_t handle, std::uint32_t pitch);
    [[nodiscard]] std::uint32_t GetEventVolume(std::uint32_t handle) const;
    bool SetEventGain(std::uint32_t handle, float gain);
    bool SetEventMinMaxDistances(std::uint32_t handle, float minDistance, float maxDistance, float maxDistanceGain);
    [[nodiscard]] std::int32_t GetEventCurrentTime(std::uint32_t handle) const;
    bool SetListenerOrientation(int listener, int count, const TbSoundPosition& position, const TbSoundPosition& front,
                                const TbSoundPosition& top, const TbSoundPosition& velocity);
    void CategoryStopAll(std::uint32_t slot);

private:
    PlaceHolderManager& mPlaceHolders;
    TbSoundManager& mSound;
    TbMapStreamer& mMapStreamer;
    std::array<TbSoundPosition, kMaxListeners> mListenerFrontDirection{};
    std::array<TbSoundPosition, kMaxListeners> mListenerTopDirection{};
    std::array<TbSoundPosition, kMaxListeners> mListenerVelocity{};
    std::array<TbSoundPosition, kMaxListeners> mListenerPosition{};
};

struct BriselManagers {
    BriselManagers()
        : mBriselPlayer(mPlaceHolderManager, mSoundManager, mMapStreamer),
          mPlaceHolderManager(mSoundManager, mOrvikModule, mMapStreamer) {}
    bool Init(QV::Allocator::IAllocator* alloc, const CAudioConfig& config);

    BriselPlayer mBriselPlayer;
    PlaceHolderManager mPlaceHolderManager;
    TbSoundManager mSoundManager;
    TbOrvik mOrvikModule;
    TbMapStreamer mMapStreamer;
};

class BriselMain {
public:
    BriselMain() = default;
    ~BriselMain() { Deinit(); }
    BriselMain(const BriselMain&) = delete;
    BriselMain& operator=(const BriselMain&) = delete;

    bool Init(QV::Allocator::IAllocator* alloc, const CAudioConfig& config);
    void Deinit();
    void Process();
    [[nodiscard]] bool IsStarted() const { return mpAlloc != nullptr; }

    [[nodiscard]] BriselPlayer& GetBriselPlayer() const { return mpManagers->mBriselPlayer; }
    [[nodiscard]] TbSoundManager& GetSoundManager() const { return mpManagers->mSoundManager; }
    [[nodiscard]] TbOrvik& GetOrvikModule() const { return mpManagers->mOrvikModule; }
    [[nodiscard]] TbMapStreamer& GetMapStreamer() const { return mpManagers->mMapStreamer; }
    [[nodiscard]] PlaceHolderManager& GetPlaceHolderManager() const { return mpManagers->mPlaceHolderManager; }

    void NotifyUserData(char* data, int size, int type);
    void SetNotificationUserData(INotifyBnkUserData* receiver) { mpNotifyBnkUserData = receiver; }
    bool FlushCategory(std::uint32_t slot);
    // Runs the command at once: its answer.
    bool SystemCommand(const TbSysCommand::Command& command) { return command.Execute(*this); }
    // Trace channels 1, 2 and 3 on.
    static void EnableFullDebug();

private:
    bool InitHeap(const CAudioConfig& config);

    QV::Allocator::IAllocator* mpAlloc = nullptr;
    BriselManagers* mpManagers = nullptr;
    INotifyBnkUserData* mpNotifyBnkUserData = nullptr;
};

extern BriselMain gBriselMain;

// Registered with the sound engine: hands bank user data to gBriselMain.
void SNDUserDataCallback(SNDUSERDATACBINFO* info);

}  // namespace audio::BriselRT
