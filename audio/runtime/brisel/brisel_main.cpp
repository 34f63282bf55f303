/*
 * Starts, steps and stops the event runtime and turns event requests into playing instances.
 * BriselMain::Init sets up the heap, builds the managers in memory from the caller's allocator and
 * registers the user data callback last; Deinit takes all of this down, also after a start that
 * failed halfway. In between, BriselPlayer resolves a request from slot to container to event data
 * and creates an instance, and later calls find that instance by its handle. Commands to the sound
 * manager run under the main lock.
 */
#include "audio/runtime/brisel/brisel_main.h"

#include <cstring>
#include <new>

#include "audio/engine/core/snd_system.h"
#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "audio/runtime/brisel/sound_semaphore.h"
#include "audio/runtime/brisel/system_command.h"

namespace audio::BriselRT {

BriselMain gBriselMain;

namespace {

constexpr const char* kManagersName = "BriselMain::Init::BriselManagers - Instance";
constexpr std::uint32_t kHeapAlignment = 16;
constexpr std::int32_t kDefaultSampleRam = 0x2000000;

bool SamePosition(const TbSoundPosition& a, const TbSoundPosition& b) {
    // Compares raw bytes, so a single changed bit counts as a move even where the values would
    // compare equal.
    return std::memcmp(&a, &b, sizeof(TbSoundPosition)) == 0;
}

}  // namespace

void SNDUserDataCallback(SNDUSERDATACBINFO* info) {
    // The engine passes only the info block, so the callback reaches the runtime through the
    // global. The receiver's interface takes writable text, hence the cast.
    gBriselMain.NotifyUserData(static_cast<char*>(const_cast<void*>(info->data)), info->size, info->event);
}

// --- the player ---------------------------------------------------------------------------------------

void BriselPlayer::Init() {
    // The sound manager keeps pointers into this player's arrays, so the player must stay where it
    // is while the manager is used. This cannot happen in the constructor: the player is the first
    // member of BriselManagers and is built before the sound manager.
    mSound.mpListenerPosition = mListenerPosition.data();
    mSound.mpListenerVelocity = mListenerVelocity.data();
}

std::uint32_t BriselPlayer::PlayEvent(const std::uint32_t handle, const TbAudioEvent& event) {
    const std::uint32_t slot = event.GetCategory();
    if (slot == 0 || slot >= kCategorySlots) {
        return 0;
    }
    CCategoryContainer* container = mMapStreamer.GetContainer(slot);
    if (container == nullptr || container->GetCategory() == nullptr) {
        return 0;
    }
    CEventData* eventData = container->MapEvent(event);
    if (eventData == nullptr) {
        return 0;
    }
    // Only an instance that is still unfinished competes with the request; a finished or unknown
    // handle leads straight to a new instance.
    if (PlaceHolder* older = mPlaceHolders.FindPlaceHolder(handle);
        older != nullptr && !older->Properties().IsFlagSet(kPhFinished)) {
        // The instance's priority sits in the upper 16 bits. With mDistPriority 0x00500123 it is
        // 80, so a new event of priority 80 gets the old handle back and one of 81 takes over.
        if ((older->Properties().mDistPriority >> 16) >= eventData->mPriority.Get()) {
            return handle;  // the older one wins
        }
        // The older instance is only marked here, not stopped by this call.
        older->Properties().SetFlag(kPhSuperseded);
    }
    return mPlaceHolders.CreatePlaceHolder(container, eventData, event, nullptr);
}

int BriselPlayer::StopEvent(const std::uint32_t handle) const {
    PlaceHolder* instance = mPlaceHolders.FindPlaceHolder(handle);
    return instance != nullptr ? instance->Stop() : 0;
}

std::uint32_t BriselPlayer::UpdateEvent(const std::uint32_t handle, const TbSoundPosition& position,
                                        const TbSoundPosition&) {
    return mPlaceHolders.SetPlaceHolderPosition(handle, position);  // the velocity is not applied
}

bool BriselPlayer::PauseEvent(const std::uint32_t handle) {
    PlaceHolder* instance = mPlaceHolders.FindPlaceHolder(handle);
    return instance != nullptr && instance->Pause() != 0;
}

bool BriselPlayer::UnPauseEvent(const std::uint32_t handle) {
    PlaceHolder* instance = mPlaceHolders.FindPlaceHolder(handle);
    return instance != nullptr && instance->UnPause() != 0;
}

bool BriselPlayer::SetEventVolume(const std::uint32_t handle, const std::uint32_t volume) {
    PlaceHolder* instance = mPlaceHolders.FindPlaceHolder(handle);
    if (instance != nullptr) {
        instance->SetVolume(volume);
    }
    // True means that the handle was found; it says nothing about whether the volume changed.
    return instance != nullptr;
}

bool BriselPlayer::SetEventPitch(const std::uint32_t handle, const std::uint32_t pitch) {
    PlaceHolder* instance = mPlaceHolders.FindPlaceHolder(handle);
    if (instance != nullptr) {
        instance->SetPitch(pitch);
    }
    return instance != nullptr;
}

std::uint32_t BriselPlayer::GetEventVolume(const std::uint32_t handle) const {
    const PlaceHolder* instance = mPlaceHolders.FindPlaceHolder(handle);
    // An unknown handle also reads as 100, so this call cannot tell whether an instance exists.
    return instance != nullptr ? instance->GetVolume() : 100;
}

bool BriselPlayer::SetEventGain(const std::uint32_t handle, const float gain) {
    PlaceHolder* instance = mPlaceHolders.FindPlaceHolder(handle);
    if (instance != nullptr) {
        instance->Properties().SetGain(gain);
    }
    return instance != nullptr;
}

bool BriselPlayer::SetEventMinMaxDistances(const std::uint32_t handle, const float minDistance, const float maxDistance,
                                           const float maxDistanceGain) {
    PlaceHolder* instance = mPlaceHolders.FindPlaceHolder(handle);
    if (instance != nullptr) {
        PlaceHolderProperties& p = instance->Properties();
        p.mMinDistanceOverride = minDistance;
        p.mMaxDistanceOverride = maxDistance;
        p.mMaxDistanceGainOverride = maxDistanceGain;
    }
    return instance != nullptr;
}

std::int32_t BriselPlayer::GetEventCurrentTime(const std::uint32_t handle) const {
    // Streams are addressed by the control handle, so the event handle is translated first.
    const std::int32_t control = mPlaceHolders.GetPlaceHolderControlHandle(handle);
    return mPlaceHolders.Orvik().GetStreamPlayer().GetStreamCurrentTime(control);
}

bool BriselPlayer::SetListenerOrientation(const int listener, const int count, const TbSoundPosition& position,
                                          const TbSoundPosition& front, const TbSoundPosition& top,
                                          const TbSoundPosition& velocity) {
    // The index counts from 0, the number of listeners from 1. False stands for both a rejected
    // call and unchanged values.
    if (count < 1 || count > static_cast<int>(kMaxListeners) || listener < 0 ||
        listener >= static_cast<int>(kMaxListeners)) {
        return false;
    }
    const auto at = static_cast<std::size_t>(listener);
    if (SamePosition(mListenerPosition[at], position) && SamePosition(mListenerFrontDirection[at], front) &&
        SamePosition(mListenerTopDirection[at], top) && SamePosition(mListenerVelocity[at], velocity)) {
        return false;
    }
    mListenerPosition[at] = position;
    mListenerFrontDirection[at] = front;
    mListenerTopDirection[at] = top;
    mListenerVelocity[at] = velocity;
    // The mask names the three groups to take over. The pointers lead to the whole arrays, so the
    // other listeners' stored values are offered again with the changed one.
    TbSoundSystemInfo info;
    info.mMask = TbSoundSystemInfo::kMaskListenerPositions | TbSoundSystemInfo::kMaskListenerDirections |
                 TbSoundSystemInfo::kMaskListenerVelocities;
    info.mNumberOfListeners = static_cast<std::uint32_t>(count);
    info.mpListenerPos = mListenerPosition.data();
    info.mpListenerDirFront = mListenerFrontDirection.data();
    info.mpListenerDirTop = mListenerTopDirection.data();
    info.mpListenerVelocity = mListenerVelocity.data();
    mSound.mUsedListeners = static_cast<std::uint32_t>(count);
    const CMTLockMain guard(__FILE__, __LINE__);
    (void)SystemCommand::SetSystemInfo(info).Execute(&mSound);
    return true;
}

void BriselPlayer::CategoryStopAll(const std::uint32_t slot) {
    mPlaceHolders.StopAllUsingCategory(slot);
}

// --- the managers -------------------------------------------------------------------------------------

bool BriselManagers::Init(QV::Allocator::IAllocator* alloc, const CAudioConfig& config) {
    TbSoundSystemInfo info;
    info.mFlags = 0xC;
    info.mStateMask = 0;
    info.mMask = 0x4040;
    if (config.mMaxSampleRamSize != 0) {
        info.mMask |= 0x8000;
    }
    if (config.mHwnd != nullptr) {
        info.mMask |= 0x2;
    }
    info.mBuffersToUse = 64;
    info.mNumberOfBanks = static_cast<std::uint32_t>(config.mMaxBanks);
    info.mHwnd = config.mHwnd;
    info.mCacheSize = config.mCacheSize;
    // A configured size of 0 leaves mask bit 0x8000 clear, while the field still carries the
    // default of 32 MiB.
    info.mMaxSampleRamSize = config.mMaxSampleRamSize != 0 ? config.mMaxSampleRamSize : kDefaultSampleRam;
    info.mHalfRate = 0;

    const CMTLockMain guard(__FILE__, __LINE__);
    mSoundManager.mpSystemModule = &mOrvikModule;
    // The command runs only if the module has started; either failure ends the start before the
    // later managers are touched.
    if (!mOrvikModule.Init(info) || SystemCommand::SetSystemInfo(info).Execute(&mSoundManager) == 0) {
        return false;
    }
    (void)mMapStreamer.AddNewBlock();  // without heap memory the runtime starts with no category slots
    mSoundManager.mRolloff = config.mRolloff;
    mMapStreamer.SetBankLoadList(&mOrvikModule);
    mBriselPlayer.Init();
    mPlaceHolderManager.Init(alloc);
    // Success depends on the instance manager having started, not merely on reaching this line.
    return mPlaceHolderManager.IsStarted();
}

// --- the root -----------------------------------------------------------------------------------------

bool BriselMain::InitHeap(const CAudioConfig& config) {
    // Laying out the heap again would forget the blocks still in use.
    if (gHeap.HasMemory()) {
        return false;
    }
    if (config.mpSystemRam == nullptr) {
        // Rounded up to whole 16-byte units: 0x100001 becomes 0x100010.
        const std::uint32_t size =
            (static_cast<std::uint32_t>(config.mSystemRamSize) + kHeapAlignment - 1) & ~(kHeapAlignment - 1);
        gHeap.InitOwned(size);
        return gHeap.HasMemory();
    }
    // The minimum is 141 bytes. The call below passes on 112 of them, and even after the largest
    // alignment skip of 15 the remaining 97 satisfy the 96 that CAudioHeap::Init asks for.
    if (config.mSystemRamSize < kMinSystemRam) {
        return false;
    }
    gHeap.Init(config.mpSystemRam,
               (static_cast<std::uint32_t>(config.mSystemRamSize) - kHeapAlignment) & ~(kHeapAlignment - 1));
    return gHeap.HasMemory();
}

bool BriselMain::Init(QV::Allocator::IAllocator* alloc, const CAudioConfig& config) {
    // Channel 0 on, 1 to 3 off. This happens before the checks, so even a refused call resets
    // these channels.
    for (int channel = 0; channel < 4; ++channel) {
        gAudioDebug->EnableTrace(channel, channel == 0);
    }
    if (mpAlloc != nullptr || alloc == nullptr) {
        return false;
    }
    // From here IsStarted answers true, and a failed start must go through Deinit before Init can
    // be tried again.
    mpAlloc = alloc;
    gAllocInfo.mSize = static_cast<std::uint32_t>(config.mSystemRamSize);
    const bool heap = InitHeap(config);
    gAllocInfo.mColour = 0;
    if (!heap) {
        // The start goes on without a heap if the break hook returns; the default hook panics
        // instead.
        AudioAssert("MemAlloc", 309, "The runtime heap could not be set up.");
    }
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kManagersName), nullptr};
    void* memory = alloc->Alloc(sizeof(BriselManagers), &name);
    if (memory == nullptr) {
        return false;
    }
    // Built in place in the allocator's memory, so Deinit has to run the destructor itself before
    // freeing it.
    mpManagers = ::new (memory) BriselManagers();
    if (!mpManagers->Init(alloc, config)) {
        return false;  // half started: Deinit takes it down
    }
    // Registered last, so a start that fails never adds the callback.
    SNDSYS_adduserdataclient(&SNDUserDataCallback);
    return true;
}

void BriselMain::Deinit() {
    // Removed first, so that bank user data is no longer forwarded while the managers go down.
    SNDSYS_removeuserdataclient(&SNDUserDataCallback);
    if (mpAlloc != nullptr && mpManagers != nullptr) {
        // Instances are created from the map streamer's containers and event data, so they go
        // before the streamer is reset.
        mpManagers->mPlaceHolderManager.Deinit();
        mpManagers->mMapStreamer.Reset();
        {
            // The back end is closed while it still exists, before the managers go.
            const CMTLockMain guard(__FILE__, __LINE__);
            mpManagers->mSoundManager.Close();
            mpManagers->~BriselManagers();
        }
        mpAlloc->Free(mpManagers, 0);
        mpManagers = nullptr;
    }
    if (mpAlloc != nullptr) {
        // Init leaves this channel off, so the report stays silent unless it was switched on
        // afterwards, for example by EnableFullDebug.
        const AudioTraceFn trace = ChannelTrace(kTraceMemory);
        // Read after the managers are gone, so that what they release is counted: 120 allocations
        // against 117 frees report 3 left over.
        const std::uint32_t allocs = gHeap.GetAllocationCount();
        const std::uint32_t frees = gHeap.GetDeallocationCount();
        if (allocs != frees) {
            trace("AudioCloseMemory() : Memeory Leak! - %d unfreed allocations\n", static_cast<int>(allocs - frees));
        }
        trace("Internal Audio allocs : %d frees : %d max : %d\n", static_cast<int>(allocs), static_cast<int>(frees),
              static_cast<int>(gAllocInfo.mLargestAlloc));
        gHeap.Close();  // frees the memory Init allocated; given memory is only forgotten
    }
    // Cleared last, since the steps above test it; a second Deinit then skips them, and Init is
    // possible again.
    mpAlloc = nullptr;
}

void BriselMain::Process() {
    if (mpManagers == nullptr) {
        return;
    }
    // The instances are stepped before this function takes the lock; only the sound manager's step
    // runs under it.
    mpManagers->mPlaceHolderManager.Process();
    const CMTLockMain guard(__FILE__, __LINE__);
    (void)SystemCommand::Process().Execute(&mpManagers->mSoundManager);
}

void BriselMain::NotifyUserData(char* data, const int size, const int type) {
    // Without a receiver the data is dropped, not kept for a later one.
    if (mpNotifyBnkUserData != nullptr) {
        mpNotifyBnkUserData->NotifyBnkUserData(data, size, type);
    }
}

bool BriselMain::FlushCategory(const std::uint32_t slot) {
    // Answers false while there are no managers, so it may be called before Init.
    return mpManagers != nullptr && mpManagers->mMapStreamer.RemoveCategory(slot);
}

void BriselMain::EnableFullDebug() {
    // Must follow Init, which switches these three channels off.
    for (int channel = 1; channel <= 3; ++channel) {
        gAudioDebug->EnableTrace(channel, true);
    }
}

}  // namespace audio::BriselRT
