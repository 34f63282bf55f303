// Interrupt masking. On the host it is one recursive mutex, which the platform callbacks also hold,
// so a masked section never runs beside a callback.
#pragma once

// Masks interrupts; returns the previous state, to be handed back to OSRestoreInterrupts.
bool OSDisableInterrupts();
bool OSRestoreInterrupts(bool level);

namespace Host {

// Holds interrupts masked for a scope: the guard of state that the platform callbacks also touch.
class InterruptsMasked {
public:
    InterruptsMasked() : mLevel(OSDisableInterrupts()) {}
    ~InterruptsMasked() { OSRestoreInterrupts(mLevel); }
    InterruptsMasked(const InterruptsMasked&) = delete;
    InterruptsMasked& operator=(const InterruptsMasked&) = delete;

private:
    bool mLevel;
};

}  // namespace Host
