// The movie player controller: turns a movie name into a file path or an in-memory movie, owns the
// single playback loop while a movie runs, lends the movie library the stream memory and preloads one
// movie into memory in the background.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"
#include "framework/movie/av_player.h"
#include "framework/movie/sm_player.h"

namespace KRELL::FMV {

struct SPlayMovieInfo {
    explicit SPlayMovieInfo(const char* name) : pParamMovieName(name) {}

    const char* pParamMovieName = nullptr;  // without extension
    const char* pAudioStreamName = nullptr;
    const char* pSubtitleName = nullptr;  // not used by the controller
    bool bCheckForLocalisedData = true;
    bool bStreamFromMem = false;
    const char* pRenderGroup = "FE";
    bool bLoopPlayMovie = false;
};

// Events of the playback callback.
enum : int { kMovieAttempted = 0, kMovieStarted = 1, kMovieRunning = 2 };
// What waitAsyncLoad reports.
enum : int { kPreloadFailed = 0, kPreloadLoading = 1, kPreloadDone = 2 };

inline constexpr std::uint32_t kSubtitleBlockBytes = 9216;
inline constexpr std::size_t kMaxMovieName = 30;

struct MovieData {
    char m_FileName[kMaxMovieName + 1] = {};
    int m_AsyncFileHandle = 0;
    void* m_Data = nullptr;
    std::uint32_t m_DataSize = 0;
    bool m_IsReadyLoad = false;
    bool m_IsLoadComplete = false;
    bool m_IsLoadFailed = false;  // the read failed: the slot stays taken and nothing is registered
};

class CMoviePlayerController : public Singleton<CMoviePlayerController> {
public:
    using PlaybackCallback = void (*)(int event, const char* fileName);

    CMoviePlayerController() = default;
    // The controller lives for the whole run; a preloaded movie goes with it.
    ~CMoviePlayerController() override;

    // Volume, the library's memory functions and the "nofmv" option.
    void Initialise();
    void Play(const SPlayMovieInfo& info, MOVRA::iAV_PLAYER_ExternalAudioSync* audioClock);
    void Stop();
    void Update();
    void RenderUpdate();
    [[nodiscard]] bool IsStarted() const { return m_pMoviePlayer != nullptr; }
    void Pause();
    void UnPause();
    [[nodiscard]] bool IsPaused() const;

    // The background preload of one movie into memory, registered as "<name>.mem" once it is read.
    void requestAsyncLoad(const char* name);
    [[nodiscard]] int waitAsyncLoad();

    void SetPlaybackAttemptedCallback(PlaybackCallback callback) { m_PlaybackAttemptedCallback = callback; }
    [[nodiscard]] bool IsDisabled() const { return m_Disable; }
    [[nodiscard]] const MovieData& Preload() const { return m_PreloadMovies; }
    // The buffer of kSubtitleBlockBytes that takes subtitle blocks too large for their reader's own copy;
    // null while none is offered.
    [[nodiscard]] std::uint8_t* SubtitleBuffer() const { return static_cast<std::uint8_t*>(m_pBigSubtitleBuffer); }

private:
    // Names the movie playing once on standard error when one of its frames did not decode.
    void NameUndecodedFrames() const;

    MOVRA::SMPlayer* m_pMoviePlayer = nullptr;
    bool m_Disable = false;
    std::uint32_t m_AudioVolume = 0;
    PlaybackCallback m_PlaybackAttemptedCallback = nullptr;
    void* m_pBigSubtitleBuffer = nullptr;
    MovieData m_PreloadMovies;
    // The paths of the movie playing: its player keeps them.
    char m_VideoPath[256] = {};
    char m_AudioPath[256] = {};
    char m_PlayingFile[256] = {};  // the file of the movie playing, as a damaged one is named
    char m_PreloadPath[256] = {};
};

// The library's memory: blocks of the stream allocator; the name and the other arguments are ignored.
[[nodiscard]] void* AllocMem(const char* name, std::uint32_t size, int flag1, int flag2, int alignment, int kind);
void FreeMem(void* block, MOVRA::MOVRA_SYSTEM* system);

}  // namespace KRELL::FMV

// 1 once the background movie ("BG_loop" or "BG") has been asked for; the home menu reads it.
extern int g_currentMovieName;
