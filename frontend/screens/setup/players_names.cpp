/*
 * Lets the human players enter their names one after another on a single screen. Letter messages
 * append to the name text, and playing stores that text for the current seat, advances the seat
 * index and either restarts the entry for the next human seat or loads the game. The restart works
 * by sending the initialise message to the same handler, which writes the next seat's default
 * name. The icon messages move a highlight and do not affect what is stored.
 */
#include "frontend/screens/setup/players_names.h"

#include <cstdio>

#include "foundation/core/service.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_profile.h"
#include "save/save_services.h"

cFeMenuScreen* CreatePlayersNamesScreen(const ScreenConstructorData& data) {
    return new cFePlayersNames(data);
}

void cFePlayersNames::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                          FEPackage* package) {
    // Each letter has its own hash, so at most one pass matches. The letter goes after the default
    // name, not in place of it: "Player1" followed by Q gives "Player1Q".
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (msg == LetterMessage(letter)) {
            const char16_t text[2] = {static_cast<char16_t>(letter), 0};
            (void)AddCharacter(FindString(kNameText), text, kMaxNameLength);
        }
    }
    if (msg == kMsgIconRight) {
        // The old icon is switched off first because SelectIcon overwrites mIconCnt. The index
        // wraps: with three icons, right from 2 gives 0 and left from 0 gives 2.
        DeSelectIcon(mIconCnt);
        SelectIcon(mIconCnt + 1 >= kNumIcons ? 0 : static_cast<std::uint16_t>(mIconCnt + 1));
    } else if (msg == kMsgIconLeft) {
        DeSelectIcon(mIconCnt);
        SelectIcon(mIconCnt == 0 ? kNumIcons - 1 : static_cast<std::uint16_t>(mIconCnt - 1));
    } else if (msg == kMsgPlay) {
        Play();
    } else if (msg == kMsgInitialize) {
        // "Player" and the seat number.
        char text[24];
        std::snprintf(text, sizeof text, "Player%d", static_cast<int>(mCurrentPlayerIdx + 1));
        // The zeroed array supplies the terminator, as the loop copies the characters without it.
        char16_t wide[24] = {};
        for (std::size_t i = 0; i < sizeof text && text[i] != '\0'; ++i) {
            wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
        }
        SetObjectString(kNameText, wide);
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFePlayersNames::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    SelectIcon(0);
}

void cFePlayersNames::SelectIcon(const std::uint16_t icon) {
    RunIconScript(icon, "On");
    mIconCnt = icon;
}

void cFePlayersNames::DeSelectIcon(const std::uint16_t icon) {
    RunIconScript(icon, "Off");
}

void cFePlayersNames::RunIconScript(const std::uint16_t icon, const char* script) const {
    FEObject* object = icon < kNumIcons ? FindObject(kIcons[icon]) : nullptr;
    if (object != nullptr) {
        object->SetScript(FEHashUpper(script), false);
    }
}

bool cFePlayersNames::AddCharacter(FEString* text, const char16_t* characters, const std::uint32_t maxLength) {
    // The length is tested before appending, so a string of several characters could end beyond
    // maxLength; with single letters the text stops at 64.
    if (text == nullptr || characters == nullptr || text->string.Length() >= maxLength) {
        return false;
    }
    text->string += characters;  // the buffer grows on the front-end heap as needed
    text->Flags |= kFlagDirty;
    return true;
}

// Without a save service or name text nothing is stored, but the entry still moves on.
void cFePlayersNames::Play() {
    const FEString* name = FindString(kNameText);
    iSaveServices* save = Service<iSaveServices>::Get();
    if (name != nullptr && save != nullptr) {
        save->SetPlayerName(mCurrentPlayerIdx, name->string.Get());
    }
    const cVantorProfile::LoadData* data = gVantor.GetProfileLoadOptions();
    ++mCurrentPlayerIdx;
    // The seat bound is tested first, which keeps the index inside mPlayerTypes after the last
    // seat. The first seat that is not human ends the entry: with human, non-human, human, the
    // third seat is not asked.
    const bool nextIsHuman = mCurrentPlayerIdx < cVantorProfile::LoadData::kNumSeats && data != nullptr &&
                             data->mPlayerTypes[mCurrentPlayerIdx] == cVantorProfile::LoadData::ePT_Human;
    if (nextIsHuman) {
        // This runs inside the handling of kMsgPlay, so the base screen sees kMsgInitialize before
        // the kMsgPlay that led here.
        NotificationMessage(kMsgInitialize, nullptr, 0, GetPackage());
    } else {
        gVantor.LoadGame();  // not while the front end is reloading
    }
}
