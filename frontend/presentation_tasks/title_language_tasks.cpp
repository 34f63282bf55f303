/*
 * Runs the title screen's new-or-load question and the language menu. The title task waits for
 * Start, shows the popup, stores the answer from its callback and passes it on once the profiles
 * menu reports that it has started. The language task publishes the menu's names and shows the
 * screen, but its update never finishes it; ProcessMenuSelection, a static call, applies the
 * choice. The selected index and the current instance are static, so callers need no task pointer.
 */
#include "frontend/presentation_tasks/title_language_tasks.h"

#include <cstdio>
#include <cstring>

#include "framework/chapters/load_game.h"
#include "framework/services/rules_engine_services.h"
#include "framework/text/language_codes.h"
#include "framework/text/locale.h"
#include "frontend/engine/overlays/subtitles.h"
#include "input/input_manager.h"
#include "world/presentation/event_handler.h"
#include "world/presentation/string_manager.h"

namespace Presentation {

PopupMessage gPopupWiiNewOrLoadGameSelection("GUI_POPUP_TITLE", "GUI_NEWGAME", "GUI_LOADGAME", false, false,
                                             "Confirm.fng");

bool Task_WiiTitleScreenFlow::Init() {
    m_State = eState_SetActiveControllerIndex;
    return true;
}

bool Task_WiiTitleScreenFlow::Update() {
    switch (m_State) {
        case eState_SetActiveControllerIndex:
            for (std::uint8_t c = 0; c < 4; ++c) {
                const sLocalMenuInput& input = InputManager::GetControllerMenuInput(c);
                // Needs Start to be down and to have changed, so a button merely held does not
                // open the question. All four controllers are looked at.
                if (!input.StartState || !input.StartChanged) {
                    continue;
                }
                if (PopupManager* popups = PopupManager::Instance()) {
                    popups->Activate(gPopupWiiNewOrLoadGameSelection, {&HandlePopupWiiNewOrLoadGameSelection, this});
                }
                m_WaitingOnUserInput = true;
                m_State = eState_PollNewOrLoadGameSelection;
            }
            return false;
        case eState_PollNewOrLoadGameSelection:
            // The popup's callback lowers the flag; until then each update leaves the state as it
            // is.
            if (!m_WaitingOnUserInput) {
                m_State = eState_WaitingForProfilesScreenInitEvent;
            }
            return false;
        case eState_WaitingForProfilesScreenInitEvent:
            return false;
        case eState_Exit:
            return true;
    }
    return false;
}

void Task_WiiTitleScreenFlow::RecieveEvent(const ETaskEventId id) {
    if (id != EEventId_OnInitProfilesMenu) {
        return;
    }
    // The answer is held back until the profiles menu has started, so its event is not sent before
    // then. Zero reports a new game and any other value a load.
    SendEvent(m_ResponseIndex != 0 ? EEventId_TitleScreenSelectedLoadGame : EEventId_TitleScreenSelectedNewGame);
    m_State = eState_Exit;
}

void HandlePopupWiiNewOrLoadGameSelection(void* task, const long answer) {
    auto* flow = static_cast<Task_WiiTitleScreenFlow*>(task);
    if (flow == nullptr) {
        return;
    }
    flow->m_WaitingOnUserInput = false;
    flow->m_ResponseIndex = static_cast<unsigned long>(answer);
}

Task_LanguageSelect::~Task_LanguageSelect() {
    // Clears the pointer only if it still names this object, so destroying an old task does not
    // lose a newer one.
    if (ms_pThis == this) {
        ms_pThis = nullptr;
    }
}

bool Task_LanguageSelect::Init() {
    ms_pThis = this;
    KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
    // Fills all six entries even when there are fewer languages. With three, entries 0 to 2 get
    // names and 3 to 5 a single space, so each menu string exists.
    for (int n = 0; n < kMenuEntries; ++n) {
        char id[32];
        std::snprintf(id, sizeof id, "GUI_LANGUAGEMENU%d", n);
        const char16_t* name = nullptr;
        if (locale != nullptr && n < locale->SKU().LanguageCount()) {
            name = locale->Language().LocalisedName(locale->SKU().GetLanguage(n));
        }
        StringManager::Manager::m_Singleton.AddOrUpdateDynamicString(id, name != nullptr ? name : u" ");
    }
    char command[] = "Presentation.Screens.ActivateScreenWithFocus ScreenLanguageSelect";
    (void)EventHandler::RunCommandString(command);
    return true;
}

// Called with the index from SetMenuSelection; -1 is the starting value and means no choice. Every
// refusal comes before the first change, so a false result leaves the language as it was.
bool Task_LanguageSelect::ProcessMenuSelection() {
    KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
    if (ms_SelectedMenuIndex < 0 || locale == nullptr) {
        return false;
    }
    const char* language = locale->SKU().GetLanguage(ms_SelectedMenuIndex);
    if (language == nullptr) {
        return false;  // an index past the SKU's languages chooses nothing
    }
    // The language is set and its localised data requested before the front end is loaded at the
    // end.
    locale->Language().Set(language);
    (void)ZTS::StartUp::LoadGameLocalised(language);
    // strcmp gives 0 on a match. Japanese switches subtitles on; other languages leave the setting
    // alone.
    if (std::strcmp(language, KRELL::Modules::gpJapanese) == 0) {
        FE::gSubtitles.SetSubtitles(true);
    }
    if (iRulesEngineServices* rules = Service<iRulesEngineServices>::Get()) {
        rules->LoadFrontEnd();
    }
    // GetInstance gives null from here on, though the task object itself is not destroyed.
    ms_pThis = nullptr;
    return true;
}

}  // namespace Presentation
