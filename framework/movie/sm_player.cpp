/*
 * Plays one movie at a time by driving an AV_PLAYER, which supplies frames, and a VIDEO_DRIVER,
 * which shows them. Play opens the movie, fetches its first frame and takes over the display
 * settings; each Process call then shows the current frame, fetches the next and waits until it is
 * due. RenderUpdate places the picture on the screen separately. Ending releases the players and
 * gives the settings back, whether reached through Stop or through Process after the last frame.
 * The video driver is static, so it can outlive a single movie.
 */
#include "framework/movie/sm_player.h"

#include <cmath>

#include "assets/stream/sov_allocator.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/thread.h"
#include "framework/clocks/dispatcher.h"
#include "framework/modules/module_manager.h"
#include "framework/movie/movie_render_services.h"
#include "framework/reset/reset_button.h"

namespace MOVRA {

int g_IsRestartMovie = 0;
bool g_ifPassTheFirstTwoMovie = false;
VIDEO_DRIVER* SMPlayer::mVD = nullptr;
const AV_SUBTITLE* SMPlayer::sLastSubtitle = nullptr;
constinit StartUpObject<SMPlayer> gSMPlayerStartUp{"MOVRA::gSMPlayer"};
constinit SMPlayer& gSMPlayer = gSMPlayerStartUp.Object();
namespace {
const StartUpFallback gSMPlayerOwnStartUp(gSMPlayerStartUp);
}  // namespace

namespace {

// An eighth of the height at top and bottom leaves three quarters, which gives a 16:9 picture on a
// 4:3 screen.
constexpr float kLetterboxBand = 0.125f;

// The render period in milliseconds, kept as whole milliseconds x 65536 plus the fraction x 65536.
void SetRenderPeriod(double milliseconds) {
    // For 33.5 ms, whole is 33, so the ticks are 33 x 65536 + 32768 = 2195456.
    const double whole = std::floor(milliseconds);
    const auto ticks =
        static_cast<std::int64_t>(whole) * 65536 + static_cast<std::int64_t>((milliseconds - whole) * 65536.0);
    KRELL::Clocks::Dispatcher::mSteps[KRELL::Clocks::Dispatcher::kRenderClock] =
        KRELL::Clocks::TimeStamp::FromTicks(ticks);
}

void SetMovieModulesDisabled(bool disabled) {
    for (const char* name : kMovieDisabledModules) {
        // A module that is not registered is skipped.
        if (iModule* module = cModuleManager::GetMe()->FindByName(name)) {
            module->SetDisabled(disabled);
        }
    }
}

}  // namespace

void* MoviePlayer_AllocMemFunc(const char*, std::uint32_t size, int, int, int, int) {
    return gSovAllocator.Alloc(size);
}

void MoviePlayer_FreeMemFunc(void* block, MOVRA_SYSTEM*) {
    gSovAllocator.DeAlloc(block);
}

void SMPlayer::Play(const SPlayBackConfig& config) {
    mIsMoviePlaying = false;
    mIsLoop = config.isLoop;
    // Cleared before anything can fail, so that Ending after a failed start does not restore
    // settings that were never saved.
    mSavedDisplayRate = false;
    // An empty path counts as no separate audio. The external audio clock is handed over only in
    // that case.
    const bool separateAudio = config.audioFile != nullptr && config.audioFile[0] != '\0';
    switch (config.loadMode) {
        case FROM_MEM:
            // With its sound: the title's looping movie carries its own tune, which starts over with it.
            mAVPlayer = MovraNew<AV_PLAYER>("MOVRA::Dynamic::AV_PLAYER", config.Memory.buffer, config.Memory.size,
                                            kMovieVideoStreamBuffer, nullptr, 0, 0, FROM_MEM, SOUND_ON);
            break;
        case STREAM:
            if (separateAudio) {
                mAVPlayer = MovraNew<AV_PLAYER>("MOVRA::Dynamic::AV_PLAYER", config.videoFile, kMovieVideoStreamBuffer,
                                                config.audioFile, kMovieAudioStreamBuffer, STREAM, SOUND_ON);
            } else {
                mAVPlayer = MovraNew<AV_PLAYER>("MOVRA::SMPlayer", config.videoFile, kMovieVideoStreamBuffer, STREAM,
                                                SOUND_ON, config.pExternalAudioSync);
            }
            break;
        case PRELOAD:
            break;  // not asked for by the controller
    }
    if (mAVPlayer == nullptr) {
        // mIsMoviePlaying is still false here, so the next Process call runs Ending and returns 0.
        return;
    }
    mCurFrame = mAVPlayer->GetFirstFrame(1, kMovieVideoLatencyMs);
    if (mCurFrame == nullptr) {
        return;  // the movie does not play
    }
    // Playback stays paused while the driver and the display settings are prepared.
    mAVPlayer->Pause();
    if (mVD == nullptr) {
        mVD = SHADERCORE_VD_create(mAVPlayer->Decoder(), mCurFrame, config.pRenderGroup, config.texformat);
    } else {
        // A driver kept by m_VideoMemoryLock is attached to the new decoder instead of being
        // created again.
        mVD->ConstructInplace(mAVPlayer->Decoder());
    }
    iMovieRenderServices* render = MovieRender();
    if (render != nullptr) {
        // Two refreshes per rendered frame: at 60 Hz this is 33.3 ms.
        SetRenderPeriod(1000.0 * (2.0 / static_cast<double>(render->RefreshRate())));
        mOldMaxDisplayRateEnable = render->MaxDisplayRateEnabled();
        mOldMaxDisplayRate = render->MaxDisplayRate();
        render->SetMaxDisplayRate(false, 1);
    }
    mSavedDisplayRate = true;
    SetMovieModulesDisabled(true);
    mAVPlayer->UnPause();
    if (render != nullptr) {
        render->SetAntiAlias(0);
    }
    mIsMoviePlaying = true;
}

void SMPlayer::Ending() {
    iMovieRenderServices* render = MovieRender();
    if (render != nullptr) {
        // The wait comes before the driver is deleted, since the GPU may still be reading its
        // picture.
        render->SceneWaitRender(true);
    }
    if (!movra_sys.m_VideoMemoryLock) {
        MovraDelete(mVD);
        mVD = nullptr;
    }
    MovraDelete(mAVPlayer);
    mAVPlayer = nullptr;
    mCurFrame = nullptr;
    // A start that failed saved nothing: nothing to give back.
    if (!mSavedDisplayRate) {
        return;
    }
    mSavedDisplayRate = false;
    if (render != nullptr) {
        render->SetMaxDisplayRate(mOldMaxDisplayRateEnable, mOldMaxDisplayRate);
        // The period follows from the restored rate: a rate of 1 at 60 Hz gives 16.7 ms.
        SetRenderPeriod(static_cast<double>(mOldMaxDisplayRate) * 1000.0 / static_cast<double>(render->RefreshRate()));
    }
    SetMovieModulesDisabled(false);
    if (render != nullptr) {
        render->SetAntiAlias(kRestoredAntiAlias);
    }
}

void SMPlayer::Stop() {
    mIsMoviePlaying = false;
    Ending();
}

// Returns 1 while the caller should keep calling and 0 once the movie has been released. The end
// takes two calls: the one that runs out of frames clears mIsMoviePlaying and still returns 1, and
// the next one runs Ending.
int SMPlayer::Process() {
    if (!mIsMoviePlaying || mAVPlayer == nullptr) {
        Ending();
        return 0;
    }
    if (reDraw) {
        if (mVD != nullptr) {
            mVD->ReDraw();
        }
    } else if (mCurFrame != nullptr) {
        const AV_SUBTITLE* subtitle = mAVPlayer->GetSubtitle();
        // Subtitles are compared by pointer, so the driver is told only when the current one
        // changes, including a change to null.
        if (subtitle != sLastSubtitle) {
            sLastSubtitle = subtitle;
            mVDs.SetCurrentSubtitle(subtitle);
        }
        if (mVD != nullptr) {
            mVD->Draw(mCurFrame);
        }
    }
    if (mAVPlayer->IsPaused()) {
        // While paused, later calls repeat the picture already drawn instead of drawing the frame
        // again.
        reDraw = true;
        return 1;
    }
    // Reached when a looping movie gave no frame after its restart; the next call then ends it.
    if (mCurFrame == nullptr) {
        reDraw = true;
        mIsMoviePlaying = false;
        return 1;
    }
    if (mVD != nullptr) {
        mVD->CompleteDraw();
    }
    mCurFrame = mAVPlayer->GetFrame(mAVPlayer->GoalFrame());
    if (mCurFrame == nullptr) {
        mIsMoviePlaying = false;
        if (mIsLoop) {
            g_IsRestartMovie = 1;
            mIsMoviePlaying = true;
            mAVPlayer->restart();
            if (mVD != nullptr) {
                // The driver is attached to the decoder again after the restart, before the first
                // frame of the new round is fetched.
                mVD->ConstructInplace(mAVPlayer->Decoder());
            }
            mCurFrame = mAVPlayer->GetFrame(0.0f);
        }
    }
    // This wait blocks the caller until the next frame is due, so synchronous tasks and the reset
    // button are served inside it. A pause also ends it, otherwise the loop could hold up the
    // paused path above.
    while (!mAVPlayer->IsTimeForDecode() && !mAVPlayer->IsPaused()) {
        SYNCTASK_run();
        NGCResetButton::CheckResetStatus();
        THREAD_yield(1);
    }
    reDraw = false;
    return 1;
}

void SMPlayer::RenderUpdate() {
    int width = 0;
    int height = 0;
    iMovieRenderServices* render = MovieRender();
    if (render == nullptr || !render->ActiveRegionVirtualSize(width, height)) {
        return;
    }
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    float y0 = 0.0f;
    float y1 = h;
    // On a screen that is not wide, a virtual height of 448 puts the picture between y0 = 56 and
    // y1 = 392. Once g_ifPassTheFirstTwoMovie is set, the full height is used.
    if (!render->IsWideScreen() && !g_ifPassTheFirstTwoMovie) {
        y0 = kLetterboxBand * h;
        y1 = (1.0f - kLetterboxBand) * h;
    }
    Render(cVector(0.0f, y1, 0.0f, 0.0f), cVector(0.0f, y0, 0.0f, 0.0f), cVector(w, y0, 0.0f, 0.0f),
           cVector(w, y1, 0.0f, 0.0f));
}

void SMPlayer::Render(const cVector& c0, const cVector& c1, const cVector& c2, const cVector& c3) {
    if (mVD != nullptr) {
        mVD->Render(c0, c1, c2, c3);
    }
}

void SMPlayer::Pause() {
    if (mAVPlayer != nullptr) {
        mAVPlayer->Pause();
    }
}

void SMPlayer::UnPause() {
    if (mAVPlayer != nullptr) {
        mAVPlayer->UnPause();
    }
}

bool SMPlayer::IsPaused() const {
    return mAVPlayer != nullptr && mAVPlayer->IsPaused();
}

}  // namespace MOVRA
