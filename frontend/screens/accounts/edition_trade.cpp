/*
 * Asks the trade client on each update whether the swap is valid and sets the look and input state
 * of the propose button from the answer. A propose or cancel message goes to the client first and
 * then queues the removal of the panel's own package. The client pointer may be null; propose then
 * stays dimmed and both messages simply close the panel.
 */
#include "frontend/screens/accounts/edition_trade.h"

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/screen_text.h"
#include "game/rules/quickplay/qp_player_client.h"

void cFeQVEditionTradeKPW::Initialize() {
    cFeMenuScreen::Initialize();
    SetObjectString(kCancelLabel, ScreenText::Get("TRA_CANCEL").c_str());
    // The value and its changed flag are written as a pair here and, with the value true, in
    // Uninitialize, so the data is hidden just while the panel is up.
    gPropInfoShowHouseVantData = false;
    gPropInfoShowHouseVantDataChanged = true;
}

void cFeQVEditionTradeKPW::Uninitialize() {
    gPropInfoShowHouseVantData = true;
    gPropInfoShowHouseVantDataChanged = true;
    s_pClient = nullptr;
}

void cFeQVEditionTradeKPW::SetButtonAlpha(const std::uint32_t hash, const std::uint8_t alpha, const bool ignore) const {
    FEObject* object = FindObject(hash);
    if (object == nullptr) {
        return;
    }
    FEColor colour = object->GetColor();
    // Only alpha is replaced; red, green and blue keep the object's current values.
    colour.a = alpha;
    SetObjectColour(object, colour);
    ignore ? IgnoreObject(object) : UnIgnoreObject(object);
}

void cFeQVEditionTradeKPW::Update() {
    const std::u16string propose = ScreenText::Get("TRA_PROPOSE");
    const bool valid = s_pClient != nullptr && s_pClient->IsValidTrade();
    for (const std::uint32_t hash : {kProposeButton, kProposeLabel}) {
        SetButtonAlpha(hash, valid ? 255 : kDimmedAlpha, !valid);
    }
    SetObjectString(kProposeLabel, propose.c_str());
}

void cFeQVEditionTradeKPW::PopSelf() const {
    if (FEngine* engine = gFEngManager.mpFEngine) {
        if (FEPackage* package = engine->FindRunningPackage(kPackage)) {
            engine->QueuePackagePop(package);
        }
    }
}

void cFeQVEditionTradeKPW::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                               FEPackage* package) {
    if (msg == kMsgCancel) {
        if (s_pClient != nullptr) {
            s_pClient->CancelTrade();
        }
        PopSelf();
    } else if (msg == kMsgPropose) {
        if (s_pClient != nullptr) {
            s_pClient->ProposeTrade();
        }
        PopSelf();
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}
