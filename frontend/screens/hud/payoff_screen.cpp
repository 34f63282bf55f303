/*
 * Runs the final screen of a game, from picking the winner to quitting. Initialize announces the
 * winner, starts the music and sparkle loop, disables three modules and pushes a camera through
 * the scene service. While the screen is up, incoming package messages drive the presenter, and
 * the finishing message pops the package and quits. The clean-up is split: Uninitialize restores
 * effects, string rendering, scene mode and camera, and the destructor restores the model
 * instances.
 */
#include "frontend/screens/hud/payoff_screen.h"

#include <cstdio>

#include "audio/game/audio_interface.h"
#include "audio/game/end_game_sounds.h"
#include "entities/entity_services.h"
#include "foundation/hash/elf_hash.h"
#include "framework/modules/module_manager.h"
#include "framework/modules/module_names.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/end_game_scene_services.h"
#include "frontend/screens/hud/end_game_support.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/vantor.h"
#include "render/framework/render_framework.h"

namespace {

// The modules that stand still while the pay-off is up.
constexpr const char* kStringRender = "StringRenderManager";

// Looks the module up by name on each call and does nothing when there is none, so the callers
// need no check.
void SetModuleDisabled(const char* name, const bool disabled) {
    if (iModule* module = cModuleManager::GetMe()->FindByName(name)) {
        module->SetDisabled(disabled);
    }
}

iEndGameSceneServices* Scene() {
    return Service<iEndGameSceneServices>::Get();
}

}  // namespace

// Model instances stay disabled past Uninitialize and come back only when the screen object itself
// is destroyed.
cPayOff_Screen::~cPayOff_Screen() {
    SetModuleDisabled(ModuleNames::kModelInstances, false);
}

std::uint32_t cPayOff_Screen::PieceHash(const std::int32_t token) {
    char name[32];
    std::snprintf(name, sizeof name, "Payoff_Piece_%d", static_cast<int>(token + 1));
    return FEHashUpper(name);
}

void cPayOff_Screen::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    ShowWinner(FindWealthiestPlayer());
    gAudioInterface.StopSFX(&Sounds::SFX::EndGame::g_EndGameFireworks);
    // The theme passes through TableIndex with the number of themes before it indexes the music
    // table.
    const std::int32_t theme = Hud::TableIndex(Hud::GameTheme(), Sounds::kNumThemes, "victory music theme");
    gAudioInterface.PlayMusic(&Sounds::Music::Classic::g_Win[theme]);
    gAudioInterface.PlaySFX(&Sounds::SFX::Leaderboard::g_SparkleLoop, true);
    if (iEndGameSceneServices* scene = Scene()) {
        scene->EnterPayoffMode();
    }
    SetModuleDisabled(ModuleNames::kModelInstances, true);
    SetModuleDisabled(kStringRender, true);
    SetModuleDisabled(ModuleNames::kEffects, true);
    if (iEntityServices* entities = Service<iEntityServices>::Get()) {
        entities->SwitchOffActiveHybridsOfType(gVNAnimatedEntityTypeID, ELFHASH::BuildHash(kPresenterEntity));
    }
    if (iEndGameSceneServices* scene = Scene()) {
        const cRenderFrameWork* render = cRenderFrameWork::GetMe();
        // 1.5 lies between 4:3 (about 1.33) and 16:9 (about 1.78). Without a render framework the
        // narrow camera is used.
        const bool wide = render != nullptr && render->GetDisplayAspect() > 1.5f;
        scene->PushCamera(wide ? kWideCamera : kNarrowCamera);
    }
}

const Vant::cVNBasePlayer* cPayOff_Screen::FindWealthiestPlayer() {
    const Vant::cVNGameState* state = Hud::GameState();
    if (state == nullptr) {
        return nullptr;
    }
    // At most four players are compared, whatever count the state reports.
    const std::uint32_t players = state->GetNumPlayers() < 4u ? state->GetNumPlayers() : 4u;
    const Vant::cVNPlayerState* best = nullptr;
    for (std::uint32_t i = 0; i < players; ++i) {
        const Vant::cVNPlayerState* player = state->GetPlayer(i);
        // The strict comparison is what keeps the earlier player: wealths of 1500, 2000 and 2000
        // give player 1, not player 2.
        if (player != nullptr && (best == nullptr || player->CalcTotalWealth() > best->CalcTotalWealth())) {
            best = player;
        }
    }
    return best;
}

void cPayOff_Screen::ShowWinner(const Vant::cVNBasePlayer* winner) {
    if (winner == nullptr) {
        return;
    }
    // The size passed here must match the length of m_WinnerText. When formatting fails, the
    // winner text object keeps what it had, but the token and the speech still follow.
    if (Hud::FormatKeyWithName(m_WinnerText, 128, "$PlayerXWins", winner->GetName())) {
        SetObjectString(kWinnerText, m_WinnerText);
    }
    VantPrint(u"The pay-off shows %ls the winner\n", winner->GetName());
    const std::int32_t token = Hud::TableIndex(winner->GetTokenID(), kTokens, "winner's token");
    UnIgnoreAndUnHideObject(PieceHash(token));
    gAudioInterface.PlaySpeechByPlayerId(&Sounds::Voice::Richest::SuperFast::Results::Winner::Px, winner->GetPlayerID(),
                                         nullptr);
}

// The finishing message tears the screen down. Every other message shows the presenter and steps
// him once, so his pace follows the rate at which messages arrive. The base class gets the message
// in both cases.
void cPayOff_Screen::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                         FEPackage* package) {
    iEndGameSceneServices* scene = Scene();
    if (msg == kMsgPayoffFinished) {
        VantPrint(u"The pay-off ends the game\n");
        gAudioInterface.StopSFX(&Sounds::SFX::Leaderboard::g_SparkleLoop);
        VantorFEng::PopPackage(kPackage);
        gVantor.QuitGame();
        if (scene != nullptr) {
            scene->ShowPresenter(false);
        }
    } else if (scene != nullptr) {
        // The game's simulation is held: the presenter is stepped from here.
        scene->ShowPresenter(true);
        scene->PresenterSimUpdate();
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

// Leaving the pay-off mode and popping the camera pair with the calls in Initialize, so both must
// stay balanced. The sparkle loop is stopped here too, because the screen may close without the
// finishing message.
void cPayOff_Screen::Uninitialize() {
    cFeMenuScreen::Uninitialize();
    SetModuleDisabled(ModuleNames::kEffects, false);
    SetModuleDisabled(kStringRender, false);
    if (iEndGameSceneServices* scene = Scene()) {
        scene->LeavePayoffMode();
        scene->PopCamera();
    }
    if (FEInterface* iface = gFEngManager.mpFEInterface) {
        iface->SetLayerFilteringOn(false);
    }
    gAudioInterface.StopSFX(&Sounds::SFX::Leaderboard::g_SparkleLoop);
}

cFeMenuScreen* CreatePayoffScreen(const ScreenConstructorData& data) {
    return new cPayOff_Screen(data);
}

namespace {

struct RegisterPayoff {
    RegisterPayoff() { Hud::RegisterScreen(cPayOff_Screen::kPackage, &CreatePayoffScreen); }
};
const RegisterPayoff gRegisterPayoff;

}  // namespace
