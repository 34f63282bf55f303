/*
 * Announces a bankruptcy for a fixed time and then removes itself. Initialize writes the line,
 * places the token, starts the sounds and notes the time; Update only watches the clock.
 * m_sPlayerIdx must hold a seat before Initialize runs: without one the line and token are
 * skipped, though the sounds and the timer still run. ms_bScreenStarted is cleared on the timed
 * exit, in Uninitialize and in the destructor, so code waiting on it is released whichever way the
 * screen ends.
 */
#include "frontend/screens/hud/bankruptcy.h"

#include "audio/game/audio_interface.h"
#include "audio/game/end_game_sounds.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/hud/end_game_support.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/game_state.h"

cFeBankruptcy::~cFeBankruptcy() {
    ms_bScreenStarted = false;
}

void cFeBankruptcy::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                        FEPackage* package) {
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeBankruptcy::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    SetupTokens();
    ms_bScreenStarted = true;
    m_StartTime = Hud::SimulationMilliseconds();
    gAudioInterface.PlaySFX(&Sounds::SFX::EndGame::g_EndGameThunder, false);
    // One theme number indexes both music tables, so each needs an entry for every theme.
    const std::int32_t theme = Hud::TableIndex(Hud::GameTheme(), Sounds::kNumThemes, "bankruptcy music theme");
    gAudioInterface.PlayMusic(Hud::IsClassicGame() ? &Sounds::Music::Classic::g_Bankrupt[theme]
                                                   : &Sounds::Music::Richest::g_Bankrupt[theme]);
}

void cFeBankruptcy::SetupTokens() {
    Vant::cVNGameState* state = Hud::GameState();
    if (!HasPlayer() || state == nullptr) {
        return;
    }
    const Vant::cVNPlayerState* player = state->GetPlayer(static_cast<std::uint32_t>(m_sPlayerIdx));
    if (player == nullptr) {
        return;
    }
    // Token 0's object doubles as the stage marker: its position is read before it is hidden.
    // Without that object the stage stays at the origin.
    FEVector3 stage{};
    if (FEObject* first = FindObject(m_sPieceHashes[0]); first != nullptr) {
        stage = first->GetPosition();
        IgnoreAndHideObject(first);
    }
    const std::int32_t token = Hud::TableIndex(player->GetTokenID(), kTokens, "bankrupt player's token");
    if (FEObject* piece = FindObject(m_sPieceHashes[token]); piece != nullptr) {
        // Showing the piece must come after hiding the marker. For token 0 they are the same
        // object, and the reverse order would leave the stage empty. Token 9 shows object
        // 0x3A23F8A5 at token 0's place.
        UnIgnoreAndUnHideObject(piece);
        piece->SetPosition(stage, false);
    }
}

void cFeBankruptcy::UpdateStrings() {
    const Vant::cVNGameState* state = Hud::GameState();
    if (!HasPlayer() || state == nullptr) {
        return;
    }
    const Vant::cVNPlayerState* player = state->GetPlayer(static_cast<std::uint32_t>(m_sPlayerIdx));
    char16_t line[64] = {};
    // The text object is only written when formatting succeeds, so an unfinished line is not
    // shown.
    if (player != nullptr && Hud::FormatKeyWithName(line, 64, "$BadLuckPlayer", player->GetName())) {
        SetObjectString(kAnnouncementText, line);
    }
}

// The text is set once, at start; the base update would refresh it every frame.
void cFeBankruptcy::Update() {
    // The comparison is strict: at 4000 ms the screen still stands, at 4001 it goes. Clearing the
    // flag afterwards keeps later updates from popping the package again.
    if (ms_bScreenStarted && Hud::SimulationMilliseconds() - m_StartTime > kShowMilliseconds) {
        VantorFEng::PopPackage(kPackage);
        ms_bScreenStarted = false;
    }
}

void cFeBankruptcy::Uninitialize() {
    ms_bScreenStarted = false;
    // The index does not carry over, so each announcement needs its player stored anew.
    m_sPlayerIdx = -1;
}

cFeMenuScreen* CreateBankruptcyScreen(const ScreenConstructorData& data) {
    return new cFeBankruptcy(data);
}

namespace {

struct RegisterBankruptcy {
    RegisterBankruptcy() { Hud::RegisterScreen(cFeBankruptcy::kPackage, &CreateBankruptcyScreen); }
};
const RegisterBankruptcy gRegisterBankruptcy;

}  // namespace
