/*
 * Runs text commands by looking up their name in a fixed table and calling the handler found there
 * with the rest of the string. The handlers are thin: they pass the work to the presentation
 * manager, the task handler, the chapter manager or the game flow controller, each fetched at the
 * time of the call. Commands that start a boot or save flow go through a second table of task
 * makers, which has to be filled with InstallTaskMaker before such a command can create its task.
 */
#include "world/presentation/event_handler.h"

#include <array>
#include <cstring>

#include "framework/chapters/chapter_manager.h"
#include "framework/flow/game_flow_state_controller.h"
#include "platform/os/os_report.h"
#include "render/framework/presentation_renderers.h"
#include "world/presentation/flow_task_makers.h"
#include "world/presentation/presentation_manager.h"
#include "world/presentation/task_handler.h"

namespace Presentation {

EventHandler gEventHandler;

namespace {

// One slot per FlowTask, indexed by the enum value. The slots start with null pointers set before
// any run-time constructor, so makers may be installed during static initialisation.
std::array<TaskMaker, static_cast<std::size_t>(FlowTask::Count)> s_TaskMakers{};

// Shared by the table entries that have no work here. It answers true, so such a command counts as
// run, unlike an unknown name, which gives false.
bool Nothing(char* /*argument*/) {
    return true;
}

Manager* PresentationManager() {
    return Manager::GetSingletonPtr();
}

// The common path of the flow commands. The result is true when a task was made or none was
// wanted, and false when the maker or the task handler is missing or the maker returned null.
bool CreateFlowTask(FlowTask kind, const char* allocationName) {
    const TaskMaker& maker = GetTaskMaker(kind);
    // This is asked before the maker and handler are checked, so an unwanted flow succeeds quietly
    // even where no task could have been made.
    if (maker.wanted != nullptr && !maker.wanted()) {
        return true;  // nothing asked for this flow
    }
    TaskHandler* const handler = TaskHandler::GetSingletonPtr();
    if (maker.create == nullptr || handler == nullptr) {
        OSReport("Presentation::EventHandler: no task can be made for %s\n", allocationName);
        return false;
    }
    return maker.create(*handler, allocationName) != nullptr;
}

// The three focus commands drop the manager's result and answer true even without a manager. The
// two NoFocus commands below do report failure.
bool ActivateScreenWithFocus(char* argument) {
    if (Manager* manager = PresentationManager()) {
        (void)manager->AddEntityToDisplayStack(argument);
    }
    return true;
}

bool DeactivateScreenWithFocus(char* /*argument*/) {
    if (Manager* manager = PresentationManager()) {
        (void)manager->RemoveEntityFromDisplayStack();
    }
    return true;
}

bool DeactivateAllScreensWithFocus(char* /*argument*/) {
    if (Manager* manager = PresentationManager()) {
        (void)manager->ClearDisplayStack();
    }
    return true;
}

// The by-name commands need a name; without one they are ignored.
bool DeactivateScreenNoFocus(char* argument) {
    // The manager answers 0 for success, which is turned into true here.
    Manager* const manager = PresentationManager();
    return argument != nullptr && manager != nullptr && manager->RemoveEntityFromDisplayList(argument) == 0;
}

bool ActivateScreenNoFocus(char* argument) {
    Manager* const manager = PresentationManager();
    return argument != nullptr && manager != nullptr && manager->AddEntityToDisplayList(argument) == 0;
}

bool StartGame(char* /*argument*/) {
    if (Manager* manager = PresentationManager()) {
        manager->ClearFocussedScreenStack();
    }
    return true;
}

bool ToggleClipRectRender(char* /*argument*/) {
    StringRender::Renderer::m_DebugRenderClipRect = !StringRender::Renderer::m_DebugRenderClipRect;
    return true;
}

bool StorageBootup(char* /*argument*/) {
    return CreateFlowTask(FlowTask::Bootup, "Presentation:TaskHandler::Task_Bootup");
}

// The response index is a template argument because a table entry is a plain function pointer and
// can carry no data. StorageOnResponseSelect<1> therefore sends 1 whatever text follows the
// command.
template <unsigned long Response>
bool StorageOnResponseSelect(char* /*argument*/) {
    if (TaskHandler* handler = TaskHandler::GetSingletonPtr()) {
        handler->HandleInput(Response);
    }
    return true;
}

bool StorageAutosave(char* /*argument*/) {
    return CreateFlowTask(FlowTask::SaveLoad, "Presentation:TaskHandler::Task_Autosave");
}

bool LoadChapter(char* argument) {
    ChapterManager* const chapters = ChapterManager::GetInstance();
    // A command without a blank arrives with a null argument and is refused. One that ends in a
    // blank arrives with an empty string and goes on to the chapter manager.
    if (argument == nullptr || chapters == nullptr) {
        return false;
    }
    chapters->LoadChapter(argument);
    return true;
}

bool ChapterManagerQuitGame(char* argument) {
    ChapterManager* const chapters = ChapterManager::GetInstance();
    if (argument == nullptr || chapters == nullptr) {
        return false;
    }
    chapters->QuitGame(argument);
    return true;
}

// Enters the paused state as a temporary one, which ResumeSim leaves again. Both commands answer
// false only when there is no flow controller; the outcome of the state change itself is not
// reported.
bool PauseSim(char* /*argument*/) {
    GameFlowStateController* const flow = GameFlowStateController::GetInstance();
    if (flow == nullptr) {
        return false;
    }
    GameFlowStateController::StateData data;
    data.m_PauseData.m_JoypadId = 0;
    data.m_PauseData.m_ControllerId = 0;
    data.m_PauseData.m_IsDropIn = false;
    (void)flow->SetTemporaryState(GAMESTATE_GUI_CONTROL_GAME_PAUSED, &data);
    return true;
}

bool ResumeSim(char* /*argument*/) {
    GameFlowStateController* const flow = GameFlowStateController::GetInstance();
    if (flow == nullptr) {
        return false;
    }
    (void)flow->RestoreFromTemporaryState();
    return true;
}

bool TriggerBootupFlow(char* /*argument*/) {
    return CreateFlowTask(FlowTask::BootupFlowControl, "Presentation:TaskHandler::Task_BootupFlowControl");
}

bool WiiStrapReminder(char* /*argument*/) {
    return CreateFlowTask(FlowTask::StrapReminder, "Presentation:TaskHandler::Task_WiiStrapReminder");
}

bool OnActivateFrontEndChapter(char* /*argument*/) {
    const Manager* const manager = PresentationManager();
    // Only an empty screen name, or no manager at all, leads on to creating the task.
    if (manager != nullptr && manager->GetFrontEndInitialScreen()[0] != '\0') {
        return true;  // an initial screen was named: the memory card is set up elsewhere
    }
    return CreateFlowTask(FlowTask::Create, "Presentation:TaskHandler::Task_Create");
}

// Names are matched exactly, so their spelling is part of the command interface. When a command is
// added or removed, kCommandCount must change with it: too many entries do not compile, while too
// few leave records with a null name, on which the search would call strlen.
constexpr std::array<EventHandler::EventRecord, EventHandler::kCommandCount> kEventTable{{
    {"Presentation.Screens.ActivateScreenWithFocus", &ActivateScreenWithFocus},
    {"Presentation.Screens.DeactivateScreenWithFocus", &DeactivateScreenWithFocus},
    {"Presentation.Screens.DeactivateAllScreensWithFocus", &DeactivateAllScreensWithFocus},
    {"Presentation.Screens.DeactivateScreenNoFocus", &DeactivateScreenNoFocus},
    {"Presentation.Screens.ActivateScreenNoFocus", &ActivateScreenNoFocus},
    {"Presentation.StartGame", &StartGame},
    {"Presentation.OnTitleScreenPressStart", &Nothing},
    {"Presentation.ContinueGame", &Nothing},
    {"Presentation.ToggleTextClipRectRender", &ToggleClipRectRender},
    {"Storage.Bootup", &StorageBootup},
    {"Storage.OnResponseSelect0", &StorageOnResponseSelect<0>},
    {"Storage.OnResponseSelect1", &StorageOnResponseSelect<1>},
    {"Storage.AskSetAutosave", &Nothing},
    {"Storage.CreateNewProfile", &Nothing},
    {"Storage.ProfilesMenu", &Nothing},
    {"Storage.Autosave", &StorageAutosave},
    {"Audio.PlayMusicEvent", &Nothing},
    {"Navigation.ChapterManager.LoadArtLevel", &LoadChapter},
    {"Presentation.QuitGame", &Nothing},
    {"Presentation.ResumePlay", &Nothing},
    {"Presentation.ExitScreenProfiles", &Nothing},
    {"Storage.ToggleAutosaveMode", &Nothing},
    {"Presentation.OnFocusHybrid", &Nothing},
    {"Presentation.OnUnfocusHybrid", &Nothing},
    {"XenonUserSignInHandler", &Nothing},
    {"QuitGame", &ChapterManagerQuitGame},
    {"PauseSim", &PauseSim},
    {"ResumeSim", &ResumeSim},
    {"PlayMinigame", &Nothing},
    {"OnMainMenuSelectItem", &Nothing},
    {"OnMainMenuScreenActivate", &Nothing},
    {"CreateScreenPointer", &Nothing},
    {"OnLanguageMenuSelectItem", &Nothing},
    {"TriggerBootupFlow", &TriggerBootupFlow},
    {"LanguageSelect", &Nothing},
    {"WiiStrapReminder", &WiiStrapReminder},
    {"OnActivateFrontEndChapter", &OnActivateFrontEndChapter},
    {"InteractiveGameplay", &Nothing},
    {"PauseMenu", &Nothing},
    {"ChapterLoading", &Nothing},
    {"MiniGameMenuSelect", &Nothing},
    {"LoadProfile", &Nothing},
}};

}  // namespace

// Copies the maker over whatever the slot held, so the last one installed counts. The index is not
// checked, so FlowTask::Count must not be passed.
void InstallTaskMaker(FlowTask task, const TaskMaker& maker) {
    s_TaskMakers[static_cast<std::size_t>(task)] = maker;
}

const TaskMaker& GetTaskMaker(FlowTask task) {
    return s_TaskMakers[static_cast<std::size_t>(task)];
}

// An index past the end gives the first record, not an error, so a loop over the table has to stop
// at kCommandCount by itself.
const EventHandler::EventRecord& EventHandler::GetRecord(std::size_t index) {
    return kEventTable[index < kCommandCount ? index : 0];
}

bool EventHandler::RunCommandString(const char* command) {
    if (command == nullptr) {
        return false;
    }
    // strnlen reads at most 256 characters, so even an unterminated string is not followed
    // further. The longest accepted command has 255, which leaves room for the terminator.
    const std::size_t length = strnlen(command, kCommandBufferSize);
    if (length >= kCommandBufferSize) {
        // Cutting it would run the front of it as a different command.
        OSReport("Presentation::EventHandler: command of %zu or more characters refused\n", kCommandBufferSize);
        return false;
    }
    char buffer[kCommandBufferSize] = {};
    std::memcpy(buffer, command, length);
    // Cuts the copy in two at the first blank: "QuitGame a b" becomes the name "QuitGame" and the
    // argument "a b". Further blanks stay in the argument. It points into this local buffer, so it
    // is valid only until the handler returns.
    char* argument = std::strchr(buffer, ' ');
    if (argument != nullptr) {
        *argument++ = '\0';
    }
    const std::size_t nameLength = std::strlen(buffer);
    for (const EventRecord& record : kEventTable) {
        // Comparing lengths first keeps a name from matching a longer one that begins with it, and
        // keeps memcmp inside both strings.
        if (std::strlen(record.m_Name) == nameLength && std::memcmp(record.m_Name, buffer, nameLength) == 0) {
            return record.m_Handler(argument);
        }
    }
    return false;
}

}  // namespace Presentation
