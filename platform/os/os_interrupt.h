// Interrupt masking. On the host it is one recursive mutex, which the platform callbacks also hold,
// so a masked section never runs beside a callback.
#pragma once

// Masks interrupts; returns the previous state, to be handed back to OSRestoreInterrupts.
bool OSDisableInterrupts();
bool OSRestoreInterrupts(bool level);
