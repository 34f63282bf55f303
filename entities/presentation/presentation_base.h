// The state machine and interface of every on-screen presentation entity: inactive, active, focussed and
// selected, each change passing through a transition state that lasts until the entity has finished it.
#pragma once
#include <cstdint>

class cMatrix;
class Hybrid;
class HybridPlugin;
struct PresentationPointer;

// The navigation buttons handed to presentation entities, each with its held, down-edge, up-edge and
// click flags.
struct PresentationInput {
    virtual ~PresentationInput() = default;

    struct Button {
        bool Pressed = false;
        bool Down = false;
        bool Up = false;
        bool Click = false;
    };
    enum ButtonId : std::int32_t { kForward, kBack, kUp, kDown, kLeft, kRight, kStart, kSelect, kButtonCount };

    Button buttons[kButtonCount];

    [[nodiscard]] const Button& Get(ButtonId id) const { return buttons[id]; }
};

class PresentationBase {
public:
    enum State : std::int32_t {
        INACTIVE = 0,
        INACTIVE_TO_ACTIVE = 1,
        ACTIVE_TO_INACTIVE = 2,
        ACTIVE = 3,
        ACTIVE_TO_FOCUSSED = 4,
        FOCUSSED_TO_ACTIVE = 5,
        FOCUSSED = 6,
        FOCUSSED_TO_SELECTED = 7,
        SELECTED_TO_FOCUSSED = 8,
        SELECTED = 9,
    };
    enum Event : std::int32_t {
        UPDATE = 0,
        ACTIVATE = 1,
        DEACTIVATE = 2,
        FOCUS = 3,
        UNFOCUS = 4,
        SELECT = 5,
        DESELECT = 6
    };

    PresentationBase() = default;
    virtual ~PresentationBase() = default;
    PresentationBase(const PresentationBase&) = delete;
    PresentationBase& operator=(const PresentationBase&) = delete;

    virtual bool OnEvent(PresentationBase* /*sender*/, Event /*event*/) { return true; }
    virtual void OnPointer(const PresentationPointer* /*pointer*/) {}
    virtual void OnInput(const PresentationInput* /*input*/) {}
    virtual void OnEventUp(Event event);
    virtual void OnStateEnter(State /*state*/, Event /*event*/) {}
    virtual void TestPointer(const PresentationPointer* /*pointer*/) {}
    virtual void TestInput(const PresentationInput* /*input*/) {}
    [[nodiscard]] virtual bool IsTransitionStateFinished(State /*state*/) const { return true; }
    virtual void FocusChild(PresentationBase* /*child*/) {}
    virtual void UnfocusChild(PresentationBase* /*child*/) {}
    virtual void Move(const cMatrix* /*matrix*/, bool /*flag*/) {}
    virtual void PushMoveUp(const cMatrix* matrix);
    [[nodiscard]] virtual PresentationBase* GetChild(unsigned long /*index*/) { return nullptr; }
    [[nodiscard]] virtual const char* GetName() const = 0;
    // The entity's plug-in of that enumeration value, and the hybrid it belongs to; null for entities
    // that are not hybrids.
    [[nodiscard]] virtual HybridPlugin* GetPlugin(unsigned long /*pluginType*/) const { return nullptr; }
    [[nodiscard]] virtual Hybrid* GetHybrid() const { return nullptr; }

    // Registers with the presentation manager, inactive and unclaimed.
    bool Init();
    bool DeInit();
    // True when the request is accepted or already satisfied; only the entity that activated this one may
    // move it afterwards.
    bool ReceiveEvent(PresentationBase* sender, Event event);

    [[nodiscard]] State GetState() const { return m_State; }
    [[nodiscard]] PresentationBase* GetParent() const { return m_Parent; }

    PresentationBase* m_Parent = nullptr;
    State m_State = INACTIVE;
};
