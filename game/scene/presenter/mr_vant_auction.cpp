// The presenter outside his walks: beside the podium during an auction, off the board on the payoff
// screen, and the speech lines whose streaming starts his cut-scenes.
#include <cstdio>

#include "audio/game/auction_sounds.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "foundation/maths/quat.h"
#include "game/scene/camera/camera_entities.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/game_scene_mr_vant.h"
#include "game/scene/presenter/mr_vant_board.h"
#include "render/framework/render_framework.h"

namespace Vant {

namespace {

const BrimboAudio::AudioEventDefinition& kGavel = Sounds::SFX::Auction::g_Sold;
// An aspect must be above 1.5 to count as wide: 16:9 (1.78) takes "GUICam", while 4:3 (1.33) and
// exactly 1.5 take "GUICam43".
constexpr float kPayoffWideAspect = 1.5f;

// The cast is made only when the plugin's type ID equals Plugin::mBaseID. A null hybrid, a missing
// plugin or one of another type gives null, so callers have a single case to check.
template <class Plugin>
Plugin* AuctionPluginOf(Hybrid* hybrid) {
    HybridPlugin* const plugin = hybrid != nullptr ? gHybridManager.GetpPlugin(hybrid, Plugin::kEnum) : nullptr;
    return plugin != nullptr && plugin->GetTypeID() == Plugin::mBaseID ? static_cast<Plugin*>(plugin) : nullptr;
}

PluginRender* PodiumRender() {
    return AuctionPluginOf<PluginRender>(gHybridManager.GetpHybridFromEntityName(cVNGameSceneMrVant::kPodiumName, 0));
}

}  // namespace

// The flag goes up before the request, so a streaming report that arrives during the call is not
// ignored. OnSpeechStreaming takes it down again.
void cVNGameSceneMrVant::PlaySpeech(const BrimboAudio::AudioHash* line) {
    mWaitingForSpeechStream = true;
    gAudioInterface.PlaySpeech(line, this);
}

void cVNGameSceneMrVant::Say_Auction_NewBid() {
    PlaySpeech(&Sounds::Voice::Classic::Auction::NewBid);
}
void cVNGameSceneMrVant::Say_Auction_GoingOnce() {
    PlaySpeech(&Sounds::Voice::Classic::Auction::GoingOnce);
}
void cVNGameSceneMrVant::Say_Auction_GoingTwice() {
    PlaySpeech(&Sounds::Voice::Classic::Auction::GoingTwice);
}
void cVNGameSceneMrVant::Say_Auction_AnyMore() {
    PlaySpeech(&Sounds::Voice::Classic::Auction::AnyMore);
}
void cVNGameSceneMrVant::Say_Auction_Gone(std::int32_t) {
    mPlayedSound = false;  // the gavel may strike again
    PlaySpeech(&Sounds::Voice::Classic::Auction::Sold);
}

// Finds the cut-scene for a spoken line: the index into mAudioHashes is the state number, and the
// first entry equal to the element's id wins. Reports earlier than kStreamStarted return with the
// flag still up, so a later one can do the work.
void cVNGameSceneMrVant::OnSpeechStreaming(Vorble2Element* element, long streamTime) {
    if (!mWaitingForSpeechStream || static_cast<float>(streamTime) < kStreamStarted) {
        return;
    }
    // A null element becomes id 0, which can match nothing because the loop skips zero hashes.
    const std::uint32_t id = element != nullptr ? element->m_Id : 0;
    for (std::int32_t state = 0; state < MR_VANT_STATE_SIZE; ++state) {
        const std::uint32_t hash = mAudioHashes[static_cast<std::size_t>(state)];
        if (hash != 0 && hash == id) {
            RequestNewState(static_cast<EMrVantState>(state), ANIM_REQUEST_OVERRIDE);
            UpdateAnimationState();
            AnimCut();
            break;
        }
    }
    // Lowered even when no state matched, so one line starts at most one cut-scene and its later
    // reports are ignored.
    mWaitingForSpeechStream = false;
}

// The idle request and the clearing of the path come before the camera lookup, so they hold even
// when the square has no camera. The turn, the shot and the podium all depend on that camera.
void cVNGameSceneMrVant::EnterAuctionMode() {
    RequestNewState(MR_VANT_AUCTION_IDLE, ANIM_REQUEST_OVERRIDE);
    cVNCustomCameraPath& path = GetCameraPath();
    path.Clear();
    path.mBlendTime = kAuctionCameraBlend;
    char name[32];
    std::snprintf(name, sizeof name, "%s", GetMrVantCameraName(mToken.mCurrentTile % 40));
    const cVNCameraPlugin* const camera =
        AuctionPluginOf<cVNCameraPlugin>(gHybridManager.GetpHybridFromEntityName(name, 0));
    if (camera == nullptr) {
        return;  // no shot to take: he stays as he stands
    }
    cMatrix turn;
    turn.BuildRotateY(kAuctionTurn);
    // The position is kept aside and put back after the product, so the turn changes his facing
    // and not his place.
    const cVector at = mTransform.wa;
    mTransform = mTransform * turn;
    mTransform.wa = at;
    mTarget = mTransform;
    WriteEntityMatrix(mTransform);

    path.AddCamera(name);
    const cMatrix& c = camera->m_OriginalPos;
    // The shot is offset along the camera's own axes. For an identity matrix at the origin the
    // point is (5.5, -3.6, -16).
    const cVector p = c.xa * 5.5f - c.ya * 3.6f - c.za * 16.0f + c.wa;
    cMatrix pitch;
    pitch.BuildRotateX(kAuctionCameraPitch);
    // Only the orientation of this product is used; the position was already worked out in p.
    const cMatrix r = pitch * c;
    cQuat orient;
    orient.FromMatrix(r);
    path.AddPoint(cVector(p.x, p.y, p.z, 1.0f), orient);
    gVNCameraSystem.ChangeCamera(&path);

    Hybrid* const podium = gHybridManager.GetpHybridFromEntityName(kPodiumName, 0);
    if (PluginRender* const render = PodiumRender(); podium != nullptr && render != nullptr) {
        cMatrix m = mTransform;
        // Measured from mTransform after the turn, so the podium follows the way he now faces. It
        // is placed before it is unhidden and does not show at its old spot.
        const cVector w = mTransform.xa * kPodiumAlongX - mTransform.za * kPodiumBehind + mTransform.wa;
        m.wa = cVector(w.x, w.y, w.z, 1.0f);
        podium->mPosition = m;
        render->SetHiddenFlag(false);
    }
}

// EnterAuctionMode leaves mCurrentTile alone, so it still names the square to go back to. The
// podium is hidden, not destroyed, and the next auction can find it by name.
void cVNGameSceneMrVant::LeaveAuctionMode() {
    MoveToTile(mToken.mCurrentTile);
    if (PluginRender* const render = PodiumRender()) {
        render->SetHiddenFlag(true);
    }
}

// Bid cut-scenes fall back to idle when they complete, which relies on their states being
// consecutive in the enum. The sale state strikes the gavel once.
void cVNGameSceneMrVant::UpdateAuctionState() {
    if (mState >= MR_VANT_CUTSCENE_S6_0335A_MRV_ALL && mState <= MR_VANT_CUTSCENE_S6_0342A_MRV_ALL) {
        if (IsAnimationComplete()) {
            RequestNewState(MR_VANT_AUCTION_IDLE, ANIM_REQUEST_COMPLETE_PREVIOUS);
        }
    } else if (mState == MR_VANT_CUTSCENE_S6_0347A_MRV_ALL && !mPlayedSound && mpAnimation != nullptr) {
        const std::int32_t sale = mpAnimation->GetAnimationIdFromName(AnimName(MR_VANT_CUTSCENE_S6_0347A_MRV_ALL));
        // Testing for at least kGavelFrame still strikes when that exact frame is skipped. The
        // animation check keeps a frame number of some other animation from setting it off.
        if (mpAnimation->GetCurrentFrame() >= kGavelFrame && mpAnimation->GetCurrentAnimation() == sale) {
            gAudioInterface.PlaySFX(&kGavel, false);
            mPlayedSound = true;
        }
    }
}

void cVNGameSceneMrVant::EnterPayoffMode() {
    Hybrid* const entity = GetEntity();
    if (entity != nullptr) {
        entity->SetOff(1);
    }
    RequestNewState(MR_VANT_REST, ANIM_REQUEST_OVERRIDE);
    UpdateAnimationState();
    AnimCut();
    if (entity != nullptr) {
        entity->mPosition.BuildIdentity();
    }
    const cRenderFrameWork* const frame = cRenderFrameWork::GetMe();
    const bool wide = frame != nullptr && frame->GetDisplayAspect() > kPayoffWideAspect;
    gVNCameraSystem.ChangeCamera(wide ? "GUICam" : "GUICam43");
}

}  // namespace Vant

namespace {

// Exists for its initialiser, which installs the streaming hook during static initialisation. The
// lambda captures nothing and takes the presenter as an argument.
const bool s_SpeechStreamingInstalled = [] {
    Vant::cVNGameSceneMrVant::msStreaming = [](Vant::cVNGameSceneMrVant& presenter, Vorble2Element* element,
                                               long streamTime) { presenter.OnSpeechStreaming(element, streamTime); };
    return true;
}();

// The auction screen plays its lines with him as their client.
const bool s_SpeechClientInstalled = [] {
    (void)Service<Vant::cMrVantSpeechClient>::Install(&Vant::gVNGameSceneMrVant);
    return true;
}();

}  // namespace
