/*
 * Takes the cash of a deal key by key and writes each new amount straight into the shared trading
 * record. The keypad holds a plain amount, while the sign in the record comes from the paying side
 * chosen before it opens. Key messages change the amount, redraw it and store it in one pass.
 * Enter starts the closing script, and later messages only wait for it to finish before the
 * package is popped. The static active flag tells other screens whether the keypad is open, so it
 * has to follow each opening and closing.
 */
#include "frontend/screens/accounts/calculator.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/screens_services.h"

cFeCalculator::cFeCalculator(const ScreenConstructorData& data) : cFeMenuScreen(data) {
    smbActive = false;
}

cFeCalculator::~cFeCalculator() {
    smbActive = false;
}

std::int32_t cFeCalculator::Unit() {
    return Hud::Theme() == 0 ? kEditionUnit : 1;
}

// The payer is known from the flag and not from the amount, which may still be 0.
std::int32_t cFeCalculator::GetPlayerID() {
    const cTradingData& deal = cFeTrading::smTradingData;
    return deal.mbMoneyFromPlayer ? deal.mFromPlayerID : deal.mToPlayerID;
}

FEScript* cFeCalculator::PanelScript(const std::uint32_t id) const {
    const FEObject* panel = FindObject(kPanel);
    return panel != nullptr ? panel->FindScript(id) : nullptr;
}

// Skips the closing script. The flag guards against popping a package that isn't open.
void cFeCalculator::Shutdown() {
    if (smbActive) {
        VantorFEng::PopPackage(kPackage);
        smbActive = false;
    }
}

void cFeCalculator::Initialize() {
    cFeMenuScreen::Initialize();
    SetupScreen();
    SetupMoney();
    UpdateStrings();
    if (FEScript* start = PanelScript(kScriptStart)) {
        FindObject(kPanel)->SetScript(start, true);
    }
    SetInitialButton(kFirstKey);
    m_bExiting = false;
    smbActive = true;
    if (!cFeAccounts::smAccountsData.mbTradingMode) {
        VantorFEng::PopPackage(GetPackage());  // not running yet: by name it would not be found
        smbActive = false;
    }
}

void cFeCalculator::SetupScreen() {
    const std::int32_t player = GetPlayerID();
    m_pScreenImage = player >= 0 && player < 4 ? static_cast<FEImage*>(FindObject(smScreenHashes[player])) : nullptr;
    m_pBaseScreenImage = FindObject(kDisplay);
    Hud::CopyImageHandle(m_pBaseScreenImage, reinterpret_cast<FEObject*>(m_pScreenImage));
}

// Drops the sign for display; UpdateValue puts it back from mbMoneyFromPlayer.
void cFeCalculator::SetupMoney() {
    const std::int32_t money = cFeTrading::smTradingData.mMoney;
    m_Money = money < 0 ? -money : money;
    UpdateMoney();
}

void cFeCalculator::AddValue(const std::int32_t digit) {
    // The limit is tested before the digit is added, so the result can exceed it: 9,999,999 may
    // still become 99,999,999, which fits the type.
    if (m_Money < kLimit) {
        // With a unit of 10,000, typing 5 and then 2 gives 50,000 and then 520,000.
        m_Money = m_Money * 10 + digit * Unit();
        UpdateMoney();
    }
}

void cFeCalculator::RemoveValue() {
    const std::int32_t unit = Unit();
    m_Money /= 10;
    // Deleting from 520,000 gives 52,000, cut down to 50,000; the next delete gives 5,000 and so
    // 0.
    m_Money = m_Money / unit * unit;  // the edition board keeps whole steps
    UpdateMoney();
}

void cFeCalculator::UpdateMoney() const {
    Hud::SetMoneyText(FindString(kAmount), m_Money, 64);
    UpdateValue();
}

void cFeCalculator::UpdateValue() const {
    cTradingData& deal = cFeTrading::smTradingData;
    // An amount of 300 is stored as -300 when the from player pays.
    deal.mMoney = deal.mbMoneyFromPlayer ? -m_Money : m_Money;
    cFeAccounts::smAccountsData.mbDataDirty = true;
}

void cFeCalculator::FlashButton(FEObject* key) const {
    const std::int32_t player = GetPlayerID();
    // A missing or ignored key isn't animated, but the sound below plays anyway.
    if (key != nullptr && player >= 0 && player < 4 && (key->Flags & kFlagIgnore) == 0) {
        if (FEScript* pressed = key->FindScript(smPressedScriptHashes[player])) {
            key->SetScript(pressed, true);
        }
    }
    gAudioInterface.PlaySFX(&Sounds::SFX::Trading::g_NumbersUp, false);
}

void cFeCalculator::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                        FEPackage* package) {
    if (m_bExiting) {
        const FEScript* end = PanelScript(kScriptEnd);
        // The package stays until the closing script has run its full length.
        if (end != nullptr && end->CurTime >= end->Length) {
            VantorFEng::PopPackage(kPackage);
            if (FEngine* engine = gFEngManager.mpFEngine) {
                if (FEPackage* accounts = engine->FindRunningPackage("Accounts2.fng")) {
                    // Gives the accounts screen back the controllers it had before, so that it
                    // takes input again.
                    accounts->Controllers = accounts->OldControllers;
                }
            }
            m_bExiting = false;
            smbActive = false;
        }
        cFeMenuScreen::NotificationMessage(msg, object, param, package);
        return;  // no key works while the panel goes
    }
    if (msg == kMsgUpdate) {
        // Trading can end while the keypad is open, and it then closes without the animation.
        if (!cFeAccounts::smAccountsData.mbTradingMode && smbActive) {
            VantorFEng::PopPackage(kPackage);
            smbActive = false;
        }
    } else if (msg == kMsgEnter) {
        UpdateValue();
        VantPrint(u"%ls is to pay %d in the trade\n", Hud::PlayerName(GetPlayerID()), m_Money);
        FlashButton(object);
        if (FEScript* end = PanelScript(kScriptEnd)) {
            FindObject(kPanel)->SetScript(end, true);
        }
        m_bExiting = true;
    } else if (msg == kMsgDelete) {
        FlashButton(object);
        RemoveValue();
    } else {
        for (std::int32_t digit = 0; digit < 10; ++digit) {
            if (msg == kMsgDigits[digit]) {
                FlashButton(object);
                AddValue(digit);
            }
        }
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}
