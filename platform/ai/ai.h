// Audio-interface stand-in: output DMA on or off. Mixing arrives with the sound engine.
#pragma once

// Sets the interface up; nothing else to do on the host.
void AIInit(void* stack);
void AIStartDMA();
void AIStopDMA();
[[nodiscard]] bool AIIsDMARunning();
// Back to the state before AIInit.
void AIReset();
