// A multi-frame step of the presentation flow, run by the task handler until its update says it is done.
#pragma once
#include <cstdint>

namespace Presentation {

enum ETaskEventId : std::int32_t {
    EEventId_OnInitProfilesMenu = 0,
    EEventId_TitleScreenSelectedNewGame = 1,
    EEventId_TitleScreenSelectedLoadGame = 2,
    EEventId_XN_SYS_INPUTDEVICESCHANGED = 3,
    EEventId_PauseMenuSimUpdate = 4,
    EEventId_PauseMenuOnSelectQuit = 5,
    EEventId_PauseMenuOnSelectResume = 6,
};

class ITask {
public:
    ITask() = default;
    virtual ~ITask() = default;
    ITask(const ITask&) = delete;
    ITask& operator=(const ITask&) = delete;

    virtual bool Init() = 0;    // once, when added; the result is not used
    virtual void DeInit() {}    // once, after the update that finished it
    virtual bool Update() = 0;  // one step; true when finished
    virtual void Render() {}
    virtual bool HandleInput(unsigned long responseIndex) = 0;
    virtual void RecieveEvent(ETaskEventId /*id*/) {}

    // Hands the event to every other running task, in list order.
    void SendEvent(ETaskEventId id);
    [[nodiscard]] bool UI_MenuItemIndexSelected(int /*index*/) { return false; }
    void UI_DeactivateBootupScreen();
};

}  // namespace Presentation
