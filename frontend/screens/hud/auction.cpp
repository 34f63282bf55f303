/*
 * Draws the open auction and turns remote gestures into bids, polling the shared record
 * cFeAuction::smAuctionData each frame. Start moves the record from EAS_Start to EAS_Normal; after
 * that, Update compares it with the cached mCurrentBid and meAuctionState and calls UpdateStrings
 * when either differs. A new bid is shown in two steps: UpdateStrings starts the next-bid panel's
 * move script, and kMsgBidMoveDone later makes SetCurrentBidInfo write the new current bid.
 * mWaitingToSetBidInfo links the two steps, and without it SetCurrentBidInfo does nothing. The
 * turn-based screen reuses Start, the timer sounds, Finish and Uninitialize.
 */
#include "frontend/screens/hud/auction.h"

#include <cmath>

#include "audio/game/auction_sounds.h"
#include "audio/game/audio_interface.h"
#include "foundation/core/service.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/hud/end_game_support.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/hud/mr_vant_speech_client.h"
#include "frontend/screens/hud/prop_info.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "input/motion/motion.h"

namespace {

void ShowingNonInGameScreen(const bool showing) {
    if (iBoardSceneServices* board = Service<iBoardSceneServices>::Get()) {
        board->ShowingNonInGameScreen(showing);
    }
}

// The presenter speaks the auction's lines.
void Say(const BrimboAudio::AudioHash& line) {
    Vant::cMrVantSpeechClient* presenter = Service<Vant::cMrVantSpeechClient>::Get();
    // Without a registered presenter the line is still requested, with a null second argument;
    // only the waiting flag is skipped.
    if (presenter != nullptr) {
        presenter->mWaitingForSpeechStream = true;
    }
    gAudioInterface.PlaySpeech(&line, presenter);
}

}  // namespace

cFeAuctionScreen::cFeAuctionScreen(const ScreenConstructorData& data) : cFeMenuScreen(data) {}

void cFeAuctionScreen::BidToSimulator(const long player) {
    Vant::cVNSimulator* simulator = gVantor.GetSimulator();
    // The type test must come before the static_cast, which checks nothing itself. With no
    // simulator, or one of another type, the bid is dropped.
    if (simulator != nullptr && simulator->GetType() == Vant::cVNSimulator::eST_Classic) {
        static_cast<Vant::cVNCSimulator*>(simulator)->PlayerBidFromAuctionScreen(static_cast<std::int32_t>(player));
    }
}

std::uint32_t cFeAuctionScreen::Now() {
    // Three clock ticks make one millisecond: 30000 ticks give 10000, the value of kSlowTimerMs.
    return static_cast<std::uint32_t>(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks) / 3u;
}

void cFeAuctionScreen::Initialize() {
    cFeMenuScreen::Initialize();
    mCurrentBidInfo = {FindString(kCurrentName), FindObject(kCurrentTab), FindObject(kCurrentBG),
                       FindString(kCurrentValue)};
    mNextBidInfo.mpBidValue = FindString(kNextValue);
    mNextBidInfo.mpPlayerBG = FindObject(kNextBG);
    // If the panel is missing, both script pointers stay null. The code that plays them tests
    // mpPlayerBG first, so keep that test on any new use.
    if (mNextBidInfo.mpPlayerBG != nullptr) {
        mNextBidInfo.mpPlayerBGScriptInit = mNextBidInfo.mpPlayerBG->FindScript(FEHashUpper("Init"));
        mNextBidInfo.mpPlayerBGScriptMoveToCurrentBid = mNextBidInfo.mpPlayerBG->FindScript(kNextBGMoveScript);
    }
    mpPlayerNeutralBGImage = FindObject(kNeutralBG);
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        // The seats' objects have consecutive hashes, so seat 2's tab is 0xB9875754 + 2 =
        // 0xB9875756. Renaming one object in the package would break this sum.
        maPlayerBidImages[i].mpTab = FindObject(kFirstTab + static_cast<std::uint32_t>(i));
        maPlayerBidImages[i].mpBG = FindObject(kFirstBG + static_cast<std::uint32_t>(i));
    }
    // Start has to run before SetCurrentBidInfo, because it sets mWaitingToSetBidInfo; otherwise
    // that call would return without filling the panels.
    Start();
    SetCurrentBidInfo(true);
    UpdateStrings();
}

void cFeAuctionScreen::Start() {
    const cAuctionData& auction = cFeAuction::smAuctionData;
    mWaitingToSetBidInfo = false;
    mControlsMessageSet = false;
    mCurrentHighestBidder = -1;
    mCurrentBid = auction.mCurrentBid;
    // The state is cached before the record is moved to EAS_Normal below. After an EAS_Start the
    // first Update therefore sees a difference and runs UpdateStrings once more.
    meAuctionState = auction.meState;
    for (bool& bidding : mbIsBidding) {
        bidding = false;
    }
    gAudioInterface.PlaySFX(&Sounds::SFX::Auction::g_Crowd, false);
    mpCurrentTimerSFX = &Sounds::SFX::Auction::g_TimerSlow;
    gAudioInterface.PlaySFX(mpCurrentTimerSFX, false);
    mTimerStarted = Now();
    // Paired with the call passing false in Uninitialize.
    ShowingNonInGameScreen(true);
    cFePropInfo::Create();
    cFePropInfo::Show(auction.mPropertyIdx, 0, true);
    if (cFeAuction::smAuctionData.meState == EAS_Start) {
        cFeAuction::smAuctionData.meState = EAS_Normal;  // starts the rules' bid clock
    }
    mWaitingToSetBidInfo = true;
}

void cFeAuctionScreen::SwitchTimerSound(const BrimboAudio::AudioEventDefinition* sound) {
    // mpCurrentTimerSFX is the only note of which timer sound was started, so the old one must be
    // stopped before the pointer is overwritten.
    gAudioInterface.StopSFX(mpCurrentTimerSFX);
    mpCurrentTimerSFX = sound;
    gAudioInterface.PlaySFX(mpCurrentTimerSFX, false);
}

void cFeAuctionScreen::UpdateTimerSound() {
    if (cFeAuction::smAuctionData.meState != EAS_Normal) {
        return;
    }
    // The sound's address doubles as the timer's state. Slow changes to medium at 10000 ms, fast
    // changes at once because the record is back in EAS_Normal, and medium matches neither test,
    // so it keeps playing without being restarted each frame.
    const bool slowRunOut =
        Now() - mTimerStarted >= kSlowTimerMs && mpCurrentTimerSFX == &Sounds::SFX::Auction::g_TimerSlow;
    if (slowRunOut || mpCurrentTimerSFX == &Sounds::SFX::Auction::g_TimerFast) {
        SwitchTimerSound(&Sounds::SFX::Auction::g_TimerMedium);
    }
}

void cFeAuctionScreen::Update() {
    UpdateTimerSound();
    // mControlsMessageSet limits this to one time per Start, on the first frame that finds the
    // property panel created.
    if (cFePropInfo::Created() && !mControlsMessageSet) {
        cFePropInfo::EnableExtraMessage();
        cFePropInfo::SetExtraMessageLabel("AuctionControls");
        mControlsMessageSet = true;
    }
    const cAuctionData& auction = cFeAuction::smAuctionData;
    if (auction.mCurrentBid != mCurrentBid || auction.meState != meAuctionState) {
        mCurrentBid = auction.mCurrentBid;
        meAuctionState = auction.meState;
        UpdateStrings();
    }
    for (std::int32_t player = 0; player < kPlayers; ++player) {
        // mbIsBidding latches a sent bid until the gesture ends, so one long push bids once and
        // the player must relax before bidding again. The highest bidder's push is neither sent
        // nor latched; if that player is outbid while still pushing, the bid goes out on a later
        // pass.
        if (!IsBidding(player)) {
            mbIsBidding[player] = false;
        } else if (!mbIsBidding[player] && player != cFeAuction::smAuctionData.mHighestBidPlayer) {
            sm_pSendBid(player);
            mbIsBidding[player] = true;
        }
    }
}

bool cFeAuctionScreen::IsBidding(const long player) const {
    Vant::cVNGameState* state = Hud::GameState();
    if (state == nullptr || player < 0 || player >= kPlayers ||
        static_cast<std::uint32_t>(player) >= state->GetNumPlayers()) {
        return false;  // a seat this game does not have
    }
    const Vant::cVNPlayerState* seat = state->GetPlayer(static_cast<std::uint32_t>(player));
    if (seat == nullptr || seat->GetPlayerType() != Vant::ePT_Human) {
        return false;
    }
    const std::int32_t controller = InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(player));
    if (controller < 0 || controller >= 4) {
        return false;  // no remote, no history
    }
    const cVector* history = Wii::gMotion.mData[controller].remoteHistory;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Summing the samples evens out single jolts. The order of the samples does not matter to the
    // result.
    for (std::int32_t i = 0; i < kGestureSamples; ++i) {
        x += history[i].x;
        y += history[i].y;
        z += history[i].z;
    }
    const float length = std::sqrt(x * x + y * y + z * z);
    // Dividing by the length leaves the share of the pull that points along -z, whatever its
    // strength. A sum of (0, -6, -8) has length 10 and gives 0.8, which is above kBidPull and
    // bids; (0, -8, -6) gives 0.6 and does not. The minimum length also keeps a zero sum from
    // being divided by.
    const float pull = length > kMinimumPull ? -z / length : 0.0f;
    return (pull > 0.0f ? pull : 0.0f) > kBidPull;
}

void cFeAuctionScreen::UpdateStrings() {
    const cAuctionData& auction = cFeAuction::smAuctionData;
    mCurrentHighestBidder = auction.mHighestBidPlayer;
    switch (auction.meState) {
        case EAS_Normal:
            // Without a bidder there is nothing to move. Otherwise the next-bid panel takes the
            // bidder's background and slides, while the current-bid panel keeps its old contents
            // until kMsgBidMoveDone arrives.
            if (mCurrentHighestBidder >= 0 && mCurrentHighestBidder < kPlayers) {
                Hud::CopyImageHandle(mNextBidInfo.mpPlayerBG, maPlayerBidImages[mCurrentHighestBidder].mpBG);
                if (mNextBidInfo.mpPlayerBG != nullptr) {
                    mNextBidInfo.mpPlayerBG->SetScript(mNextBidInfo.mpPlayerBGScriptMoveToCurrentBid, false);
                }
                gAudioInterface.PlaySFX(&Sounds::SFX::Auction::g_BidMoveStart, false);
                mWaitingToSetBidInfo = true;
            }
            break;
        case EAS_GoingOnce:
            Say(Sounds::Voice::Classic::Auction::GoingOnce);
            gAudioInterface.PlaySFX(&Sounds::SFX::Auction::g_GoingOnce, false);
            // If a new bid returns the record to EAS_Normal, UpdateTimerSound recognises this fast
            // sound and goes back to medium.
            SwitchTimerSound(&Sounds::SFX::Auction::g_TimerFast);
            break;
        case EAS_GoingTwice:
            Say(Sounds::Voice::Classic::Auction::GoingTwice);
            gAudioInterface.PlaySFX(&Sounds::SFX::Auction::g_GoingTwice, false);
            break;
        case EAS_Gone:
            // A lot nobody bid on closes without the sold line, but still goes through Finish.
            if (mCurrentHighestBidder >= 0) {
                if (Vant::cMrVantSpeechClient* presenter = Service<Vant::cMrVantSpeechClient>::Get()) {
                    presenter->mPlayedSound = false;
                }
                Say(Sounds::Voice::Classic::Auction::Sold);
            }
            Finish();
            break;
        default:
            break;
    }
}

void cFeAuctionScreen::Finish() {
    gAudioInterface.StopSFX(mpCurrentTimerSFX);
    // The cached state is still EAS_Gone when Update gets here, so the next Update sees a change
    // and calls UpdateStrings again. EAS_Finished falls into the default case there, so the
    // closing steps do not repeat.
    cFeAuction::smAuctionData.meState = EAS_Finished;
    cFePropInfo::Hide();
}

void cFeAuctionScreen::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                           FEPackage* package) {
    // The panel has reached the current-bid position, so the figures can change now without a
    // visible jump.
    if (msg == kMsgBidMoveDone) {
        SetCurrentBidInfo(true);
        gAudioInterface.PlaySFX(&Sounds::SFX::Auction::g_BidMoveEnd, false);
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeAuctionScreen::SetCurrentBidInfo(const bool resetNextBid) {
    // Lets one call through for each time the flag is set; a call with no bid pending leaves the
    // panels as they are.
    if (!mWaitingToSetBidInfo) {
        return;
    }
    const cAuctionData& auction = cFeAuction::smAuctionData;
    // The record is read again here, not remembered from the start of the move, so a bid that
    // arrived during the animation is shown with its own bidder and amount.
    mCurrentHighestBidder = auction.mHighestBidPlayer;
    if (resetNextBid) {
        Hud::SetMoneyText(mNextBidInfo.mpBidValue, auction.mNextBid, 32);
    }
    Vant::cVNGameState* state = Hud::GameState();
    const std::int32_t bidder = mCurrentHighestBidder;
    // With no bidder yet, the current-bid fields stay untouched, yet the flag below is still
    // cleared.
    if (bidder >= 0 && bidder < kPlayers) {
        Hud::SetMoneyText(mCurrentBidInfo.mpBidValue, auction.mCurrentBid, 32);
        const Vant::cVNPlayerState* seat =
            state != nullptr && static_cast<std::uint32_t>(bidder) < state->GetNumPlayers()
                ? state->GetPlayer(static_cast<std::uint32_t>(bidder))
                : nullptr;
        // A missing seat only leaves the name unchanged; the amount and the pictures are set
        // regardless.
        if (seat != nullptr) {
            SetObjectString(mCurrentBidInfo.mpPlayerName, seat->GetName());
        }
        Hud::CopyImageHandle(mCurrentBidInfo.mpPlayerTab, maPlayerBidImages[bidder].mpTab);
        Hud::CopyImageHandle(mCurrentBidInfo.mpPlayerBG, maPlayerBidImages[bidder].mpBG);
        // The bidder's picture has been copied to the current-bid panel, so the moving panel can
        // return to its initial script and the neutral background.
        if (resetNextBid && mNextBidInfo.mpPlayerBG != nullptr) {
            mNextBidInfo.mpPlayerBG->SetScript(mNextBidInfo.mpPlayerBGScriptInit, false);
            Hud::CopyImageHandle(mNextBidInfo.mpPlayerBG, mpPlayerNeutralBGImage);
        }
    }
    mWaitingToSetBidInfo = false;
}

void cFeAuctionScreen::StopSounds() {
    gAudioInterface.StopSFX(&Sounds::SFX::Auction::g_Crowd);
    gAudioInterface.StopSFX(mpCurrentTimerSFX);
    // Cleared so that the pointer no longer names a sound that has been stopped.
    mpCurrentTimerSFX = nullptr;
}

void cFeAuctionScreen::Uninitialize() {
    cFePropInfo::Destroy();
    StopSounds();
    ShowingNonInGameScreen(false);
}

cFeMenuScreen* CreateAuctionScreen(const ScreenConstructorData& data) {
    return new cFeAuctionScreen(data);
}

namespace {

struct RegisterAuction {
    // Runs while static objects are constructed, in an order that C++ leaves open between source
    // files, so nothing here may rely on another file's statics.
    RegisterAuction() {
        Hud::RegisterScreen(cFeAuctionScreen::kPackage, &CreateAuctionScreen);
    }
};
const RegisterAuction gRegisterAuction;

}  // namespace
