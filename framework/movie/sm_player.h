// The movie playback loop: runs one movie on the main thread inside the render pass. It creates the
// library's player for a playback configuration, keeps the video driver, draws the current frame in
// every pass, decodes the next and paces playback by waiting until it is due. While a movie runs the
// render period is two display refreshes, the display-rate cap is removed, three heavy render modules
// and anti-aliasing are off; all of it comes back when the movie ends.
#pragma once
#include <cstdint>

#include "foundation/core/start_up_object.h"
#include "foundation/maths/vector.h"
#include "framework/modules/module_names.h"
#include "framework/movie/av_player.h"
#include "framework/movie/movie_system.h"
#include "framework/movie/subtitles.h"
#include "framework/movie/video_driver.h"

namespace MOVRA {

struct SPlayBackConfig {
    struct MemoryBlock {
        const void* buffer = nullptr;
        int size = 0;
    };
    LOAD_ENUM loadMode = STREAM;
    const char* videoFile = nullptr;  // STREAM
    MemoryBlock Memory;               // FROM_MEM
    const char* audioFile = nullptr;
    VD_TEXTURE_FORMAT texformat = VD_ARGB_8888;
    const char* subtitleFile = nullptr;
    bool subtitlestatus = false;
    const char* pRenderGroup = "FE";
    iAV_PLAYER_ExternalAudioSync* pExternalAudioSync = nullptr;
    bool isLoop = false;
};

inline constexpr int kMovieVideoStreamBuffer = 0x100000;
inline constexpr int kMovieAudioStreamBuffer = 204800;
inline constexpr std::int32_t kMovieVideoLatencyMs = 33;  // 16.666667 x 2.0, truncated
inline constexpr std::int32_t kRestoredAntiAlias = 4;
// The render modules a movie switches off while it plays.
inline constexpr const char* kMovieDisabledModules[3] = {ModuleNames::kEffects, ModuleNames::kModelInstances,
                                                         ModuleNames::kModelSkins};

// Set by the player when a looping movie restarts; the front-end screens read it.
extern int g_IsRestartMovie;
// Set by the front end once the first two boot movies are over; until then a 4:3 picture is letterboxed.
extern bool g_ifPassTheFirstTwoMovie;

// The library's memory functions over the stream allocator (name and the other arguments ignored).
[[nodiscard]] void* MoviePlayer_AllocMemFunc(const char* name, std::uint32_t size, int, int, int, int);
void MoviePlayer_FreeMemFunc(void* block, MOVRA_SYSTEM* system);

class SMPlayer {
public:
    SMPlayer() = default;
    ~SMPlayer() = default;
    SMPlayer(const SMPlayer&) = delete;
    SMPlayer& operator=(const SMPlayer&) = delete;

    void Play(const SPlayBackConfig& config);
    void Stop();
    // Once per render pass while a movie is started: 0 once the movie has ended.
    int Process();
    // Every render pass: the movie's quad over the active render region.
    void RenderUpdate();
    void Render(const cVector& c0, const cVector& c1, const cVector& c2, const cVector& c3);
    void Pause();
    void UnPause();
    [[nodiscard]] bool IsPaused() const;
    [[nodiscard]] bool IsMoviePlaying() const { return mIsMoviePlaying; }
    [[nodiscard]] const AV_PLAYER* Player() const { return mAVPlayer; }
    [[nodiscard]] const SHADERCORESUBTITLE& Subtitles() const { return mVDs; }

    static VIDEO_DRIVER* mVD;                 // shared by all movies
    static const AV_SUBTITLE* sLastSubtitle;  // the last entry handed to the subtitle state

private:
    void Ending();

    AV_PLAYER* mAVPlayer = nullptr;
    FRAME* mCurFrame = nullptr;
    SHADERCORESUBTITLE mVDs;
    bool reDraw = false;
    bool mIsMoviePlaying = false;
    bool mOldMaxDisplayRateEnable = false;
    int mOldMaxDisplayRate = 0;
    bool mSavedDisplayRate = false;  // this movie's start saved the cap (and switched the modules off)
    bool mIsLoop = false;
};

extern StartUpObject<SMPlayer> gSMPlayerStartUp;  // built by the program's start-up
extern SMPlayer& gSMPlayer;

}  // namespace MOVRA
