// Two front-end tasks the command table never creates: the title screen's new-or-load question and the
// language menu.
#pragma once
#include <cstdint>

#include "frontend/engine/popup/popup_manager.h"
#include "world/presentation/task.h"

namespace Presentation {

extern PopupMessage gPopupWiiNewOrLoadGameSelection;

class Task_WiiTitleScreenFlow final : public ITask {
public:
    enum EState : std::int32_t {
        eState_SetActiveControllerIndex = 0,
        eState_PollNewOrLoadGameSelection = 1,
        eState_WaitingForProfilesScreenInitEvent = 2,
        eState_Exit = 3,
    };

    bool Init() override;
    bool Update() override;
    bool HandleInput(unsigned long /*responseIndex*/) override { return true; }
    // On the profiles menu's start: tells the other tasks whether a new or a saved game was chosen.
    void RecieveEvent(ETaskEventId id) override;

    EState m_State = eState_SetActiveControllerIndex;
    bool m_WaitingOnUserInput = false;
    unsigned long m_ResponseIndex = 0;
};

// The answer to the new-or-load question (0 new, 1 load).
void HandlePopupWiiNewOrLoadGameSelection(void* task, long answer);

class Task_LanguageSelect final : public ITask {
public:
    static constexpr int kMenuEntries = 6;

    ~Task_LanguageSelect() override;
    // Names the SKU's first six languages as "GUI_LANGUAGEMENU0".."5" and shows the language menu.
    bool Init() override;
    bool Update() override { return false; }
    bool HandleInput(unsigned long /*responseIndex*/) override { return true; }
    [[nodiscard]] static Task_LanguageSelect* GetInstance() { return ms_pThis; }

    static void SetMenuSelection(int index) { ms_SelectedMenuIndex = index; }
    // Applies the chosen language and starts the front end; false while nothing is chosen.
    static bool ProcessMenuSelection();

    static inline Task_LanguageSelect* ms_pThis = nullptr;
    static inline int ms_SelectedMenuIndex = -1;
};

}  // namespace Presentation
