/*
 * Starts the audio stack, steps it on each update and takes it down again. Init runs the sound
 * engine, the event runtime, the path player and the service lists in that order and stops at the
 * first step that fails; the path player is given the runtime's allocator, so it comes after the
 * runtime. InitServices fills mLists, the borrowed pointers through which emitters reach the
 * runtime, resources, buses and mixer. OnUpdate steps the emitters, then the buses, then the
 * runtime. DeInit releases listed resources while the runtime is still up and frees the runtime's
 * heap once it has ended.
 */
#include "audio/runtime/services/audio_services.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "audio/engine/core/snd_system.h"
#include "audio/engine/music/path_player.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "audio/runtime/services/path_emitter.h"
#include "audio/runtime/services/path_resource.h"
#include "audio/runtime/services/reverb_handler.h"
#include "audio/runtime/sound_engine_start.h"
#include "foundation/hash/fnv.h"

namespace audio {

IDebug* AudioServicesHandler::mpDebug = nullptr;
// One buffer for the whole program: each trace or break message overwrites the one before, and
// vsnprintf cuts it to 255 characters and a terminator.
char AudioServicesHandler::mStrLastBriselMsg[kLastBriselMessage] = {};

namespace {

namespace cmd = BriselRT::TbSysCommand;

constexpr const char* kBriselHeapName = "Audio::AudioServicesHandler::InitBrisel::BriselHeap";
constexpr const char* kPathAllocationName = "Audio::Wendlo::something";
constexpr const char* kStreamingDebugName = "Audio::AudioServicesHandler::InitBrisel::TbSysStreamingDebug";
constexpr int kEveryTrack = 0x0FFFFFFF;

// Names the runtime's categories for its diagnostics through the services.
class GameInfo final : public BriselRT::IGameInfo {
public:
    // GetHashName gives "Unknown" for every hash, so the runtime gets a printable string and never
    // null.
    [[nodiscard]] const char* Lookup(const std::uint32_t hash) const override {
        return AudioServicesHandler::GetHashName(hash);
    }
};

// The runtime holds this address from InitBrisel until DeInit hands it null, so the object must
// outlive any handler.
GameInfo gGameInfo;

}  // namespace

AudioServicesHandler::AudioServicesHandler() {
    mStrLastBriselMsg[0] = '\0';
}

AudioServicesHandler::~AudioServicesHandler() {
    // mpAlloc marks a begun Init: it is set before the first start step and cleared at the end of
    // DeInit. A half-finished Init is therefore cleaned up here, and an explicit DeInit is not
    // repeated.
    if (mpAlloc != nullptr) {
        DeInit();
    }
}

std::uint32_t AudioServicesHandler::MakeHash(const char* name) {
    return name != nullptr ? Hash::Fnv1Folded(name) : 0;
}

// An empty name gives back `hash` unchanged, but a null name gives 0 and drops it. Since the loop
// only carries on, MakeHash("b", MakeHash("a")) equals MakeHash("ab").
std::uint32_t AudioServicesHandler::MakeHash(const char* name, std::uint32_t hash) {
    if (name == nullptr) {
        return 0;
    }
    // The folded hash continued from `hash`, byte by byte as Fnv1Folded runs from the offset basis.
    for (; *name != '\0'; ++name) {
        const char c = *name >= 'A' && *name <= 'Z' ? static_cast<char>(*name + 32) : *name;
        // Multiplying before the xor is the FNV-1 order; swapping them would change every hash.
        // The byte is sign-extended, so 0xE9 enters as 0xFFFFFFE9 and flips the upper bits too;
        // the signed char cast keeps that the same where plain char is unsigned.
        hash = (hash * Hash::kFnvPrime) ^
               static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    }
    return hash;
}

int AudioServicesHandler::BriselTrace(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(mStrLastBriselMsg, sizeof mStrLastBriselMsg, format, args);
    va_end(args);
    return 0;
}

void AudioServicesHandler::BriselBreak(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(mStrLastBriselMsg, sizeof mStrLastBriselMsg, format, args);
    va_end(args);
}

bool AudioServicesHandler::Init(QV::Allocator::IAllocator* alloc, IDebug* debug, const char* /*path*/) {
    if (alloc == nullptr) {
        return false;
    }
    // Stored before the steps run, because InitBrisel and InitServices both draw on it.
    mpAlloc = alloc;
    mpDebug = debug;
    return InitSnd() && InitBrisel() && InitPath() && InitServices();
}

bool AudioServicesHandler::InitPath() {
    const SNDSYSCRITICAL critical;
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kPathAllocationName),
                                nullptr};
    // The allocator goes in before PATHI_init and comes out only after PATH_shutdown, so it covers
    // the player's whole life.
    PATH_setallocator(BriselRT::GetBriselAllocator(), name);
    PATH_vectortoorvik6async();
    PATH_vectortosnd();
    (void)PATHI_init();
    mPathStarted = true;
    return true;
}

void AudioServicesHandler::DeInitPath() {
    // DeInit calls this even when Init stopped before the path step, so the flag decides whether
    // there is anything to stop.
    if (!mPathStarted) {
        return;
    }
    const SNDSYSCRITICAL critical;
    (void)PATH_stop(kEveryTrack);
    (void)PATH_destroy(kEveryTrack);
    (void)PATH_shutdown();
    PATH_setallocator(nullptr, QV::TagValuePair{});
    mPathStarted = false;
}

bool AudioServicesHandler::InitSnd() {
    // The program starts the engine before the movie player, which shares it; the same start is then a
    // no-op, and the engine stays up for the movies when the services end.
    const bool running = Snd::System::IsInited();
    if (!StartSoundEngine()) {
        return false;
    }
    // `running` was read before the start, since afterwards the engine is up either way. If it was
    // already up this stays false, and DeInit leaves the engine alone.
    mSndStarted = !running;
    return true;
}

bool AudioServicesHandler::InitBrisel() {
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kBriselHeapName), nullptr};
    // The runtime works inside this 1 MiB block (0x100000 = 1,048,576 bytes), so it must stay
    // allocated until the runtime has been deinitialised. If the runtime fails to start, the
    // pointer is kept and DeInit frees the block.
    mpBriselHeap = mpAlloc->Alloc(kBriselHeapBytes, &name);
    if (mpBriselHeap == nullptr) {
        return false;
    }
    BriselRT::CAudioConfig config;
    config.mpSystemRam = mpBriselHeap;
    config.mSystemRamSize = static_cast<std::int32_t>(kBriselHeapBytes);
    BriselRT::BriselMain& runtime = Runtime();
    if (!runtime.Init(mpAlloc, config)) {
        return false;
    }
    (void)runtime.SystemCommand(cmd::SetDebugTraceFunction(&BriselTrace));
    (void)runtime.SystemCommand(cmd::SetDebugBreakFunction(&BriselBreak));
    (void)runtime.SystemCommand(cmd::SetBankType(""));
    (void)runtime.SystemCommand(cmd::QueryBankControl(mpIBankControl));
    (void)runtime.GetBriselPlayer().SetListenerOrientation(0, 1, {}, {0, 1, 0}, {0, 0, 1}, {});
    (void)runtime.SystemCommand(cmd::SetOffScreenDucking({1, 5, 40, 80, 30, 60, 50}));
    const QV::TagValuePair debugName{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kStreamingDebugName),
                                     nullptr};
    // Failing to get this memory does not fail the start; the runtime then just has no streaming
    // handler. Placement new means DeInit has to run the destructor itself and free the same size.
    if (void* memory = mpAlloc->Alloc(sizeof(TbSysStreamingDebug), &debugName)) {
        mpStreamingDebug = new (memory) TbSysStreamingDebug(nullptr);
        (void)runtime.SystemCommand(cmd::SetStreamingDebugHandler(mpStreamingDebug));
    }
    (void)runtime.SystemCommand(cmd::SetGameInfo(&gGameInfo));
    return true;
}

bool AudioServicesHandler::InitServices() {
    mpResourceManager = std::make_unique<ResourceManager>();
    mpEmitterManager = std::make_unique<EmitterManager>();
    mpMixerManager = std::make_unique<MixerManager>();
    mpMixerObj = std::make_unique<KRELL::audio::Mixer>();
    // Each pooled class needs its allocator before its first object is made. The same six classes
    // appear in TrimStaticAllocators and DeInit, so a class added here belongs there too.
    CatResource::SetClassAllocator(mpAlloc);
    BankResource::SetClassAllocator(mpAlloc);
    CatEmitter::SetClassAllocator(mpAlloc);
    ReverbResource::SetClassAllocator(mpAlloc);
    PathResource::SetClassAllocator(mpAlloc);
    PathEmitter::SetClassAllocator(mpAlloc);
    PathEmitter::SetServices(this);
    // mLists owns nothing: the unique_ptr members keep the objects, and DeInit empties the struct
    // once they are gone.
    mLists.mpRuntime = &Runtime();
    mLists.mpResources = mpResourceManager.get();
    mLists.mpEmitters = mpEmitterManager.get();
    mLists.mpBuses = mpMixerManager.get();
    mLists.mpMixer = mpMixerObj.get();
    mLists.mCategoryCriterion = MakeHash("category");
    mLists.mEventCriterion = MakeHash("event");
    return true;
}

void AudioServicesHandler::OnUpdate(const unsigned int msTime) {
    if (mpEmitterManager != nullptr) {
        // Emitters read their bus levels before the buses update, so a level changed by a bus in
        // this call reaches playing events in the next one. The runtime processes last and sees
        // this update's positions.
        mpEmitterManager->UpdateAll();
    }
    if (mpMixerManager != nullptr) {
        for (IMixerBus* bus : *mpMixerManager) {
            bus->Update(msTime);
        }
    }
    Runtime().Process();
}

bool AudioServicesHandler::Pending() {
    // Without a bank control nothing counts as pending, which lets BankLoadingTurn pass the
    // services over.
    return mpIBankControl != nullptr && mpIBankControl->BankLoadPending();
}

void AudioServicesHandler::AllowBankLoading() {
    if (mpIBankControl != nullptr) {
        mpIBankControl->BankLoadStart(true);
    }
}

void AudioServicesHandler::StopBankLoading() {
    if (mpIBankControl != nullptr) {
        mpIBankControl->BankLoadStart(false);
    }
}

void AudioServicesHandler::SetLowPassFilter(const int index, const float value) {
    (void)Runtime().SystemCommand(cmd::SetLowPassFilter({index, value}));
}

void AudioServicesHandler::Set3DReverbInfo(const float minDistance, const float maxDistance) {
    (void)Runtime().SystemCommand(cmd::Set3DReverbInfo({minDistance, maxDistance}));
}

void AudioServicesHandler::TrimStaticAllocators() {
    CatResource::TrimAllocatorPages();
    BankResource::TrimAllocatorPages();
    CatEmitter::TrimAllocatorPages();
    ReverbResource::TrimAllocatorPages();
    PathResource::TrimAllocatorPages();
    PathEmitter::TrimAllocatorPages();
}

bool AudioServicesHandler::DeInit() {
    if (mpResourceManager != nullptr) {
        for (Resource* resource = mpResourceManager->Head(); resource != nullptr;) {
            // Read before DecRef, which may destroy the resource along with its link. Unlisting it
            // first keeps the list free of destroyed entries.
            Resource* next = resource->mpNext;
            mpResourceManager->Remove(resource);
            resource->DecRef();
            resource = next;
        }
    }
    CatResource::SetClassAllocator(nullptr);
    BankResource::SetClassAllocator(nullptr);
    CatEmitter::SetClassAllocator(nullptr);
    ReverbResource::SetClassAllocator(nullptr);
    PathResource::SetClassAllocator(nullptr);
    PathEmitter::SetClassAllocator(nullptr);
    PathEmitter::SetServices(nullptr);
    PathResource::SetInitVectors(false);
    DeInitPath();
    if (mpIBankControl != nullptr) {
        // Loading is stopped while the runtime that supplied the control is still up; afterwards
        // the pointer is only dropped, not freed.
        mpIBankControl->BankLoadStart(false);
        mpIBankControl = nullptr;
    }
    // DeInit also runs after a failed Init, when the runtime may not have started and should get
    // no command.
    if (Runtime().IsStarted()) {
        (void)Runtime().SystemCommand(cmd::SetGameInfo(nullptr));
    }
    Runtime().Deinit();
    if (mpStreamingDebug != nullptr) {  // after the runtime that held it
        mpStreamingDebug->~TbSysStreamingDebug();
        mpAlloc->Free(mpStreamingDebug, sizeof(TbSysStreamingDebug));
        mpStreamingDebug = nullptr;
    }
    if (mSndStarted) {
        StopSoundEngine();
        mSndStarted = false;
    }
    mpMixerObj.reset();
    mpMixerManager.reset();
    mpEmitterManager.reset();
    mpResourceManager.reset();
    mLists = AudioServiceLists{};
    if (mpAlloc != nullptr && mpBriselHeap != nullptr) {
        mpAlloc->Free(mpBriselHeap, 0);
    }
    mpBriselHeap = nullptr;
    mpAlloc = nullptr;
    return true;
}

}  // namespace audio
