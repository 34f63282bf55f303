/*
 * Plays a piece's trip to jail, one step per call, until the update returns true. The piece rises
 * from its square, changes to the jail square at the top and drops; its landing starts the jail
 * model's clip, whose end finishes the sequence. State, speed and original height live in the
 * caller's GotoJainAnim, so nothing is kept here between calls. A missing piece or model ends it
 * early instead of leaving the caller waiting.
 */
#include "game/scene/presenter/goto_jail_anim.h"

#include "audio/game/audio_interface.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/animate/plugin_animate.h"
#include "game/rules/board/tile.h"
#include "game/rules/sound_pieces.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/tiles/game_scene_tile.h"

namespace Vant {

namespace {

Hybrid* JailModel(const GotoJainAnim& anim) {
    return anim.mHybridRefJail != 0 ? gHybridManager.GetpHybridFromEntityNameHash(anim.mHybridRefJail) : nullptr;
}

PluginAnimate* JailAnimation(Hybrid* jail) {
    HybridPlugin* const plugin = jail != nullptr ? gHybridManager.GetpPlugin(jail, PluginAnimate::kEnum) : nullptr;
    return plugin != nullptr && plugin->GetTypeID() == PluginAnimate::mBaseID ? static_cast<PluginAnimate*>(plugin)
                                                                              : nullptr;
}

cVNGameSceneTile* JailSquare(const cVNTile* dest) {
    if (dest == nullptr) {
        return nullptr;
    }
    // Prefers the scene tile linked to the rule tile and falls back on the board's lookup by
    // number.
    return dest->m_pSceneTile != nullptr ? SceneTileOf(dest->m_pSceneTile)
                                         : gVnGameSceneBoard.GetSceneTile(static_cast<std::int32_t>(dest->m_TileID));
}

void Land(GotoJainAnim& anim, const cVNGameSceneToken& token) {
    gAudioInterface.PlaySFX(Sounds::SFX::Pieces::PieceMove(static_cast<std::int32_t>(token.GetTokenIndex())), false);
    // Set before the model is looked up: without a jail clip, the next update finds nothing to
    // play and returns true.
    anim.mReady = GotoJainAnim::eGJA_State_PlayAnim;
    gAudioInterface.PlaySFX(&Sounds::SFX::Jail::g_JailDown, false);
    Hybrid* const jail = JailModel(anim);
    PluginAnimate* const animate = JailAnimation(jail);
    if (animate == nullptr) {
        return;
    }
    jail->mPosition.BuildIdentity();
    (void)animate->StartAnimationById(animate->GetAnimationIdFromName(kJailAnimation), true, false);
    for (int i = 0; i < kJailSettleSteps; ++i) {
        // Steps of zero length run the plug-in's update without advancing time.
        animate->SimUpdate(cTime(0));
    }
    anim.mIsOn = true;
}

}  // namespace

bool UpdateGotoJailAnim(GotoJainAnim& anim) {
    cVNGameSceneToken* const token = gVnGameSceneBoard.GetToken(anim.mToken);
    switch (anim.mReady) {
        case GotoJainAnim::eGJA_State_PlayerOff: {
            if (token == nullptr) {
                anim.mReady = GotoJainAnim::eGJA_State_Off;  // no piece to show: the rules go on
                return true;
            }
            const float y = token->GetYPos() + anim.mMoveSpeed;
            if (y > kJailLiftHeight) {
                gVNCameraSystem.ChangeCamera(kJailCamera);
                if (cVNGameSceneTile* const square = JailSquare(anim.mpDest)) {
                    token->AddToTile(square, true, true);
                }
                // The drop starts from rest, and the speed then grows by one step per call.
                anim.mMoveSpeed = 0.0f;
                anim.mReady = GotoJainAnim::eGJA_State_PlayerOn;
            }
            // Speed grows after the move, so from rest and with a step of s the piece is 0, s,
            // then 3s up.
            if (anim.mMoveSpeed < kJailRiseTopSpeed) {
                anim.mMoveSpeed += kJailSpeedStep;
            }
            token->SetYPos(y);
            return false;
        }
        case GotoJainAnim::eGJA_State_PlayerOn: {
            if (token == nullptr) {
                anim.mReady = GotoJainAnim::eGJA_State_Off;
                return true;
            }
            float y = token->GetYPos() - anim.mMoveSpeed;
            if (y < anim.mOrigYPos) {
                // Clamped so that a fast last step cannot sink the piece below its original
                // height.
                y = anim.mOrigYPos;
                Land(anim, *token);
            }
            if (anim.mMoveSpeed < kJailDropTopSpeed) {
                anim.mMoveSpeed += kJailSpeedStep;
            }
            token->SetYPos(y);
            return false;
        }
        case GotoJainAnim::eGJA_State_PlayAnim: {
            Hybrid* const jail = JailModel(anim);
            const PluginAnimate* const animate = JailAnimation(jail);
            if (animate == nullptr || animate->IsAnimationComplete()) {
                return true;
            }
            // The model is switched on here, once its clip is known to be running.
            if (jail->IsOff()) {
                jail->SetOff(0);
            }
            return false;
        }
        case GotoJainAnim::eGJA_State_Off:
        default:
            return true;
    }
}

}  // namespace Vant

namespace {

const bool s_GotoJailInstalled = [] {
    gBoardPresenterHooks.updateGotoJail = [](Vant::GotoJainAnim& anim) { return Vant::UpdateGotoJailAnim(anim); };
    return true;
}();

}  // namespace
