/*
 * Fills the overlay screens' text objects from the message box that is currently shown, and makes
 * nine packages known to the HUD's screen registry. Initialize runs the base set-up and then
 * UpdateStrings, so the text is in place from the start. A table pairs each package name with a
 * Create instantiation, and a static object passes the rows to Hud::RegisterScreen during static
 * construction.
 */
#include "frontend/screens/hud/message_overlays.h"

#include <cstddef>
#include <string>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/hud/end_game_support.h"
#include "frontend/screens/message_box_record.h"

void cFeMessageOverlay::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
}

namespace {

// The box's text up to its terminator or the end of its buffer, whichever comes first.
template <std::size_t N>
std::u16string Bounded(const char16_t (&text)[N]) {
    std::size_t length = 0;
    while (length < N && text[length] != u'\0') {
        ++length;
    }
    // The copy gains a terminator even when the buffer is full and has none, so c_str() can be
    // handed on.
    return std::u16string(text, length);
}

}  // namespace

void cFeMessageOverlay::UpdateStrings() {
    const Vant::cMessageBoxRecord& box = Vant::ShownMessageBox();
    // Screens built with copiesTitle false, such as cFeMessage_NoFlash, leave their title object
    // untouched.
    if (mCopiesTitle) {
        SetObjectString(FindString(FEHashUpper("MessageTitle")), Bounded(box.m_paCurrentDialogTitle).c_str());
    }
    SetObjectString(FindString(FEHashUpper("MessageBody")), Bounded(box.m_paCurrentDialogMessage).c_str());
}

namespace {

template <class Screen>
cFeMenuScreen* Create(const ScreenConstructorData& data) {
    return new Screen(data);
}

struct Row {
    const char* package;
    ScreenConstructorFunction create;
};

struct RegisterMessageOverlays {
    RegisterMessageOverlays() {
        static constexpr Row kRows[] = {
            {"MrV_v1.fng", &Create<cFeMrV_v1>},
            {"MrV_v2.fng", &Create<cFeMrV_v2>},
            {"MrV_v3.fng", &Create<cFeMrV_v3>},
            {"MrV_v4.fng", &Create<cFeMrV_v4>},
            {"mid_message_flash.fng", &Create<cFeMessage_Flash>},
            {"mid_message_noflash.fng", &Create<cFeMessage_NoFlash>},
            {"RollDice.fng", &Create<cFeRollDiceRound1>},
            {"RollDiceRound2.fng", &Create<cFeRollDiceRound2>},
            {"FinalScores.fng", &Create<cFeFinalScores>},
        };
        for (const Row& r : kRows) {
            Hud::RegisterScreen(r.package, r.create);
        }
    }
};
const RegisterMessageOverlays gRegisterMessageOverlays;

}  // namespace
