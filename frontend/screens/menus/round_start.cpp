/*
 * Shows which round is about to start and begins it when the player accepts. Initialize formats
 * the round text into the screen's own buffer and enables pointer 0; the start message disables
 * that pointer again, begins the round and pops the package.
 */
#include "frontend/screens/menus/round_start.h"

#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/game_state.h"
#include "game/rules/format/locale.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/vantor.h"

cFeMenuScreen* CreateGetReadyToPlayScreen(const ScreenConstructorData& data) {
    return new cFeGetReadyToPlay(data);
}

void cFeGetReadyToPlay::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                            FEPackage* package) {
    // Without a simulator the start message does nothing here and the screen stays up, though the
    // base class still receives it.
    if (msg == kMsgStart && gVantor.GetSimulator() != nullptr) {
        if (FEInterface* fe = gFEngManager.mpFEInterface) {
            fe->SetPointerEnabled(0, false);
        }
        // Only a quick-play game has rounds to begin.
        if (auto* quickPlay = dynamic_cast<Vant::cVNQPSimulator*>(gVantor.GetSimulator())) {
            quickPlay->BeginRound();
        }
        VantorFEng::PopPackage(GetPackage());
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeGetReadyToPlay::Initialize() {
    cFeMenuScreen::Initialize();
    Fade(0.0f, 1000);
    FEString* text = FindString(kRoundText);
    const Vant::cVNGameState* state = gVantor.GetGameState();
    if (text != nullptr && gVantor.GetSimulator() != nullptr && state != nullptr) {
        const char16_t* format = KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(kRoundFormat));
        // The turn index counts from zero, so index 2 in a game of 10 rounds gives the parameters
        // 3 and 10, in that order.
        const Vant::Locale::IntParam round(state->GetCurrentTurnIndex() + 1, Vant::Locale::g_pDefaultNumberFormat);
        const Vant::Locale::IntParam rounds(state->GetNumRoundsInGame(), Vant::Locale::g_pDefaultNumberFormat);
        const Vant::Locale::Param* params[2] = {&round, &rounds};
        // A missing format string or a failed formatting leaves an empty text, not a partly
        // written buffer.
        if (format == nullptr || !Vant::Locale::FormatParams(buf, kTextLength, format, 2, params)) {
            buf[0] = 0;
        }
        text->string = buf;
        text->Flags |= kFlagDirty;
    }
    UpdateStrings();
    SetInitialButton(kStartButton);
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        fe->SetPointerEnabled(0, true);
    }
}
