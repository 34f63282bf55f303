/*
 * Plays the board's overhead shot as a small state machine with two drivers: the camera system
 * runs Init, Intro, Outro and Deinit, and the wipe reports its cover through OnFullCover. To fills
 * in a transition and hands it to the camera system; the waiting states then hold Intro and Outro
 * back until the screen is covered. The transition and gOverheadCamera share two flags: whether
 * the shot is current and whether a presenter move is still waiting.
 */
#include "game/scene/camera/overhead_camera.h"

#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/vantor_feng.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "render/framework/render_framework.h"

cOverheadCamera gOverheadCamera;

namespace {

// Displays above this get the wide shot: 16:9 is about 1.78 and takes "Diagonal", 4:3 is about
// 1.33 and takes "Diagonal43".
constexpr float kWideAspect = 1.5f;

// A wipe the front end cannot show would never report its cover: the screen counts as covered at once.
void PushWipe(TransitionCallBack* callback) {
    cFeTransition::mspTranisitionCallback = callback;
    if (VantorFEng::PushDialogPackage(cFeTransition::kPackage, false) == nullptr) {
        callback->OnFullCover();
    }
}

void MovePresenter(std::int32_t tile) {
    gVnGameSceneBoard.TeleportMrVant(tile, true);
}

const bool s_OverheadHooksInstalled = [] {
    gBoardCameraHooks.toOverhead = [](bool in, bool out, std::int32_t tile, bool push) {
        gOverheadCamera.To(in, out, tile, push);
    };
    gBoardCameraHooks.popOverhead = [] { gOverheadCamera.Pop(); };
    gBoardCameraHooks.resetOverhead = [] { gOverheadCamera.Reset(); };
    // The front end's shot replaced ours without the camera system playing an outro: the next overhead
    // change must cut in again, and no entry may still point at a transition that was never left.
    gBoardCameraHooks.leaveForFrontEnd = [] {
        gOverheadCamera.Left();
        gVNCameraSystem.Current().pIntroOutroCameraTransition = nullptr;
    };
    return true;
}();

}  // namespace

void cOverheadCamTransition::Init(CameraShotState&) {
    if (mTransitionIn) {
        // Set before the wipe is pushed because PushWipe may call OnFullCover at once; set
        // afterwards, it would overwrite INTRO and the shot would wait for a cover that has
        // already come.
        mState = TRANSITION_TO_INTRO;
        PushWipe(this);
    } else {
        mState = INTRO;
    }
}

void cOverheadCamTransition::OnFullCover() {
    gOverheadCamera.mRequestingMove = false;
    if (mMoveMrVant != -1) {
        MovePresenter(mMoveMrVant);
        // Cleared so that the cover on the way out does not move the presenter a second time.
        mMoveMrVant = -1;
    }
    if (mState == TRANSITION_TO_INTRO) {
        mState = INTRO;
    } else if (mState == TRANSITION_TO_OUTRO) {
        mState = OUTRO;
    }
}

bool cOverheadCamTransition::Intro(CameraShotState& state, float seconds) {
    if (mState != INTRO) {
        return false;
    }
    gVnGameSceneBoard.ActivateCounterPlanMarkers();
    (void)mCut.Intro(state, seconds);
    cPlayerCorners::EnableOverhead();
    return true;
}

bool cOverheadCamTransition::Outro(CameraShotState&, float) {
    switch (mState) {
        // Without a wipe the outro still takes two calls: the first goes from INTRO to OUTRO, the
        // second ends it.
        case INTRO:
            if (mTransitionOut) {
                mState = TRANSITION_TO_OUTRO;
                PushWipe(this);
            } else {
                mState = OUTRO;
            }
            return false;
        case OUTRO:
            cPlayerCorners::DisableOverhead();
            return true;
        default:
            return false;
    }
}

void cOverheadCamTransition::Deinit(CameraShotState&) {
    gVnGameSceneBoard.DeactivateCounterPlanMarkers();
    // Cleared before Pop, which then skips PopCamera: the camera system is already leaving this
    // transition.
    gOverheadCamera.mInOverHeadCam = false;
    if (mPushed) {
        gOverheadCamera.Pop();
    }
}

void cOverheadCamera::To(bool in, bool out, std::int32_t tile, bool push) {
    if (tile == gVnGameSceneBoard.GetMrVantTile()) {
        tile = -1;
    }
    if (!mInOverHeadCam) {
        if (tile != -1) {
            mRequestingMove = true;
        }
        cOverheadCamTransition& transition = Transition(mStackPos);
        const cRenderFrameWork* const frame = cRenderFrameWork::GetMe();
        transition.mCut.Set(frame != nullptr && frame->GetDisplayAspect() > kWideAspect ? "Diagonal" : "Diagonal43");
        transition.mTransitionIn = in;
        transition.mTransitionOut = out;
        transition.mMoveMrVant = tile;
        transition.mPushed = push;
        if (push) {
            (void)gVNCameraSystem.PushCamera(&transition);
        } else {
            gVNCameraSystem.ChangeCamera(&transition);
        }
        mInOverHeadCam = true;
    } else if (tile != -1 && !mRequestingMove) {
        // Reached only when no earlier move awaits its cover; while one does, a new tile is
        // dropped.
        MovePresenter(tile);
    }
}

void cOverheadCamera::Pop() {
    if (mInOverHeadCam) {
        mInOverHeadCam = false;
        cOverheadCamTransition& transition = Transition(mStackPos);
        if (transition.mPushed) {
            // Cleared before PopCamera, so that Deinit does not call Pop again for the same shot.
            transition.mPushed = false;
            gVNCameraSystem.PopCamera();
        }
    }
    if (mStackPos > 0) {
        --mStackPos;
    }
}

void cOverheadCamera::Reset() {
    mInOverHeadCam = false;
    mRequestingMove = false;
    mStackPos = 0;
}
