/*
 * Moves an entity between resting states at the request of a single owner. ReceiveEvent looks the
 * request up in a table, lets OnEvent refuse it, and enters a transition state; later UPDATE
 * events poll IsTransitionStateFinished and settle the entity in the end state. OnStateEnter is
 * called at both steps. The sender that activates an idle entity becomes its parent until it is
 * inactive again, and OnEventUp and PushMoveUp climb that parent chain.
 */
#include "entities/presentation/presentation_base.h"

#include <iterator>

#include "entities/presentation/presentation_services.h"

namespace {

// A request begins only from start and counts as already satisfied in transition or end. FOCUS,
// for example, takes ACTIVE through ACTIVE_TO_FOCUSSED to FOCUSSED.
struct RequestRule {
    PresentationBase::State start;
    PresentationBase::State transition;
    PresentationBase::State end;
};

// Indexed by event; UPDATE has no rule.
constexpr RequestRule kRequests[] = {
    {PresentationBase::INACTIVE, PresentationBase::INACTIVE, PresentationBase::INACTIVE},
    {PresentationBase::INACTIVE, PresentationBase::INACTIVE_TO_ACTIVE, PresentationBase::ACTIVE},
    {PresentationBase::ACTIVE, PresentationBase::ACTIVE_TO_INACTIVE, PresentationBase::INACTIVE},
    {PresentationBase::ACTIVE, PresentationBase::ACTIVE_TO_FOCUSSED, PresentationBase::FOCUSSED},
    {PresentationBase::FOCUSSED, PresentationBase::FOCUSSED_TO_ACTIVE, PresentationBase::ACTIVE},
    {PresentationBase::FOCUSSED, PresentationBase::FOCUSSED_TO_SELECTED, PresentationBase::SELECTED},
    {PresentationBase::SELECTED, PresentationBase::SELECTED_TO_FOCUSSED, PresentationBase::FOCUSSED},
};
// The event value is the row index, so rows must keep the order of Event; DESELECT is 6, which
// requires 7 rows.
static_assert(std::size(kRequests) == PresentationBase::DESELECT + 1);

// The end state of a transition state, or the state itself when it is not one.
PresentationBase::State EndOfTransition(PresentationBase::State state) {
    switch (state) {
        case PresentationBase::INACTIVE_TO_ACTIVE:
        case PresentationBase::FOCUSSED_TO_ACTIVE:
            return PresentationBase::ACTIVE;
        case PresentationBase::ACTIVE_TO_INACTIVE:
            return PresentationBase::INACTIVE;
        case PresentationBase::ACTIVE_TO_FOCUSSED:
        case PresentationBase::SELECTED_TO_FOCUSSED:
            return PresentationBase::FOCUSSED;
        case PresentationBase::FOCUSSED_TO_SELECTED:
            return PresentationBase::SELECTED;
        // Resting states map to themselves, which tells ReceiveEvent that no transition is
        // pending.
        default:
            return state;
    }
}

}  // namespace

void PresentationBase::OnEventUp(Event event) {
    if (m_Parent != nullptr) {
        m_Parent->OnEventUp(event);
    }
}

void PresentationBase::PushMoveUp(const cMatrix* matrix) {
    if (m_Parent != nullptr) {
        m_Parent->PushMoveUp(matrix);
    }
}

bool PresentationBase::Init() {
    if (iPresentationServices* presentation = Service<iPresentationServices>::Get()) {
        presentation->AddEntity(this);
    }
    m_Parent = nullptr;
    m_State = INACTIVE;
    return true;
}

bool PresentationBase::DeInit() {
    if (iPresentationServices* presentation = Service<iPresentationServices>::Get()) {
        presentation->RemoveEntity(this);
    }
    return true;
}

bool PresentationBase::ReceiveEvent(PresentationBase* sender, Event event) {
    // The claim comes before OnEvent, so the hook already sees its parent; a refused activation
    // takes it back below.
    if (m_Parent == nullptr && m_State == INACTIVE && event == ACTIVATE) {
        m_Parent = sender;
    }
    if (m_Parent != sender) {
        return false;
    }
    if (event == UPDATE) {
        (void)OnEvent(sender, UPDATE);
        // The state is read after OnEvent, so a change made by that hook is taken into account.
        const State end = EndOfTransition(m_State);
        if (end != m_State && IsTransitionStateFinished(m_State)) {
            m_State = end;
            // The claim is dropped before OnStateEnter, so that hook sees no parent and a new
            // sender may activate the entity.
            if (end == INACTIVE) {
                m_Parent = nullptr;
            }
            OnStateEnter(end, UPDATE);
        }
        return true;
    }
    if (event < ACTIVATE || event > DESELECT) {
        return false;
    }
    const RequestRule& rule = kRequests[event];
    if (m_State == rule.transition || m_State == rule.end) {
        return true;
    }
    // From SELECTED, the first UNFOCUS only starts SELECTED_TO_FOCUSSED and returns false; once an
    // UPDATE reaches FOCUSSED, a repeated UNFOCUS is accepted. During FOCUSSED_TO_SELECTED even
    // the DESELECT is refused, as its rule starts from SELECTED.
    if (event == UNFOCUS &&
        (m_State == FOCUSSED_TO_SELECTED || m_State == SELECTED_TO_FOCUSSED || m_State == SELECTED)) {
        (void)ReceiveEvent(sender, DESELECT);
        return false;  // the caller repeats the unfocus once the entity is back in FOCUSSED
    }
    if (m_State != rule.start) {
        return false;
    }
    if (!OnEvent(sender, event)) {
        if (event == ACTIVATE) {
            m_Parent = nullptr;
        }
        return false;
    }
    // The state changes before the hook runs, so GetState inside OnStateEnter already reports the
    // transition.
    m_State = rule.transition;
    OnStateEnter(rule.transition, event);
    return true;
}
