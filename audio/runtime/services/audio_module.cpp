/*
 * Starts, steps and takes down the audio runtime, and answers the game's questions about it. Init
 * reads the options, builds the services through the allocator and then builds the handlers, which
 * are initialised with pointers to the services and to one another; DeInit therefore takes the
 * handlers down before the services. Update and ProcessBankLoading drive the running services on
 * the render clock. Objects that a start did not create stay null, so methods test pointers as
 * well as the no-audio flag. The questions about loaded data answer true while there is no audio,
 * which keeps a loader from waiting for banks that will not come.
 */
#include "audio/runtime/services/audio_module.h"

#include <cstring>
#include <new>
#include <string_view>

#include "assets/file/file_operations.h"
#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/music_handler.h"
#include "audio/runtime/services/audio_asset_handlers.h"
#include "audio/runtime/services/audio_services.h"
#include "audio/runtime/services/debug_handlers.h"
#include "audio/runtime/services/debug_sink.h"
#include "audio/runtime/services/listener_handler.h"
#include "audio/runtime/services/mixer_handler.h"
#include "audio/runtime/services/reverb_handler.h"
#include "audio/runtime/services/sfx_handler.h"
#include "foundation/threads/sync_task.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "framework/text/locale.h"

namespace audio {

namespace {

using KRELL::Framework::CommandLine;
// Limits how much of a path GetNameHashFromFullPath reads; anything past this many characters is
// cut before the file name is looked for.
constexpr std::size_t kPathCopy = 256;

}  // namespace

// The mixer handler as the entity plug-ins reach it through the module, below the runtime's own types.
class AudioModule::MixerSeam final : public ::audio::MixerHandler {
public:
    // Keeps a reference to the handler, so the seam must be destroyed before the handler it wraps.
    // DeInit holds to that order.
    explicit MixerSeam(services::MixerHandler& mixer) : mMixer(mixer) {}
    // The plug-in interface uses unsigned names and times where the handler takes int. The casts
    // keep the bits, so a name hash of 0xFFFFFFFF arrives as -1 and still matches a hash cast in
    // the same way.
    void SetFader(std::uint32_t name, float volume, std::uint32_t time) override {
        mMixer.SetFader(static_cast<int>(name), volume, static_cast<int>(time));
    }
    void Mutefader(std::uint32_t name, bool muted) override { mMixer.Mutefader(static_cast<int>(name), muted); }
    void SoloFader(int name) override { mMixer.SoloFader(name); }
    void SetSnapshot(unsigned int name, int fade) override { mMixer.SetSnapshot(name, fade); }
    void HoldSnapshot(unsigned int name, int fade) override { mMixer.HoldSnapshot(name, fade); }
    void ReleaseSnapshot(unsigned int name, int fade) override { mMixer.ReleaseSnapshot(name, fade); }

private:
    services::MixerHandler& mMixer;
};

// Allocates tagged memory and constructs T in it. The result is null when the allocation fails, so
// callers must test it, and mpAllocator itself must not be null, which Init checks before the
// first use.
template <class T, class... Args>
T* AudioModule::Make(const char* name, Args&&... args) {
    // The tag carries the address of the name, not its characters. The callers pass string
    // literals, which live as long as the program.
    const QV::TagValuePair tag{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), nullptr};
    void* memory = mpAllocator->Alloc(sizeof(T), &tag);
    return memory != nullptr ? ::new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}

// Counterpart of Make: placement new needs the destructor called by hand before the memory goes
// back to the same allocator. The pointer is taken by reference and cleared, so a second call does
// nothing.
template <class T>
void AudioModule::Destroy(T*& object) {
    if (object != nullptr) {
        object->~T();
        mpAllocator->Free(object, 0);
        object = nullptr;
    }
}

// A length of exactly kMaxExternalPath still passes. A colon is refused at every position, which
// covers drive letters, and a leading slash of either kind is refused because it would make the
// path absolute.
bool AudioModule::IsAcceptableExternalPath(const char* path) {
    if (path == nullptr || *path == '\0' || std::strlen(path) > kMaxExternalPath || path[0] == '/' || path[0] == '\\' ||
        std::strchr(path, ':') != nullptr) {
        return false;
    }
    const std::string_view text(path);
    std::size_t start = 0;
    // Compares whole segments, so "mods/../x" is refused while "mods/a..b" passes. For "a/" the
    // second round starts at 2, equal to the size; substr still allows that and gives an empty
    // segment, after which the loop ends.
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("/\\", start);
        if (text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

void AudioModule::ReadOptions() {
    // On a first start this looks for "audio/patch/map.txt". Finding that file is enough to turn
    // external files on, without any option.
    if (FILE_exists((mExternalPath + "map.txt").c_str())) {
        mUseExternalFiles = true;
    }
    const char* path = nullptr;
    // A refused path leaves folder and flag as they were, so external files found in the folder
    // above stay in use. An option without a value may leave the pointer null; the check refuses
    // that too, and the trace then prints an empty string.
    if (CommandLine::FindOption("audioextpath", &path)) {
        if (IsAcceptableExternalPath(path)) {
            mExternalPath = path;
            mUseExternalFiles = true;
        } else {
            BriselRT::HostAudioTraceFn(
                "audioextpath refused: \"%s\" is not a relative folder of at most %zu characters "
                "without \"..\"\n",
                path != nullptr ? path : "", kMaxExternalPath);
        }
    }
    // The command line can only switch these two on: a flag set earlier through SetNoAudio or
    // SetNoMusic survives a missing option. The debug flags below are overwritten instead.
    mNoAudio = mNoAudio || CommandLine::FindOption("noaudio");
    mNoMusic = mNoMusic || CommandLine::FindOption("nomusic");
    mDebug2d = CommandLine::FindOption("audiodebug2d");
    mDebug3d = CommandLine::FindOption("audiodebug3d");
    mDebugMixer = CommandLine::FindOption("audiodebugmixer");
}

// A repeated start needs a DeInit in between, because the pointers are assigned without freeing
// what they held.
void AudioModule::Init(IDebug* debug) {
    ReadOptions();
    if (mpAllocator == nullptr) {
        return;
    }
    // Set before anything is built, so that DeInit also clears up after a start that ended early.
    mStarted = true;
    if (mNoAudio) {
        CreateAssetHandlers();  // they take the data and leave it alone
        return;
    }
    mpAudioServices = Make<AudioServicesHandler>("Audio::AudioMain::Init::AudioServicesHandlerInstance");
    mpDebug = debug;
    // A sink passed in stays the caller's; just the default one made here is destroyed in DeInit.
    if (mpDebug == nullptr) {
        mpDefaultDebug = Make<DefaultDebug>("Audio::AudioMain::Init::DefaultDebugInstance");
        mpDebug = mpDefaultDebug;
    }
    // The no-audio flag stays false on this path, which is why Update and the queries also test
    // the services pointer.
    if (mpAudioServices == nullptr) {
        CreateAssetHandlers();
        return;
    }
    // Hash debugging is switched on before the services start, so it already applies during their
    // Init.
    if (mpDebug != nullptr && (CommandLine::FindOption("audiodebug") || CommandLine::FindOption("fullaudiodebug"))) {
        mpAudioServices->mbHashDebug = true;
        loggy::SetChannelState(loggy::kSfxEvents, true);
    }
    // The services object stays allocated after a failed start until DeInit. The no-audio flag
    // outlasts DeInit as well, so a later Init stays silent unless SetNoAudio(false) is called
    // first.
    if (!mpAudioServices->Init(mpAllocator, mpDebug, "")) {
        SetNoAudio(true);
        return;
    }
    if (CommandLine::FindOption("fullaudiodebug")) {
        AudioServicesHandler::EnableFullDebug();
    }
    mpAudioServices->StopBankLoading();
    // The asset handlers are registered last, so that an asset arriving straight away can find the
    // service handlers through the module.
    CreateHandlers();
    CreateAssetHandlers();
}

// Creates all handlers first and initialises them afterwards, since the later Init calls take
// pointers to earlier handlers. A failed allocation leaves a null pointer and the rest carries on.
void AudioModule::CreateHandlers() {
    mpSFXHandler = Make<services::SFXHandler>("Audio::AudioMain::Init::SFXHandlerInstance");
    mpMixerHandler = Make<services::MixerHandler>("Audio::AudioMain::Init::MixerHandlerInstance");
    mpListenerHandler = Make<ListenerHandler>("Audio::AudioMain::Init::ListenerHandlerInstance");
    if (!mNoMusic) {
        mpMusicHandler = Make<ChannelMusicHandler>("Audio::AudioMain::Init::MusicHandlerInstance");
    }
    mpReverbHandler = Make<services::ReverbHandler>("Audio::AudioMain::Init::ReverbHandlerInstance");
    if (!mNoMusic) {
        mpGUIMusicHandler = Make<GUIMusicHandler>("Audio::AudioMain::Init::GUIMusicHandlerInstance");
    }
    mpGUISFXHandler = Make<GUISFXHandler>("Audio::AudioMain::Init::GUISFXHandlerInstance");
    mpGUISpeechHandler = Make<GUISpeechHandler>("Audio::AudioMain::Init::GUISpeechHandlerInstance");
    mpGUIMixerHandler = Make<GUIMixerHandler>("Audio::AudioMain::Init::GUIMixerHandlerInstance");
    mpGUIAudioEventHandler = Make<GUIAudioEventHandler>("Audio::AudioMain::Init::GUIAudioEventHandlerInstance");
    if (mpSFXHandler != nullptr) {
        (void)mpSFXHandler->Init(&mpAudioServices->Lists());
    }
    if (mpMixerHandler != nullptr) {
        // The seam exists only for a mixer handler that has started, so GetMixerHandler gives null
        // in all other cases.
        if (mpMixerHandler->Init(mpAudioServices->GetMixerManager(), mpAudioServices->GetMixer(), mpAllocator)) {
            mpMixerSeam = Make<MixerSeam>("Audio::AudioMain::Init::MixerSeamInstance", *mpMixerHandler);
        }
    }
    if (mpListenerHandler != nullptr && mpListenerHandler->Init(mpAudioServices->Runtime())) {
        mpListenerHandler->SetGameUnitsInMeters(1.0f);
    }
    if (mpReverbHandler != nullptr) {
        (void)mpReverbHandler->Init(mpAudioServices->GetResourceManager());
    }
    if (mpMusicHandler != nullptr) {
        (void)mpMusicHandler->Init(mpAudioServices);
    }
    if (mpGUIMusicHandler != nullptr) {
        (void)mpGUIMusicHandler->Init(mpAudioServices, mpMusicHandler);
    }
    if (mpGUISFXHandler != nullptr) {
        (void)mpGUISFXHandler->Init(mpAudioServices, mpSFXHandler);
    }
    if (mpGUISpeechHandler != nullptr) {
        (void)mpGUISpeechHandler->Init(mpAudioServices, mpSFXHandler);
    }
    if (mpGUIMixerHandler != nullptr) {
        (void)mpGUIMixerHandler->Init(mpAudioServices, mpMixerHandler);
    }
    // Initialised last because it receives the four other GUI handlers. With music off the GUI
    // music pointer passed here is null.
    if (mpGUIAudioEventHandler != nullptr) {
        (void)mpGUIAudioEventHandler->Init(mpAudioServices, mpGUISFXHandler, mpGUIMusicHandler, mpGUISpeechHandler,
                                           mpGUIMixerHandler);
    }
}

void AudioModule::CreateAssetHandlers() {
    using namespace KRELL::audio;
    // Paired by index with the array filled below: entry 1, "FX", belongs to the reverb handler
    // and entry 5, "SDH", to the bank header handler. Reordering one list without the other would
    // send assets to the wrong handler.
    constexpr const char* kTypes[kAssetHandlers] = {"SPEECH", "FX", "MXR", "MPF", "SDT", "SDH", "MAP"};
    mpAssetHandlers[0] = Make<SpeechResourceHandler>("Audio::AudioMain::Init::SpeechResourceHandlerInstance", *this);
    mpAssetHandlers[1] = Make<ReverbResourceHandler>("Audio::AudioMain::Init::ReverbResourceHandlerInstance", *this);
    mpAssetHandlers[2] = Make<MixerResourceHandler>("Audio::AudioMain::Init::MixerResourceHandlerInstance", *this);
    mpAssetHandlers[3] = Make<MusicResourceHandler>("Audio::AudioMain::Init::MusicResourceHandlerInstance", *this);
    mpAssetHandlers[4] =
        Make<AudioBankResourceHandler>("Audio::AudioMain::Init::AudioBankResourceHandlerInstance", *this);
    mpAssetHandlers[5] =
        Make<BankHeaderResourceHandler>("Audio::AudioMain::Init::BankHeaderResourceHandlerInstance", *this);
    mpAssetHandlers[6] = Make<AudioResourceHandler>("Audio::AudioMain::Init::AudioResourceHandlerInstance", *this);
    iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get();
    for (int i = 0; i < kAssetHandlers; ++i) {
        // A handler that could not be allocated is skipped and the others still register. Without
        // a registry the handlers exist but receive nothing from it.
        if (assets != nullptr && mpAssetHandlers[i] != nullptr) {
            assets->AssetHandlerAdd(mpAssetHandlers[i], kTypes[i]);
        }
    }
}

// Goes through the handlers in reverse order of registration and takes each out of the registry
// before destroying it, so the registry is not left with a pointer to freed memory.
void AudioModule::RemoveAssetHandlers() {
    iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get();
    for (int i = kAssetHandlers - 1; i >= 0; --i) {
        if (mpAssetHandlers[i] != nullptr && assets != nullptr) {
            assets->AssetHandlerRemove(mpAssetHandlers[i]);
        }
        Destroy(mpAssetHandlers[i]);
    }
}

// Also called by the destructor; mStarted turns a second call into a no-op.
void AudioModule::DeInit() {
    if (!mStarted) {
        return;
    }
    mStarted = false;
    // Goes first so that no asset reaches the module while its handlers are being taken down.
    RemoveAssetHandlers();
    // The GUI event handler was given the other GUI handlers, so it leaves before them; they in
    // turn leave before the sound, mixer and music handlers they were given.
    if (mpGUIAudioEventHandler != nullptr) {
        mpGUIAudioEventHandler->DeInit();
    }
    Destroy(mpGUIAudioEventHandler);
    if (mpGUIMixerHandler != nullptr) {
        mpGUIMixerHandler->DeInit();
    }
    Destroy(mpGUIMixerHandler);
    if (mpGUISpeechHandler != nullptr) {
        mpGUISpeechHandler->DeInit();
    }
    Destroy(mpGUISpeechHandler);
    if (mpGUISFXHandler != nullptr) {
        mpGUISFXHandler->DeInit();
    }
    Destroy(mpGUISFXHandler);
    if (mpGUIMusicHandler != nullptr) {
        mpGUIMusicHandler->DeInit();
    }
    Destroy(mpGUIMusicHandler);
    if (mpReverbHandler != nullptr) {
        mpReverbHandler->DeInit();
    }
    Destroy(mpReverbHandler);
    if (mpMusicHandler != nullptr) {
        (void)mpMusicHandler->Deinit();
    }
    Destroy(mpMusicHandler);
    if (mpListenerHandler != nullptr) {
        mpListenerHandler->DeInit();
    }
    Destroy(mpListenerHandler);
    // The seam refers to the mixer handler and has to go before it.
    Destroy(mpMixerSeam);
    if (mpMixerHandler != nullptr) {
        mpMixerHandler->Deinit();
    }
    Destroy(mpMixerHandler);
    if (mpSFXHandler != nullptr) {
        mpSFXHandler->DeInit();
    }
    Destroy(mpSFXHandler);
    Destroy(mpDefaultDebug);
    mpDebug = nullptr;
    if (mpAudioServices != nullptr) {
        mpAudioServices->DeInit();
        Destroy(mpAudioServices);
    }
}

void AudioModule::Update() {
    if (mNoAudio || mpAudioServices == nullptr) {
        return;
    }
    // Three ticks make one millisecond here, so 100 ticks give 33. The mixer handler and the
    // services then get the same time value.
    const std::int32_t ticks = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER].mTicks;
    const auto now = static_cast<unsigned int>(ticks / 3);  // render milliseconds, truncated toward zero
    if (mpMixerHandler != nullptr) {
        mpMixerHandler->OnUpdate(now);
    }
    mpAudioServices->OnUpdate(now);
    SYNCTASK_run();
}

// Already contains the frame step, so a loading loop needs no Update of its own. The result is
// taken before that step and tells whether the turn was still loading at that point.
bool AudioModule::ProcessBankLoading() {
    if (mNoAudio) {
        return false;
    }
    const bool loading = mBankLoading.Step(mpAudioServices, mpMusicHandler);
    Update();
    return loading;
}

// The hash is cast to int because resource tags are signed; the bits stay the same, so high hashes
// still match.
bool AudioModule::IsCategoryLoaded(const unsigned int categoryHash) const {
    if (mNoAudio || mpAudioServices == nullptr || mpAudioServices->GetResourceManager() == nullptr) {
        return true;
    }
    return mpAudioServices->GetResourceManager()->Find(static_cast<int>(categoryHash)) != nullptr;
}

::audio::SFXHandler* AudioModule::GetSFXHandler() {
    return mpSFXHandler;
}

::audio::MixerHandler* AudioModule::GetMixerHandler() {
    // Hands out the seam, because the services' own handler is passed on through that interface
    // and not directly.
    return mpMixerSeam;
}

::audio::ReverbHandler* AudioModule::GetReverbHandler() {
    return mpReverbHandler;
}

const char* AudioModule::GetLanguage() {
    KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
    return locale != nullptr ? locale->Language().Get() : "";
}

// Tests the flags and not just the pointer: music switched off after the start gives null although
// the handler still exists.
MusicHandler* AudioModule::GetMusicHandler() {
    if (GetNoMusic()) {
        return nullptr;
    }
    return mpMusicHandler;
}

std::uint32_t AudioModule::MakeHash(const char* name) const {
    return AudioServicesHandler::MakeHash(name);
}

std::uint32_t AudioModule::MakeHash(const char* name, const std::uint32_t hash) {
    return AudioServicesHandler::MakeHash(name, hash);
}

bool AudioModule::BankExists(const char* name) const {
    if (mNoAudio || mpAudioServices == nullptr || !mpAudioServices->Runtime().IsStarted()) {
        return true;
    }
    // The streamer's answer is an index, so 0 is a bank that was found and a negative value means
    // none.
    return mpAudioServices->Runtime().GetMapStreamer().BankExists(name) >= 0;
}

// Before the runtime has started the value is dropped, not kept for later, so it has to be set
// again after a start.
void AudioModule::SetDistanceScalar(const float scale) {
    if (mpAudioServices != nullptr && mpAudioServices->Runtime().IsStarted()) {
        (void)mpAudioServices->Runtime().SystemCommand(BriselRT::TbSysCommand::SetDistanceMapping(scale));
    }
}

void AudioModule::SetLowPassFilter(const int index, const float value) {
    if (!mNoAudio && mpAudioServices != nullptr && mpAudioServices->Runtime().IsStarted()) {
        mpAudioServices->SetLowPassFilter(index, value);
    }
}

void AudioModule::Set3DReverbInfo(const float minDistance, const float maxDistance) {
    if (!mNoAudio && mpAudioServices != nullptr) {
        mpAudioServices->Set3DReverbInfo(minDistance, maxDistance);
    }
}

// After a failed start the services object can exist without an emitter manager, hence both tests.
void AudioModule::PauseAllSFX() {
    if (mpAudioServices != nullptr && mpAudioServices->GetEmitterManager() != nullptr) {
        mpAudioServices->GetEmitterManager()->PauseAll();
    }
}

void AudioModule::UnPauseAllSFX() {
    if (mpAudioServices != nullptr && mpAudioServices->GetEmitterManager() != nullptr) {
        mpAudioServices->GetEmitterManager()->UnPauseAll();
    }
}

void AudioModule::TrimStaticAllocators() {
    if (mpMixerHandler != nullptr) {
        mpMixerHandler->TrimMemory();
    }
    if (mpAudioServices != nullptr) {
        AudioServicesHandler::TrimStaticAllocators();
    }
}

// Folders are removed first, so a dot in a folder name does no harm; then the text is cut at the
// first dot. "a.b/door.open.sdt" becomes "door", and a name without a dot is kept whole. The
// result is 0 for a null path or while no global audio main exists.
std::uint32_t AudioModule::GetNameHashFromFullPath(const char* path) {
    if (KRELL::Framework::gAudioMain == nullptr || path == nullptr) {
        return 0;
    }
    std::string_view text(path, strnlen(path, kPathCopy));
    if (const std::size_t slash = text.find_last_of("/\\"); slash != std::string_view::npos) {
        text.remove_prefix(slash + 1);
    }
    text = text.substr(0, text.find('.'));
    // The view is not terminated where it was cut, so the hash function needs this copy.
    const std::string name(text);
    return KRELL::Framework::gAudioMain->MakeHash(name.c_str());
}

}  // namespace audio
