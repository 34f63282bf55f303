// The engine program on the demo disc, headless, presents a Classic game of four computer seats from a seed:
// the fly-by, an auction, a celebration of a purchase, a seat sent to jail and the payoff screen at the end
// are compared with golden pictures, and the outline round a die in play is looked for on the screen. The
// swing round the presenter before a screen is looked at halfway along its curve from the disc. (The game's
// end turns round the board only for a person who wins; with no person its swing runs under the wipe.) The
// presenter is looked at walking along the squares into the view of the camera waiting for him, and halfway
// through a move of one or two squares that his motion carries him. Once his blend into his stance is
// over he stands on the square his motion took him to, facing along the board, and after a move round a
// corner on the corner's square, facing across it; his feet follow his clips, foot placement off.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/animate/plugin_animate.h"
#include "entities/plugins/animate/plugin_animate_pyra.h"
#include "foundation/maths/vector.h"
#include "frontend/engine/overlays/fade_screen.h"
#include "frontend/screens/hud/auction.h"
#include "frontend/screens/hud/auction_turn_based.h"
#include "frontend/screens/hud/payoff_screen.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/actions/celebration_actions.h"
#include "game/scene/actions/presentation_actions.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/game_scene_mr_vant.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/program_run_support.h"

namespace board_presentation_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace program_run_support;

constexpr std::int32_t kPresentationSeed = 14;
constexpr int kMaxPresentationPasses = 150000;
constexpr int kCelebrationPasses = 30;  // into a purchase's celebration: the camera has reached the square
constexpr int kSwingPasses = 4;         // into the half-second swing before a screen: the next frame is halfway
constexpr float kStrideInView = 12.0f;  // from the square the camera waits on: a square's side and a little
constexpr int kStepPasses = 12;         // into a move of a square or two: most of the way over his first square
constexpr int kSettlePasses = 30;       // standing after a move: his blend into his stance is over

// The die outline's gold, lit: strong red, middling green, little blue.
bool OutlineGold(const Host::GXRgba& c) {
    return c.r > 150 && c.g > 90 && c.g < 200 && c.b < 90 && c.r > c.g + 30;
}

int GoldPixels(const Host::GXPicture& picture) {
    int count = 0;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            count += OutlineGold(picture.At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool CelebratingPurchase() {
    for (std::int32_t slot = 0; slot < cVNActionManager::kSlots; ++slot) {
        cVNAction* action = gVNActionManager.GetSlot(slot);
        if (dynamic_cast<cPropertyCelebrationAction*>(action) != nullptr ||
            dynamic_cast<cVantorCelebrationAction*>(action) != nullptr) {
            return true;
        }
    }
    return false;
}

// The camera on its swing round the presenter, the disc's curve played by that action's camera path.
bool Swinging(const cVNAnimatedCameraPath& swing) {
    const cVNCameraSystem::CameraInfo& camera = gVNCameraSystem.Current();
    return camera.state == cVNCameraSystem::CameraInfo::INTRO && camera.pIntroOutroCameraTransition == &swing;
}

// The presenter striding from square to square (not setting off, turning or pulling up), the camera already
// waiting on the square he walks to (it goes faster than he does) and he about to come into its view.
bool PresenterStridingIntoView() {
    const Vant::EMrVantState state = Vant::gVNGameSceneMrVant.mState;
    return (state == Vant::MR_VANT_WALK || state == Vant::MR_VANT_RUN) && gVNCameraSystem.IsIdle() &&
           Vant::gVNGameSceneMrVant.DistanceFromTarget() < kStrideInView;
}

bool SteppingAlongASide() {
    const Vant::EMrVantState state = Vant::gVNGameSceneMrVant.mState;
    return state == Vant::MR_VANT_MOVE_ONE_TILE || state == Vant::MR_VANT_MOVE_TWO_TILES;
}

// A move his own motion carries him through, along a side or round a corner.
bool CarriedByHisMotion(Vant::EMrVantState state) {
    return (state >= Vant::MR_VANT_MOVE_ONE_TILE && state <= Vant::MR_VANT_MOVE_THREE_TILES_CORNER) ||
           state == Vant::MR_VANT_TURN_90;
}

// Where a move leaves him against the pose of the square he walked to: how far off he stands
// and the cosine between his facing and the square's.
std::pair<float, float> OffHisSquare(std::int32_t tile) {
    const Hybrid* const entity = Vant::gVNGameSceneMrVant.GetEntity();
    if (entity == nullptr) {
        return {1e9f, -1.0f};
    }
    const cMatrix pose = Vant::gVNGameSceneMrVant.GetMrVantPositionFromIndex(tile);
    const cMatrix& at = entity->mPosition;
    const cVector off = at.wa - pose.wa;
    return {cVector(off.x, off.y, off.z, 0.0f).Length(), Normalised(at.za).Dot(Normalised(pose.za))};
}

// His feet follow his clips, not the board: the game keeps foot placement off on his animation.
// The presenter's animation plug-in, or null before he is placed.
PluginAnimate* PresenterAnimation() {
    Hybrid* const entity = Vant::gVNGameSceneMrVant.GetEntity();
    HybridPlugin* const plugin = entity != nullptr ? gHybridManager.GetpPlugin(entity, PluginAnimate::kEnum) : nullptr;
    return plugin != nullptr && plugin->GetTypeID() == PluginAnimate::mBaseID ? static_cast<PluginAnimate*>(plugin)
                                                                               : nullptr;
}

bool FootPlacementOff() {
    const PluginAnimate* const animation = PresenterAnimation();
    return animation != nullptr && !animation->m_FootPlacementOn;
}

// A footfall of his walk reached his animation's event handler, which started its dust on a leg.
bool FootfallStarted() {
    PluginAnimate* const animation = PresenterAnimation();
    if (animation == nullptr) {
        return false;
    }
    const PluginAnimatePyraModule& effects = animation->GetPyraModule();
    for (std::int32_t slot = 0; slot < PluginAnimatePyraModule::kSlots; ++slot) {
        if (effects.GetStatus(slot) != PluginAnimatePyraModule::EFFECT_UNUSED) {
            return true;
        }
    }
    return false;
}

bool Auctioning() {
    return VantorFEng::IsPackagePushed(cFeAuctionScreen::kPackage) ||
           VantorFEng::IsPackagePushed(cFeAuctionTurnBasedScreen::kPackage);
}

bool SentToJail() {
    return VantorFEng::IsPackagePushed(cFeSmallScalableDialog::kPackage) &&
           cFeSmallScalableDialog::sm_DialogData.m_TitleBarType == TitleBarType::GoToJail &&
           FE::gFadeScreen.CurrentAlpha() == 0.0f;
}

// Presents the game; ends the process with the result.
[[noreturn]] void PresentClassicGame() {
    // Easy seats pass on squares now and then, which the others then bid for; the seed's game has an
    // auction and a seat sent to jail.
    using Seat = cVantorProfile::LoadData;
    if (!StartClassicGame(kPresentationSeed,
                          {Seat::ePT_EasyAI, Seat::ePT_EasyAI, Seat::ePT_MediumAI, Seat::ePT_HardAI})) {
        std::_Exit(1);
    }
    Idle(80);
    const int quietGold = GoldPixels(MatchFrame("board_presentation_flyby"));
    if (!LeaveFlyBy()) {
        std::_Exit(1);
    }
    bool outlined = false, auctioned = false, celebrated = false, jailed = false, paidOff = false;
    bool swung = false, strode = false, stepped = false, landed = false, cornered = false, footfall = false;
    int celebrating = 0, swinging = 0, stepping = 0, settling = 0;
    Vant::EMrVantState move = Vant::MR_VANT_INVALID;
    std::int32_t moveTarget = -1;
    int pass = 0;
    for (; pass < kMaxPresentationPasses && !paidOff; ++pass) {
        if (!outlined && gVnGameSceneBoard.AreAllDiceStatesSet(0, cVNDie::DIESTATE_SELECTION, 2)) {
            outlined = true;
            const int gold = GoldPixels(MatchFrame("board_presentation_dice"));
            Check(gold > quietGold + 500,
                  "the dice's outline on the screen (" + std::to_string(gold) + " gold pixels)");
        }
        if (!auctioned && Auctioning()) {
            auctioned = true;
            Idle(20);  // the wipe has gone and the bids are shown
            MatchFrame("board_presentation_auction");
        }
        celebrating = CelebratingPurchase() ? celebrating + 1 : 0;
        if (!celebrated && celebrating == kCelebrationPasses) {
            celebrated = true;
            MatchFrame("board_presentation_celebration");
        }
        swinging = Swinging(gTransitionCutsceneAction.mAnimCam) ? swinging + 1 : 0;
        if (!swung && swinging == kSwingPasses) {
            swung = true;
            MatchFrame("board_presentation_swing");
        }
        if (!strode && PresenterStridingIntoView()) {
            strode = true;
            MatchFrame("board_presentation_walk");
        }
        stepping = SteppingAlongASide() ? stepping + 1 : 0;
        footfall = footfall || (stepping > 0 && FootfallStarted());
        if (stepping == kStepPasses && !stepped) {
            stepped = true;
            MatchFrame("board_presentation_step");
        }
        const Vant::EMrVantState state = Vant::gVNGameSceneMrVant.mState;
        if (CarriedByHisMotion(state)) {
            move = state;
            moveTarget = Vant::gVNGameSceneMrVant.mToken.mTargetTile;
            settling = 0;
        } else if (move != Vant::MR_VANT_INVALID && state != Vant::MR_VANT_IDLE) {
            move = Vant::MR_VANT_INVALID;  // on the move again before he settled
        } else if (move != Vant::MR_VANT_INVALID && ++settling == kSettlePasses) {
            const bool corner = move > Vant::MR_VANT_MOVE_TWO_TILES;
            bool& seen = corner ? cornered : landed;
            if (!seen) {
                seen = true;
                const auto [off, facing] = OffHisSquare(moveTarget);
                Check(off < 0.05f && facing > 0.999f,
                      std::string("the presenter on square ") + std::to_string(moveTarget) + " after his move " +
                          (corner ? "round a corner" : "along a side") + " (" + std::to_string(off) + " off, facing " +
                          std::to_string(facing) + ")");
                Check(FootPlacementOff(), "the presenter's foot placement off");
            }
            move = Vant::MR_VANT_INVALID;
        }
        if (!jailed && SentToJail()) {
            jailed = true;
            Idle(10);
            MatchFrame("board_presentation_jail");
        }
        if (VantorFEng::IsPackagePushed(cPayOff_Screen::kPackage)) {
            paidOff = true;
            Idle(30);
            MatchFrame("board_presentation_payoff");
        }
        Pass();
    }
    Check(outlined, "dice thrown");
    Check(auctioned, "an auction");
    Check(celebrated, "a purchase celebrated");
    Check(jailed, "a seat sent to jail");
    Check(swung, "the swing before a screen");
    Check(strode, "the presenter walking the squares");
    Check(footfall, "a footfall of the presenter's walk started its dust");
    Check(landed, "the presenter's move of a square or two");
    Check(cornered, "the presenter's move round a corner");
    Check(paidOff, "the payoff after " + std::to_string(pass) + " passes");
    Finish();
}

TEST(BoardPresentationProgramDeathTest, FourComputerSeatsFromTheFlyByToThePayoff) {
    EXPECT_EXIT(PresentClassicGame(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace board_presentation_e2e
