/*
 * Runs one movie at a time on the shared player gSMPlayer, from disc or from a block in memory,
 * and can preload a movie in the background. Play sets up the allocator, the subtitle block and
 * the player, and Stop undoes them; m_pMoviePlayer being set marks that there is something to
 * undo. Update has to be called regularly, as it notices that a movie is over and stops it, while
 * RenderUpdate drives the player's processing. A preload is started by requestAsyncLoad and
 * finished by repeated waitAsyncLoad calls, which check the block and register it under the name
 * Play looks up.
 */
#include "framework/movie/movie_player_controller.h"

#include <cstdio>
#include <cstring>

#include "assets/file/file_operations.h"
#include "assets/stream/sov_allocator.h"
#include "assets/stream/sov_file.h"
#include "foundation/memory/named_new.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/thread.h"
#include "framework/commandline/command_line.h"
#include "framework/movie/movie_data_manager.h"
#include "framework/movie/movie_header.h"
#include "framework/text/locale.h"
#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"

// A flag rather than a name: Play sets it to 1 for a background movie, even when another movie is
// already on and the new one does not start.
int g_currentMovieName = 0;

namespace KRELL::FMV {

namespace {

constexpr int kFileExistsPriority = 100;

const char* LanguageCode() {
    Modules::Locale* locale = Modules::Locale::GetSingletonPtr();
    return locale != nullptr ? locale->Language().Get() : "EN-GB";
}

bool IsBackgroundMovie(const char* name) {
    return std::strcmp(name, "BG_loop") == 0 || std::strcmp(name, "BG") == 0;
}

// Every movie can be done without: a damaged one is named once a run, and the game goes on.
void NameDamagedMovie(const char* file, const char* problem) {
    // The file is the key, so a second problem with the same file prints nothing, and Update can
    // ask on every call.
    if (Host::FirstReportOf(file)) {
        OSReport("movie: %s %s; the game goes on without it\n", file, problem);
    }
}

// The byte at which a movie held in memory stops being whole chunks (its size when it is whole): a chunk
// that runs past the block, or a size word below a chunk's header, means a file cut short or damaged.
std::uint32_t WholeChunksUpTo(const std::uint8_t* block, std::uint32_t size) {
    std::uint32_t at = 0;
    // The subtraction cannot wrap, as the position never passes the size. Fewer than 8 bytes left
    // end the walk: chunks of 40 and 56 in a 100-byte block give 96, so a loose tail counts as
    // damage too.
    while (size - at >= MOVRA::kChunkHeaderBytes) {
        const std::uint32_t chunk = MOVRA::ReadChunkSize(block + at);
        // A size of 0 would keep the walk in place for ever. With 100 bytes, a first chunk of 40
        // and a second claiming 80, 80 is more than the 60 left and the answer is 40.
        if (chunk < MOVRA::kChunkHeaderBytes || chunk > size - at) {
            return at;
        }
        at += chunk;
    }
    return at;
}

}  // namespace

void* AllocMem(const char* name, std::uint32_t size, int flag1, int flag2, int alignment, int kind) {
    return MOVRA::MoviePlayer_AllocMemFunc(name, size, flag1, flag2, alignment, kind);
}

void FreeMem(void* block, MOVRA::MOVRA_SYSTEM* system) {
    MOVRA::MoviePlayer_FreeMemFunc(block, system);
}

CMoviePlayerController::~CMoviePlayerController() {
    // Stopped first, because the movie may be playing from the block freed below.
    Stop();
    // A read still in flight keeps its memory: the device may be writing into it.
    if (m_PreloadMovies.m_IsLoadComplete) {
        // The record goes before the block, so this table cannot hand out freed memory.
        if (FMVDataManager* manager = FMVDataManager::GetSingletonPtr()) {
            manager->RemoveAsset(m_PreloadMovies.m_Data);
        }
        delete[] static_cast<std::uint8_t*>(m_PreloadMovies.m_Data);
    }
}

void CMoviePlayerController::Initialise() {
    m_AudioVolume = 127;
    MOVRA::movra_sys.AllocMemFunc = AllocMem;
    MOVRA::movra_sys.FreeMemFunc = FreeMem;
    // With the option set, Play still reports the attempt but starts nothing, and requestAsyncLoad
    // reads nothing.
    m_Disable = Framework::CommandLine::FindOption("nofmv");
}

void CMoviePlayerController::Play(const SPlayMovieInfo& info, MOVRA::iAV_PLAYER_ExternalAudioSync* audioClock) {
    const char* name = info.pParamMovieName;
    char fileName[200];
    std::snprintf(fileName, sizeof fileName, info.bStreamFromMem ? "%s.mem" : "%s.vp6", name != nullptr ? name : "");
    if (m_PlaybackAttemptedCallback != nullptr) {
        m_PlaybackAttemptedCallback(kMovieAttempted, fileName);
    }
    if (m_Disable || name == nullptr) {
        return;
    }
    if (IsBackgroundMovie(name)) {
        g_currentMovieName = 1;
    }
    if (m_pMoviePlayer != nullptr) {
        return;  // a second movie never interrupts the first
    }
    gSovAllocator.Activate(false);
    m_pBigSubtitleBuffer = gSovAllocator.Alloc(kSubtitleBlockBytes);
    m_pMoviePlayer = &MOVRA::gSMPlayer;

    MOVRA::SPlayBackConfig config;
    config.isLoop = info.bLoopPlayMovie;
    bool haveVideo = false;
    if (info.bStreamFromMem) {
        config.loadMode = MOVRA::FROM_MEM;
        const FMVDataManager* manager = FMVDataManager::GetSingletonPtr();
        // The extension is part of the prefix, so "BG.mem" does not match a record named
        // "BG_loop.mem".
        const FMVAsset* asset = manager != nullptr ? manager->FindByPrefix(fileName) : nullptr;
        if (asset != nullptr) {
            config.Memory = {asset->m_pAsset, static_cast<int>(asset->m_AssetSize)};
            haveVideo = true;
        }
        // This name is for reports: a preloaded movie goes by its disc path, the same key the
        // preload reports under, so that its damage is not named twice.
        const bool preloaded = std::strcmp(m_PreloadMovies.m_FileName, name) == 0 && m_PreloadPath[0] != '\0';
        std::snprintf(m_PlayingFile, sizeof m_PlayingFile, "%s", preloaded ? m_PreloadPath : fileName);
    } else {
        config.loadMode = MOVRA::STREAM;
        std::snprintf(m_VideoPath, sizeof m_VideoPath, "%s/%s/%s", "Movies",
                      info.bCheckForLocalisedData ? LanguageCode() : "Neutral", fileName);
        config.videoFile = m_VideoPath;
        std::snprintf(m_PlayingFile, sizeof m_PlayingFile, "%s", m_VideoPath);
        haveVideo = true;
    }
    if (info.pAudioStreamName != nullptr && info.pAudioStreamName[0] != '\0') {
        bool localised = false;
        if (info.bCheckForLocalisedData) {
            std::snprintf(m_AudioPath, sizeof m_AudioPath, "%s/%s/%s/%s", "Movies", "Audio", LanguageCode(),
                          info.pAudioStreamName);
            // Sound falls back to the Neutral directory when the language has no file of its own;
            // the video path above is used without such a test.
            localised = FILESYS_existssync(m_AudioPath, kFileExistsPriority);
        }
        if (!localised) {
            std::snprintf(m_AudioPath, sizeof m_AudioPath, "%s/%s/%s/%s", "Movies", "Audio", "Neutral",
                          info.pAudioStreamName);
        }
        config.audioFile = m_AudioPath;
    }
    config.texformat = MOVRA::VD_ARGB_8888;
    config.pRenderGroup = info.pRenderGroup;
    config.pExternalAudioSync = audioClock;
    if (!haveVideo) {
        return;  // nothing starts; the next Update finds the player not playing and stops it
    }
    m_pMoviePlayer->Play(config);
    if (m_pMoviePlayer->IsMoviePlaying()) {
        if (m_PlaybackAttemptedCallback != nullptr) {
            m_PlaybackAttemptedCallback(kMovieStarted, fileName);
        }
    } else {
        NameDamagedMovie(m_PlayingFile, "does not play (missing, or no first frame to show)");
        Stop();
    }
}

void CMoviePlayerController::NameUndecodedFrames() const {
    const MOVRA::AV_PLAYER* player = m_pMoviePlayer != nullptr ? m_pMoviePlayer->Player() : nullptr;
    // Each link may be null, for instance before a codec is chosen, and the frame is then -1,
    // nothing to report.
    const MOVRA::DECODER* decoder = player != nullptr ? player->Decoder() : nullptr;
    const MOVRA::CODEC* codec = decoder != nullptr ? decoder->Codec() : nullptr;
    const std::int64_t frame = codec != nullptr ? codec->FirstUndecodedFrame() : -1;
    if (frame >= 0) {
        char problem[96];
        std::snprintf(problem, sizeof problem, "is damaged: frame %lld does not decode and the picture before it stays",
                      static_cast<long long>(frame));
        NameDamagedMovie(m_PlayingFile, problem);
    }
}

void CMoviePlayerController::Stop() {
    if (m_pMoviePlayer == nullptr) {
        return;
    }
    // Asked while m_pMoviePlayer is still set, since the frame number is reached through it.
    NameUndecodedFrames();
    m_pMoviePlayer->Stop();
    m_pMoviePlayer = nullptr;
    // In the reverse order of Play: the block goes back before its allocator is deactivated.
    gSovAllocator.DeAlloc(m_pBigSubtitleBuffer);
    m_pBigSubtitleBuffer = nullptr;
    gSovAllocator.DeActivate();
}

void CMoviePlayerController::Update() {
    if (m_pMoviePlayer == nullptr) {
        return;
    }
    NameUndecodedFrames();
    if (!m_pMoviePlayer->IsMoviePlaying()) {
        Stop();
    } else if (m_PlaybackAttemptedCallback != nullptr) {
        m_PlaybackAttemptedCallback(kMovieRunning, nullptr);
    }
}

void CMoviePlayerController::RenderUpdate() {
    if (m_pMoviePlayer != nullptr && m_pMoviePlayer->IsMoviePlaying()) {
        (void)m_pMoviePlayer->Process();
    }
    // Runs with no movie on too, hence the call on gSMPlayer itself and not through the pointer.
    MOVRA::gSMPlayer.RenderUpdate();
}

void CMoviePlayerController::Pause() {
    if (m_pMoviePlayer != nullptr) {
        m_pMoviePlayer->Pause();
    }
}

void CMoviePlayerController::UnPause() {
    if (m_pMoviePlayer != nullptr) {
        m_pMoviePlayer->UnPause();
    }
}

bool CMoviePlayerController::IsPaused() const {
    return m_pMoviePlayer != nullptr && m_pMoviePlayer->IsPaused();
}

void CMoviePlayerController::requestAsyncLoad(const char* name) {
    MovieData& slot = m_PreloadMovies;
    // Without movies nothing would play it; its read would only share the disc's one pending operation
    // with the streams, which then read another read's result as their own.
    if (slot.m_IsReadyLoad || name == nullptr || m_Disable) {
        return;
    }
    std::snprintf(slot.m_FileName, sizeof slot.m_FileName, "%s", name);
    // Set before the open, so that a failure below makes waitAsyncLoad answer kPreloadFailed and
    // not kPreloadDone. Neither function clears it, so a later request is ignored, even after a
    // failure.
    slot.m_IsReadyLoad = true;
    std::snprintf(m_PreloadPath, sizeof m_PreloadPath, "%s/%s/%s.vp6", "Movies", LanguageCode(), slot.m_FileName);
    slot.m_AsyncFileHandle = SOV_SYNC_open(m_PreloadPath);
    if (slot.m_AsyncFileHandle == 0) {
        slot.m_IsLoadFailed = true;  // no read was started
        NameDamagedMovie(m_PreloadPath, "does not open");
        return;
    }
    const int size = SOV_SYNC_getsize(slot.m_AsyncFileHandle);
    // A named block: the game executable takes named blocks from the game heap.
    std::uint8_t* memory =
        size > 0 ? new ("CMoviePlayerController::waitAsyncLoad") std::uint8_t[static_cast<std::size_t>(size)] : nullptr;
    if (memory == nullptr) {
        (void)SOV_SYNC_close(slot.m_AsyncFileHandle);
        slot.m_AsyncFileHandle = 0;
        slot.m_IsLoadFailed = true;
        NameDamagedMovie(m_PreloadPath, size > 0 ? "does not fit in memory" : "is empty");
        return;
    }
    // The read may go on after this returns; the block must stay until waitAsyncLoad sees it end.
    SOV_read(slot.m_AsyncFileHandle, 0, memory, size);
    slot.m_Data = memory;
    slot.m_DataSize = static_cast<std::uint32_t>(size);
    // Registered with the data manager only once every byte is read (waitAsyncLoad).
}

int CMoviePlayerController::waitAsyncLoad() {
    MovieData& slot = m_PreloadMovies;
    // No request counts as done, which also keeps a caller from waiting when movies are disabled.
    if (!slot.m_IsReadyLoad || slot.m_IsLoadComplete) {
        return kPreloadDone;
    }
    if (slot.m_IsLoadFailed) {
        return kPreloadFailed;
    }
    const int status = SOV_getstatus();
    if (status == kFileOpPending) {
        THREAD_yield(0);
        SYNCTASK_run();
        return kPreloadLoading;
    }
    // The read is over: complete it, then close the file.
    const int bytesRead = SOV_getsize();
    (void)SOV_SYNC_close(slot.m_AsyncFileHandle);
    slot.m_AsyncFileHandle = 0;
    // A movie cut short or damaged in its chunks would be played from memory past what it holds, over and
    // over as it loops: it is refused, as a read that failed.
    const bool read = status == kFileOpDone && bytesRead == static_cast<int>(slot.m_DataSize);
    const std::uint32_t whole =
        read ? WholeChunksUpTo(static_cast<const std::uint8_t*>(slot.m_Data), slot.m_DataSize) : 0;
    // In a 1000-byte file whose last chunk starts at 900 and claims 200 bytes, the whole chunks
    // end at 900 and the movie is refused.
    if (!read || whole != slot.m_DataSize) {
        char problem[96];
        if (read) {
            std::snprintf(problem, sizeof problem, "is cut short or damaged: its chunks end at byte %u of %u", whole,
                          slot.m_DataSize);
        }
        NameDamagedMovie(m_PreloadPath, read ? problem : "could not be read");
        // The block was not registered yet, so freeing it is enough; the failed flag makes later
        // calls answer kPreloadFailed.
        delete[] static_cast<std::uint8_t*>(slot.m_Data);
        slot.m_Data = nullptr;
        slot.m_DataSize = 0;
        slot.m_IsLoadFailed = true;
        return kPreloadFailed;
    }
    slot.m_IsLoadComplete = true;
    if (FMVDataManager* manager = FMVDataManager::GetSingletonPtr()) {
        char memName[64];
        // The same pattern Play uses for a movie from memory. AddAsset keeps names under 32
        // characters, which leaves 27 for the movie's own name.
        std::snprintf(memName, sizeof memName, "%s.mem", slot.m_FileName);
        manager->AddAsset(slot.m_Data, slot.m_DataSize, memName);
    }
    return kPreloadDone;
}

}  // namespace KRELL::FMV
