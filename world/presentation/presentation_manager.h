// The registry of presentation entities and the screen lists for activation and focus. Once a tick it
// drives the entities' state machines with events and hands player 0's menu input to the focussed screen.
#pragma once
#include <cstddef>

#include "entities/presentation/presentation_base.h"
#include "foundation/core/singleton.h"
#include "foundation/core/start_up_object.h"
#include "framework/messages/event_handler.h"
#include "framework/modules/camera.h"
#include "framework/modules/module.h"
#include "world/presentation/presentation_heap.h"

namespace Presentation {

class Manager : public Singleton<Manager>, public ZTS::CEventHandler {
public:
    static constexpr std::uint16_t kLinkPriority = 0x8000;
    static constexpr std::size_t kBreadcrumbs = 5;

    // The sender of every event the manager sends.
    class PresentationInterface final : public PresentationBase {
    public:
        void OnEventUp(Event /*event*/) override {}
        void PushMoveUp(const cMatrix* /*matrix*/) override {}
        [[nodiscard]] const char* GetName() const override { return "PresentationManager"; }
    };

    Manager() = default;
    ~Manager() override;

    int Init();
    void HandleEvents(ZTS::CMsg& msg) override;
    int SimUpdate();
    int Render(sRenderView& view, const cTime& time);

    void AddEntity(PresentationBase* entity);
    void RemoveEntity(PresentationBase* entity);
    [[nodiscard]] PresentationBase* FindNamedEntity(const char* name) const;
    [[nodiscard]] const char* GetFrontEndInitialScreen() const { return m_NextHybridScreen.c_str(); }

    void RemoveScreenFromActiveScreenList(PresentationBase* screen);
    void RemoveScreenFromFocussedScreenStack(PresentationBase* screen);
    void PopScreenFromFocussedScreenStack();
    void ClearFocussedScreenStack();

    // Reached by command strings: 0, or -1 when no screen of that name can be activated.
    int AddEntityToDisplayList(const char* name);
    int RemoveEntityFromDisplayList(const char* name);
    int AddEntityToDisplayStack(const char* name);
    int RemoveEntityFromDisplayStack();
    int ClearDisplayStack();

    void AddCLICommands() {}
    void AddVariableCLICommands() {}
    void RemoveVariableCLICommands() {}
    void HandleInput();
    void CreateAndPassInputMessage(unsigned char controller);

    String m_NextHybridScreen;
    bool m_FirstUpdate = true;
    List<PresentationBase*> m_Entities;
    List<PresentationBase*> m_Screens;
    List<PresentationBase*> m_ActiveScreenList;
    Vector<PresentationBase*> m_ScreenFocusStack;
    List<PresentationBase*> m_DeactivateList;
    List<PresentationBase*> m_ActivateList;
    List<PresentationBase*> m_StackTopBreadcrumbs;
    bool m_UpdateVariableCLICommands = false;
    PresentationInput m_CurrentInput;
    cCamera m_LastCamera;
    PresentationInterface m_RootParent;

private:
    [[nodiscard]] PresentationBase* FindScreen(const char* name) const;
    void Send(PresentationBase* entity, PresentationBase::Event event) {
        (void)entity->ReceiveEvent(&m_RootParent, event);
    }
};

// The manager's render step as a module.
class iManager final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "Presentation::Manager"; }
    eCallResult Render(sRenderView& view, const cTime& time) override;

    static iManager& m_Singleton;
};

extern StartUpObject<iManager> gPresentationModuleStartUp;  // built by the program's start-up

}  // namespace Presentation
